// The parts of recently synced accounts (inv, seasons, daily), each under the stored text it was
// read from or written as. A sync whose account row still holds that text skips reading it again,
// and one that changes none of the parts skips writing them. Any other text (another server wrote
// the row, or the transaction that wrote it was undone) is read anew, so nothing is ever taken
// from the cache that the database does not hold.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/sync.h"

namespace zl::server {

// An account's parts (its gems aside) and their text as accountDocument writes it.
struct AccountParts {
    Account account;
    std::string document;
};

class AccountCache {
public:
    explicit AccountCache(std::size_t capacity = 1024) : capacity_(capacity) {}

    // The parts `stored` holds for `player`, read now or kept from before.
    std::shared_ptr<const AccountParts> read(const std::string& player, std::string_view stored);
    // `parts` were written for `player` as their document (in a transaction that may yet be undone).
    void wrote(const std::string& player, std::shared_ptr<const AccountParts> parts);

private:
    struct Entry {
        std::string stored;
        std::shared_ptr<const AccountParts> parts;
    };
    void keep(const std::string& player, Entry entry);

    std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zl::server
