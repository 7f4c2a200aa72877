// The motif painter and the item tile, read back from a recording canvas: the star's points,
// a telling shape or two of every motif, line widths, colours, the state each motif leaves,
// and the tile's background, border, scatter and centre.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "meta/motifs.h"
#include "tests/support/recording_canvas.h"

namespace zl {
namespace {

using test::DrawCall;
using test::RecordingCanvas;

constexpr double pi = std::numbers::pi;

// Compares only as many leading arguments as the expectation lists, within 1e-9. An expected arc
// may thus leave out its angles, and an empty expectation matches any call, while a call with too
// few arguments never matches.
bool near(const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() < want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::abs(got[i] - want[i]) > 1e-9) return false;
    return true;
}

// Counts the calls of one operation whose leading arguments match; without arguments it counts
// them all.
int count(const RecordingCanvas& c, std::string_view op, const std::vector<double>& args = {}) {
    int n = 0;
    for (const DrawCall& call : c.named(op)) n += near(call.args, args);
    return n;
}

// The text arguments in call order, so a comparison checks the sequence of colours or modes as
// well as their values.
std::vector<std::string> texts(const RecordingCanvas& c, std::string_view op) {
    std::vector<std::string> out;
    for (const DrawCall& call : c.named(op)) out.push_back(call.text);
    return out;
}

// Kept by hand: a new motif is covered by the test of place and state only once its name is added
// here.
constexpr std::string_view allMotifs[] = {"snowflake", "firework", "crescent", "lantern", "blossom",
                                          "sun",       "leaf",     "pumpkin",  "star",    "heart",
                                          "gift",      "bat",      "confetti"};

TEST(StarPath, TracesAlternatingTipsAndNotchesFromTheTop) {
    RecordingCanvas c;
    // Five tips and five notches make ten corners, one moveTo and nine lineTo, a step of pi/5
    // apart. The first tip is at (10, 20 - 8) = (10, 12), and the first notch lies 8 * 0.45 = 3.6
    // from the centre.
    starPath(c, 10, 20, 8);
    ASSERT_EQ(c.calls.size(), 12u);  // beginPath, moveTo, 9 lineTo, closePath
    EXPECT_EQ(c.calls.front().op, "beginPath");
    EXPECT_TRUE(near(c.calls[1].args, {10, 12}));  // the first tip straight up
    double a = -pi / 2 + pi / 5;
    EXPECT_TRUE(near(c.calls[2].args, {10 + std::cos(a) * 3.6, 20 + std::sin(a) * 3.6}));  // a notch at 0.45 r
    EXPECT_EQ(count(c, "lineTo"), 9);
    EXPECT_EQ(c.calls.back().op, "closePath");
    EXPECT_EQ(count(c, "fill"), 0);  // the caller fills

    RecordingCanvas eye;
    // Three tips with notches at half the radius: six corners, so five lineTo. The first notch is
    // pi/3 past the top, at -pi/6, and 2 * 0.5 = 1 from the centre.
    starPath(eye, 0, 0, 2, 3, 0.5);
    EXPECT_EQ(count(eye, "lineTo"), 5);
    EXPECT_TRUE(near(eye.named("lineTo")[0].args, {std::cos(-pi / 6), std::sin(-pi / 6)}));
}

// A motif is drawn around its own origin after a translate, between one save and one restore, so
// the line caps and joins it sets do not leak into the caller's drawing.
TEST(PaintMotif, EveryMotifDrawsAtItsPlaceAndPutsTheStateBack) {
    for (std::string_view motif : allMotifs) {
        RecordingCanvas c;
        paintMotif(c, motif, 30, 40, 10, "#111111", "#222222");
        // Stops here when too little was drawn, because the checks below index the first calls
        // directly.
        ASSERT_GE(c.calls.size(), 5u) << motif;
        EXPECT_EQ(c.calls[0].op, "save") << motif;
        EXPECT_TRUE(c.calls[1].op == "translate" && near(c.calls[1].args, {30, 40})) << motif;
        EXPECT_EQ(texts(c, "setLineCap"), std::vector<std::string>{"round"}) << motif;
        EXPECT_EQ(texts(c, "setLineJoin"), std::vector<std::string>{"round"}) << motif;
        EXPECT_EQ(c.calls.back().op, "restore") << motif;
        EXPECT_EQ(count(c, "save"), 1) << motif;
        EXPECT_GT(count(c, "fill") + count(c, "stroke") + count(c, "fillRect"), 0) << motif;
        EXPECT_TRUE(isMotif(motif));
    }
}

// The name is checked before the state is saved, so not even a save and restore pair is recorded.
// Names match exactly: a capital letter or a trailing space makes them unknown.
TEST(PaintMotif, AnUnknownNameDrawsNothingAndTouchesNoState) {
    for (std::string_view name : {"", "Snowflake", "rain", "star "}) {
        RecordingCanvas c;
        paintMotif(c, name, 30, 40, 10, "#111111", "#222222");
        EXPECT_TRUE(c.calls.empty()) << '"' << name << '"';
        EXPECT_FALSE(isMotif(name));
    }
}

// A shape or two that only the right drawing makes, at size 10 around the origin.
TEST(PaintMotif, DrawsEachMotifsOwnShapes) {
    struct Case {
        std::string_view motif;
        std::string_view op;
        std::vector<double> args;
        int times;
    };
    // Where one of the firework's dots sits: on the full radius of 10 at an angle of 0.26, about
    // (9.66, 2.57).
    double dotX = std::cos(0.26) * 10, dotY = std::sin(0.26) * 10;
    // Each row gives the exact number of calls that match its leading arguments. Six turns of pi/3
    // or five of 2 * pi / 5 make a full circle, and the bat's row without arguments counts all
    // seven of its curves.
    for (const Case& c : std::initializer_list<Case>{
             {"snowflake", "rotate", {pi / 3}, 6},
             {"snowflake", "lineTo", {0.28 * 10, -8}, 6},
             {"snowflake", "setLineWidth", {1.4}, 1},
             {"firework", "stroke", {}, 12},
             {"firework", "arc", {dotX, dotY, 0.9}, 1},
             {"crescent", "arc", {3.5, -1.8, 6.6, 0, 2 * pi, 1}, 1},  // the cut, anticlockwise
             {"crescent", "moveTo", {5.5, -7.1}, 1},                  // the star's top tip
             {"lantern", "ellipse", {0, 0.5, 4.2, 5.8}, 1},
             {"lantern", "fillRect", {-3, 6, 6, 1.2}, 1},
             {"blossom", "rotate", {2 * pi / 5}, 5},
             {"blossom", "ellipse", {0, -5, 3.2, 4.8}, 5},
             {"sun", "stroke", {}, 10},
             {"sun", "arc", {0, 0, 4.8}, 1},
             {"leaf", "bezierCurveTo", {9, -5, 7, 5, 0, 8}, 1},
             {"leaf", "moveTo", {0, -1}, 1},  // the vein's side
             {"pumpkin", "ellipse", {-4.2, 1, 4.8, 6.8}, 1},
             {"pumpkin", "fillRect", {-0.8, -7.8, 1.6, 2.4}, 1},
             {"pumpkin", "quadraticCurveTo", {0, 6.2, 4, 3.2}, 1},
             {"star", "moveTo", {0, -10}, 1},
             {"star", "moveTo", {0, -4}, 1},
             {"heart", "bezierCurveTo", {-12, 0, -6, -9.5, 0, -3.5}, 1},
             {"gift", "fillRect", {-7.5, -3.5, 15, 11}, 1},
             {"gift", "ellipse", {2.5, -5, 2.5, 1.5, 0.5}, 1},
             {"bat", "quadraticCurveTo", {-4, -6, -10, -3}, 1},
             {"bat", "quadraticCurveTo", {}, 7},
             {"confetti", "fillRect", {-5, -2.5, 10, 5}, 1},
         }) {
        RecordingCanvas canvas;
        paintMotif(canvas, c.motif, 0, 0, 10, "#111111", "#222222");
        EXPECT_EQ(count(canvas, c.op, c.args), c.times) << c.motif << " " << c.op;
    }
    RecordingCanvas crescent;
    paintMotif(crescent, "crescent", 0, 0, 10, "#111111");
    // The moon is filled first and its star second. The modes differ because the moon's path holds
    // two circles, while the star is a path of its own.
    ASSERT_EQ(crescent.named("fill").size(), 2u);
    EXPECT_EQ(crescent.named("fill")[0].text, "evenodd");  // only the points inside one circle
    EXPECT_EQ(crescent.named("fill")[1].text, "nonzero");
}

TEST(PaintMotif, LinesStayAtLeastOnePixelWide) {
    for (std::string_view motif : {"snowflake", "firework", "lantern", "sun", "leaf", "pumpkin"}) {
        RecordingCanvas c;
        // At size 3 a width in proportion would be too thin: the snowflake's 1.4 at size 10 would
        // shrink to 0.42, so the floor of 1 applies.
        paintMotif(c, motif, 0, 0, 3, "#111111");
        for (const DrawCall& width : c.named("setLineWidth")) EXPECT_EQ(width.args[0], 1) << motif;
    }
}

TEST(PaintMotif, TheSecondColourGoesToTheMotifsSecondPart) {
    struct Case {
        std::string_view motif;
        std::vector<std::string> fills, strokes;
    };
    // Colours are listed in the order they are set. The heart ignores the second colour, and the
    // pumpkin mixes in a fill and a stroke that come from neither argument.
    for (const Case& c : std::initializer_list<Case>{
             {"star", {"#aaaaaa", "#bbbbbb"}, {}},
             {"sun", {"#aaaaaa"}, {"#bbbbbb"}},
             {"leaf", {"#aaaaaa"}, {"#bbbbbb"}},
             {"pumpkin", {"#aaaaaa", "#3a6b2a", "#bbbbbb"}, {"rgba(0,0,0,.25)"}},
             {"heart", {"#aaaaaa"}, {}},
         }) {
        RecordingCanvas canvas;
        paintMotif(canvas, c.motif, 0, 0, 10, "#aaaaaa", "#bbbbbb");
        EXPECT_EQ(texts(canvas, "setFillStyle"), c.fills) << c.motif;
        EXPECT_EQ(texts(canvas, "setStrokeStyle"), c.strokes) << c.motif;
    }
    RecordingCanvas one;
    // Without a second colour the first one serves for both parts.
    paintMotif(one, "star", 0, 0, 10, "#aaaaaa");
    EXPECT_EQ(texts(one, "setFillStyle"), (std::vector<std::string>{"#aaaaaa", "#aaaaaa"}));
}

// Drawn faint, a lantern's halo stays fainter still and the lantern keeps the faintness.
TEST(PaintMotif, TheLanternsHaloIsRelativeToTheOpacityInForce) {
    struct Case {
        double opacity;
        std::vector<double> alphas;
    };
    // Setting the canvas opacity replaces the old value instead of multiplying it, so the motif
    // has to be told the opacity in force. The halo gets 0.35 * 0.18 = 0.063 and the lantern then
    // returns to 0.18; going back to 1 would make a faint lantern solid.
    for (const Case& c : std::initializer_list<Case>{{1, {0.35, 1}}, {0.18, {0.063, 0.18}}}) {
        RecordingCanvas canvas;
        paintMotif(canvas, "lantern", 0, 0, 10, "#aaaaaa", "#bbbbbb", c.opacity);
        auto alphas = canvas.named("setGlobalAlpha");
        ASSERT_EQ(alphas.size(), 2u);
        EXPECT_NEAR(alphas[0].args[0], c.alphas[0], 1e-12);
        EXPECT_NEAR(alphas[1].args[0], c.alphas[1], 1e-12);
    }
}

const Palette tilePalette{"#1f6feb", "#0b2a5b", "#dbeafe", "#ffd166", "#9ad0ff"};

TEST(ItemTile, PaintsTheGradientSquareTheScatterAndTheMotif) {
    RecordingCanvas c;
    // Width and height differ so that the checks can tell which side a measure comes from: the
    // corner is 0.16 * 80 = 12.8, while the scatter's size follows the width, 0.12 * 100 = 12.
    paintItemTile(c, 100, 80, tilePalette, "star", "season");

    ASSERT_EQ(c.named("createLinearGradient").size(), 1u);
    EXPECT_TRUE(near(c.named("createLinearGradient")[0].args, {1, 0, 0, 100, 80}));
    EXPECT_EQ(texts(c, "addColorStop"), (std::vector<std::string>{"#1f6feb", "#0b2a5b"}));
    EXPECT_EQ(count(c, "moveTo", {12.8, 0}), 1);  // the rounded corner: 0.16 of the shorter side

    // Six faint copies at the fixed scatter, then the motif at the centre, 0.3 of the shorter side.
    std::vector<std::vector<double>> places;
    for (const DrawCall& t : c.named("translate")) places.push_back(t.args);
    ASSERT_EQ(places.size(), 7u);
    // These are the fractional parts of a * 0.37 and a * 0.61. For a = 3 that is 1.11 and 1.83, so
    // 0.11 and 0.83, which puts the copy at (11, 66.4).
    const double fractions[6][2] = {{0, 0}, {0.37, 0.61}, {0.74, 0.22}, {0.11, 0.83}, {0.48, 0.44}, {0.85, 0.05}};
    for (int a = 0; a < 6; ++a) EXPECT_TRUE(near(places[a], {fractions[a][0] * 100, fractions[a][1] * 80})) << a;
    EXPECT_TRUE(near(places[6], {50, 40}));
    // The canvas records coordinates as passed, before any translate, so all six copies show the
    // same top tip. The centre star's tip is 0.3 * 80 = 24 up.
    EXPECT_EQ(count(c, "moveTo", {0, -12}), 6);  // scatter stars reach 0.12 w
    EXPECT_EQ(count(c, "moveTo", {0, -24}), 1);
    auto alphas = c.named("setGlobalAlpha");
    // The faintness is set once for the whole scatter and lifted once before the centre motif.
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_EQ(alphas[0].args[0], 0.18);
    EXPECT_EQ(alphas[1].args[0], 1);

    auto fills = texts(c, "setFillStyle");
    // Seven stars with two fills each. Entries 10 and 11 belong to the last faint copy, which uses
    // the light colour for both of its parts.
    ASSERT_EQ(fills.size(), 14u);  // two per star
    EXPECT_EQ(fills[10], "#dbeafe");
    EXPECT_EQ(fills[11], "#dbeafe");
    EXPECT_EQ(fills[12], "#dbeafe");  // the centre star: light, with the accent inside
    EXPECT_EQ(fills[13], "#ffd166");
}

TEST(ItemTile, OnlyDeluxeAndSupporterTilesHaveTheGoldBorder) {
    struct Case {
        std::string_view style;
        double w;
        bool border;
        double width;
    };
    // The border is 0.05 of the width: 96 gives 4.8, while 30 would give 1.5 and is raised to 2.
    for (const Case& c : std::initializer_list<Case>{
             {"season", 96, false, 0},
             {"night", 96, false, 0},
             {"shop", 96, false, 0},
             {"", 96, false, 0},
             {"deluxe", 96, true, 4.8},
             {"supporter", 96, true, 4.8},
             {"deluxe", 30, true, 2},  // never thinner than 2
         }) {
        RecordingCanvas canvas;
        paintItemTile(canvas, c.w, c.w, tilePalette, "heart", c.style);
        bool gold = false;
        // The border is recognised by its gold stroke colour. The heart suits this because it sets
        // no stroke colour of its own.
        for (const DrawCall& s : canvas.named("setStrokeStyle")) gold = gold || s.text == tileGold;
        EXPECT_EQ(gold, c.border) << c.style;
        if (!c.border) continue;
        EXPECT_EQ(count(canvas, "setLineWidth", {c.width}), 1) << c.style;
        // Inset by 2 pixels, its corners 0.14 of the side.
        EXPECT_EQ(count(canvas, "moveTo", {2 + 0.14 * c.w, 2}), 1) << c.style;
        // The right edge ends where the bottom corner begins: for 96 that is x = 94 and y = 94 -
        // 13.44 = 80.56.
        EXPECT_EQ(count(canvas, "lineTo", {c.w - 2, c.w - 2 - 0.14 * c.w}), 1) << c.style;
    }
}

TEST(ItemTile, AnUnknownMotifLeavesTheBackgroundAlone) {
    RecordingCanvas c;
    // The one fill is the background and the one stroke the deluxe border. The opacity must still
    // end at 1, or whatever is drawn next on this canvas would come out faint.
    paintItemTile(c, 96, 96, tilePalette, "kite", "deluxe");
    EXPECT_EQ(count(c, "fill"), 1);
    EXPECT_EQ(count(c, "stroke"), 1);
    EXPECT_EQ(count(c, "translate"), 0);
    EXPECT_EQ(c.named("setGlobalAlpha").back().args[0], 1);
}

}  // namespace
}  // namespace zl
