#include "lobby/lobby_awake.h"

#include "lobby/settings_popup.h"

#include "lobby/castle_picker.h"
#include "lobby/event_controller.h"
#include "lobby/go_fight.h"
#include "lobby/hand_offs.h"
#include "lobby/lobby_scene.h"

namespace tt {

namespace {

// Sends a boot step to its object; a step whose object is not built yet is skipped quietly (an object
// there that does not take it is an error).
void wake(const eng::ObjectRef& target, const ui::HandOff<>& step) {
    if (eng::Object* o = target.get()) ui::send(*o, step);
}

// A panel from its template under its anchor, named like the template so the copies answer to the same
// child paths; nullptr (logged) when the anchor or the template is missing.
eng::Object* panelUnder(eng::Object& canvas, const char* anchorPath, const char* templatePath) {
    eng::World& w = canvas.world();
    eng::Object* anchor = canvas.findChild(anchorPath);
    if (!anchor) {
        w.log().error(std::string("LobbyAwake: no panel anchor \"") + anchorPath + "\"");
        return nullptr;
    }
    eng::Object* panel = w.instantiate(templatePath, anchor);
    if (panel) panel->setName("Scaler");
    return panel;
}

} // namespace

void LobbyAwake::created() {
    // The canvas's own objects start (their animators, menus and labels) before the boot hands them out
    // and sets them; their hooks would otherwise run after this one and undo what the boot set.
    for (int i = 0; i < object().childCount(); ++i)
        if (eng::Object* c = object().child(i); c && c->activeSelf() && !c->destroyed()) {
            c->setActive(false);
            c->setActive(true);
        }
    boot();
}

void LobbyAwake::enabled() {
    if (!Awaked) {
        Awaked = true;
        return;
    }
    resync();
}

void LobbyAwake::boot() {
    eng::World& w = world();
    eng::Object& canvas = object();

    // 1-4: the toy panel, its roster content and deck panel.
    if (eng::Object* toyPanel = panelUnder(canvas, "Scaler/Main/Sub1", kToyPanelTemplate)) {
        if (eng::Object* content = toyPanel->findChild("ToyScroll/All/Scroll View/Viewport/Content"))
            ToyContent = content->ref();
        if (eng::Object* ec = w.find(kEventControllerObject))
            if (auto* sw = ec->getComponent<EventController>()) sw->toyInfoPot = ToyContent;
        SortScroll = ToyContent;
        if (eng::Object* box = toyPanel->findChild("ToyBox")) MemoryToy = box->ref();
    }
    // 5: the castle panel.
    panelUnder(canvas, "Scaler/Main/Sub2", kCastlePanelTemplate);
    // 6-8: the shop panel; its content goes to the catalogue and the rotating offers.
    if (eng::Object* shopPanel = panelUnder(canvas, "Scaler/Main/Sub4", kShopPanelTemplate)) {
        if (eng::Object* content = shopPanel->findChild("Scroll View/Viewport/Content")) {
            ShopAnim = content->ref();
            if (eng::Object* main = upperShop.get()) ui::send(*main, handoff::kWireUpperShop, content);
        }
    }
    // 9-11: the middle side, a scene root at its fixed place.
    if (eng::Object* middle = makeMiddleSide(w)) {
        if (eng::Object* fight = canvas.findChild("Scaler/Main/Sub3/Scaler/GoFight"))
            if (auto* g = fight->getComponent<GoFight>()) g->MiddleSide = middle->ref();
        if (eng::Object* battle = middle->findChild("BATTLE")) BattleCastle = battle->ref();
    }

    // 12-15: the state service first: every later step reads its record.
    if (::tt::LobbySv* lobby = LobbySv.get())
        lobby->LobbySvAwake();
    else
        w.log().error("LobbyAwake: no LobbySv");
    if (Vaultmere::TimerSv* timer = TimerSv.get()) timer->TimerSvAwake();
    for (const eng::ObjectRef* slot : {&bronzInfo, &silverInfo, &goldenInfo})
        wake(*slot, handoff::kCheckTicket);
    if (::tt::user* bar = user.get()) bar->userAwake();
    if (w.sceneLoadPending()) return; // the sign-in was refused: the start-up takes over

    // 16-21: the deck panel, the roster cards and their sort, the shop, the race picker.
    wake(MemoryToy, handoff::kFirstPanel);
    if (eng::Object* content = ToyContent.get())
        for (int i = 0; i < content->childCount(); ++i)
            if (eng::Object* card = content->child(i)) ui::send(*card, handoff::kCheckStart);
    wake(SortScroll, handoff::kCheckToy);
    wake(ShopAnim, handoff::kCheckShopAwake);
    wake(upperShop, handoff::kUpperShopAwake);
    if (eng::Object* battle = BattleCastle.get())
        battle->send(ui::opName<&::tt::BattleCastle::BattleCastleAwake>());

    // 22-23: the navigation hides every panel but the starting one; then the memory clean-up.
    if (::tt::MMK_Manager* nav = MMK_Manager.get()) nav->StartUI();
    w.device().unloadUnusedAssets();

    // 24: the first-run tutorial, unless one is running already (it outlives the scenes).
    ::tt::LobbySv* lobby = LobbySv.get();
    if (lobby && !lobby->record().Tutorial && !w.find(kTutorialObject) &&
        w.templates().has(kTutorialTemplate))
        w.instantiate(kTutorialTemplate);
    // 25-26: the chat monitor starts; the grade badge recomputes from the loaded record.
    if (eng::Object* chat = chatMonitor.get()) chat->setActive(true);
    if (eng::Object* badge = gradeChecker.get()) {
        badge->setActive(false);
        badge->setActive(true);
    }
}

void LobbyAwake::openSettings() {
    // One settings popup at a time.
    if (object().findChild(kSettingPopup)) return;
    openSettingsPopup(world(), object());
}

void LobbyAwake::resync() {
    ++resyncs_;
    if (::tt::LobbySv* lobby = LobbySv.get()) lobby->LobbySvAwake();
    if (Vaultmere::TimerSv* timer = TimerSv.get()) timer->TimerSvAwake();
    if (::tt::user* bar = user.get()) bar->userAwake();
    wake(upperShop, handoff::kUpperShopAwake);
    world().device().unloadUnusedAssets();
}

} // namespace tt
