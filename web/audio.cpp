// WebAudioOut: the AudioOut port over the small functions of web/audio.js.
// Only numbers cross; noise samples cross as an address and a length into the module's memory.
#include "web/audio.h"

extern "C" {
// Stands apart from the other calls here: setPlaybackAudioSession uses it without any WebAudioOut
// having been opened.
void zl_audio_session_playback();
int zl_audio_open();  // 1: a context exists, 0: none
double zl_audio_time();
double zl_audio_rate();
int zl_audio_suspended();
void zl_audio_resume();
int zl_audio_gain(double value);  // node handles; 0 when the browser refused
int zl_audio_oscillator(int wave);
int zl_audio_bandpass(double frequency, double q);
int zl_audio_buffer_source(const float* samples, int length);
void zl_audio_connect(int from, int to);
void zl_audio_release(int node);
void zl_audio_set_gain(int node, double value);
void zl_audio_set_value(int node, int param, double value, double time);  // param 0: gain, 1: frequency
void zl_audio_ramp(int node, int param, double value, double time);
void zl_audio_start(int node, double time);
void zl_audio_stop(int node, double time);
}

namespace zl {

namespace {

// Everything except gain is sent as 1, so another AudioParam value would need its own code here
// and in the glue.
int paramCode(AudioParam param) { return param == AudioParam::gain ? 0 : 1; }

// The order of web/audio.js's wave names.
int waveCode(Wave wave) {
    switch (wave) {
        case Wave::sine: return 0;
        case Wave::square: return 1;
        case Wave::sawtooth: return 2;
        case Wave::triangle: return 3;
    }
    // Reached only by a value outside the four enumerators, which then plays as a sine.
    return 0;
}

}  // namespace

std::unique_ptr<AudioOut> WebAudioOut::open() {
    // The context must exist before any other call is made, and since the constructor is private,
    // this check stands in front of every WebAudioOut.
    if (zl_audio_open() != 1) return nullptr;
    // std::make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<AudioOut>(new WebAudioOut());
}

double WebAudioOut::currentTime() { return zl_audio_time(); }
double WebAudioOut::sampleRate() { return zl_audio_rate(); }
bool WebAudioOut::suspended() { return zl_audio_suspended() == 1; }
void WebAudioOut::resume() { zl_audio_resume(); }

// The handle is wrapped as it comes, so a refused node reaches the caller as id 0 and not as an
// exception. The same holds for the oscillator and band-pass calls.
AudioNode WebAudioOut::createGain(double value) { return {zl_audio_gain(value)}; }
AudioNode WebAudioOut::createOscillator(Wave type) { return {zl_audio_oscillator(waveCode(type))}; }
AudioNode WebAudioOut::createBandPass(double frequency, double q) { return {zl_audio_bandpass(frequency, q)}; }

AudioNode WebAudioOut::createBufferSource(const std::vector<float>& samples) {
    // An empty vector may have a null data pointer, so the glue is not called and the caller gets
    // a default AudioNode.
    if (samples.empty()) return {};
    // The length counts samples, not bytes: 1000 samples pass 1000 although they fill 4000 bytes.
    // The address is borrowed from the caller's vector and is good only while that vector stays
    // unchanged.
    return {zl_audio_buffer_source(samples.data(), static_cast<int>(samples.size()))};
}

void WebAudioOut::connect(AudioNode from, AudioNode to) { zl_audio_connect(from.id, to.id); }
void WebAudioOut::release(AudioNode node) { zl_audio_release(node.id); }
void WebAudioOut::setGain(AudioNode node, double value) { zl_audio_set_gain(node.id, value); }

void WebAudioOut::setValueAtTime(AudioNode node, AudioParam param, double value, double time) {
    zl_audio_set_value(node.id, paramCode(param), value, time);
}

void WebAudioOut::exponentialRampToValueAtTime(AudioNode node, AudioParam param, double value, double time) {
    // In Web Audio an exponential ramp cannot end at exactly 0. The value is passed on unchanged,
    // so a fade should aim for a small positive number.
    zl_audio_ramp(node.id, paramCode(param), value, time);
}

void WebAudioOut::start(AudioNode source, double time) { zl_audio_start(source.id, time); }
void WebAudioOut::stop(AudioNode source, double time) { zl_audio_stop(source.id, time); }

void setPlaybackAudioSession() { zl_audio_session_playback(); }

}  // namespace zl
