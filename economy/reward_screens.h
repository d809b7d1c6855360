// The lobby's ticket screens: the three ticket slots on the battle panel, the slot unlock window, the
// ticket opening window and the claw-machine overlay that reveals what an opening granted.
//
//   tt::registerRewards(world);   // once per World, before the lobby builds
//
// Road of an opening: a tap on a ready slot opens the window; its open button runs the opening
// (economy/ticket_grant.h); once the server holds the grant the record takes it in one save, the
// window asks the overlay switcher for "grabberMachine" and closes; the machine grabs one egg per
// drawn row and a tap takes each item; the tap after the last one hands back to the lobby, whose front
// check credits the pending time chips and locks the slot.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "economy/fly_in.h"
#include "economy/ticket_rules.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/event_controller.h"
#include "lobby/hand_offs.h"
#include "records/sound.h"

namespace tt {

class LobbySv;
class user;

// How long a slot's lock lasts at the full price, and that price (money): opening at once costs the
// share of the lock still to run.
inline constexpr float kSlotGainSeconds[3] = {5 * 3600.f, 3 * 3600.f, 3600.f};
inline constexpr int kSlotFirstMoney[3] = {900, 500, 200};
// Seconds of one grab of the claw machine, egg to item: the claw goes down, grips, rises, lets the
// egg drop and the egg flies to the front, where it breaks (the shares below, in that order).
inline constexpr float kGrabSeconds = 1.2f;
inline constexpr float kClawDownShare = 0.3f, kClawUpShare = 0.3f, kEggDropShare = 0.2f; // the rest: flight
// The fanfare after a broken egg follows it by this much.
inline constexpr float kTadaDelay = 0.5f;
// The claw machine's sounds (effects; each plays only while the effect switch is on).
inline constexpr const char* kClawStartClip = "Sound/Sfx/Claw/Start";
inline constexpr const char* kClawGrabClip = "Sound/Sfx/Claw/Grab";
inline constexpr const char* kClawDropClip = "Sound/Sfx/Claw/Drop";
inline constexpr const char* kClawOpenClip = "Sound/Sfx/Claw/Open";
inline constexpr const char* kClawMovingClip = "Sound/Sfx/Claw/Moving";
inline constexpr const char* kClawDropEggClip = "Sound/Sfx/Claw/DropEgg";
inline constexpr const char* kClawFlyingEggClip = "Sound/Sfx/Claw/FlyingEgg";
inline constexpr const char* kClawBrokenEggClip = "Sound/Sfx/Claw/BrokenEgg";
inline constexpr const char* kClawTadaClip = "Sound/Sfx/Claw/Tada";
// How long a refusal stays on the opening window's message strip.
inline constexpr float kRefusalSeconds = 0.5f;

// One ticket slot, on "goldenInfo", "silverInfo" or "bronzInfo" of the battle panel.
class TicketInfo : public eng::Component {
  public:
    TicketInfo() = default;
    TicketInfo(const TicketInfo&) = default;
    TicketKind kind = TicketKind::Gold;
    std::string TicketName;
    float remindTime = 0;  // seconds of lock left
    float gainTime = 3600; // the lock's full length
    int FirstMoney = 0;    // the price of opening with the full lock left
    eng::ObjectRef Close, Header, status;
    // The counts held are the user bar's to show; a slot shows only whether a tap opens tickets.
    eng::Ref<eng::Text> pTime, moneyText;

    void checkTicket();
    void slotMachineLock(int seconds);
    void slotMachineUnLock();
    void show();
    // The price of opening now.
    int money() const;
    bool locked() const;

    void enabled() override;
    void update() override;
    TT_OPS(TicketInfo, eng::Component, TT_OP_FOR(handoff::kCheckTicket, checkTicket),
           TT_OP_FOR(handoff::kSlotMachineLock, slotMachineLock), TT_OP(slotMachineUnLock), TT_OP(show))

  private:
    LobbySv* lobby();
    void showTexts();
    void refreshHeader();
};

// The slot unlock window: pays the price of the moment of the tap to open the slot at once.
class SlotOpen : public eng::Component {
  public:
    SlotOpen() = default;
    SlotOpen(const SlotOpen&) = default;
    int money = 0;
    TicketKind kind = TicketKind::Gold;
    eng::Ref<::tt::TicketInfo> TicketInfo;
    void OpenClick();
    void Out();
    TT_OPS(SlotOpen, eng::Component, TT_OP(OpenClick), TT_OP(Out))

  private:
    bool busy_ = false;
};

class RewardMachine;

// The ticket opening window: how many tickets, and the open button.
class TicketOpen : public eng::Component {
  public:
    TicketOpen() = default;
    TicketOpen(const TicketOpen&) = default;
    TicketKind kind = TicketKind::Gold;
    int ticketCount = 1, ticketUpper = 0;
    bool once = false;
    eng::Ref<eng::Text> ticketNum;
    eng::ObjectRef endSide;
    eng::Ref<::tt::RewardMachine> RewardMachine;
    eng::Ref<::tt::EventController> EventController;

    void RightClick();
    void LeftClick();
    void OpenClick();
    void Out();
    void update() override;
    TT_OPS(TicketOpen, eng::Component, TT_OP(RightClick), TT_OP(LeftClick), TT_OP(OpenClick), TT_OP(Out))

