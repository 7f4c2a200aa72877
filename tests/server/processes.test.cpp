// zephlark-server as a process, on SQLite and on PostgreSQL: start-up refusals, a crash in the
// middle of a load, and two servers sharing one database. Run under pg_virtualenv (see
// tests/server.cmake), which hands the PostgreSQL cases a throwaway cluster through PG*.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/http_client.h"
#include "tests/support/server_process.h"

namespace fs = std::filesystem;
using nlohmann::json;
using zl::server::HttpClient;
using zl::test::ServerProcess;

namespace {

const std::string serverBinary = ZL_SERVER_BINARY;

fs::path scratchFolder(const std::string& name) {
    fs::path folder = fs::temp_directory_path() / ("zl-processes-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "web");
    std::ofstream(folder / "web" / "index.html") << "<!doctype html>";
    return folder;
}

// Player keys unique to this run, so cases sharing one PostgreSQL database never meet.
std::string playerKey(int n) {
    static const std::string run = [] {
        const char* alphabet = "0123456789abcdefghjkmnpqrstvwxyz";
        std::mt19937 random{std::random_device{}()};
        std::string text;
        for (int i = 0; i < 8; ++i) text += alphabet[random() % 32];
        return text;
    }();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%012d", n);
    return "qk_" + run + digits;
}

std::string syncBody(const std::string& player, const std::string& device, int64_t seq, int64_t delta) {
    return json{{"game", "zephlark"}, {"player", player}, {"device", device}, {"delta", delta}, {"seq", seq}}.dump();
}

int64_t balance(int port, const std::string& player) {
    static std::atomic<int> checks{0};
    char device[16];
    std::snprintf(device, sizeof device, "chk%09d", ++checks);
    HttpClient client("127.0.0.1", port);
    auto answer = client.post("/api/sync", syncBody(player, device, 1, 0));
    return answer && answer->result_int() == 200 ? json::parse(answer->body())["gems"].get<int64_t>() : -1;
}

// The gems each account was sent: those answered, and those whose answer never came.
struct Tally {
    std::mutex mutex;
    std::map<std::string, int64_t> answered, unanswered;
};

// `clients` threads syncing random accounts of `accounts` from `first` on, through the servers on
// `ports` in turn, until `stop` is set or their server goes away.
void syncLoad(const std::vector<int>& ports, int clients, int first, int accounts, std::atomic<bool>& stop,
              Tally& tally) {
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            std::vector<HttpClient> connections;
            for (int port : ports) connections.emplace_back("127.0.0.1", port);
            std::mt19937 random{uint32_t(c)};
            std::map<std::string, int64_t> seq;
            char device[16];
            std::snprintf(device, sizeof device, "load%08d", c);
            for (int n = 0; !stop; ++n) {
                std::string player = playerKey(first + int(random() % uint32_t(accounts)));
                int64_t delta = 1 + random() % 9;
                auto answer = connections[size_t(n) % connections.size()].post(
                    "/api/sync", syncBody(player, device, ++seq[player], delta));
                std::lock_guard lock(tally.mutex);
                if (answer && answer->result_int() == 200) {
                    tally.answered[player] += delta;
                } else {
                    tally.unanswered[player] += delta;
                    return;
                }
            }
        });
    for (auto& thread : threads) thread.join();
}

TEST(StartUp, RefusesABusyPortAndDocumentsEveryOption) {
    fs::path folder = scratchFolder("startup");
    ServerProcess first(serverBinary, folder, {"--data", "data"});
    ASSERT_GT(first.port(), 0) << first.said();
    ServerProcess second(serverBinary, folder, {"--data", "data2"}, first.port());
    EXPECT_EQ(second.port(), 0);
    EXPECT_EQ(second.exitStatus(), 1);
    EXPECT_NE(second.said().find("already listens"), std::string::npos) << second.said();

    std::string help;
    if (FILE* out = popen((serverBinary + " --help").c_str(), "r")) {
        char chunk[512];
        while (size_t n = fread(chunk, 1, sizeof chunk, out)) help.append(chunk, n);
        EXPECT_EQ(pclose(out), 0);
    }
    for (const char* option : {"--root", "--data", "--db", "--host", "--port", "--threads", "--cors-origin", "--game"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    fs::remove_all(folder);
}

// Each case runs on SQLite and on PostgreSQL; the latter only where PG* names a server.
class OnEveryDatabase : public testing::TestWithParam<std::string> {
protected:
    fs::path folder = scratchFolder(GetParam() + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::vector<std::string> databaseOptions() const {
        if (GetParam() == "sqlite") return {"--data", "data"};
        return {"--data", "data", "--db", "postgresql://"};
    }
    void SetUp() override {
        if (GetParam() == "postgresql" && !std::getenv("PGHOST")) GTEST_SKIP() << "no PostgreSQL (run under pg_virtualenv)";
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_P(OnEveryDatabase, KeepsEverySyncItAnsweredAcrossAKill) {
    const int accounts = 6;
    Tally tally;
    {
        ServerProcess server(serverBinary, folder, databaseOptions());
        ASSERT_GT(server.port(), 0) << server.said();
        std::atomic<bool> stop{false};
        std::thread load([&] { syncLoad({server.port()}, 8, 0, accounts, stop, tally); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        server.stop(SIGKILL);
        stop = true;
        load.join();
    }
    ASSERT_FALSE(tally.answered.empty());
    ServerProcess again(serverBinary, folder, databaseOptions());
    ASSERT_GT(again.port(), 0) << again.said();
    for (int a = 0; a < accounts; ++a) {
        std::string player = playerKey(a);
        int64_t gems = balance(again.port(), player);
        // Every answered sync is there; one cut off by the kill may or may not have been applied.
        EXPECT_GE(gems, tally.answered[player]) << player;
        EXPECT_LE(gems, tally.answered[player] + tally.unanswered[player]) << player;
    }
}

TEST_P(OnEveryDatabase, TwoServersSharingOneDatabaseLoseNothing) {
    if (GetParam() == "sqlite") GTEST_SKIP() << "one SQLite file serves one server process";
    ServerProcess one(serverBinary, folder, databaseOptions());
    ServerProcess two(serverBinary, folder, databaseOptions());
    ASSERT_GT(one.port(), 0) << one.said();
    ASSERT_GT(two.port(), 0) << two.said();
    const int accounts = 4;  // few accounts, many clients: every account is contended
    Tally tally;
    std::atomic<bool> stop{false};
    std::thread load([&] { syncLoad({one.port(), two.port()}, 12, 100, accounts, stop, tally); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    load.join();
    EXPECT_TRUE(tally.unanswered.empty());
    for (int a = 100; a < 100 + accounts; ++a)
        EXPECT_EQ(balance(a % 2 ? one.port() : two.port(), playerKey(a)), tally.answered[playerKey(a)]);
}

INSTANTIATE_TEST_SUITE_P(Server, OnEveryDatabase, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
