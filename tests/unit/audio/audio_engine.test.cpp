// The sound engine against a recording audio output: the mixing graph, the effect recipes,
// the throttles, the switch rules and the music's steps, chords and timings.
#include "audio/audio_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "tests/support/recording_audio.h"

namespace zl {
namespace {

using test::NoiseVoice;
using test::RecordingAudioOut;
using test::ToneVoice;

constexpr double sfxBus = 1.0;
constexpr double musBus = 0.22;

class AudioEngineTest : public ::testing::Test {
protected:
    double nowMs = 10000;
    std::vector<double> draws = {0.5};  // the random source's values, repeated
    size_t drawn = 0;
    bool platformHasAudio = true;
    int opens = 0;
    RecordingAudioOut* out = nullptr;
    AudioEngine engine{AudioEnv{
        [this]() -> std::unique_ptr<AudioOut> {
            ++opens;
            if (!platformHasAudio) return nullptr;
            auto made = std::make_unique<RecordingAudioOut>();
            made->time = 2.0;
            out = made.get();
            return made;
        },
        [this] { return nowMs; },
        [this] { return draws[drawn++ % draws.size()]; },
    }};

    // Opens the output without music, leaving only effects to record.
    void unlockForEffects() {
        engine.setMusic(false);
        engine.unlock();
        engine.setMusic(true);
        out->clearVoices();
    }

    // Runs the game's 60 ms timer for `seconds`, the audio clock moving with it.
    void runTimer(double seconds) {
        for (double t = 0; t < seconds; t += musicTickMs / 1000.0) {
            out->time += musicTickMs / 1000.0;
            engine.tick();
        }
    }

