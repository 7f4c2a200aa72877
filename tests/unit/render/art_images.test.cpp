// The art's images checked through the calls they make on a recording canvas: colour shading,
// the ship's banking geometry and glow, the seeded cloud banks, icon fitting and the ship's paint.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "race/catalogue.h"
#include "render/art.h"
#include "tests/support/recording_canvas.h"

namespace zl {
namespace {

using test::DrawCall;
using test::RecordingCanvas;

const RecordingCanvas& recorded(const Image& image) { return static_cast<const RecordingCanvas&>(*image); }

bool hasCall(const RecordingCanvas& c, std::string_view op, std::vector<double> args) {
    for (const DrawCall& call : c.named(op)) {
        if (call.args.size() < args.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < args.size(); ++i) same = same && std::abs(call.args[i] - args[i]) < 1e-9;
        if (same) return true;
    }
    return false;
}

// The colour of a ship's body: the middle stop of its body gradient.
std::string bodyColor(const RecordingCanvas& ship) {
    for (const DrawCall& call : ship.named("addColorStop"))
        if (call.args[1] == 0.55) return call.text;
    return {};
}

TEST(ArtShade, MovesTowardWhiteOrBlackAndRoundsHalvesUp) {
    struct Case {
        std::string_view color;
        double t;
        std::string_view expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"#2ea9d5", 0.25, "rgb(98,191,224)"},  // 190.5 and 223.5 round up
             {"#2ea9d5", -0.45, "rgb(25,93,117)"},
             {"#2ea9d5", 0, "rgb(46,169,213)"},
             {"#2ea9d5", 1, "rgb(255,255,255)"},
             {"#2EA9D5", -1, "rgb(0,0,0)"},
             {"not a colour", 0.5, "rgb(128,128,128)"},  // read as black, then lightened
         })
        EXPECT_EQ(shade(c.color, c.t), c.expected) << c.color << " " << c.t;
}

// The outline's corners of a ship image where they land on the image: what a player sees of the
// wings and fins.
std::vector<std::pair<double, double>> shipCorners(const RecordingCanvas& ship, bool onImage) {
    const auto& moved = ship.named("translate");
    const auto& turned = ship.named("rotate");
    const double ox = moved.empty() ? 0 : moved[0].args[0], oy = moved.empty() ? 0 : moved[0].args[1];
    const double angle = turned.empty() ? 0 : turned[0].args[0];
    std::vector<std::pair<double, double>> corners;
    for (std::string_view op : {"moveTo", "lineTo"})
        for (const DrawCall& call : ship.named(op)) {
            const double x = call.args[0], y = call.args[1];
            if (!onImage) corners.push_back({x, y});
            else corners.push_back({ox + x * std::cos(angle) - y * std::sin(angle), oy + x * std::sin(angle) + y * std::cos(angle)});
        }
    return corners;
}

// What a player would see go wrong with a banking ship: a wing cut off at the image's edge, a
// ship leaning away from its turn, or a left bank that is not the mirror of the right one.
TEST(ArtShip, BanksTowardItsTurnMirroredAndWhollyInsideItsImage) {
    for (double bank : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        RecordingCanvas factory, mirrorFactory;
        Image ship = drawShip(factory, defaultShipColor, bank);
        Image mirror = drawShip(mirrorFactory, defaultShipColor, -bank);
        const RecordingCanvas& s = recorded(ship);
        const auto corners = shipCorners(s, true);
        ASSERT_FALSE(corners.empty());
        for (auto [x, y] : corners) {
            EXPECT_TRUE(x >= 0 && x <= s.width() && y >= 0 && y <= s.height())
                << "bank " << bank << ": a corner at " << x << ", " << y << " is cut off";
        }
        // Screen y grows downward: a ship banking right has its right wing tip lower.
        auto [left, right] = std::minmax_element(corners.begin(), corners.end());
        if (bank > 0) EXPECT_GT(right->second, left->second) << "bank " << bank;
        if (bank < 0) EXPECT_LT(right->second, left->second) << "bank " << bank;
        if (bank == 0) EXPECT_NEAR(right->second, left->second, 1e-9);

        auto mirrored = shipCorners(recorded(mirror), false);
        for (auto& corner : mirrored) corner.first = -corner.first;
        auto own = shipCorners(s, false);
        std::sort(own.begin(), own.end());
        std::sort(mirrored.begin(), mirrored.end());
        ASSERT_EQ(own.size(), mirrored.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            EXPECT_NEAR(own[i].first, mirrored[i].first, 1e-9) << "bank " << bank;
            EXPECT_NEAR(own[i].second, mirrored[i].second, 1e-9) << "bank " << bank;
        }
    }
}

