#pragma once
// Nero, the knight who leaps onto his target: when the blow brings it down and another enemy stands a
// knight's move from the victim's tile, he stays on that tile and leaps at the next target at once (a
// chain); otherwise he leaps back to his own tile.

#include "abilities/leaper.h"

namespace tt {

class NeroToy : public Leaper {
  public:
    bool nextAttack = false; // a chain leap is due

    void attack() override;
    void move(eng::Object* tile) override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  protected:
    bool landed(eng::ObjectRef target) override;

  private:
    // Whether the blow on what stood first on `tile` brought it down for good (the tile is free of it).
    bool fell(eng::Object& tile, const std::string& tag, const std::string& name) const;
    bool enemyInReach(int x, int z) const;
};

} // namespace tt
