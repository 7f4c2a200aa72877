// RoadRenderer: draws one frame of a race (sky, pseudo-3D road, sprites, rivals, the ship and
// its effects) from a Race it never changes. No text and no HUD are drawn here.
// Visual randomness (shake, sparks, glow size, speed lines) comes from the injected source.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "race/pose.h"
#include "race/race.h"
#include "render/sprites.h"

namespace zl {

inline constexpr double horizonFraction = 0.42;  // horizon row, from the top
inline constexpr double cameraHeight = 1000;      // above the road, world units
inline constexpr double cameraDepth = 0.8390996311772800;  // 1 / tan(50°): a 100° field of view
inline constexpr double cameraDistance = cameraHeight * cameraDepth;  // back from the look-ahead point
inline constexpr int fogSteps = 24;               // fog levels 0..24
inline constexpr int maxSpeedLines = 24;

// Ready colour texts per fog level, so that no colour arithmetic happens per frame.
struct FogPalette {
    using Ramp = std::array<std::string, fogSteps + 1>;
    Ramp roadA, roadB, railA, railB, under, line;
};

struct ProjectedPoint {
    double x = 0, y = 0;  // centre line on screen, whole pixels
    double w = 0;         // half the road's width, whole pixels
    double scale = 0;     // cameraDepth / z
};

struct VisibleSegment {
    const Segment* s = nullptr;
    ProjectedPoint p1;  // near edge
    ProjectedPoint p2;  // far edge
    double fog = 0;     // 0..1
    int n = 0;          // segments beyond the camera's segment
};

// An equipped sky look: colours in a region's sky roles (0 at 55 %, 1 bottom, 2 top).
struct SkyLook {
    std::string id;
    std::array<std::string, 3> sky;
};

struct SpeedLine {
    double x = 0, y = 0;  // 0..1 across the screen
    double l = 0;         // age 0..1
};

// What the sky tiles were drawn for; a change of any member redraws them.
struct SkyKey {
    double width = 0, height = 0;  // layout pixels
    double dpr = 0;
    int region = -1;
    std::optional<std::string> look;
};

// The pre-drawn sky, sw x sh device pixels, kept as side-by-side tiles at most skyTileWidth wide:
// the browser's cost of copying from a surface grows with the whole surface, not the part copied,
// so a frame copies only the two or three tiles it shows.
inline constexpr int skyTileWidth = 1024;

struct SkyTile {
    double x = 0;    // left edge within the sky, device pixels
    int width = 0;   // device pixels
    Image surface;   // kept across repaints; made when first painted
    bool painted = false;
};

struct SkyCache {
    std::optional<SkyKey> key;  // none until first drawn
    double width = 0, height = 0;  // sw, sh
    std::vector<SkyTile> tiles;
};

// A ghost's ship: where a stored run stood at this moment, drawn see-through on its own line.
struct GhostShip {
    double z = 0, x = 0;  // as the player's: distance and lateral position
    double steer = 0;     // -1..1, the ship's lean
};
inline constexpr double ghostAlpha = 0.6;

// Where the camera stands for one frame.
struct Camera {
    const Segment* segment = nullptr;  // the camera's own segment
    double f = 0;                      // fraction of the way through it
    const Segment* lookSegment = nullptr;
    double x = 0, y = 0, z = 0;  // world units
    double speedRatio = 0;
};

FogPalette buildFogPalette(const Region& region);
// Pixels covered by half the road's width on the ship's row, and the measure of the ship:
// the window's width, but at most 0.8 H so that a wide window does not blow both up.
double span(double W, double H);
// A point relative to the camera (x across, y up, z ahead, world units) on a W x H screen.
ProjectedPoint project(double x, double y, double z, double W, double H);
// Fills the quadrilateral through the four points with one colour, without outline. The frame
// itself batches its quadrilaterals per colour instead; this is for single shapes.
void poly(Canvas& screen, double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
          std::string_view colour);
Camera cameraFor(const Race& race, ShipPlace player);  // the camera behind the player's ship at player
// The segments worth drawing this frame, nearest first; crest-hidden and back-facing ones dropped.
void visibleSegments(const Race& race, const Camera& cam, double W, double H, int drawDist,
                     std::vector<VisibleSegment>& out);

class RoadRenderer {
public:
    using RandomSource = std::function<double()>;  // uniform in [0, 1)

    // sprites must outlive the renderer; its images may be replaced (a new ship paint) at any time.
    RoadRenderer(const SpriteSet& sprites, RandomSource random);
    ~RoadRenderer();

    // One frame of race with its ships where pose puts them, and a ghost ship when one is given;
    // the caller has already scaled the screen's transform by dpr.
    void render(Canvas& screen, const Race& race, const RacePose& pose, double W, double H, double dpr, double dt,
                const GhostShip* ghost = nullptr);
    // Likewise, the ships where the race has them.
    void render(Canvas& screen, const Race& race, double W, double H, double dpr, double dt,
                const GhostShip* ghost = nullptr) {
        render(screen, race, poseOf(race), W, H, dpr, dt, ghost);
    }

    // The segments drawn by the last frame, nearest first.
    const std::vector<VisibleSegment>& visible() const { return visible_; }
    const FogPalette& palette(int region);

    std::array<std::optional<FogPalette>, regionCount> pal;
    double skyX = 0;  // sky scroll, unbounded
    double time = 0;  // animation clock, s
    double shake = 0;  // 0..0.8
    int drawDist = 150;  // segments considered per frame; set by the quality level
    SkyCache sky;
    // Paint the sky's tiles only as they come into view, rather than all at once. The menus'
    // backdrop does: it shows a page's first picture sooner. A race does not, so that none of its
    // frames pays for a tile.
    bool skyOnDemand = false;
    std::optional<SkyLook> skyLook;  // set by the "sky" look slot
    std::vector<SpeedLine> lines;

private:
    void drawSky(Canvas& screen, int region, double W, double H, double dpr);
    void paintSkyTile(Canvas& tile, double left, int region, double dpr);
    void drawSegment(Canvas& screen, const Race& race, const VisibleSegment& v, const FogPalette& fog, int region,
                     double W);
    void drawShip(Canvas& screen, const Race& race, double W, double H);
    void drawGhost(Canvas& screen, const GhostShip& ghost, const VisibleSegment& v);
    const Canvas* ghostFrame(Canvas& factory, int frame);
    void drawSpeedLines(Canvas& screen, double W, double H, double dt);
    void setFill(Canvas& screen, std::string_view colour);
    void setAlpha(Canvas& screen, double alpha);

    const SpriteSet& sprites_;
    RandomSource random_;
    std::vector<VisibleSegment> visible_;
    std::vector<int> carSegment_;     // segment index of each rival, this frame
    const GhostShip* ghost_ = nullptr;  // this frame's
    const RacePose* pose_ = nullptr;    // this frame's
    int ghostSegment_ = -1;
    ShipFrames ghostFrames_;  // pale copies of the player's ship frames
    int ghostPaint_ = -1;     // the SpriteSet's playerPaint they were made from
    std::string_view currentFill_;    // last solid fill set inside the shaken block; empty: unknown
    double currentAlpha_ = 1;
    bool padColourReady_ = false;
    char padColour_[40] = {};
    std::array<std::string, 60> sparkColours_;  // green 180 up, one per level, made once
    Canvas* glowOwner_ = nullptr;  // the canvas that made glow_
    Gradient glow_;                // engine glow in unit space, made once per screen
};

}  // namespace zl
