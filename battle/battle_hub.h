#pragma once
// BattleHub: the battle scene's hub, on the object "BattleHub". It is the battle's inbox (the relayed
// calls in, in the room's order, each applied at its tick; the battle's ticks out) and the adapter that
// turns what the calls and ticks decide into scene work (units' orders, banners, panels, sounds). The
// battle's numbers (turn cycle, turns, energy, units placed) are one value, state(); what only the
// scene needs is kept by the small piece that uses it (EnergyGauge, CastleAim, CameraZoom). Units,
// cells, castles and panels find the hub by its object's name.
//
// Relayed calls: every decision that changes the board goes through relay(): between two players it is
// sent to the room (all clients, sender included, in the room's order); against the computer, and once
// the remaining player keeps playing alone, the very same handler runs at once on this client. Each
// handler first checks its call (who may send it, the phase, names, ranges, prices); a call that fails
// is dropped with a log line and the board stays as it was. Handlers use only replicated state, so both
// clients reach the same verdict for the same call.
//
// The unit side of the board (the `toy` component, chess components, unit behaviours) is driven only by
// named operations: "searchTile", "searchTarget", "nullTarget", "saveTarget", "attack", "move",
// "termAct", "endTermAct".

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/random.h"
#include "rules/battle_state.h"
#include "rules/board.h"
#include "rules/call_log.h"
#include "rules/castle_skill.h"
#include "rules/referee.h"
#include "rules/turn_cycle.h"
#include "services/rooms/call_table.h"
#include "services/rooms/room_types.h"
#include "services/rooms/room_view.h"

namespace eng {
class Image;
class Text;
class AudioSource;
class Object;
} // namespace eng
namespace rooms {
class RoomView;
}
namespace Vaultmere {
class Sound;
}

namespace tt {

class ToyMagazine;
class TileCell;
class CountHub;
class DashBoardHub;
class CastleHub;
class toy;

// The energy panel of the side in turn: its number, its bar (and the bar's trailing copy), the gauge
// that runs when energy is paid, and the object that plays the energy sounds.
struct EnergyGauge {
    eng::ObjectRef text;
    eng::ObjectRef bar, barBack;
    eng::ObjectRef gauge;
    eng::ObjectRef sound;
    // What one point of energy takes off the bar: a full turn's 24 points fill it.
    static constexpr float kBarPerPoint = 0.0415f;
    void showFull(int energy) const; // a turn's start: both bars full
    void show(int energy) const;

    void showPaid(int energy, int price) const;
};

// The castle skill's aim on the board, for the side in turn: the lines that mark the rows its castle
// reaches (red's and blue's), the tiles of its target line, those rows, the tiles aimed at so far (the
// volley flies at them, first aimed first), the time between two aim steps and its clock, and whether
// the aim is ready and the volley gone.
struct CastleAim {
    eng::ObjectRef RedLine, BlueLine;
    std::vector<eng::ObjectRef> targetLinePot;
    int arrowStartZ = 0, arrowEndZ = 0;
    std::vector<eng::ObjectRef> arrowSpot;
    float waitingTime = 0.5f;
    float arrowTimer = 0;
    bool ArrowReady = false, ArrowShot = false;
};

// The camera's zoom at the battle's start: the field of view narrows to `targetFov`, braking over its
// last 8 degrees (`FovBounce`), on its own clock (`time`); the board takes no touch until it has ended.
struct CameraZoom {
    bool MainCameraMove = false; // still zooming
    float targetFov = 0;
    float time = 0;
    bool FovBounce = false;
};

class BattleHub : public eng::Component, public rooms::Relayed {
  public:
    // --- links (scene) ---
    eng::Ref<rooms::RoomView> relay;       // the hub's relay endpoint; unused against the computer
    eng::Ref<tt::ToyMagazine> ToyMagazine; // the match record, found at creation
    eng::ObjectRef MainCamera;
    eng::Ref<tt::CountHub> countTerm;
    eng::Ref<tt::DashBoardHub> DashBoardHub;
    eng::Ref<Vaultmere::Sound> Sound;
    eng::Ref<tt::CastleHub> blueCastle, redCastle;
    eng::ObjectRef Canvas;

    // --- board ---
    eng::ObjectRef placeTile[20][20];
    eng::ObjectRef tilePot;
    int CubeX = 8;
    int CubeZ = 14;
    std::vector<eng::ObjectRef> movePot;
    eng::ObjectRef redTeam, blueTeam;
    eng::ObjectRef EndTermAct;

