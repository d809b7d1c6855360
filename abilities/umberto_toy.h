#pragma once
// Umberto, the lightning king: at his hit frame a bolt falls on the target and jumps on to every
// enemy unit, house and castle point joined to it through neighbouring cells (diagonals too). Each
// link takes his full damage once; the castle takes it once however many of its points the chain
// touches. The chain depends only on the board, so every client strikes the same links in the same
// order. His target score estimates the chain by walking it link to link.

#include "abilities/unit_behaviour.h"

#include <string>
#include <vector>

namespace tt {

class UmbertoToy : public WalkerToy {
  public:
    // Effect templates; each instance removes itself after a moment.
    std::string lightningS = "Load/Ability/LightningS";                 // the first bolt
    std::string lightningSide = "Load/Ability/LightningSide";           // the impact on every struck cell
    std::string lightningBox = "Load/Ability/LightningBox";             // not used by the chain
    std::string lightningSideOther = "Load/Ability/LightningSideOther"; // the arc back to the previous link
    std::vector<eng::ObjectRef> elected; // the links of the current chain or estimate, in reach order

    void attack() override;
    void animAttack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  protected:
    void setup() override;

  private:
    bool isElected(const eng::Object* o) const;
    eng::Object* spawn(const std::string& path, int x, int z);
    // The occupant of the board cell, or nullptr off the board or on an empty cell.
    eng::Object* occupantAt(int x, int z) const;
};

} // namespace tt
