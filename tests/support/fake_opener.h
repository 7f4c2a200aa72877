// An Opener that keeps the addresses it was asked to open and the ones the game's window was
// sent to, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/opener.h"

namespace zl::test {

class FakeOpener : public Opener {
public:
    std::vector<std::string> opened;
    std::vector<std::string> navigated;

    void open(std::string_view url) override { opened.emplace_back(url); }
    void navigate(std::string_view url) override { navigated.emplace_back(url); }
};

}  // namespace zl::test
