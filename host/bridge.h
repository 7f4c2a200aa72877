// The page bridge's host side: a message from the page names a command and carries an argument
// record; the router checks the command against the window's allow-list and hands it to its
// handler, which answers once, now or later, with a JSON value or an error message.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zl::host {

using json = nlohmann::ordered_json;

struct CallResult {
    bool ok = false;
    std::string value;  // JSON text of the result when ok
    std::string error;  // message for the page's rejected promise otherwise

    static CallResult success(const json& result) { return {true, result.dump(), {}}; }
    static CallResult failure(std::string message) { return {false, {}, std::move(message)}; }
};

// The page's calls are a command name and a small record (the longest, a share address, a few
// KiB): anything longer is refused before it is parsed, so a page cannot make the host parse or
// echo a flood.
inline constexpr std::size_t maxHostCallBytes = 1 << 20;

using Reply = std::function<void(CallResult)>;
using CommandHandler = std::function<void(const json& args, Reply reply)>;

class CommandRouter {
public:
    void add(std::string command, CommandHandler handler);

    // message: the JSON text {"cmd": "<namespace>.<command>", "args": {...}} the page sent.
    // Refused (with an error, never a handler call) unless the allow-list lists the command and
    // the message is at most maxHostCallBytes long.
    void dispatch(std::string_view message, Reply reply) const;

private:
    std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace zl::host
