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
