#pragma once
// Rudy, the dashing rook: after every hit he dashes to the tile that mirrors his own tile through the
// target, and from there attacks the next enemy beside him that this chain has not hit yet. His
// attack ends only when the mirror tile is off the board or taken, or no new target stands beside
// the dash end; the attack phase waits for the whole chain.
//
// Both clients play every hit frame and dash alike from the same board, and each picks the next link
// itself (the last qualifying neighbour in scan order) at the same tick. Both reach the end of a chain
// from the same board, so the attack ends once on each client and the hit list is emptied on both.

#include "abilities/unit_behaviour.h"

#include <string>
#include <vector>

namespace tt {

class RudyToy : public SliderToy {
  public:
    eng::Routine dashToy;               // the dash, made once and restarted for every dash
    eng::ObjectRef dashingTile;         // the tile of the current dash
    eng::ObjectRef RudyPuff, RudyGhost; // shown while a dash runs
    std::string DashingSound = "Sound/Toy/RudyDashing";
    std::vector<eng::ObjectRef> attackerd; // what this chain has hit, in hit order
    bool notFound = false;                 // the last search found a next target

    void attack() override;
    void animAttack() override;
    void death() override;
    void placeWeight(eng::Object* goal) override;
    // Looks for the next link around the dash end: gives the order or ends the chain.
    void FindNext();

    bool dashing() const { return dashToy.running(); }
    // A chain is under way: struck, dashing or waiting for its next order.
    bool inChain() const { return stage_ != Stage::Idle; }

    static constexpr float kDashSpeed = 5; // units per second, whatever the glide speed

  protected:
    void setup() override;

  private:
    enum class Stage { Idle, Striking, Dashing, AwaitingLink };
    eng::Routine dash();
    void arrive();
    // The tile the dash through `target` ends on, or nullptr when it is off the board or taken.
    eng::Object* mirrorTile(const eng::Object& target) const;
    bool hitBefore(const eng::Object* o) const;
    bool canGoOn() const;
    // Ends the chain: the hit list emptied and the attack finished (once).
    void endChain();

    Stage stage_ = Stage::Idle;
    int chainTurn_ = -1; // the hub's turn the chain runs in
};

} // namespace tt
