// An Http that keeps every request and answers only when the test says so, oldest first, the way
// a real answer arrives later on the game's thread.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace zl::test {

class FakeHttp : public Http {
public:
    std::vector<HttpRequest> sent;  // every request, in order

    void send(const HttpRequest& request, Done done) override {
        sent.push_back(request);
        waiting_.push_back(std::move(done));
    }

    std::size_t pending() const { return waiting_.size(); }

    // Answers the oldest request still waiting; false when none waits.
    bool respond(int status, std::string body = {}) { return deliver({.status = status, .body = std::move(body)}); }
    bool fail(std::string error = "Failed to fetch") { return deliver({.failed = true, .error = std::move(error)}); }

private:
    bool deliver(const HttpResponse& response) {
        if (waiting_.empty()) return false;
        Done done = std::move(waiting_.front());
        waiting_.pop_front();
        if (done) done(response);
        return true;
    }
    std::deque<Done> waiting_;
};

}  // namespace zl::test
