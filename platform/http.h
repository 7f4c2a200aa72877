// The Http port: one asynchronous request (the page's fetch). The answer arrives later, on the
// game's one thread, never while send() runs. A status the server sent, even 404 or 500, is an
// answer; only a request that got none (no network, refused, blocked) is a failure.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zl {

struct HttpRequest {
    std::string method = "GET";
    std::string url;  // absolute, or a path on the page's own origin
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};     // sent when not empty
    bool noStore = false;    // bypass every cache
    bool keepalive = false;  // may finish after the page has closed
    bool noCors = false;     // cross-origin without reading the answer (status 0, empty body)
};

struct HttpResponse {
    bool failed = false;  // no answer at all; status and body are then meaningless
    std::string error{};  // the platform's reason for a failure
    int status = 0;
    std::string body{};
    bool success() const { return !failed && status >= 200 && status < 300; }
};

class Http {
public:
    using Done = std::function<void(const HttpResponse& response)>;

    virtual ~Http() = default;
    virtual void send(const HttpRequest& request, Done done) = 0;
};

}  // namespace zl
