// The sound engine's mixing graph, effect recipes and music scheduler (see audio_engine.h).
#include "audio/audio_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace zl {

namespace {

// Builds every sound as a short-lived chain of nodes ending in one of two buses, effects or music,
// which both feed one master gain. `unlock` must succeed first: it creates the output and the
// buses that the voices connect to. `play` turns a name into a recipe of `tone` and `noise` calls,
// while `tick` places music notes ahead of time through the same `tone`. Two clocks are in use:
// throttles read `env_.nowMs` in milliseconds, and everything scheduled runs on the output's
// `currentTime` in seconds.
constexpr double masterGain = 0.8;
constexpr double sfxGain = 1.0;
constexpr double musGain = 0.22;
constexpr double silentGain = 0.0001;  // exponential ramps cannot reach 0
constexpr double attackSeconds = 0.01;
constexpr double stopTailSeconds = 0.02;
constexpr double noiseQ = 0.8;

// The frequent effects and the least time between two of them, in ms.
struct Throttled {
    std::string_view name;
    double ms;
};
constexpr Throttled throttled[] = {{"crystal", 40}, {"crash", 200}, {"bump", 250}, {"drift", 120}};

double steadyNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Equal temperament around note 69 at 440 Hz: 12 notes up doubles the frequency, so note 57 gives
// 220 Hz.
double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Fills in a missing clock or random source, so `throttle`, `play` and `noise` can call them
// unchecked. An empty `open` stays empty and is dealt with in `unlock`.
AudioEngine::AudioEngine(AudioEnv env) : env_(std::move(env)) {
    if (!env_.nowMs) env_.nowMs = steadyNowMs;
    if (!env_.random) {
        env_.random = [engine = std::minstd_rand(std::random_device{}())]() mutable {
            return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
        };
    }
}

void AudioEngine::unlock() {
    bool first = !ctx_;
    if (first) {
        if (unavailable_) return;
        if (env_.open) ctx_ = env_.open();
        if (!ctx_) {
            // Makes one failed opening final, so later gestures do not try again.
            unavailable_ = true;
            return;
        }
        master_ = ctx_->createGain(masterGain);
        ctx_->connect(master_, ctx_->destination());
        sfx_ = ctx_->createGain(effectsGain());
        ctx_->connect(sfx_, master_);
        mus_ = ctx_->createGain(musicGain());
        ctx_->connect(mus_, master_);
    }
    if (ctx_->suspended()) ctx_->resume();
    // Only the opening call starts the music, so a later gesture does not restart a tune that was
    // stopped.
    if (first) startMusic();
}

void AudioEngine::setSound(bool on) { sound_ = on; }

void AudioEngine::setMusic(bool on) {
    // Turning music on only sets the flag; `startMusic` must follow for the tune to play.
    music_ = on;
    if (!on) stopMusic();
}

double AudioEngine::effectsGain() const { return sfxGain * effectsVolume_ / 100.0; }
double AudioEngine::musicGain() const { return musGain * musicVolume_ / 100.0; }

void AudioEngine::setVolumes(int effects, int music) {
    effectsVolume_ = std::clamp(effects, 0, 100);
    musicVolume_ = std::clamp(music, 0, 100);
    // Before the output exists the percentages are just stored, and `unlock` creates the buses
    // from them.
    if (!ctx_) return;
    ctx_->setGain(sfx_, effectsGain());
    ctx_->setGain(mus_, musicGain());
}

bool AudioEngine::throttle(std::string_view key, double ms) {
    double now = env_.nowMs();
    auto it = last_.find(key);
    double last = it == last_.end() ? 0.0 : it->second;
    // A refused call leaves the stored time alone, so the gap is measured from the last one that
    // passed. With 40 ms, calls at 1000, 1030 and 1045 pass, fail and pass.
    if (now - last < ms) return false;
    if (it == last_.end()) {
        last_.emplace(std::string(key), now);
    } else {
        it->second = now;
    }
    return true;
}

// Starts note k at k * spacing; notes overlap when `dur` is longer than `spacing`. "lose" starts
// notes at 0, 0.16, 0.32 and 0.48 s and ends at 0.78 s.
void AudioEngine::chime(std::initializer_list<double> freqs, double spacing, double dur, Wave type, double peak) {
    double delay = 0;
    for (double freq : freqs) {
        tone(freq, dur, type, peak, std::nullopt, delay);
        delay += spacing;
    }
}

void AudioEngine::play(std::string_view name) {
    // Tested before the throttle, so a muted request does not use up an effect's interval.
    if (!sound_ || !ctx_) return;
    // A throttled effect is dropped, not delayed: the frequent ones would otherwise pile up.
    for (const Throttled& t : throttled)
        if (name == t.name && !throttle(name, t.ms)) return;
    if (name == "crystal") {
        tone(1320 + env_.random() * 200, 0.09, Wave::sine, 0.1, 1980);
    } else if (name == "ring") {
        chime({784, 1047, 1319}, 0.04, 0.12, Wave::triangle, 0.1);
    } else if (name == "pad") {
        tone(600, 0.25, Wave::sawtooth, 0.06, 1400);
    } else if (name == "boost") {
        tone(220, 0.6, Wave::sawtooth, 0.12, 880);
        noise(0.5, 0.2, 1800);
    } else if (name == "crash") {
        tone(140, 0.35, Wave::sawtooth, 0.18, 50);
        noise(0.3, 0.35, 500);
    } else if (name == "bump") {
        noise(0.12, 0.25, 900);
    } else if (name == "count") {
        tone(660, 0.18, Wave::square, 0.08);
    } else if (name == "go") {
        tone(1320, 0.4, Wave::square, 0.1);
    } else if (name == "lap") {
        chime({880, 1175}, 0.08, 0.15, Wave::triangle, 0.1);
    } else if (name == "drift") {
        noise(0.1, 0.05, 3000);
    } else if (name == "ui") {
        tone(740, 0.05, Wave::triangle, 0.08);
    } else if (name == "buy") {
        tone(988, 0.08, Wave::square, 0.06);
        tone(1319, 0.14, Wave::square, 0.06, std::nullopt, 0.07);
    } else if (name == "lose") {
        chime({392, 330, 262, 196}, 0.16, 0.3, Wave::triangle, 0.12);
    } else if (name == "win") {
        chime({523, 659, 784, 1047, 784, 1047, 1319}, 0.11, 0.25, Wave::triangle, 0.13);
    }
}

// One oscillator through its own gain, which rises to `peak` in `attackSeconds` and fades out by
// `dur`. `dur` must therefore be longer than `attackSeconds`, and `peak` and `sweepTo` above 0 for
// the exponential ramps.
void AudioEngine::tone(double freq, double dur, Wave type, double peak, std::optional<double> sweepTo, double delay,
                       Bus dest) {
    if (!ctx_) return;
    AudioOut& out = *ctx_;
    double t0 = out.currentTime() + delay;
    AudioNode osc = out.createOscillator(type);
    out.setValueAtTime(osc, AudioParam::frequency, freq, t0);
    if (sweepTo) out.exponentialRampToValueAtTime(osc, AudioParam::frequency, *sweepTo, t0 + dur);
    AudioNode gain = out.createGain(silentGain);
    out.setValueAtTime(gain, AudioParam::gain, silentGain, t0);
    out.exponentialRampToValueAtTime(gain, AudioParam::gain, peak, t0 + attackSeconds);
    out.exponentialRampToValueAtTime(gain, AudioParam::gain, silentGain, t0 + dur);
    out.connect(osc, gain);
    out.connect(gain, dest == Bus::mus ? mus_ : sfx_);
    out.start(osc, t0);
    // The oscillator outlasts the fade by a short tail, so it is not cut off while still audible.
    out.stop(osc, t0 + dur + stopTailSeconds);
    out.release(osc);
    out.release(gain);
}

void AudioEngine::noise(double dur, double gain, double centre) {
    if (!ctx_) return;
    AudioOut& out = *ctx_;
    double rate = out.sampleRate();
    // Written as negated comparisons so that NaN is rejected too.
    if (!(rate > 0) || !(dur > 0)) return;
    auto len = static_cast<std::size_t>(std::floor(rate * dur));
    if (len == 0) return;
    // White noise fading linearly to silence: a burst with a soft tail.
    std::vector<float> samples(len);
    for (std::size_t k = 0; k < len; ++k) {
        double u = env_.random() * 2.0 - 1.0;
        // The factor falls from 1 at the first sample to 1/len at the last; sample 2400 of 4800 is
        // at half strength.
        samples[k] = static_cast<float>(u * (1.0 - static_cast<double>(k) / static_cast<double>(len)));
    }
    AudioNode src = out.createBufferSource(samples);
    AudioNode filter = out.createBandPass(centre, noiseQ);
    AudioNode level = out.createGain(gain);
    out.connect(src, filter);
    out.connect(filter, level);
    out.connect(level, sfx_);
    out.start(src, out.currentTime());
    out.release(src);
    out.release(filter);
    out.release(level);
}

void AudioEngine::startMusic() {
    // A second start while running changes nothing, so the tune does not jump back to its first
    // step.
    if (!ctx_ || !music_ || musicRunning_) return;
    nextNote_ = ctx_->currentTime() + 0.1;
    step_ = 0;
    musicRunning_ = true;
}

// Only stops further scheduling; notes `tick` has already placed, up to the look-ahead away, are
// not cancelled.
void AudioEngine::stopMusic() { musicRunning_ = false; }

// Places every step that falls inside the look-ahead window on the audio clock, so the
// tune keeps its time however late the timer fires. A late timer gives steps whose
// start is already past: they sound at once. (Running music implies an open output.)
void AudioEngine::tick() {
    if (!musicRunning_) return;
    const double now = ctx_->currentTime();
    if (nextNote_ < now - musicCatchUpSeconds) {
        // Skips just enough whole steps to get back within the catch-up limit. With now = 10 and
        // `nextNote_` = 5, 4 s / 0.214 s gives 18 + 1 = 19 steps, and `nextNote_` becomes about
        // 9.07. Moving `step_` by the same count keeps chord and pattern in time.
        const int missed = static_cast<int>((now - musicCatchUpSeconds - nextNote_) / musicStepSeconds) + 1;
        step_ += missed;
        nextNote_ += missed * musicStepSeconds;
    }
    while (nextNote_ < ctx_->currentTime() + musicLookAheadSeconds) {
        // Each chord lasts 8 steps, so the tune repeats after 32. Step 18 is chord 2 at i = 2:
        // bass note 55 - 24 = 31 and arpeggio note 62 + 12 = 74.
        const int* chord = musicChords[(step_ / 8) % 4];
        int i = step_ % 8;
        // `tone` adds the current time back, so it needs an offset; this is negative for a late
        // step.
        double delay = nextNote_ - ctx_->currentTime();
        if (i % 2 == 0) {
            tone(midiToHz(chord[0] - 24), 1.8 * musicStepSeconds, Wave::triangle, 0.5, std::nullopt, delay, Bus::mus);
        }
        tone(midiToHz(chord[arpPattern[i]] + 12), 0.9 * musicStepSeconds, Wave::square, 0.1, std::nullopt, delay,
             Bus::mus);
        nextNote_ += musicStepSeconds;
        ++step_;
    }
}

}  // namespace zl
