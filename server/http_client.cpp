// The blocking client (see http_client.h) over Beast's synchronous calls.
#include "server/http_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

namespace zl::server {
namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

// At most one connection, opened by the first send and kept for later ones.
struct HttpClient::Impl {
    std::string host;
    int port;
    net::io_context io;
    // Empty means the next send connects anew. Declared after io so that it is destroyed before
    // the context it uses.
    std::optional<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
};

HttpClient::HttpClient(std::string host, int port) : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
    impl_->port = port;
}

HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

std::optional<TextResponse> HttpClient::send(Request request) {
    auto& c = *impl_;
    beast::error_code error;
    if (!c.stream) {
        c.stream.emplace(c.io);
        // Bytes left over from a dropped connection would be read as the start of the next answer.
        c.buffer.clear();
        // The host must be an IP literal: no name is looked up, and make_address throws on
        // anything else.
        c.stream->socket().connect(tcp::endpoint(net::ip::make_address(c.host), static_cast<unsigned short>(c.port)), error);
        if (!error) c.stream->socket().set_option(tcp::no_delay(true), error);
        if (error) {
            c.stream.reset();
            return std::nullopt;
        }
    }
    request.set(http::field::host, c.host + ":" + std::to_string(c.port));
    request.prepare_payload();
    http::write(*c.stream, request, error);
    http::response_parser<http::string_body> parser;
    parser.body_limit(256 * 1024 * 1024);
    // An answer to HEAD may announce a Content-Length but carries no body; without this the read
    // would wait for it.
    if (request.method() == http::verb::head) parser.skip(true);
    if (!error) http::read(*c.stream, c.buffer, parser, error);
    // Also reached when the server has meanwhile closed a kept connection: nothing is retried
    // here, but the next send reconnects.
    if (error) {
        c.stream.reset();
        return std::nullopt;
    }
    TextResponse response = parser.release();
    if (!response.keep_alive()) c.stream.reset();
    return response;
}

std::optional<TextResponse> HttpClient::get(std::string_view target) {
    return send(Request{http::verb::get, target, 11});
}

std::optional<TextResponse> HttpClient::post(std::string_view target, std::string body, std::string_view contentType) {
    Request request{http::verb::post, target, 11};
    request.set(http::field::content_type, contentType);
    request.body() = std::move(body);
    return send(std::move(request));
}

}  // namespace zl::server
