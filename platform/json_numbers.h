// Numbers read out of stored JSON records. A value of the wrong kind reads as absent, never as a
// throw or a wrapped-around integer: the save data and the stored run both rest on these two rules.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace zl {

// A finite JSON number.
inline std::optional<double> jsonReal(const nlohmann::ordered_json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// A JSON number with a whole value that fits an int (3 and 3.0 both qualify). Every int is exact
// as a double, so one test on the double serves integers and reals alike.
inline std::optional<int> jsonWhole(const nlohmann::ordered_json& value) {
    const auto d = jsonReal(value);
    if (!d || *d != std::floor(*d) || *d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*d);
}

}  // namespace zl
