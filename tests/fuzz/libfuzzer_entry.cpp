// libFuzzer's entry: this program fuzzes the one target named ZL_FUZZ_NAME at build time.
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const zl::fuzz::Target target = zl::fuzz::targets().at(ZL_FUZZ_NAME);
    target({reinterpret_cast<const char*>(data), size});
    return 0;
}
