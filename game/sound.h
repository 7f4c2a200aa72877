// The sound engine as the game calls it: effects by name and music on or off. The audio
// subsystem provides the real engine; SilentSound stands in where there is no audio.
#pragma once

#include <string_view>

namespace zl {

class Sound {
public:
    virtual ~Sound() = default;
    virtual void unlock() = 0;  // every player gesture; opens the output the first time
    virtual void play(std::string_view name) = 0;
    virtual void setSound(bool on) = 0;
    virtual void setMusic(bool on) = 0;
    virtual void setVolumes(int effects, int music) = 0;  // % of each bus's gain
    virtual void startMusic() = 0;
    virtual void stopMusic() = 0;
};

class SilentSound : public Sound {
public:
    void unlock() override {}
    void play(std::string_view) override {}
    void setSound(bool) override {}
    void setMusic(bool) override {}
    void setVolumes(int, int) override {}
    void startMusic() override {}
    void stopMusic() override {}
};

}  // namespace zl
