// A race on a hand-made road, a recording screen, sprites of the real sizes and a renderer
// with a steerable random source; plus a reader that turns recorded fills into coloured quads.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "race/race.h"
#include "render/road_renderer.h"
#include "tests/support/recording_canvas.h"

namespace zl::test {

inline ShipFrames shipFrames(Canvas& factory) {
    return {factory.createSurface(256, 170), factory.createSurface(256, 170), factory.createSurface(256, 170)};
}

inline SpriteSet sizedSprites(Canvas& factory) {
    SpriteSet s;
    s.player = shipFrames(factory);
    for (auto& rival : s.rivals) rival = shipFrames(factory);
    s.rock = factory.createSurface(256, 230);
    s.crystal = factory.createSurface(128, 170);
    s.ring = factory.createSurface(256, 256);
    s.islands = {factory.createSurface(320, 300), factory.createSurface(320, 300)};
    s.pillar = factory.createSurface(120, 420);
    for (int r = 0; r < regionCount; ++r) {
        s.clouds[r] = factory.createSurface(420, 200);
        s.layers[r] = {factory.createSurface(2048, 360), factory.createSurface(2048, 300)};
    }
    return s;
}

// A rival of roster place `id` at z, in lane x, heading for lane targetX.
inline Rival rivalAt(int id, double z, double x = 0, double targetX = 0) {
    Rival car;
    car.id = id;
    car.z = z;
    car.x = x;
    car.targetX = targetX;
    return car;
}

inline int serialOf(const Image& image) { return static_cast<const RecordingCanvas&>(*image).serial(); }

struct Quad {
    std::string colour;
    std::vector<std::pair<double, double>> points;
};

// Every closed subpath filled on the screen, with the fill colour in force at that moment.
inline std::vector<Quad> filledQuads(const RecordingCanvas& screen) {
    std::vector<Quad> out, path;
    std::vector<std::string> stack;
    std::string fill;
    for (const DrawCall& c : screen.calls) {
        if (c.op == "save") stack.push_back(fill);
        if (c.op == "restore" && !stack.empty()) fill = stack.back(), stack.pop_back();
        if (c.op == "setFillStyle") fill = c.text;
        if (c.op == "setFillGradient") fill = "gradient";
        if (c.op == "beginPath") path.clear();
        if (c.op == "moveTo") path.push_back({});
        if ((c.op == "moveTo" || c.op == "lineTo") && !path.empty()) path.back().points.push_back({c.args[0], c.args[1]});
        if (c.op == "fill")
            for (Quad q : path) out.push_back({fill, q.points});
    }
    return out;
}

class RoadFixture : public ::testing::Test {
protected:
    static constexpr double W = 560, H = 900;

    RoadFixture() {
        race.cars.clear();
        race.p = {};
        race.p.speed = 6000;
        placeCamera(20, 0.5);
    }

    // Lays the road anew from the present one, the ships staying where they are.
    void layRoad(const std::function<void(std::vector<Segment>&)>& lay) {
        std::vector<Segment> road = race.road();
        lay(road);
        Race laid(race.def, std::move(road));
        laid.p = race.p;
        laid.cars = race.cars;
        race = std::move(laid);
    }

    // Moves the player so that the camera stands at fraction f of segment `segment`.
    void placeCamera(int segment, double f) { race.p.z = (segment + f) * segmentLength - lookAhead + cameraDistance; }

    void frame(double dt = 1.0 / 60) {
        screen.clear();
        renderer.render(screen, race, W, H, 1, dt);
    }

    const VisibleSegment* visibleAt(int i) const {
        for (const VisibleSegment& v : renderer.visible())
            if (v.s->i == i) return &v;
        return nullptr;
    }

    std::vector<DrawCall> drawsOf(const Image& image) const { return drawsOn(screen, image); }
    // The draws of `image` on `surface`.
    static std::vector<DrawCall> drawsOn(const RecordingCanvas& surface, const Image& image) {
        std::vector<DrawCall> out;
        for (const DrawCall& c : surface.named("drawImage"))
            if (c.image == serialOf(image)) out.push_back(c);
        return out;
    }

    RecordingCanvas screen{560, 900};
    SpriteSet sprites = sizedSprites(screen);
    double nextRandom = 0.5;
    std::function<double()> random = [this] { return nextRandom; };
    RoadRenderer renderer{sprites, [this] { return random(); }};
    Race race{trackDef(0), straightRoad()};

private:
    static std::vector<Segment> straightRoad() {
        std::vector<Segment> road;
        for (int i = 0; i < 300; ++i) road.push_back({i, 0, 0, 0, {}});
        return road;
    }
};

}  // namespace zl::test