    // --- turn state ---
    int wPlayer = 0; // 4 this client plays red, 3 blue
    int targetStatue = 0;
    // The battle's own numbers as the panels, the units, the abilities and the computer read them: the
    // turn cycle (`cycle`: its phase, the side in turn, whether the match ended), the turns started
    // (`turn`), the energy of the side in turn (`energy`) and the units each side placed (`spawned`).
    // The hub changes them only as the relayed calls and its ticks decide. The units, tiles and castles
    // themselves are still the scene's objects: the other parts of the value stay empty here.
    const BattleState& state() const { return state_; }
    // A stage or a test that starts mid-match: the turn cycle, the turn count, the energy and the units
    // placed so far (the next one's name follows on) of `position` (see rules/state_text.h) become this
    // battle's. Units themselves come onto the board through the deployment.
    void standAt(const BattleState& position);
    // The match's rules (turn limit, give-up turn, the placement's and a turn's length), set before the
    // placement opens: a stage, the replay of a log and a test set them here, the state keeps them.
    void setRules(const MatchRules& rules) { state_.setRules(rules); }
    // The match is over: stops the hub's frame (what it still has to do then runs from the castles').
    void endMatch(EndCause why);

    // --- a stage that drives the battle itself (the guided tutorial) ---
    // Holds the battle where it stands ("stop"): the turn timer stops, every turn start, attack step
    // and computer move the hub had scheduled is dropped, and nothing that comes later (a relayed or
    // direct turn start) takes over until resumeTurn().
    void holdBattle();
    // The held battle goes on as an ordinary start of `s`'s turn (energy, zone, banner, timer).
    void resumeTurn(Side s);
    // Side `s` gets a move phase with full energy, without its timer or banner (the stage's steps).
    void stageMoves(Side s);
    // Removes every unit with its move object, and what units left on the tiles (houses, burning
    // tiles), once nothing plays out on the board any more (no attack, walk, death clip or shot under
    // way, no call held); false, changing nothing, until then. The castles stay.
    bool clearUnits();

    // --- energy of the side in turn, as its panel shows it ---
    EnergyGauge energyGauge;

    // --- castle skill of the side in turn, as the board shows it ---
    CastleAim aim;

    // --- screen ---
    const CameraZoom& zoom() const { return zoom_; }
    eng::ObjectRef ChatBack;

    // --- lifecycle ---
    void created() override;
    void started() override;
    void update() override; // the per-frame input (battle_input.cpp)
    void destroyed() override;

    // --- set-up ---
    void refreshTile();
    void BigLocked(int ranL, int ranT, int ranRot, const std::string& side);
    void SmallLocked(int ranScope, int ranTileX, int ranTile, int ranRot);

    // --- turn cycle ---
    void StartGame();
    void ChangeTurn(); // the move phase ends (nothing is left to do)
    // The end-turn button: the move phase ends and the side counts as having acted this turn (its next
    // turn gets the full time), on both clients alike.
    void EndTurn();
    // The placement's or the move phase's time ran out (the timer says so on every client at the same
    // tick): at the next tick's start, before its calls, the phase ends here, as the battle state ends
    // it on its own clock. No call is sent: both clients count the same ticks.
    void timeRanOut() { timedOut_ = true; }
    // A guided stage hurries the running phase on: it runs out `ticksLeft` ticks from this one (never
    // later than it would have).
    void shortenTimer(long ticksLeft);
    // The ticks the placement's or the move phase's timer (the state's) has left at this tick, 0 when
    // none runs: counted on the battle's tick, or, for a stage that never opens the placement (the
    // tutorial), on the World's.
    long timerLeft() const;
    void changeStatue(int num);
    void targetLine(const std::string& triv, const std::string& termS);

    // --- attack phase ---
    // The attack order is the battle's own, not a player's: every client gives it itself at the same
    // tick (the state's), from the same board and the same random source, and no call carries it. A
    // unit's attack ends in AttackTime(); its target search in MatchingTarget().
    void AttackTime();
    void MatchingTarget(eng::Object* unit, eng::Object* target);

    // --- deployment and moves ---
    void PlaceCubeNear(eng::Object& tile);

    // --- give-up and leaving ---
    void GiveUp();
    void ShootTheGiveUp();
    void outTo();
    // The opponent left and the player keeps playing: this client now drives both sides, and takes
    // over an attack order the opponent's client was giving from where it stands.
    void playAlone();

