/*
 * Converts between UTC instants and their text forms using calendar arithmetic from <chrono>. Both
 * public parsers share one strict reader that works in milliseconds, and differ in whether they
 * cut the result to the second. The formatters build on each other in the same way, the
 * millisecond form extending the one for whole seconds.
 */
#include "engine/date_time.h"

#include <cstdio>

namespace eng {

using namespace std::chrono;

std::string formatDateTime(DateTime t) {
    // floor rounds towards the past, so the time of day is never negative: one second before 1970
    // gives 1969-12-31 23:59:59.
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss hms{t - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    return buf;
}

std::string formatDateTime(system_clock::time_point t) {
    return formatDateTime(floor<seconds>(t));
}

std::string formatIsoMillis(std::int64_t msSinceEpoch) {
    const sys_time<milliseconds> t{milliseconds{msSinceEpoch}};
    const auto secs = floor<seconds>(t);
    std::string text = formatDateTime(secs);
    // Index 10 is the space after a ten-character date such as 2024-05-01.
    text[10] = 'T';
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03dZ", static_cast<int>((t - secs).count()));
    return text + ms;
}

namespace {
// Reads exactly `n` digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, std::size_t n, int& out) {
    // A failed read leaves pos where it was; out may already hold part of the number.
    if (pos + n > s.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
}
bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}
} // namespace

namespace {
std::optional<sys_time<milliseconds>> parseToMillis(std::string_view s) {
    std::size_t p = 0;
    int y, mo, d, h, mi, se;
    if (!digits(s, p, 4, y) || !expect(s, p, '-') || !digits(s, p, 2, mo) || !expect(s, p, '-') ||
        !digits(s, p, 2, d))
        return std::nullopt;
    if (p >= s.size() || (s[p] != ' ' && s[p] != 'T')) return std::nullopt;
    ++p;
    if (!digits(s, p, 2, h) || !expect(s, p, ':') || !digits(s, p, 2, mi) || !expect(s, p, ':') ||
        !digits(s, p, 2, se))
        return std::nullopt;
    int ms = 0;
    if (p < s.size() && s[p] == '.') {
        ++p;
        std::size_t start = p;
        for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p)
            if (p - start < 3) ms = ms * 10 + (s[p] - '0');
        if (p == start) return std::nullopt;
        for (std::size_t n = p - start; n < 3; ++n)
            ms *= 10;
    }
    int offsetMinutes = 0;
    if (p < s.size() && s[p] == 'Z') {
        ++p;
    } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        int sign = s[p] == '-' ? -1 : 1;
        ++p;
        int oh, om;
        if (!digits(s, p, 2, oh) || !expect(s, p, ':') || !digits(s, p, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = sign * (oh * 60 + om);
    }
    // Text left over after the time or offset refuses the whole input.
    if (p != s.size()) return std::nullopt;
    year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // ok() refuses days the calendar lacks, such as 2023-02-29, and the zero month and day of the
    // marker. A leap second written as 60 is refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    sys_time<milliseconds> t = sys_days{ymd} + hours{h} + minutes{mi} + seconds{se} + milliseconds{ms};
    // The offset says how far local time is ahead of UTC, so it is subtracted: 12:00+02:00 is
    // 10:00 UTC.
    return t - minutes{offsetMinutes};
}
} // namespace

std::optional<DateTime> parseDateTime(std::string_view s) {
    const auto t = parseToMillis(s);
    if (!t) return std::nullopt;
    return floor<seconds>(*t);
}

std::optional<std::int64_t> parseIsoMillis(std::string_view s) {
    const auto t = parseToMillis(s);
    if (!t) return std::nullopt;
    return t->time_since_epoch().count();
}

} // namespace eng
