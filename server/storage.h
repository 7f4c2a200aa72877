// The game server's storage: accounts, the marks that make every sync apply exactly once (the
// last id per device and game; for the older shape, the last seq per player, device and game), and
// the hello counts. One schema and one set of statements over either database; the rules of a
// sync live in sync.h, this file only wraps them in a transaction.
//
// The database work runs on the storage's own threads, one per session: a caller hands its work
// over and waits for the commit that holds it. On SQLite, which lets one writer in at a time, the
// one session takes every piece of work waiting and applies them in one transaction (each in a
// savepoint of its own, so a refused sync leaves no trace), and each caller learns its outcome
// only after that commit reached the disk. On PostgreSQL each session runs one piece at a time in
// a transaction of its own. Work that cannot get its data in time (`wait`: in the queue, behind a
// lock, in a statement) fails as a DatabaseError, answered 503 by the routes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "server/account_cache.h"
#include "server/daily.h"
#include "server/database.h"
#include "server/sync.h"

namespace zl::server {

struct StorageLimits {
    std::chrono::milliseconds wait{2000};  // the longest a piece of work waits for its data
    AccountQuota quota{};
};

class Storage {
public:
    // Opens `connections` sessions made by `open`, brings the schema up to date and starts a
    // thread per session. Throws DatabaseError when the database cannot be used.
    Storage(std::function<std::unique_ptr<Connection>()> open, int connections, StorageLimits limits = {});
    ~Storage();  // work still waiting fails

    // Applies one sync in a transaction: the answer's body (the account after it), or why it was
    // refused (then nothing changed). `mayCreate` is asked before the sync makes a new account; false refuses it
    // (429). Throws DatabaseError when the database failed or took too long; nothing changed then.
    std::variant<std::string, Refusal> sync(const SyncRequest& request, const std::function<bool()>& mayCreate = {});
    // Counts a hello for the UTC day key `day`.
    void countHello(const Hello& hello, const std::string& day);

    struct HelloCount {
        int64_t hellos = 0;
        int64_t newDevices = 0;
    };
    HelloCount helloCount(const std::string& day, const std::string& game, const std::string& platform);

    // Keeps a verified run as its player's best of the day when it is faster than the one kept
    // (true), or leaves the board as it is (false: a slower run, or this one again). Refused (409)
    // when the same inputs stand on the day's board for another player; nothing changes then.
    std::variant<bool, Refusal> submitDaily(const DailyRun& run);
    // The day's board as `question`'s player sees it: counts from the runs per finish tick, rows
    // and records from the index on game, day and time, never a pass over the day's runs.
    DailyBoard dailyBoard(const BoardQuestion& question);

    // The schema version this server writes.
    static int schemaVersion();

private:
    using Clock = std::chrono::steady_clock;
    // A piece of work inside a transaction: false undoes what it did (a refusal).
    using Work = std::function<bool(Connection& db)>;
    struct Job;

    // Runs `work` on a session's thread and waits until its transaction is over.
    void transaction(Work work);
    void serve(Connection& db);
    void runGroup(Connection& db, std::vector<std::shared_ptr<Job>>& jobs);
    void migrate(Connection& db);
    // An account row as a sync found it, locked: its balance and its parts.
    struct Held {
        int64_t gems = 0;
        std::shared_ptr<const AccountParts> parts;
        bool storedAsWritten = true;  // the row holds parts->document itself
        Account withGems() const;
    };
    std::variant<std::string, Refusal> syncOnce(Connection& db, const SyncRequest& request, const std::string& digest,
                                                const std::function<bool()>& mayCreate);
    std::variant<std::string, Refusal> syncBySeq(Connection& db, const SyncRequest& request,
                                                 const std::function<bool()>& mayCreate);
    std::optional<Held> lockedAccount(Connection& db, const std::string& player);
    std::variant<Held, Refusal> accountFor(Connection& db, const SyncRequest& request, const std::string& time,
                                           const std::function<bool()>& mayCreate, std::optional<Held> found);
    std::shared_ptr<const AccountParts> saveAccount(Connection& db, const std::string& player, const Held& held,
                                                    Account account, const std::string& time);

    StorageLimits limits_;
    AccountCache accounts_;
    std::mutex mutex_;
    std::condition_variable workCame_;  // for the sessions: work came, or the storage is stopping
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Connection>> sessions_;
    std::vector<std::thread> threads_;
};

// Opens the storage that `--db` names: a postgresql:// (or postgres://) address, or else SQLite
// in `dataDir`/zephlark.db.
// `connections` sessions of PostgreSQL; SQLite always has one.
std::unique_ptr<Storage> openStorage(const std::string& db, const std::filesystem::path& dataDir, int connections,
                                     StorageLimits limits = {});

}  // namespace zl::server