    // --- direct calls of the computer's turn end and of a stage (the tutorial): the same handlers as
    // the relayed ones; the computer's own calls come through computerSeat ---
    void EndTurnAI();
    void MovingToyAI(const std::string& tile, const std::string& unit, int useEnergy);
    void redTeamSpawnAI(const std::string& tile, int slot);
    void blueTeamSpawnAI(const std::string& tile, int slot);

    // The computer opponent's seat (match/computer_part.h): asked at every tick start, before the
    // tick's calls apply, for the computer's calls that take effect in that tick. They go through the
    // inbox like every other call and are logged as the computer's.
    std::function<std::vector<BattleCall>(const BattleHub&)> computerSeat;

    // What the room delivers: every call goes through the inbox (see the top of this file).
    const rooms::CallTable& relayedCalls() const override;
    // The handlers themselves (direct calls, and calls leaving the inbox).
    const rooms::CallTable& handlers() const;

    // --- the inbox, the battle's ticks and the end of the match ---
    // A relayed call takes effect this many ticks after the tick its sender sent it in (200 ms): more
    // than a relay round trip plus the heartbeat interval, so a client rarely has to wait for the other
    // side's calls, and little enough that a tap still feels answered.
    static constexpr int kInputDelay = 12;
    // Ticks between two heartbeats ("all my calls up to tick h are sent").
    static constexpr int kHeartbeatEvery = 3;
    // The battle's own tick: 0 at the tick the placement opened (the same logical moment on both
    // clients), then one more each step; -1 before.
    long battleTick() const { return tick_; }
    // Randomness of the battle itself, drawn only by code both clients run (units choosing among equal
    // targets, the computer opponent): seeded from the match, the same on both clients.
    eng::Random& battleRandom() { return battleRandom_; }
    // Every call applied, in order, with the tick it took effect at (see rules/call_log.h).
    const CallLog& callLog() const { return log_; }
    // Plays a logged match again on this hub (a World of its own, playing red, built from the log's
    // header): the log's calls take effect at their ticks, in their order, and the hub sends none of its
    // own; against the computer, the computer plays again and makes its own calls. False, changing
    // nothing, for a log this hub cannot replay.
    bool replay(const CallLog& log, std::string& why);
    // The whole battle's state after each tick (hash of the board, energy, turn, cycle and timers).
    std::uint64_t stateHash() const;
    const std::vector<std::uint64_t>& tickHashes() const { return tickHashes_; }
    bool keepTickHashes = false; // a test or the replay compares them; off in the game
    // Nothing that earlier calls started still plays out on this client: the end digest waits for it,
    // and the tutorial clears the board only then.
    bool boardSettled() const;
    // A castle shot or strike in flight: the board is not settled until it has landed.
    void trackShot(eng::Object& shot) { flyingShots_.push_back(&shot); }
    // Once the match has ended and the board has settled, the two clients exchange a digest of the
    // final board. A result may be written only when both agree: a mismatch is logged as an error and
    // reported here, never written as two different results.
    enum class Verdict { Pending, Agreed, Disputed };
    Verdict verdict() const { return verdict_; }
    bool matchOver() const; // a castle fell, the turn limit ended the match, or a dispute did
    void endOfMatchFrame();
    const std::string& ownDigest() const { return ownDigest_; }

    // --- queries for the other battle components and tests ---
    Side localSide() const { return sideOfHubCode(wPlayer); }
    bool computerMatch() const; // blueTeamAI of the record
    bool direct() const;        // handlers run here at once: against the computer or alone
    eng::Object* tile(Cell c) const;
    eng::Object* tileByName(const std::string& name) const;
    TileCell* cell(Cell c) const;
    eng::Object* team(Side s) const { return (s == Side::Red ? redTeam : blueTeam).get(); }
    CastleHub* castle(Side s) const;
    // The unit body of a move object's name under its side's container, by the move object's tag.
    eng::Object* bodyOf(const eng::Object& moveObject) const;
    eng::Object* moveObjectNamed(const std::string& name) const; // first in movePot
    // Pays `price` energy of the side in turn, and the panel shows it.
    void payEnergy(int price);
    // A notice "Load/BattleInfo/<name>" under "Canvas" at (0, 200), unless one is already shown.
    eng::Object* showNotice(const std::string& name);

    // Scene values, kept in one place (battle_scene.cpp) and copied onto the hub by the builder. The
    // battle's timings are the state's own, in ticks (rules/ticks.h).
    static constexpr int kEnergyPerTurn = 24;

