// RaceSnapshotData <-> JSON. Members are written in the stored run's order; reading checks
// every member's presence and type and gives nullopt on the first one that does not fit.
#include "race/snapshot_json.h"

#include "platform/json_numbers.h"
#include "platform/json_read.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

json playerToJson(const PlayerState& p) {
    return json{{"z", p.z},           {"x", p.x},         {"speed", p.speed},   {"boost", p.boost},
                {"boostT", p.boostT}, {"ringT", p.ringT}, {"crashT", p.crashT}, {"coins", p.coins},
                {"crystals", p.crystals}, {"hits", p.hits}, {"drift", p.drift}, {"finished", p.finished},
                {"place", p.place},   {"best", p.best}};
}

json rivalToJson(const Rival& r) {
    return json{{"id", r.id},         {"name", r.name},   {"color", r.color}, {"z", r.z},
                {"x", r.x},           {"targetX", r.targetX}, {"speed", r.speed}, {"pace", r.pace},
                {"finished", r.finished}, {"laneT", r.laneT}};
}

// Typed value readers over the stored-record number rules: false when the value does not fit.
bool readReal(const json& value, double& out) {
    const auto d = jsonReal(value);
    if (d) out = *d;
    return d.has_value();
}

bool readWhole(const json& value, int& out) {
    const auto n = jsonWhole(value);
    if (n) out = *n;
    return n.has_value();
}

// Typed member readers: each returns false when the member is missing or of the wrong type.
bool read(const json& obj, const char* key, double& out) {
    auto it = obj.find(key);
    return it != obj.end() && readReal(*it, out);
}

bool read(const json& obj, const char* key, int& out) {
    auto it = obj.find(key);
    return it != obj.end() && readWhole(*it, out);
}

bool read(const json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool readPlayer(const json& j, PlayerState& p) {
    return j.is_object() && read(j, "z", p.z) && read(j, "x", p.x) && read(j, "speed", p.speed) &&
           read(j, "boost", p.boost) && read(j, "boostT", p.boostT) && read(j, "ringT", p.ringT) &&
           read(j, "crashT", p.crashT) && read(j, "coins", p.coins) && read(j, "crystals", p.crystals) &&
           read(j, "hits", p.hits) && read(j, "drift", p.drift) && read(j, "finished", p.finished) &&
           read(j, "place", p.place) && read(j, "best", p.best);
}

bool readRival(const json& j, Rival& r) {
    return j.is_object() && read(j, "id", r.id) && read(j, "name", r.name) && read(j, "color", r.color) &&
           read(j, "z", r.z) && read(j, "x", r.x) && read(j, "targetX", r.targetX) && read(j, "speed", r.speed) &&
           read(j, "pace", r.pace) && read(j, "finished", r.finished) && read(j, "laneT", r.laneT);
}

template <class T, class ReadItem>
bool readList(const json& obj, const char* key, std::vector<T>& out, ReadItem readItem) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return false;
    out.clear();
    out.reserve(it->size());
    for (const json& item : *it) {
        T value{};
        if (!readItem(item, value)) return false;
        out.push_back(std::move(value));
    }
    return true;
}

}  // namespace

json trackDefToJson(const TrackDef& d) {
    return json{{"index", d.index}, {"region", d.region},       {"name", d.name},   {"laps", d.laps},
                {"seed", d.seed},   {"curviness", d.curviness}, {"hills", d.hills}, {"rocks", d.rocks},
                {"rivalPace", d.rivalPace}};
}

json snapshotToJson(const RaceSnapshotData& data) {
    json cars = json::array();
    for (const Rival& r : data.cars) cars.push_back(rivalToJson(r));
    json out{{"v", data.v},
             {"track", data.track},
             {"t", data.t},
             {"state", stateName(data.state)},
             {"count", data.count},
             {"p", playerToJson(data.p)},
             {"cars", std::move(cars)},
             {"taken", data.taken},
             {"laps", data.laps}};
    if (data.day) out["day"] = *data.day;
    return out;
}

std::optional<RaceSnapshotData> snapshotFromJson(const json& j) {
    if (!j.is_object()) return std::nullopt;
    RaceSnapshotData data;
    std::string state;
    const bool ok =
        read(j, "v", data.v) && read(j, "track", data.track) && read(j, "t", data.t) && read(j, "state", state) &&
        read(j, "count", data.count) && j.contains("p") && readPlayer(j["p"], data.p) &&
        readList(j, "cars", data.cars, readRival) && readList(j, "taken", data.taken, readWhole) &&
        readList(j, "laps", data.laps, readReal);
    if (!ok) return std::nullopt;
    const auto parsedState = stateFromName(state);
    if (!parsedState) return std::nullopt;
    data.state = *parsedState;
    if (auto day = j.find("day"); day != j.end()) {
        if (!day->is_string()) return std::nullopt;
        data.day = day->get<std::string>();
    }
    return data;
}

std::string writeSnapshot(const RaceSnapshotData& data) { return snapshotToJson(data).dump(); }

std::optional<RaceSnapshotData> readSnapshot(std::string_view text) {
    const json parsed = readJson(text);
    if (parsed.is_discarded()) return std::nullopt;
    return snapshotFromJson(parsed);
}

}  // namespace zl
