// Storage over either database (see storage.h): the schema and its migrations, a small pool of
// sessions, and the sync and hello statements.
#include "server/storage.h"

#include <ctime>

namespace zl::server {
namespace {

// Each entry brings the schema from its index to the next version. Never edit a shipped entry:
// add one.
const std::vector<std::vector<std::string_view>> migrations = {
    {
        "CREATE TABLE accounts (player TEXT PRIMARY KEY, gems BIGINT NOT NULL, doc TEXT NOT NULL,"
        " created BIGINT NOT NULL, updated BIGINT NOT NULL)",
        // The last sync applied per player, device and game, and when: retries are recognised by it.
        "CREATE TABLE sync_marks (player TEXT NOT NULL, device TEXT NOT NULL, game TEXT NOT NULL,"
        " seq BIGINT NOT NULL, delta BIGINT NOT NULL, synced BIGINT NOT NULL,"
        " PRIMARY KEY (player, device, game))",
        "CREATE INDEX sync_marks_device ON sync_marks (device, game)",
        "CREATE TABLE hellos (day TEXT NOT NULL, game TEXT NOT NULL, platform TEXT NOT NULL,"
        " hellos BIGINT NOT NULL, new_devices BIGINT NOT NULL, PRIMARY KEY (day, game, platform))",
    },
    {
        // The last sync id applied per device and game, the digest of that request and the account
        // it went to: syncs of the exactly-once shape apply in the order of their ids, each once,
        // joins included.
        "CREATE TABLE device_syncs (device TEXT NOT NULL, game TEXT NOT NULL, id BIGINT NOT NULL,"
        " digest TEXT NOT NULL, player TEXT NOT NULL, synced BIGINT NOT NULL, PRIMARY KEY (device, game))",
    },
};

// Whether a transaction's work is kept: a refused sync leaves no trace.
template <typename Result>
bool keeps(const Result&) {
    return true;
}
bool keeps(const std::variant<Account, Refusal>& result) { return !std::holds_alternative<Refusal>(result); }

std::string now() { return std::to_string(std::time(nullptr)); }

int64_t number(const std::optional<std::string>& text) {
    if (!text) return 0;
    try {
        return std::stoll(*text);
    } catch (const std::exception&) {
        throw DatabaseError("not a number in the database: " + *text);
    }
}

}  // namespace

int Storage::schemaVersion() { return int(migrations.size()); }

Storage::Storage(std::function<std::unique_ptr<Connection>()> open, int connections) {
    for (int i = 0; i < std::max(1, connections); ++i) idle_.push_back(open());
    migrate(*idle_.front());
}

template <typename Work>
auto Storage::transaction(Work work) -> decltype(work(std::declval<Connection&>())) {
    std::unique_ptr<Connection> db;
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return !idle_.empty(); });
        db = std::move(idle_.back());
        idle_.pop_back();
    }
    auto release = [&] {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(db));
        released_.notify_one();
    };
    try {
        db->query(db->dialect().begin);
        auto result = work(*db);
        db->query(keeps(result) ? "COMMIT" : "ROLLBACK");
        release();
        return result;
    } catch (...) {
        try {
            db->query("ROLLBACK");
        } catch (const DatabaseError&) {
        }
        release();
        throw;
    }
}

void Storage::migrate(Connection& db) {
    db.query(db.dialect().begin);
    try {
        if (!db.dialect().lockSchema.empty()) db.query(db.dialect().lockSchema);
        db.query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        auto rows = db.query("SELECT version FROM schema_version");
        if (rows.empty()) db.query("INSERT INTO schema_version (version) VALUES (0)");
        int version = rows.empty() ? 0 : int(number(rows[0][0]));
        if (version > schemaVersion())
            throw DatabaseError("the database has schema version " + std::to_string(version) +
                                ", newer than this server's " + std::to_string(schemaVersion()));
        for (; version < schemaVersion(); ++version)
            for (std::string_view statement : migrations[size_t(version)]) db.query(statement);
        db.query("UPDATE schema_version SET version = $1", {std::to_string(version)});
        db.query("COMMIT");
    } catch (...) {
        db.query("ROLLBACK");
        throw;
    }
}

std::variant<Account, Refusal> Storage::sync(const SyncRequest& request) {
    return transaction([&](Connection& db) { return request.id ? syncOnce(db, request) : syncBySeq(db, request); });
}

std::optional<Account> Storage::lockedAccount(Connection& db, const std::string& player) {
    auto rows = db.query(std::string("SELECT gems, doc FROM accounts WHERE player = $1") +
                             std::string(db.dialect().lockAccount),
                         {player});
    if (rows.empty()) return std::nullopt;
    return readAccountDocument(number(rows[0][0]), rows[0][1].value_or(""));
}

void Storage::createAccount(Connection& db, const std::string& player, const std::string& time) {
    db.query("INSERT INTO accounts (player, gems, doc, created, updated) VALUES ($1, 0, $2, $3, $3)"
             " ON CONFLICT (player) DO NOTHING",
             {player, accountDocument({}), time});
}

void Storage::saveAccount(Connection& db, const std::string& player, const Account& account, const std::string& time) {
    db.query("UPDATE accounts SET gems = $2, doc = $3, updated = $4 WHERE player = $1",
             {player, std::to_string(account.gems), accountDocument(account), time});
}

