// WebDom: the Dom port's C++ half; the page calls back through zl_dom_click.
#include "web/dom.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/json_read.h"
#include "web/text.h"

namespace {
zl::WebDom* current = nullptr;  // the one WebDom the page's clicks go to
}  // namespace

extern "C" {
int zl_dom_exists(const char* id, int idLength);
// The replace flag separates the two uses: mount passes 1, append and appendToBody pass 0.
void zl_dom_insert(const char* id, int idLength, const char* json, int jsonLength, int replace);
void zl_dom_insert_before(const char* id, int idLength, const char* json, int jsonLength);
void zl_dom_take_tagged(const char* attr, int attrLength, char** text, int* length);
void zl_dom_watch_tree();
void zl_dom_listen_page(const char* action, int actionLength, const char* arg, int argLength, const char* ns,
                        int nsLength);
void zl_dom_clear(const char* id, int idLength);
void zl_dom_remove(const char* id, int idLength);
void zl_dom_hidden(const char* id, int idLength, int hidden);
void zl_dom_class(const char* id, int idLength, const char* name, int nameLength, int on);
void zl_dom_text(const char* id, int idLength, const char* text, int textLength);
void zl_dom_style(const char* id, int idLength, const char* property, int propertyLength, const char* value,
                  int valueLength);
void zl_dom_body_data(const char* name, int nameLength, const char* value, int valueLength);
void zl_dom_scroll_top(const char* id, int idLength);
// A nonzero result means text and length were filled in, and the caller then owns that buffer.
int zl_dom_value(const char* id, int idLength, char** text, int* length);
int zl_dom_select(const char* id, int idLength);
void zl_dom_listen_fields(const char* id, int idLength, const char* attr, int attrLength, const char* ns,
                          int nsLength);
void zl_dom_listen_clicks(const char* id, int idLength, const char* ns, int nsLength);
void zl_dom_listen_inputs(const char* id, int idLength, const char* ns, int nsLength);
void zl_dom_listen_press(const char* id, int idLength, const char* ns, int nsLength, const char* action,
                         int actionLength);
void zl_dom_focus_inside(const char* id, int idLength, const char* attr, int attrLength);
int zl_dom_move_focus(const char* id, int idLength, int move);
int zl_dom_click_focused(const char* id, int idLength);
void zl_dom_modal(const char* id, int idLength, int on);

// Texts the page hands in are written into buffers from here; their receiver frees them.
EMSCRIPTEN_KEEPALIVE void* zl_web_alloc(int size) { return std::malloc(static_cast<size_t>(size) + 1); }

EMSCRIPTEN_KEEPALIVE void zl_dom_click(char* ns, int nsLength, char* action, int actionLength, char* arg,
                                       int argLength) {
    // All three buffers are taken over before current is checked, so they are not left behind when
    // no WebDom exists.
    std::string nsText = zl::adoptText(ns, nsLength);
    std::string actionText = zl::adoptText(action, actionLength);
    std::string argText = zl::adoptText(arg, argLength);
    if (current) current->dispatch(nsText, actionText, argText);
}

EMSCRIPTEN_KEEPALIVE void zl_dom_tree_changed() {
    // Changes reported before a WebDom exists, or after it is gone, are ignored.
    if (current) current->treeChanged();
}
}

