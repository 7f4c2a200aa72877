// MetaPanel: the panel's controller. It shows a view (meta/views.h) as a modal dialog, keeps the
// focus on the control used while the view is rebuilt, and turns a button's action into work:
// its own table of actions first (closing, and those the layer adds), else the model's rules,
// whose effects the layer carries out before the view named by them is shown afresh.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meta/model.h"
#include "meta/views.h"
#include "platform/dom.h"
#include "platform/ui.h"

namespace zl {

inline constexpr std::string_view panelRootId = "qm-root";

using PanelAction = std::function<void(std::string_view arg)>;

struct PanelHooks {
    std::function<MetaView()> view;                   // the state the views read, as it stands now
    std::function<std::string()> today;               // the layer's local day key
    std::function<void(const MetaEffects&)> carryOut;  // toasts, looks, the effect overlay
    std::vector<std::pair<std::string, PanelAction>> actions{};  // besides closing and the model's
};

class MetaPanel {
public:
    // Adds the panel's root (hidden) to the page and listens to the layer's buttons.
    MetaPanel(Dom& dom, MetaModel& model, PanelHooks hooks);

    void open(std::string_view view);  // "daily", "season" or "shop"
    void close();
    bool isOpen() const { return shown_; }
    void dispatch(std::string_view action, std::string_view arg);

private:
    Dom& dom_;
    MetaModel& model_;
    PanelHooks hooks_;
    bool shown_ = false;
    ui::FocusTrail focus_{metaActionAttr, metaArgAttr};  // through the panel's views while it is open
};

}  // namespace zl
