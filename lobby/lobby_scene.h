// The "Lobby" scene, built in code, and the lobby entry `LobbyAwake` on its interface root
// "LobbyCanvas".
//
// Objects of the scene:
//   "SoundSv" (music), "LobbySv" (state service), "TimerSv" (counter service), "EventController"
//   (overlay switcher), "BackGroundCanvas" with "MainBackground" and the overlays' parent "other",
//   "LobbyCanvas": "Scaler" / "HeaderMain" (user bar texts, "moneyBar" / "plus", "TimeChip" / "plus",
//   "Settings", "GradeBadge"), "Scaler" / "Main" (the user bar `user`; the panel anchors "Sub1" toy,
//   "Sub2" castle, "Sub3" battle with its "Scaler" / "GoFight" and the ticket slots, "Sub4" shop, "Sub5"
//   social), "Scaler" / "NavBar" (the five buttons), "BackChange" (front background), "money" and
//   "time" (the counters' fly-in anchors), "gameEnd" (quit dialog), "ShopFloat" (floating menu).
//
// The boot (LobbyAwake) builds the panels from the templates "Awake/Sub1/Scaler" (toy panel: roster
// content "ToyScroll" / "All" / "Scroll View" / "Viewport" / "Content" and the deck panel "ToyBox"),
// "Awake/Sub2/Scaler" (castle panel), "Awake/Sub4/Scaler" (shop panel: "Scroll View" / "Viewport" /
// "Content") and the middle side "Awake/Middle/middleSide" (child "BATTLE"), then wakes the services
// in a fixed order; each later showing of "LobbyCanvas" (after an overlay) runs the resync.
//
// Seams for the screens built elsewhere. Their contents are added to the templates and the scene with
// addLobbyContent(world, path, fill): `fill` runs on the template's (or, for kLobbySceneContent, the
// scene's) objects after the lobby's own, so the roster cards, the deck panel, the shop, the ticket
// slots, the race picker, the settings popup and the grade badge put their components where the boot
// reaches them. The boot reaches them by the hand-offs of lobby/hand_offs.h, each sent to its object (an
// object not built is skipped; one that does not take its hand-off is an error):
//   kWireUpperShop (the shop content)   to "Scaler" / "Main"            after the shop panel is made
//   kCheckTicket                        to the three ticket slots       bronze, silver, gold
//   kFirstPanel                         to the deck panel "ToyBox"
//   kCheckStart                         to each child of the roster content, in child order
//   kCheckToy                           to the roster content
//   kCheckShopAwake                     to the shop content
//   kUpperShopAwake                     to "Scaler" / "Main"            at the boot and each resync
//   BattleCastle::BattleCastleAwake     to the middle side's "BATTLE"
// The tutorial starts from "Load/Tutorial/TutorialBox" once that template exists.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/world.h"
#include "match/lobby_deck.h"

namespace tt {

inline constexpr const char* kLobbyScene = "Lobby";
inline constexpr const char* kToyPanelTemplate = "Awake/Sub1/Scaler";
inline constexpr const char* kCastlePanelTemplate = "Awake/Sub2/Scaler";
inline constexpr const char* kShopPanelTemplate = "Awake/Sub4/Scaler";
inline constexpr const char* kMiddleSideTemplate = "Awake/Middle/middleSide";
inline constexpr const char* kTutorialTemplate = "Load/Tutorial/TutorialBox";
inline constexpr const char* kTutorialObject = "TutorialBox(Clone)";
// The content key of the scene itself (its objects, before the boot runs).
inline constexpr const char* kLobbySceneContent = "Lobby";

// What other parts of the game add to the lobby, per World.
struct LobbyContent {
    using Fill = std::function<void(eng::World&, eng::Object& root)>;
    std::map<std::string, std::vector<Fill>, std::less<>> fills;
};
LobbyContent& lobbyContent(eng::World& world);
void addLobbyContent(eng::World& world, const std::string& path, LobbyContent::Fill fill);

// The toy panel's list frame under `root`: "ToyScroll" (of that size and offset) / "All" / "Scroll View"
// (a scroll view drawn with `image` in `color`) / "Viewport" / "Content". Returns "ToyScroll".
eng::Object& buildToyList(eng::Object& root, eng::Vec2 size, eng::Vec2 offset, eng::Color color,
                          const std::string& image);

// Registers the scene "Lobby" and the lobby's templates.
void registerLobby(eng::World& world);

} // namespace tt
