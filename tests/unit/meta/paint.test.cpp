// The paint pass against a recording page and canvas: pictures at the pixel ratio, progress
// fills, and the results additions (share button and the row of other games), each mark once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/paint.h"
#include "meta/views.h"
#include "tests/support/fake_window.h"
#include "tests/support/memory_store.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_dom.h"

namespace zl {
namespace {

// Runs the paint pass over a recorded page and reads back the canvas calls, styles and nodes it
// leaves. SetUp() fixes the season by date and has the tree watcher call paint(), so mounting or
// appending nodes already paints; explicit calls to paint() test that a repeat adds nothing. The
// lookup given to meta reads model, which is declared after it, so it must not run before the
// model is built. The family games are handed over by a lambda that reads the list at the time of
// the call, so a test can change it between mounts.
struct Paint : ::testing::Test {
    test::RecordingDom dom;
    test::RecordingCanvas canvas{560, 900};
    test::FakeWindow window;
    test::MemoryStore store;
    GameHooks hooks{.game = "zephlark", .title = "zephlark",
                    .slots = {{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}}};
    MetaStore meta{store, "zephlark", {}, [this](std::string_view id) { return findItem(model.items, id); }};
    MetaModel model{meta, hooks};
    std::vector<FamilyGame> games{{"g1", "One", "#112233"}, {"g2", "Two", ""}};
    MetaPaint paint{PaintPorts{dom, canvas, window}, model, [this] { return games; }};

