/*
 * Maps a toy's name to the function that puts its unit behaviour on the move object, and lends
 * that mapping to the world's unit templates. installAbilities stores two hooks. The attach hook
 * runs attachAbility, which looks the name up in kAbilities, falls back to the shared walker or
 * slider handlers, and then fills the fields that the shared protocol reads. The other hook
 * registers the templates that abilities create at run time.
 */
#include "abilities/toy_abilities.h"

#include "abilities/ability_kit.h"
#include "abilities/adam_toy.h"
#include "abilities/baba_toy.h"
#include "abilities/baxter_toy.h"
#include "abilities/bianca_toy.h"
#include "abilities/charlie_toy.h"
#include "abilities/davod_toy.h"
#include "abilities/dino_toy.h"
#include "abilities/edgar_toy.h"
#include "abilities/esteban_toy.h"
#include "abilities/eve_toy.h"
#include "abilities/farrell_toy.h"
#include "abilities/gili_toy.h"
#include "abilities/grace_toy.h"
#include "abilities/hunter_toy.h"
#include "abilities/james_toy.h"
#include "abilities/jefferson_toy.h"
#include "abilities/jerome_toy.h"
#include "abilities/justin_toy.h"
#include "abilities/mattew_toy.h"
#include "abilities/murphy_toy.h"
#include "abilities/neal_toy.h"
#include "abilities/nero_toy.h"
#include "abilities/poco_toy.h"
#include "abilities/rania_toy.h"
#include "abilities/rex_toy.h"
#include "abilities/rudolph_toy.h"
#include "abilities/rudy_toy.h"
#include "abilities/ryan_toy.h"
#include "abilities/sabrina_toy.h"
#include "abilities/tailor_toy.h"
#include "abilities/umberto_toy.h"
#include "abilities/unit_behaviour.h"
#include "abilities/vincent_toy.h"
#include "abilities/vudoz_toy.h"
#include "abilities/waldo_toy.h"
#include "abilities/wallace_toy.h"
#include "abilities/walter_toy.h"
#include "abilities/yaro_toy.h"
#include "abilities/zaza_toy.h"
#include "abilities/zeki_toy.h"
#include "battle/unit_abilities.h"
#include "engine/world.h"
#include "rules/toy_table.h"

#include <array>

