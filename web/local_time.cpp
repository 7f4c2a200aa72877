// WebLocalTime: each question forwarded to its twin in web/local_time.js, numbers only.
#include "web/local_time.h"

#include <cmath>

extern "C" {
// Writes year, month (1..12), day and hour into out[0..3].
void zl_local_fields(double epochMs, int* out);
double zl_local_instant(int year, int month, int day, int hour);
int zl_reduced_motion();
}

namespace zl {

LocalFields WebLocalTime::fields(double epochMs) {
    if (!std::isfinite(epochMs)) return {};
    int out[4] = {1970, 1, 1, 0};
    zl_local_fields(epochMs, out);
    return {out[0], out[1], out[2], out[3]};
}

double WebLocalTime::instant(int year, int month, int day, int hour) {
    return zl_local_instant(year, month, day, hour);
}

bool WebLocalTime::reducedMotion() { return zl_reduced_motion() != 0; }

}  // namespace zl
