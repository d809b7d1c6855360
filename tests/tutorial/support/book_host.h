#pragma once
// A bare lobby canvas with the rule book registered, opened as a player opens it: the settings popup's
// "Rule book" button, tapped. Every later step is a tap at what is drawn or the passing of time.
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"
#include "tutorial/rule_book.h"

#include <gtest/gtest.h>

#include <string>

namespace tt::testing {

class BookHost : public ::testing::Test {
  protected:
    void SetUp() override;
    // Opens the book from the settings popup.
    void openBook();
    // The path of a part of the open book ("Board/RightButton").
    static std::string at(const std::string& part) { return "LobbyCanvas/Tutorial(Clone)/" + part; }
    eng::Object* book() { return eng::testkit::objectAt(w, "LobbyCanvas/Tutorial(Clone)"); }
    // The viewer of the open book (nullptr when none is open).
    TutorialMain* main();
    // A real tap at an element of the book, then a short pause.
    void tap(const std::string& part, float after = 0.05f);
    bool shown(const std::string& part);
    // The shown page's Next button of a demo's panel, tapped.
    void tapNext(const std::string& canvas, const std::string& panel, const std::string& page);
    // Objects of that name anywhere in the World, not counting those going at the end of this frame.
    int count(const std::string& name) const;

    eng::World w{eng::WorldOptions().withSeed(3).withScreen(1080, 1920)};
    eng::Object* canvas = nullptr;
};

} // namespace tt::testing
