#include "lobby/castle_picker.h"

#include "lobby/deck_rules.h"
#include "lobby/lobby_sv.h"
#include "match/match_ui.h"
#include "records/captions.h"
#include "startup/screen_kit.h"

namespace tt {

namespace {

namespace kit = startup::kit;
const eng::Color kInk = eng::Color::rgb8(43, 37, 48);
const eng::Color kPaper = eng::Color::rgb8(251, 246, 234);
const eng::Color kArrow = eng::Color::rgb8(242, 193, 78);

eng::Object* canvasOf(eng::World& w) {
    return w.find("LobbyCanvas");
}

} // namespace

eng::Object* BattleCastle::panel() const {
    eng::Object* canvas = canvasOf(world());
    return canvas ? canvas->findChild(kBattlePanelPath) : nullptr;
}

void BattleCastle::enabled() {
    BattleCastleAwake();
}

void BattleCastle::BattleCastleAwake() {
    if (LobbySv* lobby = findLobbySv(world()))
        if (auto r = raceIndex(lobby->sendGround)) statue = *r;
    show();
}

void BattleCastle::step(int by) {
    statue = stepRace(statue, by);
    if (mui::effectsOn(world()))
        if (eng::Object* p = panel())
            if (auto* a = p->findChild(by > 0 ? "RightArrow" : "LeftArrow")) {
                if (auto* src = a->getComponent<eng::AudioSource>()) src->play();
            }
    ChangeCastle();
}

void BattleCastle::RightClick() {
    step(+1);
}
void BattleCastle::LeftClick() {
    step(-1);
}

void BattleCastle::ChangeCastle() {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return;
    RaceChoice c = chooseRace(statue, raceLevelsOf(*lobby));
    lobby->ground(c.ground);
    if (c.castle) lobby->castle(*c.castle);
    show();
}

void BattleCastle::show() {
    eng::Object* p = panel();
    eng::Object* view = p ? p->findChild("CastleShow") : nullptr;
    if (!view) return;
    const std::string race(kRaceWords[stepRace(statue, 0)]);
    int level = 1;
    if (LobbySv* lobby = findLobbySv(world())) level = raceLevelsOf(*lobby)[stepRace(statue, 0)];
    const bool locked = statue != 0 && level <= 0;
    if (auto* img = view->getComponent<eng::Image>()) {
        img->sprite = "Castle/" + race;
        img->color = locked ? eng::Color::rgb8(90, 90, 100) : eng::Color::white();
    }
    if (eng::Object* lock = view->findChild("Lock")) lock->setActive(locked);
    if (eng::Object* name = p->findChild("RaceName"))
        if (auto* t = name->getComponent<eng::Text>())
            t->text = Vaultmere::captionFor(world(), "race." + race);
    if (eng::Object* lv = p->findChild("RaceLevel"))
        if (auto* t = lv->getComponent<eng::Text>())
            t->text = locked ? std::string() : "Lv " + std::to_string(level);
}

void buildCastlePicker(eng::Object& battlePanel) {
    eng::Object& view =
        kit::panel(battlePanel, "CastleShow", {220, 220}, {0, 465}, eng::Color::white(), "Castle/HUMAN");
    view.getComponent<eng::Image>()->raycastTarget = false;
    eng::Object& lock = kit::panel(view, "Lock", {120, 120}, {0, 0}, kPaper, "Icon/Cancel");
    lock.getComponent<eng::Image>()->raycastTarget = false;
    lock.setActive(false);
    kit::text(battlePanel, "RaceName", "", {300, 56}, {0, 320}, 40, kPaper);
    kit::text(battlePanel, "RaceLevel", "", {140, 44}, {230, 320}, 30, kPaper);
    for (auto [name, key, x] :
         {std::tuple{"LeftArrow", "race.prev", -320.f}, std::tuple{"RightArrow", "race.next", 320.f}}) {
        eng::Object& b = kit::panel(battlePanel, name, {140, 140}, {x, 465}, kArrow, "UI/button");
        // The picker is made again with each middle side: a tap goes to the one there is now.
        b.addComponent<eng::Button>().onClick->addListener(
            [&w = b.world(), op = std::string(name) == "RightArrow" ? "RightClick" : "LeftClick"] {
                if (eng::Object* picker = w.find("middleSide/BATTLE")) picker->send(op);
            });
        eng::Object& label = b.world().createObject("Label", &b);
        label.addComponent<eng::RectTransform>().stretch();
        eng::Text& t = Vaultmere::captionLabel(label, key);
        t.fontSize = 64;
        t.color = kInk;
    }
}

} // namespace tt
