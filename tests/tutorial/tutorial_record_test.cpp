// The tutorial's match record is found by name like every match record; a new match must never find
// a tutorial record left behind (a tutorial cut short, a replay) instead of its own.
#include <gtest/gtest.h>

#include "battle/toy_magazine.h"
#include "engine/world.h"

namespace {

TEST(TutorialRecord, ANewMatchRecordReplacesAStaleTutorialOne) {
    eng::World w;
    tt::ToyMagazine& stale = tt::createToyMagazine(w);
    stale.Tutorial = true;
    stale.blueTeamAI = true;
    w.step();
    tt::ToyMagazine& fresh = tt::createToyMagazine(w);
    w.step();
    eng::Object* found = w.find(tt::kToyMagazineObject);
    ASSERT_NE(found, nullptr);
    auto* rec = found->getComponent<tt::ToyMagazine>();
    ASSERT_EQ(rec, &fresh);
    EXPECT_FALSE(rec->Tutorial);
    EXPECT_EQ(w.findComponents<tt::ToyMagazine>(true).size(), 1u);
}

} // namespace
