#pragma once
// The lobby's clock and the rented toys' time, as small exact rules.
//
// The lobby clock starts from the server's time when the lobby is shown. A server that does not answer
// is asked again a few times; then the phone's own clock stands in, so the countdowns, the ticket-slot
// locks and the rotating shop still run (they only show a few seconds off, and every grant is checked by
// the server anyway).
//
// A rental end is the one record date form (engine/date_time.h). The empty text and "0000-00-00
// 00:00:00" mean "not rented"; so does a text that is not a date (a damaged row must not stop the lobby
// or give a toy for ever).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/date_time.h"

namespace backend {
class Client;
}

namespace tt {

// How often the server is asked for its time before the phone's clock stands in.
inline constexpr int kServerTimeAttempts = 3;

struct ClockStart {
    eng::DateTime time;
    bool fromServer = false;
    int attempts = 0; // server questions asked
};

// Asks `serverTime` up to `attempts` times; the first answer wins, else `deviceClock`.
ClockStart startClock(const std::function<std::optional<eng::DateTime>()>& serverTime,
                      const std::function<eng::DateTime()>& deviceClock, int attempts = kServerTimeAttempts);
// The same over the back-end client's server time ("utcTime"), with the system clock standing in.
ClockStart startClock(backend::Client& client, int attempts = kServerTimeAttempts);
// The phone's clock, to the second.
eng::DateTime deviceNow();

// The clock `elapsedSeconds` after its start (the fraction dropped), in the record date form.
std::string clockText(const ClockStart& start, double elapsedSeconds);

struct Rental {
    bool kept = false;         // keep flag set: the toy never expires
    bool rented = false;       // a rental end is set and readable
    long long secondsLeft = 0; // until the end (0 or less: ended); 0 when not rented
    bool usable() const { return kept || (rented && secondsLeft > 0); }
};
Rental rentalOf(std::string_view endText, int keepFlag, eng::DateTime now);

// A countdown's parts: whole days, then hours 0-23, minutes, seconds. Negative or NaN time reads 0.
struct Countdown {
    long long days = 0;
    int hours = 0, minutes = 0, seconds = 0;
};
Countdown countdownOf(double secondsLeft);
// "HH : MM : SS", two digits each; from a day on, the days and `dayWord` come first ("2d 05 : 03 : 09"),
// so a rental of several days never reads as a few hours.
std::string countdownText(double secondsLeft, std::string_view dayWord);

// A share of a gauge (copies held over copies needed): 0 when nothing is needed or the need is not
// positive, never a division by 0; clamped to 0..1.
float gaugeFill(int have, int need);

} // namespace tt
