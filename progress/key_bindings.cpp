// The rules of the player's keys: what is in force, what may be chosen, and how keys read.
#include "progress/key_bindings.h"

#include <algorithm>

namespace zl {

namespace {

std::size_t slot(KeyAction action) { return static_cast<std::size_t>(action); }

bool reserved(std::string_view place) { return place == alwaysPauseKey || place == "Tab"; }

// KeyboardEvent.code values are short words of letters and digits: "KeyA", "Numpad7", "F12".
bool looksLikePlace(std::string_view place) {
    return !place.empty() && place.size() <= 24 &&
           std::all_of(place.begin(), place.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

// The action (other than `except`) whose keys in force include place.
const KeyActionDef* holder(const KeyBindings& keys, std::string_view place, KeyAction except) {
    for (const KeyActionDef& def : keyActions)
        if (def.action != except && keyDoes(keys, def.action, place)) return &def;
    return nullptr;
}

}  // namespace

const KeyActionDef* findKeyAction(std::string_view id) {
    for (const KeyActionDef& def : keyActions)
        if (def.id == id) return &def;
    return nullptr;
}

std::vector<std::string> keysFor(const KeyBindings& keys, KeyAction action) {
    std::vector<std::string> out;
    if (action == KeyAction::pause) out.emplace_back(alwaysPauseKey);
    const std::string& chosen = keys.chosen[slot(action)];
    if (!chosen.empty()) {
        out.push_back(chosen);
        return out;
    }
    for (std::string_view key : keyActions[slot(action)].defaults)
        if (!key.empty()) out.emplace_back(key);
    return out;
}

// Asked for every key held at every race tick: it makes no list.
bool keyDoes(const KeyBindings& keys, KeyAction action, std::string_view place) {
    if (place.empty()) return false;
    if (action == KeyAction::pause && place == alwaysPauseKey) return true;
    const std::string& chosen = keys.chosen[slot(action)];
    if (!chosen.empty()) return chosen == place;
    const auto& defaults = keyActions[slot(action)].defaults;
    return std::find(defaults.begin(), defaults.end(), place) != defaults.end();
}

KeyChoiceOutcome chooseKey(KeyBindings& keys, KeyAction action, std::string_view place) {
    if (place == alwaysPauseKey) return {KeyChoice::reserved, "Escape always pauses. Choose another key."};
    if (reserved(place) || !looksLikePlace(place))
        return {KeyChoice::reserved, keyLabel(place) + " moves between buttons. Choose another key."};
    const KeyActionDef& def = keyActions[slot(action)];
    if (const KeyActionDef* other = holder(keys, place, action))
        return {KeyChoice::inUse, keyLabel(place) + " is already used for " + std::string(other->label) + "."};
    keys.chosen[slot(action)] = std::string(place);
    return {KeyChoice::taken, std::string(def.label) + ": " + keyLabel(place) + "."};
}

// Of two actions with the same chosen key the first keeps it; a choice that one of the game's own
// keys in force holds gives way, which may bring back keys another choice then gives way to.
void dropImpossibleChoices(KeyBindings& keys) {
    for (std::string& chosen : keys.chosen)
        if (reserved(chosen) || !looksLikePlace(chosen)) chosen.clear();
    for (std::size_t i = 0; i < keys.chosen.size(); ++i)
        for (std::size_t j = i + 1; j < keys.chosen.size(); ++j)
            if (!keys.chosen[i].empty() && keys.chosen[j] == keys.chosen[i]) keys.chosen[j].clear();
    for (bool changed = true; changed;) {
        changed = false;
        for (const KeyActionDef& def : keyActions) {
            std::string& chosen = keys.chosen[slot(def.action)];
            if (!chosen.empty() && holder(keys, chosen, def.action)) {
                chosen.clear();
                changed = true;
            }
        }
    }
}

std::string keyLabel(std::string_view place) {
    struct Named {
        std::string_view place, label;
    };
    static constexpr Named named[] = {
        {"ArrowLeft", "←"},  {"ArrowRight", "→"},    {"ArrowUp", "↑"},         {"ArrowDown", "↓"},
        {"Escape", "Esc"},   {"ShiftLeft", "Left Shift"}, {"ShiftRight", "Right Shift"},
        {"ControlLeft", "Left Ctrl"}, {"ControlRight", "Right Ctrl"}, {"AltLeft", "Left Alt"},
        {"AltRight", "Right Alt"}, {"Enter", "Enter"}, {"Space", "Space"},
    };
    for (const Named& n : named)
        if (n.place == place) return std::string(n.label);
    for (std::string_view prefix : {"Key", "Digit"})
        if (place.starts_with(prefix) && place.size() == prefix.size() + 1) return std::string(place.substr(prefix.size()));
    return std::string(place);
}

std::string keysLabel(const KeyBindings& keys, KeyAction action) {
    const std::vector<std::string> in = keysFor(keys, action);
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (i > 0) out += i + 1 == in.size() ? " or " : ", ";
        out += keyLabel(in[i]);
    }
    return out;
}

}  // namespace zl
