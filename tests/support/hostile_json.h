// JSON texts shaped as an attacker would shape them, for the decoders' tests.
#pragma once

#include <string>

namespace zl::test {

// depth lists, each holding the next: [[[...]]].
inline std::string nestedLists(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A record that is good except for one member nested depth lists deep.
inline std::string withDeepMember(std::string record, int depth) {
    record.insert(record.rfind('}'), ",\"deep\":" + nestedLists(depth));
    return record;
}

}  // namespace zl::test
