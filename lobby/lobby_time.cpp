/*
 * Turns a start time, a rental end and a number of seconds into what the lobby shows. startClock()
 * picks the starting moment once, and clockText() then derives the running clock from it and the
 * elapsed seconds the caller supplies. Rentals go through rentalOf(), whose seconds left can be
 * handed to countdownText(). The functions keep no state between calls.
 */
#include "lobby/lobby_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "services/backend/client.h"

namespace tt {

eng::DateTime deviceNow() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

ClockStart startClock(const std::function<std::optional<eng::DateTime>()>& serverTime,
                      const std::function<eng::DateTime()>& deviceClock, int attempts) {
    ClockStart c;
    for (int i = 0; i < attempts; ++i) {
        ++c.attempts;
        // A try that yields no time still counts in c.attempts, so with 3 allowed and an answer on
        // the second, attempts ends at 2.
        if (auto t = serverTime()) {
            c.time = *t;
            c.fromServer = true;
            return c;
        }
    }
    c.time = deviceClock();
    return c;
}

ClockStart startClock(backend::Client& client, int attempts) {
    return startClock(
        [&client]() -> std::optional<eng::DateTime> {
            backend::Reply r = client.serverTime();
            // A failed reply and a text that does not parse both count as no answer and use up one
            // attempt.
            if (!r.ok()) return std::nullopt;
            return eng::parseDateTime(r.json.value("utcTime", std::string()));
        },
        deviceNow, attempts);
}

std::string clockText(const ClockStart& start, double elapsedSeconds) {
    // The finite test has to come before the cast, because converting NaN or infinity to an
    // integer is undefined. Negative time also reads 0, and 12.9 gives 12.
    const long long whole = elapsedSeconds > 0 && std::isfinite(elapsedSeconds)
                                ? static_cast<long long>(std::floor(elapsedSeconds))
                                : 0;
    return eng::formatDateTime(start.time + std::chrono::seconds(whole));
}

Rental rentalOf(std::string_view endText, int keepFlag, eng::DateTime now) {
    Rental r;
    r.kept = keepFlag != 0;
    if (eng::isNoDateTime(endText)) return r;
    auto end = eng::parseDateTime(endText);
    if (!end) return r; // unreadable: not rented
    r.rented = true;
    // The difference is signed: an end 10 seconds ago gives -10 with rented still true, and
    // usable() then depends on kept alone.
    r.secondsLeft = (*end - now).count();
    return r;
}

Countdown countdownOf(double secondsLeft) {
    Countdown c;
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // returns the zero countdown.
    if (!(secondsLeft > 0)) return c;
    // The cap keeps the value within the range of long long, so the cast below is defined even for
    // infinity.
    const double capped = std::min(secondsLeft, 1e15);
    long long s = static_cast<long long>(std::floor(capped));
    // For example, 183909 seconds give 2 days with 11109 left, which split into 3 hours, 5 minutes
    // and 9 seconds.
    c.days = s / 86400;
    s %= 86400;
    c.hours = static_cast<int>(s / 3600);
    c.minutes = static_cast<int>(s / 60 % 60);
    c.seconds = static_cast<int>(s % 60);
    return c;
}

std::string countdownText(double secondsLeft, std::string_view dayWord) {
    const Countdown c = countdownOf(secondsLeft);
    char hms[32];
    std::snprintf(hms, sizeof hms, "%02d : %02d : %02d", c.hours, c.minutes, c.seconds);
    if (c.days == 0) return hms;
    return std::to_string(c.days) + std::string(dayWord) + " " + hms;
}

float gaugeFill(int have, int need) {
    if (need <= 0) return 0.f;
    // Both counts become floats before dividing, so 3 of 4 gives 0.75 where integer division would
    // give 0; 5 of 4 clamps to 1.
    return std::clamp(static_cast<float>(have) / static_cast<float>(need), 0.f, 1.f);
}

} // namespace tt
