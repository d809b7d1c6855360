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

#include <string>
#include <vector>

#include "economy/ticket_rules.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/event_controller.h"

namespace tt {

class LobbySv;
class user;

// How long a slot's lock lasts at the full price, and that price (money): opening at once costs the
// share of the lock still to run.
inline constexpr float kSlotGainSeconds[3] = {5 * 3600.f, 3 * 3600.f, 3600.f};
inline constexpr int kSlotFirstMoney[3] = {900, 500, 200};
// Seconds of one grab of the claw machine, egg to item.
inline constexpr float kGrabSeconds = 1.2f;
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
    eng::Ref<eng::Text> pTime, moneyText, countText;

    void checkTicket();
    void slotMachineLock(int seconds);
    void slotMachineUnLock();
    void show();
    // The price of opening now.
    int money() const;
    bool locked() const;

    void enabled() override;
    void update() override;
    TT_OPS(TicketInfo, eng::Component, TT_OP(checkTicket), TT_OP(slotMachineLock), TT_OP(slotMachineUnLock),
           TT_OP(show))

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
    TT_OPS(RewardMachine, LobbyOverlay, TT_OP(tap), TT_OP(brickEgg))

  private:
    void startGrab();
    void hideItem();
    void finish();
    eng::Object* part(const char* path);
    float grabLeft_ = 0;
};

// The time chips' fly-in on "LobbyCanvas" / "time": after the front check has credited won chips (and
// the counter already shows the true balance), chip pictures rise from the middle of the screen into
// the counter. It changes no holding and no text.
inline constexpr int kMaxFlyingChips = 20;
inline constexpr float kChipEmission = 0.05f, kChipFlight = 0.5f;
class CollectingEffectController : public eng::Component {
  public:
    CollectingEffectController() = default;
    CollectingEffectController(const CollectingEffectController&) = default;
    void CollectItem(int quantity);
    void CollectTime(int quantity) { CollectItem(quantity); }
    int flying() const { return static_cast<int>(chips_.size()); }
    void update() override;
    TT_OPS(CollectingEffectController, eng::Component, TT_OP(CollectItem), TT_OP(CollectTime))

  private:
    struct Chip {
        eng::ObjectRef object;
        float wait = 0, t = 0;
        eng::Vec2 from;
    };
    std::vector<Chip> chips_;
};

void registerRewards(eng::World& world);

} // namespace tt
