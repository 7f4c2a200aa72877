// A blocking HTTP/1.1 client on one kept-alive connection: what the tests and the server
// benchmark speak to the server with. Not used by the server itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/http.h"

namespace zl::server {

class HttpClient {
public:
    HttpClient(std::string host, int port);
    ~HttpClient();
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    // Sends a request and reads its answer; nullopt when the connection failed or was closed
    // (the next request connects afresh).
    std::optional<TextResponse> send(Request request);
    std::optional<TextResponse> get(std::string_view target);
    std::optional<TextResponse> post(std::string_view target, std::string body,
                                     std::string_view contentType = "application/json");

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zl::server
