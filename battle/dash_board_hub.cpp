#include "battle/dash_board_hub.h"

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/battle_screen.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/toy_sv.h"
#include "battle/unit_looks.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"
#include "rules/toy_table.h"

namespace tt {
namespace {

std::string picture(const std::string& toyName, bool left) {
    return std::string(left ? "Common_Toy/SquarePic/" : "Common_Toy/SquarePic_black/") + toyName;
}

int sumLeft(const std::vector<Vaultmere::ToyPuppet>& deck) {
    int n = 0;
    for (const auto& p : deck)
        n += p.sumCount;
    return n;
}

} // namespace

tt::BattleHub* DashBoardHub::hub() const {
    return BattleHub ? BattleHub.get() : findBattleHub(world());
}

bool DashBoardHub::fingerDown() const {
    return fx::pressing(world());
}

void DashBoardHub::started() {
    auto* rec = findToyMagazine(world());
    if (!rec) return;
    tags = rec->tags();
    looks::setText(nickEn.get(), rec->nickEn);
    looks::setText(ttavEn.get(), rec->ttabEn);
    const Side own = rec->localSide();
    if (own == Side::None) return;
    // The opponent's name is drawn in the opponent's colours, light at the top to dark at the bottom.
    if (auto* name = nickEn ? nickEn->getComponent<eng::Text>() : nullptr) {
        name->gradient.on = true;
        if (otherSide(own) == Side::Red) {
            name->gradient.top = eng::Color::rgb8(255, 30, 0, 255);
            name->gradient.bottom = eng::Color::rgb8(111, 0, 16, 255);
        } else {
            name->gradient.top = eng::Color::rgb8(0, 131, 255, 255);
            name->gradient.bottom = eng::Color::rgb8(11, 45, 101, 255);
        }
    }
    const auto& mine = rec->deck(own);
    const auto& theirs = rec->deck(otherSide(own));
    for (int i = 0; i < static_cast<int>(mine.size()) && i < 8; ++i)
        showSlot(i);
    InitEnemyToyCount += sumLeft(theirs);
    InitMyToyCount += sumLeft(mine);
    EnemyToyCount = sumLeft(theirs);
    looks::setText(EnemyToyCoText.get(), std::to_string(EnemyToyCount));
    if (!mine.empty()) {
        looks::setText(counted.get(), std::to_string(mine[0].sumCount));
        fx::setTexture(selectedImage.get(), picture(mine[0].name, true));
        if (!tags.empty())
            fx::setTexture(SelectWindow.get(), "Texture/Sub1/toy_slot/ch_board_" + tags[0] +
                                                   (mine[0].sumCount != 0 ? "_slot_a" : "_slot_d"));
        showName(mine[0].name, mine[0].level);
        showStats(mine[0].name, mine[0].level); // the preselected toy's figures, as a tap would show
    }
    if (auto* h = hub()) h->targetStatue = 0;
}

void DashBoardHub::showSlot(int i) {
    auto* rec = findToyMagazine(world());
    auto* slots = toySlot.get();
    if (!rec || !slots || i >= slots->childCount()) return;
    const Side own = rec->localSide();
    const auto& deck = rec->deck(own);
    if (i >= static_cast<int>(deck.size())) return;
    const auto& p = deck[i];
    auto* button = slots->child(i);
    looks::setText(button->findChild("count"), p.sumCount < 1 ? "0" : std::to_string(p.sumCount));
    fx::setTexture(button, picture(p.name, p.sumCount >= 1));
}

void DashBoardHub::showName(std::string_view toyName, int level) {
    const ToyEntry* entry = findToy(toyName);
    const std::string kind =
        kindCaption(world(), entry && entry->kind ? static_cast<int>(*entry->kind) : 0, entry && entry->kind);
    const std::string lv = Vaultmere::formatCaptionFor(world(), "battle.level", {std::to_string(level)});
    looks::setText(selectedName.get(),
                   Vaultmere::formatCaptionFor(world(), "battle.unitInfo", {toyName, kind}) + " · " + lv);
}

void DashBoardHub::showStats(const std::string& toyName, int level) {
    // The stat loader fills the panel's own scratch unit; a name outside the toy table is never
    // looked up (the stat loader answers only its own toys).
    auto* loader = cTo ? cTo->getComponent<ToySv>() : findToySv(world());
    if (loader) loader->load(toyName, object(), level);
    if (auto* scratch = object().getComponent<tt::toy>()) {
        looks::setText(moveEn.get(), std::to_string(scratch->moveEnergy));
        looks::setText(damageNu.get(), std::to_string(scratch->damage));
        looks::setText(LiveNu.get(), std::to_string(scratch->lives));
    }
}

void DashBoardHub::showUnit(eng::Object& unit) {
    std::string name;
    for (int i = 0; i < unit.childCount(); ++i)
        if (unit.child(i)->tag() == "Husk") name = unit.child(i)->name();
    if (!name.empty()) fx::setTexture(selectedImage.get(), picture(name, true));
    if (auto* u = unit.getComponent<tt::toy>()) {
        showName(name.empty() ? unit.name() : name, u->level);
        looks::setText(moveEn.get(), std::to_string(u->moveEnergy));
        looks::setText(damageNu.get(), std::to_string(u->damage));
        looks::setText(LiveNu.get(), std::to_string(u->lives));
    }
}

void DashBoardHub::OnPointerSelected(int num) {
    SelectedToyInfo(0, num, nullptr);
}
void DashBoardHub::OnPointerSelectedOut() {
    DeSelect();
}

void DashBoardHub::SelectedToyInfo(int inToy, int num, eng::Object* unit) {
    if (inToy == 1 && unit) {
        showUnit(*unit);
        openToyInfo = true;
        PointingToy = unit;
        OpenInToyIf();
        return;
    }
    auto* h = hub();
    auto* rec = findToyMagazine(world());
    const Side s = h ? h->localSide() : Side::None;
    if (s != Side::None && rec && num >= 0 && num < static_cast<int>(rec->deck(s).size())) {
        const auto& p = rec->deck(s)[num];
        looks::setText(counted.get(), std::to_string(p.sumCount));
        fx::setTexture(selectedImage.get(), picture(p.name, true));
        if (num < static_cast<int>(tags.size()))
            fx::setTexture(SelectWindow.get(), "Texture/Sub1/toy_slot/ch_board_" + tags[num] +
                                                   (p.sumCount != 0 ? "_slot_a" : "_slot_d"));
        showStats(p.name, p.level);
        showName(p.name, p.level);
    }
    openToyInfo = true;
    callLater("OpenToyIf", 0.5f);
}

void DashBoardHub::OpenInToyIf() {
    if (!fingerDown() || !openToyInfo) return;
    if (SelectToy) SelectToy->setActive(true);
    if (auto* body = PointingToy.get())
        if (auto* u = body->getComponent<tt::toy>(); u && u->move) u->move->send("searchTargetMark");
}

void DashBoardHub::OpenToyIf() {
    if (!fingerDown() || !openToyInfo) return;
    if (SelectToy) SelectToy->setActive(true);
}

void DashBoardHub::DeSelect() {
    if (!openToyInfo) return;
    if (SelectToy) SelectToy->setActive(false);
    openToyInfo = false;
    if (auto* h = hub())
        for (int x = 0; x <= h->CubeX; ++x)
            for (int z = 0; z <= h->CubeZ; ++z)
                if (auto* c = h->cell({x, z})) c->DestroyToySign();
}

void DashBoardHub::toyCountCheck() {
    auto* rec = findToyMagazine(world());
    auto* h = hub();
    if (!rec || !h || h->localSide() == Side::None) return;
    const auto& deck = rec->deck(h->localSide());
    for (int i = 0; i < static_cast<int>(deck.size()) && i < 8; ++i) {
        showSlot(i);
        if (i == h->targetStatue) {
            looks::setText(counted.get(), std::to_string(deck[i].sumCount));
            if (i < static_cast<int>(tags.size()))
                fx::setTexture(SelectWindow.get(), "Texture/Sub1/toy_slot/ch_board_" + tags[i] +
                                                       (deck[i].sumCount != 0 ? "_slot_a" : "_slot_d"));
        }
    }
}

void DashBoardHub::RestToyCount() {
    --EnemyToyCount;
    looks::setText(EnemyToyCoText.get(), std::to_string(EnemyToyCount));
}

void DashBoardHub::openMessenger() {
    if (Messaging) Messaging->setActive(true);
}
void DashBoardHub::closeMessenger() {
    if (Messaging) Messaging->setActive(false);
}

eng::Object* DashBoardHub::banner(const char* path) {
    auto* h = hub();
    if (!h || !h->Canvas) return nullptr;
    auto* b = world().instantiate(path, h->Canvas.get());
    if (!b) return nullptr;
    turnStat = b;
    fx::setAnchoredPosition(b, {0, 142});
    b->setActive(true);
    return b;
}

void DashBoardHub::colourTimer(const eng::Color& c) {
    for (auto* o : {time.get(), timeCircle.get(), lightining.get(), countBack.get()})
        looks::setColor(o, c);
}

void DashBoardHub::showTurnCount() {
    auto* h = hub();
    eng::Object* counter = h && h->Canvas ? h->Canvas->findChild("TurnCounter") : nullptr;
    if (!counter) return;
    const int shown = h->state().turn + 1;
    looks::setText(counter,
                   Vaultmere::formatCaptionFor(world(), "battle.turn",
                                               {std::to_string(shown), std::to_string(h->state().maxTurn)}));
    // The last turns are marked, as the match ends in a draw after them.
    looks::setColor(counter, h->state().maxTurn - shown < kLastTurnsMarked ? red : eng::Color::white());
}

void DashBoardHub::RedTurn() {
    auto* h = hub();
    if (!h || h->state().cycle.ended()) return;
    showTurnCount();
    if (auto* b = banner("Load/RedTurn")) {
        looks::setText(b->findChild("CenterText"), std::to_string(h->state().turn + 1));
        if (auto* lock = b->findChild("Lock")) lock->setActive(h->state().cycle.idleLastTurn(Side::Red));
    }
    colourTimer(red);
}

void DashBoardHub::BlueTurn() {
    auto* h = hub();
    if (!h || h->state().cycle.ended()) return;
    showTurnCount();
    if (auto* b = banner("Load/BlueTurn")) {
        looks::setText(b->findChild("CenterText"), std::to_string(h->state().turn + 1));
        if (auto* lock = b->findChild("Lock")) lock->setActive(h->state().cycle.idleLastTurn(Side::Blue));
    }
    colourTimer(blue);
}

void DashBoardHub::RedAttack() {
    auto* h = hub();
    if (!h || h->state().cycle.ended()) return;
    banner("Load/RedAttack");
}

void DashBoardHub::BlueAttack() {
    auto* h = hub();
    if (!h || h->state().cycle.ended()) return;
    banner("Load/BlueAttack");
}

void DashBoardHub::ToyPlace() {
    if (auto* b = banner("Load/toyPlace")) looks::setText(b->findChild("CenterText"), "");
    colourTimer(black);
}

} // namespace tt
