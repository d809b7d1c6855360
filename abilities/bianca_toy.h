#pragma once
// Bianca, the queen with the aura: during her own side's turn every ally on one of the eight tiles
// around her has its damage doubled; an ally that leaves loses the doubling, and so does every ally
// still in it when she dies. The aura waits while she walks.

#include "abilities/unit_behaviour.h"

#include <string>
#include <vector>

namespace tt {

class BiancaToy : public SliderToy {
  public:
    eng::ObjectRef myPot;
    std::string magicLine;
    bool movinge = false;
    std::vector<std::string> around;
    std::string UpSound = "Sound/Battle/AuraUp";
    std::string DownSound = "Sound/Battle/AuraDown";

    BiancaToy();
    void move(eng::Object* tile) override;
    void death() override;
    // Every target alike (0): the pick among those in range is drawn at random.
    void checkWeight(eng::Object*) override { weightZero(); }
    void placeWeight(eng::Object* goal) override;
    void fixedStep() override; // the aura

  protected:
    void setup() override;

  private:
    void leave(eng::Object& body);
    bool dead_ = false;
};

} // namespace tt
