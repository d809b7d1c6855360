#pragma once
// Edgar, the disguising queen. The first hit an enemy unit lands on him dresses him in that unit's
// skin (mesh and first material), hangs the joker sign over him and paints his health bar in the
// attacker's side colours. While the disguise lasts he is tagged "death" (no enemy scan finds him)
// at every turn start of the enemy side and carries his own tile tag at his own side's; the fifth
// turn start after the hit gives him his own look, colours and tag back, and the next enemy hit can
// disguise him again. Hits without an enemy unit behind them (castle shots, fire, poison) leave him
// as he is; a dying Edgar keeps the look he dies in.
//
// He scores every target alike (0) and a destination by his damage.

#include "abilities/unit_behaviour.h"
#include "engine/handle.h"
#include "engine/render.h"

#include <string>
#include <string_view>

namespace tt {

class EdgarToy : public SliderToy {
  public:
    eng::ObjectRef JokerSign; // the sign on the body, hidden between disguises
    std::string JokerSignPath;
    std::string JokerPuff; // template of the puff at the start and the end; each instance removes itself
    eng::Ref<eng::Renderer> EnHusk; // the attacker's skin copied by the last disguise
    eng::Ref<eng::Renderer> MyHusk; // his own skin: the last child of the body tagged "Husk"
    std::string oldMesh;            // his own look, kept when he is first enabled
    eng::Material oldMaterial;
    bool changeUp = false; // a template switch that keeps the disguise off
    int changeTurn = 0;    // turn starts counted since the disguise began
    std::string EdgarPuffSound = "Sound/Toy/EdgarPuff";

    static constexpr int kDisguiseTurns = 5;
    static constexpr std::string_view kJokerSign = "Load/Ability/JokerSign";
    static constexpr std::string_view kJokerPuff = "Load/Ability/JokerPuff";
    static constexpr float kPuffSeconds = 2;

    EdgarToy();
    void react(eng::Object* attacker);
    void endTermAct();
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;
    bool disguised() const;

    TT_OPS(EdgarToy, UnitBehaviour, TT_OP(react), TT_OP(endTermAct))

  protected:
    void setup() override;

  private:
    void puff();
    // Puts a skin on his renderer: the mesh, and the material in slot 0, and in slot 1 as well unless a
    // status effect shows its tint there.
    void dress(const std::string& mesh, const eng::Material& material);
    void paintBar(bool enemyColours);
    void tagAll(const std::string& tag);
    std::string ownTag() const;
    bool keptLook_ = false;
};

// The sign and puff templates (once per World).
void registerEdgarEffects(eng::World& w);

} // namespace tt
