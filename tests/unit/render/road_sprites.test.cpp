// Which image stands for each object, where it stands and when it is skipped; rival and ship frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "render/art.h"
#include "tests/unit/render/road_fixture.h"

namespace zl::test {
namespace {

using RoadSprites = RoadFixture;

// What a player would see go wrong with the road's objects: the wrong picture, an object drawn
// beside where the race has it (a rock hit where none shows), one stretched, floating off the road
// or not shrinking with distance, and a taken crystal still there.
TEST_F(RoadSprites, EachObjectIsItsOwnImageWhereTheRaceHasIt) {
    struct Case {
        TrackObject obj;
        const Image* image;  // null: nothing drawn
        bool onRoad;         // stands on the road rather than floating beside or hanging under it
    };
    const Case cases[] = {
        {{1, ObjectKind::rock, -0.62}, &sprites.rock, true},
        {{2, ObjectKind::crystal, 0.62}, &sprites.crystal, true},
        {{3, ObjectKind::ring, 0}, &sprites.ring, true},
        {{4, ObjectKind::island, -1.6}, &sprites.islands[0], false},
        {{5, ObjectKind::island, 1.6}, &sprites.islands[1], false},
        {{6, ObjectKind::pillar, 1.2}, &sprites.pillar, false},
        {{7, ObjectKind::cloud, -1.8}, &sprites.clouds[0], false},
        {{8, ObjectKind::crystal, 0, true}, nullptr, false},  // taken
        {{9, ObjectKind::rock, 5}, nullptr, false},           // off the right side
        {{10, ObjectKind::rock, -5}, nullptr, false},         // off the left side
    };
    for (const Case& c : cases) {
        std::optional<double> widthPerRoad;  // the object's width over the road's, at the nearer place
        for (int at : c.image ? std::vector{30, 60} : std::vector{30}) {
            layRoad([&](auto& road) {
                road[30].objs.clear();
                road[60].objs.clear();
                road[at].objs = {c.obj};
            });
            frame();
            const VisibleSegment* v = visibleAt(at);
            ASSERT_NE(v, nullptr);
            if (!c.image) {
                EXPECT_EQ(screen.named("drawImage").size(), 2u) << "object " << c.obj.id;  // the sky and the ship
                continue;
            }
            auto drawn = drawsOf(*c.image);
            ASSERT_EQ(drawn.size(), 1u) << "object " << c.obj.id;
            const double x = drawn[0].args[0], y = drawn[0].args[1], w = drawn[0].args[2], h = drawn[0].args[3];
            const auto& road = v->p1;
            EXPECT_NEAR(x + w / 2, road.x + road.w * c.obj.x, 1e-9) << "object " << c.obj.id;
            EXPECT_NEAR(h / w, double((*c.image)->height()) / (*c.image)->width(), 1e-9) << "object " << c.obj.id;
            if (c.onRoad) EXPECT_LT(std::abs(y + h - road.y), 0.1 * road.w) << "object " << c.obj.id;
            if (!widthPerRoad) widthPerRoad = w / road.w;
            else EXPECT_NEAR(w / road.w, *widthPerRoad, 1e-9) << "object " << c.obj.id << " farther away";
        }
    }
}

TEST_F(RoadSprites, ObjectsFadeWithFogAndTinyOnesAreSkipped) {
    // A narrow window makes the farthest road thin enough for a crystal to drop under 1.5 px.
    auto narrowFrame = [&] {
        screen.clear();
        renderer.render(screen, race, 200, 900, 1, 1.0 / 60);
    };
    narrowFrame();
    const auto& list = renderer.visible();
    auto mid = std::find_if(list.begin(), list.end(), [](const VisibleSegment& v) { return v.n > 50; });
    ASSERT_NE(mid, list.end());
    ASSERT_GT(list.back().n, 120);
    int rockAt = mid->s->i, crystalAt = list.back().s->i;
    layRoad([&](auto& road) {
        road[rockAt].objs = {{1, ObjectKind::rock, 0}};
        road[crystalAt].objs = {{2, ObjectKind::crystal, 0}};
    });
    narrowFrame();
    EXPECT_TRUE(drawsOf(sprites.crystal).empty());
    ASSERT_EQ(drawsOf(sprites.rock).size(), 1u);
    auto alphas = screen.named("setGlobalAlpha");
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_DOUBLE_EQ(alphas[0].args[0], 1 - visibleAt(rockAt)->fog * 0.7);
    EXPECT_LT(alphas[0].args[0], 0.95);
    EXPECT_DOUBLE_EQ(alphas[1].args[0], 1);
}

TEST_F(RoadSprites, RivalsBankTowardTheirTargetLane) {
    struct Case {
        double x, targetX;
        int frame;
    };
    for (Case c : {Case{0, 0.05, 1}, Case{0, 0.06, 2}, Case{0, -0.06, 0}, Case{0.62, 0, 0}}) {
        race.cars = {rivalAt(3, 30.25 * segmentLength, c.x, c.targetX)};
        frame();
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(drawsOf(sprites.rivals[3][f]).size(), f == c.frame ? 1u : 0u) << c.targetX << " frame " << f;
        const VisibleSegment* v = visibleAt(30);
        ASSERT_NE(v, nullptr);
        DrawCall drawn = drawsOf(sprites.rivals[3][c.frame])[0];
        double hw = v->p1.w + (v->p2.w - v->p1.w) * 0.25;
        double x = v->p1.x + (v->p2.x - v->p1.x) * 0.25 + hw * c.x;
        EXPECT_NEAR(drawn.args[0] + drawn.args[2] / 2, x, 1e-9);
        EXPECT_NEAR(drawn.args[2], hw * 0.34, 1e-9);
    }
}

TEST_F(RoadSprites, ShipFrameFollowsTheSteering) {
    struct Case {
        double steer;
        int frame;
    };
    for (Case c : {Case{0.5, 2}, Case{0.49, 1}, Case{-0.5, 1}, Case{-0.51, 0}, Case{1, 2}, Case{-1, 0}}) {
        race.steerNow = c.steer;
        frame();
        auto images = screen.named("drawImage");
        EXPECT_EQ(images.back().image, serialOf(sprites.player[c.frame])) << c.steer;
        double shipW = 560 * 0.34;
        EXPECT_DOUBLE_EQ(images.back().args[0], W / 2 - shipW / 2);
        EXPECT_DOUBLE_EQ(images.back().args[2], shipW);
    }
}

TEST_F(RoadSprites, ShipStandsOnTheLookAheadRowAndBobs) {
    renderer.time = 0;
    frame(0);
    double shipH = 560 * 0.34 * 170 / 256;
    EXPECT_NEAR(screen.named("drawImage").back().args[1], 0.91 * H - 0.92 * shipH, 1e-9);
    frame(std::numbers::pi / 12);  // sin(6 t) = 1: the bob is at its lowest
    EXPECT_NEAR(screen.named("drawImage").back().args[1], 0.91 * H - 0.92 * shipH + 2, 1e-9);
}

// A ghost is a pale copy of the player's own ship, see-through, standing where the player's ship
// would stand at its distance and lane; behind the camera it is not drawn.
TEST_F(RoadSprites, TheGhostIsTheShipSeeThroughOnItsOwnLine) {
    struct Case {
        const char* what;
        double ahead, x, steer;  // from the player's distance, world units
        int frame;               // -1: not drawn
    };
    const Case cases[] = {{"level with the player", 0, 0, 0, 1},
                          {"ahead on the right, leaning left", 20 * segmentLength, 0.5, -1, 0},
                          {"behind the camera", -cameraDistance, 0, 0, -1}};
    for (const Case& c : cases) {
        const GhostShip ghost{race.p.z + c.ahead, c.x, c.steer};
        screen.clear();
        renderer.render(screen, race, W, H, 1, 1.0 / 60, &ghost);
        // The ship's images (or copies of them) drawn, with the alpha and the blend then; the
        // player's own ship is the last.
        std::vector<DrawCall> drawn;
        std::vector<double> alphas;
        std::vector<std::string> composites;
        double alpha = 1;
        std::string composite = "source-over";
        for (const DrawCall& call : screen.calls) {
            if (call.op == "setGlobalAlpha") alpha = call.args[0];
            if (call.op == "setCompositeOperation") composite = call.text;
            const RecordingCanvas* source = call.op == "drawImage" ? screen.surface(call.image) : nullptr;
            const bool ship = source && std::ranges::any_of(sprites.player, [&](const Image& f) {
                                  return call.image == serialOf(f) || !drawsOn(*source, f).empty();
                              });
            if (ship) {
                drawn.push_back(call);
                alphas.push_back(alpha);
                composites.push_back(composite);
            }
        }
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back().image, serialOf(sprites.player[1])) << c.what;
        EXPECT_EQ(alphas.back(), 1) << "the player's own ship is solid: " << c.what;
        EXPECT_EQ(composites.back(), "source-over") << c.what;
        drawn.pop_back();
        alphas.pop_back();
        if (c.frame < 0) {
            EXPECT_TRUE(drawn.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        const DrawCall& at = drawn[0];
        EXPECT_EQ(drawsOn(*screen.surface(at.image), sprites.player[c.frame]).size(), 1u)
            << "a copy of the leaning frame: " << c.what;
        EXPECT_GT(alphas[0], 0.2) << c.what;
        EXPECT_LE(alphas[0], ghostAlpha) << c.what;
        EXPECT_EQ(composites[0], "source-over") << c.what;
        const double z = ghost.z + lookAhead;
        const VisibleSegment* v = visibleAt(static_cast<int>(z / segmentLength));
        ASSERT_NE(v, nullptr) << c.what;
        const double t = z / segmentLength - std::floor(z / segmentLength);
        const double hw = v->p1.w + (v->p2.w - v->p1.w) * t;
        EXPECT_NEAR(at.args[0] + at.args[2] / 2, v->p1.x + (v->p2.x - v->p1.x) * t + hw * c.x, 1e-9) << c.what;
        EXPECT_NEAR(at.args[2], hw * 0.34, 1e-9) << c.what;
        if (c.ahead == 0) {
            EXPECT_NEAR(at.args[2], 560 * 0.34, 560 * 0.34 * 0.02) << "as big as the player's ship";
        }
    }
}

// The ghost's copies of the ship are made once, and again from the new paint when the player's
// ship is repainted.
TEST_F(RoadSprites, TheGhostFollowsARepaintedShip) {
    const GhostShip ghost{race.p.z + 10 * segmentLength, 0, 0};
    auto ghostImage = [&] {
        screen.clear();
        renderer.render(screen, race, W, H, 1, 1.0 / 60, &ghost);
        const auto images = screen.named("drawImage");
        return images[images.size() - 2].image;  // the ghost's, just before the player's ship
    };
    const int first = ghostImage();
    EXPECT_EQ(ghostImage(), first);
    EXPECT_EQ(drawsOn(*screen.surface(first), sprites.player[1]).size(), 1u);
    Icons icons;
    tintPlayerShip(screen, sprites, icons, "#ff4477");
    EXPECT_EQ(drawsOn(*screen.surface(ghostImage()), sprites.player[1]).size(), 1u) << "copied from the new paint";
}

}  // namespace
}  // namespace zl::test