    std::vector<ToneVoice> musicTones() const {
        std::vector<ToneVoice> music;
        for (const ToneVoice& v : out->tones()) {
            if (v.busGain == musBus) music.push_back(v);
        }
        return music;
    }
};

TEST_F(AudioEngineTest, FirstUnlockBuildsTheMixingGraphOnceAndResumesEveryTime) {
    engine.play("go");  // before any gesture: ignored, no output opened
    engine.tone(440, 0.1, Wave::sine, 0.1);
    engine.noise(0.1, 0.1, 1000);
    engine.startMusic();
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(engine.musicRunning());

    engine.unlock();
    ASSERT_NE(out, nullptr);
    // destination, master, sfx, mus
    ASSERT_EQ(out->nodes.size(), 4u);
    EXPECT_EQ(out->node(2).value, 0.8);
    EXPECT_EQ(out->node(2).outputs, std::vector<int>{1});
    EXPECT_EQ(out->node(3).value, sfxBus);
    EXPECT_EQ(out->node(3).outputs, std::vector<int>{2});
    EXPECT_EQ(out->node(4).value, musBus);
    EXPECT_EQ(out->node(4).outputs, std::vector<int>{2});
    EXPECT_TRUE(engine.musicRunning());
    EXPECT_EQ(out->resumes, 0);

    out->isSuspended = true;
    engine.unlock();
    engine.unlock();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(out->resumes, 1);
    EXPECT_EQ(out->nodes.size(), 4u);
}

// The player's volumes scale the two buses, whether set before the output opens or after.
TEST_F(AudioEngineTest, VolumesScaleTheBusesBeforeAndAfterTheOutputOpens) {
    engine.setVolumes(50, 25);
    engine.unlock();
    ASSERT_NE(out, nullptr);
    EXPECT_DOUBLE_EQ(out->node(3).value, sfxBus * 0.5);
    EXPECT_DOUBLE_EQ(out->node(4).value, musBus * 0.25);
    EXPECT_DOUBLE_EQ(out->node(2).value, 0.8) << "the master stays";

    struct Case {
        int effects, music;
        double sfx, mus;
    };
    for (Case c : {Case{100, 100, sfxBus, musBus}, Case{0, 80, 0, musBus * 0.8}, Case{140, -5, sfxBus, 0}}) {
        engine.setVolumes(c.effects, c.music);
        EXPECT_DOUBLE_EQ(out->node(3).value, c.sfx) << c.effects;
        EXPECT_DOUBLE_EQ(out->node(4).value, c.mus) << c.music;
    }
    EXPECT_EQ(out->nodes.size(), 4u) << "the buses are set, not made anew";
}

TEST_F(AudioEngineTest, PlatformWithoutAudioStaysSilentForGood) {
    platformHasAudio = false;
    engine.unlock();
    engine.unlock();
    engine.play("boost");
    engine.startMusic();
    engine.tick();
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(engine.hasOutput());
    EXPECT_FALSE(engine.musicRunning());

    AudioEngine noOpener{AudioEnv{}};
    noOpener.unlock();
    noOpener.play("win");
    EXPECT_FALSE(noOpener.hasOutput());
}

// What a listener would hear go wrong with a tone: a click (sound starting or stopping above
// silence), a late or cut-short note, a glide to the wrong pitch, a voice left running.
TEST_F(AudioEngineTest, ToneVoiceFadesInAndOutWithoutClicksAndStopsAfterItsFade) {
    struct Case {
        double freq, dur, peak;
        std::optional<double> sweepTo;
        double delay;
    };
    constexpr double now = 2.5, inaudible = 0.001;
    for (const Case& c : std::initializer_list<Case>{
             {600, 0.25, 0.06, 1400, 0.5},
             {220, 0.1, 0.2, std::nullopt, 0},
             {880, 1.5, 0.03, 110, 0.02},
         }) {
        unlockForEffects();
        out->time = now;
        engine.tone(c.freq, c.dur, Wave::sawtooth, c.peak, c.sweepTo, c.delay);
        const auto& nodes = out->nodes;
        const test::RecordedNode& osc = nodes[nodes.size() - 2];
        const test::RecordedNode& gain = nodes[nodes.size() - 1];
        const double start = now + c.delay, end = start + c.dur;
        ASSERT_EQ(osc.kind, "oscillator");
        EXPECT_EQ(osc.wave, Wave::sawtooth);
        EXPECT_DOUBLE_EQ(*osc.start, start) << c.freq;

        // Pitch: the note from its start, gliding to the target by its end when it glides.
        ASSERT_FALSE(osc.automation.empty());
        EXPECT_EQ(osc.automation.front().value, c.freq);
        EXPECT_DOUBLE_EQ(osc.automation.front().time, start);
        if (c.sweepTo) {
            EXPECT_EQ(osc.automation.back().value, *c.sweepTo) << c.freq;
            EXPECT_DOUBLE_EQ(osc.automation.back().time, end) << c.freq;
        } else {
            EXPECT_EQ(osc.automation.size(), 1u) << c.freq;
        }

        // Volume: inaudible at the start, its peak soon after and never above it, inaudible again by
        // the end of the note; the oscillator stops after that, and soon.
        ASSERT_GE(gain.automation.size(), 3u);
        EXPECT_LE(gain.automation.front().value, inaudible);
        EXPECT_DOUBLE_EQ(gain.automation.front().time, start);
        double loudest = 0, peakAt = 0;
        for (const test::Automation& a : gain.automation)
            if (a.value > loudest) loudest = a.value, peakAt = a.time;
        EXPECT_EQ(loudest, c.peak) << c.freq;
        EXPECT_LT(peakAt - start, 0.05) << c.freq;
        EXPECT_LE(gain.automation.back().value, inaudible);
        EXPECT_LE(gain.automation.back().time, end) << c.freq;
        EXPECT_GE(*osc.stop, end) << c.freq;
        EXPECT_LT(*osc.stop, end + 0.1) << c.freq;
        EXPECT_TRUE(osc.released && gain.released);
    }
}

TEST_F(AudioEngineTest, NoiseVoiceIsFreshWhiteNoiseFadingToSilence) {
    unlockForEffects();
    engine.noise(0.1, 0.25, 900);
    ASSERT_EQ(out->noises().size(), 1u);
    NoiseVoice n = out->noises()[0];
    EXPECT_EQ(n.samples.size(), 4800u);
    EXPECT_EQ(n.centre, 900);
    EXPECT_EQ(n.q, 0.8);
    EXPECT_EQ(n.gain, 0.25);
    EXPECT_EQ(n.start, out->time);
    EXPECT_EQ(n.busGain, sfxBus);

    // A fresh draw per sample, u = 2 x draw - 1, faded by (1 - k / len).
    out->rate = 40;
    draws = {0.0, 0.875, 0.25, 0.75};
    drawn = 0;
    out->clearVoices();
    engine.noise(0.1, 0.1, 1000);
    ASSERT_EQ(out->noises().size(), 1u);
    EXPECT_EQ(out->noises()[0].samples, (std::vector<float>{-1.0f, 0.5625f, -0.25f, 0.125f}));

    engine.noise(0.01, 0.1, 1000);  // under one sample: nothing to play
    EXPECT_EQ(out->noises().size(), 1u);
}

// Every sound the game asks for by name (the race's events, the countdown, drift, the finish,
// the screens) is heard: effects only, beginning at once, over within a second and a half, each
// name its own sound. Names the engine does not know are silent.
TEST_F(AudioEngineTest, EverySoundTheGameNamesIsAShortEffectOfItsOwn) {
    const char* names[] = {"go",  "boost", "crash", "crystal", "ring", "pad", "bump", "lap",
                           "count", "drift", "ui",    "buy",     "win",  "lose"};
    unlockForEffects();
    std::map<std::string, std::string> signatures;  // name -> its voices, as text
    for (const char* name : names) {
        SCOPED_TRACE(name);
        out->clearVoices();
        out->time += 1;  // clear of every throttle
        engine.play(name);
        const std::vector<ToneVoice> tones = out->tones();
        const std::vector<NoiseVoice> noises = out->noises();
        ASSERT_FALSE(tones.empty() && noises.empty());
        double first = 1e9;
        std::string signature;
        for (const ToneVoice& v : tones) {
            EXPECT_EQ(v.busGain, sfxBus);
            EXPECT_LE(v.start + v.dur, out->time + 1.5);
            EXPECT_GT(v.peak, 0);
            first = std::min(first, v.start);
            signature += std::to_string(int(v.wave)) + "/" + std::to_string(v.freq) + "/" + std::to_string(v.dur) + " ";
        }
        for (const NoiseVoice& v : noises) {
            EXPECT_EQ(v.busGain, sfxBus);
            EXPECT_LE(v.start + double(v.samples.size()) / out->rate, out->time + 1.5);
            first = std::min(first, v.start);
            signature += "noise/" + std::to_string(v.centre) + " ";
        }
        EXPECT_DOUBLE_EQ(first, out->time);
        for (const auto& [other, seen] : signatures) EXPECT_NE(signature, seen) << "sounds like " << other;
        signatures[name] = signature;
    }

    // The finish tells a win from a loss: a rising tune against a falling one.
    for (auto [name, rising] : {std::pair{"win", true}, std::pair{"lose", false}}) {
        out->clearVoices();
        engine.play(name);
        const std::vector<ToneVoice> tones = out->tones();
        ASSERT_GE(tones.size(), 2u);
        EXPECT_EQ(tones.back().freq > tones.front().freq, rising) << name;
    }
    out->clearVoices();
    engine.play("horn");
    EXPECT_TRUE(out->tones().empty() && out->noises().empty());
}

TEST_F(AudioEngineTest, FrequentEffectsAreDroppedWithinTheirThrottle) {
    struct Case {
        const char* name;
        double gapMs;
        size_t voices;  // tones + noise bursts after two requests gapMs apart
    };
    const Case cases[] = {
        {"crystal", 30, 1}, {"crystal", 50, 2}, {"crash", 199, 2}, {"crash", 200, 4},
        {"bump", 249, 1},   {"bump", 250, 2},   {"drift", 119, 1}, {"drift", 120, 2},
        {"ring", 0, 6},  // not throttled
    };
    unlockForEffects();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.gapMs) + " ms");
        nowMs += 10000;
        out->clearVoices();
        engine.play(c.name);
        nowMs += c.gapMs;
        engine.play(c.name);
        EXPECT_EQ(out->tones().size() + out->noises().size(), c.voices);
    }
}

