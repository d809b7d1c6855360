#pragma once
// The computer opponent of a battle. It always plays blue (the low rows) and lives on the scene object
// "BlueTeam" as three components that the battle hub reaches by name:
//   BattleAiSpotList  the army (every unit blue won in the Zero game) and where units enter the board:
//                     "blueBirth" (the first deployment, placement phase) and "blueRebirth" (the
//                     reinforcements at the start of each blue move phase)
//   BattleAiMove      the executor: places the queued units one by one through the hub's blue spawn,
//                     then walks the planned units stop by stop through the hub's move order, paying
//                     energy like a player, and ends blue's move phase; "stopMoving" (the hub's turn
//                     change) stops it
//   BattleAi          the planner: one pass (TeamMove) marks the tiles around every enemy object,
//                     scores each pair of a unit and such a tile, measures the moves the unit needs
//                     (match/ai_path.h), sorts the pairs and hands every unit at most one destination
// Everything runs on the frame loop as step routines of BattleAiMove, with random pauses so the
// computer acts at a human pace. addBattleAiPart puts the three on the battle scene of a match against
// the computer.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "match/ai_path.h"
#include "rules/board.h"
#include "rules/chess_kind.h"

#include <string>
#include <vector>

namespace eng {
class World;
}

namespace tt {

class BattleHub;
class CountHub;
class ToyMagazine;
class BattleAiMove;
class BattleAiSpotList;
class toy;

// One candidate (unit, destination) of a planning pass.
struct AttackList {
    eng::ObjectRef toy; // the unit body
    int damage = 0;     // how good it is for the unit to stand on `site`
    Cell site;          // the destination tile
    int cost = 100;     // moves needed to get there
    float efficiency = 0;
};

class BattleAi : public eng::Component {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::BattleAiMove> BattleAiMove;

    eng::ObjectRef targetPot; // own team object
    std::string mTag = "blueTile";
    // Attack rings around enemy objects: lists 0..2 hold the tiles within 1, 2, 3 steps of one, list 3
    // the tiles a knight's jump away. Only empty tiles and tiles of own units are entered.
    std::vector<std::vector<Cell>> RidePot;
    // The same rings, around the enemy units that reach the own castle.
    std::vector<std::vector<Cell>> ThreatCastlePot;
    std::vector<int> DamagedSite; // danger per tile, indexed by AiGrid::index
    std::vector<eng::ObjectRef> HealToy;
    std::vector<eng::ObjectRef> myPot;
    std::vector<AttackList> AtList;
    std::vector<Cell> tilePot; // destinations given in this pass

    void created() override;

    // One planning pass; then the executor is started.
    void TeamMove();
    void InitSetUp();
    void RideFind(const std::string& enemyTag, const std::string& enemyCastleTag,
                  const std::string& enemyHouseTag, const std::string& myTag, eng::Object* enPot,
                  const std::string& myCastleTag);
    void checkThreatToy(const std::string& myTag, int i, int j);

    // Danger at a tile; 0 off the board.
    int danger(Cell c) const;

    TT_OPS(BattleAi, eng::Component, TT_OP(TeamMove), TT_OP(InitSetUp))

  private:
    void ring(Cell at, const std::string& myTag, std::vector<std::vector<Cell>>& lists,
              std::vector<std::vector<unsigned char>>& seen);
    bool enterable(Cell c, const std::string& myTag) const;
    eng::Object* occupant(Cell c) const;
    void readBoard();
    // The best target score the unit could have from `at` (0 without a target); sets LookTarget to
    // that target when there is one.
    int bestTargetScore(eng::Object& move, tt::toy& unit, Cell at);
    Cell cellOf(const eng::Object& o) const;

