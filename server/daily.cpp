// The daily board's wire, its check of a run and its ranks (see daily.h).
#include "server/daily.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cmath>

#include "platform/calendar.h"
#include "protocol/strict_json.h"
#include "race/catalogue.h"

namespace zl::server {
namespace {

using json = nlohmann::ordered_json;

// 400 answers a body that cannot be decoded, 422 a decoded run that fails a check in
// verifySubmission.
Refusal badRequest(std::string reason) { return Refusal{400, std::move(reason)}; }
Refusal refusedRun(std::string reason) { return Refusal{422, std::move(reason)}; }

// A text member that `valid` accepts; none when it is missing, `optional` or not.
std::optional<std::string> text(const json& object, const char* name, bool (*valid)(std::string_view)) {
    // On a value that is not an object, find gives end(), so a body that is an array ends here as
    // a missing member. The type is tested before get_ref, which throws on a non-string.
    auto it = object.find(name);
    if (it == object.end() || !it->is_string() || !valid(it->get_ref<const std::string&>())) return std::nullopt;
    return it->get<std::string>();
}

// The player a body names: its key when it has one, else its device; "" when it names neither
// soundly.
std::string namedPlayer(const json& v, std::string& key, std::string& device) {
    // A member that is present but malformed fails the whole body; a bad key never falls back to
    // the device. Absent members leave key and device as the caller passed them, so both must
    // start out empty.
    if (v.contains("player")) {
        auto k = text(v, "player", protocol::isPlayerKey);
        if (!k) return "";
        key = *k;
    }
    if (v.contains("device")) {
        auto d = text(v, "device", protocol::isDeviceId);
        if (!d) return "";
        device = *d;
    }
    return dailyPlayer(key, device);
}

bool perksWithinLevels(const Perks& p) {
    for (const PerkSlot& slot : perkSlots)
        if (p.*slot.level < 0 || p.*slot.level > maxPerkLevel) return false;
    return true;
}

json perksJson(const Perks& p) {
    json out = json::object();
    for (const PerkSlot& slot : perkSlots) out[std::string(slot.id)] = p.*slot.level;
    return out;
}

// Two digits per byte, high half first: the byte 10 becomes "0a".
std::string hex(const unsigned char* bytes, unsigned size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

// The key wins, so a player who has one counts as the same player on whichever device the run was
// made.
std::string dailyPlayer(const std::string& key, const std::string& device) { return key.empty() ? device : key; }

std::variant<DailySubmission, Refusal> decodeSubmission(std::string_view body) {
    if (body.size() > dailyBodyLimit) return Refusal{413, "submission too large"};
    std::string error;
    auto value = protocol::readStrictJson(body, error);
    if (!value) return badRequest(error);
    const json& v = *value;
    DailySubmission s;
    auto game = text(v, "game", protocol::isGameId);
    auto day = text(v, "day", protocol::isDayKey);
    if (!game || !day) return badRequest("bad game or day");
    // A submission must carry a device even when it also names a player. The call to namedPlayer
    // also fills s.key and s.device.
    if (!v.contains("device") || namedPlayer(v, s.key, s.device).empty()) return badRequest("bad device or player");
    auto run = v.find("run");
    if (run == v.end() || !run->is_object()) return badRequest("run must be a record");
    auto record = readGhost(run->dump());
    if (!record) return badRequest("run is not a record");
    s.game = *game;
    s.day = *day;
    s.record = std::move(*record);
    return s;
}

// Expects a checked day key, since stoi throws on text that is not a number. Going through a day
// count carries over month and year ends: 2025-01-01 gives 2024-12-31.
std::string dayBefore(std::string_view day) {
    const CivilDate date{std::stoi(std::string(day.substr(0, 4))), std::stoi(std::string(day.substr(5, 2))),
                         std::stoi(std::string(day.substr(8, 2)))};
    return formatDayKey(civilFromDays(daysFromCivil(date) - 1));
}

// Hashes the inputs from index `from` on, so two runs steered alike from there share a digest.
// With `from` at or past the end it is the digest of no bytes.
std::string inputsDigest(const std::vector<RaceInput>& inputs, std::size_t from) {
    std::string bytes;
    bytes.reserve(2 * inputs.size());
    for (std::size_t i = from; i < inputs.size(); ++i) {
        const RaceInput& input = inputs[i];  // 0..401: the steering step and the boost
        // Steering takes the upper part and boost the lowest bit, so no two pairs share a number.
        // Full right with boost is (100 + 100) * 2 + 1 = 401, stored high byte first as 1, 145.
        const long n = (std::lround(input.steer * steerSteps) + steerSteps) * 2 + (input.boost ? 1 : 0);
        bytes += static_cast<char>(n >> 8);
        bytes += static_cast<char>(n & 255);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return hex(digest, size);
}

// The cheap comparisons come first and the replay last. The bound on the number of inputs must
// precede it, as it limits how long a replay can take.
std::variant<DailyRun, Refusal> verifySubmission(const DailySubmission& s, std::string_view today) {
    const GhostRecord& r = s.record;
    if (s.day != today && s.day != dayBefore(today)) return refusedRun("the board takes today's and yesterday's runs only");
    if (r.day != s.day) return refusedRun("the run is of another day");
    // The track is derived from the day here, so the record's own seed and laps are only compared
    // with it, never used to build the race.
    const TrackDef track = dailyTrackDef(s.day);
    if (r.seed != track.seed || r.laps != track.laps) return refusedRun("the run is not of that day's sprint");
    if (r.inputs.empty() || r.inputs.size() > maxDailyTicks) return refusedRun("the run is longer than any sprint");
    if (!perksWithinLevels(r.perks)) return refusedRun("a perk is beyond its levels");
    Race start(track, r.perks);
    if (!replayRun(start, r).exact) return refusedRun("the inputs do not finish at the claimed time");
    std::size_t countdown = 0;
    // Counts the ticks start still spends in the countdown. The digest skips that many inputs, so
    // steering before the go does not make a copied run look different, while ticks below still
    // counts the whole input list.
    for (; start.state == RaceState::count; ++countdown) start.update(tickSeconds, {});
    return DailyRun{.game = s.game,
                    .day = s.day,
                    .player = dailyPlayer(s.key, s.device),
                    .ticks = static_cast<std::int64_t>(r.inputs.size()),
                    .time = r.time,
                    .perks = r.perks,
                    .inputs = inputsDigest(r.inputs, countdown),
                    .record = writeGhost(r)};
}

std::variant<BoardQuestion, Refusal> decodeBoardQuestion(std::string_view body) {
    if (body.size() > boardBodyLimit) return Refusal{413, "question too large"};
    std::string error;
    auto value = protocol::readStrictJson(body, error);
    if (!value) return badRequest(error);
    auto game = text(*value, "game", protocol::isGameId);
    auto day = text(*value, "day", protocol::isDayKey);
    if (!game || !day) return badRequest("bad game or day");
    std::string key, device;
    // Unlike a submission, a question may name a player by key alone, without a device.
    std::string player = namedPlayer(*value, key, device);
    if (player.empty()) return badRequest("bad device or player");
    return BoardQuestion{*game, *day, player};
}

// Rows must arrive sorted by ticks, because only neighbours are compared. Ties share a rank and
// the next one skips ahead: ticks 900, 910, 910, 920 rank 1, 2, 2, 4.
std::vector<BoardRow> rankRows(std::vector<BoardRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = i > 0 && rows[i].ticks == rows[i - 1].ticks ? rows[i - 1].rank : static_cast<std::int64_t>(i) + 1;
    return rows;
}

// The tag stays the same for a player as long as the secret does. Four letters from twenty give
// 160000 tags, so two players can share one and it must not serve as an identifier.
std::string playerTag(std::string_view secret, std::string_view player) {
    static constexpr std::string_view consonants = "BCDFGHJKLMNPQRSTVWXZ";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(player.data()),
         player.size(), mac, &size);
    std::string tag;
    // Each letter takes two bytes of the MAC, high byte first: bytes 1 and 2 make 258, and 258 %
    // 20 = 18 picks X.
    for (int i = 0; i < 4; ++i) tag += consonants[(mac[2 * i] << 8 | mac[2 * i + 1]) % consonants.size()];
    return tag;
}

// Rows carry the tag in place of r.player, which is a key or a device id.
std::string encodeBoard(const DailyBoard& board, std::string_view secret) {
    auto row = [&](const BoardRow& r) {
        return json{{"rank", r.rank}, {"ticks", r.ticks}, {"time", r.time},
                    {"perks", perksJson(r.perks)}, {"tag", playerTag(secret, r.player)}};
    };
    json top = json::array();
    for (const BoardRow& r : board.top) top.push_back(row(r));
    json out{{"runs", board.runs}, {"top", std::move(top)}};
    if (board.mine) {
        // Both members are left out when the player has no row. With one, board.runs must be at
        // least 1, as it is the divisor: rank 3 of 70 runs gives (300 + 69) / 70 = 5.
        out["mine"] = row(*board.mine);
        // "top 4 %": the share of the day's runs at or above the player's rank, rounded up.
        out["percentile"] = (100 * board.mine->rank + board.runs - 1) / board.runs;
    }
    // Both records are held as JSON text and parsed so that they nest as values rather than quoted
    // strings; an empty text becomes null. Malformed text would make parse throw.
    out["leader"] = board.leader.empty() ? json() : json::parse(board.leader);
    out["ahead"] = board.ahead.empty() ? json() : json::parse(board.ahead);
    return out.dump();
}

}  // namespace zl::server