TEST_F(AudioEngineTest, DriftHeldAt60FpsBurstsEveryEighthFrame) {
    unlockForEffects();
    std::vector<int> burstFrames;
    for (int frame = 0; frame < 40; ++frame) {
        size_t before = out->noises().size();
        nowMs = 10000 + frame * 1000.0 / 60.0;
        engine.play("drift");
        if (out->noises().size() > before) burstFrames.push_back(frame);
    }
    EXPECT_EQ(burstFrames, (std::vector<int>{0, 8, 16, 24, 32}));
}

TEST_F(AudioEngineTest, ThrottleKeysAreIndependent) {
    EXPECT_TRUE(engine.throttle("a", 100));
    EXPECT_TRUE(engine.throttle("b", 100));
    EXPECT_FALSE(engine.throttle("a", 100));
    nowMs += 100;
    EXPECT_TRUE(engine.throttle("a", 100));
}

TEST_F(AudioEngineTest, SoundSwitchSilencesEffectsButNotMusic) {
    engine.unlock();
    engine.setSound(false);
    out->clearVoices();
    engine.play("win");
    engine.play("boost");
    runTimer(0.5);
    EXPECT_TRUE(out->noises().empty());
    EXPECT_FALSE(out->tones().empty());
    for (const ToneVoice& v : out->tones()) EXPECT_EQ(v.busGain, musBus);

    engine.setSound(true);
    engine.setMusic(false);
    EXPECT_FALSE(engine.musicRunning());
    out->clearVoices();
    engine.play("go");
    runTimer(1.0);
    ASSERT_EQ(out->tones().size(), 1u);
    EXPECT_EQ(out->tones()[0].busGain, sfxBus);
}

