// Rate limits per client address, and which address a request counts against. A client is its
// TCP peer, or, behind a proxy the server is told to trust, the last hop the proxy added to
// X-Forwarded-For (the one address the proxy itself saw; earlier hops are the client's own
// word). IPv6 clients count per /64, the block one subscriber usually holds.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zl::server {

// The key a request's client is counted under: an IPv4 address, or an IPv6 /64 ("2001:db8:1:2::/64").
std::string clientAddress(const boost::asio::ip::address& peer, std::string_view forwardedFor,
                          const std::vector<boost::asio::ip::address>& trustedProxies);

// At most `perMinute` takes per client in each minute (0: no limit). Counts are kept for the
// current minute only and for at most `clients` clients in it: past them, the clients not counted
// yet share one count, so a flood from many addresses neither grows the table nor goes unlimited.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimit(int perMinute, std::size_t clients = 65536) : perMinute_(perMinute), clients_(clients) {}

    // Counts one for the client; false when it is over its limit this minute.
    bool take(const std::string& client, Clock::time_point now = Clock::now());
    // Whole seconds until the next minute starts counting afresh (at least 1): the Retry-After.
    int retryAfter(Clock::time_point now = Clock::now()) const;

private:
    const int perMinute_;
    const std::size_t clients_;
    mutable std::mutex mutex_;
    Clock::time_point minute_{};
    std::unordered_map<std::string, int> counts_;
};

}  // namespace zl::server
