// RaceSnapshotData as JSON: written with the stored run's member order and read back; and a
// TrackDef as JSON.
// Reading never crashes: a record with missing or mistyped members gives nullopt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "race/race.h"

namespace zl {

// A TrackDef with its members in their declared order, for the simulator and the debug handle.
nlohmann::ordered_json trackDefToJson(const TrackDef& def);

nlohmann::ordered_json snapshotToJson(const RaceSnapshotData& data);
std::optional<RaceSnapshotData> snapshotFromJson(const nlohmann::ordered_json& json);
std::string writeSnapshot(const RaceSnapshotData& data);
std::optional<RaceSnapshotData> readSnapshot(std::string_view text);

}  // namespace zl
