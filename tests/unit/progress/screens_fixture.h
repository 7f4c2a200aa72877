// Screens over a recording page, with the actions and sounds they send written down, so that
// a test can press buttons by their text as a player would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/screens.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_dom.h"

namespace zl::test {

class ScreensTest : public ::testing::Test {
protected:
    RecordingDom dom;
    ManualClock clock;  // 2026-12-16 12:00 UTC
    SaveData save = defaultSave();
    std::vector<std::string> calls;   // ScreenActions in the order they were called
    std::vector<std::string> sounds;  // sounds played
    bool openAtLastCall = false;      // whether the layer was still open when the last action ran

    ScreenActions actions() {
        auto note = [this](std::string name) {
            return [this, name] {
                openAtLastCall = screens.isOpen();
                calls.push_back(name);
            };
        };
        return {
            .play = [this](int track) {
                openAtLastCall = screens.isOpen();
                calls.push_back("play " + std::to_string(track));
            },
            .daily = note("daily"),
            .resumeSaved = note("resumeSaved"),
            .persist = note("persist"),
            .menu = [this] {
                calls.push_back("menu");
                screens.showMenu();
            },
            .resume = note("resume"),
            .quit = note("quit"),
            .restart = note("restart"),
            .next = note("next"),
            .boost = note("boost"),
        };
    }

    ScreenEnv env() {
        return {
            .icons = [](std::string_view name) {
                for (auto known : {"ship", "crystal", "ring", "rock", "coin", "trophy"})
                    if (name == known) return "icon:" + std::string(name);
                return std::string();
            },
            .sound = [this](std::string_view name) { sounds.emplace_back(name); },
            .metaBar = {},
            .localeNumber = {},
        };
    }

    Screens screens{dom, clock, save, actions(), env()};

    std::string shown() const { return dom.textOf("ui"); }
    bool shows(std::string_view text) const { return shown().find(text) != std::string::npos; }
    // Presses the element that reads `label`; false when it is missing or takes no click.
    bool tap(std::string_view label) { return dom.press(dom.findText(label)); }
    // An element that carries the action (and the argument, when given); "" when none.
    std::string withAction(std::string_view action, std::string_view arg = {}) const {
        for (auto& [id, e] : dom.elements) {
            auto a = e.attrs.find(ui::actionAttr);
            auto g = e.attrs.find(ui::argAttr);
            if (a != e.attrs.end() && a->second == action && (arg.empty() || (g != e.attrs.end() && g->second == arg)))
                return id;
        }
        return {};
    }
    bool isDisabled(std::string_view id) const { return dom.attr(id, "disabled") != nullptr; }
    // An element with the class, or its text; "" when none.
    std::string withClass(std::string_view name) const {
        for (auto& [id, e] : dom.elements)
            if (e.classes.contains(name)) return id;
        return {};
    }
    std::string textWithClass(std::string_view name) const { return dom.textOf(withClass(name)); }
};

}  // namespace zl::test
