// RoadRenderer: one frame of a race, drawn back to front: cached sky, road slices from the
// farthest to the nearest with their sprites and rivals, the ship, then the speed lines.
// Sections: [projection and camera] [fog palettes] [frame] [sky] [segments] [ship] [speed lines]
#include "render/road_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/colour.h"

namespace zl {

namespace {

// Turns a race and a pose into the draw calls of one frame. render advances the clock, the sky's
// scroll and the shake, draws the sky, lets visibleSegments walk the road from near to far, and
// paints the chosen slices in reverse so that nearer ones cover farther ones. The ship and the
// speed lines come last. Fog palettes, sky tiles, the glow gradient and the ghost's copies outlive
// the frame, while the pose and ghost pointers are set just for drawing it. setFill and setAlpha
// skip repeated values, so their remembered state has to match the canvas.
constexpr std::string_view underColour = "#141022";
constexpr std::string_view lineColour = "#ffffff";
constexpr std::string_view checkLight = "#ffffff";
constexpr std::string_view checkDark = "#141a2e";
constexpr std::string_view speedLineColour = "rgba(255,255,255,.5)";
constexpr std::string_view ghostWash = "rgba(205,240,255,.55)";  // pales the ghost's copy of the ship
// At this distance project's scale is a tenth. Cutting here also keeps zero and negative distances
// out of its division.
constexpr double nearClip = cameraDepth * 10;  // segments nearer than this are never drawn
constexpr double glowInnerRadius = 1.0 / 50;   // the glow's 1-pixel core, in units of its radius
constexpr int starlitRegion = 3;               // Starlight Run: the only sky with stars

// How far z lies through its segment, 0..1, for any z (negative ones included).
double throughSegment(double z) {
    // fmod keeps the sign of z, so one length is added and the remainder taken again: -50 becomes
    // 150, which gives 0.75.
    return std::fmod(std::fmod(z, segmentLength) + segmentLength, segmentLength) / segmentLength;
}

struct ObjectLook {
    const Canvas* image = nullptr;
    double size = 0;  // of the near half-width
    double lift = 0;  // of the near half-width, above the road
};

ObjectLook objectLook(const SpriteSet& sprites, const TrackObject& obj, int region, double time) {
    // The second remainder keeps the result within 0..m-1 for negative ids too, so it can serve as
    // an index.
    auto idMod = [&](int m) { return ((obj.id % m) + m) % m; };
    switch (obj.kind) {
        case ObjectKind::rock: return {sprites.rock.get(), 0.42, -0.03};
        // Adding the id to the phase makes the crystals bob out of step, between 0.04 and 0.08
        // above the road.
        case ObjectKind::crystal: return {sprites.crystal.get(), 0.16, 0.06 + std::sin(time * 4 + obj.id) * 0.02};
        case ObjectKind::ring: return {sprites.ring.get(), 0.5, 0.02};
        // The id picks both picture and height, so an island looks the same in every frame: id 7
        // takes picture 1 and lift -0.11.
        case ObjectKind::island: return {sprites.islands[idMod(2)].get(), 1.4, -0.35 + idMod(5) * 0.12};
        case ObjectKind::pillar: return {sprites.pillar.get(), 0.42, -1.2};
        // Pads have no picture; drawSegment paints them as flat arrows.
        case ObjectKind::pad: return {};
        case ObjectKind::cloud: break;
    }
    // Clouds come here through the break. The picture is null until addRegionArt has run for the
    // region, and drawSegment skips an object without one.
    return {sprites.clouds[region].get(), 2.4, -0.5 + idMod(4) * 0.15};
}

// Adds one quadrilateral to the current path. Filling closes it, so no closePath is sent:
// every call crosses into JavaScript.
void quad(Canvas& c, double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    c.moveTo(x1, y1);
    c.lineTo(x2, y2);
    c.lineTo(x3, y3);
    c.lineTo(x4, y4);
}

// A band across the road from u0 to u1 (road half-widths), between the near and far edges.
void band(Canvas& c, const ProjectedPoint& a, const ProjectedPoint& b, double u0, double u1) {
    // Each edge uses its own half-width, so the band narrows with the road toward the far edge.
    quad(c, a.x + a.w * u0, a.y, a.x + a.w * u1, a.y, b.x + b.w * u1, b.y, b.x + b.w * u0, b.y);
}

// Where the pose puts rival r; the race's own place for a rival the pose does not hold.
ShipPlace shipAt(const RacePose& pose, const Race& race, std::size_t r) {
    return r < pose.carCount ? pose.cars[r] : ShipPlace{race.cars[r].z, race.cars[r].x};
}

}  // namespace

// [projection and camera]

double span(double W, double H) { return std::min(W, 0.8 * H); }

ProjectedPoint project(double x, double y, double z, double W, double H) {
    double scale = cameraDepth / z;
    // On 1600 x 900 the span is 720, not 1600, so a wide window does not stretch the road and the
    // ships.
    double sp = span(W, H);
    // x and y are relative to the camera and y grows upward, hence the minus. Whole-number results
    // help neighbouring slices meet without a seam. z must be above zero.
    return {roundHalfUp(W / 2 + scale * x * sp / 2), roundHalfUp(H * horizonFraction - scale * y * H * 0.49),
            roundHalfUp(scale * roadHalfWidth * sp / 2), scale};
}

void poly(Canvas& screen, double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
          std::string_view colour) {
    screen.setFillStyle(colour);
    screen.beginPath();
    quad(screen, x1, y1, x2, y2, x3, y3, x4, y4);
    screen.fill();
}

Camera cameraFor(const Race& race, ShipPlace player) {
    Camera cam;
    const PlayerState& p = race.p;
    // Two places matter: drawing starts at the camera's own z, while height and sky scroll follow
    // the road lookAhead beyond the player's z, where the ship stands.
    cam.z = player.z + lookAhead - cameraDistance;
    cam.segment = &race.seg(cam.z);
    cam.f = throughSegment(cam.z);
    double lookZ = player.z + lookAhead;
    cam.lookSegment = &race.seg(lookZ);
    double g = throughSegment(lookZ);
    const Segment& ls = *cam.lookSegment;
    // The height is interpolated inside the segment: from 100 to 140 at g = 0.25 it is 110. The
    // camera so keeps a constant height above the road at the ship and does not jump between
    // segments.
    cam.y = cameraHeight + ls.y1 + (ls.y2 - ls.y1) * g;
    cam.x = player.x * roadHalfWidth;
    double top = race.maxSpeed();
    // A top speed of 0 gives 0 instead of a division by zero. The ratio may pass 1, which render
    // uses for the speed lines.
    cam.speedRatio = top > 0 ? p.speed / top : 0;
    return cam;
}

void visibleSegments(const Race& race, const Camera& cam, double W, double H, int drawDist,
                     std::vector<VisibleSegment>& out) {
    out.clear();
    auto count = static_cast<long>(race.road().size());
    if (count == 0) return;
    double dx = 0;
    // Starts with the part of the bend already driven through. With curve 2, ddx is -2 + 2 = 0
    // after the first segment at f = 1, just what the next segment starts with at f = 0.
    double ddx = -(cam.segment->curve * cam.f);
    double maxY = H;
    for (int k = 0; k < drawDist; ++k) {
        // The remainder wraps the walk past the last segment to the first, so the road runs on as
        // a loop.
        const Segment& s = race.road()[static_cast<std::size_t>((cam.segment->i + k) % count)];
        double z1 = k * segmentLength - cam.f * segmentLength;
        double z2 = z1 + segmentLength;
        // The first segment starts at or behind the camera, so it falls under this test and is not
        // projected.
        bool near = z1 <= nearClip;
        ProjectedPoint p1, p2;
        if (!near) {
            p1 = project(dx - cam.x, s.y1 - cam.y, z1, W, H);
            p2 = project(dx + ddx - cam.x, s.y2 - cam.y, z2, W, H);
        }
        // The bend is added up before the skip below: hidden and too-near segments must still
        // shift everything beyond them.
        dx += ddx;
        ddx += s.curve;
        // maxY is the highest screen row reached so far. With maxY at 400, a slice whose far edge
        // is at 420 lies behind a nearer crest, and one whose far edge is not above its near edge
        // faces away. Objects and rivals on a skipped slice are not drawn either.
        if (near || p2.y >= maxY || p2.y >= p1.y) continue;
        maxY = p2.y;
        double depth = static_cast<double>(k) / drawDist;
        // Fog grows with the square of the depth: 0.35 halfway, and full from about 0.845 of the
        // draw distance.
        out.push_back({&s, p1, p2, std::min(1.0, depth * depth * 1.4), k});
    }
}

// [fog palettes]

FogPalette buildFogPalette(const Region& region) {
    Rgb fog = parseHexColour(region.fog);
    auto ramp = [&](std::string_view from, double reach) {
        Rgb c = parseHexColour(from);
        FogPalette::Ramp out;
        for (int i = 0; i <= fogSteps; ++i) {
            // reach limits how far the colour moves: from 100 toward fog 200 with reach 0.8, the
            // last step gives 180. Rails and underside so stay faintly visible where road and
            // lines have dissolved.
            double t = static_cast<double>(i) / fogSteps * reach;
            out[i] = rgbText({c[0] + (fog[0] - c[0]) * t, c[1] + (fog[1] - c[1]) * t, c[2] + (fog[2] - c[2]) * t});
        }
        return out;
    };
    return {ramp(region.road[0], 1), ramp(region.road[1], 1), ramp(region.rail[0], 0.8),
            ramp(region.rail[1], 0.8), ramp(underColour, 0.9), ramp(lineColour, 1)};
}

// [frame]

RoadRenderer::RoadRenderer(const SpriteSet& sprites, RandomSource random)
    : sprites_(sprites), random_(std::move(random)) {
    visible_.reserve(256);
    lines.reserve(maxSpeedLines);
    for (std::size_t g = 0; g < sparkColours_.size(); ++g)
        sparkColours_[g] = "rgba(255," + std::to_string(180 + g) + ",80,.9)";
}

RoadRenderer::~RoadRenderer() = default;

const FogPalette& RoadRenderer::palette(int region) {
    // Each region's palette is built at its first use and then kept. The index must be in range,
    // which render ensures by clamping.
    auto& slot = pal[region];
    if (!slot) slot = buildFogPalette(regions[region]);
    return *slot;
}

void RoadRenderer::setFill(Canvas& screen, std::string_view colour) {
    // Works only while the remembered colour is the canvas's real one. Code that sets a fill
    // directly has to clear currentFill_ afterwards, as the ship's glow does.
    if (currentFill_ == colour) return;
    screen.setFillStyle(colour);
    currentFill_ = colour;
}

void RoadRenderer::setAlpha(Canvas& screen, double alpha) {
    if (currentAlpha_ == alpha) return;
    screen.setGlobalAlpha(alpha);
    currentAlpha_ = alpha;
}

void RoadRenderer::render(Canvas& screen, const Race& race, const RacePose& pose, double W, double H, double dpr,
                          double dt, const GhostShip* ghost) {
    time += dt;
    int region = std::clamp(race.def.region, 0, regionCount - 1);
    // Without segments there is no camera position to look up, so the frame ends after the sky.
    if (race.road().empty()) {
        visible_.clear();
        drawSky(screen, region, W, H, dpr);
        return;
    }
    Camera cam = cameraFor(race, pose.player);
    // The sky drifts with the bend under the ship and with the speed: curve 2 at top speed adds
    // 0.12 a second, which drawSky turns into 72 layout units.
    skyX += dt * cam.lookSegment->curve * cam.speedRatio * 0.06;

    // This frame shakes with the strength from before the decay; a crash starts shaking next frame.
    double offsetX = 0, offsetY = 0;
    if (shake > 0) {
        offsetX = (random_() - 0.5) * shake * 14;
        offsetY = (random_() - 0.5) * shake * 10;
    }
    shake = std::max(0.0, shake - dt * 2.5);
    // Held at 0.8 for as long as crashT is above 0.75, the shake then fades in 0.32 seconds at 2.5
    // a second.
    if (race.p.crashT > 0.75) shake = 0.8;

    drawSky(screen, region, W, H, dpr);
    visibleSegments(race, cam, W, H, drawDist, visible_);
    const FogPalette& fog = palette(region);

    // Looks up each rival's segment once per frame, in the order of race.cars, so that drawSegment
    // compares numbers instead of searching the road per slice.
    carSegment_.clear();
    for (std::size_t r = 0; r < race.cars.size(); ++r) carSegment_.push_back(race.seg(shipAt(pose, race, r).z).i);
    // The player's ship stands where the road meets it, lookAhead beyond its z: so does the ghost's.
    ghost_ = ghost;
    pose_ = &pose;
    ghostSegment_ = ghost ? race.seg(ghost->z + lookAhead).i : -1;

    screen.save();
    screen.translate(offsetX, offsetY);
    // The remembered state starts afresh: an empty fill forces the first real setFill, and alpha
    // is taken to be 1 on entry.
    currentFill_ = {};
    currentAlpha_ = 1;
    padColourReady_ = false;
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) drawSegment(screen, race, *it, fog, region, W);
    drawShip(screen, race, W, H);
    screen.restore();
    // Both pointers refer to the caller's objects and must not survive this call.
    ghost_ = nullptr;
    pose_ = nullptr;
    currentFill_ = {};

