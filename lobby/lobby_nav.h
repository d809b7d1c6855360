// The lobby's panel navigation: one panel of the main area shown at a time, switched by the buttons of
// the bar "NavBar" ("ToyBtn", "CastleBtn", "BattleBtn", "ShopBtn", "SocialBtn"; a button belongs to the
// panel whose name followed by "Btn" is the button's object name). `MMK_Manager` on "LobbyCanvas" keeps
// the panel list, shows the current panel, marks its button (animator bool "Show") and fades in the
// floating menus (`MMK_Floating`) the current panel lists. GoToMoney and GoToTime jump to the shop
// panel's money and time-chip offers.
//
// The index rules are small exact functions (navStartIndex, navTargetIndex) so they can be checked
// without a World.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/sound.h"

namespace tt {

// Where the shop panel's scroll content stands to show its money offers and its time-chip offers: the
// heights of the rows above them in the shop panel's template (lobby_scene.cpp lays the rows out from
// the same two figures).
inline constexpr float kShopMoneyOffset = 1910;
inline constexpr float kShopTimeOffset = 2230;
// The shop panel's place in the panel list.
inline constexpr int kShopPanelIndex = 3;

// The starting index from the scene's `vStartingPanel` (counted from 1) for `panels` panels: 0 for a
// value below 1, the last panel for a value at or past the end. 0 when there are no panels (nothing to
// show, but never an index below 0).
int navStartIndex(int startingPanel, int panels);
// The panel a button switches to: the last panel whose name followed by "Btn" is the button's name;
// 0 when none is.
int navTargetIndex(const std::vector<std::string>& panelNames, std::string_view buttonName);

class MMK_Manager;

// A colour of a floating menu's element as first seen.
struct MMK_TextColor {
    eng::Ref<eng::Text> vText;
    eng::Color vOriginalColor;
};
struct MMK_ImageColor {
    eng::Ref<eng::Image> vImage;
    eng::Color vOriginalColor;
};

// A menu floating over the panels, shown while the current panel lists it; it fades in over 20 steps of
// 0.01 s. Its own image (its background) is drawn only over the shop panel.
class MMK_Floating : public eng::Component {
  public:
    std::vector<MMK_TextColor> vTextList;
    std::vector<MMK_ImageColor> vImageList;
    eng::Ref<::tt::MMK_Manager> MMK_Manager;

    // Records the colours of its images, then its texts, on itself and the shown objects below it.
    void created() override;
    void ShowHideFloating(bool vChoice);
    eng::Routine ShowHide(bool vChoice);
    void ChangeAlpha(float vNewAlpha);

  private:
    bool recorded_ = false;
    void record();
};

// One panel of the navigation (scene data).
struct MMK_Panel {
    eng::ObjectRef vPanel;
    std::string vName;
    eng::ObjectRef vIconObj; // the panel's button, with an animator that has the bool "Show"
    std::vector<eng::Ref<MMK_Floating>> vFloatingMenu;
};

class MMK_Manager : public eng::Component {
  public:
    std::vector<MMK_Panel> vPanelList;
    int vStartingPanel = 1;
    int vCurrentNbr = 0;
    std::vector<eng::Ref<MMK_Floating>> vListFloatingMenu;
    eng::Ref<Vaultmere::Sound> Sound;
    eng::Ref<eng::AudioSource> audioNavButton;

    void StartUI();
    // Bound to each navigation button, which passes its own object.
    void ChangeMenuByBtn(eng::Object* vBtn);
    void GoToMoney() { jumpToShop(kShopMoneyOffset); }
    void GoToTime() { jumpToShop(kShopTimeOffset); }

    // The current panel's floating menus list holds `f`.
    bool currentLists(const MMK_Floating& f) const;
    bool isStarted() const { return started_; }

    TT_OPS(MMK_Manager, eng::Component, TT_OP(StartUI), TT_OP(ChangeMenuByBtn), TT_OP(GoToMoney),
           TT_OP(GoToTime))

  private:
    void ValidateVariables();
    void InitialiseMMK();
    void UpdateIconsBtn();
    void UpdateFloatingMenus();
    void HandlingMenu();
    void jumpToShop(float y);
    bool started_ = false;
};

// Shows a navigation button as selected while its animator's bool "Show" holds: the animator's states
// "Idle" and "Shown" call markIdle and markShown, which switch the button's child "Selected" and tint
// its caption.
class NavIcon : public eng::Component {
  public:
    NavIcon() = default;
    NavIcon(const NavIcon&) = default;
    void markShown() { mark(true); }
    void markIdle() { mark(false); }
    bool shown() const { return shown_; }
    TT_OPS(NavIcon, eng::Component, TT_OP(markShown), TT_OP(markIdle))

  private:
    void mark(bool on);
    bool shown_ = false;
};

// The navigation button's animator controller: "Idle" ⇄ "Shown" by the bool "Show".
std::shared_ptr<const eng::AnimatorController> navIconController();

} // namespace tt
