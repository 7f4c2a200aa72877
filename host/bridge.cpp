// The page bridge's host side: parse, check against the allow-list, dispatch.
#include "host/bridge.h"

#include "host/permissions.h"
#include "platform/json_read.h"

namespace zl::host {

// Keeps a handler per command name and turns each page message into one handler call or one
// refusal. A message passes the size limit, the shape check, the allow-list and the handler lookup
// in that order; the first that fails answers through reply and ends the call. Adding a name again
// replaces its handler.
void CommandRouter::add(std::string command, CommandHandler handler) {
    handlers_[std::move(command)] = std::move(handler);
}

void CommandRouter::dispatch(std::string_view message, Reply reply) const {
    if (message.size() > maxHostCallBytes) {
        reply(CallResult::failure("host call too large"));
        return;
    }
    json call = readJson(message);
    if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
        reply(CallResult::failure("malformed host call"));
        return;
    }
    std::string command = call["cmd"].get<std::string>();
    if (!isAllowed(command)) {
        reply(CallResult::failure("command " + command + " not allowed"));
        return;
    }
    auto handler = handlers_.find(command);
    if (handler == handlers_.end()) {
        reply(CallResult::failure("command " + command + " not available on this host"));
        return;
    }
    // Missing args, or args that are not an object, become {}, so a handler can look up keys
    // without testing the type first.
    json args = call.contains("args") && call["args"].is_object() ? call["args"] : json::object();
    handler->second(args, std::move(reply));
}

}  // namespace zl::host
