// The settings' sliders and keys, and the lists of controls How to play shows.
#include "progress/settings_view.h"

#include <utility>

namespace zl {

using ui::el;

namespace {

// The name does three jobs: it is the input's id, which the label's "for" points at, it goes into
// ui::inputAttr, and with "-value" added it is the id of the shown text, as in
// "effects-volume-value". That text is hidden from screen readers because a range input already
// tells them its value. Pass a multiple of 5 from 0 to 100: the input snaps to its steps, while
// the text prints the number as given.
ui::Node slider(std::string_view name, std::string_view label, int volume) {
    const std::string id(name), value = std::to_string(volume);
    return el("div", "slider-row")
        .add(el("label", "slider-label", label).attr("for", id))
        .add(el("input", "slider")
                 .id(id)
                 .attr("type", "range")
                 .attr("min", "0")
                 .attr("max", "100")
                 .attr("step", "5")
                 .attr("value", value)
                 .attr(ui::inputAttr, name))
        .add(el("span", "slider-value", volumeText(volume)).id(id + "-value").attr("aria-hidden", "true"));
}

// Keys or pad buttons and what they do, as a list of pairs.
ui::Node controlsCard(std::string_view heading, const std::vector<std::pair<std::string, std::string>>& rows,
                      std::string_view note = {}) {
    // HTML lets a div inside a dl group one dt with its dd, which keeps each pair together as one
    // row.
    ui::Node list = el("dl", "controls");
    for (auto& [keys, does] : rows) list.push(el("div", "control").add(el("dt", "", keys)).add(el("dd", "", does)));
    ui::Node card = el("div", "card keys").add(el("h3", "keys-title", heading)).add(std::move(list));
    if (!note.empty()) card.push(el("p", "keys-note", note));
    return card;
}

}  // namespace

// The label goes in as a child span, so the button's own text stays empty. The state is written
// twice from the same flag: aria-checked tells assistive technology, the "on" class drives the
// look.
ui::Node switchRow(std::string_view label, std::string_view member, bool on) {
    return ui::button("switch-row", {}, "toggle", member)
        .attr("role", "switch")
        .attr("aria-checked", on ? "true" : "false")
        .add(el("span", "switch-label", label))
        .add(el("span", on ? "switch on" : "switch").add(el("span", "knob")));
}

std::string volumeText(int volume) { return std::to_string(volume) + "%"; }

ui::Node volumeSliders(const PlayerSettings& s) {
    return el("div", "sliders")
        .add(slider(effectsVolumeInput, "Effects volume", s.effectsVolume))
        .add(slider(musicVolumeInput, "Music volume", s.musicVolume));
}

// Draws the whole section afresh from the bindings and the choosing state. One id is held in
// choosing.action, so at most one row waits, and an empty action leaves them all showing their
// keys.
ui::Node keysSection(const KeyBindings& keys, const KeyChoosing& choosing) {
    ui::Node section = el("div", "card key-choices");
    section.push(el("h3", "keys-title", "Keys"));
    for (const KeyActionDef& def : keyActions) {
        const bool waiting = choosing.action == def.id;
        ui::Node row = ui::button(waiting ? "key-row waiting" : "key-row", {}, "choose-key", def.id)
                           .add(el("span", "key-action", def.label))
                           .add(el("span", "key-now", waiting ? "Press a key" : keysLabel(keys, def.action)));
        // Only the waiting row carries the attribute, so the other rows are announced as plain
        // buttons and not as toggles that are off.
        if (waiting) row.attrs.emplace_back("aria-pressed", "true");
        section.push(std::move(row));
    }
    // The paragraph is added even while the line is empty, so its id can be found at any time. The
    // status role has screen readers announce the text when it changes.
    section.push(el("p", "keys-line", choosing.line).id(keysLineId).attr("role", "status"));
    section.push(ui::button("btn small ghost", "Default keys", "default-keys"));
    return section;
}

ui::Node keyboardControls(const KeyBindings& keys) {
    std::vector<std::pair<std::string, std::string>> rows;
    // These rows follow the player's bindings, while the three added after them are fixed.
    for (const KeyActionDef& def : keyActions)
        rows.emplace_back(keysLabel(keys, def.action), def.action == KeyAction::pause ? "Pause and resume" : def.label);
    // Only the first entry spells out std::pair: it fixes the element type, to which the plain
    // braces after it convert.
    for (auto [keysText, does] : {std::pair{"Tab or arrow keys", "Move between buttons"},
                                  {"Enter or Space", "Press the button"},
                                  {"Esc", "Go back, close a panel"}})
        rows.emplace_back(keysText, does);
    return controlsCard("Keyboard", rows,
                        "Letter keys count by their place: on an AZERTY keyboard Q, D and Z do the same. "
                        "Choose your own keys in the settings.");
}

// The rows are the same with or without a pad; only the note under them depends on the connection.
ui::Node padControls(bool connected) {
    return controlsCard("Gamepad",
                        {{"Left stick or d-pad", "Steer"},
                         {"A or right trigger", "Boost"},
                         {"Start", "Pause and resume"},
                         {"D-pad", "Move between buttons"},
                         {"A", "Press the button"},
                         {"B", "Go back, close a panel"}},
                        connected ? "A gamepad is connected." : "Plug in a gamepad to play with it.");
}

}  // namespace zl
