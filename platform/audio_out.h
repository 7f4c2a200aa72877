// The AudioOut port: one running audio context with the few node kinds the sound engine
// builds its voices from. Shaped like the browser's Web Audio API so engine code reads 1:1.
// Nodes are integer handles; releasing a handle only forgets it: a scheduled voice still
// plays to its end (the platform keeps playing nodes alive), so voices need no bookkeeping.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace zl {

struct AudioNode {
    int id = 0;  // 0: no node
};

enum class Wave { sine, square, sawtooth, triangle };

// The automatable value of a node: a gain's gain, an oscillator's frequency.
enum class AudioParam { gain, frequency };

class AudioOut {
public:
    virtual ~AudioOut() = default;

    // The context
    virtual double currentTime() = 0;  // audio clock, seconds
    virtual double sampleRate() = 0;   // samples per second
    virtual bool suspended() = 0;
    virtual void resume() = 0;
    virtual AudioNode destination() = 0;

    // Nodes
    virtual AudioNode createGain(double value) = 0;
    virtual AudioNode createOscillator(Wave type) = 0;
    virtual AudioNode createBandPass(double frequency, double q) = 0;
    // A player of a mono buffer holding these samples at the context's sample rate; plays once.
    virtual AudioNode createBufferSource(const std::vector<float>& samples) = 0;
    virtual void connect(AudioNode from, AudioNode to) = 0;
    virtual void release(AudioNode node) = 0;
    // A gain node's value from now on, with no ramp (a bus's level; voices use the automation).
    virtual void setGain(AudioNode node, double value) = 0;

    // Automation and scheduling, times on the audio clock
    virtual void setValueAtTime(AudioNode node, AudioParam param, double value, double time) = 0;
    virtual void exponentialRampToValueAtTime(AudioNode node, AudioParam param, double value, double time) = 0;
    virtual void start(AudioNode source, double time) = 0;
    virtual void stop(AudioNode source, double time) = 0;
};

// Opens the platform's audio output; nullptr when the platform has none or it fails to open.
using OpenAudioOut = std::function<std::unique_ptr<AudioOut>()>;

}  // namespace zl
