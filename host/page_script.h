// The script the host injects into every page before the page's own scripts run.
#pragma once

#include <string>
#include <string_view>

namespace zl::host {

// Name of the message channel the page script posts host calls to.
inline constexpr std::string_view bridgeChannel = "zlhost";

// Defines window.zlHost.invoke(command, args) -> Promise, and takes over link clicks that
// belong in the system browser.
std::string pageScript();

}  // namespace zl::host