TEST_F(AudioEngineTest, MusicOffAtTheFirstGestureWaitsForAnExplicitStart) {
    engine.setMusic(false);
    engine.unlock();
    EXPECT_FALSE(engine.musicRunning());
    engine.setMusic(true);
    engine.unlock();  // later gestures never start it
    EXPECT_FALSE(engine.musicRunning());
    engine.startMusic();  // a race start does
    EXPECT_TRUE(engine.musicRunning());
}

TEST_F(AudioEngineTest, MusicLoopsFourChordsInEighthNoteSteps) {
    // Expected notes per chord: bass on even steps, arpeggio on every step.
    struct Chord {
        double bass;
        double arp[3];
    };
    const Chord chords[4] = {
        {55.00, {440.00, 523.25, 659.26}},  // A minor
        {43.65, {349.23, 440.00, 523.25}},  // F major
        {49.00, {392.00, 493.88, 587.33}},  // G major
        {41.20, {329.63, 415.30, 493.88}},  // E major
    };
    const int arp[8] = {0, 1, 2, 1, 2, 1, 0, 2};
    const double stepSeconds = 0.2142857;

    engine.unlock();
    double first = out->time + 0.1;
    runTimer(8.0);

    std::map<long, std::vector<ToneVoice>> byStep;
    for (const ToneVoice& v : musicTones()) byStep[std::lround((v.start - first) / stepSeconds)].push_back(v);
    ASSERT_GE(byStep.size(), 36u);  // past one whole loop of 32 steps
    for (auto& [step, voices] : byStep) {
        SCOPED_TRACE("step " + std::to_string(step));
        const Chord& chord = chords[(step / 8) % 4];
        int i = static_cast<int>(step % 8);
        EXPECT_NEAR(voices[0].start, first + step * stepSeconds, 1e-6);
        size_t k = 0;
        if (i % 2 == 0) {
            ASSERT_EQ(voices.size(), 2u);
            EXPECT_NEAR(voices[0].freq, chord.bass, 0.01);
            EXPECT_EQ(voices[0].wave, Wave::triangle);
            EXPECT_NEAR(voices[0].dur, 0.3857, 1e-4);
            EXPECT_EQ(voices[0].peak, 0.5);
            k = 1;
        } else {
            ASSERT_EQ(voices.size(), 1u);
        }
        EXPECT_NEAR(voices[k].freq, chord.arp[arp[i]], 0.01);
        EXPECT_EQ(voices[k].wave, Wave::square);
        EXPECT_NEAR(voices[k].dur, 0.1929, 1e-4);
        EXPECT_EQ(voices[k].peak, 0.1);
    }
}

