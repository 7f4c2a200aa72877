// The Store port in the page: the browser's localStorage.
// Implements get, set, remove and keys; a storage that is missing, full or forbidden
// (private modes, blocked cookies) makes the call fail instead of throwing.
#pragma once

#include "platform/store.h"

namespace zl {

class WebStore : public Store {
public:
    StoreRead get(std::string_view key) override;
    bool set(std::string_view key, std::string_view text) override;
    bool remove(std::string_view key) override;
    std::optional<std::vector<std::string>> keys() override;
};

}  // namespace zl
