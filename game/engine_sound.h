// EngineSound: the game's Sound calls played by the audio subsystem's AudioEngine.
#pragma once

#include "audio/audio_engine.h"
#include "game/sound.h"

namespace zl {

// Forwards each call unchanged to the engine and keeps no sound state of its own, so code written
// against Sound can play through AudioEngine without naming it.
class EngineSound final : public Sound {
public:
    explicit EngineSound(AudioEngine& engine) : engine_(engine) {}
    void unlock() override { engine_.unlock(); }
    void play(std::string_view name) override { engine_.play(name); }
    void setSound(bool on) override { engine_.setSound(on); }
    void setMusic(bool on) override { engine_.setMusic(on); }
    void setVolumes(int effects, int music) override { engine_.setVolumes(effects, music); }
    void startMusic() override { engine_.startMusic(); }
    void stopMusic() override { engine_.stopMusic(); }

private:
    // Held by reference and not owned: the engine must outlive this object.
    AudioEngine& engine_;
};

}  // namespace zl
