// The daily board's figures, in two parts.
//
//   zephlark-daily-bench [runs]
//   zephlark-daily-bench --board RUNS --db ADDRESS [--server BINARY] [--questions N]
//
// Submissions: the bytes of one, and verified submissions per second on two threads, the replay
// alone and the replay with its commit to SQLite in a scratch folder.
// --board: the board's latency with RUNS runs in one day on PostgreSQL. The day is filled in bulk
// by SQL with the rows a submission stores (a replay per row would take hours, and the board reads
// only the stored rows and the counts per finish tick): distinct devices and inputs, finish ticks
// spread around a bot's run, whose record every row keeps. Then `questions` board questions for
// players at the top, the bottom, in between and absent, from four threads, through the storage
// and, with --server, through POST /api/daily/board of that server binary on loopback (started on
// the same database without its rate limits): p50 and p99 of three runs, their median, and the
// machine's load average.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "race/bot.h"
#include "race/catalogue.h"
#include "race/random.h"
#include "server/daily.h"
#include "server/game_server.h"
#include "server/http_client.h"
#include "server/storage.h"
#include "tests/support/server_process.h"

namespace {

using namespace zl;
using namespace zl::server;
using Clock = std::chrono::steady_clock;

constexpr int threads = 2;

std::string deviceOf(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "dev%09d", n);
    return id;
}

// A submission's body: the bot's run of today's sprint, unsteady like a hand on a pad.
std::string body(const std::string& day, int n) {
    SeededRandom random(static_cast<std::uint64_t>(n) + 1);
    GhostRecord run = recordRun(Race(dailyTrackDef(day)), day, [&random](const Race& race) {
        RaceInput input = botInput(race, 0.9, [&random] { return random.next(); });
        input.steer += random.range(-0.2, 0.2);
        return input;
    });
    return nlohmann::json{{"game", "zephlark"}, {"day", day}, {"device", deviceOf(n)},
                          {"run", nlohmann::json::parse(writeGhost(run))}}
        .dump();
}

// Each body once, `threads` at a time; per second.
template <class Work>
double rate(const std::vector<std::string>& bodies, Work work) {
    std::atomic<size_t> next{0};
    const auto start = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < bodies.size();) work(bodies[i]);
        });
    for (auto& thread : pool) thread.join();
    return double(bodies.size()) / std::chrono::duration<double>(Clock::now() - start).count();
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// The submission figures: bytes, verified per second, verified and committed to SQLite.
void submissions(int runs) {
    const std::string day = utcDayKey();
    std::vector<std::string> bodies;
    for (int n = 0; n < runs; ++n) bodies.push_back(body(day, n));
    std::vector<size_t> sizes;
    for (const auto& b : bodies) sizes.push_back(b.size());
    std::sort(sizes.begin(), sizes.end());
    std::printf("submission bytes: min %zu, median %zu, max %zu (%d bot runs of %s)\n", sizes.front(),
                sizes[sizes.size() / 2], sizes.back(), runs, day.c_str());

    auto verify = [&day](const std::string& b) {
        auto s = decodeSubmission(b);
        return verifySubmission(std::get<DailySubmission>(s), day);
    };
    std::printf("verified per second, %d threads, replay only: %.0f\n", threads,
                rate(bodies, [&](const std::string& b) { (void)verify(b); }));

    const auto folder = std::filesystem::temp_directory_path() / ("zl-daily-bench-" + std::to_string(::getpid()));
    {
        auto storage = openStorage("", folder, 1);
        std::atomic<int> kept{0};
        const double perSecond = rate(bodies, [&](const std::string& b) {
            auto run = verify(b);
            if (auto* r = std::get_if<DailyRun>(&run))
                if (auto k = storage->submitDaily(*r); std::holds_alternative<bool>(k) && std::get<bool>(k)) ++kept;
        });
        std::printf("verified and committed per second, %d threads, SQLite: %.0f (%d kept)\n", threads, perSecond,
                    kept.load());
    }
    std::filesystem::remove_all(folder);
}

constexpr int askers = 4;
const std::string game = "zephlark";

