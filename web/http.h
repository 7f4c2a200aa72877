// The network and the cryptographic random source in the page (see web/http.js):
//   WebHttp: fetch, with cache "no-store", keepalive and mode "no-cors" as the request asks;
//   WebRandomBytes: crypto.getRandomValues.
// fetch answers later; the answer comes back through zl_http_done, never during send().
// Not implemented: streaming bodies, aborting a request, binary bodies (texts only).
#pragma once

#include "platform/http.h"
#include "platform/random_bytes.h"

namespace zl {

class WebHttp final : public Http {
public:
    void send(const HttpRequest& request, Done done) override;
};

class WebRandomBytes final : public RandomBytes {
public:
    void fill(std::uint8_t* out, std::size_t count) override;
};

}  // namespace zl
