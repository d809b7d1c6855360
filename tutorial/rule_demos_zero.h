#pragma once
// Chapters 1 to 4 of the rule book: the Zero game shown with the table's own props (the hands, the pot,
// the toy capsules) on a small stage of the demo's own, acting on the viewer's Zero-game display (the
// thumb values that move the number cards, the guesses, the card area "CardSpace" and the count object).
// - 1 TutorialFirst  ("MovingThumbs"): the player's right thumb folds and rises three times, then the
//   left; no Next button, the book turns 15 s after the start.
// - 2 TutorialSecond ("SecondToyGet"): both thumbs fold (sum 2); the count, and the pot drops toys.
// - 3 TutorialThird  ("ThirdToyGet"): the guess pointer visits 4, 3, 2, 1; one thumb folds so the sum 3
//   meets the guess 3, and a star toy drops as well.
// - 4 TutorialFourth ("ZeroToyGet"): all thumbs fold (sum 0); the card shuffle counts down 2, 1, 0, the
//   cards open and ordinary and lucky toys drop.

#include <string>

#include "engine/handle.h"
#include "records/sound.h"
#include "tutorial/rule_demos.h"

namespace eng {
class World;
}

namespace tt {

class TutorialFirst : public RuleDemo {
  public:
    eng::ObjectRef LeftHand, RightHand;
    int checkCount = 0;

    void enabled() override;
    void RightHandFold();
    void RightHandUp();
    void LeftHandFold();
    void LeftHandUp();
    void End();

    TT_OPS(TutorialFirst, eng::Component, TT_OP(RightHandFold), TT_OP(RightHandUp), TT_OP(LeftHandFold),
           TT_OP(LeftHandUp), TT_OP(End))

  protected:
    const char* panelName() const override { return "MovingThumbs"; }
};

// One group of capsules the pot drops: count × the toy's figure, from a side's spawn point into its pot.
struct CapsuleGroup {
    int count = 0;
    std::string toy;
    bool red = true;
};

// What chapters 2 to 4 share: the pot, the capsule drop and the steps every one of them has.
class ZeroDemo : public RuleDemo {
  public:
    eng::ObjectRef LeftHand, RightHand;
    eng::ObjectRef Pot;
    std::string toy = "Load/Zero/Capsule";
    eng::ObjectRef redSpawnPoint, blueSpawnPoint, redSpawnPot, blueSpawnPot;
    bool spawn = false;
    eng::Ref<Vaultmere::Sound> Sound;

    void enabled() override;
    void update() override;
    void ready() { spawn = true; }

  protected:
    // The groups in the order they drop, and whether each capsule of a group is turned by 90 degrees
    // more than the one before.
    virtual std::vector<CapsuleGroup> groups() const = 0;
    virtual bool turnsCapsules() const { return true; }
    void fold(eng::ObjectRef& hand, int tt::TutorialMain::*thumb);
    void showCount(bool on);
    void cardSpace(const char* flag, bool on);

  private:
    void drop(const CapsuleGroup& g);
};

class TutorialSecond : public ZeroDemo {
  public:
    int redSpawnCount = 3, blueSpawnCount = 3;
    std::string redSpawnToy = "Adam", blueSpawnToy = "Charlie";

    void enabled() override;
    void First() { bindNext<&TutorialSecond::First, &TutorialSecond::SecondOpen>(); }
    void Second() { bindNext<&TutorialSecond::Second, &TutorialSecond::ThirdOpen>(); }
    void Third() { bindNext<&TutorialSecond::Third, &TutorialSecond::FourthTime>(); }
    void Fourth() { bindNext<&TutorialSecond::Fourth, &TutorialSecond::End>(); }
    void SecondOpen();
    void ThirdOpen();
    void FourthTime();
    void Counting();
    void Spawn();
    void endSpawn();
    void End() { turnPage(); }

