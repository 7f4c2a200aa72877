/*
 * Looks up and stores entries under one mutex, but parses a missed row outside it, so two threads
 * may read the same text at once and the later one simply replaces the entry. Parts are shared and
 * const, so a caller can keep them after eviction.
 */
#include "server/account_cache.h"

namespace zl::server {

std::shared_ptr<const AccountParts> AccountCache::read(const std::string& player, std::string_view stored) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(player); it != entries_.end() && it->second.stored == stored)
            return it->second.parts;
    }
    auto parts = std::make_shared<AccountParts>();
    parts->account = readAccountDocument(0, stored);
    parts->document = accountDocument(parts->account);
    keep(player, {std::string(stored), parts});
    return parts;
}

void AccountCache::wrote(const std::string& player, std::shared_ptr<const AccountParts> parts) {
    std::string stored = parts->document;
    keep(player, {std::move(stored), std::move(parts)});
}

void AccountCache::keep(const std::string& player, Entry entry) {
    std::lock_guard lock(mutex_);
    // Evicts whichever entry the map yields first, not the oldest; replacing a known player's
    // entry evicts nothing.
    if (entries_.size() >= capacity_ && !entries_.contains(player)) entries_.erase(entries_.begin());
    entries_.insert_or_assign(player, std::move(entry));
}

}  // namespace zl::server
