// A Sound that records what the game asks of it, in order.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "game/sound.h"

namespace zl::test {

class RecordingSound : public Sound {
public:
    std::vector<std::string> played;  // effect names
    std::vector<std::string> calls;   // "unlock", "startMusic", "stopMusic", "sound:0", "music:1"

    void unlock() override { calls.emplace_back("unlock"); }
    void play(std::string_view name) override { played.emplace_back(name); }
    void setSound(bool on) override { calls.push_back(std::string("sound:") + (on ? "1" : "0")); }
    void setMusic(bool on) override { calls.push_back(std::string("music:") + (on ? "1" : "0")); }
    void setVolumes(int effects, int music) override {
        calls.push_back("volumes:" + std::to_string(effects) + "," + std::to_string(music));
    }
    void startMusic() override { calls.emplace_back("startMusic"); }
    void stopMusic() override { calls.emplace_back("stopMusic"); }

    long count(std::string_view name) const { return std::count(played.begin(), played.end(), name); }
};

}  // namespace zl::test
