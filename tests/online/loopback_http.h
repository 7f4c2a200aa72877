// The Http port's requests made over a real connection to a game server on 127.0.0.1.
#pragma once

#include "platform/http.h"
#include "server/http_client.h"

namespace zl::test {

// Sends request to the server on port and gives its answer, or a failure when there is none.
inline HttpResponse exchange(int port, const HttpRequest& request) {
    server::HttpClient client("127.0.0.1", port);
    server::Request out{request.method == "POST" ? server::http::verb::post : server::http::verb::get, request.url, 11};
    out.set(server::http::field::host, "127.0.0.1");
    for (auto& [name, value] : request.headers) out.set(name, value);
    out.body() = request.body;
    out.prepare_payload();
    auto answer = client.send(std::move(out));
    if (!answer) return {.failed = true, .error = "connection lost"};
    return {.status = static_cast<int>(answer->result_int()), .body = answer->body()};
}

}  // namespace zl::test