std::variant<Account, Refusal> Storage::syncOnce(Connection& db, const SyncRequest& request) {
    const std::string time = now();
    // The device's row is taken first and held to the commit: its syncs apply one at a time, in
    // the order of their ids, on any number of servers.
    db.query("INSERT INTO device_syncs (device, game, id, digest, player, synced) VALUES ($1, $2, 0, '', '', $3)"
             " ON CONFLICT (device, game) DO NOTHING",
             {request.device, request.game, time});
    auto rows = db.query(std::string("SELECT id, digest, player FROM device_syncs WHERE device = $1 AND game = $2") +
                             std::string(db.dialect().lockAccount),
                         {request.device, request.game});
    const int64_t last = number(rows.at(0)[0]), id = *request.id;
    switch (idTurn(last, rows[0][1].value_or(""), request)) {
        case IdTurn::stale: return Refusal{409, "sync id already used", last};
        case IdTurn::repeat: {
            // Applied before and its answer lost: the account it went to, as it stands now.
            auto account = lockedAccount(db, rows[0][2].value_or(""));
            if (!account) return Refusal{404, "unknown player key"};
            account->id = id;
            return *account;
        }
        case IdTurn::apply: break;
    }
    // The first sync of a new key creates its account; a join only ever finds one.
    if (!request.join) createAccount(db, request.player, time);
    auto account = lockedAccount(db, request.player);
    if (!account) return Refusal{404, "unknown player key"};
    int64_t added = request.delta;
    if (request.join && !request.from.empty() && request.from != request.player)
        if (auto left = lockedAccount(db, request.from)) {
            const int64_t moved = movedGems(*left, request);
            left->gems -= moved;
            saveAccount(db, request.from, *left, time);
            added += moved;
        }
    auto merged = mergeInto(*account, request, added);
    if (auto* refusal = std::get_if<Refusal>(&merged)) return *refusal;
    Account& held = std::get<Account>(merged);
    saveAccount(db, request.player, held, time);
    db.query("UPDATE device_syncs SET id = $3, digest = $4, player = $5, synced = $6 WHERE device = $1 AND game = $2",
             {request.device, request.game, std::to_string(id), requestDigest(request), request.player, time});
    held.id = id;
    return held;
}

std::variant<Account, Refusal> Storage::syncBySeq(Connection& db, const SyncRequest& request) {
    const std::string& player = request.player;
    const std::string time = now();
    if (!request.join) createAccount(db, player, time);
    auto account = lockedAccount(db, player);
    if (!account) return Refusal{404, "unknown player key"};

    auto marks = db.query("SELECT seq, delta FROM sync_marks WHERE player = $1 AND device = $2 AND game = $3",
                          {player, request.device, request.game});
    std::optional<SyncMark> mark;
    if (!marks.empty()) mark = SyncMark{number(marks[0][0]), number(marks[0][1])};

    auto applied = applySync(*account, mark, request);
    if (auto* refusal = std::get_if<Refusal>(&applied)) return *refusal;
    auto& [merged, newMark] = std::get<SyncApplied>(applied);

    // A device that joins another account leaves its old one: should it ever join that one
    // again, its count there starts afresh instead of being taken for a retry.
    if (request.join)
        db.query("DELETE FROM sync_marks WHERE device = $1 AND game = $2 AND player <> $3",
                 {request.device, request.game, player});
    saveAccount(db, player, merged, time);
    db.query("INSERT INTO sync_marks (player, device, game, seq, delta, synced) VALUES ($1, $2, $3, $4, $5, $6)"
             " ON CONFLICT (player, device, game) DO UPDATE SET seq = excluded.seq, delta = excluded.delta,"
             " synced = excluded.synced",
             {player, request.device, request.game, std::to_string(newMark.seq), std::to_string(newMark.delta),
              time});
    return merged;
}

void Storage::countHello(const Hello& hello, const std::string& day) {
    transaction([&](Connection& db) {
        db.query("INSERT INTO hellos (day, game, platform, hellos, new_devices) VALUES ($1, $2, $3, 1, $4)"
                 " ON CONFLICT (day, game, platform) DO UPDATE SET hellos = hellos.hellos + 1,"
                 " new_devices = hellos.new_devices + excluded.new_devices",
                 {day, hello.game, hello.platform, hello.firstOnDevice ? "1" : "0"});
        return true;
    });
}

Storage::HelloCount Storage::helloCount(const std::string& day, const std::string& game, const std::string& platform) {
    return transaction([&](Connection& db) {
        auto rows = db.query("SELECT hellos, new_devices FROM hellos WHERE day = $1 AND game = $2 AND platform = $3",
                             {day, game, platform});
        return rows.empty() ? HelloCount{} : HelloCount{number(rows[0][0]), number(rows[0][1])};
    });
}

std::unique_ptr<Storage> openStorage(const std::string& db, const std::filesystem::path& dataDir, int connections) {
    if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
        return std::make_unique<Storage>([db] { return openPostgres(db); }, connections);
    if (!db.empty()) throw DatabaseError("--db takes a postgresql:// address; leave it out for SQLite");
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) throw DatabaseError("cannot create " + dataDir.string() + ": " + error.message());
    // SQLite lets one writer in at a time, so more sessions would only wait on each other.
    auto file = dataDir / "zephlark.db";
    return std::make_unique<Storage>([file] { return openSqlite(file); }, 1);
}

}  // namespace zl::server
