// The daily board's figures: the bytes of a submission, and verified submissions per second on
// two threads, the replay alone and the replay with its commit to SQLite in a scratch folder.
// Usage: zephlark-daily-bench [runs]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "race/bot.h"
#include "race/catalogue.h"
#include "race/random.h"
#include "server/daily.h"
#include "server/game_server.h"
#include "server/storage.h"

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

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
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
    return 0;
}
