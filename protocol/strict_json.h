// The strict reading of a request body that every call of the API shares: one JSON object and
// nothing after it, no member twice at any depth, no deeper nesting than any record has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zl::protocol {

// The object, or none with `error` saying why.
std::optional<nlohmann::ordered_json> readStrictJson(std::string_view text, std::string& error);

}  // namespace zl::protocol