    TT_OPS(BattleHub, eng::Component, TT_OP(refreshTile), TT_OP(mapLock), TT_OP(StartGame), TT_OP(ChangeTurn),
           TT_OP(changeStatue), TT_OP(AttackTime), TT_OP(GiveUp), TT_OP(ShootTheGiveUp), TT_OP(outTo),
           TT_OP(playAlone))

  private:
    tt::toy* unitOf(eng::Object* body) const;
    void mapLock(); // the map's obstacle generator starts, and the layout calls that came before it
    // The turn cycle as the referee judges calls against it.
    TurnSnapshot turnSnapshot() const { return state_.cycle.snapshot(); }
    // What stands first on a tile, as the castle skills see it.
    CellContent contentAt(Cell c) const;
    // The relayed-call handlers: reached only through the tables (relayedCalls(), handlers()), by the
    // room's calls leaving the inbox and by the direct calls above.
    void allPlace(rooms::Sender from);
    void ChangingTurn(rooms::Sender from, int acted);
    void MovingToy(rooms::Sender from, const std::string& tile, const std::string& unit, int useEnergy);
    void redTeamSpawn(rooms::Sender from, const std::string& tile, int slot);
    void blueTeamSpawn(rooms::Sender from, const std::string& tile, int slot);
    void HumanArrow(rooms::Sender from, int x, int z, int bc);
    void ElfHeal(rooms::Sender from, int x, int z);
    void UndeadLighting(rooms::Sender from, int x, int z);
    void GoblineCannon(rooms::Sender from, int x, int z);
    void HumanShoot(rooms::Sender from);
    void ElfShoot(rooms::Sender from);
    void UndeadShoot(rooms::Sender from);
    void GoblinShoot(rooms::Sender from);
    void GiveUpShoot(rooms::Sender from, const std::string& tn);
    void BigLockedShare(rooms::Sender from, int ranL, int ranT, int ranRot, const std::string& side);
    void SmallLockedShare(rooms::Sender from, int ranScope, int ranTileX, int ranTile, int ranRot);
    void MatchDigest(rooms::Sender from, const std::string& side, const std::string& digest);
    // The heartbeat: every call of the sender taking effect at tick `covered` or earlier has been sent.
    void Heartbeat(rooms::Sender from, int covered);
    struct From {
        Side side = Side::None;
        bool trusted = false; // a direct call of this client
    };
    From fromSender(rooms::Sender s) const;
    rooms::Sender senderFor(Side s) const; // the stamp a direct call carries
    // Sends `name` to every client (or runs it here at once, see direct()) on behalf of side `as`.
    template <class... A> void relayCall(const char* name, Side as, A&&... args) {
        relayArgs(name, as, rooms::Args{rooms::detail::toValue(std::forward<A>(args))...});
    }
    void relayArgs(const char* name, Side as, rooms::Args args);
    void runHere(const char* name, Side as, rooms::Args args);   // the direct twins
    bool refuse(const char* call, const std::string& why) const; // logs, returns false
    // The referee's verdict on `call` from `from` (naming `named`); a refusal is logged.
    bool allowed(const char* call, rooms::Sender from, Side named = Side::None) const;

    void beginTurn(Side s);
    // The placement's or a move phase's timer, in the state: runs `length` ticks from the state's tick
    // (the panel shows it); stopped when the phase closes, the battle holds or the match ends.
    void startTimer(long length);
    void stopTimer();
    void closeMoves(bool acted, bool madeHere = false);
    void endMoves(bool acted); // the move phase has ended, by its call or its time
    void endPhaseOnTime();
    // The battle state's tick while this tick's start applies its calls: the tick that has just run
    // (0 for the start itself). The timers count from it as the state's do.
    long stateTick() const { return std::max(0L, tick_ - 1); }
    bool timedOut_ = false;
    // The World's ticks, counted from the hub's creation (a stage that never opens the placement counts
    // them too); a tick's start counts as the end of the tick before it, as the state's clock has it.
    long clock_ = 0;
    bool startingTick_ = false;
    long nowTick() const { return startingTick_ ? clock_ - 1 : clock_; }
    // The tick (of clock_) at which the attack phase's order begins or, once it has ended, the other
    // side's turn; -1 none. Counted as the state counts its own, so every client takes the step at the
    // same tick, at the start of the next one, without a call.
    long nextStep_ = -1;
    void stepOnTime();
    void turnStarted(Side s);
    void nextAttacker();
    // The unit of `move` attacks `target`: the order given to its behaviour.
    void orderAttack(eng::Object& move, eng::Object& target);
    void endMatchAtTurnLimit();
    void spawnCall(rooms::Sender from, Side s, const std::string& tile, int slot);
    void spawnUnit(Side s, eng::Object& tile, int slot);
    bool checkCastleCall(rooms::Sender from, const char* call, std::string_view race, Side& s) const;
    void aimCall(rooms::Sender from, std::string_view race, int x, int z, int cap);
    void fireCall(rooms::Sender from, std::string_view race);
    TargetLine targetLine_(std::string_view race, Side s) const;
    void unitHasNoTarget(eng::Object* moveObject);
    void runTurnHook(const char* op);
    void showLines(Side phaseSide);
    void hideLines();
    // The per-frame input's steps (battle_input.cpp).
    void castleAimFrame(bool pressingNow);
    void boardTouchFrame(bool pressingNow);
    void zoomFrame();
    void opponentLeftFrame();
    bool pressing() const;
    void aimStep();
    void fireAim();

