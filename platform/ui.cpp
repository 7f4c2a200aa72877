// Builders and queries of the plain ui::Node tree.
#include "platform/ui.h"

namespace zl::ui {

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

Node&& Node::attr(std::string_view name, std::string_view value) && {
    attrs.emplace_back(std::string(name), std::string(value));
    return std::move(*this);
}

const std::string* Node::attribute(std::string_view name) const {
    for (auto& [key, value] : attrs)
        if (key == name) return &value;
    return nullptr;
}

bool Node::hasClass(std::string_view name) const {
    for (auto& c : classes)
        if (c == name) return true;
    return false;
}

std::string Node::allText() const {
    std::string out = text;
    for (auto& child : children) {
        std::string inner = child.allText();
        if (inner.empty()) continue;
        if (!out.empty()) out += ' ';
        out += inner;
    }
    return out;
}

const Node* Node::findId(std::string_view value) const {
    if (auto* own = attribute("id"); own && *own == value) return this;
    for (auto& child : children)
        if (auto* hit = child.findId(value)) return hit;
    return nullptr;
}

std::vector<const Node*> Node::findAction(std::string_view action) const {
    std::vector<const Node*> out;
    if (auto* own = attribute(actionAttr); own && *own == action) out.push_back(this);
    for (auto& child : children)
        for (auto* hit : child.findAction(action)) out.push_back(hit);
    return out;
}

Node el(std::string_view tag, std::string_view classes, std::string_view text) {
    Node node;
    node.tag = std::string(tag);
    node.text = std::string(text);
    return std::move(node).cls(classes);
}

Node button(std::string_view classes, std::string_view text, std::string_view action, std::string_view arg) {
    Node node = el("button", classes, text).attr("type", "button").attr(actionAttr, action);
    if (!arg.empty()) node.attrs.emplace_back(argAttr, arg);
    return node;
}

}  // namespace zl::ui
