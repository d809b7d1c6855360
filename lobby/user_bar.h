// The user bar: the component `user` on "LobbyCanvas" / "Scaler" / "Main". It shows the nickname, level,
// money, time chips, thumbs-up rating and tickets, and each time the lobby starts or is shown again
// (userAwake) it
//   - makes sure the back-end client is initialised and still signed in: a login the back end refuses
//     (account gone, signed in on another device, blocked player) sends the player back to "Loading",
//     whose sign-in shows the same warnings and pages as at start-up;
//   - credits the time chips won from tickets;
//   - starts the lobby clock `nowTime` from the server's time (asked again a few times, then the phone's
//     clock stands in), the time base of every lobby countdown;
//   - counts the seconds each rented toy has left and locks the ticket slots whose lock has not run out;
//   - reads the player's "userTicket" and "userInfo" rows: the rating and the ticket counts become the
//     server's, and the tickets won since the last visit are claimed on the back end (each check column
//     read and cleared in one step, so a ticket is announced once and never counted twice) and
//     announced with the ticket envelopes.
// Each frame it advances the clock and takes rented toys whose time ran out out of the deck's slots 5
// to 8; the back key opens the quit dialog.
//
// At the lobby start after three starts with new tickets it opens the review prompt (review_prompt.h).
//
// A new grade opens the grade ladder in its new-grade mode; the tickets are announced when it closes.
// Seams for the screens others build (lobby/hand_offs.h): the ticket slots (kSlotMachineLock with the
// seconds left, sent to `bronzInfo`, `silverInfo`, `goldenInfo`) and the chip fly-in (kFlyInAmount,
// then kCollectItem with the sprite count, sent to `timeCollecter`). An object there that does not take
// them is logged as an error; the bar goes on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "lobby/lobby_time.h"
#include "services/backend/reply.h"

namespace tt {

class LobbySv;

// The deck panel under "LobbyCanvas", told of each rented toy the clock takes out of the deck.
inline constexpr const char* kDeckPanelPath = "Scaler/Main/Sub1/Scaler/ToyBox";

// How long a ticket envelope stays up.
inline constexpr float kEnvelopeSeconds = 2.5f;

// What a token login's refusal at lobby start means: the start-up's sign-in must run again.

class user : public eng::Component {
  public:
    user();

    eng::Ref<eng::Text> userName, timeChip, userMoney, ttaBong, goldenTicket, SilverTicket, BronzeTicket;
    eng::Ref<eng::Text> userLevel; // the player's level
    eng::Ref<eng::Text> clock;     // shows nowTime
    eng::Ref<::tt::LobbySv> lobbySv;
    std::vector<std::string> toyBox;
    bool Human = false, Elf = false, Undead = false, Goblin = false;
    eng::ObjectRef goldEn, silverEn, bronzEn;
    eng::ObjectRef timeCollecter;
    eng::ObjectRef gameEnd;
    std::string nowTime, oldTime;
    float userExp = 0, LevelExp = 0; // the level gauge's experience values (set by the scene)
    bool timeStart = false;
    float timeRemain = 0;
    std::vector<std::string> toyInIt;
    std::vector<std::string> toyNT;
    std::vector<float> toyTimeRem;
    eng::ObjectRef bronzInfo, silverInfo, goldenInfo;
    // Whether a new grade shows the grade ladder before the tickets are announced.
    bool newGradeLadder = true;
    eng::ObjectRef newGradePopUpShown;

    // Where the lobby clock started (server or phone), for the countdowns.
    const ClockStart& clockStart() const { return clock_; }

    void userAwake();
    void NewToy(const std::string& toy) { toyBox.push_back(toy); }
    void EndNewGrade() { checkNewTicketData(); }
    void genyes();
    void gendno();
    // Race flags by name ("Elf" ...), for the packs that set them by operation.
    void setElf(bool v) { Elf = v; }

    void update() override;
    void disabled() override;

    TT_OPS(user, eng::Component, TT_OP(userAwake), TT_OP(NewToy), TT_OP(EndNewGrade), TT_OP(genyes),
           TT_OP(gendno), TT_OP_AS("Elf", setElf))

  private:
    bool AutoLogin();
    void FrontCheck();
    void checkNewTicketData();
    void GetUserTicket(const TicketNews& claimed, std::optional<int> thumbUp);
    void announce(eng::ObjectRef& envelope, int count);
    void openReviewPrompt();
    void reviewPaid(int amount);
    void showTexts();
    void expireTimedToys();
    ClockStart clock_;
    float envelopesUntil_ = 0; // the envelopes shown go at this time
    TicketNews pending_;       // tickets claimed while a new grade shows; announced when it closes
};

} // namespace tt
