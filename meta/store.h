// MetaStore: the seasonal layer's persisted record for one game (gems, owned looks, what is put
// on, the effect choice, the daily gift, per-season points and claims, and the bookkeeping of the
// synchronisation), stored as JSON under "quolma.qm.<game>", and the operations that pay out,
// sell, put on, add points and hand out the daily gift. Every change is written at once.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/catalogue.h"
#include "protocol/sync.h"
#include "platform/shared_record.h"
#include "platform/store.h"

namespace zl {

inline constexpr std::string_view metaKeyPrefix = "quolma.qm.";
std::string metaKey(std::string_view game);  // "quolma.qm.zephlark"

// Progress of one occurrence of a season (its key: "winter-2026"): points earned and the tiers
// whose free and premium rewards were claimed, as the sync carries them, and stored members we do
// not know (null: none).
struct SeasonRecord : protocol::SeasonProgress {
    nlohmann::ordered_json extra{};
    bool operator==(const SeasonRecord&) const = default;
};

// The daily gift: the local day key of the last claimed gift (empty: never), the next step in
// dailyGifts, the gifts ever claimed.
struct DailyGiftRecord : protocol::DailyGift {
    nlohmann::ordered_json extra{};
    bool operator==(const DailyGiftRecord&) const = default;
};

// The logical sync under way: stored before it is first sent, and sent unchanged (body) until an
// answer for it is merged, after a reload too. A refusal the game cannot repair closes it (refused,
// with the record's signature then): it is not sent again, and the next sync takes the next id.
struct OutgoingSync {
    int id = 0;         // the device's sync number for this game
    int pend = 0;       // the record's pend when it was made: what the answer settles
    std::string join{};  // the key it joins, if it is a join
    std::string body{};  // the request as sent
    std::string refused{};
    std::string sig{};
    bool operator==(const OutgoingSync&) const = default;
};

// Members are written in declaration order; unknown stored members follow them, in stored order.
struct MetaRecord {
    int v = 1;
    int gems = 0;                                             // the balance as shown
    std::vector<std::string> inv;                             // owned item ids, in the order gained
    std::map<std::string, std::string, std::less<>> eq;       // slot id -> item put on; "fx" -> an effect
    std::string fx = "auto";                                  // "auto", "off" or an effect item's id
    DailyGiftRecord daily;
    std::map<std::string, SeasonRecord, std::less<>> seasons; // season key -> progress
    int pend = 0;         // gems gained minus spent here since the last synchronisation; may be negative
    bool synced = false;  // a synchronisation succeeded for the current player key
    int seq = 0;          // id (or older seq) of the last synchronisation whose answer was merged
    std::optional<OutgoingSync> out;  // the synchronisation under way
    nlohmann::ordered_json extra{};
    bool operator==(const MetaRecord&) const = default;
};

// The stored form. Reading merges over the defaults and never fails: a record of another version,
// or text that is not a JSON object, gives the defaults; a known member of the wrong type takes
// its default (details in store.cpp); unknown members are kept and written back.
nlohmann::ordered_json metaToJson(const MetaRecord& record);
MetaRecord metaFromJson(const nlohmann::ordered_json& stored);
std::optional<MetaRecord> readMeta(std::string_view text);  // none: unreadable or of another version
MetaRecord parseMeta(std::string_view text);
std::string metaText(const MetaRecord& record);
nlohmann::ordered_json seasonsToJson(const std::map<std::string, SeasonRecord, std::less<>>& seasons);

// A step of the daily gift's cycle, any whole number taken round it into 0..dailySteps - 1.
int dailyStep(int step);

// The record of a season key, created empty when missing (creating does not save).
SeasonRecord& seasonRecord(MetaRecord& record, std::string_view key);

// A reward of the track that may be claimed now.
struct Claimable {
    int index = 0;  // tier 0..9
    bool premium = false;
    bool operator==(const Claimable&) const = default;
};

class MetaStore {
public:
    using CoinHandler = std::function<void(int coins)>;

    // Loads the record at once. addCoins takes coin rewards into the game's own save data (may be
    // empty: then coin rewards pay nothing); lookup answers from the layer's current catalogue.
    MetaStore(Store& store, std::string_view game, CoinHandler addCoins, CatalogueLookup lookup);

    MetaRecord& record() { return record_; }
    const MetaRecord& record() const { return record_; }

    MetaRecord load();  // the stored record, or the defaults on any problem
    void save();        // writes the whole record; a failed write is dropped
    // Takes in what another page of the game stored since (SharedRecord); true when the record
    // changed. Every change below starts with it, so the two pages' gains add up.
    bool takeIn();

    // Owned: listed in inv, or an item without a gem price (owned by every player).
    bool owns(std::string_view id) const;
    void give(const Reward& reward);
    bool spend(int gems);  // false, and nothing changes, when the balance is short
    void equip(std::string_view slot, std::optional<std::string_view> id);  // none: take it off
    SeasonRecord& season(std::string_view key);
    int addPoints(std::string_view key, double points);  // rounded, never negative; the new total
    std::vector<Claimable> claimable(std::string_view key, const std::vector<RewardTier>& track);
    std::optional<Reward> claim(std::string_view key, const std::vector<RewardTier>& track, int index, bool premium);
    // today: the local day key of the layer's clock (dayKey). The gift is ready once per local day.
    bool dailyReady(std::string_view today) const;
    std::optional<Reward> claimDaily(std::string_view today);

private:
    void pay(const Reward& reward);  // give without taking in: for changes already under way

    Store& store_;
    std::string key_;
    CoinHandler addCoins_;
    CatalogueLookup lookup_;
    MetaRecord record_;
    SharedRecord<MetaRecord> shared_;
};

}  // namespace zl
