// What each path of the server means: the web build, the seasons document, the update manifests
// from the data folder, and the game server's API (sync and hello) over the storage. Plugs into
// the HTTP layer as its routes; answers are built here and nowhere else. Files are answered on the
// I/O threads; the API, which waits on the database, runs on a pool of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/http.h"
#include "server/rate_limit.h"
#include "server/storage.h"

namespace zl::server {

struct GameServerConfig {
    std::filesystem::path root = "build/web";  // the web build
    std::filesystem::path data = "data";       // seasons.json and updates/<game>/…
    // Pages on these origins (the desktop host's, the Android shell's) may call the API.
    std::vector<std::string> corsOrigins;
    std::string game = "zephlark";  // the share link /<game>/ opens the web build
    // Counted per client address and minute, 429 past them (0: no limit).
    int accountsPerMinute = 20;  // syncs that make a new account
    int joinsPerMinute = 20;     // syncs joining a typed key: each unknown key costs a query
    int hellosPerMinute = 120;
    // Proxies whose X-Forwarded-For names the client (see rate_limit.h).
    std::vector<boost::asio::ip::address> trustedProxies;
    // Threads that run the API: each waits for the commit that holds its sync, so as many as
    // there may be syncs worth committing together.
    int apiThreads = 64;
};

// Largest bodies, per route.
inline constexpr size_t syncBodyLimit = 256 * 1024;
inline constexpr size_t helloBodyLimit = 1024;

// The UTC day key of now, YYYY-MM-DD: hellos are counted per UTC day.
std::string utcDayKey();

Routes gameServerRoutes(const GameServerConfig& config, Storage& storage);

}  // namespace zl::server
