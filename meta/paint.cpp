// The paint pass: results additions, pictures and fills.
#include "meta/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "meta/motifs.h"
#include "meta/views.h"

namespace zl {

// addResults comes first because it puts new nodes into the page: picture or fill marks among them
// are then taken in the same pass.
void MetaPaint::paint() {
    Dom& dom = ports_.dom;
    for (const Tagged& screen : dom.takeTagged(ui::resultsAttr)) addResults(screen.id, screen.value);
    for (const Tagged& pic : dom.takeTagged(paintAttr)) paintPicture(pic.id, pic.value);
    for (const Tagged& fill : dom.takeTagged(fillAttr)) {
        // Text that is not a number reads as 0, an empty bar. 0.375 becomes "38%".
        double f = std::clamp(std::atof(fill.value.c_str()), 0.0, 1.0);
        dom.setStyle(fill.id, "width", std::to_string(std::lround(f * 100)) + "%");
    }
}

void MetaPaint::paintPicture(const std::string& id, std::string_view request) {
    // The last space separates the side from the name: "item:frost 64" asks for item "frost", 64
    // pixels wide.
    auto space = request.rfind(' ');
    if (space == std::string_view::npos) return;
    int side = std::atoi(std::string(request.substr(space + 1)).c_str());
    std::string_view what = request.substr(0, space);
    // atoi gives 0 for text without a number, so a bad side is refused here too.
    if (side <= 0 || side > 512) return;

    const Palette* palette = nullptr;
    std::string motif, style;
    const CatalogueItem* shown = nullptr;  // a look the game may draw as it shows it
    if (what.starts_with("motif:")) {
        for (const SeasonDef& def : model_.file.seasons)
            if (def.id == what.substr(6)) {
                palette = &def.palette;
                motif = def.motif;
                style = "season";
                break;
            }
    } else if (what.starts_with("item:") || what.starts_with("look:")) {
        if (const CatalogueItem* item = findItem(model_.items, what.substr(5))) {
            palette = &item->palette;
            motif = item->motif;
            style = item->style;
            if (what.starts_with("look:")) shown = item;
        }
    }
    if (!palette) return;  // an unknown season or item leaves the picture blank

    double dpr = ports_.window.devicePixelRatio();
    // A ratio of 3 is capped at 2, and an unusable one counts as 1. At 1.5 a side of 64 takes 96
    // pixels.
    double ratio = dpr > 0 ? std::min<double>(maxPictureRatio, dpr) : 1;
    auto surface = ports_.canvas.pageSurface(id);
    int pixels = static_cast<int>(std::lround(side * ratio));
    surface->resize(pixels, pixels);
    std::string px = std::to_string(side) + "px";
    ports_.dom.setStyle(id, "width", px);
    ports_.dom.setStyle(id, "height", px);
    // Set after the resize, because resizing a web canvas resets its transform. Drawing can then
    // use layout pixels.
    surface->setTransform(ratio, 0, 0, ratio, 0, 0);
    const GameHooks& hooks = model_.hooks;
    // The game's own preview is tried only for "look:" requests; when it returns false the tile is
    // painted instead.
    if (shown && hooks.preview && hooks.preview(shown->slot, *shown, *surface, side, side)) return;
    paintItemTile(*surface, side, side, *palette, motif, style);
}

void MetaPaint::addResults(const std::string& screenId, std::string_view title) {
    Dom& dom = ports_.dom;
    std::vector<FamilyGame> row = gamesRow_();
    ResultsAdditions add = resultsAdditions(title, model_.hooks.title, row, tileSerial_);
    // Advancing by the row's length gives the next results screen fresh tile numbers, even when
    // this one shows no games.
    tileSerial_ += static_cast<int>(row.size());
    auto rows = dom.takeTagged(ui::resultsRowAttr);
    if (!rows.empty()) dom.insertBefore(rows.back().id, add.share);
    else dom.append(screenId, add.share);
    if (!add.games) return;
    dom.append(screenId, *add.games);
    // The colours are set by id, so the tiles must already be in the page.
    for (const TileLook& tile : add.tiles) {
        dom.setStyle(tile.id, "--tile", tile.colour);
        dom.setStyle(tile.id, "--tile-ink", tile.ink);
    }
}

}  // namespace zl
