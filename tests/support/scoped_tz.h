// Sets the process's time zone (TZ) for the life of the object, then puts the previous one back.
// The local-time port reads TZ natively, so date rules can be checked in several zones.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zl::test {

class ScopedTz {
public:
    explicit ScopedTz(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTz() {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace zl::test
