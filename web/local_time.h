// WebLocalTime: the local-time port in the page (see web/local_time.js): calendar fields and
// instants through Date in the page's own time zone, and the reduced-motion preference through
// the "(prefers-reduced-motion: reduce)" media query (no preference where the query is unknown).
#pragma once

#include "platform/local_time.h"

namespace zl {

class WebLocalTime final : public LocalTime {
public:
    LocalFields fields(double epochMs) override;
    double instant(int year, int month, int day, int hour) override;
    bool reducedMotion() override;
};

}  // namespace zl
