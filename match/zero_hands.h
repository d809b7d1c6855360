#pragma once
// The thumbs of the Zero game. A player lowers a thumb by holding a finger on the screen and raises it
// by lifting the finger; the hand's animation reports each finished movement to ZeroM as a thumb value
// (1 raised, 0 lowered). Between two players each client moves only its own side's thumbs and sees the
// other side's through the room service's animator mirroring; against the computer ZeroAi moves the
// blue thumbs and the blue guess at random. In a tutorial match the tutorial holds every thumb: the player's
// only while it lets them, the opponent's never (ZeroAi stays idle there). ZeroCountSfx plays a turn call's
// count and then freezes the hands; ZeroSound gives the hands' animations their sounds.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

#include <string>

namespace tt {

class ZeroM;

// One thumb's touch control. The four classes differ in the hand (left or right) and in whether the
// thumb is mirrored over the room service (the M kinds) or moved locally (the MAI kinds).
class HandControl : public eng::Component {
  public:
    eng::ObjectRef animator; // the thumb's animator object (bool "Fist": true = lowered)
    int side = 0;            // 11 a red thumb, 12 a blue thumb; set by ZeroM
    eng::Ref<ZeroM> ZeroManager;
    std::string ThumbsDownS = "ThumbsDown", ThumbsUpS = "ThumbsUp"; // clips
    bool movedByAi = false; // only the local kinds: the computer moves this thumb

    bool left() const { return left_; }
    bool networked() const { return networked_; }

    // Takes the network ownership of this thumb when it is the local player's side.
    void check();
    void ThumbsUp();
    void ThumbsDown();
    void ThumbsUpSound();
    void ThumbsDownSound();

    void update() override;

    TT_OPS(HandControl, eng::Component, TT_OP(check), TT_OP(ThumbsUp), TT_OP(ThumbsDown),
           TT_OP(ThumbsUpSound), TT_OP(ThumbsDownSound))

  protected:
    HandControl(bool left, bool networked) : left_(left), networked_(networked) {}
    HandControl(const HandControl&) = default;

  private:
    void setThumb(int value);
    bool left_, networked_;
};

class LeftHandM : public HandControl {
  public:
    LeftHandM() : HandControl(true, true) {}
};
class RightHandM : public HandControl {
  public:
    RightHandM() : HandControl(false, true) {}
};
class LeftHandMAI : public HandControl {
  public:
    LeftHandMAI() : HandControl(true, false) {}
};
class RightHandMAI : public HandControl {
  public:
    RightHandMAI() : HandControl(false, false) {}
};

// The computer's hands and guess: three routines acting at once and then every 1.2-3.2 s.
class ZeroAi : public eng::Component {
  public:
    eng::ObjectRef rAni, lAni; // the blue thumbs' animator objects
    eng::Ref<ZeroM> ZeroM_;
    eng::Ref<HandControl> LeftHandMAI_, RightHandMAI_;

    void enabled() override;

  private:
    eng::Routine guess();
    eng::Routine hand(eng::ObjectRef ani);
};

// The count of a turn call; freezes the hands 0.8 s after its last sound.
class ZeroCountSfx : public eng::Component {
  public:
    eng::ObjectRef one, two, three, zero; // audio sources, in playing order
    float twot = 0.8f, threet = 1.6f, zerot = 2.4f;

    void created() override;
    void started() override;
    void twoStart();
    void threeStart();
    void fourStart();
    void stopHand();

    TT_OPS(ZeroCountSfx, eng::Component, TT_OP(twoStart), TT_OP(threeStart), TT_OP(fourStart),
           TT_OP(stopHand))
};

// Sounds of the hands' animations.
class ZeroSound : public eng::Component {
  public:
    std::string HandsInSound = "HandsIn", HandsStopSound = "HandsStop", HandsEngineSound = "HandsEngine";

    void SoundTime();
    void HandsIn();
    void HandsStop();
    void HandsEngine();

    TT_OPS(ZeroSound, eng::Component, TT_OP(SoundTime), TT_OP(HandsIn), TT_OP(HandsStop), TT_OP(HandsEngine))
};

} // namespace tt
