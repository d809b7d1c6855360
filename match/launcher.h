#pragma once
// Launcher: the matching screen's room search. It creates the match record, pairs the player with an
// opponent of the same rating grade through the room service, exchanges the two decks (each side repeats
// its deck every frame until the other acknowledges it), and loads "Zero" on both phones. A red player
// left alone past `waitingTime` gets the computer opponent instead.
//
// Everything the other phone sends is checked before it is used: a deck must name toys of the table with
// levels, counts, race and castle level in range, and come from the other player; an acknowledgement
// counts only once the own deck went out. A call that fails is dropped and logged.

#include "match/computer_opponent.h"
#include "match/lobby_deck.h"

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "services/rooms/call_table.h"
#include "services/rooms/room_client.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace tt {

class ToyMagazine;

class Launcher : public eng::Component, public rooms::RoomListener, public rooms::Relayed {
  public:
    // --- scene values (set by the screen's template) ---
    int waitingTime = 20; // seconds a red player waits alone before the computer steps in
    float timeToZero = 3; // countdown from both acknowledgements to the load of "Zero"
    // A connection to the room service that failed or was refused is tried again this long after, not
    // on the next frame: each try may ask the back end for a relay ticket, and a service that is down
    // or refusing would otherwise get a try a frame.
    float retrySeconds = 2;
    std::string _gameVersion = "1";
    LobbyDeck lobby; // what the lobby hands over: the deck and player fields of its save record
    ComputerLists lists = defaultComputerLists();
    // Units per slot of a toy as the roster shows it; by default the toy's stat record.
    std::function<int(const std::string&)> unitsOf;

    eng::ObjectRef opNick, StatueText, myToyPot, enemyToyPot, BackButton, AttackButton;
    eng::ObjectRef myNick; // the player's own name, under its deck
    eng::ObjectRef myTeamCheck, enemyTeamCheck;
    eng::ObjectRef BackButt, EnemyOn, SceneChanger; // click and opponent sounds; scene-change sound

    // --- state ---
    eng::ObjectRef ToyMagazineGA;
    bool SsendInfo = false, FsendInfo = false, recieveInfo = false;
    bool inRoom = false, matchingAI = false, isConnecting = false, onLobby = false;
    float timer = 0;

    ToyMagazine* record() const;

    // --- operations ---
    void BackButtonClick();
    void Connect();
    void randomEnemy();
    void randomCastle();

    void GetFirstSlot(rooms::Sender from, int ttan, std::string nick, std::string s1, std::string s2,
                      std::string s3, std::string s4, std::string s5, std::string s6, std::string s7,
                      std::string s8, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8, int l1,
                      int l2, int l3, int l4, int l5, int l6, int l7, int l8, std::string ground,
                      std::string castle);
    void GetSecondSlot(rooms::Sender from, int ttan, std::string nick, std::string s1, std::string s2,
                       std::string s3, std::string s4, std::string s5, std::string s6, std::string s7,
                       std::string s8, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8, int l1,
                       int l2, int l3, int l4, int l5, int l6, int l7, int l8, std::string ground,
                       std::string castle);
    void GetFirstArrive(rooms::Sender from, bool arrived);
    void GetSecondArrive(rooms::Sender from, bool arrived);

    // --- hooks ---
    void created() override;
    void enabled() override;
    void update() override;

    // --- room notices ---
    void onJoinedLobby() override;
    void onJoinedRoom() override;
    void onJoinRandomFailed(rooms::FailCode, const std::string&) override;
    void onJoinRoomFailed(rooms::FailCode, const std::string&) override;
    void onCreateRoomFailed(rooms::FailCode, const std::string&) override;
    void onDisconnected(const std::string&) override;

    const rooms::CallTable& relayedCalls() const override;

    TT_OPS(Launcher, eng::Component, TT_OP(BackButtonClick), TT_OP(Connect), TT_OP(randomEnemy),
           TT_OP(randomCastle))

  private:
    rooms::RoomClient& rc() const;
    bool roomFull() const;
    // Shows the caption `key` (its "{}" filled with `values`) as the screen's status line.
    void status(std::string_view key, std::initializer_list<std::string_view> values = {});
    void sendOwnDeck(std::string_view call);
    void acceptDeck(rooms::Sender from, std::string_view call, const DeckOffer& deck);
    void switchToComputer();
    void setUpComputer();
    void showDeck(eng::Object* pot, bool own);
    void showBadges(bool red);
    void showBackButton(bool back);
    void goBack(bool clickSound, bool disconnect);
    void opponentLeftBeforeExchange();
    void startZero();

    bool ownDeckSent_ = false; // at least one deck call of ours has gone out
    float retryAt_ = 0;        // the World's time before which no new connection is tried
    bool roomWasFull_ = false;
    bool closing_ = false; // the player left; the screen goes at the end of the frame
};

// The matching screen's template ("Load/MatchingLine"): the overlay with its deck views, badges, status
// line, back and attack buttons, sounds and the Launcher with its relay endpoint.
inline constexpr const char* kMatchingLineTemplate = "Load/MatchingLine";
// The frame of a deck slot on the matching screen while its toy is not known yet.
inline const eng::Color kMatchingSlotBack = eng::Color::rgb8(58, 66, 86, 220);
void registerMatchingLineTemplate(eng::World& world);

// Opens the matching screen under `parent` (the lobby's canvas; nullptr: a root) with the lobby's
// values, the way the fight button does; the copy is named "MatchingLine".
Launcher& openMatchingLine(eng::World& world, const LobbyDeck& lobby, eng::Object* parent = nullptr);

} // namespace tt
