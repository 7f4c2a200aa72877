// The game's sound: fourteen synthesised effects by name and a looping four-chord tune,
// built from tone and noise voices on the AudioOut port. No sound files, no platform code.
// The output opens on the first player gesture (`unlock`); until then, and for good on a
// platform without audio, every call is silently ignored.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio_out.h"

namespace zl {

// Music: 140 beats per minute, one step per eighth note.
inline constexpr double musicStepSeconds = 60.0 / 140.0 / 2.0;
inline constexpr double musicLookAheadSeconds = 0.25;
// Steps further in the past than this when the timer finally fires are passed over, in time:
// a timer held back for long (a hidden window) must not stack every missed step into one burst.
inline constexpr double musicCatchUpSeconds = 1.0;
inline constexpr int musicTickMs = 60;  // how often the game's timer calls `tick`
inline constexpr int musicChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};
inline constexpr int arpPattern[8] = {0, 1, 2, 1, 2, 1, 0, 2};

double midiToHz(double note);

struct AudioEnv {
    OpenAudioOut open;               // opens the output; empty or nullptr result: silence
    std::function<double()> nowMs;   // monotonic clock in ms, for the throttles
    std::function<double()> random;  // uniform in [0, 1): chime pitch, noise samples
};

enum class Bus { sfx, mus };

class AudioEngine {
public:
    explicit AudioEngine(AudioEnv env);

    // On every player gesture: opens the output and its mixing graph the first time,
    // resumes a suspended output, and starts the music on the very first call.
    void unlock();
    void setSound(bool on);
    void setMusic(bool on);  // off also stops the music
    // The player's volumes in percent (0..100) scale the two buses: effects 1 x v/100, music
    // 0.22 x v/100. Kept until the output opens.
    void setVolumes(int effects, int music);
    void play(std::string_view name);
    void startMusic();
    void stopMusic();
    // Called every musicTickMs by the game's timer; schedules the music while it runs.
    void tick();

    // Voices: both do nothing before the output exists.
    void tone(double freq, double dur, Wave type, double peak, std::optional<double> sweepTo = std::nullopt,
              double delay = 0, Bus dest = Bus::sfx);
    void noise(double dur, double gain, double centre);

    // True at most once per `ms` for each key (one not seen yet counts as passed at clock time 0);
    // false drops the request.
    bool throttle(std::string_view key, double ms);

    bool sound() const { return sound_; }
    bool music() const { return music_; }
    bool musicRunning() const { return musicRunning_; }
    double effectsGain() const;  // the effects bus's gain as set now
    double musicGain() const;
    bool hasOutput() const { return ctx_ != nullptr; }

private:
    void chime(std::initializer_list<double> freqs, double spacing, double dur, Wave type, double peak);

    AudioEnv env_;
    std::unique_ptr<AudioOut> ctx_;
    bool unavailable_ = false;  // the platform gave no output: stay silent for good
    AudioNode master_, sfx_, mus_;
    bool sound_ = true;
    bool music_ = true;
    int effectsVolume_ = 100, musicVolume_ = 100;  // %
    std::map<std::string, double, std::less<>> last_;  // throttle key -> ms it last passed
    bool musicRunning_ = false;
    double nextNote_ = 0;  // audio-clock seconds of the next music step to schedule
    int step_ = 0;         // next music step, from 0 at each start
};

}  // namespace zl
