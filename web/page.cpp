// WebPage and WebHostUpdater: facts read through web/page.js as JSON texts, and the later
// answers of bridge calls handed to whoever asked.
#include "web/page.h"

#include <emscripten/emscripten.h>

#include <functional>
#include <map>
#include <utility>

#include "platform/json_read.h"
#include "web/text.h"

namespace {

using json = nlohmann::ordered_json;

// Calls the page has not answered yet, by id: what to do with (settled well, JSON or message).
std::map<int, std::function<void(bool, std::string)>> waiting;
// Raised before each use, so the first id is 1. Counting up keeps two calls that are waiting at
// the same time from sharing an id.
int lastRequest = 0;

// Stores the handler before the page is asked, so it is in place whenever the answer comes. The
// caller must pass the returned id on to the page, or the entry stays in waiting for good.
int awaitAnswer(std::function<void(bool, std::string)> onAnswer) {
    waiting[++lastRequest] = std::move(onAnswer);
    return lastRequest;
}

// A missing member and one that is not a text both give an empty string, so callers need no type
// checks.
std::string textMember(const json& record, const char* name) {
    auto it = record.find(name);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts: 1, "true" and a missing member all give false.
bool flag(const json& record, const char* name) {
    auto it = record.find(name);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

extern "C" {
// Each writes a JSON text into (*text, *length); the game frees it.
void zl_page_location(char** text, int* length);
void zl_page_native_bridge(char** text, int* length);
int zl_page_automated();
int zl_page_host_bridge();
void zl_page_call_native(int request, const char* module, int moduleLength, const char* operation,
                         int operationLength, const char* args, int argsLength);
void zl_page_set_global(const char* name, int nameLength, const char* value, int valueLength);
void zl_updater_check(int request);
void zl_updater_install(int request);

// ok 1: text is the resolved value as JSON; ok 0: the refusal's message.
EMSCRIPTEN_KEEPALIVE void zl_page_answer(int request, int ok, char* text, int length) {
    // Adopted before the lookup, so the buffer is taken over even when the id is unknown.
    std::string value = zl::adoptText(text, length);
    auto it = waiting.find(request);
    if (it == waiting.end()) return;
    auto onAnswer = std::move(it->second);
    // The entry is gone before the handler runs, so the handler may start a new request that
    // changes the map, and a second answer with the same id finds nothing.
    waiting.erase(it);
    onAnswer(ok == 1, std::move(value));
}
}

namespace zl {

PageLocation WebPage::location() {
    char* text = nullptr;
    int length = 0;
    zl_page_location(&text, &length);
    const json at = readJson(adoptText(text, length));
    // Covers a text that could not be parsed as well as JSON of another kind.
    if (!at.is_object()) return {};
    return {textMember(at, "protocol"), textMember(at, "hostname"), textMember(at, "port"), textMember(at, "search")};
}

bool WebPage::automated() { return zl_page_automated() != 0; }
bool WebPage::hostBridge() { return zl_page_host_bridge() != 0; }

NativeBridgeInfo WebPage::nativeBridge() {
    char* text = nullptr;
    int length = 0;
    zl_page_native_bridge(&text, &length);
    const json bridge = readJson(adoptText(text, length));
    NativeBridgeInfo info;
    if (!bridge.is_object()) return info;
    info.present = flag(bridge, "present");
    info.isNative = flag(bridge, "isNative");
    info.canCall = flag(bridge, "canCall");
    if (auto it = bridge.find("modules"); it != bridge.end() && it->is_array()) {
        // Created before the loop, so an empty list from the page gives an empty list here, while
        // no list at all leaves modules unset. Entries that are not texts are skipped.
        info.modules.emplace();
        for (const json& name : *it)
            if (name.is_string()) info.modules->push_back(name.get<std::string>());
    }
    return info;
}

void WebPage::callNative(std::string_view module, std::string_view operation, const json& args, NativeDone done) {
    int request = awaitAnswer([done = std::move(done)](bool ok, std::string text) {
        NativeAnswer answer{.ok = ok};
        if (ok) answer.value = readJson(text);
        else answer.error = std::move(text);
        // A call can settle well with a text that is not readable JSON. The answer then stays ok
        // with a null value, so the caller never receives a discarded one.
        if (answer.value.is_discarded()) answer.value = nullptr;
        done(answer);
    });
    // Held in a named string because the page is given a bare pointer into it, which must stay
    // valid throughout the call below.
    const std::string argsText = args.dump();
    zl_page_call_native(request, module.data(), byteLength(module), operation.data(), byteLength(operation),
                        argsText.data(), byteLength(argsText));
}

void WebPage::setGlobal(std::string_view name, std::string_view value) {
    zl_page_set_global(name.data(), byteLength(name), value.data(), byteLength(value));
}

void WebHostUpdater::check(CheckDone done) {
    zl_updater_check(awaitAnswer([done = std::move(done)](bool ok, std::string text) {
        // A refusal is reported through the same UpdateOffer type, with only error filled in.
        if (!ok) return done({.error = std::move(text)});
        const json update = readJson(text);
        UpdateOffer offer;
        // A good answer that is not an object, such as null, leaves the offer with no version set
        // and no error.
        if (update.is_object()) {
            // An offer whose version is not a text still offers something: name it as given.
            auto version = update.find("version");
            // dump() would put quotes around a text, so texts are taken directly: "1.2" gives 1.2,
            // while the number 3 gives 3.
            if (version != update.end()) offer.version = version->is_string() ? version->get<std::string>() : version->dump();
        }
        done(offer);
    }));
}

void WebHostUpdater::downloadAndInstall(InstallDone done) {
    zl_updater_install(awaitAnswer([done = std::move(done)](bool ok, std::string text) {
        // Success is the empty optional and failure carries the message. The explicit optional
        // gives both branches of the conditional a common type.
        done(ok ? std::nullopt : std::optional<std::string>(std::move(text)));
    }));
}

}  // namespace zl
