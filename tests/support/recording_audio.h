// An AudioOut that records the graph it is asked to build, with a clock the test moves.
// tones() and noises() read the recorded nodes back as the voices the engine meant to play.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio_out.h"

namespace zl::test {

struct Automation {
    AudioParam param;
    bool ramp;  // false: setValueAtTime, true: exponentialRampToValueAtTime
    double value;
    double time;
};

struct RecordedNode {
    std::string kind;  // "destination", "gain", "oscillator", "bandpass", "buffer"
    double value = 0;  // gain: its value; bandpass: its centre frequency
    double q = 0;      // bandpass
    Wave wave = Wave::sine;
    std::vector<float> samples;  // buffer
    std::vector<Automation> automation;
    std::vector<int> outputs;  // ids this node is connected to
    std::optional<double> start, stop;
    bool released = false;
};

// One oscillator voice: oscillator -> envelope gain -> bus.
struct ToneVoice {
    Wave wave;
    double freq;                    // set at start
    std::optional<double> sweepTo;  // exponential ramp target, reached at start + dur
    double start;
    double dur;   // the envelope's length
    double stop;  // the oscillator's stop time
    double peak;
    double busGain;  // value of the bus gain it feeds: 1 effects, 0.22 music
};

// One noise voice: buffer player -> band-pass -> level gain -> bus.
struct NoiseVoice {
    std::vector<float> samples;
    double centre;
    double q;
    double gain;
    double start;
    double busGain;
};

class RecordingAudioOut : public AudioOut {
public:
    double time = 0;       // the audio clock; tests move it
    double rate = 48000;   // sample rate
    bool isSuspended = false;
    int resumes = 0;
    std::vector<RecordedNode> nodes;  // node id n is nodes[n - 1]; id 1 is the destination

    RecordingAudioOut();
    const RecordedNode& node(int id) const { return nodes.at(static_cast<size_t>(id - 1)); }
    std::vector<ToneVoice> tones() const;
    std::vector<NoiseVoice> noises() const;
    void clearVoices() { firstVoiceNode_ = nodes.size(); }  // tones() and noises() skip what came before

    double currentTime() override { return time; }
    double sampleRate() override { return rate; }
    bool suspended() override { return isSuspended; }
    void resume() override;
    AudioNode destination() override { return {1}; }
    AudioNode createGain(double value) override;
    AudioNode createOscillator(Wave type) override;
    AudioNode createBandPass(double frequency, double q) override;
    AudioNode createBufferSource(const std::vector<float>& samples) override;
    void connect(AudioNode from, AudioNode to) override;
    void release(AudioNode node) override;
    void setGain(AudioNode node, double value) override { at(node).value = value; }
    void setValueAtTime(AudioNode node, AudioParam param, double value, double time) override;
    void exponentialRampToValueAtTime(AudioNode node, AudioParam param, double value, double time) override;
    void start(AudioNode source, double time) override;
    void stop(AudioNode source, double time) override;

private:
    RecordedNode& add(std::string kind);
    AudioNode last() const;  // the node added last
    RecordedNode& at(AudioNode node) { return nodes.at(static_cast<size_t>(node.id - 1)); }
    double outputGain(const RecordedNode& node) const;
    size_t firstVoiceNode_ = 0;
};

}  // namespace zl::test