TEST_F(AudioEngineTest, MusicIsScheduledAQuarterSecondAhead) {
    engine.unlock();
    double started = out->time;
    EXPECT_TRUE(musicTones().empty());  // nothing before the first tick
    for (int tick = 0; tick < 30; ++tick) {
        size_t before = musicTones().size();
        out->time += 0.06;
        engine.tick();
        std::vector<ToneVoice> all = musicTones();
        for (size_t k = before; k < all.size(); ++k) {
            EXPECT_GE(all[k].start, out->time - 1e-9);  // an on-time timer never schedules in the past
            EXPECT_LT(all[k].start, out->time + 0.25);
        }
    }
    // The first step: A minor's bass and its first arpeggio note together, 0.1 s after the start.
    std::vector<ToneVoice> all = musicTones();
    ASSERT_GE(all.size(), 2u);
    EXPECT_NEAR(all[0].freq, 55.0, 0.01);
    EXPECT_NEAR(all[1].freq, 440.0, 0.01);
    EXPECT_DOUBLE_EQ(all[0].start, started + 0.1);
    EXPECT_DOUBLE_EQ(all[1].start, started + 0.1);
}

TEST_F(AudioEngineTest, LateTimerPlaysOverdueStepsAtOnceWithoutABacklog) {
    engine.unlock();
    runTimer(0.3);
    size_t before = musicTones().size();
    out->time += 1.0;  // the window was hidden for a second
    engine.tick();
    std::vector<ToneVoice> all = musicTones();
    int overdue = 0;
    for (size_t k = before; k < all.size(); ++k) overdue += all[k].start < out->time;
    EXPECT_GE(overdue, 4);  // about 1 s / 0.214 s of steps, already due
    EXPECT_LT(all.back().start, out->time + 0.25);

    // Held back for a minute, the timer plays only the last second of steps, and the tune goes
    // on where it would be by then.
    before = all.size();
    out->time += 60.0;
    engine.tick();
    all = musicTones();
    int late = 0;
    for (size_t k = before; k < all.size(); ++k) {
        late += all[k].start < out->time;
        EXPECT_GE(all[k].start, out->time - musicCatchUpSeconds - 1e-9);
    }
    EXPECT_GT(late, 0);
    EXPECT_LE(late, 2 * static_cast<int>(musicCatchUpSeconds / musicStepSeconds + 1));  // bass + arpeggio
}

TEST_F(AudioEngineTest, StopKeepsQuietAndEveryStartBeginsOnTheFirstChord) {
    engine.unlock();
    runTimer(3.0);  // well into F major
    engine.startMusic();  // already running: nothing changes
    engine.stopMusic();
    EXPECT_FALSE(engine.musicRunning());
    out->clearVoices();
    runTimer(1.0);
    EXPECT_TRUE(musicTones().empty());

    engine.startMusic();
    double restarted = out->time;
    runTimer(0.12);
    ASSERT_GE(musicTones().size(), 2u);
    EXPECT_NEAR(musicTones()[1].freq, 440.0, 0.01);
    EXPECT_DOUBLE_EQ(musicTones()[1].start, restarted + 0.1);
}

}  // namespace
}  // namespace zl
