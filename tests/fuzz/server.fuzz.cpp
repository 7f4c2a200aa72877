// The game server's outside bytes: sync and hello bodies, and request paths of the static files.
#include <filesystem>

#include "server/static_files.h"
#include "server/sync.h"
#include "tests/fuzz/fuzz_target.h"

using namespace zl::server;

ZL_FUZZ_TARGET(server_bodies) {
    parseSyncRequest(input);
    parseHello(input);
}

ZL_FUZZ_TARGET(static_path) {
    static const std::filesystem::path root = [] {
        auto dir = std::filesystem::temp_directory_path() / "zephlark-fuzz-root";
        std::filesystem::create_directories(dir / "assets");
        return std::filesystem::canonical(dir);
    }();
    if (auto file = resolveRequest(root, input)) {
        const std::string named = file->lexically_normal().string();
        zl::fuzz::expect(named.rfind(root.string(), 0) == 0);  // nothing outside the root is named
    }
}
