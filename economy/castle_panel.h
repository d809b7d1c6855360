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
#include "lobby/warning_boards.h"

namespace tt {

// The browser and board on the castle panel's root.
class ChangeCastle : public eng::Component {
  public:
    ChangeCastle() = default;
    ChangeCastle(const ChangeCastle&) = default;
    Race CheckNum = Race::Human;

    void enabled() override;
    void update() override;
    void refresh();
    // An arrow steps `CheckNum` at once and starts the roll: the castle slides out, the new race is
    // shown half way (puzzleChange) and slides in. Presses during a roll are ignored.
    void RightClick();
    void LeftClick();
    bool rolling() const { return rollLeft_ > 0; }
    void showNoti();
    void askOpen();
    // The lock of an unlocked race opens: a copy of it grows and fades where it stood.
    void lockOpened();
    void puzzleOpenSound();
    void puzzleCloseSound();
    TT_OPS(ChangeCastle, eng::Component, TT_OP(RightClick), TT_OP(LeftClick), TT_OP(showNoti), TT_OP(askOpen),
           TT_OP(puzzleOpenSound), TT_OP(puzzleCloseSound))

  private:
    void roll(Race to, float direction);
    bool unlockable();
    bool shownOnce_ = false;
    float rollLeft_ = 0, rollDirection_ = 0, shakeTime_ = 0;
};

// How long one roll of the race browser lasts, and a shake of a lock that can be opened (every
// kLockShakeEvery seconds, for kLockShakeSeconds).
inline constexpr float kRollSeconds = 0.3f;
inline constexpr float kLockShakeEvery = 1.5f, kLockShakeSeconds = 0.4f, kLockOpenSeconds = 0.5f;
// The castle screens' sounds (effects) and the celebration's music (music switch).
inline constexpr const char* kCastleOpenClip = "Sound/Sfx/Castle/Open";
inline constexpr const char* kCastleCloseClip = "Sound/Sfx/Castle/Close";
inline constexpr const char* kCastleUnlockClip = "Sound/Sfx/Castle/Unlock";
inline constexpr const char* kCastleLevelUpClip = "Sound/Sfx/Castle/LevelUp";
inline constexpr const char* kCastleUpMusic = "Sound/Bgm/CastleUp";

// The opening lock's copy: grows and fades for kLockOpenSeconds, then goes.
class LockOpening : public eng::Component {
  public:
    LockOpening() = default;
    LockOpening(const LockOpening&) = default;
    void update() override;

  private:
    float t_ = 0;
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
