// WebHttp and WebRandomBytes: requests forwarded to web/http.js, and fetch's later answers handed
// to whoever asked.
#include "web/http.h"

#include <emscripten/emscripten.h>

#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "web/text.h"

namespace {

std::map<int, zl::Http::Done> waiting;  // requests fetch has not answered yet, by id
int lastRequest = 0;

// Option bits of zl_http_send.
constexpr int noStoreBit = 1, keepaliveBit = 2, noCorsBit = 4;

}  // namespace

extern "C" {
// headers: a JSON list of [name, value] pairs.
void zl_http_send(int request, const char* method, int methodLength, const char* url, int urlLength,
                  const char* headers, int headersLength, const char* body, int bodyLength, int options);
void zl_random_fill(std::uint8_t* out, int count);

// fetch's answer: a status and the body's text, or status -1 and the failure's message.
// The texts are buffers the game takes over.
EMSCRIPTEN_KEEPALIVE void zl_http_done(int request, int status, char* body, int bodyLength, char* error,
                                       int errorLength) {
    zl::HttpResponse response;
    response.body = zl::adoptText(body, bodyLength);
    response.error = zl::adoptText(error, errorLength);
    response.failed = status < 0;
    response.status = status < 0 ? 0 : status;
    auto it = waiting.find(request);
    if (it == waiting.end()) return;
    auto done = std::move(it->second);
    waiting.erase(it);
    if (done) done(response);
}
}

namespace zl {

void WebHttp::send(const HttpRequest& request, Done done) {
    waiting[++lastRequest] = std::move(done);
    nlohmann::ordered_json headers = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) headers.push_back({name, value});
    const std::string headerText = headers.dump();
    const int options = (request.noStore ? noStoreBit : 0) | (request.keepalive ? keepaliveBit : 0) |
                        (request.noCors ? noCorsBit : 0);
    zl_http_send(lastRequest, request.method.data(), byteLength(request.method), request.url.data(),
                 byteLength(request.url), headerText.data(), byteLength(headerText), request.body.data(),
                 byteLength(request.body), options);
}

void WebRandomBytes::fill(std::uint8_t* out, std::size_t count) { zl_random_fill(out, static_cast<int>(count)); }

}  // namespace zl
