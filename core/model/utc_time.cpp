/*
 * Converts UTC calendar fields and XMPP time stamps to Unix seconds by integer arithmetic, without
 * the system's time zone. The parser walks the text with one position that Digits and Take move
 * forward, hands the fields to UnixSecondsOfUtc for range checks, and applies the zone offset
 * last.
 */
#include "core/model/utc_time.h"

namespace quillo {
namespace {

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, which puts the leap day at the end: February 2024 belongs to
    // year 2023.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t year_of_era = year - era * 400;
    // With March as month 0, the formula gives the days before a month: April is 1, and (153 + 2)
    // / 5 = 31.
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // A 400-year era has 146097 days, and 719468 shifts day 0 to 1970-01-01: that date gives era 4
    // and day 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}

bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, as it indexes the table.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads count decimal digits at pos; none when any is missing.
std::optional<int32_t> Digits(StrView8 text, int32_t& pos, int32_t count) {
    int32_t value = 0;
    for (int32_t i = 0; i < count; ++i, ++pos) {
        const char c = text.CharAt(pos);
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool Take(StrView8 text, int32_t& pos, char expected) {
    if (text.CharAt(pos) != expected || pos >= text.Length()) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<int64_t> UnixSecondsOfUtc(int32_t year, int32_t month, int32_t day, int32_t hour,
                                        int32_t minute, int32_t second) {
    // The month is tested before DaysInMonth runs, because the short circuit keeps a bad month
    // away from its table.
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60)
        return std::nullopt;
    // A leap second counts as the last ordinary second of its minute.
    if (second == 60) second = 59;
    return DaysFromCivil(year, month, day) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 +
           second;
}

std::optional<int64_t> ParseXmppTimeStamp(StrView8 text) {
    int32_t pos = 0;
    const std::optional<int32_t> year = Digits(text, pos, 4);
    if (!year) return std::nullopt;
    // The character after the year picks the format for the rest of the parse.
    const bool legacy = text.CharAt(pos) != '-';
    if (!legacy) ++pos;
    const std::optional<int32_t> month = Digits(text, pos, 2);
    if (!month || (!legacy && !Take(text, pos, '-'))) return std::nullopt;
    const std::optional<int32_t> day = Digits(text, pos, 2);
    if (!day || !Take(text, pos, 'T')) return std::nullopt;
    const std::optional<int32_t> hour = Digits(text, pos, 2);
    if (!hour || !Take(text, pos, ':')) return std::nullopt;
    const std::optional<int32_t> minute = Digits(text, pos, 2);
    if (!minute || !Take(text, pos, ':')) return std::nullopt;
    const std::optional<int32_t> second = Digits(text, pos, 2);
    if (!second) return std::nullopt;
    std::optional<int64_t> seconds = UnixSecondsOfUtc(*year, *month, *day, *hour, *minute, *second);
    if (!seconds) return std::nullopt;
    // The older form must end at the seconds, so even a trailing Z is refused.
    if (legacy) return pos == text.Length() ? seconds : std::nullopt;
    if (text.CharAt(pos) == '.') {
        ++pos;
        const int32_t first = pos;
        while (text.CharAt(pos) >= '0' && text.CharAt(pos) <= '9' && pos < text.Length()) ++pos;
        // A point needs at least one digit after it; the fraction is skipped, not rounded, so
        // 25.999 counts as 25.
        if (pos == first) return std::nullopt;
    }
    if (Take(text, pos, 'Z')) return pos == text.Length() ? seconds : std::nullopt;
    const char sign = text.CharAt(pos);
    if (sign != '+' && sign != '-') return std::nullopt;
    ++pos;
    const std::optional<int32_t> zone_hours = Digits(text, pos, 2);
    if (!zone_hours || *zone_hours > 23 || !Take(text, pos, ':')) return std::nullopt;
    const std::optional<int32_t> zone_minutes = Digits(text, pos, 2);
    if (!zone_minutes || *zone_minutes > 59 || pos != text.Length()) return std::nullopt;
    // For +02:00 this is 7200, so 14:00 becomes 12:00 UTC.
    const int64_t offset = *zone_hours * 3600 + *zone_minutes * 60;
    // The stamp is local to its zone: UTC is the stamp less the zone's offset.
    const int64_t utc = *seconds - (sign == '+' ? offset : -offset);
    // The offset can move a valid date before the epoch: 1970-01-01T00:30:00+01:00 gives 1800 -
    // 3600 = -1800, hence none.
    if (utc < 0) return std::nullopt;
    return utc;
}

}  // namespace quillo
