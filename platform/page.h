// The Page port: facts about the page the game runs in (its address, whether automation drives
// it, which platform's bridge is present), calls into the Android shell's native bridge, and
// the page-global values that tests and the shells read. Every fact is read afresh at each call:
// a bridge may appear after the game has started.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zl {

struct PageLocation {
    std::string protocol;  // "https:"
    std::string hostname;  // "games.quolma.com"
    std::string port;      // empty when the address names none
    std::string search;    // the query text, "?" included; empty without
};

// The Android shell's bridge (window.zlNative): { isNative, modules, call(module, op, args) }.
struct NativeBridgeInfo {
    bool present = false;   // the bridge object exists
    bool isNative = false;  // it reports running natively
    bool canCall = false;   // it offers call()
    std::optional<std::vector<std::string>> modules{};  // the modules it lists, when it lists them
};

// What a native operation's promise settled with.
struct NativeAnswer {
    bool ok = false;
    nlohmann::ordered_json value{};  // the resolved value (null when it was not JSON-like)
    std::string error{};             // the refusal's message, or the refusal itself as text
};

class Page {
public:
    using NativeDone = std::function<void(const NativeAnswer& answer)>;

    virtual ~Page() = default;
    virtual PageLocation location() = 0;
    virtual bool automated() = 0;   // the browser reports being driven by automation
    virtual bool hostBridge() = 0;  // the desktop host's page bridge is present
    virtual NativeBridgeInfo nativeBridge() = 0;
    // Calls operation on the named native module with args; a bridge that is missing or throws
    // answers a refusal. The answer always comes later.
    virtual void callNative(std::string_view module, std::string_view operation, const nlohmann::ordered_json& args,
                            NativeDone done) = 0;
    virtual void setGlobal(std::string_view name, std::string_view value) = 0;  // window[name] = value
};

}  // namespace zl
