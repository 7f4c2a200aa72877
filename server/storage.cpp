// Storage over either database (see storage.h): the schema and its migrations, the sessions'
// threads with their group commit, and the sync and hello statements.
#include "server/storage.h"

#include <chrono>
#include <cstdio>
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
    {
        // Each player's best verified daily run per game and day, ordered on the board by its
        // finish tick, then by when it came (microseconds); its inputs stand once per day. The
        // time is text, to the last bit (SQLite gives its reals back in 15 digits).
        "CREATE TABLE daily_runs (game TEXT NOT NULL, day TEXT NOT NULL, player TEXT NOT NULL,"
        " ticks BIGINT NOT NULL, time TEXT NOT NULL, submitted BIGINT NOT NULL, perks TEXT NOT NULL,"
        " inputs TEXT NOT NULL,"
        " record TEXT NOT NULL, PRIMARY KEY (game, day, player))",
        "CREATE INDEX daily_runs_time ON daily_runs (game, day, ticks, submitted)",
        "CREATE UNIQUE INDEX daily_runs_inputs ON daily_runs (game, day, inputs)",
        // The day's runs per finish tick: a rank is one more than the runs of the faster ticks.
        "CREATE TABLE daily_ticks (game TEXT NOT NULL, day TEXT NOT NULL, ticks BIGINT NOT NULL,"
        " runs BIGINT NOT NULL, PRIMARY KEY (game, day, ticks))",
    },
};

// The most syncs one group commit holds: enough for every waiting client, few enough that the
// first of them is not kept long.
constexpr size_t maxGroup = 256;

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

struct Storage::Job {
    Work work;
    Clock::time_point deadline;
    bool over = false;    // its transaction is over (committed, rolled back or failed)
    bool failed = false;  // the database failed, or the work came too late
    std::condition_variable done;  // its caller's alone: a commit wakes only the callers it holds
};

Storage::Storage(std::function<std::unique_ptr<Connection>()> open, int connections, StorageLimits limits)
    : limits_(limits) {
    for (int i = 0; i < std::max(1, connections); ++i) sessions_.push_back(open());
    migrate(*sessions_.front());
    for (auto& session : sessions_) threads_.emplace_back([this, db = session.get()] { serve(*db); });
}

Storage::~Storage() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& job : queue_) {
            job->over = job->failed = true;
            job->done.notify_one();
        }
        queue_.clear();
    }
    workCame_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void Storage::transaction(Work work) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->deadline = Clock::now() + limits_.wait;
    std::unique_lock lock(mutex_);
    if (stopping_) throw DatabaseError("the storage is stopping");
    queue_.push_back(job);
    lock.unlock();
    workCame_.notify_one();
    lock.lock();
    job->done.wait(lock, [&] { return job->over; });
    if (job->failed) throw DatabaseError("the database failed or took too long");
}

