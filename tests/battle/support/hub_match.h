#pragma once
// A match on the real "battle" scene for the hub's tests: one World against the computer, or two
// Worlds (red and blue) in one room of the in-process room hub, stepped in lockstep. Each World has
// its own data folder with the seed charts' stat records, a match record and the built scene.

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/board.h"
#include "engine/world.h"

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
    void enterBattle(int wPlayer, bool computer, const DeckSpec& red, const DeckSpec& blue, bool tutorial = false);
    // A tap on a board tile (or anything) through the camera's ray: press this frame, release later.
    eng::Vec2 screenPointOf(eng::Vec3 world);
    void press(eng::Vec3 worldPoint);
    void release();

  private:
    std::filesystem::path dir_;
    std::unique_ptr<eng::World> world_;
};

// Two clients in one room. Red creates it, blue joins; both then enter the battle.
class TwoClientMatch {
  public:
    explicit TwoClientMatch(const DeckSpec& red = defaultDeck(), const DeckSpec& blue = defaultDeck(),
                            bool handshake = false);
    ~TwoClientMatch();
    MatchClient& red() { return *red_; }
    MatchClient& blue() { return *blue_; }
    MatchClient& client(Side s) { return s == Side::Red ? red() : blue(); }
    // Steps both Worlds one frame each, red first.
    void frames(int n = 1, float dt = 1.f / 60);
    void seconds(float s, float dt = 1.f / 60) { frames(static_cast<int>(s / dt + 0.5f), dt); }
    bool until(const std::function<bool()>& cond, float maxSeconds);
    // A tap of side s on the board tile (x, z): pressed for one frame, then released.
    void tap(Side s, int x, int z);
    bool boardsEqual(std::string* why = nullptr);
    // Side s, in its move phase, ends it with the end-turn button a moment into the turn; true once
    // both clients have started the other side's turn (within a minute).
    bool endTurn(Side s);
    // On both clients alike: what stands first on (x, z) stands on (tx, tz), its body with it; with
    // `lives` above 0 the unit also gets that many lives (and first lives).
    void standAlike(int x, int z, int tx, int tz, int lives = 0);
    rooms::LocalHub& roomHub() { return *hub_; }

  private:
    std::unique_ptr<rooms::LocalHub> hub_;
    std::unique_ptr<MatchClient> red_, blue_;
};

} // namespace tt::testing