    // Drawn after the restore, so the speed lines do not shake with the road.
    if (race.p.boostT > 0 || cam.speedRatio > 1.05) drawSpeedLines(screen, W, H, dt);
}

// [sky]

void RoadRenderer::drawSky(Canvas& screen, int region, double W, double H, double dpr) {
    double sh = roundHalfUp(H * dpr);
    // Sizes here are device pixels. The sky is at least 2 pixels wider than the view and at least
    // 2.2 times its height: 400 x 800 at dpr 2 gives 3520 x 1600.
    double sw = std::max(roundHalfUp(W * dpr) + 2, roundHalfUp(sh * 2.2));
    // Compared field by field so that a frame never copies the look's id.
    std::optional<std::string_view> look;
    if (skyLook) look = skyLook->id;
    bool same = sky.key && sky.key->width == W && sky.key->height == H && sky.key->dpr == dpr &&
                sky.key->region == region && sky.key->look == look;
    // Any change of size, ratio, region or look marks all tiles unpainted but keeps their surfaces
    // for reuse. The key does not cover the cloud layers, so they must exist before a tile is
    // painted.
    if (!same) {
        sky.width = sw;
        sky.height = sh;
        auto count = static_cast<std::size_t>(std::ceil(sw / skyTileWidth));
        sky.tiles.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            SkyTile& tile = sky.tiles[k];
            tile.x = static_cast<double>(k) * skyTileWidth;
            // The last tile takes just what is left of the sky's width.
            tile.width = static_cast<int>(std::min<double>(skyTileWidth, sw - tile.x));
            tile.painted = false;
        }
        sky.key = SkyKey{W, H, dpr, region, look ? std::optional<std::string>(*look) : std::nullopt};
    }
    auto paint = [&](SkyTile& tile) {
        if (tile.painted) return;
        if (tile.surface)
            tile.surface->resize(tile.width, static_cast<int>(sh));
        else
            tile.surface = screen.createSurface(tile.width, static_cast<int>(sh));
        paintSkyTile(*tile.surface, tile.x, region, dpr);
        tile.painted = true;
    };
    // Without skyOnDemand all tiles are painted at once; with it each waits until the loop below
    // first shows it.
    if (!skyOnDemand)
        for (SkyTile& tile : sky.tiles) paint(tile);

    // Screen column X shows sky column (X + a) mod sw; the sky itself is never shaken.
    double a = roundHalfUp(std::fmod(std::fmod(skyX * 600 * dpr, sw) + sw, sw));
    double view = W * dpr;
    screen.save();
    // Tiles hold device pixels, so they are placed without the screen's own scaling.
    screen.setTransform(1, 0, 0, 1, 0, 0);
    // The second pass shows the sky's start again after its end. With sw 3520 and a = 3400, column
    // 0 lies at -3400 in the first pass and at 120 in the second.
    for (double wrap : {0.0, sw}) {
        for (SkyTile& tile : sky.tiles) {
            double at = tile.x + wrap - a;
            if (at >= view || at + tile.width <= 0) continue;
            paint(tile);
            screen.drawImage(*tile.surface, at, 0);
        }
    }
    screen.restore();
}

