// What each path of the server means: the web build, the seasons document, the update manifests
// from the data folder, and the game server's API (sync and hello) over the storage. Plugs into
// the HTTP layer as its routes; answers are built here and nowhere else.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/http.h"
#include "server/storage.h"

namespace zl::server {

struct GameServerConfig {
    std::filesystem::path root = "build/web";  // the web build
    std::filesystem::path data = "data";       // seasons.json and updates/<game>/…
    // Pages on these origins (the desktop host's, the Android shell's) may call the API.
    std::vector<std::string> corsOrigins;
    std::string game = "zephlark";  // the share link /<game>/ opens the web build
};

// Largest bodies, per route.
inline constexpr size_t syncBodyLimit = 256 * 1024;
inline constexpr size_t helloBodyLimit = 1024;

// The UTC day key of now, YYYY-MM-DD: hellos are counted per UTC day.
std::string utcDayKey();

Routes gameServerRoutes(const GameServerConfig& config, Storage& storage);

}  // namespace zl::server
