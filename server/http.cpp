// The HTTP layer over Boost.Beast (see http.h): one acceptor, and per connection a session that
// reads a head, then its body within the route's limit, answers, and loops while kept alive.
// Every connection's handlers run on its own strand, so the server's threads share the work.
#include "server/http.h"

#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cctype>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "protocol/sync.h"
#include "server/sync.h"

namespace zl::server {
namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

TextResponse textResponse(http::status status, std::string body, std::string_view contentType) {
    TextResponse response{status, 11};
    response.set(http::field::content_type, contentType);
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

std::string answerReason(const TextResponse& response) {
    if (response[http::field::content_type] == "application/json")
        if (auto refusal = protocol::decodeRefusal(response.result_int(), response.body()); refusal && !refusal->error.empty())
            return refusal->error;
    return std::string(http::obsolete_reason(response.result()));
}

size_t raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised{limit.rlim_max, limit.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return size_t(limit.rlim_cur);
}

namespace {

TextResponse refusal(http::status status, std::string_view reason) {
    TextResponse response = textResponse(status, errorBody(reason), "application/json");
    response.keep_alive(false);
    return response;
}

// A request the parser could not read (as against one cut off, or a client gone quiet).
bool isMalformed(beast::error_code error) {
    return error && error.category() == make_error_code(http::error::bad_method).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

// Whether unparsed input of a chunked body is its last chunk's line with the trailers after it
// (the parser keeps that line until the trailers are complete): "\r\n"?, zeros, more, "\r\n".
bool inTrailers(std::string_view input) {
    if (input.starts_with("\r\n")) input.remove_prefix(2);
    size_t zeros = input.find_first_not_of('0');
    if (zeros == 0 || zeros == std::string_view::npos || std::isxdigit(uint8_t(input[zeros]))) return false;
    return input.find("\r\n") != std::string_view::npos;
}

// Why a request's transfer codings cannot be read, if they cannot: only "chunked", once and
// last, is understood. None when the request has none.
std::optional<TextResponse> transferCodingRefusal(const Request& head) {
    std::vector<std::string_view> codings;
    bool named = false;
    auto [field, last] = head.equal_range(http::field::transfer_encoding);
    for (; field != last; ++field) {
        named = true;
        for (auto coding : http::token_list(field->value())) codings.push_back(coding);
    }
    if (!named) return std::nullopt;
    auto chunked = [](std::string_view coding) { return beast::iequals(coding, "chunked"); };
    for (auto coding : codings)
        if (!chunked(coding)) return refusal(http::status::not_implemented, "transfer coding not supported");
    if (codings.size() != 1) return refusal(http::status::bad_request, "malformed transfer coding");
    return std::nullopt;
}

// Bytes of request bodies held at once over all connections.
class BodyBudget {
public:
    explicit BodyBudget(size_t limit) : limit_(limit) {}
    bool take(size_t bytes) {
        size_t held = held_.load();
        do {
            if (bytes > limit_ - held) return false;
        } while (!held_.compare_exchange_weak(held, held + bytes));
        return true;
    }
    void give(size_t bytes) { held_ -= bytes; }

private:
    const size_t limit_;
    std::atomic<size_t> held_{0};
};

// What the connections of one server share.
struct Shared {
    Routes routes;
    HttpLimits limits;
    std::atomic<size_t> open{0};
    BodyBudget bodies{limits.bodyBytes};
    std::function<void()> closed;  // a connection ended: its descriptor is free again
};

// The error a chunk header sets when the server holds too much body already.
const beast::error_code overBudget = make_error_code(net::error::no_buffer_space);

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Shared& shared)
        : stream_(std::move(socket)), buffer_(shared.limits.headerBytes), shared_(shared), limits_(shared.limits) {
        beast::error_code ignored;
        peer_ = stream_.socket().remote_endpoint(ignored).address();
    }
    ~Session() {
        releaseBody();
        --shared_.open;
        beast::error_code ignored;
        stream_.socket().close(ignored);  // before accepting may take up again
        if (shared_.closed) shared_.closed();
    }

    void start() { readHead(limits_.requestTime); }

private:
    // Waits up to `wait` for a request's first byte; the whole request must then arrive within
    // requestTime.
    void readHead(std::chrono::seconds wait) {
        method_ = route_ = "-";
        parser_.emplace();
        parser_->header_limit(uint32_t(limits_.headerBytes));
        // The route's limit is set once the head is known (no body byte is parsed before).
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        parser_->on_chunk_header(onChunk_);
        if (buffer_.size() > 0) return readRest();  // the next request came along with the last
        stream_.expires_after(wait);
        // A small first read: an idle connection holds little memory.
        auto space = buffer_.prepare(std::min<size_t>(1024, buffer_.max_size()));
        stream_.async_read_some(space, [self = shared_from_this()](beast::error_code error, size_t n) {
            self->buffer_.commit(n);
            if (error) return self->close(error);
            self->readRest();
        });
    }

    void readRest() {
        stream_.expires_after(limits_.requestTime);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code error, size_t) { self->onHead(error); });
    }