// One tile of the sky: the part of the whole sky that starts `left` device pixels in.
void RoadRenderer::paintSkyTile(Canvas& c, double left, int region, double dpr) {
    double sw = sky.width, sh = sky.height;
    // All drawing below uses the coordinates of the whole sky and the tile cuts out its part, so
    // gradient, stars and clouds continue across tile borders.
    c.translate(-left, 0);
    auto skyColour = [&](int k) { return skyLook ? std::string_view(skyLook->sky[k]) : regions[region].sky[k]; };
    Gradient g = c.createLinearGradient(0, 0, 0, sh);
    c.addColorStop(g, 0, skyColour(2));
    c.addColorStop(g, 0.55, skyColour(0));
    c.addColorStop(g, 1, skyColour(1));
    c.setFillStyle(g);
    c.fillRect(left, 0, c.width(), sh);
    c.releaseGradient(g);
    if (region == starlitRegion) {
        c.setFillStyle("#ffffff");
        for (int k = 0; k < 120; ++k) {
            // Positions follow from k alone, so each tile computes the same stars: with a 3520 x
            // 1600 sky, star 3 is at (2991, 559). One lying across a border passes the test in
            // both tiles.
            double x = std::fmod(k * 997.0, sw), side = 2 * dpr;
            if (x + side <= left || x >= left + c.width()) continue;
            c.setGlobalAlpha(0.3 + (k % 5) * 0.14);
            c.fillRect(x, std::fmod(k * 613.0, sh * 0.4), side, side);
        }
        c.setGlobalAlpha(1);
    }
    const auto& layers = sprites_.layers[region];
    if (layers[0]) {
        double h = 0.42 * sh;
        c.drawImage(*layers[0], 0, sh * 0.42 - 0.8 * h, sw, h);
    }
    if (layers[1]) {
        double h = 0.34 * sh;
        // The second layer reaches lower, to about 0.57 of the height against 0.50, and covers the
        // first.
        c.drawImage(*layers[1], 0, sh * 0.42 - 0.55 * h, sw, h);
    }
}

