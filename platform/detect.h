// Which platform the game runs on (the desktop host, the Android shell, a web browser), where
// its game server is from there, the Android shell's native modules, and the seasonal layer's
// debug switch. Everything is read from the Page port at each call, never remembered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/page.h"
#include "platform/store.h"

namespace zl {

inline constexpr std::string_view platformWindows = "windows";
inline constexpr std::string_view platformAndroid = "android";
inline constexpr std::string_view platformWeb = "web";

// "windows", "android" or "web".
std::string_view platformKind(Page& page);
// Where server paths ("/api/sync") are appended: the game server origin from the desktop host
// and the Android shell, the empty text on the web, which the game server serves itself.
std::string serverBase(Page& page);

// A caller for one module of the Android shell's native bridge.
class NativeModule {
public:
    NativeModule(Page& page, std::string name) : page_(page), name_(std::move(name)) {}
    void call(std::string_view operation, Page::NativeDone done) const {
        call(operation, nlohmann::ordered_json::object(), std::move(done));
    }
    void call(std::string_view operation, const nlohmann::ordered_json& args, Page::NativeDone done) const {
        page_.callNative(name_, operation, args, std::move(done));
    }

private:
    Page& page_;
    std::string name_;
};

// None without a bridge that can call native code, or when the bridge lists its modules and
// name is not among them.
std::optional<NativeModule> nativeModule(Page& page, std::string_view name);

// The seasonal layer's debug mode: "debug" in the page's query text, or any stored key ending in
// ".debug". An unreadable store's keys count as none.
bool metaDebug(std::string_view query, Store& store);

}  // namespace zl
