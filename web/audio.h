// WebAudioOut: the AudioOut port in the browser, over one Web Audio context (see web/audio.js).
// Implements every AudioOut call; nodes are integer handles into the glue's table. The page
// has one context: open it once, on a player gesture, and keep it for the page's life.
// Not implemented: closing the context (the sound engine lives as long as the page).
#pragma once

#include <memory>

#include "platform/audio_out.h"

namespace zl {

class WebAudioOut final : public AudioOut {
public:
    // The page's audio output; nullptr when the browser has no audio context or refuses one.
    static std::unique_ptr<AudioOut> open();

    double currentTime() override;
    double sampleRate() override;
    bool suspended() override;
    void resume() override;
    AudioNode destination() override { return {1}; }
    AudioNode createGain(double value) override;
    AudioNode createOscillator(Wave type) override;
    AudioNode createBandPass(double frequency, double q) override;
    AudioNode createBufferSource(const std::vector<float>& samples) override;
    void connect(AudioNode from, AudioNode to) override;
    void release(AudioNode node) override;
    void setGain(AudioNode node, double value) override;
    void setValueAtTime(AudioNode node, AudioParam param, double value, double time) override;
    void exponentialRampToValueAtTime(AudioNode node, AudioParam param, double value, double time) override;
    void start(AudioNode source, double time) override;
    void stop(AudioNode source, double time) override;

private:
    WebAudioOut() = default;
};

// At load: where the browser has an audio session, marks the page's sound as playback.
// Failures are ignored.
void setPlaybackAudioSession();

}  // namespace zl
