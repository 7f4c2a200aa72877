// The recording Dom's element model.
#include "tests/support/recording_dom.h"

#include <algorithm>

namespace zl::test {

// Models a page as a map from id to element, with parents and children linked by id, so tests can
// inspect it and act as the user. Trees enter through add() and leave through drop(), which keep
// both sides of the links in step. Simulated presses, slides and keys walk up the parents to find
// an action and its namespace, then reach the registered handler through click(). Focus moves over
// the controls that takesFocus() accepts, which an open modal narrows to its own content.
RecordingDom::RecordingDom() {
    // The page's own elements, as its entry document holds them.
    elements["body"] = Element{"body"};
    // These are set up without a parent, so upward walks end at them and takeTagged() has to name
    // them one by one.
    for (const char* id : {"splash", "game", "toasts", "ui"}) elements[id] = Element{"div"};
    elements["hud"] = Element{"div"};
    for (const char* id : {"hud-pause", "hud-lap", "hud-track", "hud-pos", "hud-time", "hud-gap", "hud-coins",
                           "hud-count", "hud-boost"}) {
        // The two buttons need that tag because takesFocus() accepts buttons but not divs.
        elements[id] = Element{std::string_view(id) == "hud-pause" || std::string_view(id) == "hud-boost" ? "button" : "div"};
        elements[id].parent = "hud";
        elements["hud"].children.emplace_back(id);
    }
    for (const char* id : {"hud-place", "hud-field"}) {
        elements[id] = Element{"span"};
        elements[id].parent = "hud-pos";
        elements["hud-pos"].children.emplace_back(id);
    }
    elements["hud-gap"].hidden = true;
    elements["hud-gap-time"] = Element{"span"};
    elements["hud-gap-time"].parent = "hud-gap";
    elements["hud-gap"].children.emplace_back("hud-gap-time");
}

const RecordingDom::Element* RecordingDom::find(std::string_view id) const {
    auto it = elements.find(id);
    return it == elements.end() ? nullptr : &it->second;
}

// Joins the element's own text and that of its descendants with single spaces, skipping empty
// parts: "Lap" with children "2", "" and "of 3" gives "Lap 2 of 3". Hidden elements are included.
std::string RecordingDom::textOf(std::string_view id) const {
    auto* e = find(id);
    if (!e) return {};
    std::string out = e->text;
    for (auto& child : e->children) {
        std::string inner = textOf(child);
        if (inner.empty()) continue;
        if (!out.empty()) out += ' ';
        out += inner;
    }
    return out;
}

bool RecordingDom::hasClass(std::string_view id, std::string_view name) const {
    auto* e = find(id);
    return e && e->classes.contains(name);
}

// An id that is not on the page counts as hidden.
bool RecordingDom::isHidden(std::string_view id) const {
    auto* e = find(id);
    return !e || e->hidden;
}

std::vector<std::string> RecordingDom::childIds(std::string_view id) const {
    auto* e = find(id);
    return e ? e->children : std::vector<std::string>{};
}

// True means that a handler was registered for the namespace and has run; it says nothing of what
// the handler did with the action.
bool RecordingDom::click(std::string_view ns, std::string_view action, std::string_view arg) {
    auto it = handlers_.find(ns);
    if (it == handlers_.end()) return false;
    it->second(action, arg);
    return true;
}

bool RecordingDom::slide(std::string_view id, std::string_view value) {
    const std::string* name = attr(id, ui::inputAttr);
    if (!name) return false;
    // Copied because the handler may rebuild the element that holds this text.
    const std::string action = *name;
    for (auto& [layer, ns] : inputListeners)
        if (within(id, layer)) {
            // Stored before the handler runs, so a handler that reads the element sees the new
            // value.
            elements.find(id)->second.attrs["value"] = std::string(value);
            return click(ns, action, value);
        }
    return false;
}

// Lists the attribute's values in document order, a parent before its descendants; the starting
// element itself is not looked at.
std::vector<std::string> RecordingDom::actionsIn(std::string_view id, std::string_view attr) const {
    std::vector<std::string> out;
    auto* e = find(id);
    if (!e) return out;
    for (auto& child : e->children) {
        auto* c = find(child);
        if (auto it = c->attrs.find(attr); it != c->attrs.end()) out.push_back(it->second);
        for (auto& inner : actionsIn(child, attr)) out.push_back(inner);
    }
    return out;
}

// Matches an element's own text exactly, not the joined text of textOf(), and returns the first
// hit in document order or an empty id.
std::string RecordingDom::findText(std::string_view text, std::string_view under) const {
    auto* e = find(under);
    if (!e) return {};
    for (auto& child : e->children) {
        if (find(child)->text == text) return child;
        if (std::string hit = findText(text, child); !hit.empty()) return hit;
    }
    return {};
}

const std::string* RecordingDom::attr(std::string_view id, std::string_view name) const {
    auto* e = find(id);
    if (!e) return nullptr;
    auto it = e->attrs.find(name);
    return it == e->attrs.end() ? nullptr : &it->second;
}

// Page listeners are tried first, in order of registration; the ordinary action attribute is used
// when none of them finds its own attribute on the element or above it. The result is false if
// nothing handles the press.
bool RecordingDom::press(std::string_view id) {
    for (auto& listener : pageListeners) {
        std::string at(id);
        while (!at.empty() && !attr(at, listener.action)) at = find(at) ? find(at)->parent : "";
        if (at.empty()) continue;
        // A disabled control ends the press here, without trying the remaining listeners.
        if (attr(at, "disabled") || attr(at, "aria-disabled")) return false;
        std::string action = *attr(at, listener.action);
        std::string arg = attr(at, listener.arg) ? *attr(at, listener.arg) : std::string();
        return click(listener.ns, action, arg);
    }
    std::string target(id);
    while (!target.empty() && !attr(target, ui::actionAttr)) target = find(target) ? find(target)->parent : "";
    if (target.empty() || attr(target, "disabled") || attr(target, "aria-disabled")) return false;
    std::string ns;
    // The nearest namespace wins on the way up. On one and the same element, its own namespace
    // attribute goes before a layer registered with listenClicks().
    for (std::string at = target; !at.empty() && ns.empty(); at = find(at)->parent) {
        if (auto* own = attr(at, ui::nsAttr)) ns = *own;
        for (auto& [layer, layerNs] : clickLayers)
            if (ns.empty() && layer == at) ns = layerNs;
    }
    if (ns.empty()) return false;
    // Copies: the handler may rebuild the screen that holds these texts.
    std::string action = *attr(target, ui::actionAttr);
    std::string arg = attr(target, ui::argAttr) ? *attr(target, ui::argAttr) : std::string();
    return click(ns, action, arg);
}

// Tells an absent element (no value) from one that has no entry in values (empty text).
std::optional<std::string> RecordingDom::value(std::string_view id) {
    if (!find(id)) return std::nullopt;
    auto it = values.find(id);
    return it == values.end() ? std::string() : it->second;
}

bool RecordingDom::selectText(std::string_view id) {
    if (!find(id)) return false;
    selected = std::string(id);
    return true;
}

// True means the key fell inside a listening layer, whatever key it was. An action runs for Enter
// alone, and the element itself must carry the attribute; parents are not searched for it.
bool RecordingDom::keyDownIn(std::string_view id, std::string_view key) {
    for (auto& listener : fieldListeners) {
        std::string at(id);
        while (!at.empty() && at != listener.layer) at = find(at) ? find(at)->parent : "";
        if (at.empty()) continue;
        if (const std::string* action = attr(id, listener.enterAttr); action && key == "Enter")
            click(listener.ns, std::string(*action));
        return true;
    }
    return false;
}

std::string RecordingDom::add(const ui::Node& node, const std::string& parent) {
    std::string id;
    if (auto* own = node.attribute("id")) id = *own;
    else id = "#" + std::to_string(++anon_);
    // Ids are unique, so an element already using this one is removed with its descendants before
    // the new one takes its place.
    if (elements.contains(id)) drop(id);
    Element e;
    e.tag = node.tag;
    e.classes.insert(node.classes.begin(), node.classes.end());
    e.text = node.text;
    e.parent = parent;
    for (auto& [key, value] : node.attrs) {
        if (key == "hidden") e.hidden = true;
        e.attrs[key] = value;
    }
    // Stored before the children are added, because their ids are pushed onto the stored element
    // and e has been moved from.
    elements[id] = std::move(e);
    for (auto& child : node.children) {
        std::string childId = add(child, id);
        elements[id].children.push_back(childId);
    }
    return id;
}

void RecordingDom::drop(const std::string& id) {
    auto it = elements.find(id);
    if (it == elements.end()) return;
    if (focused == id) focused.clear();
    // Walks a copy, since each dropped child erases itself from this list.
    for (auto& child : std::vector<std::string>(it->second.children)) drop(child);
    if (auto p = elements.find(it->second.parent); p != elements.end())
        std::erase(p->second.children, id);
    elements.erase(id);
}

// The watcher may change the page itself; the flag keeps those nested changes from calling it
// again.
void RecordingDom::changed() {
    if (!watcher_ || watching_) return;
    watching_ = true;
    watcher_();
    watching_ = false;
}

// Old children go without a notice of their own, so the watcher runs once, from append(), with the
// new tree in place.
void RecordingDom::mount(std::string_view id, const ui::Node& tree) {
    if (auto* e = find(id))
        for (auto& child : std::vector<std::string>(e->children)) drop(child);
    append(id, tree);
}

void RecordingDom::append(std::string_view id, const ui::Node& tree) {
    if (!find(id)) return;
    std::string parent(id);
    std::string childId = add(tree, parent);
    elements[parent].children.push_back(childId);
    changed();
}

void RecordingDom::insertBefore(std::string_view id, const ui::Node& tree) {
    auto* anchor = find(id);
    if (!anchor || !find(anchor->parent)) return;
    // Both ids are copied before add(), which may drop elements whose ids the tree reuses. If the
    // anchor itself is dropped that way, the search reaches the end and the new child goes last.
    std::string parent = anchor->parent, before(id);
    std::string childId = add(tree, parent);
    auto& siblings = elements[parent].children;
    siblings.insert(std::find(siblings.begin(), siblings.end(), before), childId);
    changed();
}

void RecordingDom::clear(std::string_view id) {
    auto* e = find(id);
    if (!e) return;
    for (auto& child : std::vector<std::string>(e->children)) drop(child);
    changed();
}

void RecordingDom::remove(std::string_view id) {
    drop(std::string(id));
    changed();
}

// Takes the attribute off as it reports it, so a tag is handed out once and a second call finds
// only tags added since.
void RecordingDom::collect(const std::string& id, std::string_view attr, std::vector<Tagged>& out) {
    auto& e = elements[id];
    if (auto it = e.attrs.find(attr); it != e.attrs.end()) {
        out.push_back({id, it->second});
        e.attrs.erase(it);
    }
    for (auto& child : std::vector<std::string>(e.children)) collect(child, attr, out);
}

std::vector<Tagged> RecordingDom::takeTagged(std::string_view attr) {
    std::vector<Tagged> out;
    collect("body", attr, out);
    for (const char* layer : {"splash", "game", "toasts", "ui", "hud"}) collect(layer, attr, out);
    return out;
}

void RecordingDom::setHidden(std::string_view id, bool hidden) {
    // Counts the call even if the id is unknown or nothing changes. The other setters do the same,
    // while mounting and removing trees leave the count alone.
    ++writes;
    if (auto it = elements.find(id); it != elements.end()) it->second.hidden = hidden;
}

void RecordingDom::setClass(std::string_view id, std::string_view name, bool on) {
    ++writes;
    auto it = elements.find(id);
    if (it == elements.end()) return;
    if (on) it->second.classes.emplace(name);
    else if (auto c = it->second.classes.find(name); c != it->second.classes.end()) it->second.classes.erase(c);
}

void RecordingDom::setText(std::string_view id, std::string_view text) {
    ++writes;
    auto it = elements.find(id);
    if (it == elements.end()) return;
    // Setting text replaces the whole content, as textContent does in a browser, so the children
    // go too.
    for (auto& child : std::vector<std::string>(it->second.children)) drop(child);
    it->second.text = std::string(text);
}

void RecordingDom::setStyle(std::string_view id, std::string_view property, std::string_view value) {
    ++writes;
    if (auto it = elements.find(id); it != elements.end()) it->second.styles[std::string(property)] = std::string(value);
}

void RecordingDom::setBodyData(std::string_view name, std::string_view value) {
    ++writes;
    elements["body"].attrs["data-" + std::string(name)] = std::string(value);
}

void RecordingDom::listenClicks(std::string_view id, std::string_view ns) { clickLayers.emplace_back(id, ns); }

// Kept for tests to inspect; press() does not consult this list.
void RecordingDom::listenPress(std::string_view id, std::string_view ns, std::string_view action) {
    pressTargets.emplace_back(id, ns, action);
}

// One handler per namespace: registering again replaces the earlier one.
void RecordingDom::onClick(std::string_view ns, ClickHandler handler) { handlers_[std::string(ns)] = std::move(handler); }

// An element counts as being within itself.
bool RecordingDom::within(std::string_view id, std::string_view ancestor) const {
    for (std::string at(id); !at.empty(); at = find(at) ? find(at)->parent : "")
        if (at == ancestor) return true;
    return false;
}

// An aria-disabled control can still take focus, though press() refuses it; one with the disabled
// attribute can do neither.
bool RecordingDom::takesFocus(std::string_view id) const {
    auto* e = find(id);
    if (!e || attr(id, "disabled") || (e->tag != "button" && e->tag != "a" && e->tag != "input")) return false;
    for (std::string at(id); !at.empty(); at = find(at) ? find(at)->parent : "")
        if (find(at)->hidden) return false;
    // With several modals open, the one opened last decides.
    return modals.empty() || within(id, modals.back().id);
}

std::vector<std::string> RecordingDom::controlsIn(std::string_view id) const {
    std::vector<std::string> out;
    for (auto& child : childIds(id)) {
        if (takesFocus(child)) out.push_back(child);
        for (auto& inner : controlsIn(child)) out.push_back(inner);
    }
    return out;
}

// Prefers the first control carrying the mark, then the first control of all; with no controls the
// focus stays where it was.
void RecordingDom::focusInside(std::string_view id, std::string_view markAttr) {
    auto controls = controlsIn(id);
    for (auto& c : controls)
        if (attr(c, markAttr)) {
            focused = c;
            return;
        }
    if (!controls.empty()) focused = controls.front();
}

// Treats the controls as one line in document order: up and left step back, other moves step
// forward. With a, b and c and the focus on b, right goes to c, and another right returns false,
// as there is no wrapping. Focus from outside enters through focusInside().
bool RecordingDom::moveFocus(std::string_view id, FocusMove move) {
    auto controls = controlsIn(id);
    auto at = std::find(controls.begin(), controls.end(), focused);
    if (at == controls.end()) {
        if (controls.empty()) return false;
        focusInside(id, ui::focusAttr);
        return true;
    }
    bool back = move == FocusMove::up || move == FocusMove::left;
    if (back ? at == controls.begin() : at + 1 == controls.end()) return false;
    focused = back ? *(at - 1) : *(at + 1);
    return true;
}

bool RecordingDom::clickFocused(std::string_view id) {
    if (focused.empty() || !within(focused, id) || !takesFocus(focused)) return false;
    // Passes a copy, because the handler may move or clear the focus while the press is running.
    return press(std::string(focused));
}

// Describes a control by its data attributes so setModal() can recognise it after a rebuild; the
// focus mark is left out so that its presence does not spoil the match.
std::map<std::string, std::string> RecordingDom::dataOf(std::string_view id) const {
    std::map<std::string, std::string> out;
    if (auto* e = find(id))
        for (auto& [name, value] : e->attrs)
            if (name.starts_with("data-") && name != ui::focusAttr) out[name] = value;
    return out;
}

void RecordingDom::setModal(std::string_view id, bool on) {
    auto at = std::find_if(modals.begin(), modals.end(), [&](const Modal& m) { return m.id == id; });
    if (on) {
        // Remembers the focused control by id, tag and data. Opening a modal that is already open
        // changes nothing, so the first remembered control is kept.
        if (at == modals.end())
            modals.push_back({std::string(id), find(focused) ? find(focused)->tag : "", dataOf(focused), focused});
        return;
    }
    if (at == modals.end()) return;
    Modal m = *at;
    // Must come before takesFocus() below, which would otherwise refuse a control outside this
    // modal.
    modals.erase(at);
    std::string target = find(m.before) ? m.before : "";
    // A control without an id of its own gets a new number when rebuilt, say #12 in place of #7,
    // so it is looked for by tag and data instead. If several match, the last in the map's order
    // is taken.
    if (target.empty() && !m.data.empty())
        for (auto& [eid, e] : elements)
            if (e.tag == m.tag && dataOf(eid) == m.data) target = eid;
    // If the control is gone or cannot take focus, the focus is left unchanged.
    if (!target.empty() && takesFocus(target)) focused = target;
}

}  // namespace zl::test
