// The skills' own rules as the previews act them out: Poco's power-up and its removal, Eve's root
// stacks, Davod's volley that ends only on exactly 25 lives, Waldo's turncoats' colours, Umberto's
// chain through a fallen link, and the tomb revival's share of lives.
#include "previews/davod_cam.h"
#include "previews/eve_cam.h"
#include "previews/poco_cam.h"
#include "previews/preview_stage.h"
#include "previews/skill_preview.h"
#include "previews/stage_kit.h"
#include "previews/support/preview_host.h"
#include "previews/umberto_cam.h"
#include "previews/waldo_cam.h"

#include "battle/unit_looks.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

namespace {

namespace looks = tt::looks;

// Plays preview stories in a world of their own and checks them from two sides: the journal, which
// tells what has happened, and the live actors, reached through the stage's script. A test opens a
// Popup by toy name, runs the world until an awaited line is told and inspects the actors at that
// moment; several then run on to the reset to see the stage put back. Changed lives are set before
// the world runs, so the story meets them from its start. The last test needs no story and revives
// a bare actor on a plain stage.
struct Popup {
    eng::World w;
    tt::SkillPreview preview;
    explicit Popup(const std::string& toy) {
        preview = tt::openSkillPreview(w, previewtest::previewWindow(w), toy);
    }
    // Script must be the type that the opened toy's stage carries: the component is dereferenced
    // without a null check.
    template <class Script> Script& script() { return *preview.stage()->getComponent<Script>(); }
    const std::deque<tt::PreviewEvent>& journal() { return preview.board()->journal(); }
    // Matches the whole line, and a line once told stays told, so waiting for a second "reset"
    // this way would return at once; count() tells repeats apart.
    bool told(const std::string& line) {
        for (auto& e : journal())
            if (e.what == line) return true;
        return false;
    }
    int count(const std::string& line) {
        int n = 0;
        for (auto& e : journal())
            n += e.what == line;
        return n;
    }
    static tt::ToyCam& cam(const eng::ObjectRef& actor) { return *actor->getComponent<tt::ToyCam>(); }
};

// Searches direct children only and returns null when none has the tag.
eng::Object* skin(const eng::ObjectRef& actor) {
    for (int i = 0; i < actor->childCount(); ++i)
        if (actor->child(i)->tag() == "Husk") return actor->child(i);
    return nullptr;
}

TEST(PreviewRules, PocoPowersUpAsPocosFallAndTheResetTakesItAllAway) {
    Popup p("Poco");
    auto& s = p.script<tt::PocoCam>();
    ASSERT_TRUE(p.w.runUntil([&] { return p.told("power Poco2 960"); }, 40));
    EXPECT_EQ(Popup::cam(s.Poco2).damage, 960);
    EXPECT_EQ(Popup::cam(s.Poco3).damage, 120) << "Poco3 fell at 120 and was never raised again";
    EXPECT_EQ(Popup::cam(s.Poco4).damage, 240);
    // One head mark at a time on Poco2, bursting as many as its level; the glow stays from level 1.
    ASSERT_TRUE(s.marks[0].HeadOn.get());
    ASSERT_GT(s.marks[0].HeadOn->childCount(), 0);
    EXPECT_EQ(looks::burst(s.marks[0].HeadOn->child(0)), 4);
    EXPECT_TRUE(s.marks[0].SkinOn.get());
    EXPECT_EQ(looks::material(skin(s.Poco2), 1), "Tint/AttackBuff");
    // The prefix stops before any bracket, so marks of every level are counted; a replaced mark
    // that lingered would make this 2.
    int heads = 0;
    for (int i = 0; i < s.Poco2->childCount(); ++i)
        heads += s.Poco2->child(i)->name().rfind("HeadOnPr", 0) == 0;
    EXPECT_EQ(heads, 1);

    ASSERT_TRUE(p.w.runUntil([&] { return p.told("reset"); }, 20));
    for (const eng::ObjectRef* poco : {&s.Poco1, &s.Poco2, &s.Poco3, &s.Poco4, &s.Poco5})
        EXPECT_EQ(Popup::cam(*poco).damage, tt::PocoCam::kBaseDamage);
    for (const tt::PowerMark& m : s.marks) {
        EXPECT_FALSE(m.HeadOn.get());
        EXPECT_FALSE(m.SkinOn.get());
    }
    EXPECT_EQ(looks::material(skin(s.Poco2), 1), "");
    // The death effects outlive the reset and are only switched off, unlike the marks, whose
    // references must come back null.
    for (const eng::ObjectRef& fx : s.deathEffectONE)
        EXPECT_FALSE(fx->activeSelf());
}

TEST(PreviewRules, EveStacksOneMarkThenBurstsOfTwoToFive) {
    Popup p("Eve");
    auto& s = p.script<tt::EveCam>();
    std::vector<int> seen;
    // Kept outside the predicate so that each journal line is handled once. It is an index from
    // the front, so it relies on no entries being dropped there during the wait.
    size_t read = 0;
    ASSERT_TRUE(p.w.runUntil(
        [&] {
            for (; read < p.journal().size(); ++read) {
                const std::string& line = p.journal()[read].what;
                if (line.rfind("root Enemy ", 0) != 0) continue;
                eng::Object* head = s.mark.HeadOn.get();
                // A missing mark ends the wait early; the list is then short and the comparison
                // below fails, instead of a null being dereferenced.
                if (!head) return true;
                // The bracket matters: without it the prefix would also match the later marks, and
                // each would be read as 1. The mark is read as it stands now, so the pairing holds
                // while one root line arrives per check.
                const bool first = head->name().rfind("HeadOnPr(", 0) == 0;
                seen.push_back(first ? 1 : looks::burst(head->child(0)));
            }
            return seen.size() == 5;
        },
        20));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(looks::material(skin(s.Enemy), 1), "Tint/WalkNerf");
    EXPECT_TRUE(s.EveRoot->activeSelf());
    ASSERT_TRUE(p.w.runUntil([&] { return p.told("reset"); }, 40));
    EXPECT_FALSE(s.mark.HeadOn.get());
    EXPECT_FALSE(s.EveRoot->activeSelf());
    EXPECT_EQ(looks::material(skin(s.Enemy), 1), "");
}

TEST(PreviewRules, DavodsVolleyEndsOnlyWhenTheEnemyLandsOnExactly25) {
    Popup p("Davod");
    auto& s = p.script<tt::DavodCam>();
    // 90 lives: 65, 40, 15; the volley passes 25 by and the story waits for a fall that never comes.
    Popup::cam(s.Enemy1).firstLives = Popup::cam(s.Enemy1).lives = 90;
    // A fixed run, because the point is what does not come. The absent lines are matched by exact
    // text, so they must follow any change in the journal's wording, or these checks would pass
    // without proving anything.
    p.w.runFor(30);
    EXPECT_EQ(p.count("hit Enemy1 -25"), 3);
    EXPECT_FALSE(p.told("banner blue 2"));
    EXPECT_FALSE(p.told("reset"));
    EXPECT_FALSE(p.told("hit Davod2 -80"));
    EXPECT_EQ(Popup::cam(s.Enemy1).lives, 15);
}

TEST(PreviewRules, WaldosTurncoatsWearHisColoursUntilTheReset) {
    Popup p("Waldo");
    auto& s = p.script<tt::WaldoCam>();
    auto frame = [](const eng::ObjectRef& actor) {
        // The health bar hangs under the unit's move object, not under the actor itself.
        return looks::color(Popup::cam(actor).move->findChild("Healthbar/Background"));
    };
    EXPECT_EQ(s.WaldoColor, looks::kRedSideColour);
    EXPECT_EQ(s.EnemyColor, looks::kBlueSideColour);
    ASSERT_TRUE(p.w.runUntil([&] { return p.told("convert Enemy3"); }, 10));
    for (const eng::ObjectRef* e : {&s.Enemy1, &s.Enemy2, &s.Enemy3})
        EXPECT_EQ(frame(*e), s.WaldoColor);
    // Enemy4 is not among the converted, so it shows that the recolouring stays with its targets.
    EXPECT_EQ(frame(s.Enemy4), s.EnemyColor);
    EXPECT_EQ(Popup::cam(s.Enemy1).TeamDir, -1) << "only the colours change";
    ASSERT_TRUE(p.w.runUntil([&] { return p.told("reset"); }, 20));
    for (const eng::ObjectRef* e : {&s.Enemy1, &s.Enemy2, &s.Enemy3}) {
        EXPECT_EQ(frame(*e), s.EnemyColor);
        EXPECT_EQ((*e)->findChild("waldo(Clone)"), nullptr);
    }
}

TEST(PreviewRules, UmbertosChainLeapsOnFromALinkItHasFelled) {
    Popup p("Umberto");
    auto& s = p.script<tt::UmbertoCam>();
    // One blow of 30 takes 10 lives to -20, so the first link falls before the chain leaps on.
    Popup::cam(s.Enemy[5]).firstLives = Popup::cam(s.Enemy[5]).lives = 10;
    // The wait ends on the last arc, yet the list below also expects Enemy2's hit, so both lines
    // must be told before the predicate is next checked.
    ASSERT_TRUE(p.w.runUntil([&] { return p.told("arc Enemy2 Enemy3"); }, 10));
    std::vector<std::string> chain;
    for (auto& e : p.journal())
        if (e.what.rfind("hit ", 0) == 0 || e.what.rfind("death ", 0) == 0 || e.what.rfind("arc ", 0) == 0)
            chain.push_back(e.what);
    // An arc names the new link first and its source second. The fallen Enemy5 is the source of
    // two arcs, to Enemy6 and to Enemy4.
    EXPECT_EQ(chain, (std::vector<std::string>{"hit Enemy5 -30", "death Enemy5", "arc Enemy6 Enemy5",
                                               "hit Enemy6 -30", "arc Enemy4 Enemy5", "hit Enemy4 -30",
                                               "arc Enemy1 Enemy4", "hit Enemy1 -30", "arc Enemy3 Enemy1",
                                               "hit Enemy3 -30", "arc Enemy2 Enemy3", "hit Enemy2 -30"}));
    EXPECT_EQ(Popup::cam(s.Enemy[0]).lives, Popup::cam(s.Enemy[0]).firstLives) << "Enemy0 is off the chain";
    // A fall changes nothing of the loop's course: it restarts 5 s after the third blow as ever.
    ASSERT_TRUE(p.w.runUntil([&] { return p.told("hit Enemy0 -30"); }, 10));
    // Read straight after the wait, while the blow is still among the newest entries; running the
    // world first would give a later time.
    const float third = p.journal().back().time;
    ASSERT_TRUE(p.w.runUntil([&] { return p.told("reset"); }, 10));
    EXPECT_NEAR(p.journal().back().time - third, 5, 0.05f);
}

TEST(PreviewRules, ARisenToyHasSevenTenthsOfItsLivesRoundedDown) {
    struct Case {
        int firstLives, lives;
    };
    // 7 x 0.7 = 4.9 gives 4, and 1 x 0.7 gives 0. The 10 and 100 cases depend on float arithmetic:
    // 10 x 0.7f rounds to 7 in float, but in double it is just under 7 and would be cut to 6.
    for (Case c : {Case{10, 7}, Case{7, 4}, Case{1, 0}, Case{100, 70}}) {
        eng::World w;
        tt::registerStageTemplates(w);
        eng::Object& root = w.createObject("Stage");
        tt::buildStage(w, root);
        w.step();
        eng::Object& a = tt::addActor(w, root, {"A", "Gili", 1, 1, 1, c.firstLives, 10});
        a.setActive(true);
        tt::ToyCam& t = *a.getComponent<tt::ToyCam>();
        t.attacked(c.firstLives, {});
        ASSERT_TRUE(t.dead());
        t.revive(0.7f);
        EXPECT_EQ(t.lives, c.lives) << c.firstLives;
        // The bar shows the share asked for, not lives over firstLives: with 4 of 7 lives that
        // would be about 0.57. Likewise the toy revived with 0 lives still counts as standing.
        EXPECT_FLOAT_EQ(t.fill(), 0.7f);
        EXPECT_FALSE(t.dead());
    }
}

} // namespace
