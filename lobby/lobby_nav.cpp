/*
 * Switches the lobby between its panels and keeps the navigation buttons and floating menus in
 * step with the panel shown. The shared state is vCurrentNbr, a 0-based index into vPanelList: a
 * button tap or shop jump sets it first, then the menu, icon and panel updates each read it.
 * StartUI must run before any switch, because it prunes the panel list and gathers the floating
 * menus that later updates walk. Button highlights take a longer path: the navigation sets an
 * animator bool, and the animator's states call back into NavIcon.
 */
#include "lobby/lobby_nav.h"
#include "ui/op_name.h"

#include <algorithm>

namespace tt {

int navStartIndex(int startingPanel, int panels) {
    // Tested first, since with no panels the next line would return -1. With five panels, a start
    // of 3 gives 2, 9 gives 4 and 0 gives 0.
    if (panels <= 0) return 0;
    if (startingPanel >= panels) return panels - 1;
    return startingPanel < 1 ? 0 : startingPanel - 1;
}

int navTargetIndex(const std::vector<std::string>& panelNames, std::string_view buttonName) {
    int target = 0;
    // The loop runs on after a match, so the last of two equal names wins. With the scene's names
    // "ShopBtn" gives 3; an unknown or empty name keeps 0, the first panel.
    for (int i = 0; i < static_cast<int>(panelNames.size()); ++i)
        if (panelNames[i] + "Btn" == buttonName) target = i;
    return target;
}

// ---- floating menus --------------------------------------------------------------------------------------

namespace {
// Walks depth first, a parent before its children. An inactive object is skipped with its whole
// subtree; `self` exempts only the root, so a menu that is itself still hidden can be recorded.
template <class T> void collectShown(eng::Object& o, std::vector<T*>& out, bool self) {
    if (!self && !o.activeSelf()) return;
    if (auto* c = o.getComponent<T>()) out.push_back(c);
    for (int i = 0; i < o.childCount(); ++i)
        collectShown(*o.child(i), out, false);
}
} // namespace

void MMK_Floating::created() {
    record();
}

void MMK_Floating::record() {
    // Colours are taken once only: a second recording during a fade would store half-faded colours
    // as the originals.
    if (recorded_) return;
    recorded_ = true;
    vImageList.clear();
    vTextList.clear();
    std::vector<eng::Image*> images;
    collectShown(object(), images, true);
    for (eng::Image* i : images)
        vImageList.push_back({eng::Ref<eng::Image>(i), i->color});
    std::vector<eng::Text*> texts;
    collectShown(object(), texts, true);
    for (eng::Text* t : texts)
        vTextList.push_back({eng::Ref<eng::Text>(t), t->color});
}

// Scales the recorded alpha, not the current one, so repeated steps do not compound: an original
// alpha of 0.5 at a = 0.5 gives 0.25. Elements whose object is gone are skipped, and any colour
// set elsewhere since the recording is overwritten.
void MMK_Floating::ChangeAlpha(float a) {
    for (auto& e : vImageList)
        if (eng::Image* i = e.vImage.get()) {
            i->color = e.vOriginalColor;
            i->color.a = e.vOriginalColor.a * a;
        }
    for (auto& e : vTextList)
        if (eng::Text* t = e.vText.get()) {
            t->color = e.vOriginalColor;
            t->color.a = e.vOriginalColor.a * a;
        }
}

eng::Routine MMK_Floating::ShowHide(bool vChoice) {
    float value = vChoice ? 0.f : 1.f;
    for (;;) {
        value += vChoice ? 0.05f : -0.05f;
        co_await eng::wait(0.01f);
        // The ends are set as exactly 1 or 0, because summing steps of 0.05 in floats may land
        // slightly beside them.
        if (vChoice ? value >= 1 : value <= 0) {
            ChangeAlpha(vChoice ? 1.f : 0.f);
            co_return;
        }
        ChangeAlpha(value);
    }
}

// Only showing fades; hiding switches the object off at once. vCurrentNbr must already hold the
// new panel, as the background test below reads it.
void MMK_Floating::ShowHideFloating(bool vChoice) {
    if (vChoice) {
        object().setActive(true);
        record(); // a menu first shown by the navigation records its colours before the first fade step
        startRoutine(ShowHide(true));
    }
    object().setActive(vChoice);
    // The menu's own background shows only over the shop panel.
    const ::tt::MMK_Manager* nav = MMK_Manager.get();
    if (auto* own = object().getComponent<eng::Image>())
        own->setEnabled(nav && nav->vCurrentNbr == kShopPanelIndex);
}

// ---- the navigation ------------------------------------------------------------------------------------

void MMK_Manager::StartUI() {
    ValidateVariables();
    InitialiseMMK();
    UpdateIconsBtn();
    UpdateFloatingMenus();
    HandlingMenu();
    started_ = true;
}

void MMK_Manager::ValidateVariables() {
    std::vector<MMK_Panel> kept;
    // Entries without a panel object are dropped before the start index is worked out, so every
    // index counts in the shortened list.
    for (MMK_Panel& p : vPanelList)
        if (p.vPanel) kept.push_back(std::move(p));
    vPanelList = std::move(kept);
    const int s = navStartIndex(vStartingPanel, static_cast<int>(vPanelList.size()));
    vCurrentNbr = s;
    // The field changes meaning here, from a position counted from 1 to a 0-based index: the
    // scene's 3 becomes 2.
    vStartingPanel = s;
}

void MMK_Manager::InitialiseMMK() {
    vListFloatingMenu.clear();
    for (const MMK_Panel& p : vPanelList)
        for (const auto& f : p.vFloatingMenu)
            if (std::find(vListFloatingMenu.begin(), vListFloatingMenu.end(), f) == vListFloatingMenu.end())
                vListFloatingMenu.push_back(f);
}

void MMK_Manager::UpdateIconsBtn() {
    for (int i = 0; i < static_cast<int>(vPanelList.size()); ++i)
        if (eng::Object* icon = vPanelList[i].vIconObj.get())
            if (auto* a = icon->getComponent<eng::Animator>()) a->setBool("Show", i == vCurrentNbr);
}

bool MMK_Manager::currentLists(const MMK_Floating& f) const {
    // A jump sets the shop index without looking at the list's size, so the range is checked
    // before indexing.
    if (vCurrentNbr < 0 || vCurrentNbr >= static_cast<int>(vPanelList.size())) return false;
    for (const auto& m : vPanelList[vCurrentNbr].vFloatingMenu)
        if (m.get() == &f) return true;
    return false;
}

void MMK_Manager::UpdateFloatingMenus() {
    for (const auto& ref : vListFloatingMenu)
        if (MMK_Floating* f = ref.get()) f->ShowHideFloating(currentLists(*f));
}

void MMK_Manager::HandlingMenu() {
    for (int i = 0; i < static_cast<int>(vPanelList.size()); ++i) {
        if (eng::Object* panel = vPanelList[i].vPanel.get()) {
            if (i == vCurrentNbr) {
                panel->setActive(true);
                if (auto* rt = panel->getComponent<eng::RectTransform>()) rt->anchoredPosition = {0, 0};
                panel->setAsLastSibling();
            } else {
                panel->setActive(false);
            }
        }
        // Each panel's switch gives its resources back at once.
        world().device().unloadUnusedAssets();
    }
}

void MMK_Manager::ChangeMenuByBtn(eng::Object* vBtn) {
    std::vector<std::string> names;
    for (const MMK_Panel& p : vPanelList)
        names.push_back(p.vName);
    const int t = navTargetIndex(names, vBtn ? std::string_view(vBtn->name()) : std::string_view{});
    // The click needs a Sound record with sfx other than 0; the switch goes ahead either way.
    if (const Vaultmere::Sound* s = Sound.get(); s && s->sfx != 0)
        if (eng::AudioSource* click = audioNavButton.get()) click->play();
    vCurrentNbr = t;
    UpdateFloatingMenus();
    UpdateIconsBtn();
    HandlingMenu();
}

void MMK_Manager::jumpToShop(float y) {
    vCurrentNbr = kShopPanelIndex;
    // The path relies on the shop panel being named "Scaler", as the lobby boot names it. If the
    // content is not found, the panel still switches, just without scrolling.
    if (eng::Object* content = object().findChild("Scaler/Main/Sub4/Scaler/Scroll View/Viewport/Content"))
        if (auto* rt = content->getComponent<eng::RectTransform>()) rt->anchoredPosition = {0, y};
    UpdateFloatingMenus();
    UpdateIconsBtn();
    HandlingMenu();
}

// ---- the navigation buttons ------------------------------------------------------------------------------

void NavIcon::mark(bool on) {
    // Set before the child lookups, so shown() is right even on a button without "Selected" or
    // "Label".
    shown_ = on;
    if (eng::Object* sel = object().findChild("Selected")) sel->setActive(on);
    if (eng::Object* label = object().findChild("Label"))
        if (auto* t = label->getComponent<eng::Text>())
            t->color = on ? eng::Color::rgb8(255, 214, 92) : eng::Color::rgb8(220, 226, 236);
}

std::shared_ptr<const eng::AnimatorController> navIconController() {
    auto c = std::make_shared<eng::AnimatorController>("NavIcon");
    c->addState("Idle", 0.1f);
    c->addState("Shown", 0.1f);
    // Each state calls its NavIcon operation at time 0, on entry, so the look changes with the
    // state. The names come from opName and must be among the operations NavIcon lists in TT_OPS.
    c->addEvent("Idle", 0, std::string(ui::opName<&NavIcon::markIdle>()));
    c->addEvent("Shown", 0, std::string(ui::opName<&NavIcon::markShown>()));
    c->addTransition("Idle", "Shown", eng::AnimCondition::BoolTrue, "Show");
    c->addTransition("Shown", "Idle", eng::AnimCondition::BoolFalse, "Show");
    return c;
}

} // namespace tt