// [segments]

void RoadRenderer::drawSegment(Canvas& screen, const Race& race, const VisibleSegment& v, const FogPalette& fog,
                               int region, double W) {
    const Segment& s = *v.s;
    const ProjectedPoint& a = v.p1;
    const ProjectedPoint& b = v.p2;
    const int D = drawDist;
    // Stripes are three segments long: 0 to 2 plain, 3 to 5 striped.
    bool stripe = (s.i / 3) % 2 == 1;
    // The fog value is at most 1, so the level is at most fogSteps, the last entry of a ramp.
    auto level = static_cast<std::size_t>(roundHalfUp(v.fog * fogSteps));

    if (v.n > 8 && v.n < 0.6 * D) {
        double da = 0.12 * a.w, db = 0.12 * b.w;
        setFill(screen, fog.under[level]);
        screen.beginPath();
        // The underside is the road's shape moved down by 0.12 of its half-width. It is painted
        // first, so the road surface covers all but the part hanging below it.
        quad(screen, a.x - 1.05 * a.w, a.y + da, a.x + 1.05 * a.w, a.y + da, b.x + 1.05 * b.w, b.y + db,
             b.x - 1.05 * b.w, b.y + db);
        screen.fill();
    }

    setFill(screen, stripe ? fog.roadA[level] : fog.roadB[level]);
    screen.beginPath();
    band(screen, a, b, -1, 1);
    screen.fill();

    // Both rails share one colour and never overlap, so they go in one fill.
    setFill(screen, stripe ? fog.railA[level] : fog.railB[level]);
    screen.beginPath();
    band(screen, a, b, -1.1, -1);
    band(screen, a, b, 1, 1.1);
    screen.fill();

    if (s.i == 0 || s.i == 1) {
        for (int light = 0; light < 2; ++light) {
            setFill(screen, light ? checkLight : checkDark);
            screen.beginPath();
            for (int c = 0; c < 10; ++c) {
                // Odd sums are light, so the two rows are shifted by one square against each
                // other. One pass per colour lets five squares share a fill.
                if (((c + s.i) % 2 == 1) != (light == 1)) continue;
                double u0 = -1 + 2.0 * c / 10;
                band(screen, a, b, u0, u0 + 0.2);
            }
            screen.fill();
        }
    } else if (stripe && v.n < 0.65 * D) {
        setFill(screen, fog.line[level]);
        screen.beginPath();
        band(screen, a, b, -0.31 - 0.03, -0.31 + 0.03);
        band(screen, a, b, 0.31 - 0.03, 0.31 + 0.03);
        screen.fill();
    }

    for (const TrackObject& obj : s.objs) {
        // Pads get their own loop before the other objects because they lie flat on the road.
        if (obj.kind != ObjectKind::pad || obj.taken) continue;
        if (!padColourReady_) {
            // The text is made at the frame's first pad and reused for the rest; its alpha pulses
            // between 0.30 and 0.90.
            std::snprintf(padColour_, sizeof padColour_, "rgba(92,240,255,%.2f)", 0.6 + std::sin(time * 12) * 0.3);
            padColourReady_ = true;
        }
        double nx = a.x + a.w * obj.x, fx = b.x + b.w * obj.x, h = 0.2 * a.w;
        setFill(screen, padColour_);
        screen.beginPath();
        // An arrowhead: near left corner, far tip, near right corner, and a notch 40 % of the way
        // up between them.
        quad(screen, nx - h, a.y, fx, b.y, nx + h, a.y, nx, a.y - (a.y - b.y) * 0.4);
        screen.fill();
    }

    for (const TrackObject& obj : s.objs) {
        if (obj.kind == ObjectKind::pad || obj.taken) continue;
        ObjectLook look = objectLook(sprites_, obj, region, time);
        if (!look.image || look.image->width() <= 0) continue;
        double wpx = a.w * look.size;
        double hpx = wpx * look.image->height() / look.image->width();
        double cx = a.x + a.w * obj.x;
        // The picture's bottom edge; a negative lift sinks it below the road's level.
        double by = a.y - a.w * look.lift;
        if (wpx < 1.5 || cx + wpx / 2 < 0 || cx - wpx / 2 > W) continue;
        setAlpha(screen, 1 - v.fog * 0.7);
        screen.drawImage(*look.image, cx - wpx / 2, by - hpx, wpx, hpx);
    }
    setAlpha(screen, 1);

    for (std::size_t r = 0; r < race.cars.size(); ++r) {
        if (carSegment_[r] != s.i) continue;
        const Rival& car = race.cars[r];
        if (car.id < 0 || car.id >= static_cast<int>(sprites_.rivals.size())) continue;
        const ShipPlace at = shipAt(*pose_, race, r);
        double t = throughSegment(at.z);
        // Place and size are interpolated between the slice's edges: half-widths 100 and 80 at t =
        // 0.5 give 90, and so a ship 30.6 wide.
        double hw = a.w + (b.w - a.w) * t;
        double x = a.x + (b.x - a.x) * t + hw * at.x;
        double y = a.y + (b.y - a.y) * t;
        double rw = hw * 0.34;
        double toTarget = car.targetX - at.x;
        // The rival leans toward the side it is moving to. Within 0.05 of its target it flies
        // level, so the frame does not flicker there.
        int frame = std::abs(toTarget) > 0.05 ? (toTarget > 0 ? 2 : 0) : 1;
        const Image& image = sprites_.rivals[car.id][frame];
        if (!image || image->width() <= 0 || rw <= 1.5) continue;
        double rh = rw * image->height() / image->width();
        setAlpha(screen, 1 - v.fog * 0.6);
        screen.drawImage(*image, x - rw / 2, y - 0.9 * rh, rw, rh);
    }
    if (ghost_ && ghostSegment_ == s.i) drawGhost(screen, *ghost_, v);
    setAlpha(screen, 1);
}