std::string exact(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// Fills `day` with `runs` runs as submitDaily stores them, in one statement per table: device
// dev000000000 onwards, inputs digests of 64 hex digits, finish ticks log-normal around the bot's
// run of `model` (12 % spread, none faster than 0.6 of it), times that match the ticks, random
// perks, submissions over the last day; then the counts per tick from those rows, and the
// statistics autovacuum would have gathered by then.
void fill(Connection& db, const std::string& day, int runs, const DailyRun& model) {
    const std::vector<std::string> key{game, day};
    db.query("DELETE FROM daily_runs WHERE game = $1 AND day = $2", key);
    db.query("DELETE FROM daily_ticks WHERE game = $1 AND day = $2", key);
    std::string perks = "''";
    for (size_t i = 0; i < perkSlots.size(); ++i)
        perks += " || floor(random() * " + std::to_string(maxPerkLevel + 1) + ")::int::text";
    const auto dayMicros = std::int64_t(86400) * 1000000;
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count() - dayMicros;
    db.query("WITH r AS MATERIALIZED (SELECT n, greatest(round($4::bigint * 0.6), round($4::bigint * exp(0.12 *"
             " sqrt(-2 * ln(1 - random())) * cos(2 * pi() * random()))))::bigint AS ticks"
             " FROM generate_series(0, $3::bigint - 1) AS n)"
             " INSERT INTO daily_runs (game, day, player, ticks, time, submitted, perks, inputs, record)"
             " SELECT $1, $2, 'dev' || lpad(n::text, 9, '0'), ticks, ($5::float8 + (ticks - $4::bigint) * $6::float8)::text,"
             " $7::bigint + n * $8::bigint + floor(random() * 1000)::bigint, " + perks + ","
             " md5(n::text) || md5('inputs' || n::text), $9 FROM r",
             {game, day, std::to_string(runs), std::to_string(model.ticks), exact(model.time), exact(tickSeconds),
              std::to_string(since), std::to_string(dayMicros / runs), model.record});
    db.query("INSERT INTO daily_ticks (game, day, ticks, runs) SELECT game, day, ticks, count(*) FROM daily_runs"
             " WHERE game = $1 AND day = $2 GROUP BY game, day, ticks",
             key);
    db.query("VACUUM ANALYZE daily_runs");
    db.query("VACUUM ANALYZE daily_ticks");
}

// Who asks: of every eight questions, one from a player of the top 50, one from the bottom 50 and
// one from a player without a run; the others from random players of the day.
struct Askers {
    std::vector<std::string> top, bottom;
    int runs = 0;

    std::string player(int question, std::mt19937& random) const {
        std::uniform_int_distribution<int> any(0, runs - 1);
        switch (question % 8) {
        case 0: return top[size_t(any(random)) % top.size()];
        case 1: return bottom[size_t(any(random)) % bottom.size()];
        case 2: {
            char id[16];
            std::snprintf(id, sizeof id, "abs%09d", any(random));
            return id;
        }
        default: return deviceOf(any(random));
        }
    }
};

Askers askersOf(Connection& db, const std::string& day, int runs) {
    Askers a;
    a.runs = runs;
    auto players = [&](const std::string& order) {
        std::vector<std::string> ids;
        for (const Row& row : db.query("SELECT player FROM daily_runs WHERE game = $1 AND day = $2 ORDER BY " + order +
                                           " LIMIT 50",
                                       {game, day}))
            ids.push_back(row[0].value_or(""));
        return ids;
    };
    a.top = players("ticks, submitted");
    a.bottom = players("ticks DESC, submitted DESC");
    return a;
}

struct Latencies {
    double p50 = 0, p99 = 0, perSecond = 0, load = 0;
    int failed = 0;
};

// `questions` board questions from `askers` threads, each asked by `ask(thread, player)` (false:
// it failed).
template <class Ask>
Latencies measure(const Askers& who, int questions, int run, Ask ask) {
    std::atomic<int> next{0}, failed{0};
    std::mutex merge;
    std::vector<double> all;
    const auto start = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < askers; ++t)
        pool.emplace_back([&, t] {
            std::mt19937 random(unsigned(run * askers + t));
            std::vector<double> mine;
            for (int i; (i = next++) < questions;) {
                const std::string player = who.player(i, random);
                const auto begin = Clock::now();
                if (!ask(t, player)) ++failed;
                mine.push_back(secondsSince(begin));
            }
            std::lock_guard lock(merge);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    for (auto& thread : pool) thread.join();
    const double seconds = secondsSince(start);
    return {1000 * percentile(all, 0.5), 1000 * percentile(all, 0.99), questions / seconds, loadAverage(), failed};
}

// Three runs of `ask` and their median.
template <class Ask>
void report(const char* path, const Askers& who, int questions, Ask ask) {
    std::vector<double> p50s, p99s;
    for (int run = 1; run <= 3; ++run) {
        const Latencies l = measure(who, questions, run, ask);
        std::printf("board via %s, run %d: %d questions, %d threads: p50 %.2f ms, p99 %.2f ms, %.0f/s, %d failed,"
                    " load average %.1f\n",
                    path, run, questions, askers, l.p50, l.p99, l.perSecond, l.failed, l.load);
        p50s.push_back(l.p50);
        p99s.push_back(l.p99);
    }
    std::printf("board via %s, median of 3 runs: p50 %.2f ms, p99 %.2f ms\n", path, percentile(p50s, 0.5),
                percentile(p99s, 0.5));
}

int board(int runs, const std::string& db, const std::string& server, int questions) {
    const std::string day = utcDayKey();
    auto verified = verifySubmission(std::get<DailySubmission>(decodeSubmission(body(day, 0))), day);
    const DailyRun model = std::get<DailyRun>(verified);
    auto storage = openStorage(db, {}, askers);  // brings the schema up to date
    auto bulk = openPostgres(db, std::chrono::hours(1));
    const auto start = Clock::now();
    fill(*bulk, day, runs, model);
    const double filled = secondsSince(start);
    auto size = bulk->query("SELECT pg_size_pretty(pg_total_relation_size('daily_runs')),"
                            " (SELECT count(*) FROM daily_ticks WHERE game = $1 AND day = $2)",
                            {game, day});
    std::printf("board: %d runs of %s filled in %.1f s (daily_runs with its indexes %s, %s finish ticks,"
                " a %zu-byte record each), load average %.1f\n",
                runs, day.c_str(), filled, size[0][0]->c_str(), size[0][1]->c_str(), model.record.size(),
                loadAverage());
    const Askers who = askersOf(*bulk, day, runs);

    report("Storage::dailyBoard", who, questions, [&](int, const std::string& player) {
        DailyBoard b = storage->dailyBoard({game, day, player});
        return b.runs == runs && !b.top.empty();
    });
    storage.reset();
    if (server.empty()) return 0;

    const auto folder = std::filesystem::temp_directory_path() / ("zl-board-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "web");
    std::ofstream(folder / "web" / "index.html") << "<!doctype html><title>bench</title>";
    int status = 0;
    {
        zl::test::ServerProcess process(server, folder, {"--data", "data", "--db", db, "--boards-per-minute", "0"});
        if (process.port() <= 0) {
            std::fprintf(stderr, "server did not start: %s\n", process.said().c_str());
            status = 1;
        } else {
            std::vector<HttpClient> clients;
            for (int t = 0; t < askers; ++t) clients.emplace_back("127.0.0.1", process.port());
            report("POST /api/daily/board", who, questions, [&](int thread, const std::string& player) {
                auto answer = clients[size_t(thread)].post(
                    "/api/daily/board", nlohmann::json{{"game", game}, {"day", day}, {"device", player}}.dump());
                return answer && answer->result_int() == 200;
            });
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 400, boardRuns = 0, questions = 4000;
    std::string db, server;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool valued = i + 1 < argc;
        if (flag == "--board" && valued) boardRuns = std::max(1, std::atoi(argv[++i]));
        else if (flag == "--db" && valued) db = argv[++i];
        else if (flag == "--server" && valued) server = std::filesystem::absolute(argv[++i]).string();
        else if (flag == "--questions" && valued) questions = std::max(1, std::atoi(argv[++i]));
        else runs = std::max(1, std::atoi(argv[i]));
    }
    if (boardRuns == 0) {
        submissions(runs);
        return 0;
    }
    if (!db.starts_with("postgres")) {
        std::fprintf(stderr, "--board fills the day in bulk on PostgreSQL: give --db postgresql://...\n");
        return 2;
    }
    if (!server.empty() && !std::filesystem::exists(server)) {
        std::fprintf(stderr, "no server at %s\n", server.c_str());
        return 2;
    }
    return board(boardRuns, db, server, questions);
}
