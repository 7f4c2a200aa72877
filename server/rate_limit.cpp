// Rate limits per client address (see rate_limit.h).
#include "server/rate_limit.h"

#include <algorithm>

namespace zl::server {

// Reduces a request's addresses to one key and counts takes per key in windows of a minute. The
// forwarded address replaces the peer only when the peer is a listed proxy and the text parses;
// otherwise the peer stands.
std::string clientAddress(const boost::asio::ip::address& peer, std::string_view forwardedFor,
                          const std::vector<boost::asio::ip::address>& trustedProxies) {
    namespace ip = boost::asio::ip;
    ip::address client = peer;
    if (std::find(trustedProxies.begin(), trustedProxies.end(), peer) != trustedProxies.end()) {
        // Without a comma rfind gives npos, and npos + 1 wraps to 0: the whole header is taken.
        std::string_view last = forwardedFor.substr(forwardedFor.rfind(',') + 1);
        last.remove_prefix(std::min(last.size(), last.find_first_not_of(" \t")));
        last = last.substr(0, last.find_last_not_of(" \t") + 1);
        boost::system::error_code error;
        auto forwarded = ip::make_address(std::string(last), error);
        if (!error) client = forwarded;
    }
    if (client.is_v6() && client.to_v6().is_v4_mapped()) client = ip::make_address_v4(ip::v4_mapped, client.to_v6());
    if (client.is_v4()) return client.to_string();
    auto bytes = client.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::address_v6(bytes).to_string() + "/64";
}

bool RateLimit::take(const std::string& client, Clock::time_point now) {
    if (perMinute_ <= 0) return true;
    std::lock_guard lock(mutex_);
    // A window opens with the first take after the old one ran out, not on the clock's minute.
    if (now - minute_ >= std::chrono::minutes(1)) {
        minute_ = now;
        counts_.clear();
    }
    auto counted = counts_.find(client);
    if (counted == counts_.end()) counted = counts_.try_emplace(counts_.size() < clients_ ? client : "", 0).first;
    return ++counted->second <= perMinute_;
}

int RateLimit::retryAfter(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    // Rounded up, so 200 ms left gives 1.
    auto left = std::chrono::ceil<std::chrono::seconds>(minute_ + std::chrono::minutes(1) - now);
    return std::max(1, int(left.count()));
}

}  // namespace zl::server
