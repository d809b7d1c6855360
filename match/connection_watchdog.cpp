#include "match/connection_watchdog.h"

#include "battle/battle_hub.h"
#include "match/zero_m.h"
#include "records/dont_destory.h"
#include "records/sound.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"

namespace tt {

namespace {

struct Probe {
    std::function<bool()> fn, reconnecting;
};

// The canvas a watchdog's notice goes on in the scene that is open.
eng::Object* noticeCanvas(eng::World& world) {
    return world.find(world.activeScene() == ui::kLobbyScene ? "LobbyCanvas" : "Canvas");
}

} // namespace

void setConnectionProbe(eng::World& world, std::function<bool()> probe, std::function<bool()> reconnecting) {
    world.service<Probe>().fn = std::move(probe);
    world.service<Probe>().reconnecting = std::move(reconnecting);
}

InternetChecker* findInternetChecker(eng::World& world) {
    eng::Object* o = world.find(kInternetCheckObject);
    return o ? o->getComponent<InternetChecker>() : nullptr;
}

void InternetChecker::created() {
    internetConnectBool = true;
    // A network back end connects with the first call the start-up makes; judging it before that would
    // report an outage that never was, so its first check waits one period.
    if (world().service<Probe>().fn)
        callLater(ui::opName<&InternetChecker::InternetCheck>(), kPeriod);
    else
        InternetCheck();
}

void InternetChecker::InternetCheck() {
    callLater(ui::opName<&InternetChecker::InternetCheck>(), kPeriod);
    const auto& probe = world().service<Probe>().fn;
    bool reachable = world().device().reachability != eng::Reachability::NotReachable && (!probe || probe());
    if (reachable)
        InternetAvailable();
    else
        InternetIsNotAvailable();
}

void InternetChecker::update() {
    const auto& reconnecting = world().service<Probe>().reconnecting;
    const bool on = reconnecting && reconnecting();
    eng::Object* line = reconnectingLine.get();
    if (on && !line) {
        // Made again on the next scene's canvas when a scene change took the last one with it.
        if (eng::Object* canvas = noticeCanvas(world()))
            if (eng::Object* l = world().instantiate(kReconnectingTemplate, canvas)) {
                l->setActive(true);
                reconnectingLine = eng::ObjectRef(l);
            }
    } else if (!on && line) {
        world().destroy(*line);
        reconnectingLine = {};
    }
}

void InternetChecker::InternetIsNotAvailable() {
    if (!warning.get()) {
        if (eng::Object* w = world().instantiate(kOfflineWarningTemplate, noticeCanvas(world()))) {
            w->setActive(true);
            warning = eng::ObjectRef(w);
        }
    }
    internetConnectBool = false;
}

void InternetChecker::InternetAvailable() {
    if (eng::Object* w = warning.get()) world().destroy(*w);
    warning = {};
    if (internetConnectBool) return;
    internetConnectBool = true;
    backToLoading();
}

void InternetChecker::backToLoading() {
    if (eng::Object* z = world().find("ZeroM"))
        if (auto* m = z->getComponent<ZeroM>()) m->outTo();
    if (eng::Object* b = world().find("BattleHub"))
        if (auto* h = b->getComponent<BattleHub>()) h->outTo();
    world().loadScene(ui::kLoadingScene);
    Vaultmere::playSceneChangeSound(world());
}

void InternetChecker::paused(bool isPaused) {
    const std::string& scene = world().activeScene();
    if (scene == ui::kLobbyScene) return;
    if (isPaused) {
        bPaused = true;
        return;
    }
    if (!bPaused) return;
    bPaused = false;
    // "Loading" starts over only after a real outage (InternetAvailable); a resume there would cut off a
    // sign-in or an account creation that is under way.
    if (scene == ui::kLoadingScene) return;
    world().device().unloadUnusedAssets();
    backToLoading();
}

void registerWatchdog(eng::World& world) {
    world.templates().add(kInternetCheckTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<InternetChecker>();
        root.addComponent<Vaultmere::DontDestory>();
    });
    world.templates().add(kOfflineWarningTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        root.addComponent<eng::Image>("Load/Warning/Dim").color = ui::kWarningDim;
        eng::Object& p = ui::panel(root, "panel", {900, 300}, {0, 0}, ui::kNotice, "Load/Warning/Board");
        ui::caption(p, "Text", "warning.InternetCheck", {820, 220}, {0, 0}, 50, ui::kNoticeInk);
        root.setActive(false);
    });
    // A short line along the top while the back end fails over: the game goes on under it, so it dims
    // nothing and takes no taps.
    world.templates().add(kReconnectingTemplate, [](eng::World&, eng::Object& root) {
        auto& rt = root.addComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.5f, 1};
        rt.sizeDelta = {620, 90};
        rt.anchoredPosition = {0, -150};
        auto& board = root.addComponent<eng::Image>("Load/Warning/Board");
        board.color = ui::kNotice;
        board.raycastTarget = false;
        ui::caption(root, "Text", "warning.reconnecting", {580, 80}, {0, 0}, 44, ui::kNoticeInk);
        root.setActive(false);
    });
}

} // namespace tt