    AiGrid grid_;
    AiPathSearch search_;
    std::vector<std::vector<unsigned char>> rideSeen_, threatSeen_;
};

// A queued placement: a recruit of the army and the tile it enters on.
struct AiRecruit {
    int slot = 0;     // blue deck slot (index into ToyMagazine::blueSlot)
    std::string name; // the toy
    int typel = 0;    // placement class 0..3
    CHESS_TYPE kind = CHESS_TYPE::PAWN;
};
struct spawnList {
    AiRecruit toy;
    std::string team = "blue";
    eng::ObjectRef site;
};
struct toyTile {
    std::vector<eng::ObjectRef> toyT;
};

class BattleAiMove : public eng::Component {
  public:
    // A moving step that finds nothing to move re-plans when it has been started this often...
    static constexpr int kReplanAfterStarts = 4;
    // ...but never more than this many times in one move phase; then the phase ends.
    static constexpr int kMaxReplansPerTurn = 3;
    // Blue stops taking reinforcements in its move phase once it has this many units.
    static constexpr int kUnitCap = 10;

    eng::RoutineHandle mToy, sToy;
    std::vector<toyTile> tilePotShow; // copies of the plan's stop lists, for inspection (this pass)
    std::vector<std::vector<eng::ObjectRef>> tilePot;
    std::vector<eng::ObjectRef> toyPot;
    std::vector<spawnList> spList;
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::ToyMagazine> ToyMagazine;
    bool movingIn = false;
    eng::Ref<tt::CountHub> CountHub;
    eng::Ref<tt::BattleAi> BattleAi;
    eng::Ref<tt::BattleAiSpotList> BattleAiSpotList;
    int checkCount = 0;
    int replans = 0; // re-plans in the current move phase (reset by its reinforcements)

    void enabled() override;

    void startMove();
    void stopMove();
    void startSpawn();
    // The hub's turn change: both routines stop; queued entries stay queued.
    void stopMoving();
    // Whether `tile` is the site of a queued placement.
    bool queued(const eng::Object* tile) const;
    // One step of the moving routine, at once: moves one planned unit toward its next stop, or ends
    // the phase or re-plans when nothing can move. False when the routine is over.
    bool moveStep();

    TT_OPS(BattleAiMove, eng::Component, TT_OP(startMove), TT_OP(stopMove), TT_OP(startSpawn),
           TT_OP(stopMoving))

  private:
    eng::Routine moving();
    eng::Routine spawning();
    bool spawnPhase() const;
    void endPhase();
    bool tryMove(eng::Object& body, std::vector<eng::ObjectRef>& stops);
};

// One spawn spot of the first deployment.
struct SpotList {
    eng::ObjectRef tile;
    int t1Num = 0; // the placement class that fits this row exactly
    int t2Num = 0; // exclusive upper bound of the classes that may also stand here
    SpotList(int t1, int t2, eng::ObjectRef t) : tile(std::move(t)), t1Num(t1), t2Num(t2) {}
};

class BattleAiSpotList : public eng::Component {
  public:
    // Rows of blue's deployment: 0 (back row) to 6.
    static constexpr int kLastSpawnRow = 6;
    // Reinforcements queued around one enemy unit or house at most; at least this many in all.
    static constexpr int kPerEnemy = 3;
    static constexpr int kMinReinforcements = 2;

    std::vector<AiRecruit> _spawnTpot; // the army pool, not yet queued
    std::vector<SpotList> _spawnSpot;
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::ToyMagazine> ToyMagazine;
    eng::Ref<tt::BattleAiMove> BattleAiMove;
    int spawnNum = 0;
    int AllToyCount = 0;

    void enabled() override;

    void blueTeamSpawn(int targetStatue);
    void blueBirth();
    void blueRebirth();
    // A recruit whose placement could not be made goes back to the front of the pool.
    void giveBack(const AiRecruit& r);

    TT_OPS(BattleAiSpotList, eng::Component, TT_OP(blueTeamSpawn), TT_OP(blueBirth), TT_OP(blueRebirth))

  private:
    bool armyBuilt_ = false;
    // An empty tile of blue's half of the board that no queued placement has taken.
    bool freeSpot(int x, int z) const;
    void queue(const AiRecruit& r, eng::Object* tile);
};

// Adds the computer opponent's three components to "BlueTeam" of every battle scene built on this World
// in a match against the computer (the record's blueTeamAI). Safe to call more than once.
void addBattleAiPart(eng::World& world);
// The components on a built "BlueTeam" (for the scene part and tests); wires them to the hub.
void attachBattleAi(eng::Object& blueTeam, tt::BattleHub& hub);

} // namespace tt
