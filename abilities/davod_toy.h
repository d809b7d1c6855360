#pragma once
// Davod, the pawn who shoots: the hit frame launches his projectile and its landing strikes what the
// attack aimed at. He keeps enemies out of his whole attack reach when he picks a destination.

#include "abilities/unit_behaviour.h"

namespace tt {

class DavodToy : public WalkerToy {
  public:
    void placeWeight(eng::Object* goal) override;
};

} // namespace tt
