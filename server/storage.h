// The game server's storage: accounts, the marks that make every sync apply exactly once (the
// last id per device and game; for the older shape, the last seq per player, device and game), and
// the hello counts. One schema and one set of statements over either database; the rules of a
// sync live in sync.h, this file only wraps them in a transaction.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "server/database.h"
#include "server/sync.h"

namespace zl::server {

class Storage {
public:
    // Opens `connections` sessions made by `open` and brings the schema up to date.
    // Throws DatabaseError when the database cannot be used.
    Storage(std::function<std::unique_ptr<Connection>()> open, int connections);

    // Applies one sync in a transaction: the account after it, or why it was refused (then
    // nothing changed). Throws DatabaseError when the database failed; nothing changed then either.
    std::variant<Account, Refusal> sync(const SyncRequest& request);
    // Counts a hello for the UTC day key `day`.
    void countHello(const Hello& hello, const std::string& day);

    struct HelloCount {
        int64_t hellos = 0;
        int64_t newDevices = 0;
    };
    HelloCount helloCount(const std::string& day, const std::string& game, const std::string& platform);

    // The schema version this server writes.
    static int schemaVersion();

private:
    template <typename Work>
    auto transaction(Work work) -> decltype(work(std::declval<Connection&>()));
    void migrate(Connection& db);
    std::variant<Account, Refusal> syncOnce(Connection& db, const SyncRequest& request);
    std::variant<Account, Refusal> syncBySeq(Connection& db, const SyncRequest& request);
    static std::optional<Account> lockedAccount(Connection& db, const std::string& player);
    static void createAccount(Connection& db, const std::string& player, const std::string& time);
    static void saveAccount(Connection& db, const std::string& player, const Account& account, const std::string& time);

    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// Opens the storage that `--db` names: a postgresql:// (or postgres://) address, or else SQLite
// in `dataDir`/zephlark.db.
std::unique_ptr<Storage> openStorage(const std::string& db, const std::filesystem::path& dataDir, int connections);

}  // namespace zl::server