TEST(ArtShip, ARivalDiffersFromThePlayerOnlyInTheGlowRadii) {
    RecordingCanvas playerFactory, rivalFactory;  // separate factories number their gradients alike
    Image player = drawShip(playerFactory, "#ff5d4f", 1);
    Image rival = drawShip(rivalFactory, "#ff5d4f", 1, 0.8);
    const auto& a = recorded(player).calls;
    const auto& b = recorded(rival).calls;
    ASSERT_EQ(a.size(), b.size());

    std::vector<std::pair<DrawCall, DrawCall>> differing;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].op != b[i].op || a[i].args != b[i].args || a[i].text != b[i].text) differing.push_back({a[i], b[i]});
    ASSERT_EQ(differing.size(), 2u);
    EXPECT_EQ(differing[0].second.op, "ellipse");
    EXPECT_NEAR(differing[0].second.args[2], 32, 1e-9);
    EXPECT_NEAR(differing[0].second.args[3], 24, 1e-9);
    EXPECT_EQ(differing[1].second.op, "createRadialGradient");
    EXPECT_NEAR(differing[1].second.args[6], 35.2, 1e-9);
    EXPECT_EQ(differing[1].first.args[6], 44);
}

TEST(ArtCloudBank, BlobsComeFromTheSeedAndWrapAcrossTheEdges) {
    RecordingCanvas factory;
    Image bank = drawCloudBank(factory, "#ffe9de", 11, 360, 0.55);
    const RecordingCanvas& b = recorded(bank);
    EXPECT_EQ(b.width(), 2048);
    EXPECT_EQ(b.height(), 360);
    EXPECT_TRUE(hasCall(b, "setGlobalAlpha", {0.55}));

    std::vector<DrawCall> arcs = b.named("arc");
    for (int k = 0; k < 2; ++k) {  // the first blob lies over the left edge: in place, then one width to the right
        EXPECT_NEAR(arcs[k].args[0], 0.176 + k * 2048, 0.001);
        EXPECT_NEAR(arcs[k].args[1], 242.4, 0.05);
        EXPECT_NEAR(arcs[k].args[2], 69.3, 0.05);
    }
    // Every circle drawn touches the bank, and one over an edge comes again over the other edge.
    int inPlace = 0;
    for (const DrawCall& arc : arcs) {
        double x = arc.args[0], r = arc.args[2];
        EXPECT_TRUE(x + r > 0 && x - r < 2048) << x;
        bool overEdge = x - r < 0 || x + r > 2048;
        inPlace += x >= 0 && x < 2048;
        if (!overEdge) continue;
        double twin = x < 1024 ? x + 2048 : x - 2048;
        EXPECT_TRUE(std::any_of(arcs.begin(), arcs.end(), [&](const DrawCall& a) {
            return std::abs(a.args[0] - twin) < 1e-9 && a.args[1] == arc.args[1] && a.args[2] == r;
        })) << x;
    }
    EXPECT_EQ(inPlace, 70);
    EXPECT_EQ(b.named("fill").size(), arcs.size());  // each circle on its own, so overlaps build up
    EXPECT_TRUE(hasCall(b, "fillRect", {0, 0.82 * 360, 2048, 0.2 * 360}));

    RecordingCanvas otherFactory;
    Image again = drawCloudBank(otherFactory, "#ffe9de", 11, 360, 0.55);
    Image otherSeed = drawCloudBank(otherFactory, "#ffe9de", 12, 360, 0.55);
    EXPECT_EQ(recorded(again).named("arc")[1].args, arcs[1].args);
    EXPECT_NE(recorded(otherSeed).named("arc")[1].args, arcs[1].args);
}

