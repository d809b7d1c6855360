// The connection watchdog on the kept object "InternetCheck". Every 5 s it asks whether the back end can
// be reached (the device's reachability and the back-end connection, see setConnectionProbe); while it
// cannot, the offline warning is shown. When the connection comes back after an outage it leaves a
// running Zero game or battle and reloads "Loading". A resume from a pause outside "Lobby" and
// "Loading" does the same (a match in progress ends on this client without a result); in "Loading" a
// resume reloads nothing, so a sign-in or an account creation under way is never cut off.
//
// It lives beside the matches it leaves: it reaches into the battle and the Zero game and nothing above.
#pragma once

#include <functional>

#include "engine/ops.h"
#include "engine/world.h"

namespace tt {

// The kept object the watchdog lives on, made from its template once per run.
inline constexpr const char* kInternetCheckObject = "InternetCheck";
inline constexpr const char* kInternetCheckTemplate = "Load/InternetCheck";
inline constexpr const char* kOfflineWarningTemplate = "Load/Warning/InternetCheck";
inline constexpr const char* kReconnectingTemplate = "Load/Warning/Reconnecting";

class InternetChecker : public eng::Component {
  public:
    static constexpr float kPeriod = 5;
    bool internetConnectBool = true;
    bool ItInIt = false; // the next scene was reached in this run
    bool LogOut = false; // the player logged out
    bool bPaused = false;
    eng::ObjectRef warning;
    eng::ObjectRef reconnectingLine;

    void created() override;
    // The "reconnecting" line, from the frame the back end starts over on another server until it has
    // one again: a failover takes a moment, far less than the check's period.
    void update() override;
    void paused(bool isPaused) override;
    void InternetCheck();
    void InternetIsNotAvailable();
    void InternetAvailable();
    TT_OPS(InternetChecker, eng::Component, TT_OP(InternetCheck))

  private:
    void backToLoading();
};
InternetChecker* findInternetChecker(eng::World& world);

// Whether the back end answers: set by the app from its back-end connection; always true when none was set
// (the embedded store is always there). `reconnecting`, when set, says the connection was lost and
// another server is being tried, which shows the player the "reconnecting" line.
void setConnectionProbe(eng::World& world, std::function<bool()> probe,
                        std::function<bool()> reconnecting = {});

// Registers the watchdog's template and its two notices (the offline warning, the reconnecting line).
void registerWatchdog(eng::World& world);

} // namespace tt
