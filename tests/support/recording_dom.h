// A Dom that keeps the page as a flat model of elements (by id), for tests of the HUD,
// the toasts and the screens. It counts the writes made after mounting, and lets a test
// click an action as the page would deliver it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dom.h"

namespace zl::test {

class RecordingDom : public Dom {
public:
    struct Element {
        std::string tag{};
        std::set<std::string, std::less<>> classes{};
        bool hidden = false;
        std::string text{};
        std::map<std::string, std::string, std::less<>> styles{};
        std::map<std::string, std::string, std::less<>> attrs{};
        std::vector<std::string> children{};  // ids, in order
        std::string parent{};
    };

    // The page's fixed layers and HUD elements exist from the start, and "body" stands for the
    // page's body.
    RecordingDom();

    std::map<std::string, Element, std::less<>> elements;
    int writes = 0;  // setText, setClass, setStyle, setBodyData and setHidden calls
    std::vector<std::pair<std::string, std::string>> clickLayers;                 // (id, ns)
    std::vector<std::tuple<std::string, std::string, std::string>> pressTargets;  // (id, ns, action)
    struct PageListener {
        std::string action, arg, ns;
    };
    std::vector<PageListener> pageListeners;
    struct FieldListener {
        std::string layer, enterAttr, ns;
    };
    std::vector<FieldListener> fieldListeners;
    std::map<std::string, std::string, std::less<>> values;  // what was typed into a field, by id
    std::string selected;                                    // the element whose text was selected
    // Focus, as the page moves it: on element `focused` ("" for the page itself). Controls are
    // buttons, links and fields that are not disabled; behind a modal element none takes focus.
    std::string focused;
    struct Modal {
        std::string id;
        std::string tag;                                  // of the control focused before it
        std::map<std::string, std::string> data;          // its data attributes
        std::string before;                               // its id
    };
    std::vector<Modal> modals;  // the top one last
    // The controls below id, in document order.
    std::vector<std::string> controlsIn(std::string_view id) const;

    // A key-down in field id as the page delivers it: false when it would reach the window (no
    // field listener of an enclosing layer stops it); Enter sends the field's enter action.
    bool keyDownIn(std::string_view id, std::string_view key);

    const Element* find(std::string_view id) const;
    // The element's own text followed by its descendants', joined by spaces ("" when absent).
    std::string textOf(std::string_view id) const;
    bool hasClass(std::string_view id, std::string_view name) const;
    bool isHidden(std::string_view id) const;  // absent elements count as hidden
    std::vector<std::string> childIds(std::string_view id) const;
    // Deliver a click as the page would; false when nobody listens on that name space.
    bool click(std::string_view ns, std::string_view action, std::string_view arg = {});
    // Every element below id (in document order) that carries the action attribute.
    std::vector<std::string> actionsIn(std::string_view id, std::string_view attr = ui::actionAttr) const;
    // The first element below `under` (document order) whose own text is text; "" when none.
    std::string findText(std::string_view text, std::string_view under = "ui") const;
    // A click on element id as the page delivers it: to the nearest enclosing element with an
    // action, unless that one is disabled, through the name space of its nearest data-ns or of
    // the listening layer; or, first, to a page-wide listener whose action attribute the nearest
    // such element carries. False when nothing was delivered.
    bool press(std::string_view id);
    // The attribute's value, or nullptr when the element or the attribute is absent.
    const std::string* attr(std::string_view id, std::string_view name) const;

    bool exists(std::string_view id) override { return find(id) != nullptr; }
    void mount(std::string_view id, const ui::Node& tree) override;
    void append(std::string_view id, const ui::Node& tree) override;
    void appendToBody(const ui::Node& tree) override { append("body", tree); }
    void insertBefore(std::string_view id, const ui::Node& tree) override;
    void clear(std::string_view id) override;
    void remove(std::string_view id) override;
    void setHidden(std::string_view id, bool hidden) override;
    void setClass(std::string_view id, std::string_view name, bool on) override;
    void setText(std::string_view id, std::string_view text) override;
    void setStyle(std::string_view id, std::string_view property, std::string_view value) override;
    void setBodyData(std::string_view name, std::string_view value) override;
    void scrollToTop(std::string_view id) override {}
    // A field's text is what the test typed into values (empty when it typed nothing).
    std::optional<std::string> value(std::string_view id) override;
    bool selectText(std::string_view id) override;
    void listenClicks(std::string_view id, std::string_view ns) override;
    void listenPress(std::string_view id, std::string_view ns, std::string_view action) override;
    void onClick(std::string_view ns, ClickHandler handler) override;
    void listenPage(std::string_view actionAttr, std::string_view argAttr, std::string_view ns) override {
        pageListeners.push_back({std::string(actionAttr), std::string(argAttr), std::string(ns)});
    }
    void listenFieldKeys(std::string_view id, std::string_view enterAttr, std::string_view ns) override {
        fieldListeners.push_back({std::string(id), std::string(enterAttr), std::string(ns)});
    }
    void listenInputs(std::string_view id, std::string_view ns) override {
        inputListeners.emplace_back(std::string(id), std::string(ns));
    }
    std::vector<std::pair<std::string, std::string>> inputListeners;  // (id, ns)
    // The player moves slider id to value, as the page delivers it; false when nobody listens.
    bool slide(std::string_view id, std::string_view value);
    void focusInside(std::string_view id, std::string_view markAttr) override;
    // Moves by document order: up and left to the control before, down and right to the one after.
    bool moveFocus(std::string_view id, FocusMove move) override;
    bool clickFocused(std::string_view id) override;
    void setModal(std::string_view id, bool on) override;
    std::vector<Tagged> takeTagged(std::string_view attr) override;
    // The watcher runs at the end of each mount, append, insert, clear and remove (never inside
    // another run of itself), as the page's would once the change is done.
    void watchTree(std::function<void()> changed) override { watcher_ = std::move(changed); }

private:
    bool within(std::string_view id, std::string_view ancestor) const;
    bool takesFocus(std::string_view id) const;
    std::map<std::string, std::string> dataOf(std::string_view id) const;
    void changed();
    void collect(const std::string& id, std::string_view attr, std::vector<Tagged>& out);
    std::function<void()> watcher_;
    bool watching_ = false;
    std::string add(const ui::Node& node, const std::string& parent);
    void drop(const std::string& id);
    std::map<std::string, ClickHandler, std::less<>> handlers_;
    int anon_ = 0;
};

}  // namespace zl::test
