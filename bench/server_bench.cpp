// zephlark-server-bench: figures of a server binary on loopback, in two parts.
//
//   zephlark-server-bench SERVER [--probe] [--db ADDRESS] [--clients 64] [--seconds 5]
//
// --probe: how the HTTP layer holds under abuse (works on any build of the server, also one that
// only serves files): the size of an answer to 200 ranges, the slowest normal request while eight
// clients trickle one byte every 2 s, how much of a 100 MiB body is sent before an answer comes,
// the answer to 4000 header fields, the resident memory while eight clients send endless trailers
// or chunk extensions and with 4096 idle connections, the processor time of a server over its
// descriptor limit, failed connections of 200 clients at once, and requests per second on one
// kept-alive connection.
// Otherwise: syncs per second and their latency with `clients` devices over 256 shared accounts,
// one sync in ten from a well-used record, and the page's latency meanwhile (then a balance check:
// every account holds exactly the gems sent to it), three runs and their median, each with the
// machine's load average; one account filled to the server's quota and synced by 8 devices beside
// 32 ordinary ones; and hellos per second. --db passes a PostgreSQL address through to the server;
// SQLite otherwise. The server runs without its rate limits (every client here is one address).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/well_used_sync.h"
#include "protocol/sync.h"
#include "server/http_client.h"
#include "tests/support/loopback.h"
#include "tests/support/server_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zl::server::HttpClient;
using zl::test::ServerProcess;

