// The fuzz targets by name, filled by ZL_FUZZ_TARGET as the program starts.
#include "tests/fuzz/fuzz_target.h"

namespace zl::fuzz {

namespace {
std::map<std::string, Target>& table() {
    static std::map<std::string, Target> all;
    return all;
}
}  // namespace

bool registerTarget(const char* name, Target target) {
    table()[name] = target;
    return true;
}

const std::map<std::string, Target>& targets() { return table(); }

}  // namespace zl::fuzz
