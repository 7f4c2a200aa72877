// The updater's downloads over libsoup against a local server that stalls: every download ends
// once no byte has come for the stall time, and closing the update ends its download at once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "host/gtk/http_get.h"
#include "host/updater.h"
#include "tests/unit/host/signed_fixture.h"

namespace zl::host {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A server on a free loopback port. "/manifest" gets `manifest`; "/stall-head" gets nothing;
// "/stall-body" gets the headers of a 100000-byte answer and ten bytes of it. A stalled
// connection is held until the client closes it (or 20 s pass); `closedStalls` counts those
// the client closed.
class StallingServer {
public:
    std::string manifest;
    std::atomic<int> closedStalls{0};

    StallingServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        accepting_ = std::thread([this] {
            for (int fd; (fd = accept(listener_, nullptr, nullptr)) >= 0;) connections_.emplace_back([this, fd] { serve(fd); });
        });
    }
    ~StallingServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        accepting_.join();
        for (auto& connection : connections_) connection.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void serve(int fd) {
        std::string request;
        char piece[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(fd, piece, sizeof piece, 0);
            if (n <= 0) return void(close(fd));
            request.append(piece, size_t(n));
        }
        auto reply = [fd](const std::string& text) { send(fd, text.data(), text.size(), MSG_NOSIGNAL); };
        if (request.starts_with("GET /manifest ")) {
            reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(manifest.size()) + "\r\n\r\n" + manifest);
        } else {
            if (request.starts_with("GET /stall-body ")) reply("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n0123456789");
            timeval wait{.tv_sec = 20, .tv_usec = 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            if (recv(fd, piece, sizeof piece, 0) == 0) ++closedStalls;
        }
        close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread accepting_;
    std::vector<std::thread> connections_;
};

// Runs the thread's main context until `done` or `limit`.
void runUntil(const std::function<bool()>& done, Clock::duration limit = 15s) {
    for (auto start = Clock::now(); !done() && Clock::now() - start < limit;) {
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(5ms);
    }
}

struct Soup {
    SoupSession* session = soup_session_new_with_options("proxy-resolver", nullptr, nullptr);
    ~Soup() { g_object_unref(session); }
};

TEST(Downloads, EndOnceTheyStall) {
    StallingServer server;
    Soup soup;
    for (const char* path : {"/stall-head", "/stall-body"}) {
        std::optional<HttpAnswer> answer;
        const auto start = Clock::now();
        soupGet(soup.session, server.url(path), 1 << 20, 300ms, [&](HttpAnswer a) { answer = std::move(a); });
        runUntil([&] { return answer.has_value(); });
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 0) << path;
        EXPECT_EQ(answer->error, "no data came for 300 ms") << path;
        EXPECT_LT(Clock::now() - start, 10s) << path;
    }
    runUntil([&] { return server.closedStalls == 2; });
    EXPECT_EQ(server.closedStalls, 2);
}

TEST(Downloads, ClosingTheUpdateEndsItsDownload) {
    StallingServer server;
    server.manifest = json{{"version", "0.2.5"}, {"url", server.url("/stall-body")}, {"signature", base64(signedByA)}}.dump();
    Soup soup;
    Updater updater({server.url("/manifest"), base64(keyA), "linux-x86_64", "0.2.4"},
                    [&](const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done) {
                        return soupGet(soup.session, url, maxBytes, downloadStallTime, std::move(done));
                    },
                    [](const std::string&) { return std::string("not run"); });
    std::optional<CallResult> checked, downloaded;
    updater.check([&](CallResult result) { checked = std::move(result); });
    runUntil([&] { return checked.has_value(); });
    ASSERT_TRUE(checked && checked->ok) << (checked ? checked->error : "no answer");

    updater.downloadAndInstall([&](CallResult result) { downloaded = std::move(result); });
    runUntil([] { return false; }, 300ms);  // it reaches the stalled body and waits there
    EXPECT_FALSE(downloaded);
    updater.close([](CallResult) {});
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->error, "the update was closed");
    runUntil([&] { return server.closedStalls == 1; });
    EXPECT_EQ(server.closedStalls, 1);  // the connection went with the close, long before its stall time
}

}  // namespace
}  // namespace zl::host
