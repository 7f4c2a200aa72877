// ui::Node: a screen, the HUD or a toast as a plain value tree (tag, classes, attributes,
// text, children). Pure functions build it; the Dom port turns it into page elements with
// text always set as text, never parsed as markup. Tests read it through the recording Dom.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zl::ui {

// Attributes that route a click: the action name, its optional argument, and the name space
// of the dispatcher that handles it (the layer's own one when absent).
inline constexpr std::string_view actionAttr = "data-action";
inline constexpr std::string_view argAttr = "data-arg";
inline constexpr std::string_view nsAttr = "data-ns";
// A results screen carries the first (its heading's text as the value) and its last row of
// buttons the second, so that the seasonal layer can add its share button and other games.
inline constexpr std::string_view resultsAttr = "data-qm-end";
inline constexpr std::string_view resultsRowAttr = "data-qm-end-row";
// A slider's name: its moves are sent with its value (Dom::listenInputs), never as clicks.
inline constexpr std::string_view inputAttr = "data-input";
// The control that takes focus when a screen is shown (Dom::focusInside).
inline constexpr std::string_view focusAttr = "data-focus";

struct Node {
    std::string tag = "div";
    std::vector<std::string> classes;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string text;
    std::vector<Node> children;

    // Chainable setters, so a tree reads like the markup it becomes.
    Node&& cls(std::string_view names) &&;  // space-separated class names
    Node&& attr(std::string_view name, std::string_view value) &&;
    Node&& id(std::string_view value) && { return std::move(*this).attr("id", value); }
    Node&& add(Node child) && {
        children.push_back(std::move(child));
        return std::move(*this);
    }
    void push(Node child) { children.push_back(std::move(child)); }

    const std::string* attribute(std::string_view name) const;  // nullptr when absent
};

Node el(std::string_view tag, std::string_view classes = {}, std::string_view text = {});
// One of a screen's controls, by what it sends.
struct Control {
    std::string action, arg;
    bool operator==(const Control&) const = default;
};

// Where focus goes when a screen or view is shown, for players on keys and gamepads. A screen
// shown anew takes the focus its builder marked; one shown again (rebuilt after a switch or a
// purchase, or returned to with Back) gives it to the control the player used there last, or,
// when that one is gone or disabled, to its nearest neighbour that is still there (the next
// one first).
class FocusTrail {
public:
    FocusTrail(std::string_view actionAttr, std::string_view argAttr) : action_(actionAttr), arg_(argAttr) {}

    // The player used a control on the screen shown last.
    void used(std::string_view action, std::string_view arg);
    // Screen `name` is about to be shown as `tree`: marks its control to focus with focusAttr.
    // The screens shown after an earlier showing of the same name are dropped from the trail.
    void show(std::string_view name, Node& tree);
    void clear() { stops_.clear(); }

private:
    struct Stop {
        std::string screen;
        std::optional<Control> used;
        std::vector<Control> controls;  // enabled ones, in document order
    };
    std::string action_, arg_;
    std::vector<Stop> stops_;
};

// A button that sends an action (and an optional argument) to the layer's click dispatcher.
Node button(std::string_view classes, std::string_view text, std::string_view action, std::string_view arg = {});

}  // namespace zl::ui
