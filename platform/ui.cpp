// Builders and queries of the plain ui::Node tree.
#include "platform/ui.h"

#include <algorithm>

namespace zl::ui {

// Adds to the classes already there. Runs of spaces give no empty names.
Node&& Node::cls(std::string_view names) && {
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find(' ', start);
        if (end == std::string_view::npos) end = names.size();
        if (end > start) classes.emplace_back(names.substr(start, end - start));
        start = end + 1;
    }
    return std::move(*this);
}

// Appends without looking for an older value; attribute() still returns the first one of that
// name.
Node&& Node::attr(std::string_view name, std::string_view value) && {
    attrs.emplace_back(std::string(name), std::string(value));
    return std::move(*this);
}

// The pointer leads into attrs, so a later change to attrs can leave it dangling.
const std::string* Node::attribute(std::string_view name) const {
    for (auto& [key, value] : attrs)
        if (key == name) return &value;
    return nullptr;
}

Node el(std::string_view tag, std::string_view classes, std::string_view text) {
    Node node;
    node.tag = std::string(tag);
    node.text = std::string(text);
    return std::move(node).cls(classes);
}

Node button(std::string_view classes, std::string_view text, std::string_view action, std::string_view arg) {
    Node node = el("button", classes, text).attr("type", "button").attr(actionAttr, action);
    // FocusTrail::show reads a missing argument as empty text, so it still matches a use noted
    // with an empty one.
    if (!arg.empty()) node.attrs.emplace_back(argAttr, arg);
    return node;
}

namespace {

bool disabled(const Node& node) { return node.attribute("disabled") != nullptr; }

// Every button carrying the action attribute, enabled or not, in document order.
void controlsOf(Node& node, std::string_view actionAttr, std::vector<Node*>& out) {
    // The pointers lead into the tree: no children may be added or removed while out is in use.
    if (node.tag == "button" && node.attribute(actionAttr)) out.push_back(&node);
    for (Node& child : node.children) controlsOf(child, actionAttr, out);
}

void unmark(Node& node) {
    std::erase_if(node.attrs, [](const auto& a) { return a.first == focusAttr; });
    for (Node& child : node.children) unmark(child);
}

}  // namespace

// Noted on the last stop, the screen shown now; before the first show there is none and the use is
// dropped.
void FocusTrail::used(std::string_view action, std::string_view arg) {
    if (!stops_.empty()) stops_.back().used = Control{std::string(action), std::string(arg)};
}

void FocusTrail::show(std::string_view name, Node& tree) {
    std::vector<Node*> nodes;
    controlsOf(tree, action_, nodes);
    // controls[i] describes enabled[i]; the lookup below relies on the two growing together.
    std::vector<Control> controls;
    std::vector<Node*> enabled;
    for (Node* n : nodes) {
        if (disabled(*n)) continue;
        const std::string* arg = n->attribute(arg_);
        controls.push_back({*n->attribute(action_), arg ? *arg : std::string()});
        enabled.push_back(n);
    }

    auto again = std::find_if(stops_.rbegin(), stops_.rend(), [&](const Stop& s) { return s.screen == name; });
    if (again == stops_.rend()) {
        stops_.push_back({std::string(name), std::nullopt, std::move(controls)});
        return;  // shown anew: the builder's mark holds
    }
    // base() points just past the match: with A, B, C on the trail, showing B drops C and leaves B
    // last.
    stops_.erase(again.base(), stops_.end());
    Stop& stop = stops_.back();
    Node* target = nullptr;
    if (stop.used) {
        auto at = [&](const Control& c) {
            auto found = std::find(controls.begin(), controls.end(), c);
            return found == controls.end() ? nullptr : enabled[static_cast<std::size_t>(found - controls.begin())];
        };
        target = at(*stop.used);
        // Gone or disabled: the nearest of its neighbours that is still there, after it first.
        auto was = std::find(stop.controls.begin(), stop.controls.end(), *stop.used);
        if (!target && was != stop.controls.end()) {
            // The order of the last showing decides: with a, b, c, d then, c used, and only a and
            // b left now, it tries d, then b.
            for (auto next = was + 1; next != stop.controls.end() && !target; ++next) target = at(*next);
            for (auto prev = was; prev != stop.controls.begin() && !target;) target = at(*--prev);
        }
    }
    // Replaced only now, since the search above needs the old list. The used control stays noted,
    // so it can get the focus back if it returns.
    stop.controls = std::move(controls);
    // With nothing to return to, the builder's own mark stands.
    if (!target) return;
    // The builder may have marked another control; clearing first leaves a single mark.
    unmark(tree);
    target->attrs.emplace_back(focusAttr, "");
}

}  // namespace zl::ui