// The player's own ship at the ghost's place on the road and at the size the player's ship has
// there, see-through: a pale copy of its frame (made once per paint) over what lies below, so it
// reads as no solid ship. Adding the ship itself onto the road ("lighter") looked alike but cost the
// software canvas twice as much per pixel.
void RoadRenderer::drawGhost(Canvas& screen, const GhostShip& ghost, const VisibleSegment& v) {
    const ProjectedPoint& a = v.p1;
    const ProjectedPoint& b = v.p2;
    // Rounds the steering to a frame: 0.5 gives frame 2, -0.5 still the level frame 1, and -0.6
    // frame 0.
    const int frame = std::clamp(1 + static_cast<int>(std::floor(ghost.steer + 0.5)), 0, 2);
    const Canvas* image = ghostFrame(screen, frame);
    double t = throughSegment(ghost.z + lookAhead);
    double hw = a.w + (b.w - a.w) * t;
    double w = hw * 0.34;
    if (!image || image->width() <= 0 || w <= 1.5) return;
    double h = w * image->height() / image->width();
    double x = a.x + (b.x - a.x) * t + hw * ghost.x;
    double y = a.y + (b.y - a.y) * t;
    setAlpha(screen, ghostAlpha * (1 - v.fog * 0.6));
    // The width factor 0.34 and the 0.92 here are those of the player's own ship, so the two match
    // in size and footing.
    screen.drawImage(*image, x - w / 2, y - 0.92 * h, w, h);
}