namespace tt {

namespace {

using Attach = UnitBehaviour& (*)(eng::World&, eng::Object& body, eng::Object& move);

UnitBehaviour& attachAdam(eng::World&, eng::Object&, eng::Object& move) {
    return move.addComponent<AdamToy>();
}

// The pack needs the world and the body, which attachOnly ignores, so Hunter has a function of his
// own. The result must still be the behaviour just added to move, because attachAbility writes the
// shared fields through it.
UnitBehaviour& attachHunter(eng::World& w, eng::Object& body, eng::Object& move) {
    buildHunterPack(w, body);
    return move.addComponent<HunterToy>();
}

// A behaviour that needs nothing but itself on the move object.
template <class T> UnitBehaviour& attachOnly(eng::World&, eng::Object&, eng::Object& move) {
    return move.addComponent<T>();
}

// The name is compared with ToyEntry::name exactly, so a row must use the roster's spelling:
// "Mattew" selects MatthewToy. A misspelt row matches nothing and leaves its toy on the shared
// handlers.
struct AbilityRow {
    std::string_view toy;
    Attach attach; // nullptr: the shared handlers of the toy's movement kind
};

// One row per toy, in roster order. The toy-ability work fills the rows that are still empty.
constexpr std::array<AbilityRow, 39> kAbilities{{
    {"Adam", attachAdam},
    {"Baba", attachOnly<BabaToy>},
    {"Baxter", attachOnly<BaxterToy>},
    {"Bianca", attachOnly<BiancaToy>},
    {"Charlie", attachOnly<CharlieToy>},
    {"Dino", attachOnly<DinoToy>},
    {"Edgar", attachOnly<EdgarToy>},
    {"Esteban", attachOnly<EstebanToy>},
    {"Eve", attachOnly<EveToy>},
    {"Farrell", attachOnly<FarrellToy>},
    {"Davod", attachOnly<DavodToy>},
    {"Gili", attachOnly<GiliToy>},
    {"Vudoz", attachOnly<VudozToy>},
    {"Grace", attachOnly<GraceToy>},
    {"Hunter", attachHunter},
    {"James", attachOnly<JamesToy>},
    {"Jefferson", attachOnly<JeffersonToy>},
    {"Jerome", attachOnly<JeromeToy>},
    {"Justin", attachOnly<JustinToy>},
    {"Mattew", attachOnly<MatthewToy>},
    {"Murphy", attachOnly<MurphyToy>},
    {"Neal", attachOnly<NealToy>},
    {"Nero", attachOnly<NeroToy>},
    {"Poco", attachOnly<PocoToy>},
    {"Rania", attachOnly<RaniaToy>},
    {"Rex", attachOnly<RexToy>},
    {"Rudolph", attachOnly<RudolphToy>},
    {"Rudy", attachOnly<RudyToy>},
    {"Ryan", attachOnly<RyanToy>},
    {"Sabrina", attachOnly<SabrinaToy>},
    {"Tailor", attachOnly<TailorToy>},
    {"Umberto", attachOnly<UmbertoToy>},
    {"Vincent", attachOnly<VincentToy>},
    {"Waldo", attachOnly<WaldoToy>},
    {"Wallace", attachOnly<WallaceToy>},
    {"Walter", attachOnly<WalterToy>},
    {"Yaro", attachOnly<YaroToy>},
    {"Zaza", attachOnly<ZazaToy>},
    {"Zeki", attachOnly<ZekiToy>},
}};

// Every style other than Walker glides, so a new movement kind becomes a slider unless it gets a
// test here.
UnitBehaviour& sharedHandlers(const ToyEntry& toy, eng::Object& move) {
    if (toy.style == MoveStyle::Walker) return move.addComponent<WalkerToy>();
    return move.addComponent<SliderToy>();
}

} // namespace

UnitBehaviour& attachAbility(const ToyEntry& toy, eng::World& w, eng::Object& body, eng::Object& move) {
    const AbilityRow* row = nullptr;
    // The scan does not stop at a match, so with two rows of one name the later would win. An
    // unknown name leaves row null.
    for (const AbilityRow& r : kAbilities)
        if (r.toy == toy.name) row = &r;
    // A missing row and a row with a null attach both end at the shared handlers, so b is bound to
    // a real component in either case.
    UnitBehaviour& b = row && row->attach ? row->attach(w, body, move) : sharedHandlers(toy, move);
    // UnitBehaviour::enabled finds the stats through toy and toyName, so both must be set before
    // it runs. With an empty toy it returns early, and the unit gets no side, castle or name.
    b.toy = body;
    b.toyName = std::string(toy.name);
    b.mWalkingSpeed = toy.walkingSpeed;
    return b;
}

void installAbilities(eng::World& w) {
    UnitAbilityHooks& h = unitAbilityHooks(w);
    // The lambda captures nothing and works on the world it is handed, so it stays valid after
    // this function returns.
    h.attach = [](const ToyEntry& toy, eng::World& world, eng::Object& body, eng::Object& move,
                  eng::Object* launcher) {
        UnitBehaviour& b = attachAbility(toy, world, body, move);
        // Without a launcher the field stays empty, and UnitBehaviour::animAttack then strikes at
        // the hit frame instead of waiting for a landing.
        if (launcher) b.launcher = launcher;
    };
    h.registerTemplates = registerAbilityTemplates;
}

void registerAbilityTemplates(eng::World& w) {
    registerAdamHouse(w);
    registerMatthewTemplates(w);
    kit::registerEffects(w);
    kit::registerEffects(w);
}

} // namespace tt