// A session's thread: takes the work waiting (all of it when the database groups commits, else
// one piece) and runs it.
void Storage::serve(Connection& db) {
    const size_t group = db.dialect().groupCommit ? maxGroup : 1;
    for (;;) {
        std::vector<std::shared_ptr<Job>> jobs;
        {
            std::unique_lock lock(mutex_);
            workCame_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            while (!queue_.empty() && jobs.size() < group) {
                jobs.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        runGroup(db, jobs);
        {
            std::lock_guard lock(mutex_);
            for (auto& job : jobs) job->over = true;
        }
        for (auto& job : jobs) job->done.notify_one();  // `jobs` keeps each alive until then
    }
}

// One transaction for the jobs; each of several in a savepoint of its own, so one refused or
// failed leaves the others. Work that waited past its deadline is not started.
void Storage::runGroup(Connection& db, std::vector<std::shared_ptr<Job>>& jobs) {
    const auto now = Clock::now();
    std::vector<Job*> live;
    for (auto& job : jobs) {
        if (job->deadline < now) job->failed = true;
        else live.push_back(job.get());
    }
    if (live.empty()) return;
    try {
        db.defer(db.dialect().begin);
        if (live.size() == 1) {
            db.query(live[0]->work(db) ? "COMMIT" : "ROLLBACK");
            return;
        }
        for (Job* job : live) {
            db.query("SAVEPOINT work");
            bool kept = false;
            try {
                kept = job->work(db);
            } catch (const std::exception&) {
                job->failed = true;
            }
            if (!kept) db.query("ROLLBACK TO SAVEPOINT work");
            db.query("RELEASE SAVEPOINT work");
        }
        db.query("COMMIT");
    } catch (const std::exception&) {  // a database failure, or a fault in one sync's work
        try {
            db.query("ROLLBACK");
        } catch (const DatabaseError&) {
        }
        for (Job* job : live) job->failed = true;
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

std::variant<std::string, Refusal> Storage::sync(const SyncRequest& request, const std::function<bool()>& mayCreate) {
    const std::string digest = request.id ? requestDigest(request) : "";  // before the queue: no work in the writer
    std::variant<std::string, Refusal> outcome;
    transaction([&](Connection& db) {
        outcome = request.id ? syncOnce(db, request, digest, mayCreate) : syncBySeq(db, request, mayCreate);
        return !std::holds_alternative<Refusal>(outcome);
    });
    return outcome;
}

std::optional<Storage::Held> Storage::lockedAccount(Connection& db, const std::string& player) {
    auto rows = db.query(std::string("SELECT gems, doc FROM accounts WHERE player = $1") +
                             std::string(db.dialect().lockAccount),
                         {player});
    if (rows.empty()) return std::nullopt;
    const std::string stored = rows[0][1].value_or("");
    auto parts = accounts_.read(player, stored);
    return Held{protocol::clampCount(number(rows[0][0])), parts, stored == parts->document};
}

// The account of the request's key as `found` locked it, or made (and locked) when the key has
// none yet and `mayCreate` lets it; a join only ever finds one.
std::variant<Storage::Held, Refusal> Storage::accountFor(Connection& db, const SyncRequest& request,
                                                         const std::string& time, const std::function<bool()>& mayCreate,
                                                         std::optional<Held> account) {
    if (!account && !request.join) {
        if (mayCreate && !mayCreate()) return Refusal{429, "too many new accounts from this address, try later"};
        db.defer("INSERT INTO accounts (player, gems, doc, created, updated) VALUES ($1, 0, $2, $3, $3)"
                 " ON CONFLICT (player) DO NOTHING",
                 {request.player, accountDocument({}), time});
        account = lockedAccount(db, request.player);
    }
    if (!account) return Refusal{404, "unknown player key"};
    return *account;
}

Account Storage::Held::withGems() const {
    Account account = parts->account;
    account.gems = gems;
    return account;
}

// Writes `account` over what `held` read; parts that did not change are not written again.
std::shared_ptr<const AccountParts> Storage::saveAccount(Connection& db, const std::string& player, const Held& held,
                                                         Account account, const std::string& time) {
    const std::string gems = std::to_string(account.gems);
    if (sameParts(account, held.parts->account)) {
        if (held.storedAsWritten) db.defer("UPDATE accounts SET gems = $2, updated = $3 WHERE player = $1", {player, gems, time});
        else {  // stored in another form: written as this server writes it
            db.defer("UPDATE accounts SET gems = $2, doc = $3, updated = $4 WHERE player = $1",
                     {player, gems, held.parts->document, time});
            accounts_.wrote(player, held.parts);
        }
        return held.parts;
    }
    account.gems = 0;
    auto parts = std::make_shared<AccountParts>(AccountParts{std::move(account), {}});
    parts->document = accountDocument(parts->account);
    db.defer("UPDATE accounts SET gems = $2, doc = $3, updated = $4 WHERE player = $1", {player, gems, parts->document, time});
    accounts_.wrote(player, parts);
    return parts;
}

std::variant<std::string, Refusal> Storage::syncOnce(Connection& db, const SyncRequest& request,
                                                     const std::string& digest, const std::function<bool()>& mayCreate) {
    const std::string time = now();
    // The device's row is taken and held to the commit: its syncs apply one at a time, in the
    // order of their ids, on any number of servers. The account's row comes in the same round trip.
    db.defer("INSERT INTO device_syncs (device, game, id, digest, player, synced) VALUES ($1, $2, 0, '', '', $3)"
             " ON CONFLICT (device, game) DO NOTHING",
             {request.device, request.game, time});
    std::vector<Row> rows;
    db.defer(std::string("SELECT id, digest, player FROM device_syncs WHERE device = $1 AND game = $2") +
                 std::string(db.dialect().lockAccount),
             {request.device, request.game}, &rows);
    auto found = lockedAccount(db, request.player);
    const int64_t last = number(rows.at(0)[0]), id = *request.id;
    switch (idTurn(last, rows[0][1].value_or(""), request, digest)) {
        case IdTurn::stale: return Refusal{409, "sync id already used", last};
        case IdTurn::repeat: {
            // Applied before and its answer lost: the account it went to, as it stands now.
            auto account = lockedAccount(db, rows[0][2].value_or(""));
            if (!account) return Refusal{404, "unknown player key"};
            return protocol::encodeAnswer(account->gems, id, account->parts->document);
        }
        case IdTurn::apply: break;
    }
    auto made = accountFor(db, request, time, mayCreate, std::move(found));
    if (auto* refusal = std::get_if<Refusal>(&made)) return *refusal;
    const Held& account = std::get<Held>(made);
    int64_t added = request.delta;
    if (request.join && !request.from.empty() && request.from != request.player)
        if (auto left = lockedAccount(db, request.from)) {
            const int64_t moved = movedGems(left->withGems(), request);
            Account kept = left->withGems();
            kept.gems -= moved;
            saveAccount(db, request.from, *left, std::move(kept), time);
            added += moved;
        }
    auto merged = mergeInto(account.withGems(), request, added, limits_.quota);
    if (auto* refusal = std::get_if<Refusal>(&merged)) return *refusal;
    const int64_t gems = std::get<Account>(merged).gems;
    auto parts = saveAccount(db, request.player, account, std::move(std::get<Account>(merged)), time);
    db.defer("UPDATE device_syncs SET id = $3, digest = $4, player = $5, synced = $6 WHERE device = $1 AND game = $2",
             {request.device, request.game, std::to_string(id), digest, request.player, time});
    return protocol::encodeAnswer(gems, id, parts->document);
}

std::variant<std::string, Refusal> Storage::syncBySeq(Connection& db, const SyncRequest& request,
                                                      const std::function<bool()>& mayCreate) {
    const std::string& player = request.player;
    const std::string time = now();
    auto found = accountFor(db, request, time, mayCreate, lockedAccount(db, player));
    if (auto* refusal = std::get_if<Refusal>(&found)) return *refusal;
    const Held& account = std::get<Held>(found);

    auto marks = db.query("SELECT seq, delta FROM sync_marks WHERE player = $1 AND device = $2 AND game = $3",
                          {player, request.device, request.game});
    std::optional<SyncMark> mark;
    if (!marks.empty()) mark = SyncMark{number(marks[0][0]), number(marks[0][1])};

    auto applied = applySync(account.withGems(), mark, request, limits_.quota);
    if (auto* refusal = std::get_if<Refusal>(&applied)) return *refusal;
    auto& [merged, newMark] = std::get<SyncApplied>(applied);

    // A device that joins another account leaves its old one: should it ever join that one
    // again, its count there starts afresh instead of being taken for a retry.
    if (request.join)
        db.defer("DELETE FROM sync_marks WHERE device = $1 AND game = $2 AND player <> $3",
                 {request.device, request.game, player});
    const int64_t gems = merged.gems;
    auto parts = saveAccount(db, player, account, std::move(merged), time);
    db.defer("INSERT INTO sync_marks (player, device, game, seq, delta, synced) VALUES ($1, $2, $3, $4, $5, $6)"
             " ON CONFLICT (player, device, game) DO UPDATE SET seq = excluded.seq, delta = excluded.delta,"
             " synced = excluded.synced",
             {player, request.device, request.game, std::to_string(newMark.seq), std::to_string(newMark.delta),
              time});
    return protocol::encodeAnswer(gems, std::nullopt, parts->document);
}

void Storage::countHello(const Hello& hello, const std::string& day) {
    transaction([&](Connection& db) {
        db.defer("INSERT INTO hellos (day, game, platform, hellos, new_devices) VALUES ($1, $2, $3, 1, $4)"
                 " ON CONFLICT (day, game, platform) DO UPDATE SET hellos = hellos.hellos + 1,"
                 " new_devices = hellos.new_devices + excluded.new_devices",
                 {day, hello.game, hello.platform, hello.firstOnDevice ? "1" : "0"});
        return true;
    });
}

Storage::HelloCount Storage::helloCount(const std::string& day, const std::string& game, const std::string& platform) {
    HelloCount count;
    transaction([&](Connection& db) {
        auto rows = db.query("SELECT hellos, new_devices FROM hellos WHERE day = $1 AND game = $2 AND platform = $3",
                             {day, game, platform});
        if (!rows.empty()) count = HelloCount{number(rows[0][0]), number(rows[0][1])};
        return true;
    });
    return count;
}

namespace {

std::string microsNow() {
    using namespace std::chrono;
    return std::to_string(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

// A time with every digit it needs to read back as the same number.
std::string realText(double time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", time);
    return text;
}
double real(const std::optional<std::string>& text) {
    try {
        return text ? std::stod(*text) : 0;
    } catch (const std::exception&) {
        throw DatabaseError("not a number in the database: " + *text);
    }
}

// Perk levels as the board keeps them: a digit each, in the garage's order.
std::string perksText(const Perks& p) {
    std::string text;
    for (const PerkSlot& slot : perkSlots) text += std::to_string(p.*slot.level);
    return text;
}
Perks readPerks(const std::optional<std::string>& text) {
    Perks perks;
    for (std::size_t i = 0; i < perkSlots.size() && text && i < text->size(); ++i)
        perks.*perkSlots[i].level = (*text)[i] - '0';
    return perks;
}

void countTick(Connection& db, const DailyRun& run, int64_t ticks, int change) {
    db.defer("INSERT INTO daily_ticks (game, day, ticks, runs) VALUES ($1, $2, $3, $4)"
             " ON CONFLICT (game, day, ticks) DO UPDATE SET runs = daily_ticks.runs + excluded.runs",
             {run.game, run.day, std::to_string(ticks), std::to_string(change)});
}

}  // namespace

std::variant<bool, Refusal> Storage::submitDaily(const DailyRun& run) {
    std::variant<bool, Refusal> outcome = false;
    transaction([&](Connection& db) {
        auto same = db.query("SELECT player FROM daily_runs WHERE game = $1 AND day = $2 AND inputs = $3",
                             {run.game, run.day, run.inputs});
        if (!same.empty()) {
            if (same[0][0] != run.player) outcome = Refusal{409, "these inputs already stand on the board for another player"};
            return false;  // this run again: nothing to change
        }
        auto held = db.query(std::string("SELECT ticks FROM daily_runs WHERE game = $1 AND day = $2 AND player = $3") +
                                 std::string(db.dialect().lockAccount),
                             {run.game, run.day, run.player});
        if (!held.empty() && number(held[0][0]) <= run.ticks) return false;
        const std::vector<std::string> values{run.game,   run.day,        run.player,           std::to_string(run.ticks),
                                              microsNow(), realText(run.time), perksText(run.perks), run.inputs,
                                              run.record};
        // A first run of a player is a plain insert: should another server insert one for the same
        // player (or the same inputs) at once, one of the two fails on the key and is tried again.
        if (held.empty()) {
            db.defer("INSERT INTO daily_runs (game, day, player, ticks, submitted, time, perks, inputs, record)"
                     " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                     values);
        } else {
            countTick(db, run, number(held[0][0]), -1);
            db.defer("UPDATE daily_runs SET ticks = $4, submitted = $5, time = $6, perks = $7, inputs = $8, record = $9"
                     " WHERE game = $1 AND day = $2 AND player = $3",
                     values);
        }
        countTick(db, run, run.ticks, 1);
        outcome = true;
        return true;
    });
    return outcome;
}

DailyBoard Storage::dailyBoard(const BoardQuestion& q) {
    DailyBoard board;
    transaction([&](Connection& db) {
        board = {};
        const std::vector<std::string> day{q.game, q.day};
        board.runs = number(db.query("SELECT SUM(runs) FROM daily_ticks WHERE game = $1 AND day = $2", day).at(0)[0]);
        std::vector<BoardRow> top;
        for (const Row& row : db.query("SELECT player, ticks, time, perks FROM daily_runs WHERE game = $1 AND day = $2"
                                       " ORDER BY ticks, submitted, player LIMIT " + std::to_string(boardTop),
                                       day))
            top.push_back(BoardRow{0, number(row[1]), real(row[2]), readPerks(row[3]), row[0].value_or("")});
        board.top = rankRows(std::move(top));
        if (!board.top.empty())
            board.leader = db.query("SELECT record FROM daily_runs WHERE game = $1 AND day = $2 AND player = $3",
                                    {q.game, q.day, board.top[0].player})
                               .at(0)[0]
                               .value_or("");
        auto mine = db.query("SELECT ticks, time, perks FROM daily_runs WHERE game = $1 AND day = $2 AND player = $3",
                             {q.game, q.day, q.player});
        if (mine.empty()) return true;
        const std::string ticks = mine[0][0].value_or("0");
        auto faster = db.query("SELECT SUM(runs) FROM daily_ticks WHERE game = $1 AND day = $2 AND ticks < $3",
                               {q.game, q.day, ticks});
        board.mine = BoardRow{number(faster.at(0)[0]) + 1, number(mine[0][0]), real(mine[0][1]), readPerks(mine[0][2]),
                              q.player};
        auto ahead = db.query("SELECT record FROM daily_runs WHERE game = $1 AND day = $2 AND ticks < $3"
                              " ORDER BY ticks DESC, submitted DESC LIMIT 1",
                              {q.game, q.day, ticks});
        if (!ahead.empty()) board.ahead = ahead[0][0].value_or("");
        return true;
    });
    return board;
}

std::unique_ptr<Storage> openStorage(const std::string& db, const std::filesystem::path& dataDir, int connections,
                                     StorageLimits limits) {
    if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
        return std::make_unique<Storage>([db, limits] { return openPostgres(db, limits.wait); }, connections, limits);
    if (!db.empty()) throw DatabaseError("--db takes a postgresql:// address; leave it out for SQLite");
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) throw DatabaseError("cannot create " + dataDir.string() + ": " + error.message());
    // SQLite lets one writer in at a time, so more sessions would only wait on each other: its one
    // session commits the syncs waiting together instead.
    auto file = dataDir / "zephlark.db";
    return std::make_unique<Storage>([file, limits] { return openSqlite(file, limits.wait); }, 1, limits);
}

}  // namespace zl::server