// The ghost's pale copy of a ship frame, made again when the player's ship is repainted.
const Canvas* RoadRenderer::ghostFrame(Canvas& factory, int frame) {
    // The paint counter decides, not the frame asked for: all three copies are remade together. A
    // missing ship frame leaves its copy null, which drawGhost skips.
    if (ghostPaint_ != sprites_.playerPaint) {
        for (std::size_t i = 0; i < ghostFrames_.size(); ++i) {
            const Image& ship = sprites_.player[i];
            ghostFrames_[i].reset();
            if (!ship || ship->width() <= 0) continue;
            Image copy = factory.createSurface(ship->width(), ship->height());
            copy->drawImage(*ship, 0, 0);
            copy->setCompositeOperation("source-atop");  // the wash keeps the ship's outline
            copy->setFillStyle(ghostWash);
            copy->fillRect(0, 0, ship->width(), ship->height());
            ghostFrames_[i] = std::move(copy);
        }
        ghostPaint_ = sprites_.playerPaint;
    }
    return ghostFrames_[static_cast<std::size_t>(frame)].get();
}

// [ship]

void RoadRenderer::drawShip(Canvas& screen, const Race& race, double W, double H) {
    const PlayerState& p = race.p;
    double shipW = span(W, H) * 0.34;
    int frame = std::clamp(1 + static_cast<int>(std::floor(race.steerNow + 0.5)), 0, 2);
    const Image& image = sprites_.player[frame];
    double shipH = image && image->width() > 0 ? shipW * image->height() / image->width() : 0;
    double bob = 2 * std::sin(time * 6);
    if (p.crashT > 0) bob += 4 * std::sin(time * 50);
    // The ship's ground row is fixed on the screen because the camera keeps its height above the
    // road there; hills move the road, not the ship.
    double top = H * horizonFraction + H * 0.49 - 0.92 * shipH + bob;

    if (p.drift != 0) {
        // The sparks fly on the side away from the steering.
        auto g = static_cast<std::size_t>(std::floor(random_() * sparkColours_.size()));
        // The limit keeps the index in range even if random_() returns exactly 1.
        setFill(screen, sparkColours_[std::min(g, sparkColours_.size() - 1)]);
        for (int k = 0; k < 6; ++k) {
            double x = W / 2 - race.steerNow * shipW * 0.45 + (random_() - 0.5) * shipW * 0.3;
            double y = top + 0.85 * shipH + random_() * 10;
            screen.fillRect(x, y, 3, 3);
        }
    }

    if (image) screen.drawImage(*image, W / 2 - shipW / 2, top, shipW, shipH);

    if (p.boostT > 0 || p.ringT > 0) {
        // The radius flickers by a fifth either way: a ship 200 wide has a boost glow between 51.2
        // and 76.8.
        double R = shipW * (p.boostT > 0 ? 0.32 : 0.2) * (0.8 + random_() * 0.4);
        // One gradient in the glow's own unit space, made once and placed by the transform.
        if (glowOwner_ != &screen) {
            glow_ = screen.createRadialGradient(0, 0, glowInnerRadius, 0, 0.6, 1);
            screen.addColorStop(glow_, 0, "rgba(255,255,255,.95)");
            screen.addColorStop(glow_, 0.4, "rgba(120,220,255,.6)");
            screen.addColorStop(glow_, 1, "rgba(60,120,255,0)");
            glowOwner_ = &screen;
        }
        screen.save();
        screen.setCompositeOperation("lighter");
        screen.translate(W / 2, top + 0.8 * shipH);
        screen.scale(R, R);
        screen.setFillStyle(glow_);
        // The offset is divided by R because the canvas is scaled by R; the glow so starts 0.3 of
        // the ship's height above its centre at any size.
        screen.fillRect(-1, -0.3 * shipH / R, 2, 2);
        screen.restore();
        currentFill_ = {};
    }
}