TEST(ArtSprites, RivalsWearTheRosterColoursAndTheLayersTheRegionsSeeds) {
    RecordingCanvas factory;
    SpriteSet set = buildSprites(factory);
    EXPECT_FALSE(set.clouds[0]) << "a region's clouds wait for its first race";
    for (int i = 0; i < regionCount; ++i) addRegionArt(factory, set, i);
    const Canvas* made = set.layers[1][0].get();
    addRegionArt(factory, set, 1);
    EXPECT_EQ(set.layers[1][0].get(), made) << "made once";
    for (std::size_t r = 0; r < set.rivals.size(); ++r)
        for (int i = 0; i < 3; ++i) {
            const RecordingCanvas& frame = recorded(set.rivals[r][i]);
            EXPECT_EQ(bodyColor(frame), rivalRoster[r].color);
            EXPECT_TRUE(hasCall(frame, "rotate", {(i - 1) * 0.2}));
            EXPECT_TRUE(hasCall(frame, "ellipse", {0, 34, 32, 24}));
        }
    EXPECT_EQ(bodyColor(recorded(set.player[1])), defaultShipColor);

    RecordingCanvas reference;
    for (int i = 0; i < regionCount; ++i) {
        const auto& far = recorded(set.layers[i][0]);
        const auto& near = recorded(set.layers[i][1]);
        EXPECT_EQ(far.named("setFillStyle")[0].text, regions[i].cloud);
        EXPECT_EQ(far.height(), 360);
        EXPECT_EQ(near.height(), 300);
        Image expectedNear = drawCloudBank(reference, regions[i].cloud, 97 + i, 300, 0.85);
        EXPECT_EQ(near.named("arc")[0].args, recorded(expectedNear).named("arc")[0].args) << "region " << i;
    }
    // Island 0 carries the tree (a trunk), island 1 the tower
    EXPECT_TRUE(hasCall(recorded(set.islands[0]), "fillRect", {-8, -80, 16, 80}));
    EXPECT_TRUE(hasCall(recorded(set.islands[1]), "fillRect", {-26, -110, 52, 110}));
}

TEST(ArtIcons, FitIconScalesToTheTighterSideAndCentres) {
    struct Case {
        int imageW, imageH, w, h;
        std::vector<double> placed;  // x, y, w, h
    };
    for (const Case& c : std::initializer_list<Case>{
             {128, 170, 128, 128, {(128 - 128 * 128.0 / 170) / 2, 0, 128 * 128.0 / 170, 128}},
             {256, 170, 160, 106, {(160 - 256 * 106.0 / 170) / 2, 0, 256 * 106.0 / 170, 106}},
             {256, 230, 128, 128, {0, (128 - 230 * 0.5) / 2, 128, 115}},
         }) {
        RecordingCanvas factory;
        Image image = makeSurface(factory, c.imageW, c.imageH);
        std::string url = fitIcon(factory, *image, c.w, c.h);
        EXPECT_TRUE(hasCall(factory, "createSurface", {double(c.w), double(c.h)}));
        std::vector<DrawCall> drawn = factory.encoded(url);
        ASSERT_EQ(drawn.size(), 1u);
        DrawCall draw = drawn[0];
        EXPECT_EQ(draw.op, "drawImage");
        EXPECT_EQ(draw.image, recorded(image).serial());
        ASSERT_EQ(draw.args.size(), 4u);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(draw.args[k], c.placed[k], 1e-9) << c.imageW << "x" << c.imageH;
    }
}

