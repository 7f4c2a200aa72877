// SystemLocalTime: the local-time port over the C library's localtime_r and mktime, so the zone
// is the process's TZ natively. Under Emscripten the same calls run on the JavaScript Date, so it
// also serves the simulator under Node (again its TZ). The page has its own (web/local_time.h),
// which also knows the reduced-motion preference; a program has none, and this answers false.
#pragma once

#include "platform/local_time.h"

namespace zl {

class SystemLocalTime : public LocalTime {
public:
    LocalFields fields(double epochMs) override;
    double instant(int year, int month, int day, int hour) override;
    bool reducedMotion() override { return false; }
};

}  // namespace zl
