// Every JSON text that comes from outside this program's memory (stored records, server answers,
// bridge messages, manifests, request bodies) is read through here. A text nested deeper than
// maxJsonDepth is refused before any tree is built: copying, dumping and freeing a tree recurse,
// so a document thousands of levels deep would otherwise end the program.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace zl {

// Deeper than any record, document or message this program or its server writes (4 at most),
// with room for members a later version adds.
inline constexpr int maxJsonDepth = 16;

// The deepest nesting of objects and lists in a JSON text, counted without parsing it.
int jsonNesting(std::string_view text);

// The parsed text, or a discarded value when it is not JSON or is nested deeper than maxJsonDepth.
template <class Json = nlohmann::ordered_json>
Json readJson(std::string_view text) {
    if (jsonNesting(text) > maxJsonDepth) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

}  // namespace zl
