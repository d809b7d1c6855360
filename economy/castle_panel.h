#pragma once
// The lobby's castle panel, built in code into the panel template "Awake/Sub2/Scaler": the race browser
// (the castle shown, its level or its lock, arrows that step through the four races, an info button)
// and the race's puzzle board of nine piece slots. The info popup shows the castle's stats now and after
// the next level and raises it; the lock of a locked race whose pieces are all there asks to unlock it.
// Both write through castle_write.h; the upgrade then asks the lobby's overlay switcher for the castle
// celebration ("Awake/BackGround/CastleUp").
//
//   tt::registerCastlePanel(world);   // once per World, before the lobby builds
//
// Stepping through the races never changes the race the player fights with; the panel only keeps the
// deck's castle level text equal to that race's level.
#include <functional>
#include <string>
#include <vector>

#include "economy/castle_rules.h"
#include "engine/world.h"
#include "lobby/event_controller.h"

namespace tt {

inline constexpr const char* kCastlePuzzleLockBoard = "Load/Warning/Lobby/puzzleLock";
inline constexpr const char* kCastlePuzzleCollectBoard = "Load/Warning/Lobby/puzzleCollect";
inline constexpr const char* kCastleLackOfTimeChipBoard = "Load/Warning/Lobby/lackOfTimeChip";
inline constexpr const char* kCastleRefusedBoard = "Load/Warning/Lobby/castleRefused";
inline constexpr const char* kCastleFailedBoard = "Load/Warning/Lobby/castleFailed";

// The browser and board on the castle panel's root.
class ChangeCastle : public eng::Component {
  public:
    ChangeCastle() = default;
    ChangeCastle(const ChangeCastle&) = default;
    Race CheckNum = Race::Human;

    void enabled() override;
    void refresh();
    void RightClick();
    void LeftClick();
    void showNoti();
    void askOpen();
    TT_OPS(ChangeCastle, eng::Component, TT_OP(RightClick), TT_OP(LeftClick), TT_OP(showNoti), TT_OP(askOpen))

  private:
    bool shownOnce_ = false;
};

// The castle celebration overlay: the race's castle, the new level and the life and attack counting up
// by their gains. A touch after both counts have ended (or 30 s) closes it.
class CastleUp : public LobbyOverlay {
  public:
    CastleUp() = default;
    CastleUp(const CastleUp&) = default;
    std::string name; // "HUMAN", "ELF", "UNDEAD" or "GOBLINE"
    int levelNum = 0; // the level before the upgrade
    float liveNum = 0, NliveNum = 0, damageNum = 0, NdamageNum = 0;
    int lastLive = 0, lastDamage = 0, countSpeed = 12;
    float outTime = 30;
    eng::Ref<EventController> switcher;

    void takeRequest(EventController& switcher, const std::vector<std::string>& needData) override;
    // The request's texts: [race word, level before, life, life gain, attack, attack gain].
    void take(const std::vector<std::string>& needData);
    void enabled() override;
    void update() override;
};

void registerCastlePanel(eng::World& w);

// Whether a castle popup or the unlock question is open under "LobbyCanvas".
bool castlePopupOpen(eng::World& w);

} // namespace tt
