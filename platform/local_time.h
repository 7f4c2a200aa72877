// The local-time port: the calendar fields of an instant in the player's own time zone, and
// the platform's reduced-motion preference. The seasonal layer's dates come from here, never
// from UTC arithmetic (the race side keeps its UTC day keys).
#pragma once

namespace zl {

struct LocalFields {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    bool operator==(const LocalFields&) const = default;
};

class LocalTime {
public:
    virtual ~LocalTime() = default;
    virtual LocalFields fields(double epochMs) = 0;  // the local calendar at that instant
    // The instant of a local date and hour (the page's Date constructor, mktime natively).
    virtual double instant(int year, int month, int day, int hour) = 0;
    virtual bool reducedMotion() = 0;
};

}  // namespace zl
