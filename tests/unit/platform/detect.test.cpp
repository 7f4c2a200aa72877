// Which platform the page is on, the server base that follows from it, native modules of the
// Android bridge, and the layer's debug switch.
#include "platform/detect.h"

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/fake_page.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

TEST(PlatformKind, FirstMatchingRuleWins) {
    const std::string assetHost(settings::localAssetHost);
    struct Case {
        const char* what;
        bool hostBridge;
        NativeBridgeInfo bridge;
        PageLocation at;
        std::string_view kind;
    } cases[] = {
        {"desktop bridge", true, {}, {"http:", assetHost, "", ""}, "windows"},
        {"desktop bridge anywhere", true, {}, {"https:", "games.quolma.com", "", ""}, "windows"},
        {"the host's asset host name", false, {}, {"http:", assetHost, "", ""}, "windows"},
        {"desktop before android", true, {true, true, true, {}}, {"https:", "localhost", "", ""}, "windows"},
        {"native bridge", false, {true, true, true, {}}, {"http:", "10.0.2.2", "8080", ""}, "android"},
        {"bridge not native", false, {true, false, true, {}}, {"https:", "games.quolma.com", "", ""}, "web"},
        {"the shell's localhost", false, {}, {"https:", "localhost", "", ""}, "android"},
        {"localhost with a port", false, {}, {"https:", "localhost", "8443", ""}, "web"},
        {"localhost over http", false, {}, {"http:", "localhost", "", ""}, "web"},
        {"the game server", false, {}, {"https:", "games.quolma.com", "", ""}, "web"},
    };
    for (const Case& c : cases) {
        test::FakePage page;
        page.desktopBridge = c.hostBridge;
        page.bridge = c.bridge;
        page.at = c.at;
        EXPECT_EQ(platformKind(page), c.kind) << c.what;
        // On the web the base is empty, so request paths stay on the page's own origin. The
        // windows and android pages are not served by the game server and need its full origin in
        // front.
        EXPECT_EQ(serverBase(page), c.kind == "web" ? "" : std::string(settings::gameServerOrigin)) << c.what;
    }
}

// The answer must not be cached at first use: the same page object turns from web to android once
// its bridge appears.
TEST(PlatformKind, IsReadAfreshAtEveryCall) {
    test::FakePage page;
    EXPECT_EQ(platformKind(page), "web");
    page.android({});  // the shell's bridge shows up late
    EXPECT_EQ(platformKind(page), "android");
}

// The bridge has to be there, be native and be able to call. A module list is then binding if
// there is one, while std::nullopt means the bridge gave no list and the module is assumed to be
// present.
TEST(NativeModule, NeedsABridgeThatCallsAndListsTheModule) {
    struct Case {
        const char* what;
        NativeBridgeInfo bridge;
        bool found;
    } cases[] = {
        {"no bridge", {}, false},
        {"no call", {true, true, false, {}}, false},
        {"not listed", {true, true, true, std::vector<std::string>{"Camera"}}, false},
        {"listed", {true, true, true, std::vector<std::string>{"Camera", "LiveUpdate"}}, true},
        {"no list", {true, true, true, std::nullopt}, true},
    };
    for (const Case& c : cases) {
        test::FakePage page;
        page.bridge = c.bridge;
        EXPECT_EQ(nativeModule(page, "LiveUpdate").has_value(), c.found) << c.what;
    }

    test::FakePage page;
    page.android({"LiveUpdate"});
    // Scripted answers are keyed by module and operation joined with a dot, so this one serves the
    // call to list below.
    page.answers["LiveUpdate.list"] = {.ok = true, .value = {{"bundles", nlohmann::ordered_json::array()}}};
    nlohmann::ordered_json got;
    nativeModule(page, "LiveUpdate")->call("list", [&](const NativeAnswer& a) { got = a.value; });
    // The callback writes into got by reference, so the page is settled before got is looked at.
    page.settle();
    ASSERT_EQ(page.calls.size(), 1u);
    EXPECT_EQ(page.calls[0].args, nlohmann::ordered_json::object());  // no arguments: an empty record
    EXPECT_TRUE(got.contains("bundles"));
}

TEST(MetaDebug, QueryOrAStoredDebugKey) {
    test::MemoryStore store;
    EXPECT_FALSE(metaDebug("?season=halloween", store));
    EXPECT_TRUE(metaDebug("?debug&season=halloween", store));
    store.items["zephlark.debug"] = "0";  // any value: the key's name is the switch
    EXPECT_TRUE(metaDebug("", store));
    // The debug key is still stored at this point, so the false comes from the failed read alone:
    // a store that cannot be read counts as debug off.
    store.failReads = true;
    EXPECT_FALSE(metaDebug("", store));
}

}  // namespace
}  // namespace zl