// [speed lines]

void RoadRenderer::drawSpeedLines(Canvas& screen, double W, double H, double dt) {
    while (lines.size() < maxSpeedLines) lines.push_back({random_(), random_(), random_()});
    double cx = W / 2, cy = H * 0.45;
    screen.beginPath();
    for (SpeedLine& line : lines) {
        // A line lives a third of a second, then starts again at a new random place.
        line.l += dt * 3;
        if (line.l > 1) {
            line.x = random_();
            line.y = random_();
            line.l = 0;
        }
        // The distance from the centre grows from 0.6 to 2 times the line's own offset: at x 0.9
        // on a width of 1000 it moves from 240 to 800 units right of the centre.
        double k = 0.6 + line.l * 1.4;
        double px = cx + (line.x - 0.5) * W * k;
        double py = cy + (line.y - 0.5) * H * k;
        double q = 0.08 + line.l * 0.1;
        // Lines near the centre are left out to keep the road ahead clear; they have aged already,
        // so they appear once they move outward.
        if (std::abs(px - cx) < 0.2 * W && std::abs(py - cy) < 0.15 * H) continue;
        screen.moveTo(px, py);
        screen.lineTo(px + (px - cx) * q, py + (py - cy) * q);
    }
    screen.setStrokeStyle(speedLineColour);
    screen.setLineWidth(2);
    screen.stroke();
}

}  // namespace zl
