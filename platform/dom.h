// The Dom port: the page's layers (HUD, toasts, screens) as seen by the game. Elements are
// addressed by their id. Trees are mounted from ui::Node values; texts are always plain text.
// Clicks come back as (name space, action, argument) through a ClickHandler.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace zl {

using ClickHandler = std::function<void(std::string_view action, std::string_view arg)>;

// Where a move of the focus goes: to the nearest control in that direction on the screen.
enum class FocusMove { up, down, left, right };

// An element found by one of its attributes: its id (given one when it had none) and the value.
struct Tagged {
    std::string id;
    std::string value;
    bool operator==(const Tagged&) const = default;
};

class Dom {
public:
    virtual ~Dom() = default;

    virtual bool exists(std::string_view id) = 0;
    // Replace the children of element id with the tree (the tree's root becomes the one child).
    virtual void mount(std::string_view id, const ui::Node& tree) = 0;
    virtual void append(std::string_view id, const ui::Node& tree) = 0;  // add as the last child
    // Add the tree as the last child of the page's body: layers of their own over everything.
    virtual void appendToBody(const ui::Node& tree) = 0;
    virtual void insertBefore(std::string_view id, const ui::Node& tree) = 0;  // as element id's previous sibling
    virtual void clear(std::string_view id) = 0;                          // remove every child
    virtual void remove(std::string_view id) = 0;                         // take the element out
    virtual void setHidden(std::string_view id, bool hidden) = 0;         // the hidden attribute
    virtual void setClass(std::string_view id, std::string_view name, bool on) = 0;
    virtual void setText(std::string_view id, std::string_view text) = 0;
    // A style property through the CSS object model ("--fill", "height", ...); never an inline attribute.
    virtual void setStyle(std::string_view id, std::string_view property, std::string_view value) = 0;
    // The page body's data attribute "data-" + name, for looks of the whole page keyed on it.
    virtual void setBodyData(std::string_view name, std::string_view value) = 0;
    virtual void scrollToTop(std::string_view id) = 0;
    // The current text of form field id (what the player typed); none when it is not in the page.
    virtual std::optional<std::string> value(std::string_view id) = 0;
    // Makes the whole text of element id the page's selection; false when it is not in the page.
    virtual bool selectText(std::string_view id) = 0;

    // Clicks inside element id on an element carrying ui::actionAttr (the nearest one, not
    // disabled) go to the handler registered for its ui::nsAttr, or for ns when it has none.
    virtual void listenClicks(std::string_view id, std::string_view ns) = 0;
    // A pointer press on element id sends (ns, action) at once and does not travel further.
    virtual void listenPress(std::string_view id, std::string_view ns, std::string_view action) = 0;
    virtual void onClick(std::string_view ns, ClickHandler handler) = 0;
    // Clicks anywhere in the page on an element carrying actionAttr (the nearest one, not
    // disabled) go to the handler of ns, with the element's argAttr as the argument: a name space
    // of its own, whose buttons may sit inside any layer without another listener acting on them.
    virtual void listenPage(std::string_view actionAttr, std::string_view argAttr, std::string_view ns) = 0;
    // Key-downs in a text field inside element id stop at the field: none reaches the window's
    // key handling (the race). Enter in a field carrying enterAttr sends (ns, that attribute's
    // value, "") like a click.
    virtual void listenFieldKeys(std::string_view id, std::string_view enterAttr, std::string_view ns) = 0;

    // A slider inside element id carrying ui::inputAttr, moved by the player, sends (ns, that
    // attribute's value, the slider's value) at every step. The arrow keys on a slider move it and
    // do not reach the window's key handling.
    virtual void listenInputs(std::string_view id, std::string_view ns) = 0;

    // Keyboard and gamepad players. Focus goes into element id: to its first descendant carrying
    // markAttr, else to its first control that takes focus.
    virtual void focusInside(std::string_view id, std::string_view markAttr) = 0;
    // Focus moves from the focused control inside element id to the nearest one in that
    // direction (into id when focus is outside it); false when there is none to move to.
    virtual bool moveFocus(std::string_view id, FocusMove move) = 0;
    // Clicks the focused control when it lies inside element id; false when none does.
    virtual bool clickFocused(std::string_view id) = 0;
    // While element id is modal, the rest of the page takes no focus, clicks or reading (live
    // regions and other modal dialogs excepted). When it stops being modal, focus returns to
    // the control that held it before, or to the control that has since taken its place (the
    // same action and argument, or the same id).
    virtual void setModal(std::string_view id, bool on) = 0;

    // Elements that ask for work once they are in the page (a picture to paint, a screen to
    // extend) carry an attribute: take every element of the page carrying attr, in document
    // order, and drop the attribute from it, so that each is taken exactly once.
    virtual std::vector<Tagged> takeTagged(std::string_view attr) = 0;
    // changed runs after elements were added to or removed from the page (soon after, not
    // inside the call that changed them); one watcher.
    virtual void watchTree(std::function<void()> changed) = 0;
};

}  // namespace zl
