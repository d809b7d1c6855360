#pragma once
// The arithmetic of a unit's status effects ("atbf" attack buff, "bianca" aura, "wnf" walk nerf, "pos"
// poison), apart from their looks. ToyEffect (battle/toy_effect.h) holds one and draws what it returns.
//
// Each stack remembers what it added, and its removal gives back exactly that: an aura that doubled
// 36 into 72 takes 36 back even when a buff of +12 came in between, so the damage returns to what it
// was before the aura. A removal whose stack is not (or no longer) there changes nothing; poison and a
// change of kind end the earlier stacks, so their appliers' later removals find nothing to undo.

#include <string>
#include <string_view>
#include <vector>

namespace tt {

// What the status's looks must do after a change.
struct StatusLooks {
    bool clearEffects = false; // destroy the head effect and the skin effect first
    int tint = kUnchanged;     // skinnedMaterials index for the tint slot, or kCleared / kUnchanged
    int showHead = -1;         // HeadOnPr index of a head effect to show, or -1
    int burst = 0;             // stack count for a further-stack head effect, or for updateBurst
    bool updateBurst = false;  // set the shown head effect's burst count to `burst`

    static constexpr int kUnchanged = -2;
    static constexpr int kCleared = -1;
};

class StatusStack {
  public:
    // The fields a unit shows in its debug view and other abilities read (Edgar reads the counts).
    std::string myStatue;
    int attackBuff = 0;
    int walkNuff = 0;
    int poisoner = 0;
    int damage = 0;     // base damage
    int moveEnergy = 0; // base move energy

    // One more stack of `statue`; changes the unit's damage and move energy in place.
    StatusLooks affected(std::string_view statue, int svalue, int& unitDamage, int& unitMoveEnergy);
    // One stack less; gives back what that stack added.
    StatusLooks disAffected(std::string_view statue, int svalue, int& unitDamage, int& unitMoveEnergy);

    friend bool operator==(const StatusStack&, const StatusStack&) = default;

  private:
    struct Part {
        bool aura; // "bianca" rather than "atbf"
        int added;
        friend bool operator==(const Part&, const Part&) = default;
    };
    std::vector<Part> attackParts_; // newest last
    std::vector<int> walkParts_;

    static StatusLooks endStep(int count);
};

} // namespace tt
