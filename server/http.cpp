// The HTTP layer over Boost.Beast (see http.h): one acceptor, and per connection a session that
// reads a head, then its body within the route's limit, answers, and loops while kept alive.
// Every connection's handlers run on its own strand, so the server's threads share the work.
#include "server/http.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

#include <array>
#include <atomic>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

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

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const Routes& routes, const HttpLimits& limits, std::atomic<size_t>& open)
        : stream_(std::move(socket)), routes_(routes), limits_(limits), open_(open) {}
    ~Session() { --open_; }

    void start() { readHead(limits_.idleTime); }

private:
    void readHead(std::chrono::seconds wait) {
        parser_.emplace();
        parser_->header_limit(uint32_t(limits_.headerBytes));
        // The route's limit is set once the head is known (no body byte is parsed before).
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        // The first byte of a request may take `wait`; the rest of it must arrive in requestTime.
        stream_.expires_after(wait);
        http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, size_t) {
            self->onFirstBytes(error);
        });
    }

    void onFirstBytes(beast::error_code error) {
        if (error == http::error::need_more || (!error && !parser_->is_header_done())) {
            stream_.expires_after(limits_.requestTime);
            http::async_read_header(stream_, buffer_, *parser_,
                                    [self = shared_from_this()](beast::error_code e, size_t) { self->onHead(e); });
            return;
        }
        stream_.expires_after(limits_.requestTime);
        onHead(error);
    }

    void onHead(beast::error_code error) {
        if (error == http::error::header_limit) return answer(refusal(http::status::request_header_fields_too_large, "request head too large"));
        if (error == http::error::body_limit) return answer(refusal(http::status::payload_too_large, "body too large"));
        if (isMalformed(error)) return answer(refusal(http::status::bad_request, "malformed request"));
        if (error) return close(error);
        const auto& head = parser_->get();
        if (size_t(std::distance(head.begin(), head.end())) > limits_.headerFields)
            return answer(refusal(http::status::request_header_fields_too_large, "too many header fields"));
        size_t limit = routes_.bodyLimit(head.method(), head.target());
        if (parser_->content_length().value_or(0) > limit)
            return answer(refusal(http::status::payload_too_large, "body too large"));
        parser_->body_limit(limit);
        if (parser_->is_done()) return onRequest();
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code e, size_t) {
            if (e == http::error::body_limit) return self->answer(refusal(http::status::payload_too_large, "body too large"));
            if (e) return self->close(e);
            self->onRequest();
        });
    }

    void onRequest() {
        Request request = parser_->release();
        bool keepAlive = request.keep_alive();
        Response response;
        try {
            response = routes_.handle(request);
        } catch (const std::exception&) {
            // A fault in one answer must not take the serving thread, and the server, with it.
            response = refusal(http::status::internal_server_error, "internal error");
        }
        std::visit([&](auto& message) { message.keep_alive(keepAlive && message.keep_alive()); }, response);
        answer(std::move(response));
    }

    void answer(Response response) {
        response_ = std::move(response);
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
        stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code error, size_t) {
            if (!error) self->drain();
        });
    }

    static constexpr std::chrono::seconds lingerTime{2};
    std::array<char, 16384> scratch_;

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Response response_;
    std::optional<http::response_serializer<http::string_body>> textWriter_;
    std::optional<http::response_serializer<http::file_body>> fileWriter_;
    const Routes& routes_;
    const HttpLimits& limits_;
    std::atomic<size_t>& open_;
};

}  // namespace

struct HttpServer::Impl {
    Routes routes;
    HttpLimits limits;
    int threads;
    net::io_context io;
    tcp::acceptor acceptor{io};
    std::atomic<size_t> open{0};

    void accept() {
        acceptor.async_accept(net::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
            if (error == net::error::operation_aborted) return;
            if (!error) {
                if (++open > limits.connections) {
                    --open;  // too many at once: this one is closed unanswered
                } else {
                    socket.set_option(tcp::no_delay(true), error);
                    std::make_shared<Session>(std::move(socket), routes, limits, open)->start();
                }
            }
            accept();
        });
    }
};

HttpServer::HttpServer(Routes routes, HttpLimits limits, int threads) : impl_(std::make_unique<Impl>()) {
    impl_->routes = std::move(routes);
    impl_->limits = limits;
    impl_->threads = std::max(1, threads);
}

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
