// The store the game and its seasonal layer write through. The first write the page's storage
// refuses (full, or switched off) is told once, so the player knows progress is not being kept;
// after that progress stays in memory and every later write quietly tries again. A record set
// aside because it could not be read (platform/shared_record.h) is noted, for the settings to say.
#pragma once

#include <functional>
#include <utility>

#include "platform/shared_record.h"
#include "platform/store.h"

namespace zl {

class NoticedStore : public Store {
public:
    NoticedStore(Store& inner, std::function<void()> firstRefusal)
        : inner_(inner), firstRefusal_(std::move(firstRefusal)) {}

    StoreRead get(std::string_view key) override { return inner_.get(key); }
    bool set(std::string_view key, std::string_view text) override {
        const bool stored = inner_.set(key, text);
        if (stored && key.ends_with(asideSuffix)) setAside_ = true;
        if (!stored && !told_) {
            told_ = true;
            if (firstRefusal_) firstRefusal_();
        }
        return stored;
    }
    bool remove(std::string_view key) override { return inner_.remove(key); }
    std::optional<std::vector<std::string>> keys() override { return inner_.keys(); }

    // True once after a record was set aside.
    bool takeSetAside() { return std::exchange(setAside_, false); }

private:
    Store& inner_;
    std::function<void()> firstRefusal_;
    bool told_ = false;
    bool setAside_ = false;
};

}  // namespace zl
