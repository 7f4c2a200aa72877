// zephlark-server out of descriptors, under a low open-file limit: it takes its soft limit up to
// the hard one, a connection it already holds gets no wrong answer, it waits instead of spinning
// while clients queue, and it serves again once connections go.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/http_client.h"
#include "tests/support/loopback.h"
#include "tests/support/server_process.h"

namespace fs = std::filesystem;
using zl::server::HttpClient;
using zl::test::ServerProcess;

namespace {

std::string openFilesLimit(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.starts_with("Max open files")) return line;
    return "";
}

long openDescriptors(pid_t pid) {
    std::error_code error;
    auto entries = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
    return error ? -1 : std::distance(entries, fs::directory_iterator{});
}

TEST(Descriptors, OutOfThemTheServerWaitsAnswersNoWrongStatusAndRecovers) {
    fs::path folder = fs::temp_directory_path() / ("zl-descriptors-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "web");
    std::ofstream(folder / "web" / "index.html") << "<!doctype html>";

    ServerProcess server(ZL_SERVER_BINARY, folder, {"--data", "data", "--threads", "2"}, 0,
                         {"prlimit", "--nofile=24:48", "--"});
    ASSERT_GT(server.port(), 0) << server.said();
    EXPECT_NE(openFilesLimit(server.pid()).find(" 48 "), std::string::npos) << openFilesLimit(server.pid());

    HttpClient connected("127.0.0.1", server.port());
    ASSERT_EQ(connected.get("/index.html")->result_int(), 200);

    // Idle clients take every descriptor left; the rest wait in the listening queue. On a busy
    // machine the server may take a while to accept them all: wait until it holds its limit.
    std::vector<int> idle;
    for (int i = 0; i < 80; ++i) idle.push_back(zl::test::connectLoopback(server.port()));
    for (int waited = 0; openDescriptors(server.pid()) < 48 && waited < 200; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(openDescriptors(server.pid()), 48);

    const double before = server.cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto busy = connected.get("/index.html");  // the file cannot be opened now
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->result_int(), 503);
    EXPECT_TRUE(nlohmann::json::parse(busy->body(), nullptr, false).contains("error")) << busy->body();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = server.cpuSeconds() - before;
    EXPECT_LT(used, 0.25 * seconds) << "a server waiting for descriptors should not spin";

    for (int fd : idle) close(fd);
    std::optional<zl::server::TextResponse> served;
    for (int attempt = 0; attempt < 100 && !(served && served->result_int() == 200); ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        served = HttpClient("127.0.0.1", server.port()).get("/index.html");
    }
    ASSERT_TRUE(served);
    EXPECT_EQ(served->result_int(), 200);
    server.stop(SIGTERM);
    fs::remove_all(folder);
}

}  // namespace
