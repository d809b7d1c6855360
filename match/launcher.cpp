/*
 * Runs the matching screen as a set of flags polled once a frame. Room notices and relayed calls
 * mostly store state, and update() reads it to decide whether to search, send the own deck, bring
 * in the computer or count down to "Zero". The decks and sides live in the ToyMagazine record,
 * which created() makes and goBack() destroys, so most methods fetch it anew through record().
 * FsendInfo stands for red's deck having been taken and SsendInfo for blue's; the countdown needs
 * both, and the computer path sets them itself. The second half builds the screen's object tree,
 * whose child names the view methods look up, and openMatchingLine() fills in the lobby's values
 * before the first hook runs.
 */
#include "match/launcher.h"

#include "match/match_ui.h"
#include "match/relay_check.h"

#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "records/captions.h"
#include "records/saver.h"
#include "records/sound.h"
#include "records/toys.h"
#include "services/rooms/room_view.h"

namespace tt {

namespace {

constexpr const char* kEndpoint = "MatchingLine";

// Gathers the loose arguments of a relayed deck call into one value, so that both deck calls can
// share acceptDeck(). Nothing is checked here; that happens in acceptDeck() before the record is
// touched.
DeckOffer offerOf(int ttan, std::string nick, const std::array<std::string, 8>& names,
                  const std::array<int, 8>& counts, const std::array<int, 8>& levels, std::string ground,
                  std::string castle) {
    DeckOffer d;
    d.rating = ttan;
    d.nickname = std::move(nick);
    d.names = names;
    d.counts = counts;
    d.levels = levels;
    d.race = std::move(ground);
    d.castle = std::move(castle);
    return d;
}

// Adds to the list without clearing it. Callers clear first, because a size of exactly kDeckSlots
// is what startZero(), acceptDeck() and the acknowledgements take as "deck present"; a second
// append would break that test.
void appendDeck(std::vector<Vaultmere::ToyPuppet>& list, const DeckOffer& d) {
    for (int k = 0; k < kDeckSlots; ++k)
        list.push_back({d.names[k], d.levels[k], d.counts[k], 0});
}

} // namespace

rooms::RoomClient& Launcher::rc() const {
    return rooms::roomClient(world());
}

// Null once goBack() has destroyed the record, so callers that can run on their own test the
// result. startZero(), setUpComputer() and opponentLeftBeforeExchange() skip the test because
// update() has already made it.
ToyMagazine* Launcher::record() const {
    eng::Object* o = ToyMagazineGA.get();
    return o ? o->getComponent<ToyMagazine>() : nullptr;
}

bool Launcher::roomFull() const {
    return rc().inRoom() && rc().playerCount() == 2;
}

void Launcher::status(std::string_view key, std::initializer_list<std::string_view> values) {
    mui::setText(StatueText.get(), Vaultmere::formatCaptionFor(world(), key, values));
}

// ---- creation ----------------------------------------------------------------------------------------

void Launcher::created() {
    // Set only when nobody supplied a function, so a caller's own choice stays. The stats are read
    // at the time of the call, not here.
    if (!unitsOf) {
        eng::World* w = &world();
        unitsOf = [w](const std::string& name) {
            return Vaultmere::loadToyStats(Vaultmere::Saver::of(*w), name).qt;
        };
    }
    auto& client = rc();
    // Connect() starts a room search only after onJoinedLobby() has set onLobby, and nothing in
    // this class asks for the lobby itself; without the automatic join the search would never
    // begin.
    client.setAutoJoinLobby(true);
    client.setAutoSyncScene(true);
    client.addListener(*this);

    // The lobby's values are copied into the record once, here, so `lobby` has to be filled before
    // this hook runs. A later change to these fields of `lobby` does not reach the record.
    ToyMagazine& mag = createToyMagazine(world());
    ToyMagazineGA = mag.object().ref();
    mag.firstTag = lobby.tags[0];
    mag.secondTag = lobby.tags[1];
    mag.thirdTag = lobby.tags[2];
    mag.fourthTag = lobby.tags[3];
    mag.fifthTag = lobby.tags[4];
    mag.sixthTag = lobby.tags[5];
    mag.seventhTag = lobby.tags[6];
    mag.eighthTag = lobby.tags[7];
    mag.userInfoIndate = lobby.userInfoIndate;
    mag.userTicketIndate = lobby.userTicketIndate;
    mag.userWindowIndate = lobby.userWindowIndate;
    mag.MaxThumbUp = lobby.sendMaxTTAN;
    mag.ChatNo = lobby.ChatNo;
}

// Swaps the lobby's music for the screen's own source; goBack() swaps it back. The source has
// playOnEnable off, so the player's music setting decides whether it is heard.
void Launcher::enabled() {
    showBackButton(true);
    mui::setText(myNick.get(), lobby.senduserName);
    if (mui::musicOn(world())) {
        mui::stop(world().find("SoundSv"));
        mui::play(&object());
    }
    status("matching.start");
}

// ---- per frame ---------------------------------------------------------------------------------------

void Launcher::update() {
    ToyMagazine* mag = record();
    // After goBack() the screen can still exist until the end of the frame; closing_ keeps this
    // method from searching or sending in that time.
    if (!mag || closing_) return;
    const bool full = roomFull();

    // With no search under way, Back leaves and keeps the connection as it is. During a search it
    // also disconnects, but only while no opponent is settled: with a full room, the computer
    // chosen or both decks acknowledged, the key does nothing.
    if (world().input().keyDown(eng::Key::Back)) {
        if (!isConnecting) {
            goBack(false, false);
            return;
        }
        if (!full && !matchingAI && !mag->blueTeamAI && !(FsendInfo && SsendInfo)) {
            goBack(false, true);
            return;
        }
    }

    // The opponent left before both decks were acknowledged: wait for another one (a blue player gets
    // its back button again, a red player its waiting timer and an open room).
    if (roomWasFull_ && !full && !(FsendInfo && SsendInfo) && !mag->blueTeamAI) opponentLeftBeforeExchange();
    // Stored after the test above, which compares this frame with the last one. Stored earlier,
    // the change from full to not full would never be seen.
    roomWasFull_ = full;

    // The wait counts from the press while the player is alone: in an own room, or still without one
    // (the room service may be out of reach). A full room, a blue seat or the computer stops it.
    const bool alone = inRoom || (!rc().inRoom() && !matchingAI && !mag->blueTeamAI);
    // The timer stands still while the room is full and is not reset when an opponent leaves, so a
    // red player resumes the old wait. With waitingTime 20 and a timer of 4.3 the line shows 20 -
    // 4 = 16; the computer steps in once the timer has passed 20.
    if (alone) {
        if (!full) timer += world().deltaTime();
        if (timer > waitingTime && !full) {
            switchToComputer();
        } else if (timer < waitingTime && !full) {
            status("matching.wait", {std::to_string(waitingTime - static_cast<int>(timer))});
        }
    }
    // `full` is the value from the top of the frame, so after switchToComputer() this runs in the
    // same frame. setUpComputer() clears matchingAI, which makes it a single step.
    if (matchingAI && !full) setUpComputer();

    // Connect() is called again frame after frame until it has started a search and set
    // isConnecting. The two computer flags keep it from reconnecting after switchToComputer() has
    // dropped the connection on purpose.
    if (!isConnecting && !mag->blueTeamAI && !matchingAI && world().time() >= retryAt_) Connect();

    // Each side stops sending on the acknowledgement of its own deck alone: red on FsendInfo, blue
    // on SsendInfo. The countdown below waits for both.
    if (full && !mag->blueTeamAI) {
        if (mag->wPlayer == kRedSide && !FsendInfo) {
            status("matching.complete");
            sendOwnDeck("GetFirstSlot");
            showBackButton(false);
        } else if (mag->wPlayer == kBlueSide && !SsendInfo) {
            status("matching.complete");
            sendOwnDeck("GetSecondSlot");
            showBackButton(false);
        }
    }

    // recieveInfo turns true when the load of "Zero" starts, which ends this countdown for good.
    // The time left is 3 s from the template against a player and 2 s against the computer.
    if (!recieveInfo && FsendInfo && SsendInfo) {
        timeToZero -= world().deltaTime();
        if (timeToZero < 0) startZero();
    }
}

void Launcher::startZero() {
    ToyMagazine* mag = record();
    // Both phones must hold both decks before the Zero game reads them.
    if (mag->redSlot.size() != kDeckSlots || mag->blueSlot.size() != kDeckSlots) {
        world().log().error("Launcher: decks incomplete at the countdown's end (red " +
                            std::to_string(mag->redSlot.size()) + ", blue " +
                            std::to_string(mag->blueSlot.size()) + "); Zero not loaded");
        // Ends the countdown, so the error is not logged again on each following frame.
        FsendInfo = SsendInfo = false;
        return;
    }
    // Set before the load is asked for, since update() may run again before the scene changes and
    // would otherwise start a second load.
    recieveInfo = true;
    if (world().templates().has(Vaultmere::kSceneChangeSoundTemplate))
        if (eng::Object* s = Vaultmere::playSceneChangeSound(world())) SceneChanger = s->ref();
    // Against the computer the room was left in switchToComputer(), so there is nobody to load in
    // step with and the scene is loaded on this phone alone.
    status("matching.moving");
    if (!mag->blueTeamAI)
        rc().loadSceneSynced("Zero");
    else
        world().loadScene("Zero");
}

// ---- room search -------------------------------------------------------------------------------------

void Launcher::Connect() {
    // Works over several calls: the first ones connect, and once the lobby is joined a later one
    // starts the search. isConnecting then holds update() off until a failed join or creation
    // clears it. The grade filter has to be computed exactly as in onJoinRandomFailed(), or
    // players of one grade would not find each other's rooms.
    auto& client = rc();
    if (client.isConnected() && onLobby) {
        isConnecting = true;
        client.joinRandomRoom({{"roomgrade", std::string(roomGrade(lobby.sendTTAN))}});
    } else {
        client.connect(_gameVersion);
    }
}

void Launcher::onJoinedLobby() {
    onLobby = true;
}

// The lobby has to be joined again before the next search. With retrySeconds at 2, a connection
// lost at 10.0 is not tried again before 12.0.
void Launcher::onDisconnected(const std::string&) {
    onLobby = false;
    retryAt_ = world().time() + retrySeconds;
}

// No room of this grade could be joined, so the player opens one. isConnecting stays true, because
// the search goes on: onJoinedRoom() follows with a count of 1 and makes this player red.
void Launcher::onJoinRandomFailed(rooms::FailCode, const std::string&) {
    // The service names the room: a nickname could collide with a stale room and block the search.
    rooms::RoomOptions opt;
    opt.visible = true;
    opt.open = true;
    // Has to agree with roomFull(), which takes exactly two players as full.
    opt.maxPlayers = 2;
    opt.props = {{"roomgrade", std::string(roomGrade(lobby.sendTTAN))}};
    opt.lobbyProps = {"roomgrade"};
    rc().createRoom("", opt);
}

// A join that failed (the room filled or closed meanwhile) and a creation that failed both go back to the
// grade-filtered search on the next frame, so players of different grades are never paired.
void Launcher::onJoinRoomFailed(rooms::FailCode, const std::string&) {
    isConnecting = false;
}
void Launcher::onCreateRoomFailed(rooms::FailCode code, const std::string& message) {
    world().log().warning("Launcher: room creation failed (" + std::to_string(static_cast<int>(code)) + " " +
                          message + "); searching again");
    isConnecting = false;
}

// The number of players on entry decides the side: 1 means the player opened the room and is red,
// 2 means it came second and is blue. Any other count leaves the record untouched.
void Launcher::onJoinedRoom() {
    ToyMagazine* mag = record();
    if (!mag) return;
    int count = rc().playerCount();
    if (count != 1 && count != 2) return;
    mag->nickMn = lobby.senduserName;
    mag->levMn = std::to_string(lobby.senduserLv);
    mag->ttabMn = std::to_string(lobby.sendTTAN);
    DeckOffer own = lobby.offer();
    // An own castle text that does not parse falls back to the lowest level, so the player can
    // still be matched. A deck from the other phone gets no such fallback in acceptDeck().
    int castle = parseCastleLevel(lobby.sendCastle).value_or(kMinCastleLevel);
    if (count == 1) {
        mag->redSlot.clear();
        appendDeck(mag->redSlot, own);
        mag->Fground = lobby.sendGround;
        mag->FcastleLv = castle;
        mag->wPlayer = kRedSide;
        // Time spent searching without a room is not charged to the wait in the own room.
        timer = 0;
        showDeck(myToyPot.get(), true);
        // Set for red only. It means waiting in an own room, unlike rc().inRoom(), which is true
        // for blue as well; update() relies on the difference to keep a blue player from counting
        // down to the computer.
        inRoom = true;
        showBadges(true);
    } else {
        showBackButton(false);
        // The second player closes the room, so that another search does not land in it. If blue
        // leaves before the exchange is done, red opens it again in opponentLeftBeforeExchange().
        rc().setRoomVisible(false);
        rc().setRoomOpen(false);
        // The side has to be stored before showDeck(), which picks the list to draw by wPlayer.
        mag->wPlayer = kBlueSide;
        mag->blueSlot.clear();
        appendDeck(mag->blueSlot, own);
        mag->Sground = lobby.sendGround;
        mag->ScastleLv = castle;
        showDeck(myToyPot.get(), true);
        showBadges(false);
    }
}

void Launcher::opponentLeftBeforeExchange() {
    ToyMagazine* mag = record();
    // The exchange starts over. ownDeckSent_ goes back too, or an acknowledgement from the next
    // opponent would count before that opponent had been sent a deck.
    SsendInfo = FsendInfo = false;
    ownDeckSent_ = false;
    mui::setText(opNick.get(), "");
    // Either branch has to empty the departed player's list: acceptDeck() takes a full list for a
    // repeat and would ignore the next opponent's deck.
    if (mag->wPlayer == kRedSide) {
        // Forget the departed player's deck and wait on in a room others can find again.
        mag->blueSlot.clear();
        mag->Sground.clear();
        mag->ScastleLv = 0;
        mag->nickEn.clear();
        mag->ttabEn.clear();
        rc().setRoomVisible(true);
        rc().setRoomOpen(true);
        inRoom = true;
    } else {
        mag->redSlot.clear();
        mag->Fground.clear();
        mag->FcastleLv = 0;
        mag->nickEn.clear();
        mag->ttabEn.clear();
    }
    showBackButton(true);
}

// ---- deck exchange -----------------------------------------------------------------------------------

void Launcher::sendOwnDeck(std::string_view call) {
    // The view sits on the same object as this component. Without it nothing is sent and
    // ownDeckSent_ stays false.
    auto* view = object().getComponent<rooms::RoomView>();
    if (!view) return;
    const LobbyDeck& l = lobby;
    // The order is the contract with GetFirstSlot() and GetSecondSlot(): rating, nickname, eight
    // names, eight counts, eight levels, race, castle. Counts and levels are both int, so swapping
    // the two groups would still compile and give wrong decks.
    bool sent = view->call(call, rooms::Target::Others, l.sendTTAN, l.senduserName, l.slots[0], l.slots[1],
                           l.slots[2], l.slots[3], l.slots[4], l.slots[5], l.slots[6], l.slots[7], l.CO[0],
                           l.CO[1], l.CO[2], l.CO[3], l.CO[4], l.CO[5], l.CO[6], l.CO[7], l.LV[0], l.LV[1],
                           l.LV[2], l.LV[3], l.LV[4], l.LV[5], l.LV[6], l.LV[7], l.sendGround, l.sendCastle);
    // Set only when the call went out, because the acknowledgement handlers refuse an answer to a
    // deck that was never sent.
    if (sent) ownDeckSent_ = true;
}

// Red sends this call and blue takes it. The parameters mirror the argument list in sendOwnDeck();
// change both together, along with GetSecondSlot().
void Launcher::GetFirstSlot(rooms::Sender from, int ttan, std::string nick, std::string s1, std::string s2,
                            std::string s3, std::string s4, std::string s5, std::string s6, std::string s7,
                            std::string s8, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8,
                            int l1, int l2, int l3, int l4, int l5, int l6, int l7, int l8,
                            std::string ground, std::string castle) {
    acceptDeck(from, "GetFirstSlot",
               offerOf(ttan, std::move(nick), {s1, s2, s3, s4, s5, s6, s7, s8},
                       {c1, c2, c3, c4, c5, c6, c7, c8}, {l1, l2, l3, l4, l5, l6, l7, l8}, std::move(ground),
                       std::move(castle)));
}

// The same for the other direction: blue sends, red receives.
void Launcher::GetSecondSlot(rooms::Sender from, int ttan, std::string nick, std::string s1, std::string s2,
                             std::string s3, std::string s4, std::string s5, std::string s6, std::string s7,
                             std::string s8, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8,
                             int l1, int l2, int l3, int l4, int l5, int l6, int l7, int l8,
                             std::string ground, std::string castle) {
    acceptDeck(from, "GetSecondSlot",
               offerOf(ttan, std::move(nick), {s1, s2, s3, s4, s5, s6, s7, s8},
                       {c1, c2, c3, c4, c5, c6, c7, c8}, {l1, l2, l3, l4, l5, l6, l7, l8}, std::move(ground),
                       std::move(castle)));
}

// Tests the side, then the sender, then for a repeat, then the content, and writes to the record
// only after all of them, so a refused deck leaves no partial data. Repeats are dropped without a
// log entry because the sender goes on sending until the acknowledgement reaches it.
void Launcher::acceptDeck(rooms::Sender from, std::string_view call, const DeckOffer& deck) {
    ToyMagazine* mag = record();
    if (!mag) return;
    // The name of the call selects the side; any text other than "GetFirstSlot" is handled as
    // blue's deck.
    const bool first = call == "GetFirstSlot"; // red's deck, received by blue
    const int receiver = first ? kBlueSide : kRedSide;
    RelayCheck check(world(), "Launcher", call);
    if (!check.require(mag->wPlayer == receiver, "not the side this deck is meant for")) return;
    if (!check.require(fromOther(rc(), from), "not sent by the other player")) return;
    auto& list = first ? mag->redSlot : mag->blueSlot;
    if (list.size() >= kDeckSlots) return; // a repeat of a deck already taken
    if (auto problem = deckOfferProblem(deck)) {
        check.fail(*problem);
        return;
    }
    mui::setText(opNick.get(), deck.nickname);
    if (mui::effectsOn(world())) mui::play(EnemyOn.get());
    mag->nickEn = deck.nickname;
    mag->ttabEn = std::to_string(deck.rating);
    list.clear();
    appendDeck(list, deck);
    // Dereferenced without a test, so deckOfferProblem() above must go on refusing a castle text
    // that does not parse.
    int castle = *parseCastleLevel(deck.castle);
    if (first) {
        mag->Fground = deck.race;
        mag->FcastleLv = castle;
    } else {
        mag->Sground = deck.race;
        mag->ScastleLv = castle;
    }
    showDeck(enemyToyPot.get(), false);
    // Goes to both phones, the sender of this call included, so each sets the same flag and runs
    // its own countdown. It comes after the list is filled, because the handler on this phone
    // requires a complete deck before it accepts its own echo.
    if (auto* view = object().getComponent<rooms::RoomView>())
        view->call(first ? "GetFirstArrive" : "GetSecondArrive", rooms::Target::All, true);
}

void Launcher::GetFirstArrive(rooms::Sender from, bool arrived) {
    ToyMagazine* mag = record();
    if (!mag) return;
    RelayCheck check(world(), "Launcher", "GetFirstArrive");
    // Red's deck was taken by blue: on red only after red sent it, on blue only its own echo.
    bool ok = mag->wPlayer == kRedSide ? fromOther(rc(), from) && ownDeckSent_
                                       : !fromOther(rc(), from) && mag->redSlot.size() == kDeckSlots;
    if (!check.require(ok, "acknowledgement without a deck sent and taken")) return;
    FsendInfo = arrived;
}

// The mirror of GetFirstArrive() for blue's deck: blue accepts it from the other player once its
// own deck went out, red accepts only its own echo and only while it holds blue's eight toys.
void Launcher::GetSecondArrive(rooms::Sender from, bool arrived) {
    ToyMagazine* mag = record();
    if (!mag) return;
    RelayCheck check(world(), "Launcher", "GetSecondArrive");
    bool ok = mag->wPlayer == kBlueSide ? fromOther(rc(), from) && ownDeckSent_
                                        : !fromOther(rc(), from) && mag->blueSlot.size() == kDeckSlots;
    if (!check.require(ok, "acknowledgement without a deck sent and taken")) return;
    SsendInfo = arrived;
}

// Built once and shared by all Launchers. The names have to match the strings passed to call() in
// update(), by way of sendOwnDeck(), and in acceptDeck().
const rooms::CallTable& Launcher::relayedCalls() const {
    static const rooms::CallTable table = rooms::CallTable{}
                                              .add("GetFirstSlot", &Launcher::GetFirstSlot)
                                              .add("GetSecondSlot", &Launcher::GetSecondSlot)
                                              .add("GetFirstArrive", &Launcher::GetFirstArrive)
                                              .add("GetSecondArrive", &Launcher::GetSecondArrive);
    return table;
}

// ---- computer opponent -------------------------------------------------------------------------------

void Launcher::switchToComputer() {
    // matchingAI is set before the disconnect, so update() does not take the lost connection as a
    // reason to connect again. The room is hidden and closed first, so that no one is sent into it
    // as the player leaves.
    inRoom = false;
    matchingAI = true;
    rc().setRoomVisible(false);
    rc().setRoomOpen(false);
    rc().disconnect();
    status("matching.complete");
}

// Puts the record and flags in the state a finished exchange would leave, so that update() runs
// the same countdown as against a player.
void Launcher::setUpComputer() {
    ToyMagazine* mag = record();
    if (mag->redSlot.size() != kDeckSlots) {
        // No room was ever had: the player takes the red side alone.
        mag->redSlot.clear();
        appendDeck(mag->redSlot, lobby.offer());
        mag->Fground = lobby.sendGround;
        mag->FcastleLv = parseCastleLevel(lobby.sendCastle).value_or(kMinCastleLevel);
        mag->wPlayer = kRedSide;
        mag->nickMn = lobby.senduserName;
        mag->levMn = std::to_string(lobby.senduserLv);
        mag->ttabMn = std::to_string(lobby.sendTTAN);
        showDeck(myToyPot.get(), true);
        showBadges(true);
    }
    // One index serves both lists, which keeps a name with its own rating; the two lists must be
    // equally long.
    int a = world().random().range(0, 10);
    mui::setText(opNick.get(), lists.fakeUser[a]);
    if (mui::effectsOn(world())) mui::play(EnemyOn.get());
    // From here blueTeamAI takes over from matchingAI: it keeps update() from searching, from
    // sending decks and from treating the empty room as an opponent who left.
    matchingAI = false;
    mag->blueTeamAI = true;
    mag->nickEn = lists.fakeUser[a];
    mag->ttabEn = lists.fakeTtab[a];
    // Needs the red deck, filled above or in onJoinedRoom(), because the computer's levels are
    // taken from it.
    randomEnemy();
    randomCastle();
    recieveInfo = false;
    SsendInfo = FsendInfo = true;
    timeToZero = 2;
    showBackButton(false);
    showDeck(enemyToyPot.get(), false);
}

// The levels handed to the draw are the player's own, slot by slot: red levels 5, 3, ... give 5
// for the first slot and 3 for the second. A slot red does not have counts as kMinToyLevel, so
// this also works on an empty red list.
void Launcher::randomEnemy() {
    ToyMagazine* mag = record();
    if (!mag) return;
    std::array<int, kDeckSlots> levels{};
    for (int i = 0; i < kDeckSlots; ++i)
        levels[i] = i < static_cast<int>(mag->redSlot.size()) ? mag->redSlot[i].level : kMinToyLevel;
    eng::Random& rnd = world().random();
    auto deck =
        drawComputerDeck(lists, levels, unitsOf, [&rnd](int lo, int hi) { return rnd.range(lo, hi); });
    // A deck a departed player left behind is replaced, never extended.
    mag->blueSlot.clear();
    for (const DrawnSlot& s : deck)
        mag->blueSlot.push_back({s.name, s.level, s.count, 0});
}

// Only the race is drawn. The castle level is the player's own, parsed with the same fallback as
// for the red side, so both castles are equal.
void Launcher::randomCastle() {
    ToyMagazine* mag = record();
    if (!mag) return;
    eng::Random& rnd = world().random();
    mag->Sground = drawComputerRace(lists, [&rnd](int lo, int hi) { return rnd.range(lo, hi); });
    mag->ScastleLv = parseCastleLevel(lobby.sendCastle).value_or(kMinCastleLevel);
}

// ---- views -------------------------------------------------------------------------------------------

void Launcher::showDeck(eng::Object* pot, bool own) {
    ToyMagazine* mag = record();
    if (!pot || !mag) return;
    bool red = mag->wPlayer == kRedSide;
    // Red's list is shown when both tests agree. A red player's own deck gives true == true, so
    // redSlot; a blue player's enemy deck gives false == false, also redSlot; a blue player's own
    // deck gives true == false, so blueSlot.
    const auto& list = (own == red) ? mag->redSlot : mag->blueSlot;
    // Bounded by both the slots in the view and the toys in the list, so an empty or short list
    // leaves the remaining slots as they were.
    for (int k = 0; k < pot->childCount() && k < static_cast<int>(list.size()); ++k) {
        eng::Object* slot = pot->child(k);
        eng::Object* toy = slot->findChild("toy");
        mui::setSprite(toy, "Common_Toy/SquarePic/" + list[k].name);
        // The template starts the picture fully transparent; without this the new sprite would
        // stay invisible.
        mui::setImageColor(toy, {255, 255, 255, 255});
        mui::setText(slot->findChild("toy/Level/Text"), "Lv." + std::to_string(list[k].level));
        // The last argument falls from 8 * 0.122 = 0.976 for the first slot to 0.122 for the
        // eighth, so the slots do not all enter alike.
        mui::playState(slot, "SlotIn", (8 - k) * 0.122f);
    }
}

// `red` is the side of this phone's player; the enemy badge gets the other look. The badges are
// inactive in the template until this first shows them.
void Launcher::showBadges(bool red) {
    struct Look {
        mui::Rgba image, text;
        const char* caption;
    };
    // Light words on a solid side colour: the badges sit on a dark background.
    const Look redLook{{196, 58, 58, 235}, {255, 255, 255, 255}, "matching.redTeam"};
    const Look blueLook{{52, 98, 200, 235}, {255, 255, 255, 255}, "matching.blueTeam"};
    auto paint = [this](eng::Object* badge, const Look& l) {
        if (!badge) return;
        mui::show(badge, true);
        mui::setImageColor(badge, l.image);
        eng::Object* text = badge->findChild("Text");
        mui::setTextColor(text, l.text);
        mui::setText(text, Vaultmere::captionFor(world(), l.caption));
    };
    paint(myTeamCheck.get(), red ? redLook : blueLook);
    paint(enemyTeamCheck.get(), red ? blueLook : redLook);
}

// The two buttons share one position on the screen, so exactly one of them may be visible.
void Launcher::showBackButton(bool back) {
    mui::show(BackButton.get(), back);
    mui::show(AttackButton.get(), !back);
}

// ---- leaving -----------------------------------------------------------------------------------------

void Launcher::BackButtonClick() {
    // Plays the click itself and therefore passes false for clickSound, or it would be played
    // twice.
    if (mui::effectsOn(world())) mui::play(BackButt.get());
    goBack(false, true);
}

// Undoes what created() and enabled() set up: the lobby's music returns and the record goes.
// closing_ is set before the disconnect, so that no later update() starts a new search on a screen
// that is leaving.
void Launcher::goBack(bool clickSound, bool disconnect) {
    if (clickSound && mui::effectsOn(world())) mui::play(BackButt.get());
    if (mui::musicOn(world())) {
        mui::stop(&object());
        mui::play(world().find("SoundSv"));
    }
    if (eng::Object* m = ToyMagazineGA.get()) world().destroy(*m);
    closing_ = true;
    recieveInfo = SsendInfo = FsendInfo = isConnecting = onLobby = false;
    inRoom = false;
    if (disconnect) rc().disconnect();
    // The lobby's overlay switcher closes the screen; without a lobby the screen closes itself.
    eng::Object* ec = world().find("EventController");
    // A result of 0 from send() means that nothing took the message, which is handled like a
    // missing controller.
    if (!ec || ec->send("backToLobby") == 0) world().destroy(object());
}

} // namespace tt

