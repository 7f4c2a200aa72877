// Who the desktop host is and how its one window looks: fixed values shared by the start-up,
// the shell backends and the updater. Addresses and keys live in platform/settings.h.
#pragma once

#include <string_view>

#include "platform/settings.h"

namespace zl::host {

inline constexpr std::string_view productName = "zephlark";
inline constexpr std::string_view appIdentifier = "com.quolma.zephlark";
inline constexpr std::string_view appVersion = settings::appVersion;  // the project's version, set in CMakeLists.txt
inline constexpr std::string_view appDescription = "zephlark - a quolma game";
inline constexpr std::string_view makerName = "quolma";

struct WindowSettings {
    std::string_view label = "main";
    std::string_view page = "/index.html";
    std::string_view title = "zephlark";
    int width = 560;  // logical pixels at start
    int height = 900;
    int minWidth = 360;
    int minHeight = 520;
    std::string_view background = "#131824";  // shown until the page paints
};

// Path of the update endpoint under the game server's origin.
inline constexpr std::string_view updateEndpointPath = "/updates/zephlark/windows.json";

// The release manifest may list installers per target; this build picks its own.
#if defined(_WIN32)
inline constexpr std::string_view updateTarget = "windows-x86_64";
#else
inline constexpr std::string_view updateTarget = "linux-x86_64";
#endif

}  // namespace zl::host
