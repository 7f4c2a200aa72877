// The layer's paint pass, run after every change of the page's tree: it adds the results
// additions (meta/results_view.h) to a results screen just shown, paints the views' picture
// placeholders at the pixel ratio (capped) and sets the progress fills. Each mark is taken once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/model.h"
#include "meta/results_view.h"
#include "platform/canvas.h"
#include "platform/dom.h"
#include "platform/window.h"

namespace zl {

inline constexpr int maxPictureRatio = 2;

struct PaintPorts {
    Dom& dom;
    Canvas& canvas;  // any surface of the page: each picture takes its own
    Window& window;
};

class MetaPaint {
public:
    // gamesRow: the other games to show today.
    MetaPaint(PaintPorts ports, const MetaModel& model, std::function<std::vector<FamilyGame>()> gamesRow)
        : ports_(ports), model_(model), gamesRow_(std::move(gamesRow)) {}

    void paint();

private:
    void addResults(const std::string& screenId, std::string_view title);
    void paintPicture(const std::string& id, std::string_view request);

    PaintPorts ports_;
    const MetaModel& model_;
    std::function<std::vector<FamilyGame>()> gamesRow_;
    int tileSerial_ = 0;
};

}  // namespace zl
