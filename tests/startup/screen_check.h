// Test helpers for the start-up screens: a screen check (something is drawn; every active button and
// field is the topmost thing at its own centre; every text fits its rectangle and the screen), typing on
// the on-screen keyboard into the field a tap focused, and taps by path.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing.h"
#include "engine/world.h"

namespace sutest {

// The visible width of a text in pixels, roughly: Hangul and other wide glyphs a full em, the rest about
// half. Generous on purpose: a caption that fails this is clearly too long.
inline float textWidth(const std::string& s, int fontSize) {
    float w = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        w += len >= 3 ? 1.0f * fontSize : 0.55f * fontSize;
        i += len;
    }
    return w;
}

inline void collect(eng::Object& o, std::vector<eng::Object*>& out) {
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i)
        collect(*o.child(i), out);
}

// Checks the active canvas objects of the World; failures name the object's path.
inline void screenCheck(eng::World& w, const char* what) {
    SCOPED_TRACE(what);
    std::vector<eng::Object*> all;
    for (eng::Object* r : w.roots())
        if (r->getComponentInChildren<eng::Canvas>()) collect(*r, all);
    int drawn = 0;
    const eng::Rect screen{0, 0, float(w.device().screenWidth), float(w.device().screenHeight)};
    eng::UiSystem& ui = w.service<eng::UiSystem>();
    for (eng::Object* o : all) {
        const eng::Rect r = eng::screenRectOf(*o);
        auto* img = o->getComponent<eng::Image>();
        auto* txt = o->getComponent<eng::Text>();
        if ((img && img->isEnabled() && img->color.a > 0) || (txt && !txt->text.empty())) ++drawn;
        for (eng::Selectable* s : o->getComponents<eng::Selectable>()) {
            auto* b = dynamic_cast<eng::Button*>(s);
            auto* f = dynamic_cast<eng::InputField*>(s);
            if (!(b || f) || !s->isEnabled() || !s->interactable) continue;
            // Under a modal backdrop (an open warning covering the screen) nothing is meant to be tapped.
            bool covered = false;
            for (eng::Object* n = ui.raycast(r.center()); n && !o->isChildOf(*n) && !covered;
                 n = n->parent()) {
                const eng::Rect h = eng::screenRectOf(*n);
                auto* backdrop = n->getComponent<eng::Image>();
                covered = backdrop && backdrop->raycastTarget && h.x <= screen.x && h.y <= screen.y &&
                          h.x + h.w >= screen.w && h.y + h.h >= screen.h;
            }
            if (covered) continue;
            EXPECT_EQ(ui.handlerAt(r.center()), s) << o->path() << " is not the topmost at its centre";
        }
        if (txt && !txt->text.empty()) {
            EXPECT_FALSE(txt->text.starts_with("?")) << o->path() << " shows a missing caption " << txt->text;
            const float lineH = txt->fontSize * 1.25f;
            const int lines = std::max(1, int(r.h / lineH));
            EXPECT_LE(textWidth(txt->plainText(), txt->fontSize), r.w * lines)
                << o->path() << ": \"" << txt->text << "\" does not fit " << r.w << " x " << r.h;
            EXPECT_GE(r.h, txt->fontSize) << o->path() << " is lower than its font";
            EXPECT_TRUE(r.x >= screen.x - 1 && r.y >= screen.y - 1 && r.x + r.w <= screen.w + 1 &&
                        r.y + r.h <= screen.h + 1)
                << o->path() << " lies off the screen";
        }
    }
    EXPECT_GE(drawn, 2) << "the screen is blank";
}

// Taps the element at path (a real press and release at its centre).
inline void tap(eng::World& w, const std::string& path) {
    ASSERT_TRUE(eng::testkit::objectAt(w, path)) << "nothing at " << path;
    ASSERT_TRUE(eng::testkit::activeAt(w, path)) << path << " is not shown";
    eng::testkit::tapUi(w, path);
}

// Types on the on-screen keyboard into the focused field, then presses Done: what the phone's keyboard
// (and the desktop front end) does. Fails when no field has the focus (it must be tapped first).
inline void typeOnKeyboard(eng::World& w, const std::string& text) {
    eng::InputField* focused = nullptr;
    for (auto* f : w.findComponents<eng::InputField>())
        if (f->focused()) focused = f;
    ASSERT_TRUE(focused) << "no field has the focus";
    w.input().keyboard.text = text;
    focused->setText(text);
    focused->finishEdit(true);
    w.step();
}

} // namespace sutest
