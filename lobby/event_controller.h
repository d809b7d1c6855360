// The lobby's full-screen overlays and their switcher. Four lobby events take the whole screen: the toy
// level-up celebration ("character"), the castle level-up celebration ("castle"), the claw machine
// ("grabberMachine") and the matching screen ("mathcing", so spelled). While one shows, "LobbyCanvas",
// the front background and the main background are hidden.
//
// A requester names the overlay and its data on the switcher and starts the covering animation of the
// front background ("LobbyCanvas" / "BackChange", animator bool "start"); the animation's event
// StartEvent opens the overlay. The overlay, when done, calls its closing operation (cLevelUpFinish,
// wLevelUpFinish, gMachineFinish, backToLobby), which shows the lobby again and plays the uncovering
// animation (bool "end"), whose last event EndEvent hides the front background. Showing "LobbyCanvas"
// again runs the lobby resync, so the lobby reads what the overlay saved.
//
//   EventController& ec = *world.find("EventController")->getComponent<EventController>();
//   ec.request("character", {"Adam", "3", "120", "15", "40", "5", "pawn"});
//
// An overlay's components take the request by deriving from LobbyOverlay.
#pragma once

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/world.h"
#include "records/sound.h"

namespace tt {

class LobbySv;
class user;
class EventController;

inline constexpr const char* kEventControllerObject = "EventController";
inline constexpr const char* kToyUpTemplate = "Awake/BackGround/ToyUpBg";
inline constexpr const char* kCastleUpTemplate = "Awake/BackGround/CastleUp";
inline constexpr const char* kRewardMachineTemplate = "Awake/BackGround/RewardMachine";

// A component of an overlay that takes the switcher's request when the overlay opens (before it is
// shown): the celebrations their toy or race and figures, the claw machine its grant time. `needData`
// is the request's texts in the order of its kind.
class LobbyOverlay : public eng::Component {
  public:
    virtual void takeRequest(EventController& switcher, const std::vector<std::string>& needData) = 0;
};

class EventController : public eng::Component {
  public:
    eng::ObjectRef frontBackground; // "LobbyCanvas" / "BackChange"
    eng::ObjectRef MainBackground;
    eng::ObjectRef CharacterBackground, CastleBackground, grabMachineBackground, matchingBackground;
    eng::ObjectRef lobbyCanvas;
    eng::ObjectRef toyInfoPot; // the roster content, set by the lobby boot
    std::string nOfE;
    std::vector<std::string> needData;
    eng::Ref<::tt::user> user;
    eng::Ref<Vaultmere::Sound> Sound;
    eng::Ref<eng::AudioSource> mainBgm;
    eng::Ref<::tt::LobbySv> LobbySv;

    // The overlay request: names the overlay, hands its data, shows the front background and starts the
    // covering animation.
    void request(const std::string& name, std::vector<std::string> data);

    void chooseEvent();
    void cLevelUp();
    void wLevelUp();
    void gMachine();
    void goMatching();
    void createMachine();
    void cLevelUpFinish();
    void wLevelUpFinish();
    void gMachineFinish();
    void backToLobby();

    TT_OPS(EventController, eng::Component, TT_OP(chooseEvent), TT_OP(cLevelUp), TT_OP(wLevelUp),
           TT_OP(gMachine), TT_OP(goMatching), TT_OP(createMachine), TT_OP(cLevelUpFinish),
           TT_OP(wLevelUpFinish), TT_OP(gMachineFinish), TT_OP(backToLobby))

  private:
    eng::Object* overlayParent();
    // Makes the reusable overlay once (kept in `slot`), hands the request to its LobbyOverlay parts and
    // hides the lobby; false when its template is missing (nothing changes then).
    eng::Object* reusable(eng::ObjectRef& slot, const char* path, const char* name);
    void hideLobby();
    void handOver(eng::Object& overlay);
    void closing(const char* navButton);
};

// On the front background: the covering animation's event opens the requested overlay, the uncovering
// animation's last event hides the front background.
class BackGroundChange : public eng::Component {
  public:
    BackGroundChange() = default;
    BackGroundChange(const BackGroundChange&) = default;
    eng::Ref<::tt::EventController> EventController;

    void StartEvent();
    void EndEvent();
    TT_OPS(BackGroundChange, eng::Component, TT_OP(StartEvent), TT_OP(EndEvent))
};

// The front background's animator: "Hidden" → (start) "Cover" → "Covered" → (end) "Uncover" → "Hidden";
// StartEvent at the end of "Cover", EndEvent at the end of "Uncover".
inline constexpr float kCoverSeconds = 0.25f;
std::shared_ptr<const eng::AnimatorController> frontBackgroundController();

} // namespace tt
