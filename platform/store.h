// The Store port: a persistent key-value store of texts (the page's local storage).
// Every call can fail and says so; callers decide what a failure means (usually: keep
// what is in memory and try again on the next write). No game rule lives here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

enum class StoreStatus { ok, missing, failed };

struct StoreRead {
    StoreStatus status = StoreStatus::missing;
    std::string text;  // the stored text when status is ok
};

class Store {
public:
    virtual ~Store() = default;
    virtual StoreRead get(std::string_view key) = 0;
    virtual bool set(std::string_view key, std::string_view text) = 0;  // false: not stored
    virtual bool remove(std::string_view key) = 0;                       // false: failed
    virtual std::optional<std::vector<std::string>> keys() = 0;          // nullopt: failed
};

}  // namespace zl