  private:
    void refuse(const char* key);
    float refusalLeft_ = 0;
    std::string openingKey_; // of an opening sent and not yet answered
};

// The claw-machine overlay ("RewardMachine" under "BackGroundCanvas" / "other").
class RewardMachine : public LobbyOverlay {
  public:
    RewardMachine() = default;
    RewardMachine(const RewardMachine&) = default;
    TicketKind kind = TicketKind::Gold;
    std::vector<Vaultmere::RandomList> rewardList; // one entry per grab, in draw order
    std::string nowTime;
    int CountOpen = 0, ticketCount = 0, timeUpNum = 0, timeMaxNum = 0;
    int upperNum = 0, gotcoNum = 0, getcoNum = 0;
    bool EnableReact = false;
    eng::Ref<::tt::EventController> EventController;

    void takeRequest(::tt::EventController& switcher, const std::vector<std::string>& needData) override;
    void enabled() override;
    void update() override;
    // The tap on the overlay: takes the item on show; after the last one, hands back to the lobby.
    void tap();
    void brickEgg();
    bool grabbing() const { return grabLeft_ > 0; }
    // The effect switch, copied when the machine is shown (a change takes effect at the next machine).
    int sfx = 0;
    void showEgg();
    void grabSound() { effect(kClawGrabClip); }
    void dropSound() { effect(kClawDropClip); }
    void openSound() { effect(kClawOpenClip); }
    void movingSound() { effect(kClawMovingClip); }
    void dropEggSound() { effect(kClawDropEggClip); }
    void flyingEggSound() { effect(kClawFlyingEggClip); }
    // The broken egg, and the fanfare kTadaDelay later on the same source.
    void brokenEggEggSound();
    void tadaSound() { effect(kClawTadaClip); }
    // The nine piece counters of a race's panel ("x<n>") and its total ("X <sum>").
    void countPieces(char raceLetter, const std::array<int, 9>& counts);
    TT_OPS(RewardMachine, LobbyOverlay, TT_OP(tap), TT_OP(brickEgg), TT_OP(showEgg), TT_OP(grabSound),
           TT_OP(dropSound), TT_OP(openSound), TT_OP(movingSound), TT_OP(dropEggSound), TT_OP(flyingEggSound),
           TT_OP(brokenEggEggSound), TT_OP(tadaSound))

  private:
    void startGrab();
    void hideItem();
    void finish();
    void animateGrab(float before, float after);
    void effect(const char* clip);
    eng::Object* part(const char* path);
    float grabLeft_ = 0;
    float tadaIn_ = 0; // > 0: the fanfare is due in this many seconds
};

// The roster refresh, on the roster list's content: when the list is shown after toys were granted
// (the user bar's `toyBox`), their cards read their figures again and the list is sorted anew by count.
class ResetTable : public eng::Component {
  public:
    ResetTable() = default;
    ResetTable(const ResetTable&) = default;
    void enabled() override;
};

// The ticket envelope's handlers, on each of the user bar's envelopes ("goldEn", "silverEn", "bronzEn").
// When the bar shows one with "+N", the header's count of that kind steps back by N and the envelope's
// own timeline plays: it opens, its wings flap, the tickets go in and the count climbs back one ticket
// at a time (the glow shows with the first), ending on the count held. Every sound follows the effect
// switch.
inline constexpr const char* kEnvelopeOpenClip = "Sound/Sfx/Envelope/Open";
inline constexpr const char* kEnvelopeRightWingClip = "Sound/Sfx/Envelope/RightWing";
inline constexpr const char* kEnvelopeLeftWingClip = "Sound/Sfx/Envelope/LeftWing";
inline constexpr const char* kEnvelopeInsideClip = "Sound/Sfx/Envelope/Inside";
// The timeline's moments (seconds after the envelope shows): the wings, the tickets in, and the span
// over which the count climbs.
inline constexpr float kEnvelopeWingsAt = 0.3f, kEnvelopeInsideAt = 0.6f, kEnvelopeCountFrom = 0.8f,
                       kEnvelopeCountTo = 2.0f;
class envelopeTicket : public eng::Component {
  public:
    envelopeTicket() = default;
    envelopeTicket(const envelopeTicket&) = default;
    eng::Ref<eng::Text> num; // the header's count of the envelope's kind
    eng::ObjectRef light;    // the glow
    void changeNum();
    void openEnvelope() { Vaultmere::playEffect(object(), kEnvelopeOpenClip); }
    void flattering();
    void ticketInside() { Vaultmere::playEffect(object(), kEnvelopeInsideClip); }
    void enabled() override;
    void disabled() override;
    void update() override;
    TT_OPS(envelopeTicket, eng::Component, TT_OP(changeNum), TT_OP(openEnvelope), TT_OP(flattering),
           TT_OP(ticketInside))

  private:
    // The count shown: what is held less what has not climbed in yet. A header text this envelope did
    // not write is the count held anew (the bar rewrote it) and is taken as such.
    void show();
    float t_ = 0;
    int won_ = 0, steps_ = 0, upTo_ = 0;
    std::string written_;
};

void registerRewards(eng::World& world);

} // namespace tt
