// The page bridge's host side: the window's allow-list, the URL opener's schemes, and the
// router that applies them before any handler runs.
#include <gtest/gtest.h>

#include <optional>

#include "host/bridge.h"
#include "host/commands.h"
#include "host/permissions.h"
#include "tests/support/hostile_json.h"

namespace zl::host {
namespace {

// Follows a call from the page into the host, first through the two yes-or-no checks on command
// names and addresses, then through the router. A call reaches the CommandRouter as JSON text and
// is answered through a Reply, with a value or an error. Each router test adds its handlers,
// dispatches, and reads the Answer at once, so a reply has to come before dispatch returns.
// Counters and lists captured by reference show which calls got as far as a handler.
TEST(AllowList, GrantsReadsEventsOpenerAndUpdaterButNoWindowChangesOrFiles) {
    for (const char* allowed :
         {"app.version", "app.identifier", "event.listen", "event.emit_to", "window.inner_size",
          "window.is_fullscreen", "window.internal_toggle_maximize", "webview.webview_size",
          "opener.open_url", "opener.reveal_item_in_dir", "updater.check",
          "updater.download_and_install"})
        EXPECT_TRUE(isAllowed(allowed)) << allowed;
    // Names match whole and exactly: another case, a trailing blank, an empty name and the bare
    // prefix "app" are all refused, so the lookup must not trim, fold case or accept a prefix.
    for (const char* refused :
         {"window.set_size", "window.set_position", "window.set_title", "window.set_fullscreen",
          "window.set_min_size", "window.create", "window.close", "webview.create_webview_window",
          "fs.read_file", "fs.write_file", "shell.execute", "APP.VERSION", "app.version ", "", "app"})
        EXPECT_FALSE(isAllowed(refused)) << refused;
}

TEST(AllowList, OpenerTakesOnlyMailTelephoneAndWebAddresses) {
    for (const char* address : {"https://quolma.com/games", "http://quolma.com", "HTTPS://QUOLMA.COM",
                                "mailto:hello@quolma.com", "tel:+441234567",
                                "mailto:hello@quolma.com?subject=Hi%20there&body=Line%0D%0ANext"})
        EXPECT_TRUE(isOpenableAddress(address)) << address;
    // A scheme alone is not enough: "https:quolma.com" lacks its slashes and "mailto:" its
    // recipient. Mail field names count in decoded form, since %61 is "a" and "%61ttach" therefore
    // reads "attach". An encoded line break is refused in a recipient, a subject or a telephone
    // number, though the mail body above may hold one.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x",
                                "zephlark://zephlark.localhost/", "https:quolma.com", "mailto:",
                                "/relative", "", " https://quolma.com",
                                // Mail that would carry a file away, or smuggle headers in a line break.
                                "mailto:a@b.c?attach=/home/me/.ssh/id_ed25519", "mailto:a@b.c?ATTACHMENT=x",
                                "mailto:a@b.c?subject=x&%61ttach=y", "mailto:a@b.c%0D%0ABcc:evil@x.y",
                                "mailto:a@b.c?subject=x%0ABcc:evil@x.y", "mailto:a@b.c\nBcc:evil@x.y",
                                "https://quolma.com/\r\nX: y", "tel:+44%0A1"})
        EXPECT_FALSE(isOpenableAddress(address)) << address;
}

struct Answer {
    std::optional<CallResult> result;
    // The callback keeps this object's address, so the Answer must stay where it is and outlive
    // the reply.
    Reply reply() {
        return [this](CallResult r) { result = std::move(r); };
    }
};

