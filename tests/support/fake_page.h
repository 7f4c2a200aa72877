// A Page whose address and bridges the test sets, with a scripted Android native bridge: each
// operation of a module answers from a table (or refuses), and every call is recorded. Answers
// are held until the test runs them, like promises settling later.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/page.h"

namespace zl::test {

class FakePage : public Page {
public:
    struct Call {
        std::string module, operation;
        nlohmann::ordered_json args;
    };

    PageLocation at{"https:", "games.quolma.com", "", ""};
    bool underAutomation = false;
    bool desktopBridge = false;
    NativeBridgeInfo bridge;
    std::map<std::string, NativeAnswer, std::less<>> answers;  // "module.operation" -> answer; missing: refused
    std::vector<Call> calls;
    std::map<std::string, std::string, std::less<>> globals;

    PageLocation location() override { return at; }
    bool automated() override { return underAutomation; }
    bool hostBridge() override { return desktopBridge; }
    NativeBridgeInfo nativeBridge() override { return bridge; }
    void callNative(std::string_view module, std::string_view operation, const nlohmann::ordered_json& args,
                    NativeDone done) override {
        calls.push_back({std::string(module), std::string(operation), args});
        auto it = answers.find(std::string(module) + "." + std::string(operation));
        NativeAnswer answer = it != answers.end() ? it->second : NativeAnswer{.error = "not implemented"};
        settling_.emplace_back([done = std::move(done), answer] { done(answer); });
    }
    void setGlobal(std::string_view name, std::string_view value) override { globals[std::string(name)] = value; }

    // The Android shell's bridge offering these modules.
    void android(std::vector<std::string> modules) { bridge = {true, true, true, std::move(modules)}; }

    // Runs the settled answers, including those their callbacks cause, until none is left.
    void settle() {
        while (!settling_.empty()) {
            auto next = std::move(settling_.front());
            settling_.pop_front();
            next();
        }
    }

private:
    std::deque<std::function<void()>> settling_;
};

}  // namespace zl::test
