#pragma once
// A match on the real "battle" scene for the hub's tests: one World against the computer, or two
// Worlds (red and blue) in one room of the in-process room hub, stepped in lockstep. Each World has
// its own data folder with the seed charts' stat records, a match record and the built scene.

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/world.h"
#include "rules/board.h"
#include "services/rooms/room_record.h"

namespace rooms {
class LocalHub;
}

namespace tt {
class BattleHub;
class ToyMagazine;
class CastleHub;
} // namespace tt

namespace tt::testing {

// Counts the activations of the object it sits on (the result screen "EndCanvas").
class ActivationCounter : public eng::Component {
  public:
    int count = 0;
    void enabled() override { ++count; }
};

struct DeckSpec {
    std::string race = "HUMAN";
    int castleLevel = 3;
    // Eight slots: toy name, level, units to place.
    std::vector<std::tuple<std::string, int, int>> slots;
};
DeckSpec defaultDeck(const std::string& race = "HUMAN");

// One unit as a board snapshot sees it.
struct UnitView {
    std::string name;
    std::string tile;
    int lives;
    friend bool operator==(const UnitView&, const UnitView&) = default;
};
std::vector<UnitView> snapshot(BattleHub& hub);
std::string describe(const std::vector<UnitView>& units);

class MatchClient {
  public:
    // With `handshake` the scene holds the start handshake, as in the game; without it (the hub's own
    // tests) the test starts the match itself with StartGame.
    MatchClient(const std::string& tag, uint64_t seed, bool handshake = false);
    ~MatchClient();
    eng::World& world() { return *world_; }
    BattleHub& hub();
    ToyMagazine& record();
    CastleHub& castle(Side s);
    eng::Object* tile(int x, int z);
    int endCanvasActivations();
    // Fills the match record (wPlayer 11 or 12) and loads the scene.
    void enterBattle(int wPlayer, bool computer, const DeckSpec& red, const DeckSpec& blue,
                     bool tutorial = false);
    // A tap on a board tile (or anything) through the camera's ray: press this frame, release later.
    eng::Vec2 screenPointOf(eng::Vec3 world);
    void press(eng::Vec3 worldPoint);
    void release();

  private:
    std::filesystem::path dir_;
    std::unique_ptr<eng::World> world_;
};

// A client's frame clock: its frame rate, and how much each frame time may stray from it (0.3 = each
// frame lasts between 0.7 and 1.3 times 1/fps, drawn from `seed`).
struct FrameClock {
    float fps = 60;
    float jitter = 0;
    uint64_t seed = 1;
};

// Two clients in one room. Red creates it, blue joins; both then enter the battle. Each World runs
// the game's own loop (World::advance: whole ticks, held by the battle's tick gate). By default both
// draw their frames in turn (frames()); with clocks() each World draws at its own frame rate on one
// shared wall clock, and frames(n, dt) / seconds() / until() advance that wall clock.
class TwoClientMatch {
  public:
    explicit TwoClientMatch(const DeckSpec& red = defaultDeck(), const DeckSpec& blue = defaultDeck(),
                            bool handshake = false);
    ~TwoClientMatch();
    MatchClient& red() { return *red_; }
    MatchClient& blue() { return *blue_; }
    MatchClient& client(Side s) { return s == Side::Red ? red() : blue(); }
    // Real clocks from now on: each World its own frame times on the shared wall clock.
    void clocks(const FrameClock& red, const FrameClock& blue);
    // Lockstep: steps both Worlds one frame each, red first. With clocks: advances the wall clock by
    // n * dt, stepping each World whenever its next frame is due (the earlier one first).
    void frames(int n = 1, float dt = 1.f / 60);
    // With clocks: until client s has stepped at least once more.
    void nextFrameOf(Side s);
    // With clocks: client s draws no more frames (its player quit and closed the game); the other
    // plays on alone.
    void park(Side s) { clock_[s == Side::Red ? 0 : 1].parked = true; }
    void seconds(float s, float dt = 1.f / 60) { frames(static_cast<int>(s / dt + 0.5f), dt); }
    bool until(const std::function<bool()>& cond, float maxSeconds);
    // Until `cond` holds on both clients' hubs at once, or on both in the turn cycle's phase `phase`
    // ("all", "red", "blue"); false when that did not come within `maxSeconds`.
    bool untilBoth(const std::function<bool(const BattleHub&)>& cond, float maxSeconds);
    bool untilBoth(std::string_view phase, float maxSeconds);
    bool bothIn(std::string_view phase);
    // A tap of side s on the board tile (x, z): pressed for one frame, then released.
    void tap(Side s, int x, int z);
    bool boardsEqual(std::string* why = nullptr);
    // Side s, in its move phase, ends it with the end-turn button a moment into the turn; true once
    // both clients have started the other side's turn (within a minute).
    bool endTurn(Side s);
    // On both clients alike: what stands first on (x, z) stands on (tx, tz), its body with it; with
    // `lives` above 0 the unit also gets that many lives (and first lives). An obstacle on (tx, tz) goes.
    void standAlike(int x, int z, int tx, int tz, int lives = 0);
    rooms::LocalHub& roomHub() { return *hub_; }
    // The hub's sealed records of the room's pairing, as a relay hands them over (when a player leaves).
    std::vector<rooms::SealedRecord> records;
    // With clocks: stretches of more than kStall seconds a client drew frames with its next tick held
    // by the gate, and the longest such stretch.
    static constexpr double kStall = 1.0;
    int stalls() const { return stalls_; }
    double longestHold() const { return longestHold_; }

  private:
    struct Clock {
        FrameClock rate;
        std::mt19937_64 rng;
        double last = 0, next = 0;
        long frames = 0;
        double heldFor = 0;
        bool parked = false;
        double frameTime();
    };
    void advance(double seconds);
    std::unique_ptr<rooms::LocalHub> hub_;
    std::unique_ptr<MatchClient> red_, blue_;
    bool clocked_ = false;
    int stalls_ = 0;
    double longestHold_ = 0;
    double wall_ = 0;
    Clock clock_[2];
};

} // namespace tt::testing
