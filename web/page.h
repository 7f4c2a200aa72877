// The page's own facts and its bridges (see web/page.js):
//   WebPage: location, navigator.webdriver, the desktop host's bridge (window.zlHost), the
//   Android shell's bridge (window.zlNative: { isNative, modules, call(module, op, args) }) and
//   page-global values;
//   WebHostUpdater: the desktop updater's binding module, imported when first needed from the
//   address the boot module gives (Module.updaterModule).
// Bridge calls and updater operations answer later through zl_page_answer.
// Not implemented: native modules' events (listeners), the updater's download/install/close apart.
#pragma once

#include "platform/host_updater.h"
#include "platform/page.h"

namespace zl {

class WebPage final : public Page {
public:
    PageLocation location() override;
    bool automated() override;
    bool hostBridge() override;
    NativeBridgeInfo nativeBridge() override;
    void callNative(std::string_view module, std::string_view operation, const nlohmann::ordered_json& args,
                    NativeDone done) override;
    void setGlobal(std::string_view name, std::string_view value) override;
};

class WebHostUpdater final : public HostUpdater {
public:
    void check(CheckDone done) override;
    void downloadAndInstall(InstallDone done) override;
};

}  // namespace zl