namespace {

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int connectTo(int port) {
    int fd = zl::test::connectLoopback(port);
    if (fd < 0) return -1;
    timeval wait{.tv_sec = 20, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

void sendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// Everything the server sends until it closes or falls silent for the receive timeout.
size_t drain(int fd) {
    size_t total = 0;
    char chunk[65536];
    ssize_t n;
    while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) total += size_t(n);
    return total;
}

std::string statusLine(int fd) {
    std::string head;
    char c;
    while (head.size() < 200 && recv(fd, &c, 1, 0) == 1 && c != '\r') head += c;
    return head.empty() ? "(no answer)" : head;
}

void probe(const std::string& binary, const fs::path& folder) {
    std::ofstream(folder / "web" / "game.wasm", std::ios::binary) << std::string(400 * 1024, 'w');
    ServerProcess server(binary, folder, {});
    if (server.port() <= 0) return void(std::fprintf(stderr, "server did not start\n"));
    const int port = server.port();

    {  // 200 ranges of the 400 KiB file
        std::string ranges = "bytes=0-";
        for (int i = 1; i < 200; ++i) ranges += ",0-";
        int fd = connectTo(port);
        sendAll(fd, "GET /game.wasm HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: " + ranges + "\r\n\r\n");
        std::printf("ranges: a %zu-byte request for 200 ranges got %zu bytes back\n", 60 + ranges.size(), drain(fd));
        close(fd);
    }
    {  // eight clients trickling one byte every 2 s, while a normal client asks for the page
        std::atomic<bool> done{false};
        auto trickleStart = Clock::now();  // the trickle ends after 30 s, whatever the server does
        std::vector<std::thread> slow;
        for (int i = 0; i < 8; ++i)
            slow.emplace_back([&] {
                int fd = connectTo(port);
                std::string request = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(100, 'a');
                for (size_t b = 0; b < request.size() && !done && secondsSince(trickleStart) < 30; ++b) {
                    if (send(fd, &request[b], 1, MSG_NOSIGNAL) != 1) break;
                    for (int t = 0; t < 20 && !done; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                close(fd);
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        double slowest = 0;
        for (int i = 0; i < 5; ++i) {
            auto start = Clock::now();
            HttpClient client("127.0.0.1", port);
            auto answer = client.get("/");
            slowest = std::max(slowest, answer ? secondsSince(start) : 99.0);
        }
        done = true;
        for (auto& t : slow) t.join();
        std::printf("slow clients: with 8 trickling clients the slowest of 5 page requests took %.3f s\n", slowest);
    }
    {  // a 100 MiB body announced to a path that takes none
        int fd = connectTo(port);
        timeval wait{.tv_sec = 0, .tv_usec = 100000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const size_t size = 100u << 20;
        sendAll(fd, "POST /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n");
        std::string chunk(1 << 20, 'b');
        size_t sent = 0;
        char c;
        while (sent < size && recv(fd, &c, 1, MSG_PEEK) != 1) {
            ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        timeval longer{.tv_sec = 20, .tv_usec = 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &longer, sizeof longer);
        std::printf("big body: %zu of 104857600 body bytes went out before the answer \"%s\"\n", sent, statusLine(fd).c_str());
        close(fd);
    }
    {  // 4000 header fields of 100 bytes
        std::string request = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        for (int i = 0; i < 4000; ++i) request += "X-F" + std::to_string(i) + ": " + std::string(90, 'h') + "\r\n";
        int fd = connectTo(port);
        sendAll(fd, request + "\r\n");
        std::printf("headers: 4000 fields (%zu bytes) answered \"%s\"\n", request.size(), statusLine(fd).c_str());
        close(fd);
    }
    {  // eight clients sending an endless trailer or an endless chunk extension for 9 s, each
       // connecting again whenever the server ends its connection
        const long before = server.memoryKiB("VmRSS");
        std::atomic<bool> done{false};
        std::atomic<int> connections{0};
        std::vector<std::thread> hostile;
        for (int i = 0; i < 8; ++i)
            hostile.emplace_back([&, i] {
                const std::string endless(64 * 1024, 'a');
                while (!done) {
                    int fd = connectTo(port);
                    ++connections;
                    sendAll(fd, std::string("POST /api/sync HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n") +
                                    (i % 2 ? "0\r\nX-Trailer: " : "1;e="));
                    while (!done && send(fd, endless.data(), endless.size(), MSG_NOSIGNAL) > 0) {}
                    close(fd);
                }
            });
        long peak = before;
        for (auto start = Clock::now(); secondsSince(start) < 9;) {
            peak = std::max(peak, server.memoryKiB("VmRSS"));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        done = true;
        for (auto& t : hostile) t.join();
        std::printf("hostile: 8 endless trailer/extension clients for 9 s (%d connections): resident %.1f MiB before, "
                    "at most %.1f MiB\n", connections.load(), before / 1024.0, peak / 1024.0);
    }
    {  // 4096 idle connections
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        const long before = server.memoryKiB("VmRSS");
        std::vector<int> idle;
        for (int i = 0; i < 4096; ++i)
            if (int fd = zl::test::connectLoopback(port); fd >= 0) idle.push_back(fd);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("idle: %zu idle connections: resident %.1f MiB (%.1f MiB before)\n", idle.size(),
                    server.memoryKiB("VmRSS") / 1024.0, before / 1024.0);
        for (int fd : idle) close(fd);
    }
    {  // 1100 idle connections against a server limited to 1024 descriptors
        ServerProcess limited(binary, folder, {}, 0, {"prlimit", "--nofile=1024:1024", "--"});
        HttpClient connected("127.0.0.1", limited.port());
        connected.get("/");
        std::vector<int> idle;
        for (int i = 0; i < 1100; ++i)
            if (int fd = zl::test::connectLoopback(limited.port()); fd >= 0) idle.push_back(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double before = limited.cpuSeconds();
        auto start = Clock::now();
        auto answer = connected.get("/index.html");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::printf("descriptors: over a 1024 limit the server used %.0f%% of a core; a connected client got %d\n",
                    100 * (limited.cpuSeconds() - before) / secondsSince(start), answer ? answer->result_int() : 0);
        for (int fd : idle) close(fd);
    }
    {  // 200 clients at once
        std::atomic<int> failed{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < 200; ++i)
            clients.emplace_back([&] {
                HttpClient client("127.0.0.1", port);
                auto answer = client.get("/");
                if (!answer || answer->result_int() != 200) ++failed;
            });
        for (auto& t : clients) t.join();
        std::printf("backlog: %d of 200 simultaneous clients failed\n", failed.load());
    }
    {  // one kept-alive connection
        HttpClient client("127.0.0.1", port);
        auto start = Clock::now();
        int served = 0;
        while (secondsSince(start) < 2.0)
            if (auto answer = client.get("/"); answer && answer->result_int() == 200) ++served;
        std::printf("keep-alive: %.0f small-file requests per second on one connection\n", served / secondsSince(start));
    }
}

// A player key of the current form made from a number.
std::string playerKey(int n) {
    char key[32];
    std::snprintf(key, sizeof key, "qk_%020d", n);
    return key;
}

std::string deviceId(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "%012d", n);
    return id;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// A record as a new player's device sends it, and the well-used one: 300 looks and 20 seasons
// with every free and half the premium tiers claimed.
zl::protocol::SyncRequest record() {
    zl::protocol::SyncRequest r;
    r.game = "zephlark";
    return r;
}
zl::protocol::SyncRequest smallRecord() {
    zl::protocol::SyncRequest r = record();
    r.inv = {"aurora-ship"};
    r.seasons["winter-2026"] = {40, {0, 1}, {}};
    r.daily = {"2026-12-01", 1, 1};
    return r;
}
zl::protocol::SyncRequest wellUsedRecord() { return zl::bench::wellUsedSyncRecord(); }

// Asks for the page until `until`, one request every 10 ms: the latencies.
std::vector<double> probePage(int port, const std::atomic<bool>& until) {
    HttpClient client("127.0.0.1", port);
    std::vector<double> latencies;
    while (!until) {
        auto begin = Clock::now();
        auto answer = client.get("/");
        latencies.push_back(answer && answer->result_int() == 200 ? secondsSince(begin) : 99.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return latencies;
}

// A device that syncs records of the exactly-once shape, sending each again until it is answered
// 200 (as the game does), so that every gem counts once whatever the server answered meanwhile.
struct Device {
    Device(int port, std::string id) : client("127.0.0.1", port), id(std::move(id)) {}
    HttpClient client;
    std::string id;
    int64_t next = 1;
    std::vector<double> latencies;
    int failures = 0;

    // Sends `record` for `player` with `delta` gems; the answer's body, empty when it never came.
    std::string sync(zl::protocol::SyncRequest record, const std::string& player, int64_t delta) {
        record.player = player;
        record.device = id;
        record.delta = delta;
        record.id = next++;
        const std::string body = zl::protocol::encodeRequest(record);
        for (int attempt = 0; attempt < 20; ++attempt) {
            auto begin = Clock::now();
            auto answer = client.post("/api/sync", body);
            latencies.push_back(secondsSince(begin));
            if (answer && answer->result_int() == 200) return answer->body();
            ++failures;
        }
        return "";
    }
};

struct LoadRun {
    double syncsPerSecond = 0, p50 = 0, p99 = 0, pageP99 = 0;
};

// `clients` devices over 256 accounts for `seconds`, one sync in ten from the well-used record,
// while the page is asked for every 10 ms; then the balance check. Keys and devices of run `run`
// are its own, so runs on one database do not meet.
LoadRun syncLoad(int port, int run, int clients, double seconds, const char* name) {
    const int accounts = 256, base = run * 100000;
    std::vector<std::atomic<int64_t>> sent(accounts);
    std::mutex merge;
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::vector<double> page;
    std::thread prober([&] { page = probePage(port, done); });
    const auto small = smallRecord(), wellUsed = wellUsedRecord();

    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            Device device(port, deviceId(base + c));
            std::mt19937 random{uint32_t(base + c)};
            while (secondsSince(start) < seconds) {
                int account = int(random() % accounts);
                int64_t delta = 1 + int64_t(random() % 5);
                if (!device.sync(random() % 10 == 0 ? wellUsed : small, playerKey(base + account), delta).empty())
                    sent[size_t(account)] += delta;
            }
            std::lock_guard lock(merge);
            latencies.insert(latencies.end(), device.latencies.begin(), device.latencies.end());
            failures += device.failures;
        });
    for (auto& t : threads) t.join();
    double elapsed = secondsSince(start);
    done = true;
    prober.join();

    int wrong = 0;
    Device checker(port, deviceId(base + 99999));
    for (int a = 0; a < accounts; ++a) {
        auto answer = nlohmann::json::parse(checker.sync(record(), playerKey(base + a), 0), nullptr, false);
        if (!answer.is_object() || !answer.contains("gems") || answer["gems"] != sent[size_t(a)].load()) ++wrong;
    }
    LoadRun result{double(latencies.size() - size_t(failures)) / elapsed, 1000 * percentile(latencies, 0.50),
                   1000 * percentile(latencies, 0.99), 1000 * percentile(page, 0.99)};
    std::printf("sync (%s) run %d, load average %.1f: %d clients, %.0f syncs/s, p50 %.2f ms, p99 %.2f ms, %d "
                "failed attempts; page GET p99 %.2f ms (%zu GETs); balance check: %s\n",
                name, run, loadAverage(), clients, result.syncsPerSecond, result.p50, result.p99, failures.load(),
                result.pageP99, page.size(), wrong == 0 ? "every account right" : (std::to_string(wrong) + " accounts wrong").c_str());
    std::fflush(stdout);
    return result;
}

// One key filled to the server's quota with legal requests, then synced again and again by 8
// devices while 32 ordinary clients sync their own accounts and the page is asked for.
void fatAccount(int port, double seconds, const char* name) {
    const std::string fat = playerKey(900000);
    Device filler(port, deviceId(900000));
    zl::protocol::SyncRequest full = record();
    size_t answerBytes = 0, held = 0;
    for (int batch = 0; batch < 40; ++batch) {
        zl::protocol::SyncRequest more = record();
        for (int i = 0; i < 250; ++i) {
            char id[65];
            std::snprintf(id, sizeof id, "%s-%058d", "fill", batch * 250 + i);
            more.inv.emplace_back(id);
        }
        std::string body = zl::protocol::encodeRequest([&] {
            auto r = more;
            r.player = fat, r.device = filler.id, r.id = filler.next++;
            return r;
        }());
        auto answer = filler.client.post("/api/sync", body);
        if (!answer || answer->result_int() != 200) break;  // 422: full
        answerBytes = answer->body().size();
        held += more.inv.size();
        full.inv.insert(full.inv.end(), more.inv.begin(), more.inv.end());
    }
    if (full.inv.size() > zl::protocol::maxItems) full.inv.resize(zl::protocol::maxItems);

    std::atomic<bool> done{false};
    std::atomic<int64_t> fatSyncs{0}, ordinarySyncs{0};
    std::vector<double> page;
    std::thread prober([&] { page = probePage(port, done); });
    std::vector<std::thread> threads;
    auto start = Clock::now();
    for (int c = 0; c < 40; ++c)
        threads.emplace_back([&, c] {
            Device device(port, deviceId(900001 + c));
            const auto record = c < 8 ? full : smallRecord();
            while (secondsSince(start) < seconds)
                if (!device.sync(record, c < 8 ? fat : playerKey(900100 + c), 1).empty()) ++(c < 8 ? fatSyncs : ordinarySyncs);
        });
    for (auto& t : threads) t.join();
    double elapsed = secondsSince(start);
    done = true;
    prober.join();
    std::printf("fat account (%s), load average %.1f: %zu items, %zu-byte answers; 8 clients syncing it %.0f syncs/s, "
                "32 ordinary clients %.0f syncs/s, page GET p99 %.2f ms\n",
                name, loadAverage(), held, answerBytes, double(fatSyncs) / elapsed,
                double(ordinarySyncs) / elapsed, 1000 * percentile(page, 0.99));
}

void load(const std::string& binary, const fs::path& folder, const std::string& db, int clients, double seconds) {
    std::vector<std::string> extra = {"--data", "data", "--accounts-per-minute", "0", "--joins-per-minute", "0",
                                      "--hellos-per-minute", "0"};
    if (!db.empty()) extra.insert(extra.end(), {"--db", db});
    const char* name = db.empty() ? "SQLite" : "PostgreSQL";
    std::vector<double> rates, p99s, pages;
    for (int run = 1; run <= 3; ++run) {
        ServerProcess server(binary, folder, extra);
        if (server.port() <= 0) return void(std::fprintf(stderr, "server did not start\n"));
        auto result = syncLoad(server.port(), run, clients, seconds, name);
        rates.push_back(result.syncsPerSecond);
        p99s.push_back(result.p99);
        pages.push_back(result.pageP99);
    }
    std::printf("sync (%s), median of 3 runs: %.0f syncs/s, p99 %.2f ms, page GET p99 %.2f ms\n", name, median(rates),
                median(p99s), median(pages));

    ServerProcess server(binary, folder, extra);
    if (server.port() <= 0) return void(std::fprintf(stderr, "server did not start\n"));
    const int port = server.port();
    fatAccount(port, seconds, name);

    std::atomic<int64_t> hellos{0};
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            HttpClient client("127.0.0.1", port);
            while (secondsSince(start) < seconds / 2)
                if (auto answer = client.post("/api/hello", R"({"g":"zephlark","p":"web","n":0})", "text/plain");
                    answer && answer->result_int() == 204)
                    ++hellos;
        });
    for (auto& t : threads) t.join();
    std::printf("hello (%s): %d clients: %.0f hellos/s\n", name, clients, double(hellos) / secondsSince(start));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zephlark-server-bench SERVER [--probe] [--db ADDRESS] [--clients 64] [--seconds 5]\n");
        return 2;
    }
    std::string binary = fs::absolute(argv[1]).string(), db;
    bool probing = false;
    int clients = 64;
    double seconds = 5;
    for (int i = 2; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--probe") probing = true;
        else if (flag == "--db" && i + 1 < argc) db = argv[++i];
        else if (flag == "--clients" && i + 1 < argc) clients = std::max(1, std::atoi(argv[++i]));
        else if (flag == "--seconds" && i + 1 < argc) seconds = std::max(1.0, std::atof(argv[++i]));
    }
    fs::path folder = fs::temp_directory_path() / ("zl-server-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "web");
    std::ofstream(folder / "web" / "index.html") << "<!doctype html><title>bench</title>";
    if (probing) probe(binary, folder);
    else load(binary, folder, db, clients, seconds);
    fs::remove_all(folder);
    return 0;
}
