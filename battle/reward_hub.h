#pragma once
// RewardHub: the result screen on "EndCanvas", shown when the match ends. It waits for the two
// clients' boards to agree (BattleHub::verdict()), then fills three gauges a side (castle damage, toys
// kept, toys defeated), shows both sides' outcome and rating change and the local player's new rating,
// tickets and time chips, and settles them in one back-end transaction.
//
// The settlement: every grant goes to the back end first, in one transaction; the rank follows only
// once it succeeded, and only then does the screen show the way back as done. A failed write shows a
// warning with a retry and a way back to the lobby; a retry sends the same content, and nothing is
// written twice. A dispute between the two boards writes nothing and is logged as an error. A tutorial
// match, or a record without the player's row ids, settles nothing and shows only the way back.
//
// The button "BattleOver" (back to the lobby) is the screen's too: it is the one way off a finished
// board, whether or not a result was written.

#include <functional>
#include <memory>
#include <string>

#include "battle/match_result.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace eng {
class World;
struct AsyncLoad;
} // namespace eng

namespace tt {

class BattleHub;
class CastleHub;
class ToyMagazine;

// The player's rows and profile values of the match record.
ResultRows resultRowsOf(const ToyMagazine& record);

// Asks the back end to settle the match under the record's key (the rating, ranking, tickets and
// chips are the server's to work out; sent again, it changes nothing). `done` gets the reply; a
// failure writes its status, error, message and the line of its status code to the log first.
// Completions come on a later frame.
void settleResult(eng::World& world, const MatchResult& result, const ResultRows& rows,
                  std::function<void(const backend::Reply&)> done);
// The same, for callers that need only whether it was settled.
void writeResult(eng::World& world, const MatchResult& result, const ResultRows& rows,
                 std::function<void(bool ok)> done);

class RewardHub : public eng::Component {
  public:
    enum class Stage {
        Idle,       // not shown yet
        NotCounted, // a tutorial, a record without row ids, or no back end: nothing is settled
        Verdict,    // waiting for both boards' digests
        Disputed,   // the boards disagree: nothing is written
        Gauges,     // the gauges fill
        Writing,    // the transaction is out
        Failed,     // it failed: warning, retry, back to the lobby
        Done,       // written
    };

    // --- links and screen parts (set where the screen is built) ---
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::ToyMagazine> ToyMagazine;
    eng::Ref<tt::CastleHub> MyCastle, EnCastle;
    eng::ObjectRef Result; // the result panel; hidden when nothing is settled
    eng::ObjectRef RedName, BlueName;
    eng::ObjectRef gauge[3][2];       // [kind][side]: children "guage" (a fill) and "count" (its percentage)
    eng::ObjectRef mark[3][2];        // the point marks
    eng::ObjectRef outcomeTitle[3];   // Victory, Defeat, Draw (the local player's)
    eng::ObjectRef sideOutcome[2][3]; // [side][win, lose, draw]
    eng::ObjectRef RedThumbsText, BlueThumbsText;
    eng::ObjectRef RatingText;
    eng::ObjectRef ticket[3]; // BronzTicket, SilverTicket, GoldTicket
    eng::ObjectRef TicketText, NoTicketText;
    eng::ObjectRef TimeChipPanel, TimeChipText;
    eng::ObjectRef Saving, Warning, Retry, Disputed;
    eng::ObjectRef BattleOver;

    // --- the counts ---
    int InitMyToyCount = 0, InitEnemyToyCount = 0, EndMyToyCount = 0, EndEnemyToyCount = 0;
    int redScore = 0, blueScore = 0;
    bool ReadyToLobby = false;

    // How long the screen waits for the other client's digest before it counts the match as disputed.
    static constexpr float kVerdictWait = 15;
    // Gauges fill at this share of their length a second, one kind after another, with this pause.
    static constexpr float kGaugeSpeed = 0.7f;
    static constexpr float kGaugePause = 0.7f;
    // The relay hands its record of the match to the server as the first player leaves the room, just
    // before each client settles: a settlement that came first asks again this often, this many times
    // (a few seconds in all, well past a relay's hand-over on a slow network).
    static constexpr float kRecordWait = 0.25f;
    static constexpr int kRecordWaits = 40;

    void enabled() override;
    void update() override;
    void startResult();
    void checkingBronz() { startGauge(0); }
    void checkingSilver() { startGauge(1); }
    void checkingGolden() { startGauge(2); }
    void Rewarding();
    void RetryWrite();
    void ResendWrite(); // the relay's record of the match had not reached the server yet
    void GoLobby();
    TT_OPS(RewardHub, eng::Component, TT_OP(startResult), TT_OP(checkingBronz), TT_OP(checkingSilver),
           TT_OP(checkingGolden), TT_OP(Rewarding), TT_OP(RetryWrite), TT_OP(ResendWrite), TT_OP(GoLobby))

    // The lobby is loaded while the result shows, its switch held until the player leaves the screen:
    // then it comes at once. False when there is no held load (no "Lobby" scene, or not started yet).
    bool releaseLobby();
    bool lobbyHeld() const;

    Stage stage() const { return stage_; }
    const MatchResult& result() const { return result_; }
    int writesSent() const { return writesSent_; }

  private:
    void show(Stage s);
    void startGauge(int kind);
    void gaugeFrame();
    void send();
    void checkError(bool ok);
    void showAward();                               // the rating, tickets and chips of result_
    void showSettled(const backend::Json& settled); // the server's settlement replaces the estimate
    Stage stage_ = Stage::Idle;
    MatchResult result_;
    ResultRows rows_;
    int gaugeKind_ = -1;
    float waited_ = 0;
    int writesSent_ = 0;
    int recordWaits_ = 0;
    int ratingBefore_ = 0;
    std::shared_ptr<eng::AsyncLoad> lobbyLoad_;
};

// The result screen of the current battle, if it is on screen.
RewardHub* findRewardHub(eng::World& world);

// Builds the result screen on the battle's "EndCanvas" (the scene part "RewardHub").
void buildRewardScreen(eng::World& world, eng::Object& endCanvas);

} // namespace tt
