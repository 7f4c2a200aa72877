// An in-memory Store for tests, with switches that make reads or writes fail.
#pragma once

#include <map>
#include <string>

#include "platform/store.h"

namespace zl::test {

class MemoryStore : public Store {
public:
    std::map<std::string, std::string, std::less<>> items;
    bool failReads = false;   // get and keys fail
    bool failWrites = false;  // set and remove fail
    int writes = 0;           // successful set calls

    StoreRead get(std::string_view key) override {
        if (failReads) return {StoreStatus::failed, {}};
        auto it = items.find(key);
        if (it == items.end()) return {StoreStatus::missing, {}};
        return {StoreStatus::ok, it->second};
    }
    bool set(std::string_view key, std::string_view text) override {
        if (failWrites) return false;
        items.insert_or_assign(std::string(key), std::string(text));
        ++writes;
        return true;
    }
    bool remove(std::string_view key) override {
        if (failWrites) return false;
        if (auto it = items.find(key); it != items.end()) items.erase(it);
        return true;
    }
    std::optional<std::vector<std::string>> keys() override {
        if (failReads) return std::nullopt;
        std::vector<std::string> out;
        for (auto& [key, text] : items) out.push_back(key);
        return out;
    }
};

}  // namespace zl::test