// The surface an icon's address was encoded from.
DrawCall iconDrawing(const RecordingCanvas& factory, const std::string& url) {
    auto drawn = factory.encoded(url);
    return drawn.empty() ? DrawCall{} : drawn[0];
}

TEST(ArtIcons, DrawnAtTheDisplaysPixelRatio) {
    struct Case {
        double ratio;
        double scale;
        int shipW, shipH, square;
    };
    for (const Case& c : std::initializer_list<Case>{
             {1, 1, 220, 146, 128}, {2, 2, 440, 292, 256}, {1.25, 1.25, 275, 183, 160},
             {4, 3, 660, 438, 384},   // capped
             {0, 1, 220, 146, 128},   // unknown
             {0.8, 1, 220, 146, 128},
         }) {
        RecordingCanvas factory;
        Icons icons = buildIcons(factory, c.ratio);
        EXPECT_EQ(icons.scale, c.scale) << c.ratio;
        EXPECT_TRUE(hasCall(factory, "createSurface", {double(c.shipW), double(c.shipH)})) << c.ratio;
        EXPECT_TRUE(hasCall(factory, "createSurface", {double(c.square), double(c.square)})) << c.ratio;
        // The ship is drawn afresh at the scale, never enlarged from a smaller image.
        EXPECT_TRUE(hasCall(factory, "createSurface", {std::round(256 * c.scale), std::round(170 * c.scale)}));
        const DrawCall ship = iconDrawing(factory, icons.ship);
        EXPECT_EQ(ship.op, "drawImage");
        ASSERT_EQ(ship.args.size(), 4u);
        EXPECT_GE(ship.args[2], c.shipW - 1) << c.ratio;
    }
    // The transform scales every shape; a glow's blur is scaled by hand.
    RecordingCanvas factory;
    Image crystal = drawCrystal(factory, 2);
    EXPECT_EQ(crystal->width(), 256);
    EXPECT_TRUE(hasCall(recorded(crystal), "scale", {2, 2}));
    EXPECT_TRUE(hasCall(recorded(crystal), "setShadowBlur", {48}));
    EXPECT_TRUE(recorded(drawCrystal(factory)).named("scale").empty());
}

TEST(ArtTint, RepaintsThePlayerFramesAndTheShipIconOnly) {
    RecordingCanvas factory;
    SpriteSet set = buildSprites(factory);
    Icons icons = buildIcons(factory, 2);
    const Icons before = icons;
    const Canvas* rival = set.rivals[0][1].get();
    const Canvas* oldLevel = set.player[1].get();

    tintPlayerShip(factory, set, icons, "#ff5a3c");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bodyColor(recorded(set.player[i])), "#ff5a3c");
        EXPECT_TRUE(hasCall(recorded(set.player[i]), "rotate", {(i - 1) * 0.2}));
    }
    EXPECT_NE(set.player[1].get(), oldLevel);
    EXPECT_NE(icons.ship, before.ship);
    EXPECT_EQ(icons.shipColor, "#ff5a3c");
    EXPECT_EQ(iconDrawing(factory, icons.ship).args[2], iconDrawing(factory, before.ship).args[2]);  // still at 2
    EXPECT_EQ(icons.crystal, before.crystal);
    EXPECT_EQ(icons.trophy, before.trophy);
    EXPECT_EQ(set.rivals[0][1].get(), rival);
    EXPECT_EQ(buildIcons(factory, 1, icons.shipColor).shipColor, "#ff5a3c");  // a new ratio keeps the paint

    tintPlayerShip(factory, set, icons);  // unequipped
    EXPECT_EQ(bodyColor(recorded(set.player[0])), "#2ea9d5");
    tintPlayerShip(factory, set, icons, "ff5a3c");  // not a colour: the default paint
    EXPECT_EQ(bodyColor(recorded(set.player[2])), "#2ea9d5");

    Icons none;  // before the icons exist only the frames change
    tintPlayerShip(factory, set, none, "#ff5a3c");
    EXPECT_TRUE(none.ship.empty());
}

}  // namespace
}  // namespace zl
