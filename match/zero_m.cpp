/*
 * Runs the Zero game as a cycle of flags and delayed calls. turning() polls until a turn may begin
 * and sends a band call; showCall() puts up its banner and, on the deciding client, schedules
 * ReserveCounting(), which reads the thumb sum and leads to applyResult() or, for a sum of 0, to
 * luckyTime(). Both routes fill the pot's slots through grant() before they open the pot.
 * SpawnEnd() then closes it and either schedules startCount(), which lets turning() go on, or
 * loads the battle. awaitingDecision_ and luckyActive_ keep these steps in order on each client.
 */
#include "match/zero_m.h"

#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/memory_of_t.h"
#include "match/poter.h"
#include "match/relay_check.h"
#include "match/waiting_op.h"
#include "match/zero_hands.h"

#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"

namespace tt {

namespace {

constexpr const char* kReceiver = "ZeroM";

// Null when the object has no RoomView. Callers then skip the relay, and as the sender acts on its
// own relayed call too, the step does not happen locally either.
rooms::RoomView* viewOf(const eng::Component& c) {
    return c.object().getComponent<rooms::RoomView>();
}

} // namespace

// Null when created() found no record, so callers test the result before they use it.
ToyMagazine* ZeroM::record() const {
    return record_.get();
}

// Stays true after the opponent has left, because onlyOne is not consulted: a client left alone
// still sends its steps through the relay. A missing record counts as offline.
bool ZeroM::online() const {
    ToyMagazine* m = record();
    return m && !m->blueTeamAI;
}

// The deciding client: red, the client left alone, or the player's own client against the computer.
bool ZeroM::deciding() const {
    ToyMagazine* m = record();
    return m && (m->wPlayer == kRedSide || m->onlyOne || m->blueTeamAI);
}

// The caller must have tested record() already, since m is used here without a check. Once onlyOne
// is set, this client accepts turn calls from itself alone; before that the sender must be on
// red's side.
bool ZeroM::fromDecider(rooms::Sender from) const {
    ToyMagazine* m = record();
    auto& rc = rooms::roomClient(world());
    if (m->onlyOne) return !fromOther(rc, from);
    return senderSide(rc, from, m->wPlayer) == kRedSide;
}

// Null if either the scene reference or its Poter is missing; grant() still counts the units in
// the match record then.
Poter* ZeroM::pot() const {
    return Pot ? Pot->getComponent<Poter>() : nullptr;
}

// ---- scene start -------------------------------------------------------------------------------------

void ZeroM::created() {
    world().service<eng::Physics>().gravity = eng::Vec3{0, -30, 0};
    record_ = findToyMagazine(world());
    // Until the first turn the ready flags are polled ten times a second; turning() raises the
    // wait to one second from then on.
    timeturning = 0.1f;
    KarmyNum = 1;
    SKarmyNum = 1;
    if (!record()) {
        world().log().error("ZeroM: no match record; the Zero game does not start");
        return;
    }
    // Needs record_ to be set, since choose() reads the side from it: on blue's client this also
    // relays the starting guess of 1.
    chooseFirst();
    ToyMagazine* m = record();
    if (m->wPlayer == kRedSide || m->wPlayer == kBlueSide) {
        // The pot's half turn is multiplied onto the rotation it already has, so that one is kept;
        // the hands further down are set to exactly 180 degrees instead.
        if (m->wPlayer == kBlueSide) {
            if (Pot)
                Pot->transform().localRotation =
                    eng::Quat::euler({0, 180, 0}) * Pot->transform().localRotation;
        }
        prepareHands();
        if (m->wPlayer == kBlueSide && Hands)
            Hands->transform().localRotation = eng::Quat::euler({0, 180, 0});
        // The routine is kept in a member because Restart() starts it again from there.
        turning_ = turning();
        turningHandle_ = startRoutine(turning_);
    }
    nextCount = 4;
}

// Leaves each thumb with the one kind of HandControl that fits the match: the networked one
// between two players, the local one against the computer. Thumbs missing from the scene are
// skipped.
void ZeroM::prepareHands() {
    ToyMagazine* m = record();
    struct Thumb {
        eng::ObjectRef* obj;
        int side;
    } all[] = {
        {&rThumbRed, kRedSide}, {&lThumbRed, kRedSide}, {&rThumbBlue, kBlueSide}, {&lThumbBlue, kBlueSide}};
    for (auto& t : all) {
        eng::Object* o = t.obj->get();
        if (!o) continue;
        HandControl* net = nullptr;
        HandControl* local = nullptr;
        for (HandControl* h : o->getComponents<HandControl>())
            (h->networked() ? net : local) = h;
        if (online()) {
            if (local) o->removeComponent(*local);
            if (net) {
                // The side is set before the control is enabled and checked, so neither step works
                // with a stale side.
                net->side = t.side;
                net->setEnabled(true);
                net->check();
            }
        } else {
            // With no second client there is nothing to mirror, so the networked control, the
            // animator sync and the room view are all taken off the thumb.
            if (net) o->removeComponent(*net);
            for (auto* extra : {o->getComponent<rooms::AnimatorSync>()})
                if (extra) o->removeComponent(*extra);
            if (auto* v = o->getComponent<rooms::RoomView>()) o->removeComponent(*v);
            if (local) {
                local->side = t.side;
                // In the tutorial every thumb is the tutorial's: it enables the player's red ones when it
                // wants touches and holds the opponent's blue ones itself, so no finger ever moves them.
                local->setEnabled(!m->Tutorial);
            }
        }
    }
}

// turning() loops until the last turn, so leaving earlier has to stop it here.
void ZeroM::destroyed() {
    stopAllRoutines();
}

// ---- turn routine ------------------------------------------------------------------------------------

eng::Routine ZeroM::turning() {
    for (;;) {
        co_await eng::wait(timeturning);
        ToyMagazine* m = record();
        if (!m) continue;
        // GameReady is enough by itself. The two team flags count only while start is false, which
        // on the deciding client means before the first turn.
        if (!(GameReady || (RedTeamReady && BlueTeamReady && !start))) continue;
        auto& rc = rooms::roomClient(world());
        // Blue's client does not clear the flags while red is present, so once they are up it
        // makes this test on each pass. Red's client clears them below and notices a departure
        // only when the next turn is due.
        if (!m->blueTeamAI && rc.playerCount() == 1 && !m->onlyOne) {
            opponentLeft();
        } else if (m->wPlayer == kRedSide || m->onlyOne) {
            // The flags are lowered before the call goes out; otherwise the next pass, a second
            // later, would begin another turn.
            RedTeamReady = BlueTeamReady = GameReady = false;
            start = true;
            timeturning = 1;
            ++turn;
            TurnBand band = turnBand(turn, CountMinTurn, CountMiddleTurn, CountMaxTurn);
            if (band != TurnBand::None) {
                if (m->blueTeamAI) {
                    showCall(static_cast<int>(band), true);
                } else if (auto* v = viewOf(*this)) {
                    v->call(bandCallName(band), rooms::Target::All);
                }
            }
            // The last turn has been called. Its decision and the move to the battle no longer
            // need this routine.
            if (turn >= CountMaxTurn) co_return;
        }
    }
}

// Setting onlyOne makes this client the decider from now on. No turn begins here: with the flags
// down and start up, turning() waits until GameReady is raised again.
void ZeroM::opponentLeft() {
    ToyMagazine* m = record();
    m->onlyOne = true;
    RedTeamReady = BlueTeamReady = GameReady = false;
    start = true;
    // A call the departed player made and never decided is given up.
    awaitingDecision_ = false;
    eng::Object* canvas = world().find("Canvas");
    if (eng::Object* panel = world().instantiate(kUserOutZeroTemplate, canvas)) {
        panel->transform().localPosition = {0, 0, 0};
        panel->transform().localScale = {1, 1, panel->transform().localScale.z};
        // The panel receives its reference before it is activated, so the reference is in place
        // once the panel is live.
        if (auto* u = panel->getComponent<UserOutZero>()) u->ZeroM_ = ref().as<ZeroM>();
        panel->setActive(true);
    }
}

// Raises the one flag that can begin a turn after start has been set; turning() picks it up on its
// next pass.
void ZeroM::StartZero() {
    GameReady = true;
}
void ZeroM::startCount() {
    GameReady = true;
}

// Does nothing once the last turn has been called, so no turn beyond CountMaxTurn can begin this
// way.
void ZeroM::Restart() {
    if (turn < CountMaxTurn) turningHandle_ = startRoutine(turning_);
}

// ---- the call ----------------------------------------------------------------------------------------

void ZeroM::bandCall(rooms::Sender from, int band) {
    ToyMagazine* m = record();
    if (!m) return;
    RelayCheck check(world(), kReceiver, band == 1 ? "MinCall" : band == 2 ? "MiddleCall" : "MaxCall");
    if (!check.require(fromDecider(from), "not from the deciding client")) return;
    // A second call during an open turn would count that turn twice and schedule a second
    // decision.
    if (!check.require(!awaitingDecision_ && !luckyActive_, "a turn is still being decided")) return;
    if (!check.require(callsTaken_ < CountMaxTurn, "no turn is left")) return;
    showCall(band, deciding());
}

// Opens a turn on this client: awaitingDecision_ stays set until applyResult() or the end of lucky
// time. An empty template path means no banner.
void ZeroM::showCall(int band, bool decides) {
    ++callsTaken_;
    awaitingDecision_ = true;
    const std::string& path = band == 1 ? MinShine : band == 2 ? MiddleShine : MaxShine;
    if (!path.empty()) world().instantiate(path, world().find("Canvas"));
    if (decides) {
        callLater("ReserveCounting", decisionDelay(static_cast<TurnBand>(band)));
    } else {
        // The deciding client has already counted this turn in turning(). The other one counts it
        // here, so both agree on the last turn in SpawnEnd().
        ++turn;
    }
}

// ---- the decision ------------------------------------------------------------------------------------

void ZeroM::ReserveCounting() {
    ToyMagazine* m = record();
    if (!m || !deciding()) return;
    int S = sumThumb;
    bool Fg = KarmyNum == S, Sg = SKarmyNum == S;
    // Guesses run from 1 to 4, so a sum of 0 can match neither; it goes to the lucky pick instead.
    if (S == 0) {
        if (m->blueTeamAI) {
            ZeroLuckyTimeAI();
        } else if (auto* v = viewOf(*this)) {
            v->call("ZeroLuckyTime", rooms::Target::All);
        }
        return;
    }
    if (m->blueTeamAI) {
        SpawnToyAI(S, Fg, Sg, rightThumbRed, leftThumbRed, rightThumbBlue, leftThumbBlue);
    } else if (auto* v = viewOf(*this)) {
        // The guesses and thumbs travel with the result so that each receiver can work it out
        // again in SpawnToyCall().
        v->call("SpawnToy", rooms::Target::All, S, Fg, Sg, KarmyNum, SKarmyNum, rightThumbRed, leftThumbRed,
                rightThumbBlue, leftThumbBlue);
    }
}

// Accepts a result only if decideTurn() reaches the same sum and flags from the raw thumbs and
// guesses. The ranges are checked first, so it is given only thumbs of 0 or 1 and guesses of 1 to
// 4.
void ZeroM::SpawnToyCall(rooms::Sender from, int Sum, bool Fg, bool Sg, int redGuess, int blueGuess, int rr,
                         int lr, int rb, int lb) {
    if (!record()) return;
    RelayCheck check(world(), kReceiver, "SpawnToy");
    if (!check.require(fromDecider(from), "not from the deciding client")) return;
    if (!check.require(awaitingDecision_ && !luckyActive_, "no turn awaits a result")) return;
    auto bit = [](int v) { return v == 0 || v == 1; };
    if (!check.require(bit(rr) && bit(lr) && bit(rb) && bit(lb), "thumb value not 0 or 1")) return;
    if (!check.require(redGuess >= 1 && redGuess <= 4 && blueGuess >= 1 && blueGuess <= 4,
                       "guess out of range"))
        return;
    TurnDecision d = decideTurn(rr, lr, rb, lb, redGuess, blueGuess);
    if (!check.require(!d.lucky && d.sum == Sum, "sum does not match the thumbs")) return;
    if (!check.require(d.redGuessed == Fg && d.blueGuessed == Sg, "guess flags do not match the guesses"))
        return;
    applyResult(Sum, Fg, Sg, rr, lr, rb, lb);
}

void ZeroM::SpawnToyAI(int Sum, bool Fg, bool Sg, int rr, int lr, int rb, int lb) {
    if (Sum < 1 || Sum > 4) return;
    applyResult(Sum, Fg, Sg, rr, lr, rb, lb);
}

// Closes the decision and shows it. The hands are posed from the values passed in, not from this
// client's own thumb fields, so both clients show the thumbs that were counted.
void ZeroM::applyResult(int Sum, bool Fg, bool Sg, int rr, int lr, int rb, int lb) {
    ToyMagazine* m = record();
    awaitingDecision_ = false;
    sumThumb = Sum;
    Fguess = Fg;
    Sguess = Sg;
    stopHand = true;
    std::string label = "x" + std::to_string(Sum);
    mui::setText(TubRedText.get(), label);
    mui::setText(TubBlueText.get(), label);
    bool red = m->wPlayer == kRedSide;
    // "Special" is for this client's own correct guess, not the opponent's.
    mui::setBool(CardSpace.get(), "Special", (red && Fg) || (!red && m->wPlayer == kBlueSide && Sg));
    mui::setBool(CardSpace.get(), "out", true);
    mui::setBool(rThumbRed.get(), "Fist", rr != 1);
    mui::setBool(lThumbRed.get(), "Fist", lr != 1);
    mui::setBool(rThumbBlue.get(), "Fist", rb != 1);
    mui::setBool(lThumbBlue.get(), "Fist", lb != 1);
    // The pot must forget the previous turn's units before grant() adds to it, or they would drop
    // again.
    if (Poter* p = pot()) {
        p->redSlot.clear();
        p->blueSlot.clear();
    }
    TurnGrants g = turnGrants(Sum, Fg, Sg);
    for (int idx : g.red)
        grant(true, idx);
    for (int idx : g.blue)
        grant(false, idx);
    mui::setBool(Pot.get(), "popUp", true);
}

// One grant of a slot: the pot drops its units and the slot's units to place grow by its count.
void ZeroM::grant(bool red, int index) {
    ToyMagazine* m = record();
    auto& list = red ? m->redSlot : m->blueSlot;
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    Vaultmere::ToyPuppet slot = list[index];
    if (Poter* p = pot()) (red ? p->redSlot : p->blueSlot).push_back({slot.name, slot.count});
    slot.sumCount += slot.count;
    list[index] = slot;
}

// ---- lucky time --------------------------------------------------------------------------------------

void ZeroM::ZeroLuckyTime(rooms::Sender from) {
    if (!record()) return;
    RelayCheck check(world(), kReceiver, "ZeroLuckyTime");
    if (!check.require(fromDecider(from), "not from the deciding client")) return;
    if (!check.require(awaitingDecision_ && !luckyActive_, "no turn awaits a result")) return;
    luckyTime();
}

// awaitingDecision_ stays set through the whole pick, so bandCall() refuses a new turn until both
// sides are done. The pick flags are cleared here because an earlier lucky time leaves them true.
void ZeroM::luckyTime() {
    awaitingDecision_ = true;
    luckyActive_ = true;
    mui::setBool(CardSpace.get(), "out", true);
    stopHand = true;
    for (auto* t : {&rThumbRed, &lThumbRed, &rThumbBlue, &lThumbBlue})
        mui::setBool(t->get(), "Fist", true);
    if (Poter* p = pot()) {
        p->redSlot.clear();
        p->blueSlot.clear();
    }
    checkFluck = checkSluck = false;
    mui::show(zeroShuffle.get(), true);
}

void ZeroM::opendLuckyCard(int firstCard, int secondCard) {
    ToyMagazine* m = record();
    if (!m) return;
    if (m->blueTeamAI) {
        // Against the computer the player is red. The computer's picks follow at once, so this one
        // call sets both flags and ends lucky time.
        checkLuckyCardAI(kRedSide, firstCard, secondCard);
        int a = world().random().range(0, 4);
        int b = world().random().range(4, 8);
        checkLuckyCardAI(kBlueSide, a, b);
    } else if (auto* v = viewOf(*this)) {
        v->call("checkLuckyCard", rooms::Target::All, m->wPlayer, firstCard, secondCard);
    }
}

// The side sent along must agree with the side worked out from the sender, so neither player can
// pick for the other. The pick flags then limit each side to one pair.
void ZeroM::checkLuckyCard(rooms::Sender from, int wpl, int first, int second) {
    ToyMagazine* m = record();
    if (!m) return;
    RelayCheck check(world(), kReceiver, "checkLuckyCard");
    if (!check.require(luckyActive_, "not lucky time")) return;
    if (!check.require(wpl == senderSide(rooms::roomClient(world()), from, m->wPlayer),
                       "side is not the sender's"))
        return;
    if (!check.require(!(wpl == kRedSide ? checkFluck : checkSluck), "this side already picked")) return;
    if (!check.require(isLuckyPick(first) && isLuckyPick(second), "pick out of range")) return;
    applyLucky(wpl, first, second);
}

// Marks the side as done even if it opened nothing: picks of 2 and kNoPick grant slot 2 alone.
// Whichever side comes second closes the shuffle and opens the pot, which by then holds both
// sides' units.
void ZeroM::applyLucky(int wpl, int first, int second) {
    if (wpl != kRedSide && wpl != kBlueSide) return;
    bool red = wpl == kRedSide;
    (red ? checkFluck : checkSluck) = true;
    for (int pick : {first, second})
        if (pick != kNoPick) grant(red, pick);
    if (checkFluck && checkSluck) {
        luckyActive_ = false;
        awaitingDecision_ = false;
        mui::show(zeroShuffle.get(), false);
        mui::setBool(Pot.get(), "popUp", true);
    }
}

// ---- end of a turn -----------------------------------------------------------------------------------

void ZeroM::SpawnEnd() {
    mui::setBool(Pot.get(), "popUp", false);
    if (MemoryOfT* panel = MemoryOfToy.get()) panel->checkTurn(turn);
    if (turn == CountMaxTurn) {
        if (MemoryOfT* panel = MemoryOfToy.get()) panel->endsGame();
        stopHand = false;
        loadBattle();
        return;
    }
    stopHand = false;
    mui::setBool(CardSpace.get(), "Special", false);
    mui::setBool(CardSpace.get(), "out", false);
    callLater("startCount", nextCount);
}

// "battle" is loaded once on each client: the master loads it for the room, the other client follows
// that load (and loads it itself only when it is alone or plays the computer).
void ZeroM::loadBattle() {
    if (battleRequested_) return;
    ToyMagazine* m = record();
    auto& rc = rooms::roomClient(world());
    if (m && !m->blueTeamAI && rc.inRoom() && rc.playerCount() == 2) {
        // battleRequested_ stays false here, so a later call can still load the scene if this
        // client is alone by then.
        if (!rc.isMasterClient()) return; // the follow arrives with the master's load
        battleRequested_ = true;
        rc.loadSceneSynced("battle");
        return;
    }
    battleRequested_ = true;
    // A load that is already under way or finished must not be started a second time.
    if (world().activeScene() != "battle" && !world().sceneLoadPending()) world().loadScene("battle");
}

// ---- guesses -----------------------------------------------------------------------------------------

void ZeroM::choose(int n) {
    static constexpr float kAngles[] = {0, 90, 180, -90};
    targetRotation = eng::Quat::euler({0, 0, kAngles[n - 1]});
    KarmyNum = n;
    for (auto& t : thumbs)
        if (auto* c = t ? t->getComponent<CardMove>() : nullptr) c->Choose = false;
    CardMove* card = thumbs[n - 1] ? thumbs[n - 1]->getComponent<CardMove>() : nullptr;
    if (card) card->Choose = true;
    if (mui::effectsOn(world())) {
        if (card) card->SwishSound();
        mui::play(StarCard.get());
    }
    ToyMagazine* m = record();
    // Only blue relays its guess, because red decides. Red's guess stays in KarmyNum until it goes
    // out with the result.
    if (m && m->wPlayer == kBlueSide && online())
        if (auto* v = viewOf(*this)) v->call("SplayerGuess", rooms::Target::All, n);
}

// Can arrive repeatedly; the last guess before the decision counts. The value is pulled into range
// rather than refused, so it passes the guess check in SpawnToyCall().
void ZeroM::SplayerGuess(rooms::Sender from, int guess) {
    ToyMagazine* m = record();
    if (!m) return;
    RelayCheck check(world(), kReceiver, "SplayerGuess");
    if (!check.require(senderSide(rooms::roomClient(world()), from, m->wPlayer) == kBlueSide,
                       "not from blue"))
        return;
    SKarmyNum = clampGuess(guess);
}

// ---- per frame ---------------------------------------------------------------------------------------

void ZeroM::update() {
    if (eng::Object* line = starLine.get()) {
        eng::Quat q = line->transform().localRotation;
        // Covers a tenth of the remaining angle each frame: from 90 degrees away, 81 are left
        // after one frame and 72.9 after two.
        if (!(q == targetRotation)) line->transform().localRotation = eng::slerp(q, targetRotation, 0.1f);
    }
    int sum = rightThumbRed + leftThumbRed + rightThumbBlue + leftThumbBlue;
    // Acts only when the sum changes, so the swish sounds once per change. A sum of 0 leaves all
    // four cards idle.
    if (sumThumb != sum) {
        for (auto& t : thumbs)
            if (auto* c = t ? t->getComponent<CardMove>() : nullptr) c->Statue = "Idle";
        sumThumb = sum;
        if (sum >= 1 && sum <= 4)
            if (auto* c = thumbs[sum - 1] ? thumbs[sum - 1]->getComponent<CardMove>() : nullptr) {
                c->Statue = "Sum";
                c->SwishSound();
            }
        if (MemoryOfT* panel = MemoryOfToy.get()) panel->ChangedStatue(sum);
    }

    // While the lucky picks are awaited, an opponent who left counts as having opened no card.
    ToyMagazine* m = record();
    // Without this, lucky time would wait forever for the missing side. applyLucky() sets that
    // side's flag, so it happens once; this player's own picks are still awaited if not yet made.
    if (luckyActive_ && m && !m->blueTeamAI && rooms::roomClient(world()).playerCount() < 2) {
        bool red = m->wPlayer == kRedSide;
        bool theirs = red ? checkSluck : checkFluck;
        if (!theirs) {
            world().log().warning("ZeroM: the opponent left during lucky time; their picks count as none");
            applyLucky(red ? kBlueSide : kRedSide, kNoPick, kNoPick);
        }
    }
}

// ---- leaving -----------------------------------------------------------------------------------------

// The departed player's thumbs stop being mirrored; the remaining player's own thumbs keep working.
void ZeroM::keepPlay() {
    ToyMagazine* m = record();
    // With no record, blue is taken as the side that left.
    bool blueLeft = !m || m->wPlayer != kBlueSide;
    for (auto* t : blueLeft ? std::array{&rThumbBlue, &lThumbBlue} : std::array{&rThumbRed, &lThumbRed}) {
        eng::Object* o = t->get();
        if (!o) continue;
        if (auto* s = o->getComponent<rooms::AnimatorSync>()) o->removeComponent(*s);
        if (auto* v = o->getComponent<rooms::RoomView>()) o->removeComponent(*v);
    }
}

// The disconnect happens whether or not the record's object is found.
void ZeroM::outTo() {
    if (eng::Object* m = world().find(kToyMagazineObject)) world().destroy(*m);
    rooms::roomClient(world()).disconnect();
}

// The keys must equal the names given to call(), and each method's parameters after the sender
// must follow the arguments sent. "SpawnToy" is the one key that differs from its method,
// SpawnToyCall.
const rooms::CallTable& ZeroM::relayedCalls() const {
    static const rooms::CallTable table = rooms::CallTable{}
                                              .add("SplayerGuess", &ZeroM::SplayerGuess)
                                              .add("MinCall", &ZeroM::MinCall)
                                              .add("MiddleCall", &ZeroM::MiddleCall)
                                              .add("MaxCall", &ZeroM::MaxCall)
                                              .add("SpawnToy", &ZeroM::SpawnToyCall)
                                              .add("ZeroLuckyTime", &ZeroM::ZeroLuckyTime)
                                              .add("checkLuckyCard", &ZeroM::checkLuckyCard);
    return table;
}

} // namespace tt
