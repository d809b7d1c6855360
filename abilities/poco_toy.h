#pragma once
// Poco, the pawn whose death heals his kind: when a Poco dies, every other living Poco of his side is
// healed to full lives and gains an attack buff of 0.6 of the dying Poco's damage. A Poco carries the
// marker "poco" as the second child of his move object, by which the others know him.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class PocoToy : public WalkerToy {
  public:
    eng::ObjectRef myPot;
    std::string pocoTemplate, pocoLine, pocoDeath;
    eng::ObjectRef poco; // the marker instance

    PocoToy();
    void death() override;
    void placeWeight(eng::Object* goal) override;

  protected:
    void setup() override;

  private:
    bool deathDone_ = false; // "death" may come twice (the lethal hit, then the body's removal)
};

} // namespace tt