namespace zl {

namespace {

// Turns a node into a five-element array read by position: tag, classes, attributes, text,
// children. A div with classes a and b and the text hi becomes ["div","a b",[],"hi",[]]. Children
// repeat the same shape by recursion, so the order here must match what the page's glue reads.
nlohmann::ordered_json nodeJson(const ui::Node& node) {
    std::string classes;
    for (auto& c : node.classes) {
        // The space goes in only between names, so a node without classes gives an empty string.
        if (!classes.empty()) classes += ' ';
        classes += c;
    }
    // Starting from array() makes a node without attributes send [] and not null; the same goes
    // for children below.
    auto attrs = nlohmann::ordered_json::array();
    // Each attribute becomes a two-element array and not an object member, which keeps the order
    // of the list and any repeated name.
    for (auto& [name, value] : node.attrs) attrs.push_back({name, value});
    auto children = nlohmann::ordered_json::array();
    for (auto& child : node.children) children.push_back(nodeJson(child));
    // The explicit array() fixes the outer shape, where a bare brace list would leave the library
    // to choose between array and object from the contents.
    return nlohmann::ordered_json::array({node.tag, classes, attrs, node.text, children});
}

}  // namespace

std::string treeJson(const ui::Node& tree) {
    // Replacement characters stand in for invalid UTF-8 instead of aborting the dump.
    return nodeJson(tree).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The newest WebDom takes over the page's callbacks, and handlers registered on an earlier one are
// no longer reached.
WebDom::WebDom() { current = this; }
WebDom::~WebDom() {
    // Clears the pointer only if it is still this object, so destroying an older WebDom leaves a
    // newer one connected.
    if (current == this) current = nullptr;
}

// A string_view need not be terminated, so here and below each pointer travels with its byte
// length.
bool WebDom::exists(std::string_view id) { return zl_dom_exists(id.data(), byteLength(id)) != 0; }

void WebDom::mount(std::string_view id, const ui::Node& tree) {
    // Kept in a local so the characters stay alive while the glue reads them through the pointer.
    std::string json = treeJson(tree);
    zl_dom_insert(id.data(), byteLength(id), json.data(), byteLength(json), 1);
}

void WebDom::insertBefore(std::string_view id, const ui::Node& tree) {
    std::string json = treeJson(tree);
    zl_dom_insert_before(id.data(), byteLength(id), json.data(), byteLength(json));
}

std::vector<Tagged> WebDom::takeTagged(std::string_view attr) {
    // Both start out empty so that adoptText gets defined values even if the glue writes nothing.
    char* text = nullptr;
    int length = 0;
    zl_dom_take_tagged(attr.data(), byteLength(attr), &text, &length);
    std::vector<Tagged> out;
    auto list = readJson(adoptText(text, length));
    // Anything other than a list counts as nothing found, so callers see an empty vector and no
    // error.
    if (!list.is_array()) return out;
    // Entries are checked one by one and bad ones are skipped: [["a","b"],["c",3]] yields a single
    // Tagged, from a and b. The checks come before get, which would throw on a value that is not a
    // string.
    for (auto& pair : list)
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            out.push_back({pair[0].get<std::string>(), pair[1].get<std::string>()});
    return out;
}

void WebDom::listenPage(std::string_view actionAttr, std::string_view argAttr, std::string_view ns) {
    // Two attribute names are passed here, not an action and an argument themselves.
    zl_dom_listen_page(actionAttr.data(), byteLength(actionAttr), argAttr.data(), byteLength(argAttr), ns.data(),
                       byteLength(ns));
}

void WebDom::watchTree(std::function<void()> changed) {
    // Read before the assignment below, which would otherwise always make a watcher look present.
    // A later call swaps the callback without asking the page to watch a second time.
    bool first = !watcher_;
    // Stored before the page starts watching, so a change reported at once already finds its
    // callback.
    watcher_ = std::move(changed);
    if (first) zl_dom_watch_tree();
}

void WebDom::treeChanged() {
    // Calling an empty std::function throws, so a change without a watcher is skipped.
    if (watcher_) watcher_();
}

void WebDom::append(std::string_view id, const ui::Node& tree) {
    std::string json = treeJson(tree);
    // Differs from mount only in the final 0, which adds the tree without replacing what is there.
    zl_dom_insert(id.data(), byteLength(id), json.data(), byteLength(json), 0);
}

void WebDom::appendToBody(const ui::Node& tree) {
    std::string json = treeJson(tree);
    zl_dom_insert("", 0, json.data(), byteLength(json), 0);  // no id: the body
}

void WebDom::clear(std::string_view id) { zl_dom_clear(id.data(), byteLength(id)); }
void WebDom::remove(std::string_view id) { zl_dom_remove(id.data(), byteLength(id)); }
void WebDom::setHidden(std::string_view id, bool hidden) { zl_dom_hidden(id.data(), byteLength(id), hidden ? 1 : 0); }

void WebDom::setClass(std::string_view id, std::string_view name, bool on) {
    zl_dom_class(id.data(), byteLength(id), name.data(), byteLength(name), on ? 1 : 0);
}

void WebDom::setText(std::string_view id, std::string_view text) {
    zl_dom_text(id.data(), byteLength(id), text.data(), byteLength(text));
}

void WebDom::setStyle(std::string_view id, std::string_view property, std::string_view value) {
    zl_dom_style(id.data(), byteLength(id), property.data(), byteLength(property), value.data(), byteLength(value));
}

void WebDom::setBodyData(std::string_view name, std::string_view value) {
    zl_dom_body_data(name.data(), byteLength(name), value.data(), byteLength(value));
}

void WebDom::scrollToTop(std::string_view id) { zl_dom_scroll_top(id.data(), byteLength(id)); }

std::optional<std::string> WebDom::value(std::string_view id) {
    char* text = nullptr;
    int length = 0;
    // nullopt means there was no value to read, which callers can tell apart from a field holding
    // an empty text. On this path no buffer is adopted.
    if (!zl_dom_value(id.data(), byteLength(id), &text, &length)) return std::nullopt;
    return adoptText(text, length);
}

bool WebDom::selectText(std::string_view id) { return zl_dom_select(id.data(), byteLength(id)) != 0; }

void WebDom::listenFieldKeys(std::string_view id, std::string_view enterAttr, std::string_view ns) {
    zl_dom_listen_fields(id.data(), byteLength(id), enterAttr.data(), byteLength(enterAttr), ns.data(),
                         byteLength(ns));
}

void WebDom::listenInputs(std::string_view id, std::string_view ns) {
    zl_dom_listen_inputs(id.data(), byteLength(id), ns.data(), byteLength(ns));
}

void WebDom::listenClicks(std::string_view id, std::string_view ns) {
    // The ns text is the key that dispatch looks up, so it must equal the one given to onClick.
    // Clicks that arrive before a handler is registered are dropped.
    zl_dom_listen_clicks(id.data(), byteLength(id), ns.data(), byteLength(ns));
}

void WebDom::listenPress(std::string_view id, std::string_view ns, std::string_view action) {
    // The action is fixed when the listener is registered, so a different action needs another
    // call.
    zl_dom_listen_press(id.data(), byteLength(id), ns.data(), byteLength(ns), action.data(), byteLength(action));
}

void WebDom::focusInside(std::string_view id, std::string_view markAttr) {
    zl_dom_focus_inside(id.data(), byteLength(id), markAttr.data(), byteLength(markAttr));
}

bool WebDom::moveFocus(std::string_view id, FocusMove move) {
    // The enumerator's number is the message itself, so reordering FocusMove would change what the
    // page does unless the glue changes with it.
    return zl_dom_move_focus(id.data(), byteLength(id), static_cast<int>(move)) != 0;
}

bool WebDom::clickFocused(std::string_view id) { return zl_dom_click_focused(id.data(), byteLength(id)) != 0; }

void WebDom::setModal(std::string_view id, bool on) { zl_dom_modal(id.data(), byteLength(id), on ? 1 : 0); }

// One handler per namespace: registering the same ns again replaces the earlier handler. The key
// is copied, so the view may be short-lived.
void WebDom::onClick(std::string_view ns, ClickHandler handler) { handlers_[std::string(ns)] = std::move(handler); }

void WebDom::dispatch(std::string_view ns, std::string_view action, std::string_view arg) {
    // A namespace nobody registered is ignored. The handler gets views into the caller's strings,
    // which for page clicks are locals of zl_dom_click, so it must copy whatever it keeps after
    // returning.
    if (auto it = handlers_.find(ns); it != handlers_.end()) it->second(action, arg);
}

}  // namespace zl
