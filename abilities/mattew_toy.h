#pragma once
// Matthew, the knight who leaves afterimages. Half a second after each of his moves an afterimage of
// him stands on the tile he left: a unit of his side with 50 lives and his damage that never moves but
// attacks in his side's attack phases. Every afterimage he made since the last turn start vanishes
// when the enemy's turn starts. His attack is a dash: his body stands on the target for a second, with
// a puff, and then comes back to his tile.
//
// An afterimage is a unit of its own, built from the afterimage template, with its own MatthewToy
// marked `Alter`: the same behaviour answers for Matthew and for each of his afterimages.

#include "abilities/unit_behaviour.h"

#include <string>
#include <string_view>
#include <vector>

namespace tt {

// Templates the ability creates (registerMatthewTemplates).
inline constexpr std::string_view kMattewAlter =
    "Load/Ability/MattewAlter"; // the afterimage, stored inactive
inline constexpr std::string_view kMattewDashPuff = "Load/Ability/MattewPuff"; // hangs under the body, hidden
inline constexpr std::string_view kMattewVanishPuff = "Load/Ability/MattewVanish"; // removes itself

class MatthewToy : public SliderToy {
  public:
    static constexpr float kAfterimageDelay = 0.5f; // from a move to its afterimage
    static constexpr float kDashSeconds = 1;        // from the start of the dash to the return
    static constexpr int kAfterimageLives = 50;     // at every level of Matthew

    eng::ObjectRef sPUFF; // the dash puff under the body, made when enabled
    std::string sPuffTemplate = std::string(kMattewDashPuff);
    std::string tPuff = std::string(kMattewVanishPuff);  // the puff left where an afterimage vanishes
    bool Alter = false;                                  // this behaviour is an afterimage's
    eng::ObjectRef oldPlace;                             // the tile left by the last move
    std::string mattewAlter = std::string(kMattewAlter); // the afterimage template
    int alterCount = 0;                                  // afterimages made; never reset in a match
    std::vector<eng::ObjectRef> alterPot;                // those made since the last turn start

    void enabled() override;
    void attack() override;
    void move(eng::Object* tile) override;
    void death() override;
    void placeWeight(eng::Object* goal) override;
    void endTermAct();
    void alterSpawn();
    void alterDeath();
    void returnM();

    bool dashing() const { return moveAttack.running(); }

    // "alterMattew" + the maker's name + "_" + the count. The count is digits only and follows the
    // last "_", so two makers never give the same name ("red1" with 12 and "red11" with 2 would, joined
    // plainly); the target relay finds units by these names.
    static std::string afterimageName(const std::string& maker, int count);

    TT_OPS(MatthewToy, UnitBehaviour, TT_OP(endTermAct), TT_OP(alterSpawn), TT_OP(alterDeath), TT_OP(returnM))

  protected:
    void setup() override;

  private:
    eng::Routine movingAttack();
    eng::Routine moveAttack;
    eng::ObjectRef dashTarget_;
    bool vanishing_ = false; // an afterimage on its way out without a death
};

// Registers the afterimage template (Matthew's unit template, stored inactive) and the two puffs.
void registerMatthewTemplates(eng::World& w);

} // namespace tt
