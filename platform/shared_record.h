// A record kept whole under one store key that more than one page of the origin may change (the
// game open in two tabs), and the rule that nothing stored is overwritten unseen.
// Every change is a read-modify-write in one task: takeIn first (what another page stored since
// this one last read or wrote replaces the record in memory), then the change, then write. The
// page's storage event calls takeIn as well, so a page shows what the other earned.
// A stored text that cannot be read is kept aside under "<key>.bad" (one copy, the newest) before
// the defaults or anything else is written over it. No record's own rules live here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/store.h"

namespace zl {

inline constexpr std::string_view asideSuffix = ".bad";

// Keeps text under key + asideSuffix, replacing an older copy; false when the store refused it.
inline bool keepAside(Store& store, std::string_view key, std::string_view text) {
    return store.set(std::string(key) + std::string(asideSuffix), text);
}

template <typename Record>
class SharedRecord {
public:
    using Read = std::optional<Record> (*)(std::string_view text);  // none: the text cannot be read
    using Text = std::string (*)(const Record& record);

    SharedRecord(Store& store, std::string_view key, Record& record, Read read, Text text)
        : store_(store), key_(key), record_(record), read_(read), text_(text) {}
    SharedRecord(const SharedRecord&) = delete;  // it belongs to its record
    SharedRecord& operator=(const SharedRecord&) = delete;

    // The record becomes the stored one, or the defaults when there is none or it cannot be read.
    void load() {
        record_ = Record{};
        takeIn();
    }

    // True when the record changed. While the store holds less than this page (a write it refused),
    // nothing is taken: this page's record is the newer, and its next write stores it.
    bool takeIn() {
        if (behind_) return false;
        StoreRead read = store_.get(key_);
        if (read.status != StoreStatus::ok || read.text == known_) return false;
        known_ = std::move(read.text);
        if (known_.empty()) return false;
        std::optional<Record> stored = read_(known_);
        if (!stored) {
            keepAside(store_, key_, known_);
            return false;
        }
        record_ = std::move(*stored);
        return true;
    }

    // Writes the whole record; false when the store refused it.
    bool write() {
        std::string text = text_(record_);
        behind_ = !store_.set(key_, text);
        if (!behind_) known_ = std::move(text);
        return !behind_;
    }

private:
    Store& store_;
    std::string key_;
    Record& record_;
    Read read_;
    Text text_;
    std::string known_;    // the stored text this page last read or wrote
    bool behind_ = false;  // the last write was refused
};

}  // namespace zl
