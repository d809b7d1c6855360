/*
 * Opens overlays over the lobby and brings the lobby back afterwards, hiding the switch behind an
 * animated front background. A request is only stored and starts the cover animation; the event at
 * the end of that animation calls chooseEvent(), which hides the lobby and shows the overlay. Each
 * finishing method puts its overlay away and goes through closing(), which restores the lobby and
 * starts the uncover animation, whose own event switches the front background off.
 */
#include "lobby/event_controller.h"

#include "lobby/lobby_sv.h"
#include "lobby/user_bar.h"
#include "match/launcher.h"
#include "ui/op_name.h"

namespace tt {

// The name and data are stored before the animation starts because chooseEvent() reads them when
// the cover is complete. A further request before then replaces both.
void EventController::request(const std::string& name, std::vector<std::string> data) {
    nOfE = name;
    needData = std::move(data);
    if (eng::Object* front = frontBackground.get()) {
        front->setActive(true);
        if (auto* a = front->getComponent<eng::Animator>()) a->setBool("start", true);
    }
}

void EventController::chooseEvent() {
    // Names are compared exactly, so callers must use these spellings, "mathcing" included.
    if (nOfE == "character")
        cLevelUp();
    else if (nOfE == "castle")
        wLevelUp();
    else if (nOfE == "grabberMachine")
        gMachine();
    else if (nOfE == "mathcing")
        goMatching();
    else {
        // Nothing to open: uncover the lobby again rather than leave it behind the front background.
        world().log().warning("EventController: no overlay \"" + nOfE + "\"");
        if (eng::Object* front = frontBackground.get())
            if (auto* a = front->getComponent<eng::Animator>()) a->setBool("end", true);
    }
}

eng::Object* EventController::overlayParent() {
    eng::Object* canvas = world().find("BackGroundCanvas");
    return canvas ? canvas->findChild("other") : nullptr;
}

// The front background goes too, since the overlay now fills its place; closing() has to switch it
// on again before it can uncover.
void EventController::hideLobby() {
    if (eng::Object* o = lobbyCanvas.get()) o->setActive(false);
    if (eng::Object* o = frontBackground.get()) o->setActive(false);
    if (eng::Object* o = MainBackground.get()) o->setActive(false);
}

// Called before the overlay is switched on, so its parts hold the request's data when it shows.
void EventController::handOver(eng::Object& overlay) {
    for (LobbyOverlay* part : overlay.getComponentsInChildren<LobbyOverlay>(true))
        part->takeRequest(*this, needData);
}

// Makes the overlay on first use and keeps it in the slot, so later requests get the same object
// back. Null means that it could not be made, and callers then return before hiding the lobby.
eng::Object* EventController::reusable(eng::ObjectRef& slot, const char* path, const char* name) {
    if (!slot) {
        if (!world().templates().has(path)) {
            world().log().error(std::string("EventController: no overlay template \"") + path + "\"");
            return nullptr;
        }
        eng::Object* made = world().instantiate(path, overlayParent());
        if (!made) return nullptr;
        made->setName(name);
        slot = made->ref();
    }
    return slot.get();
}

void EventController::cLevelUp() {
    eng::Object* overlay = reusable(CharacterBackground, kToyUpTemplate, "ToyUpBg");
    if (!overlay) return;
    // The toy's roster card is refreshed when the toy panel shows next; listed again when already there.
    if (::tt::user* bar = user.get(); bar && !needData.empty()) bar->NewToy(needData[0]);
    hideLobby();
    handOver(*overlay);
    overlay->setActive(true);
}

void EventController::wLevelUp() {
    eng::Object* overlay = reusable(CastleBackground, kCastleUpTemplate, "CastleUp");
    if (!overlay) return;
    hideLobby();
    handOver(*overlay);
    overlay->setActive(true);
}

void EventController::gMachine() {
    eng::Object* overlay = grabMachineBackground.get();
    if (!overlay) {
        // The ticket slot makes the machine before it opens the ticket window; nothing to show without it.
        world().log().error("EventController: the claw machine was not made before its request");
        return;
    }
    hideLobby();
    handOver(*overlay);
    overlay->setActive(true);
}

void EventController::createMachine() {
    // Repeated calls keep the machine already made.
    if (grabMachineBackground) return;
    reusable(grabMachineBackground, kRewardMachineTemplate, "RewardMachine");
}

void EventController::goMatching() {
    ::tt::LobbySv* lobby = LobbySv.get();
    const LobbyDeck deck = lobby ? lobby->lobbyDeck() : starterLobbyDeck("");
    // The previous screen, if one was left over, goes: at most one matching screen at a time.
    if (eng::Object* old = matchingBackground.get()) world().destroy(*old);
    // Unlike the other overlays, this one is made afresh for each request with the current deck,
    // and backToLobby() destroys it rather than hiding it.
    Launcher& screen = openMatchingLine(world(), deck, overlayParent());
    matchingBackground = screen.object().ref();
    hideLobby();
    screen.object().setActive(true);
}

// navButton is a child's name under the navigation bar, such as "ToyBtn", and picks the button to
// animate as shown.
void EventController::closing(const char* navButton) {
    // Switched on first: hideLobby() turned it off, and the "end" flag set below has to play its
    // uncover animation.
    if (eng::Object* o = frontBackground.get()) o->setActive(true);
    if (eng::Object* o = lobbyCanvas.get()) o->setActive(true);
    if (eng::Object* o = MainBackground.get()) o->setActive(true);
    if (eng::Object* o = frontBackground.get())
        if (auto* a = o->getComponent<eng::Animator>()) a->setBool("end", true);
    world().device().unloadUnusedAssets();
    if (eng::Object* canvas = lobbyCanvas.get())
        if (eng::Object* btn = canvas->findChild(std::string("Scaler/NavBar/") + navButton))
            if (auto* a = btn->getComponent<eng::Animator>()) a->setBool("Show", true);
}

void EventController::cLevelUpFinish() {
    if (eng::Object* o = CharacterBackground.get()) o->setActive(false);
    closing("ToyBtn");
}

void EventController::wLevelUpFinish() {
    if (eng::Object* o = CastleBackground.get()) o->setActive(false);
    closing("CastleBtn");
}

void EventController::gMachineFinish() {
    if (eng::Object* o = grabMachineBackground.get()) o->setActive(false);
    closing("BattleBtn");
}

void EventController::backToLobby() {
    if (eng::Object* o = matchingBackground.get()) world().destroy(*o);
    // Cleared so that the next request does not find the screen just destroyed.
    matchingBackground = {};
    closing("BattleBtn");
}

// ---- the front background --------------------------------------------------------------------------------

void BackGroundChange::StartEvent() {
    if (::tt::EventController* ec = EventController.get()) ec->chooseEvent();
    // Left true, the flag would start the cover again as soon as the animator is back in Hidden.
    if (auto* a = object().getComponent<eng::Animator>()) a->setBool("start", false);
}

void BackGroundChange::EndEvent() {
    // Reset before the object goes off, for the same reason: a flag still true would play the
    // uncover again from Hidden at the next showing.
    if (auto* a = object().getComponent<eng::Animator>()) a->setBool("end", false);
    object().setActive(false);
}

std::shared_ptr<const eng::AnimatorController> frontBackgroundController() {
    // Each event sits at kCoverSeconds, the full length of its state, so the overlay is chosen
    // only when the lobby is fully covered, and the object goes off only when it is fully
    // uncovered.
    auto c = std::make_shared<eng::AnimatorController>("BackChange");
    c->addState("Hidden", 0.1f);
    c->addState("Cover", kCoverSeconds);
    c->addState("Covered", 0.1f);
    c->addState("Uncover", kCoverSeconds);
    c->addEvent("Cover", kCoverSeconds, std::string(ui::opName<&BackGroundChange::StartEvent>()));
    c->addEvent("Uncover", kCoverSeconds, std::string(ui::opName<&BackGroundChange::EndEvent>()));
    c->addTransition("Hidden", "Cover", eng::AnimCondition::BoolTrue, "start");
    c->thenTo("Cover", "Covered");
    // Both resting states lead to Uncover: an unknown request ends while the cover is still up,
    // and a closing overlay may find the animator in its first state.
    for (const char* from : {"Hidden", "Covered"})
        c->addTransition(from, "Uncover", eng::AnimCondition::BoolTrue, "end");
    c->thenTo("Uncover", "Hidden");
    return c;
}

} // namespace tt