    void SetUp() override {
        model.file = builtInSeasons();
        model.setSeason(currentSeasonOn(model.file, "2026-12-16"));
        dom.watchTree([this] { paint.paint(); });
    }
};

TEST_F(Paint, EachPictureIsPaintedOnceAtThePixelRatioCappedAtTwo) {
    struct Case {
        double ratio;
        int pixels;
    };
    // The backing size is 96 times the ratio: 3 is capped at 2 and gives 192, 1.5 gives 144, and a
    // ratio of 0 counts as 1 and gives 96.
    for (const Case& c : {Case{3, 192}, Case{1.5, 144}, Case{0, 96}}) {
        window.ratio = c.ratio;
        dom.mount("ui", ui::el("div")
                            .add(picture("item:aurora-ship", 96, "Aurora"))
                            .add(picture("item:no-such-look", 96, "?"))
                            .add(ui::el("div", "qm-fill").attr(fillAttr, "0.254")));
        auto surfaces = canvas.named("pageSurface");
        ASSERT_EQ(surfaces.size(), 1u) << "the unknown look stays blank; ratio " << c.ratio;
        std::string pic = dom.childIds(dom.childIds("ui")[0])[0];
        EXPECT_EQ(surfaces[0].text, pic);
        // The size on the page stays 96px whatever the ratio; only the number of pixels behind it
        // changes.
        EXPECT_EQ(dom.find(pic)->styles.at("width"), "96px");
        auto drawn = canvas.page(pic);
        ASSERT_FALSE(drawn.empty());
        // Resizing must come first, since setting the size of an HTML canvas wipes it and resets
        // its drawing state.
        EXPECT_EQ(drawn[0].op, "resize");
        EXPECT_EQ(drawn[0].args, (std::vector<double>{double(c.pixels), double(c.pixels)}));
        // A fraction of 0.254 becomes a whole percentage, 25%.
        EXPECT_EQ(dom.find(dom.childIds(dom.childIds("ui")[0])[2])->styles.at("width"), "25%");

        // One direct pass and one started by the tree change both meet the picture already
        // painted, so the count of surfaces stays at one.
        paint.paint();
        dom.append("body", ui::el("div"));
        EXPECT_EQ(canvas.named("pageSurface").size(), 1u) << "painted once";
        canvas.clear();
    }
}

// A look's preview is the game's drawing when it draws, the look's tile when it does not; the
// shop's tiles stay the layer's own.
TEST_F(Paint, APreviewIsDrawnByTheGameOrFallsBackToTheTile) {
    std::vector<std::string> asked;
    bool draws = true;
    // Set before the mount, because mounting already paints and asks for the preview. The return
    // value tells the pass whether the game drew the look.
    hooks.preview = [&](std::string_view slot, const CatalogueItem& item, Canvas& surface, double w, double h) {
        asked.push_back(std::string(slot) + " " + item.id + " " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
        if (draws) surface.fillRect(0, 0, w, h);
        return draws;
    };
    dom.mount("ui", ui::el("div").add(picture("look:midnight-sky", 240, "")).add(picture("item:midnight-sky", 96, "")));
    // Two pictures of the same look are mounted, but only the "look:" one asks the game; "item:"
    // goes to the tile painter.
    EXPECT_EQ(asked, std::vector<std::string>{"sky midnight-sky 240x240"});
    auto pics = dom.childIds(dom.childIds("ui")[0]);
    const auto game = canvas.page(pics[0]), tile = canvas.page(pics[1]);
    EXPECT_EQ(game.size(), 3u) << "resize, the scale, and the game's one fill";
    EXPECT_GT(tile.size(), game.size()) << "the tile painter";

    draws = false;
    canvas.clear();
    dom.mount("ui", ui::el("div").add(picture("look:aurora-ship", 96, "")).add(picture("item:aurora-ship", 96, "")));
    pics = dom.childIds(dom.childIds("ui")[0]);
    // The second look was offered to the game as well, one call more than before: a refusal is
    // found by asking.
    EXPECT_EQ(asked.size(), 2u);
    // Equal numbers of calls also show that the refused attempt leaves no extra drawing behind on
    // the surface.
    EXPECT_EQ(canvas.page(pics[0]).size(), canvas.page(pics[1]).size()) << "a refused preview is painted as the tile";
}

// A results screen as the game marks it.
ui::Node resultsScreen() {
    // The screen has three children: title, restart button and marked row. The counts in the test
    // below build on that.
    return ui::el("div", "screen results")
        .attr(ui::resultsAttr, "You won!")
        .add(ui::el("h2", "title", "You won!"))
        .add(ui::button("btn", "Race again", "restart"))
        .add(ui::el("div", "row").attr(ui::resultsRowAttr, "").add(ui::button("btn", "Garage", "garage")));
}

TEST_F(Paint, ResultsGetTheShareButtonBeforeTheLastRowAndOneRowOfOtherGames) {
    dom.mount("ui", resultsScreen());
    std::string screen = dom.childIds("ui")[0];
    auto children = dom.childIds(screen);
    // Three children plus the share button and the row of games make five. This is an ASSERT
    // because the lines below index into the list.
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(*dom.attr(children[2], metaActionAttr), "share");
    EXPECT_EQ(*dom.attr(children[2], metaArgAttr), "You won in zephlark. Can you beat me?");
    EXPECT_TRUE(dom.hasClass(children[3], "row"));
    EXPECT_TRUE(dom.hasClass(children[4], "qm-games"));
    EXPECT_EQ(dom.actionsIn(children[4], metaActionAttr), std::vector<std::string>(2, "game"));
    // Each tile: its colour with the title's initial in an ink that reads on it, the title once.
    EXPECT_EQ(dom.find("qm-game-1")->styles.at("--tile"), "#112233");
    EXPECT_EQ(dom.find("qm-game-1")->styles.at("--tile-ink"), "#ffffff");
    // The second game has an empty colour, so its tile takes the default, which is light enough to
    // get the dark ink where #112233 got white.
    EXPECT_EQ(dom.find("qm-game-2")->styles.at("--tile"), "#2ea9d5") << "the brand blue without a colour";
    EXPECT_EQ(dom.find("qm-game-2")->styles.at("--tile-ink"), "#0b1020");
    EXPECT_EQ(dom.textOf(children[4]), "More quolma games O One T Two");

    dom.append("toasts", ui::el("div"));  // a change elsewhere in the page
    paint.paint();
    EXPECT_EQ(dom.childIds(screen).size(), 5u) << "never twice";

    // The emptied list is seen at the next mount, where the three children gain only the share
    // button.
    games.clear();
    dom.mount("ui", resultsScreen());
    EXPECT_EQ(dom.childIds(dom.childIds("ui")[0]).size(), 4u) << "no other games: the share button alone";
}

TEST(ResultsView, TheRowOfOtherGamesStartsAtTheDatesPlaceAndStepsByThree) {
    std::vector<FamilyGame> family;
    for (int i = 0; i < 10; ++i) family.push_back({"g" + std::to_string(i), "Game", ""});
    // The running game sits among the others at index 3 and must be dropped before places are
    // counted; left in, it would shift index 7 to g6.
    family.insert(family.begin() + 3, {"zephlark", "us", ""});
    auto row = otherGamesRow(family, "zephlark", "2027-03-17");  // 20270317 % 10 == 7
    std::vector<std::string> ids;
    for (auto& g : row) ids.push_back(g.id);
    // From place 7 of ten, steps of three wrap round the end: 7, 10 to 0, 13 to 3, 16 to 6, and
    // the row ends at four.
    EXPECT_EQ(ids, (std::vector<std::string>{"g7", "g0", "g3", "g6"}));

    EXPECT_EQ(otherGamesRow({{"a", "A", ""}, {"b", "B", ""}}, "zephlark", "2027-03-17").size(), 2u)
        << "a short list gives each game once";
    EXPECT_TRUE(otherGamesRow({{"zephlark", "us", ""}}, "zephlark", "2027-03-17").empty());
    // Semicolons part the games and bars the fields. The empty entry and the one without an id are
    // dropped, and "b" alone uses its id as the title.
    EXPECT_EQ(parseFamilyGames("a|A|#fff;;|x|;b"), (std::vector<FamilyGame>{{"a", "A", "#fff"}, {"b", "b", ""}}));
    // Leading spaces are skipped, a digit counts as an initial, and "é" must stay whole although
    // UTF-8 stores it in two bytes. A title with neither letter nor digit gives "?".
    for (auto [title, initial] : {std::pair{"Moss Marble", "M"}, {"  3 Lanes", "3"}, {"éclair", "é"}, {"..", "?"}})
        EXPECT_EQ(tileInitial(title), initial) << title;
}

}  // namespace
}  // namespace zl
