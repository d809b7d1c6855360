#pragma once
// A small battle board for the unit tests: the hub on "BattleHub" with its 9 x 15 tiles, both team
// roots, the stat loader with the seed charts' records, the castles, the unit templates and a match
// record against the computer (so the hub runs every handler at once). Units are placed through the
// hub's own deployment.

#include "engine/world.h"
#include "rules/battle_state.h"
#include "rules/board.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tt {
class BattleHub;
class ToyMagazine;
class toy;
class CastleHub;
} // namespace tt

namespace tt::testing {

// Counts the named operations a unit's move object receives, and can overwrite the target score.
class UnitProbe : public eng::Component {
  public:
    int deaths = 0, reacts = 0, attacks = 0, searches = 0, ranges = 0, hits = 0;
    std::vector<eng::ObjectRef> saved;     // saveTarget arguments
    std::vector<eng::ObjectRef> reactedTo; // react arguments
    // checkWeight: the score to write for a candidate's object name; candidates not listed keep the
    // behaviour's score.
    std::vector<std::pair<std::string, int>> scores;

    void death() { ++deaths; }
    void react(eng::Object* by) { ++reacts, reactedTo.emplace_back(by); }
    void saveTarget(eng::Object* en) { saved.emplace_back(en); }
    void attack() { ++attacks; }
    void showAttackRange() { ++ranges; }
    void Hitted(eng::Object*) { ++hits; }
    void checkWeight(eng::Object* en);

    TT_OPS(UnitProbe, eng::Component, TT_OP(death), TT_OP(react), TT_OP(saveTarget), TT_OP(attack),
           TT_OP(showAttackRange), TT_OP(Hitted), TT_OP(checkWeight))
};

// Counts the hub's AttackTime calls (the units reach it by name).
class AttackTimeProbe : public eng::Component {
  public:
    int calls = 0;
    void AttackTime() { ++calls; }
    TT_OPS(AttackTimeProbe, eng::Component, TT_OP(AttackTime))
};

class UnitStage {
  public:
    explicit UnitStage(uint64_t seed = 7);
    ~UnitStage();
    UnitStage(const UnitStage&) = delete;
    UnitStage& operator=(const UnitStage&) = delete;

    eng::World& world() { return *world_; }
    BattleHub& hub() { return *hub_; }
    ToyMagazine& record() { return *record_; }
    eng::Object* tile(int x, int z);
    AttackTimeProbe& attackTimes() { return *attackTimes_; }

    // Places one unit of `toyName` at its level through the hub's deployment; its body, or nullptr.
    eng::Object* place(Side s, const std::string& toyName, int x, int z, int level = 1);
    // Places a unit on its own half, then stands it on (x, z) anywhere on the board.
    eng::Object* placeAt(Side s, const std::string& toyName, int x, int z, int level = 1);
    // The body of the unit standing on (x, z), or nullptr.
    eng::Object* bodyAt(int x, int z);
    static eng::Object* moveOf(eng::Object* body);
    static tt::toy& unitOf(eng::Object* body);
    UnitProbe& probe(eng::Object* body); // added once, after the unit's own components

    // An enemy castle part of side s standing on (x, z); the castle "RedCastle"/"BlueCastle" with lives.
    eng::Object* castlePart(Side s, int x, int z);
    CastleHub& castle(Side s);
    // An obstacle: any object on a tile.
    eng::Object* block(int x, int z);

    // Sets the phase: "all", or a side's move phase of turn `turn`.
    void phase(const std::string& word, int turn = 1);
    // Stands the battle at `position` (built with stateFromText): its units are placed through the
    // deployment on their cells with their toys and levels (their stats are the stat records'), and
    // the hub takes its turn cycle, turn count and energy.
    void stand(const BattleState& position);
    void run(float seconds) { world_->runFor(seconds); }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<eng::World> world_;
    BattleHub* hub_ = nullptr;
    ToyMagazine* record_ = nullptr;
    AttackTimeProbe* attackTimes_ = nullptr;
    eng::Object* tiles_ = nullptr;
};

} // namespace tt::testing
