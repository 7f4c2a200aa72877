// The panel: showing, closing and the dispatcher.
#include "meta/panel.h"

namespace zl {

MetaPanel::MetaPanel(Dom& dom, MetaModel& model, PanelHooks hooks)
    : dom_(dom), model_(model), hooks_(std::move(hooks)) {
    hooks_.actions.emplace(hooks_.actions.begin(), "close", [this](std::string_view) { close(); });
    dom_.appendToBody(ui::el("div", "qm-root").id(panelRootId).attr("hidden", "").attr(metaActionAttr, "close"));
    dom_.listenPage(metaActionAttr, metaArgAttr, metaNs);
    dom_.listenFieldKeys(panelRootId, metaEnterAttr, metaNs);
    dom_.onClick(metaNs, [this](std::string_view action, std::string_view arg) {
        // Copies: the action redraws the view that holds these texts.
        dispatch(std::string(action), std::string(arg));
    });
}

// The panel is a modal dialog: focus goes into it, and the game behind takes none until it closes.
void MetaPanel::open(std::string_view name) {
    const bool anew = !shown_;
    if (anew && model_.hooks.onOpen) model_.hooks.onOpen();
    model_.tab = name == "daily" || name == "shop" || name == "preview" ? std::string(name) : "season";
    shown_ = true;
    ui::Node panel = panelView(model_.tab, hooks_.view());
    focus_.show(model_.tab, panel);
    if (anew) dom_.setModal(panelRootId, true);
    dom_.setHidden(panelRootId, false);
    dom_.mount(panelRootId, panel);
    dom_.focusInside(panelRootId, ui::focusAttr);
}

void MetaPanel::close() {
    shown_ = false;
    focus_.clear();
    dom_.setHidden(panelRootId, true);
    dom_.clear(panelRootId);
    if (model_.hooks.onClose) model_.hooks.onClose();
    // After the game's own redraw: focus returns to the button that opened the panel.
    dom_.setModal(panelRootId, false);
}

void MetaPanel::dispatch(std::string_view action, std::string_view arg) {
    model_.store.takeIn();  // some actions change the record before the store's own operation writes it
    if (action != "stay") focus_.used(action, arg);
    for (auto& [name, act] : hooks_.actions)
        if (name == action) return act(arg);
    MetaEffects effects = model_.apply(action, arg, hooks_.today());
    hooks_.carryOut(effects);
    if (effects.show) open(*effects.show);
}

}  // namespace zl