// ---- the matching screen's template ------------------------------------------------------------------

namespace tt {

namespace {

eng::Object& uiNode(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec2 pos,
                    eng::Vec2 size = {100, 100}) {
    eng::Object& o = w.createObject(name, parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

eng::Object& uiText(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec2 pos, int fontSize,
                    eng::Vec2 size = {800, 70}) {
    eng::Object& o = uiNode(w, name, parent, pos, size);
    auto& t = o.addComponent<eng::Text>();
    t.richText = false; // a peer's nickname is never markup
    t.fontSize = fontSize;
    t.outline = true; // readable over the background picture
    return o;
}

// A deck view: eight slots, each a "toy" picture with "Level"/"Text" and the "SlotIn" entrance.
eng::Object& deckPot(eng::World& w, const std::string& name, eng::Object* parent, float y) {
    // One controller serves the eight slots of a view. "SlotIn" plays once when showDeck() starts
    // it and then returns to the looping "Idle".
    auto slotIn = std::make_shared<eng::AnimatorController>("SlotIn");
    slotIn->addState("Idle", 1, true);
    slotIn->addState("SlotIn", 1.0f);
    slotIn->thenTo("SlotIn", "Idle");
    eng::Object& pot = uiNode(w, name, parent, {0, y}, {1000, 140});
    for (int k = 0; k < kDeckSlots; ++k) {
        // The centres run from -440 to -440 + 125 * 7 = 435; at a width of 110 that leaves gaps of
        // 15 and keeps the row inside the 1000-wide pot. The object names count from 1, the index
        // from 0.
        eng::Object& slot =
            uiNode(w, "slot" + std::to_string(k + 1), &pot, {-440.f + 125.f * k, 0}, {110, 130});
        slot.addComponent<eng::Animator>(slotIn);
        // A slot's frame stands from the start; its toy comes in once the deck is known.
        slot.addComponent<eng::Image>("UI/panel").color = kMatchingSlotBack;
        eng::Object& toy = uiNode(w, "toy", &slot, {0, 6}, {104, 104});
        toy.addComponent<eng::Image>().color = eng::Color::clear();
        // Placed under "toy", because showDeck() looks the text up by the path "toy/Level/Text".
        eng::Object& level = uiNode(w, "Level", &toy, {0, -62}, {110, 34});
        uiText(w, "Text", &level, {0, 0}, 26, {110, 34});
    }
    return pot;
}

} // namespace

void registerMatchingLineTemplate(eng::World& world) {
    world.templates().add(kMatchingLineTemplate, [](eng::World& w, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        root.addComponent<eng::Image>("Texture/matching_background");
        // The screen's own audio source plays the matching music.
        auto& music = root.addComponent<eng::AudioSource>("Sound/Lobby/Matching");
        music.playOnEnable = false;
        music.loop = true;
        // Must be on the same object as the Launcher, which finds the view through its own object
        // when it sends a deck or an acknowledgement.
        root.addComponent<rooms::RoomView>(kEndpoint);
        auto& l = root.addComponent<Launcher>();
        // How long a player waits alone before the computer steps in, and the pause once both decks
        // are in: long enough to read the opponent's deck.
        l.waitingTime = 20;
        l.timeToZero = 3;
        l.StatueText = uiText(w, "StatueText", &root, {0, 0}, 52).ref();
        l.opNick = uiText(w, "opNick", &root, {0, 600}, 56).ref();
        l.myNick = uiText(w, "myNick", &root, {0, -640}, 56).ref();
        l.myToyPot = deckPot(w, "myToyPot", &root, -500).ref();
        l.enemyToyPot = deckPot(w, "enemyToyPot", &root, 450).ref();
        // Builds both badges in one pass; the member pointer says which field receives the
        // reference. The child has to be called "Text", the name showBadges() searches for.
        for (auto [field, name, y] : {std::tuple{&Launcher::myTeamCheck, "myTeamCheck", -350.f},
                                      std::tuple{&Launcher::enemyTeamCheck, "enemyTeamCheck", 300.f}}) {
            eng::Object& badge = uiNode(w, name, &root, {0, y}, {320, 76});
            badge.addComponent<eng::Image>("UI/panel");
            uiText(w, "Text", &badge, {0, 0}, 40, {300, 64});
            badge.setActive(false);
            l.*field = badge.ref();
        }
        eng::Object& back = uiNode(w, "BackButton", &root, {-420, 860}, {160, 120});
        back.addComponent<eng::Image>("Texture/back_button");
        // Bound by name, so the string must match the operation listed in TT_OPS.
        back.addComponent<eng::Button>().onClick->add(root.ref(), "BackButtonClick");
        l.BackButton = back.ref();
        eng::Object& attack = uiNode(w, "AttackButton", &root, {-420, 860}, {160, 120});
        attack.addComponent<eng::Image>("Texture/attack_button");
        attack.setActive(false);
        l.AttackButton = attack.ref();
        // playOnEnable is off, so that the effects stay silent when the screen opens and sound
        // only when played.
        auto sfx = [&](const char* name, const char* clip) {
            eng::Object& o = w.createObject(name, &root);
            o.addComponent<eng::AudioSource>(clip).playOnEnable = false;
            return o.ref();
        };
        l.BackButt = sfx("BackButt", "Sound/Lobby/Button");
        l.EnemyOn = sfx("EnemyOn", "Sound/Lobby/EnemyOn");
    });
}

Launcher& openMatchingLine(eng::World& world, const LobbyDeck& lobby, eng::Object* parent) {
    if (!world.templates().has(kMatchingLineTemplate)) registerMatchingLineTemplate(world);
    // created() makes the match record, so its template has to be registered before the screen is
    // built. Both registrations are skipped when the template is already there, which lets the
    // screen be opened repeatedly.
    if (!world.templates().has(kToyMagazineTemplate)) registerToyMagazineTemplate(world);
    // Built under an inactive holder so the lobby's values are in place before the screen's first hook.
    eng::Object& holder = world.createObject("MatchingLineHolder", nullptr, false);
    eng::Object* screen = world.instantiate(kMatchingLineTemplate, &holder);
    screen->setName("MatchingLine");
    Launcher* l = screen->getComponent<Launcher>();
    // Has to come before setParent(), which takes the screen out of the inactive holder and lets
    // created() read these values.
    l->lobby = lobby;
    screen->setParent(parent, false);
    // Destroyed only after the screen has moved to its own parent; earlier, the screen would still
    // be its child and go with it.
    world.destroy(holder);
    return *l;
}

} // namespace tt
