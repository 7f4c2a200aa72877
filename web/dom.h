// WebDom: the Dom port over the page's document (see web/dom.js). Trees cross as JSON and are
// built with createElement, setAttribute and textContent only, never innerHTML. Style values go
// through element.style.setProperty, which the page's content security policy allows.
// Reading the page back is limited to taking tagged elements (their id and the tag's value) and
// a form field's text.
// Focus: into an element, moved to the nearest control in a direction, the focused control
// clicked, and modal elements that make the rest of the page inert.
// Not implemented: events other than clicks, presses, a text field's key-downs and element-tree
// changes.
#pragma once

#include <map>
#include <string>

#include "platform/dom.h"

namespace zl {

class WebDom final : public Dom {
public:
    WebDom();
    ~WebDom() override;

    bool exists(std::string_view id) override;
    void mount(std::string_view id, const ui::Node& tree) override;
    void append(std::string_view id, const ui::Node& tree) override;
    void appendToBody(const ui::Node& tree) override;
    void insertBefore(std::string_view id, const ui::Node& tree) override;
    void clear(std::string_view id) override;
    void remove(std::string_view id) override;
    void setHidden(std::string_view id, bool hidden) override;
    void setClass(std::string_view id, std::string_view name, bool on) override;
    void setText(std::string_view id, std::string_view text) override;
    void setStyle(std::string_view id, std::string_view property, std::string_view value) override;
    void setBodyData(std::string_view name, std::string_view value) override;
    void scrollToTop(std::string_view id) override;
    std::optional<std::string> value(std::string_view id) override;
    bool selectText(std::string_view id) override;
    void listenClicks(std::string_view id, std::string_view ns) override;
    void listenPress(std::string_view id, std::string_view ns, std::string_view action) override;
    void onClick(std::string_view ns, ClickHandler handler) override;
    void listenPage(std::string_view actionAttr, std::string_view argAttr, std::string_view ns) override;
    void listenFieldKeys(std::string_view id, std::string_view enterAttr, std::string_view ns) override;
    void listenInputs(std::string_view id, std::string_view ns) override;
    void focusInside(std::string_view id, std::string_view markAttr) override;
    bool moveFocus(std::string_view id, FocusMove move) override;
    bool clickFocused(std::string_view id) override;
    void setModal(std::string_view id, bool on) override;
    std::vector<Tagged> takeTagged(std::string_view attr) override;
    void watchTree(std::function<void()> changed) override;

    // A click delivered by the page.
    void dispatch(std::string_view ns, std::string_view action, std::string_view arg);
    void treeChanged();  // the page's element tree changed

private:
    std::map<std::string, ClickHandler, std::less<>> handlers_;
    std::function<void()> watcher_;
};

// The JSON form of a tree: [tag, "class names", [[name, value], ...], text, [children...]].
std::string treeJson(const ui::Node& tree);

}  // namespace zl
