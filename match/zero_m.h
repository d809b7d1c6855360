#pragma once
// ZeroM: the Zero game's manager on the scene object "ZeroM". It runs the turns, reads the four thumbs,
// compares their sum with both guesses, grants deck-slot units to both sides in the match record, starts
// the lucky card pick when no thumb is raised, and loads "battle" after the last turn.
//
// Between two players the red client decides each turn and relays the decision to both clients (the
// client left alone after its opponent has gone decides for itself); against the computer the same steps
// run as direct calls, the twins whose names end in AI. Every relayed call is checked before it acts:
// turn calls and results only from the deciding client and only while a turn is due, guesses pulled into
// 1..4, lucky picks once per side per lucky time from the sender's own side with indexes 0..7 or 100.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "services/rooms/call_table.h"

#include <array>
#include <string>
#include <vector>

namespace tt {

class ToyMagazine;
class MemoryOfT;
class Poter;
struct SpawnToy;

class ZeroM : public eng::Component, public rooms::Relayed {
  public:
    // --- thumbs and hands ---
    int sumThumb = 0;
    int rightThumbRed = 0, leftThumbRed = 0, rightThumbBlue = 0, leftThumbBlue = 0;
    eng::ObjectRef rThumbRed, lThumbRed, rThumbBlue, lThumbBlue;
    eng::ObjectRef Hands;

    // --- turn state ---
    bool RedTeamReady = false, BlueTeamReady = false;
    bool start = false;
    bool GameReady = false;
    float timeturning = 0.1f;
    int turn = 0;
    bool Fguess = false, Sguess = false;
    int KarmyNum = 1, SKarmyNum = 1;
    bool stopHand = false;
    bool checkFluck = false, checkSluck = false;
    float nextCount = 4;

    // --- scene values: the turn bands (the last one is the number of turns) ---
    int CountMinTurn = 2, CountMiddleTurn = 4, CountMaxTurn = 5;
    std::string MinShine, MiddleShine, MaxShine; // template paths of the three call banners

    // --- scene objects ---
    eng::Ref<MemoryOfT> MemoryOfToy;
    eng::ObjectRef Pot;
    eng::ObjectRef TubRedText, TubBlueText;
    std::array<eng::ObjectRef, 4> thumbs; // number cards 1..4 (CardMove)
    eng::ObjectRef zeroShuffle;
    eng::ObjectRef CardSpace; // animator: "Special", "out"
    eng::ObjectRef StarCard;  // audio source
    eng::ObjectRef starLine;  // the guess pointer
    eng::Quat targetRotation;

    ToyMagazine* record() const;

    // --- operations ---
    void StartZero();
    void chooseFirst() { choose(1); }
    void chooseSecond() { choose(2); }
    void chooseThird() { choose(3); }
    void chooseFourth() { choose(4); }
    void opendLuckyCard(int firstCard, int secondCard);
    void SpawnEnd();
    void startCount();
    void ReserveCounting();
    void keepPlay();
    void outTo();
    void Restart();

    // relayed calls (also reached directly by the twins below)
    void SplayerGuess(rooms::Sender from, int guess);
    void MinCall(rooms::Sender from) { bandCall(from, 1); }
    void MiddleCall(rooms::Sender from) { bandCall(from, 2); }
    void MaxCall(rooms::Sender from) { bandCall(from, 3); }
    void SpawnToyCall(rooms::Sender from, int Sum, bool Fg, bool Sg, int redGuess, int blueGuess, int rr,
                      int lr, int rb, int lb);
    void ZeroLuckyTime(rooms::Sender from);
    void checkLuckyCard(rooms::Sender from, int wpl, int first, int second);

    // the computer-opponent twins: the same effects as direct calls
    void MinCallAI() { showCall(1, true); }
    void MiddleCallAI() { showCall(2, true); }
    void MaxCallAI() { showCall(3, true); }
    void SpawnToyAI(int Sum, bool Fg, bool Sg, int rr, int lr, int rb, int lb);
    void ZeroLuckyTimeAI() { luckyTime(); }
    void checkLuckyCardAI(int wpl, int first, int second) { applyLucky(wpl, first, second); }

    // --- hooks ---
    void created() override;
    void update() override;
    void destroyed() override;

    const rooms::CallTable& relayedCalls() const override;

    TT_OPS(ZeroM, eng::Component, TT_OP(StartZero), TT_OP(chooseFirst), TT_OP(chooseSecond),
           TT_OP(chooseThird), TT_OP(chooseFourth), TT_OP(SpawnEnd), TT_OP(startCount),
           TT_OP(ReserveCounting), TT_OP(keepPlay), TT_OP(outTo), TT_OP(Restart))

  private:
    eng::Routine turning();
    bool online() const;
    bool deciding() const;
    bool fromDecider(rooms::Sender from) const;
    void choose(int n);
    void bandCall(rooms::Sender from, int band);
    void showCall(int band, bool decides);
    void applyResult(int Sum, bool Fg, bool Sg, int rr, int lr, int rb, int lb);
    void luckyTime();
    void applyLucky(int wpl, int first, int second);
    void grant(bool red, int index);
    void opponentLeft();
    void prepareHands();
    void loadBattle();
    Poter* pot() const;

    eng::Ref<ToyMagazine> record_;
    eng::Routine turning_;
    eng::RoutineHandle turningHandle_{};
    // A turn call was taken and its decision (result or lucky time) has not arrived yet.
    bool awaitingDecision_ = false;
    int callsTaken_ = 0;
    bool luckyActive_ = false;
    bool battleRequested_ = false;
};

} // namespace tt
