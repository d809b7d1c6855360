/*
 * Sets up a lobby canvas in a simulated world and drives the rule book on it through UI taps and
 * stepped time. SetUp has to run first, since openBook hands its canvas to the settings popup, and
 * parts of the book can be tapped only once openBook has succeeded.
 */
#include "tutorial/support/book_host.h"

#include "lobby/settings_popup.h"
#include "records/sound.h"

#include <functional>

namespace tt::testing {

void BookHost::SetUp() {
    Vaultmere::setLanguage(w, Vaultmere::Language::English);
    Vaultmere::buildSoundSv(w, "Sound/Bgm/Lobby");
    canvas = &w.createObject("LobbyCanvas");
    canvas->addComponent<eng::Canvas>();
    canvas->addComponent<eng::RectTransform>().stretch();
    registerRuleBook(w);
    w.step();
}

void BookHost::openBook() {
    openSettingsPopup(w, *canvas);
    w.runFor(0.1f);
    eng::testkit::tapUi(w, "LobbyCanvas/Setting/Board/SettingWindow/RuleBook");
    w.runFor(0.1f);
    ASSERT_NE(book(), nullptr) << "the settings popup opens the rule book";
}

TutorialMain* BookHost::main() {
    return book() ? book()->getComponent<TutorialMain>() : nullptr;
}

// A failed ASSERT returns from tap alone, not from the calling test. An `after` of zero or less
// leaves the time where it is.
void BookHost::tap(const std::string& part, float after) {
    ASSERT_TRUE(shown(part)) << part << " is not shown";
    eng::testkit::tapUi(w, at(part));
    if (after > 0) w.runFor(after);
}

bool BookHost::shown(const std::string& part) {
    eng::Object* o = eng::testkit::objectAt(w, at(part));
    return o && o->activeInHierarchy();
}

void BookHost::tapNext(const std::string& canvasName, const std::string& panel, const std::string& page) {
    tap("Board/" + canvasName + "/" + panel + "/" + page + "/Next");
}

int BookHost::count(const std::string& name) const {
    int n = 0;
    // A std::function lets the lambda call itself by name.
    std::function<void(const eng::Object&)> walk = [&](const eng::Object& o) {
        // The condition adds 1 or 0; children of a destroyed object are still visited.
        n += o.name() == name && !o.destroyed();
        for (int i = 0; i < o.childCount(); ++i)
            walk(*o.child(i));
    };
    for (const eng::Object* r : w.roots())
        walk(*r);
    return n;
}

} // namespace tt::testing
