// The HTTP layer: accepts connections, reads requests within limits and hands each whole request
// to the routes. It knows no route: what a path means lives in game_server.h.
//
// What it holds against, always answering with a JSON error where it answers at all:
// - a request head over `headerBytes` or with more than `headerFields` fields (431); the
//   trailers of a chunked body count against the same two limits (431), and are dropped once
//   read, so a route only ever sees the head;
// - a chunk line (size and extensions) longer than `headerBytes` (400), a chunk size that does
//   not read (400), a body over the route's limit (413: refused from its announced length before
//   a byte of it is read, or from the first chunk size that goes past it);
// - transfer codings other than one final "chunked" (501; "chunked" repeated or not last: 400);
// - more bodies held at once than `bodyBytes` over all connections (503);
// - a client that takes longer than `requestTime` from the first byte of a request to its last
//   (the connection is closed; slow clients wait on timers, never on threads), or longer than
//   `requestTime` to send the first byte on a new connection, or `idleTime` on a kept-alive one;
// - more than `connections` open connections (new ones are closed at once);
// - no descriptor left: accepting stops until a connection closes (or, failing that, a moment
//   has passed), and a file that cannot be opened for want of one is answered 503 by the routes;
// - a request the parser cannot read (400), and Nagle's delay on small answers (TCP_NODELAY).
// - a route that has not answered within `answerTime` (its work may be waiting on a stalled
//   database): 503 with Retry-After, and its late answer is dropped.
// A connection holds at most `headerBytes` of unparsed input. An answer may take as long as the
// client keeps taking it; one that stalls for `requestTime` is dropped. Every answer of status
// 400 or more is logged in one line (method, route, status, reason), never with a body.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace zl::server {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using TextResponse = http::response<http::string_body>;
using FileResponse = http::response<http::file_body>;  // streamed from disk, never held whole
using Response = std::variant<TextResponse, FileResponse>;

struct HttpLimits {
    size_t headerBytes = 16 * 1024;
    size_t headerFields = 64;
    size_t bodyBytes = size_t(32) << 20;   // request bodies held at once, over all connections
    std::chrono::seconds requestTime{10};  // to receive one request; the longest stall in an answer
    std::chrono::seconds idleTime{30};     // between requests on a kept-alive connection
    std::chrono::seconds answerTime{10};   // for a route to answer a whole request
    size_t connections = 4096;
};

// Hands a route's answer back to its connection; callable once, from any thread.
using Respond = std::function<void(Response response)>;

struct Routes {
    // The largest body the route of this request head accepts (0: none).
    std::function<size_t(http::verb method, std::string_view target)> bodyLimit;
    // Answers a whole request from the peer's address, through `respond`. Runs on an I/O thread,
    // so it must never wait: work that may (the database) goes elsewhere and responds from there.
    std::function<void(Request request, const boost::asio::ip::address& peer, Respond respond)> handle;
    // The name of the route a target goes to, as the log shows it (never a caller's own text).
    std::function<std::string(std::string_view target)> name;
    // Where the log lines go (default: standard error).
    std::function<void(std::string_view line)> log{};
};

// A text answer with the given status, content type and body.
TextResponse textResponse(http::status status, std::string body, std::string_view contentType);

// The reason a JSON error body gives ({"error": reason}), else the status's own phrase.
std::string answerReason(const TextResponse& response);

// Raises this process's soft limit of open descriptors to its hard limit, so that the server
// may hold as many connections as the system lets it. Gives the limit now in force.
size_t raiseOpenFileLimit();

class HttpServer {
public:
    HttpServer(Routes routes, HttpLimits limits, int threads);
    ~HttpServer();

    // Listens on host:port (port 0: a free one). Gives the port, or -1 with `error` filled, also
    // when another process already listens there.
    int bind(const std::string& host, int port, std::string& error);
    // Serves on the server's threads until stop(); returns when they have all ended.
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zl::server
