/*
 * Swaps a unit's skin, bar colours and tag for borrowed ones and puts them back after a count of
 * turn starts. react() starts the swap from an enemy's name, endTermAct() counts and ends it, and
 * both go through dress() and paintBar(). The endTermAct flag on the toy is the single record of
 * being disguised, and the toy's react flag is kept opposite to it. setup() must have stored the
 * original mesh and material first, since the way back reads them.
 */
#include "abilities/edgar_toy.h"

#include "abilities/ability_kit.h"
#include "battle/battle_hub.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/world.h"
#include "rules/board.h"

namespace tt {

namespace {

constexpr float kPuffHeight = 1.47f;
constexpr float kSignHeight = 4.5f;
constexpr float kSignScale = 5;

// The bar colours are the sides' own; the fills are Edgar's, brighter than a placed unit's.
struct BarColours {
    eng::Color bar, fill;
};
constexpr BarColours kRedColours{eng::Color::rgb8(124, 68, 68), eng::Color::rgb8(251, 255, 0)};
constexpr BarColours kBlueColours{eng::Color::rgb8(79, 85, 126), eng::Color::rgb8(0, 234, 255)};

// The renderer of the last direct child tagged "Husk", or nullptr.
eng::Renderer* huskOf(const eng::Object& body) {
    eng::Renderer* last = nullptr;
    for (int i = 0; i < body.childCount(); ++i)
        if (eng::Object* c = body.child(i); c && c->compareTag("Husk"))
            if (auto* r = c->getComponent<eng::Renderer>()) last = r;
    return last;
}

// Whether a status effect shows its tint in the skin's second slot.
bool statusShown(const eng::Object& body) {
    const ToyEffect* fx = body.getComponent<ToyEffect>();
    return fx && (fx->attackBuff != 0 || fx->walkNuff != 0 || fx->poisoner != 0);
}

} // namespace

void registerEdgarEffects(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    // The puff is added together with the sign, so finding it means both are there.
    if (t.has(EdgarToy::kJokerPuff)) return;
    t.add(std::string(EdgarToy::kJokerPuff), [](eng::World&, eng::Object& root) {
        root.addComponent<RealTimeDestroy>().time = EdgarToy::kPuffSeconds;
    });
    t.add(std::string(EdgarToy::kJokerSign),
          [](eng::World&, eng::Object& root) { root.addComponent<Billboard>(); });
}

EdgarToy::EdgarToy() : JokerSignPath(kJokerSign), JokerPuff(kJokerPuff) {}

void EdgarToy::setup() {
    SliderToy::setup();
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    eng::World& w = world();
    registerEdgarEffects(w);
    // Enabled again (the move object switched off and on) in disguise, he stays in it.
    info->react = !disguised();
    if (!MyHusk) MyHusk = huskOf(*body);
    // setup() can run again while a borrowed skin is on; without this guard that skin would be
    // saved as his own and put back at the end.
    if (!keptLook_) {
        keptLook_ = true;
        if (eng::Renderer* mine = MyHusk.get()) {
            oldMesh = mine->mesh;
            oldMaterial = mine->material();
        }
    }
    if (!JokerSign) {
        eng::Object* sign = kit::attachHidden(w, JokerSignPath, *body, kSignHeight);
        sign->transform().localRotation = eng::Quat::identity();
        sign->transform().localScale = {kSignScale, kSignScale, kSignScale};
        if (auto* b = sign->getComponent<Billboard>())
            if (tt::BattleHub* hub = BattleHub.get()) b->_camera = hub->MainCamera;
        JokerSign = sign;
    }
}

bool EdgarToy::disguised() const {
    tt::toy* info = myInfo.get();
    return info && info->endTermAct;
}

// Works the tag out from TeamDir, because the current tag may be "death" while he is disguised;
// with a TeamDir other than 1 or -1 it falls back to the current tag.
std::string EdgarToy::ownTag() const {
    tt::toy* info = myInfo.get();
    const Side side = !info                 ? Side::None
                      : info->TeamDir == 1  ? Side::Blue
                      : info->TeamDir == -1 ? Side::Red
                                            : Side::None;
    return side == Side::None ? object().tag() : std::string(unitTag(side));
}

void EdgarToy::puff() {
    kit::effect(
        world(), JokerPuff,
        {static_cast<float>(transform().tileX()), kPuffHeight, static_cast<float>(transform().tileZ())});
}

void EdgarToy::dress(const std::string& mesh, const eng::Material& material) {
    eng::Renderer* mine = MyHusk.get();
    eng::Object* body = toy.get();
    if (!mine || !body) return;
    mine->mesh = mesh;
    // The slots are edited in a copy and moved back whole; a list with fewer than two is grown so
    // that both indexes below exist.
    std::vector<eng::Material> slots = mine->materials;
    if (slots.size() < 2) slots.resize(2);
    slots[0] = material;
    if (!statusShown(*body)) slots[1] = material;
    mine->materials = std::move(slots);
}

void EdgarToy::paintBar(bool enemyColours) {
    tt::toy* info = myInfo.get();
    if (!info) return;
    // The comparison flips the side when enemyColours is set: for TeamDir -1, true gives blue and
    // false gives red.
    const bool red = (info->TeamDir == -1) != enemyColours;
    const BarColours& c = red ? kRedColours : kBlueColours;
    if (eng::Object* bar = object().findChild("Healthbar")) {
        looks::setColor(bar->findChild("Health"), c.bar);
        looks::setColor(bar->findChild("Background"), c.bar);
    }
    looks::setColor(info->healthColor.get(), c.fill);
}

void EdgarToy::tagAll(const std::string& tag) {
    object().setTag(tag);
    if (eng::Object* body = toy.get()) body->setTag(tag);
}

void EdgarToy::react(eng::Object* attacker) {
    tt::toy* info = myInfo.get();
    if (!info || !attacker || changeUp || disguised() || attacker->name() == object().name()) return;
    // Only an enemy unit dresses him: its body stands under the enemy team root.
    eng::Object* enemy = enemyBody(attacker->name());
    if (!enemy) return;
    puff();
    EnHusk = huskOf(*enemy);
    if (eng::Renderer* theirs = EnHusk.get())
        dress(theirs->mesh, theirs->materials.empty() ? eng::Material{} : theirs->materials.front());
    if (eng::Object* sign = JokerSign.get()) sign->setActive(true);
    paintBar(true);
    // Only this object's tag changes here; the body's tag follows at the first counted turn start,
    // through tagAll().
    object().setTag("death");
    info->react = false;
    info->endTermAct = true;
    looks::play(object(), EdgarPuffSound);
}

void EdgarToy::endTermAct() {
    tt::toy* info = myInfo.get();
    // A dying Edgar is neither counted nor re-dressed: his death clip is taking him off the board.
    if (!info || !disguised() || kit::leaving(*info)) return;
    ++changeTurn;
    const std::string own = ownTag();
    const Side side = info->TeamDir == 1 ? Side::Blue : Side::Red;
    // For a blue Edgar this gives his own tag when the turn state is blue's and "death" when it is
    // red's.
    tagAll(board::turnState(world()) == sideWord(side) ? own : std::string("death"));
    // Counts 1 to 4 stop here with the disguise on; count 5 goes on to undo it.
    if (changeTurn < kDisguiseTurns) return;
    puff();
    dress(oldMesh, oldMaterial);
    if (eng::Object* sign = JokerSign.get()) sign->setActive(false);
    // Overrides the tag set above, which is "death" if the fifth count falls in the enemy's turn.
    tagAll(own);
    paintBar(false);
    info->react = true;
    info->endTermAct = false;
    // Back to zero so that the next disguise gets its full five turn starts.
    changeTurn = 0;
    looks::play(object(), EdgarPuffSound);
}

void EdgarToy::checkWeight(eng::Object* /*en*/) {
    weightZero();
}

void EdgarToy::placeWeight(eng::Object* goal) {
    UnitBehaviour::placeWeight(goal);
}

} // namespace tt
