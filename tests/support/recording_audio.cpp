// The recording audio output: each node a record, and the voices read back from the graph.
#include "tests/support/recording_audio.h"

namespace zl::test {

// Builds the audio graph as a growing list of nodes and turns it back into voices for tests to
// check. Node ids are list positions plus one, so the constructor adds the destination first to
// make it id 1. The create methods append a node and return its id, later calls write to that
// node, and tones() and noises() follow outputs from each source towards its bus.
RecordingAudioOut::RecordingAudioOut() { add("destination"); }

// The reference holds only until the next add(), which may move the list's storage.
RecordedNode& RecordingAudioOut::add(std::string kind) {
    nodes.emplace_back();
    nodes.back().kind = std::move(kind);
    return nodes.back();
}

AudioNode RecordingAudioOut::last() const { return {static_cast<int>(nodes.size())}; }

void RecordingAudioOut::resume() {
    isSuspended = false;
    ++resumes;
}

AudioNode RecordingAudioOut::createGain(double value) {
    add("gain").value = value;
    return last();
}

AudioNode RecordingAudioOut::createOscillator(Wave type) {
    add("oscillator").wave = type;
    return last();
}

AudioNode RecordingAudioOut::createBandPass(double frequency, double q) {
    RecordedNode& node = add("bandpass");
    node.value = frequency;
    node.q = q;
    return last();
}

AudioNode RecordingAudioOut::createBufferSource(const std::vector<float>& samples) {
    add("buffer").samples = samples;
    return last();
}

void RecordingAudioOut::connect(AudioNode from, AudioNode to) { at(from).outputs.push_back(to.id); }

void RecordingAudioOut::release(AudioNode node) { at(node).released = true; }

void RecordingAudioOut::setValueAtTime(AudioNode node, AudioParam param, double value, double time) {
    at(node).automation.push_back({param, false, value, time});
}

void RecordingAudioOut::exponentialRampToValueAtTime(AudioNode node, AudioParam param, double value, double time) {
    at(node).automation.push_back({param, true, value, time});
}

void RecordingAudioOut::start(AudioNode source, double time) { at(source).start = time; }

void RecordingAudioOut::stop(AudioNode source, double time) { at(source).stop = time; }

// -1 stands for a node connected to nothing.
double RecordingAudioOut::outputGain(const RecordedNode& node) const {
    return node.outputs.empty() ? -1 : this->node(node.outputs.front()).value;
}

std::vector<ToneVoice> RecordingAudioOut::tones() const {
    std::vector<ToneVoice> out;
    // Only the sources are limited to nodes after clearVoices(); envelopes and buses are looked up
    // by id, so a bus made earlier still resolves.
    for (size_t i = firstVoiceNode_; i < nodes.size(); ++i) {
        const RecordedNode& osc = nodes[i];
        if (osc.kind != "oscillator" || osc.outputs.empty()) continue;
        ToneVoice voice{osc.wave, 0, std::nullopt, osc.start.value_or(-1), 0, osc.stop.value_or(-1), 0, -1};
        for (const Automation& a : osc.automation) {
            if (a.ramp) {
                voice.sweepTo = a.value;
            } else {
                voice.freq = a.value;
            }
        }
        const RecordedNode& envelope = node(osc.outputs.front());
        // Peak is the highest ramp target, and the length runs from the start to the last
        // automation. Start 2 with ramps to 0.5 at 2.01 and 0.001 at 2.3 gives peak 0.5 and dur
        // 0.3.
        for (const Automation& a : envelope.automation) {
            if (a.ramp && a.value > voice.peak) voice.peak = a.value;
            voice.dur = a.time - voice.start;
        }
        voice.busGain = outputGain(envelope);
        out.push_back(voice);
    }
    return out;
}

std::vector<NoiseVoice> RecordingAudioOut::noises() const {
    std::vector<NoiseVoice> out;
    for (size_t i = firstVoiceNode_; i < nodes.size(); ++i) {
        const RecordedNode& src = nodes[i];
        if (src.kind != "buffer" || src.outputs.empty()) continue;
        const RecordedNode& filter = node(src.outputs.front());
        // at(0) throws if the filter was left unconnected.
        const RecordedNode& level = node(filter.outputs.at(0));
        out.push_back({src.samples, filter.value, filter.q, level.value, src.start.value_or(-1), outputGain(level)});
    }
    return out;
}

}  // namespace zl::test
