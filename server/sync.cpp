// The sync rules of the server (see sync.h); reading and checking a request is protocol/'s.
#include "server/sync.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/json_read.h"

namespace zl::server {

std::variant<Hello, Refusal> parseHello(std::string_view body) {
    using nlohmann::json;
    // Nesting is measured on the raw text, so a body that is too deep is turned away before a tree
    // is built for it.
    if (jsonNesting(body) > maxJsonDepth) return Refusal{400, "JSON nested too deep"};
    // With exceptions off, malformed text yields a discarded value, which the next check turns
    // into a 400.
    json v = json::parse(body, nullptr, false);
    if (v.is_discarded() || !v.is_object()) return Refusal{400, "body must be a JSON object"};
    Hello hello;
    // Gives null for a missing member or one that is not a string; the pointer reaches into `v`,
    // so it must not outlive it.
    auto text = [&](const char* name) -> const std::string* {
        return v.contains(name) && v[name].is_string() ? &v[name].get_ref<const std::string&>() : nullptr;
    };
    if (!text("g") || !protocol::isGameId(*text("g"))) return Refusal{400, "bad g"};
    hello.game = *text("g");
    if (!text("p") || (*text("p") != "windows" && *text("p") != "android" && *text("p") != "web"))
        return Refusal{400, "bad p"};
    hello.platform = *text("p");
    // The comparison is by value, so 1.0 passes as 1, while true, "1" and 2 are refused.
    if (!v.contains("n") || !v["n"].is_number() || (v["n"] != 0 && v["n"] != 1)) return Refusal{400, "bad n"};
    hello.firstOnDevice = v["n"] == 1;
    return hello;
}

// Works on its own copy of the account, so a refusal leaves the caller's untouched.
std::variant<Account, Refusal> mergeInto(Account merged, const SyncRequest& request, int64_t added,
                                         const AccountQuota& quota) {
    const size_t items = merged.inv.size(), seasons = merged.seasons.size();
    merged.gems = protocol::clampCount(merged.gems + added);
    protocol::addItems(merged.inv, request.inv);
    for (const auto& [key, progress] : request.seasons) protocol::mergeSeason(merged.seasons[key], progress);
    if (protocol::laterDaily(merged.daily, request.daily)) merged.daily = request.daily;
    // Growth means new entries, not higher counts of held ones; the answer is encoded for
    // measuring only when there is growth.
    const bool grows = merged.inv.size() > items || merged.seasons.size() > seasons;
    if (grows && (merged.inv.size() > quota.items || merged.seasons.size() > quota.seasons ||
                  protocol::encodeAnswer(merged).size() > quota.answerBytes))
        return Refusal{422, "account is full"};
    return merged;
}

std::variant<SyncApplied, Refusal> applySync(const Account& account, const std::optional<SyncMark>& mark,
                                            const SyncRequest& request, const AccountQuota& quota) {
    int64_t added = request.delta;
    // With 50 applied under this seq, a retry carrying 70 adds 20, and one carrying 50 adds 0.
    if (mark && request.seq == mark->seq) {
        added = request.delta - mark->delta;  // a retry: what was applied the first time stays applied
    } else if (mark && request.seq < mark->seq && !request.join && request.seq != 1) {
        return Refusal{409, "seq already used"};
    }
    auto merged = mergeInto(account, request, added, quota);
    if (auto* refusal = std::get_if<Refusal>(&merged)) return *refusal;
    // The mark keeps the whole delta, not `added`: after 50 and then 70, a third try with 70 must
    // add 0.
    return SyncApplied{std::get<Account>(merged), SyncMark{request.seq, request.delta}};
}

// `request.id` must be set. With last 7, id 9 applies, 7 is a repeat only if the digests match,
// and 6 is stale.
IdTurn idTurn(int64_t last, std::string_view lastDigest, const SyncRequest& request, std::string_view digest) {
    if (*request.id > last) return IdTurn::apply;
    return *request.id == last && digest == lastDigest ? IdTurn::repeat : IdTurn::stale;
}

std::string requestDigest(const SyncRequest& request) {
    // FNV-1a over the request as the codec writes it: member order and number forms do not matter.
    uint64_t hash = 14695981039346656037ull;
    // Bytes are taken as unsigned so that those above 0x7f are not sign-extended into the hash.
    for (unsigned char c : protocol::encodeRequest(request)) hash = (hash ^ c) * 1099511628211ull;
    return std::to_string(hash);
}

// With 50 gems left, a move of 80 gives 50 and a negative one gives 0; `left.gems` must not be
// negative, or the clamp's bounds cross.
int64_t movedGems(const Account& left, const SyncRequest& join) { return std::clamp<int64_t>(join.move, 0, left.gems); }

std::string accountDocument(const Account& account) { return protocol::encodeParts(account); }

// Gems are left out because they are stored beside the document, not in it.
bool sameParts(const Account& a, const Account& b) {
    return a.inv == b.inv && a.seasons == b.seasons && a.daily == b.daily;
}

Account readAccountDocument(int64_t gems, std::string_view document) {
    Account account = protocol::decodeParts(document);
    account.gems = protocol::clampCount(gems);
    return account;
}

std::string errorBody(std::string_view reason) { return protocol::encodeRefusal({400, std::string(reason), {}}); }

}  // namespace zl::server
