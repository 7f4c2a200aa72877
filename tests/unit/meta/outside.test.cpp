// Leaving the game: sharing a result and opening another game, per platform, against fakes of
// the clipboard, the share sheet, the opener and the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/outside.h"
#include "platform/settings.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_opener.h"
#include "tests/support/fake_page.h"
#include "tests/support/fake_share.h"

namespace zl {
namespace {

// Checks the two ways out of the game, shareResult() and openGame(), by the traces they leave in
// the fakes. Both take the same ports, and the page decides the route: desktopBridge stands for
// the desktop app, and the host tells which site a web page is on. The fakes keep their logs
// between calls, so the table-driven tests empty them before a new case. ports comes last because
// it is built from the members above it.
struct Outside : ::testing::Test {
    test::FakeClipboard clipboard;
    test::FakeShare share;
    test::FakeOpener opener;
    test::FakePage page;
    OutsidePorts ports{clipboard, share, opener, page};
};

TEST_F(Outside, SharingCopiesThenUsesTheSheetOnTheWebOrElseTheMessagingAddress) {
    struct Case {
        std::string platform;
        bool sheet;
        ShareOutcome outcome;
        std::size_t sheetRequests;
        bool opened;
    };
    // A cancelled sheet counts as an answer and opens nothing; a failed or absent one falls back
    // to the messaging address. The last row has a sheet that would succeed, yet expects no
    // request to it, because the desktop app goes straight to the address.
    for (const Case& c : {Case{"web", true, ShareOutcome::shared, 1, false},
                          Case{"web", true, ShareOutcome::cancelled, 1, false},
                          Case{"web", true, ShareOutcome::failed, 1, true},
                          Case{"web", false, ShareOutcome::failed, 0, true},
                          Case{"windows", true, ShareOutcome::shared, 0, true}}) {
        opener.opened.clear();
        share.requests.clear();
        share.present = c.sheet;
        share.outcome = c.outcome;
        clipboard.asked.clear();
        page.desktopBridge = c.platform == "windows";
        std::vector<std::string> toasts;
        shareResult(ports, GameHooks{.game = "zephlark", .title = "zephlark"}, "You won in zephlark. Can you beat me?",
                    [&](std::string_view text) { toasts.emplace_back(text); });
        std::string link = std::string(settings::gameServerOrigin) + "/zephlark/";
        // The text is copied whatever happens afterwards, even when the sheet is cancelled, with
        // the game's link after one space.
        EXPECT_EQ(clipboard.asked, std::vector<std::string>{"You won in zephlark. Can you beat me? " + link});
        EXPECT_EQ(share.requests.size(), c.sheetRequests) << c.platform;
        EXPECT_EQ(!opener.opened.empty(), c.opened) << c.platform;
        // A toast goes with the messaging address only; a sheet that was shared or cancelled shows
        // none.
        EXPECT_EQ(toasts.size(), c.opened ? 1u : 0u) << c.platform;
        if (c.opened) {
            // Spaces must arrive as %20 in the query. Only the start is compared, so the rest of
            // the message and the link are not checked here.
            EXPECT_TRUE(opener.opened[0].starts_with(std::string(settings::shareAddress) + "?text=You%20won%20in"));
        }
    }
}

TEST_F(Outside, AnotherGameOpensOnTheSameSiteTheGameServerOrTheMakersSite) {
    struct Case {
        std::string platform, host, port;
        std::string navigated, opened;
    };
    std::string server(settings::gameServerOrigin), site(settings::makerSite);
    // A path without a host keeps the player on the current site, which works on the local hosts
    // and the game server. An unknown host such as mirror.example gets the server's full address
    // instead. The desktop row is told by its bridge and leaves through opened, not navigated.
    for (const Case& c : {Case{"web", "127.0.0.1", "8080", "/glimmerdeep/", ""},
                          Case{"web", "localhost", "8080", "/glimmerdeep/", ""},
                          Case{"web", std::string(settings::gameServerHost), "", "/glimmerdeep/", ""},
                          Case{"web", "mirror.example", "", server + "/glimmerdeep/", ""},
                          Case{"windows", "zephlark.localhost", "", "", site + "/games/glimmerdeep/"}}) {
        opener.opened.clear();
        opener.navigated.clear();
        page.desktopBridge = c.platform == "windows";
        page.at.hostname = c.host;
        page.at.port = c.port;
        openGame(ports, "glimmerdeep");
        // An empty string stands for an unused route, so the two checks together prove that a case
        // took its own way out and not the other as well.
        EXPECT_EQ(opener.navigated.empty() ? "" : opener.navigated[0], c.navigated) << c.platform << " " << c.host;
        EXPECT_EQ(opener.opened.empty() ? "" : opener.opened[0], c.opened) << c.platform << " " << c.host;
    }
    opener.navigated.clear();
    openGame(ports, "");
    EXPECT_TRUE(opener.navigated.empty()) << "no id, nowhere to go";
}

}  // namespace
}  // namespace zl
