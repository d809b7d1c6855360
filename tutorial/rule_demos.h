#pragma once
// What the rule book's seven chapter demos share. A demo is the root of a demo object built from its
// template (stored inactive); the viewer sets TutCanvas and TutorialMain, makes the page panel under
// TutCanvas and then shows the demo, whose script starts as it is enabled. The script plays its steps
// by scheduling its own operations by name, shows each page's Next button when its step comes and ends
// by turning the book once (TutorialMain.RightClick), which destroys it with its panel.
//
// The page panels are built here too: named pages, each with its own explanation caption and a Next
// button, all hidden until a demo shows them.

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "ui/op_name.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class TutorialMain;

class RuleDemo : public eng::Component {
  public:
    eng::ObjectRef TutCanvas;
    eng::Ref<tt::TutorialMain> TutorialMain;

    // Whether the demo has turned the book (its last step ran).
    bool ended() const { return ended_; }

  protected:
    // The page panel by its object name under TutCanvas, and a part of it by a path ("First/Next").
    eng::Object* panel() const;
    eng::Object* part(std::string_view path) const;
    virtual const char* panelName() const = 0;
    void showPart(std::string_view path, bool on) const;
    // A page opens: the one before it (when given) hides, it shows, and its show-Next step runs a second
    // later. A page is named by that step, the member of the demo's table whose name the page object
    // bears, so a page and its step cannot drift apart: openPage<&Demo::Second>() or, hiding the page
    // before, openPage<&Demo::First, &Demo::Second>().
    template <auto Page> void openPage() { openNamedPage({}, ui::opName<Page>()); }
    template <auto From, auto Page> void openPage() { openNamedPage(ui::opName<From>(), ui::opName<Page>()); }
    // A page's Next button shown with two click handlers, in this order: the step, then the viewer's
    // click sound.
    template <auto Page, auto Step> void bindNext() { bindNamedNext(ui::opName<Page>(), ui::opName<Step>()); }
    // The same for a page opened without a step of its own (its Next comes once the demo has shown it).
    template <auto Step> void bindNext(std::string_view page) { bindNamedNext(page, ui::opName<Step>()); }
    // The last step: the book turns to the next page (once).
    void turnPage();
    // The effect switch of the sound switches on "SoundSv" (on when there are none).
    bool effectsOn() const;

  private:
    void openNamedPage(std::string_view from, std::string_view page);
    void bindNamedNext(std::string_view page, std::string_view step);
    bool ended_ = false;
};

// The explanation pages of a chapter's panel: the caption of page P reads "<captionPrefix>.<P>".
struct PanelPage {
    const char* name;
    bool next = true; // has a Next button; a page without one is a banner over the top of the demo view
};
// Fills a page panel template's root: the pages in order, hidden, each with its caption box along the
// bottom of the panel and its Next button (hidden) beside it.
void buildPagePanel(eng::World& w, eng::Object& root, const std::string& captionPrefix,
                    std::initializer_list<PanelPage> pages);

// A page's Next button shows this long after the page opens.
inline constexpr float kNextAfter = 1;

// The demo's camera, seen through a view at the top of its page panel (the preview stage's own name,
// so a demo board built on the preview stage needs no second camera).
inline constexpr const char* kDemoCamera = "PreviewCamera";

// The size of a page panel and of the demo's view at its top, in canvas units.
inline constexpr eng::Vec2 kPanelSize{940, 1300};
inline constexpr eng::Vec2 kDemoViewSize{900, 560};
inline constexpr eng::Vec2 kDemoViewAt{0, 360};

} // namespace tt