TEST(Router, RefusesUnlistedAndMalformedCallsBeforeAnyHandlerRuns) {
    CommandRouter router;
    int handled = 0;
    json seenArgs;
    router.add("app.version", [&](const json& args, Reply reply) {
        ++handled;
        seenArgs = args;
        reply(CallResult::success("0.2.4"));
    });
    router.add("window.set_size", [&](const json&, Reply reply) {  // even a registered handler
        ++handled;
        reply(CallResult::success(nullptr));
    });

    struct Case {
        std::string message;
        const char* error;  // nullptr: answered
    };
    // Expected to be malformed, not too large: the nesting has to be turned down without
    // exhausting the stack, and the size limit does not do it.
    const std::string deep = test::withDeepMember(R"({"cmd":"app.version","args":{}})", 500'000);
    auto padded = [](std::size_t size) {  // an allowed call of exactly that many bytes
        std::string call = R"({"cmd":"app.version","args":{"a":1,"pad":""}})";
        // The last three characters are the closing quote of "pad" and two braces, so the filler
        // lands inside that string and the call stays valid JSON of exactly `size` bytes.
        return call.insert(call.size() - 3, size - call.size(), 'x');
    };
    const std::string largest = padded(maxHostCallBytes), oversized = padded(maxHostCallBytes + 1);
    // The name alone fills the limit and the ten characters around it go over, so the answer is
    // about size and does not echo the name.
    const std::string longName = R"({"cmd":")" + std::string(maxHostCallBytes, 'a') + R"("})";
    const Case cases[] = {
        {R"({"cmd":"app.version","args":{"a":1}})", nullptr},
        {R"({"cmd":"window.set_size","args":{"width":1}})", "command window.set_size not allowed"},
        {R"({"cmd":"fs.read_file"})", "command fs.read_file not allowed"},
        {R"({"cmd":"app.identifier"})", "command app.identifier not available on this host"},
        {R"({"cmd":7})", "malformed host call"},
        {R"(["app.version"])", "malformed host call"},
        {"{not json", "malformed host call"},
        {deep, "malformed host call"},
        {largest, nullptr},
        {oversized, "host call too large"},
        {longName, "host call too large"},
    };
    for (const Case& c : cases) {
        // Only the start of the message is shown, as some rows are huge; the byte count tells them
        // apart.
        SCOPED_TRACE(c.message.substr(0, 60) + " (" + std::to_string(c.message.size()) + " bytes)");
        Answer answer;
        router.dispatch(c.message, answer.reply());
        ASSERT_TRUE(answer.result);
        if (c.error) {
            EXPECT_FALSE(answer.result->ok);
            // Still a full comparison, since each expected text is shorter than 200 characters and
            // a longer error would differ; the cut only keeps a failure's output short.
            EXPECT_EQ(answer.result->error.substr(0, 200), c.error);
        } else {
            EXPECT_TRUE(answer.result->ok);
            // The value is JSON text, so a string comes back with its quotes.
            EXPECT_EQ(answer.result->value, "\"0.2.4\"");
        }
    }
    // The two answered rows, the plain call and the largest one; a count of 3 would mean that a
    // refused call had reached a handler.
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(seenArgs["a"], 1);
}

TEST(Router, WindowQueriesReadTheirOwnFieldOfTheLiveState) {
    WindowState state;
    state.title = "zephlark";
    // The sizes and positions all differ, so a query that reads a neighbouring field, such as the
    // outer width 562 for the inner 560, fails.
    state.x = 3, state.y = 4, state.width = 560, state.height = 900;
    state.outerWidth = 562, state.outerHeight = 930, state.scaleFactor = 2;
    state.maximized = state.visible = true;  // the others stay false
    CommandRouter router;
    // No opener is given, which holds only because no row below opens an address.
    addHostCommands(router, {[&] { return state; }, nullptr, "2.50.6"});
    const std::pair<const char*, json> cases[] = {
        {"window.title", "zephlark"},
        {"window.inner_size", {{"width", 560}, {"height", 900}}},
        {"window.outer_size", {{"width", 562}, {"height", 930}}},
        {"window.outer_position", {{"x", 3}, {"y", 4}}},
        {"window.scale_factor", 2.0},
        {"window.is_focused", false},
        {"window.is_maximized", true},
        {"window.is_minimized", false},
        {"window.is_fullscreen", false},
        {"window.is_visible", true},
        {"app.shell_version", "2.50.6"},
    };
    for (const auto& [command, expected] : cases) {
        Answer answer;
        router.dispatch(json{{"cmd", command}}.dump(), answer.reply());
        ASSERT_TRUE(answer.result && answer.result->ok) << command;
        // Compared as parsed JSON, so member order and spacing in the answer do not matter.
        EXPECT_EQ(json::parse(answer.result->value), expected) << command;
    }
}

TEST(Router, OpenerHandsOverOnlyAllowedAddressesAndReportsRefusals) {
    CommandRouter router;
    std::vector<std::string> handedOver;
    std::string systemRefusal;
    addHostCommands(router, {[] { return WindowState{}; },
                             [&](const std::string& address) {
                                 handedOver.push_back(address);
                                 // An empty text means the system took the address; otherwise the
                                 // text becomes the call's error.
                                 return systemRefusal;
                             },
                             "2.50.6"});
    auto open = [&](const std::string& args) {
        Answer answer;
        router.dispatch(R"({"cmd":"opener.open_url","args":)" + args + "}", answer.reply());
        return *answer.result;
    };
    EXPECT_TRUE(open(R"({"url":"https://quolma.com"})").ok);
    EXPECT_FALSE(open(R"({"url":"file:///etc/passwd"})").ok);
    EXPECT_FALSE(open(R"({"url":42})").ok);
    EXPECT_FALSE(open(R"({})").ok);
    systemRefusal = "no handler for tel:";
    CallResult refused = open(R"({"url":"tel:+441234567"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "no handler for tel:");
    // The telephone address is listed although the system refused it, because it passed the
    // address check first. The file address, the number and the missing url never got this far.
    EXPECT_EQ(handedOver, (std::vector<std::string>{"https://quolma.com", "tel:+441234567"}));
}

}  // namespace
}  // namespace zl::host
