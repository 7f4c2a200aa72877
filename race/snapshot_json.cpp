// RaceSnapshotData <-> JSON through its member tables, in the stored run's member order.
#include "race/snapshot_json.h"

#include "platform/json_read.h"
#include "platform/record_codec.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

using codec::field;
using codec::Table;

// Each row serves both directions, so a member added to PlayerState without a row here is neither
// written nor read and comes back with its default. This table and rivalTable must stay above
// snapshotTable, whose initializer takes them.
const Table<PlayerState> playerTable({
    field<PlayerState>("z", &PlayerState::z),           field<PlayerState>("x", &PlayerState::x),
    field<PlayerState>("speed", &PlayerState::speed),   field<PlayerState>("boost", &PlayerState::boost),
    field<PlayerState>("boostT", &PlayerState::boostT), field<PlayerState>("ringT", &PlayerState::ringT),
    field<PlayerState>("crashT", &PlayerState::crashT), field<PlayerState>("coins", &PlayerState::coins),
    field<PlayerState>("crystals", &PlayerState::crystals), field<PlayerState>("hits", &PlayerState::hits),
    field<PlayerState>("drift", &PlayerState::drift),   field<PlayerState>("finished", &PlayerState::finished),
    field<PlayerState>("place", &PlayerState::place),   field<PlayerState>("best", &PlayerState::best),
});

const Table<Rival> rivalTable({
    field<Rival>("id", &Rival::id),         field<Rival>("name", &Rival::name),
    field<Rival>("color", &Rival::color),   field<Rival>("z", &Rival::z),
    field<Rival>("x", &Rival::x),           field<Rival>("targetX", &Rival::targetX),
    field<Rival>("speed", &Rival::speed),   field<Rival>("pace", &Rival::pace),
    field<Rival>("finished", &Rival::finished), field<Rival>("laneT", &Rival::laneT),
});

// Every member but day must be there and fit; a record that does not gives nullopt.
const Table<RaceSnapshotData> snapshotTable({
    field<RaceSnapshotData>("v", &RaceSnapshotData::v),
    field<RaceSnapshotData>("track", &RaceSnapshotData::track),
    field<RaceSnapshotData>("t", &RaceSnapshotData::t),
    {"state", [](const RaceSnapshotData& d) -> std::optional<json> { return stateName(d.state); },
     [](const json& v, RaceSnapshotData& d) -> std::string {
         // The type test has to come first, because get_ref throws when the value is not a string.
         // A state stored as the number 1 therefore ends as nullopt, just like an unknown name.
         auto state = v.is_string() ? stateFromName(v.get_ref<const std::string&>()) : std::nullopt;
         // The returned text is the error signal: non-empty means failure, empty means the member
         // was taken. On failure d.state keeps its earlier value.
         if (!state) return "bad state";
         d.state = *state;
         return "";
     }},
    field<RaceSnapshotData>("count", &RaceSnapshotData::count),
    codec::wholeRecordField<RaceSnapshotData>("p", &RaceSnapshotData::p, playerTable),
    codec::recordListField<RaceSnapshotData>("cars", &RaceSnapshotData::cars, rivalTable),
    field<RaceSnapshotData>("taken", &RaceSnapshotData::taken, codec::listOf(codec::whole)),
    field<RaceSnapshotData>("laps", &RaceSnapshotData::laps, codec::listOf(codec::real)),
    codec::optionalField<RaceSnapshotData>("day", &RaceSnapshotData::day, codec::text),
});

}  // namespace

json trackDefToJson(const TrackDef& d) {
    // The library turns this list into an object only because every element is a pair starting
    // with a string; otherwise it would become an array. ordered_json keeps the pairs in the order
    // given here.
    return json{{"index", d.index}, {"region", d.region},       {"name", d.name},   {"laps", d.laps},
                {"seed", d.seed},   {"curviness", d.curviness}, {"hills", d.hills}, {"rocks", d.rocks},
                {"rivalPace", d.rivalPace}};
}

json snapshotToJson(const RaceSnapshotData& data) { return snapshotTable.write(data); }

// Fills a local record, so a failure halfway through never hands out a partly read run. Whether
// the values suit a particular race is a separate question, answered by Race::snapshotFault.
std::optional<RaceSnapshotData> snapshotFromJson(const json& j) {
    RaceSnapshotData data;
    if (!snapshotTable.readAll(j, data).empty()) return std::nullopt;
    return data;
}

// dump without arguments gives compact text on one line. It throws on strings that are not valid
// UTF-8, which matters for rival names, colours and day.
std::string writeSnapshot(const RaceSnapshotData& data) { return snapshotToJson(data).dump(); }

std::optional<RaceSnapshotData> readSnapshot(std::string_view text) {
    const json parsed = readJson(text);
    // Text that does not parse arrives as a discarded value and must stop here, before the table
    // looks for members. The caller gets the same nullopt for broken text and for an unfit record.
    if (parsed.is_discarded()) return std::nullopt;
    return snapshotFromJson(parsed);
}

}  // namespace zl