    BattleState state_;
    CameraZoom zoom_;
    int bowCount_ = 0;        // the Human arrows the castle aim of the side in turn may place
    eng::ObjectRef attacker_; // body of the unit sent "searchTarget"
    bool alone_ = false;      // the opponent left and the player keeps playing
    std::vector<std::pair<std::string, rooms::Args>> pendingObstacles_; // arrived before the map

    // The inbox: calls in the room's order (direct calls in the order made), each applied at the start
    // of its effect tick.
    struct Held {
        const char* name;
        long tick; // kOnArrival: at the start of the next tick
        rooms::Sender from;
        rooms::Args args;
        // Relayed: waits for a settled board (see applyDue). A direct call takes effect at the next
        // tick's start, a replayed one at its logged tick (where the hold let it go).
        bool waits = false;
        bool computer = false; // made at once by the computer opponent (or a guided stage)
        long heldSince = -1;   // the first tick it was due but waited for the board to settle
    };
    static constexpr long kOnArrival = -1;
    static constexpr const char* kRechargeEnergy = "Sound/Battle/RechargeEnergy";
    static constexpr const char* kToyOpen = "Sound/Battle/ToyOpen";
    static constexpr const char* kEnergyGuageSpan = "Sound/Battle/EnergyGuageSpan";
    static constexpr const char* kToySelect = "Sound/Battle/ToySelect";
    std::vector<Held> inbox_;
    std::vector<eng::ObjectRef> flyingShots_;
    long tick_ = -1;
    bool replaying_ = false;
    std::map<int, long> covered_; // by player number: the last tick its heartbeats cover
    eng::Random battleRandom_;
    CallLog log_;
    std::vector<std::uint64_t> tickHashes_;
    void tickStarts();
    void applyDue();
    // A due call waits while something earlier calls started still plays out (see applyDue).
    bool mustWait(Held& h);
    void apply(const Held& h);
    void sendHeartbeat(long covered);
    bool sentLastHeartbeat_ = false;
    // The boards can no longer be the same (a call came too late, or the other client says so): the
    // match ends with no result, on both clients.
    void endInDispute(const std::string& why);
    // Whether the next tick may run: between two players, once every player still in the room has
    // sent (and this client received) its calls for it. Polls the room while it waits.
    bool mayRunNextTick();
    std::string stateTail() const; // what stateHash() hashes after the board's text
    int effectTick() const;        // the stamp of a call sent now
    bool sharesObstacles() const;
    bool gating() const;
    void startTicks();
    template <std::size_t N> struct CallName {
        char text[N];
        constexpr CallName(const char (&s)[N]) {
            for (std::size_t i = 0; i < N; ++i)
                text[i] = s[i];
        }
    };
    template <CallName Name, class... P> void arrive(rooms::Sender from, int tick, P... args) {
        enqueue(Name.text, tick, from, rooms::Args{rooms::detail::toValue(args)...});
    }
    void enqueue(const char* name, long tick, rooms::Sender from, rooms::Args args);
    // A side with no unit on the board and none left to place drains: decided here, before each call
    // is applied, so both clients start the drain at the same tick.
    void decideDrains();
    // Brings what units keep up to date on their own clock up to date now (AttackStepState).
    void settleUnits();
    std::string ownDigest_, peerDigest_;
    Verdict verdict_ = Verdict::Pending;
};

// The hub of the battle scene of a World (the component on "BattleHub"), or nullptr.
BattleHub* findBattleHub(eng::World& world);
// The battle's random source of a World (the World's own where no battle runs).
eng::Random& battleRandomOf(eng::World& world);

} // namespace tt
