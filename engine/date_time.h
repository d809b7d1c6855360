// Dates and times as text, in UTC, for every layer: the records, the back end's stored times and the
// log stamps. Built on <chrono> alone (no gmtime/timegm, nothing shared between threads).
//
// The one text form of a date-time in the records (rental ends, shop reference date, ticket-slot locks, and
// the back-end column "send" + toy + "Time"): "YYYY-MM-DD HH:MM:SS" in UTC, so a stored value reads back
// the same instant to the second on any phone. The marker "0000-00-00 00:00:00" and the empty text mean
// "never" and are only compared as text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

inline constexpr std::string_view kNoDateTime = "0000-00-00 00:00:00";

using DateTime = std::chrono::sys_seconds;

std::string formatDateTime(DateTime t);
// The same form for a clock reading (cut to the second), e.g. a log line's stamp.
std::string formatDateTime(std::chrono::system_clock::time_point t);
// "YYYY-MM-DDTHH:MM:SS.mmmZ" of milliseconds since 1970, the back end's stored and sent time form.
std::string formatIsoMillis(std::int64_t msSinceEpoch);
// Reads the form above; also "T" in place of the space, a fraction of a second, and a trailing "Z" or
// "+hh:mm" / "-hh:mm" offset, as server times come. nullopt for anything else, the marker included.
std::optional<DateTime> parseDateTime(std::string_view text);
// The same forms as milliseconds since 1970, the fraction kept to the millisecond (the back end's
// times, e.g. its clock and the island's harvest stamps).
std::optional<std::int64_t> parseIsoMillis(std::string_view text);
// The empty text or the marker.
inline bool isNoDateTime(std::string_view text) {
    return text.empty() || text == kNoDateTime;
}

} // namespace eng
