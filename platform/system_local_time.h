// SystemLocalTime: the local-time port over the C library's localtime_r and mktime, so the zone
// is the process's TZ natively. Under Emscripten the same calls run on the JavaScript Date, so
// this one implementation also serves the simulator under Node (its TZ) and the page (the
// browser's zone). The reduced-motion preference is not the C library's to know: it answers
// false, and the page's wiring asks the browser instead.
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
