// The game server's outside bytes: sync and hello bodies, and request paths of the static files.
#include <filesystem>

#include "protocol/sync.h"
#include "server/static_files.h"
#include "server/sync.h"
#include "tests/fuzz/fuzz_target.h"

using namespace zl::server;

ZL_FUZZ_TARGET(server_bodies) {
    // What the server takes, the game's encoder writes back to the same request.
    auto request = zl::protocol::decodeRequest(input);
    if (auto* read = std::get_if<zl::protocol::SyncRequest>(&request)) {
        auto again = zl::protocol::decodeRequest(zl::protocol::encodeRequest(*read));
        zl::fuzz::expect(std::holds_alternative<zl::protocol::SyncRequest>(again) &&
                         std::get<zl::protocol::SyncRequest>(again) == *read);
    }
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
