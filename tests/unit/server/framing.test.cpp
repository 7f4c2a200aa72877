// Every part of a request is bounded, on a live loopback socket: trailers, chunk lines and sizes,
// transfer codings, the bodies held at once and the time a request head may take. Each refusal
// is a JSON error, changes nothing, and leaves the server serving.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/loopback.h"
#include "tests/unit/server/live_server.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Named: the server's test files compile together in one batch, and the API tests' helpers have
// the same names.
namespace framing {

const std::string key = "qk_0123456789abcdefghjk";

std::string syncBody(int64_t seq, int64_t delta) {
    return json{{"game", "zephlark"}, {"player", key}, {"device", "device000001"}, {"delta", delta}, {"seq", seq}}.dump();
}

// The account's balance as a fresh device sees it (a zero sync changes nothing).
int64_t balance(zl::test::LiveServer& live) {
    static int checks = 0;
    char device[32];
    std::snprintf(device, sizeof device, "check%07d", ++checks);
    auto answer = live.client().post("/api/sync", json{{"game", "zephlark"}, {"player", key}, {"device", device},
                                                       {"delta", 0}, {"seq", 1}}.dump());
    return answer && answer->result_int() == 200 ? json::parse(answer->body())["gems"].get<int64_t>() : -1;
}

std::string hex(size_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", n);
    return text;
}

// A sync request with the given transfer codings: `body` as one chunk, then `tail`.
std::string chunked(const std::string& body, const std::string& tail, const std::string& codings = "chunked") {
    return "POST /api/sync HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: " + codings +
           "\r\n\r\n" + hex(body.size()) + "\r\n" + body + "\r\n" + tail;
}

struct Answer {
    int status = 0;  // 0: none came
    std::string body;
};

// Sends the bytes as one client would, then reads the answer until the server closes (every
// request here asks it to, or is refused).
Answer exchange(int port, const std::string& request) {
    int fd = zl::test::connectLoopback(port);
    timeval wait{.tv_sec = 10, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server answered and stopped reading: the answer is waiting
        sent += size_t(n);
    }
    std::string text;
    char piece[4096];
    for (ssize_t n; (n = recv(fd, piece, sizeof piece, 0)) > 0;) text.append(piece, size_t(n));
    close(fd);
    Answer answer;
    size_t end = text.find("\r\n\r\n");
    if (text.starts_with("HTTP/1.1 ") && end != std::string::npos) {
        answer.status = std::atoi(text.c_str() + 9);
        answer.body = text.substr(end + 4);
    }
    return answer;
}

TEST(Framing, EveryOversizedOrUnreadablePartIsRefusedWithAJsonErrorAndChangesNothing) {
    zl::test::LiveServer live;
    auto limits = zl::test::LiveServer::testLimits();
    limits.bodyBytes = 64 * 1024;
    ASSERT_GT(live.start({}, limits), 0);

    // A chunked sync with a trailer within the limits is taken (the trailer is not the head's).
    Answer taken = exchange(live.port(), chunked(syncBody(1, 100), "0\r\nX-Trailer: v\r\n\r\n"));
    ASSERT_EQ(taken.status, 200) << taken.body;
    ASSERT_EQ(balance(live), 100);

    const std::string body = syncBody(2, 50);  // would add 50 gems if it ever got through
    std::string manyTrailers = "0\r\n";
    for (int i = 0; i < 100; ++i) manyTrailers += "X-T" + std::to_string(i) + ": v\r\n";
    const std::string endless(64 * 1024, 'a');
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"endless trailer", chunked(body, "0\r\nX-T: " + endless), 431},
        {"too many trailers", chunked(body, manyTrailers + "\r\n"), 431},
        {"endless chunk extension", chunked(body, "1;e=" + endless), 400},
        {"a chunk past the body limit", chunked(body, hex(zl::server::syncBodyLimit) + "\r\n"), 413},
        {"a chunk size of 2^64 - 1", chunked(body, "ffffffffffffffff\r\n"), 413},
        {"a chunk size past 64 bits", chunked(body, "fffffffffffffffffffff\r\n"), 400},
        {"a chunk size that is no number", chunked(body, "zz\r\n"), 400},
        {"gzip under chunked", chunked(body, "0\r\n\r\n", "gzip, chunked"), 501},
        {"gzip alone", chunked(body, "0\r\n\r\n", "gzip"), 501},
        {"chunked twice", chunked(body, "0\r\n\r\n", "chunked, chunked"), 400},
        {"chunked and a length", "POST /api/sync HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", 400},
        {"a length past the limit", "POST /api/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 9999999\r\n\r\n", 413},
        // Within the route's limit, past what the server holds for all bodies at once.
        {"a length past the body budget", "POST /api/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n", 503},
        {"chunks past the body budget", chunked(body, hex(40000) + "\r\n" + std::string(40000, ' ') + "\r\n" + hex(40000) + "\r\n"), 503},
    };
    for (const Case& c : cases) {
        Answer answer = exchange(live.port(), c.request);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_TRUE(json::parse(answer.body, nullptr, false).contains("error")) << c.what << ": " << answer.body;
    }

    // The budget holds over connections: one parked body leaves too little for another.
    int parked = zl::test::connectLoopback(live.port());
    std::string head = "POST /api/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 60000\r\n\r\n{";
    send(parked, head.data(), head.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string small = body + std::string(10000, ' ');
    std::string post = "POST /api/sync HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(small.size()) + "\r\n\r\n" + small;
    EXPECT_EQ(exchange(live.port(), post).status, 503);
    close(parked);

    EXPECT_EQ(balance(live), 100);
    // Still serving, with the whole budget back once the parked body's connection is gone.
    Answer later;
    for (int attempt = 0; attempt < 50 && later.status != 200; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        later = exchange(live.port(), post);
    }
    EXPECT_EQ(later.status, 200) << later.body;
    EXPECT_EQ(balance(live), 150);
}

TEST(Framing, ARequestHeadMustArriveWithinTheRequestTime) {
    zl::test::LiveServer live;
    auto limits = zl::test::LiveServer::testLimits();
    limits.requestTime = std::chrono::seconds(1);
    limits.idleTime = std::chrono::seconds(30);  // the head's time is not the idle time
    ASSERT_GT(live.start({}, limits), 0);
    int fd = zl::test::connectLoopback(live.port());
    const std::string head = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a');
    const auto start = Clock::now();
    bool closed = false;
    for (char byte : head) {  // a byte every 50 ms: the head would take 10 s
        if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
            closed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(fd);
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
}

}  // namespace framing