    TT_OPS(TutorialSecond, eng::Component, TT_OP(First), TT_OP(Second), TT_OP(Third), TT_OP(Fourth),
           TT_OP(SecondOpen), TT_OP(ThirdOpen), TT_OP(FourthTime), TT_OP(Counting), TT_OP(Spawn),
           TT_OP(ready), TT_OP(endSpawn), TT_OP(End))

  protected:
    const char* panelName() const override { return "SecondToyGet"; }
    std::vector<CapsuleGroup> groups() const override;
    bool turnsCapsules() const override { return false; }
};

class TutorialThird : public ZeroDemo {
  public:
    int redSpawnCount = 2, blueSpawnCount = 2, redSpawnStarCount = 1;
    std::string redSpawnToy = "Eve", blueSpawnToy = "Davod", redSpawnStarToy = "Gili";

    void enabled() override;
    void FourthSelect();
    void ThirdSelect();
    void SecondSelect();
    void FirstSelect();
    void ShowAll();
    void SecondOpen();
    void Second() { bindNext<&TutorialThird::Second, &TutorialThird::ThirdOpen>(); }
    void ThirdOpen();
    void Third() { bindNext<&TutorialThird::Third, &TutorialThird::FourthOpen>(); }
    void FourthOpen();
    void Counting();
    void GetStar();
    void Spawn();
    void endSpawn();
    void Fourth() { bindNext<&TutorialThird::Fourth, &TutorialThird::End>(); }
    void End();

    TT_OPS(TutorialThird, eng::Component, TT_OP(FourthSelect), TT_OP(ThirdSelect), TT_OP(SecondSelect),
           TT_OP(FirstSelect), TT_OP(ShowAll), TT_OP(SecondOpen), TT_OP(Second), TT_OP(ThirdOpen),
           TT_OP(Third), TT_OP(FourthOpen), TT_OP(Counting), TT_OP(GetStar), TT_OP(Spawn), TT_OP(ready),
           TT_OP(endSpawn), TT_OP(Fourth), TT_OP(End))

  protected:
    const char* panelName() const override { return "ThirdToyGet"; }
    std::vector<CapsuleGroup> groups() const override;

  private:
    void select(int from, int to, int guess);
};

class TutorialFourth : public ZeroDemo {
  public:
    eng::ObjectRef EnLeftHand, EnRightHand;
    std::string Time = "Sound/Zero/Counting";
    int redSpawnCount = 2, blueSpawnCount = 2, redStarSpawnCount = 1, blueStarSpawnCount = 1;
    std::string redSpawnToy = "Poco", blueSpawnToy = "Rex", redStarSpawnToy = "Rania",
                blueStarSpawnToy = "Waldo";

    void enabled() override;
    void First() { bindNext<&TutorialFourth::First, &TutorialFourth::Counting>(); }
    void Counting();
    void shuffleCard();
    void time2() { tick("2"); }
    void time1() { tick("1"); }
    void time0() { tick("0"); }
    void SecondOpen();
    void Second() { bindNext<&TutorialFourth::Second, &TutorialFourth::OpenCard>(); }
    void OpenCard();
    void Spawn();
    void endSpawn();
    void Third() { bindNext<&TutorialFourth::Third, &TutorialFourth::End>(); }
    void End();

    TT_OPS(TutorialFourth, eng::Component, TT_OP(First), TT_OP(Counting), TT_OP(shuffleCard), TT_OP(time2),
           TT_OP(time1), TT_OP(time0), TT_OP(SecondOpen), TT_OP(Second), TT_OP(OpenCard), TT_OP(Spawn),
           TT_OP(ready), TT_OP(endSpawn), TT_OP(Third), TT_OP(End))

  protected:
    const char* panelName() const override { return "ZeroToyGet"; }
    std::vector<CapsuleGroup> groups() const override;

  private:
    void tick(const char* n);
};

void registerZeroDemos(eng::World& w);

} // namespace tt