    void onHead(beast::error_code error) {
        if (error) return fail(error);
        const auto& head = parser_->get();
        method_ = head.method() == http::verb::unknown ? "other" : std::string(head.method_string());
        route_ = routes().name ? routes().name(head.target()) : "-";
        headFields_ = size_t(std::distance(head.begin(), head.end()));
        if (headFields_ > limits_.headerFields)
            return answer(refusal(http::status::request_header_fields_too_large, "too many header fields"));
        if (auto refused = transferCodingRefusal(head)) return answer(std::move(*refused));
        size_t limit = routes().bodyLimit(head.method(), head.target());
        size_t announced = size_t(parser_->content_length().value_or(0));
        if (announced > limit) return answer(refusal(http::status::payload_too_large, "body too large"));
        if (!takeBody(announced)) return fail(overBudget);
        parser_->body_limit(limit);
        if (parser_->is_done()) return onRequest();
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code e, size_t) {
            if (e) return self->fail(e);
            self->onRequest();
        });
    }

    // A read that ended in an error: answered when the request is at fault, else closed.
    void fail(beast::error_code error) {
        using s = http::status;
        if (error == http::error::header_limit) return answer(refusal(s::request_header_fields_too_large, "request head too large"));
        if (error == http::error::body_limit) return answer(refusal(s::payload_too_large, "body too large"));
        if (error == overBudget) return answer(refusal(s::service_unavailable, "server busy, try again"));
        if (error == http::error::buffer_overflow) {
            if (!parser_->is_header_done()) return answer(refusal(s::request_header_fields_too_large, "request head too large"));
            std::string_view input(static_cast<const char*>(buffer_.data().data()), buffer_.size());
            if (inTrailers(input)) return answer(refusal(s::request_header_fields_too_large, "trailers too large"));
            return answer(refusal(s::bad_request, "chunk line too long"));
        }
        if (isMalformed(error)) return answer(refusal(s::bad_request, "malformed request"));
        close(error);
    }

    void onRequest() {
        Request request = parser_->release();
        // Trailers count against the head's field limit, and go before a route could mistake
        // one of them for a field of the head.
        if (size_t(std::distance(request.begin(), request.end())) > limits_.headerFields)
            return answer(refusal(http::status::request_header_fields_too_large, "too many trailer fields"));
        for (auto field = std::next(request.begin(), std::ptrdiff_t(headFields_)); field != request.end();)
            field = request.erase(field);
        const bool keepAlive = request.keep_alive();
        const uint64_t turn = ++turn_;
        pending_ = turn;
        // The route answers through `respond`, now or from another thread; whichever of it and
        // the answer timer comes first on this connection's strand is sent.
        Respond respond = [self = shared_from_this(), turn, keepAlive](Response response) {
            auto held = std::make_shared<Response>(std::move(response));
            net::post(self->stream_.get_executor(),
                      [self, turn, keepAlive, held] { self->onAnswer(turn, keepAlive, std::move(*held)); });
        };
        answerTimer_.expires_after(limits_.answerTime);
        answerTimer_.async_wait([self = shared_from_this(), turn, keepAlive](beast::error_code error) {
            if (error) return;
            TextResponse late = textResponse(http::status::service_unavailable, errorBody("server busy, try again"),
                                             "application/json");
            late.set(http::field::retry_after, "2");
            self->onAnswer(turn, keepAlive, std::move(late));
        });
        try {
            routes().handle(std::move(request), peer_, respond);
        } catch (const std::exception&) {
            // A fault in one answer must not take the serving thread, and the server, with it.
            respond(refusal(http::status::internal_server_error, "internal error"));
        }
    }

    // The route's answer, or the timer's 503; anything for an earlier request, or after either of
    // those two, is dropped.
    void onAnswer(uint64_t turn, bool keepAlive, Response response) {
        if (turn != pending_) return;
        pending_ = 0;
        answerTimer_.cancel();
        releaseBody();
        std::visit([&](auto& message) { message.keep_alive(keepAlive && message.keep_alive()); }, response);
        answer(std::move(response));
    }

    bool takeBody(size_t bytes) {
        if (!shared_.bodies.take(bytes)) return false;
        bodyBytes_ += bytes;
        return true;
    }
    void releaseBody() {
        shared_.bodies.give(bodyBytes_);
        bodyBytes_ = 0;
    }

    void answer(Response response) {
        response_ = std::move(response);
        logRefusal();
        if (auto* text = std::get_if<TextResponse>(&response_)) writeNext(textWriter_.emplace(*text));
        else writeNext(fileWriter_.emplace(std::get<FileResponse>(response_)));
    }

    // Writes the answer piece by piece. Each piece re-arms the deadline: a large file may take
    // long over a slow line, but a client that stops taking it is dropped.
    template <typename Writer>
    void writeNext(Writer& writer) {
        stream_.expires_after(limits_.requestTime);
        http::async_write_some(stream_, writer, [self = shared_from_this(), &writer](beast::error_code error, size_t) {
            if (error || writer.is_done()) return self->onWritten(error);
            self->writeNext(writer);
        });
    }

    void onWritten(beast::error_code error) {
        bool keepAlive = std::visit([](auto& message) { return message.keep_alive(); }, response_);
        textWriter_.reset();
        fileWriter_.reset();
        response_ = TextResponse{};  // closes a served file now rather than with the connection
        releaseBody();               // a refused body's share, taken before it was refused
        if (error || !keepAlive) return close(error);
        readHead(limits_.idleTime);
    }

    // Ends the connection after the answer. What the client still sends is read and dropped for
    // a moment: closing with unread bytes would reset the connection and could lose the answer
    // (a refused body is typically still on its way).
    void close(beast::error_code error) {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        if (error) return;
        stream_.expires_after(lingerTime);
        drain();
    }

    void drain() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(buffer_.max_size()), [self = shared_from_this()](beast::error_code error, size_t) {
            if (!error) self->drain();
        });
    }

    const Routes& routes() const { return shared_.routes; }

    // One line per answer of status 400 or more: never a body, a key or the caller's path.
    void logRefusal() const {
        int status = std::visit([](auto& message) { return int(message.result_int()); }, response_);
        if (status < 400) return;
        auto* text = std::get_if<TextResponse>(&response_);
        std::string line = method_ + " " + route_ + " " + std::to_string(status) + " " +
                           (text ? answerReason(*text) : std::string(http::obsolete_reason(http::status(status))));
        if (routes().log) routes().log(line);
        else std::fprintf(stderr, "zephlark-server: %s\n", line.c_str());
    }

    static constexpr std::chrono::seconds lingerTime{2};

    beast::tcp_stream stream_;
    net::steady_timer answerTimer_{stream_.get_executor()};
    boost::asio::ip::address peer_;
    uint64_t turn_ = 0;     // requests handed to the routes on this connection
    uint64_t pending_ = 0;  // the one whose answer is awaited (0: none)
    std::string method_ = "-", route_ = "-";  // of the request being answered, for the log
    beast::flat_buffer buffer_;  // unparsed input, at most headerBytes of it
    std::optional<http::request_parser<http::string_body>> parser_;
    size_t headFields_ = 0;
    size_t bodyBytes_ = 0;  // this request's share of the body budget
    // A chunked body takes its share of the budget chunk by chunk.
    std::function<void(std::uint64_t, std::string_view, beast::error_code&)> onChunk_ =
        [this](std::uint64_t size, std::string_view, beast::error_code& error) {
            if (!takeBody(size_t(size))) error = overBudget;
        };
    Response response_;
    std::optional<http::response_serializer<http::string_body>> textWriter_;
    std::optional<http::response_serializer<http::file_body>> fileWriter_;
    Shared& shared_;
    const HttpLimits& limits_;
};

}  // namespace

