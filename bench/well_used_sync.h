// The sync record of a well-used account, shared by the server's figures: 300 looks and 20
// seasons with every free and half the premium tiers claimed.
#pragma once

#include <string>

#include "protocol/sync.h"

namespace zl::bench {

inline protocol::SyncRequest wellUsedSyncRecord() {
    protocol::SyncRequest r;
    r.game = "zephlark";
    for (int i = 0; i < 300; ++i) r.inv.push_back("other-game-look-" + std::to_string(i));
    for (int year = 2026; year < 2031; ++year)
        for (const char* id : {"winter", "spring", "summer", "autumn"})
            r.seasons[std::string(id) + '-' + std::to_string(year)] = {330, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 3, 5, 7, 9}};
    r.daily = {"2026-12-15", 3, 120};
    return r;
}

}  // namespace zl::bench