struct HttpServer::Impl {
    Shared shared;
    int threads;
    net::io_context io;
    tcp::acceptor acceptor{io};
    // While no descriptor is left, accepting waits for a connection to close, or for this timer
    // (a descriptor may also free elsewhere).
    net::steady_timer retry{io};
    std::atomic<bool> paused{false};

    Impl(Routes routes, HttpLimits limits, int threads)
        : shared{.routes = std::move(routes), .limits = limits, .closed = [this] { resume(); }}, threads(threads) {}
    ~Impl() {
        shared.closed = nullptr;  // connections the io context still holds end with it
        // The routes go first: work they still hold for a connection ends while its io context is there.
        shared.routes = {};
    }

    void accept() {
        acceptor.async_accept(net::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
            if (error == net::error::operation_aborted) return;
            if (error == net::error::no_descriptors || error == boost::system::errc::too_many_files_open_in_system ||
                error == net::error::no_buffer_space || error == net::error::no_memory)
                return pause();
            if (!error) {
                if (++shared.open > shared.limits.connections) {
                    --shared.open;  // too many at once: this one is closed unanswered
                } else {
                    socket.set_option(tcp::no_delay(true), error);
                    std::make_shared<Session>(std::move(socket), shared)->start();
                }
            }
            accept();
        });
    }

    void pause() {
        retry.expires_after(std::chrono::milliseconds(500));
        retry.async_wait([this](beast::error_code error) {
            if (!error) resume();
        });
        paused = true;  // only now: a closing connection may resume at once
    }

    // Only the first of a closing connection and the timer takes accepting up again.
    void resume() {
        if (paused.exchange(false)) accept();
    }
};

HttpServer::HttpServer(Routes routes, HttpLimits limits, int threads)
    : impl_(std::make_unique<Impl>(std::move(routes), limits, std::max(1, threads))) {}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind(const std::string& host, int port, std::string& error) {
    beast::error_code code;
    auto address = net::ip::make_address(host, code);
    if (code) {
        error = "not an IP address: " + host;
        return -1;
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), code);
    // Address reuse lets a restarted server take its port back from connections still closing;
    // on Linux it never lets two processes listen on one port (port reuse, never asked for, would).
    if (!code) acceptor.set_option(tcp::acceptor::reuse_address(true), code);
    if (!code) acceptor.bind(endpoint, code);
    if (!code) acceptor.listen(net::socket_base::max_listen_connections, code);
    if (code) {
        error = code == net::error::address_in_use ? "another program already listens on " + host + ":" + std::to_string(port)
                                                   : code.message();
        acceptor.close(code);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

void HttpServer::run() {
    impl_->accept();
    std::vector<std::thread> others;
    for (int i = 1; i < impl_->threads; ++i) others.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (auto& thread : others) thread.join();
}

void HttpServer::stop() { impl_->io.stop(); }

}  // namespace zl::server
