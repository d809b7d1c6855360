// The preview stage on its own board: footprints of the six piece kinds (blocking, board edges,
// unblocked knight jumps), an actor's hits, shields, deaths and bars, the walk, and the turn guard.
#include "previews/preview_stage.h"
#include "previews/stage_kit.h"

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

namespace {

using Cells = std::set<std::pair<int, int>>;

// Counts what reaches the stage root.
class Receiver : public eng::Component {
  public:
    int finished = 0;
    std::vector<std::string> deaths;
    std::vector<float> hitFrames; // when "animAttack" came
    void FinishRun() { ++finished; }
    void death(eng::ObjectRef who) { deaths.push_back(who.get() ? who->name() : "?"); }
    void animAttack() { hitFrames.push_back(world().time()); }
    TT_OPS(Receiver, eng::Component, TT_OP_FOR(tt::kFinishRun, FinishRun), TT_OP(death), TT_OP(animAttack))
};

struct Stage : ::testing::Test {
    eng::World w;
    eng::Object* root = nullptr;
    tt::ControllerCam* board = nullptr;
    Receiver* rx = nullptr;
    void SetUp() override {
        tt::registerStageTemplates(w);
        root = &w.createObject("Stage");
        board = &tt::buildStage(w, *root);
        rx = &root->addComponent<Receiver>();
        w.step(); // the board is built before the first frame
    }
    eng::Object& actor(const std::string& name, int x, int z, int side, int lives = 100) {
        eng::Object& a = tt::addActor(w, *root, {name, "Gili", x, z, side, lives, 10});
        a.setActive(true);
        return a;
    }
    tt::ToyCam& cam(eng::Object& a) { return *a.getComponent<tt::ToyCam>(); }
    Cells marked() const {
        Cells out;
        for (auto& f : board->footSign)
            if (f.get()) out.insert({f->transform().tileX(), f->transform().tileZ()});
        return out;
    }
};

TEST_F(Stage, EnablingAnActorStandsItsMoveObjectOnItsTile) {
    eng::Object& a = actor("A", 4, 2, 1);
    tt::ToyCam& c = cam(a);
    ASSERT_TRUE(c.move.get());
    EXPECT_EQ(c.move->parent(), board->tileAt(4, 2));
    EXPECT_FLOAT_EQ(c.fill(), 1.f);
}

struct FootCase {
    const char* kind;
    int md, x, z, side;
    std::vector<std::pair<int, int>> blockers;
    Cells expected;
};

TEST_F(Stage, FootprintsOfEveryPieceKind) {
    const FootCase cases[] = {
        {"pawn", 1, 4, 2, 1, {}, {{3, 3}, {4, 3}, {5, 3}}},
        {"pawn", 2, 4, 2, 1, {}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        {"pawn", 1, 4, 2, -1, {{4, 1}}, {{3, 1}, {5, 1}}},
        {"pawn", 1, 0, 7, 1, {}, {}}, // the row ahead is off the board
        {"king", 1, 4, 2, 1, {}, {{3, 1}, {4, 1}, {5, 1}, {3, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}}},
        {"king", 1, 0, 0, 1, {}, {{0, 1}, {1, 0}, {1, 1}}},
        {"rook",
         3,
         4,
         2,
         1,
         {{4, 4}},
         {{4, 3}, {5, 2}, {6, 2}, {7, 2}, {3, 2}, {2, 2}, {1, 2}, {4, 1}, {4, 0}}},
        {"bishop", 2, 0, 0, 1, {}, {{1, 1}, {2, 2}}},
        {"bishop", 3, 4, 2, 1, {{5, 3}}, {{3, 3}, {2, 4}, {1, 5}, {5, 1}, {6, 0}, {3, 1}, {2, 0}}},
        {"queen", 1, 8, 7, 1, {}, {{7, 7}, {8, 6}, {7, 6}}},
        {"knight", 1, 0, 0, 1, {}, {{1, 2}, {2, 1}}},
        // Jumps pass over a piece in the way; only a taken landing tile is left out.
        {"knight", 1, 4, 2, 1, {{4, 3}, {5, 4}}, {{3, 0}, {2, 1}, {2, 3}, {3, 4}, {5, 0}, {6, 1}, {6, 3}}},
    };
    for (const FootCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " md " + std::to_string(c.md) + " at " + std::to_string(c.x) +
                     "," + std::to_string(c.z));
        eng::Object& walker = w.createObject("walker", root);
        walker.setParent(board->tileAt(c.x, c.z), false);
        tt::ToyCam& tc = walker.addComponent<tt::ToyCam>();
        tc.moveDistance = c.md;
        tc.TeamDir = c.side;
        std::vector<eng::Object*> blocks;
        for (auto [bx, bz] : c.blockers)
            blocks.push_back(&w.createObject("block", board->tileAt(bx, bz)));
        board->MovingMove = walker;
        board->ToyCam = &tc;
        const std::string k = c.kind;
        if (k == "pawn") board->PawnTile();
        if (k == "king") board->KingTile();
        if (k == "rook") board->RookTile();
        if (k == "bishop") board->BishopTile();
        if (k == "queen") board->QueenTile();
        if (k == "knight") board->KnightTile();
        EXPECT_EQ(marked(), c.expected);
        board->clearFootSigns();
        w.destroy(walker);
        for (auto* b : blocks)
            w.destroy(*b);
        w.step();
    }
}

TEST_F(Stage, AnActorsBlowLandsAtTheHitFrameOfItsClips) {
    struct Case {
        const char* look;
        std::optional<tt::ClipTimes> clips;
        float hitFrame;
    };
    // A toy's own clips (Gili, melee), an actor that is no toy (an ordinary unit's clips) and an
    // actor with clips of its own.
    const Case cases[] = {
        {"Gili", std::nullopt, 0.45f}, {"Plain", std::nullopt, 0.4f}, {"Gili", tt::kQuickStrike, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        tt::ActorSpec actor{"A", c.look, 1, 1, 1, 100, 10};
        actor.clips = c.clips;
        eng::Object& a = tt::addActor(w, *root, actor);
        a.setActive(true);
        w.step();
        rx->hitFrames.clear();
        const float start = w.time();
        a.getComponent<eng::Animator>()->setTrigger("Attack");
        w.runFor(1.5f);
        ASSERT_EQ(rx->hitFrames.size(), 1u);
        EXPECT_NEAR(rx->hitFrames[0] - start, c.hitFrame, 0.05f);
        w.destroy(a);
        w.step();
    }
}

struct HitCase {
    const char* what;
    int lives;
    bool shield;
    int damage;
    int livesAfter;
    bool dies;
    const char* number; // the damage number shown, or "" for none
};

TEST_F(Stage, HitsShieldsAndDeaths) {
    const HitCase cases[] = {
        {"one below the lives leaves one", 100, false, 99, 1, false, "-99"},
        {"the lives exactly kill", 100, false, 100, 0, true, ""},
        {"a shield takes one life whatever the blow", 100, true, 500, 99, false, ""},
        {"a shield at one life ends at none, alive", 1, true, 100, 0, false, ""},
        {"a blow of nothing still shows", 50, false, 0, 50, false, "-0"},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Object& a = actor("Victim", 4, 2, -1, 100);
        tt::ToyCam& t = cam(a);
        t.lives = c.lives;
        t.shield = c.shield;
        rx->deaths.clear();
        const int before = w.objectCount();
        t.attacked(c.damage, {});
        EXPECT_EQ(t.lives, c.livesAfter);
        EXPECT_EQ(t.dead(), c.dies);
        EXPECT_EQ(rx->deaths.size(), c.dies ? 1u : 0u);
        EXPECT_FALSE(t.shield);
        eng::Object* box = nullptr;
        // The number floats inside the stage, so it goes with the stage.
        for (int i = 0; i < root->childCount(); ++i)
            if (eng::Object* r = root->child(i); r->findChild("damageNum") && r->activeSelf()) box = r;
        if (*c.number) {
            ASSERT_TRUE(box);
            EXPECT_EQ(box->findChild("damageNum")->getComponent<eng::WorldText>()->text, c.number);
            EXPECT_EQ(w.objectCount(), before + 2);
        } else {
            EXPECT_EQ(w.objectCount(), before);
        }
        // Blows after a fall change nothing and report nothing again.
        if (c.dies) {
            t.attacked(30, {});
            EXPECT_EQ(t.lives, c.livesAfter);
            EXPECT_EQ(rx->deaths.size(), 1u);
        }
        w.destroy(a);
        w.runFor(2); // damage numbers remove themselves
    }
}

TEST_F(Stage, ABarDrainsInOneSecondWhateverTheBlow) {
    for (int blow : {10, 90}) {
        SCOPED_TRACE(blow);
        eng::Object& a = actor("Bar", 2, 2, 1, 100);
        tt::ToyCam& t = cam(a);
        t.attacked(blow, {});
        w.runFor(0.5f);
        EXPECT_GT(t.fill(), t.livePer + 0.01f);
        w.runFor(0.6f);
        EXPECT_NEAR(t.fill(), t.livePer, 1e-4f);
        w.destroy(a);
        w.step();
    }
}

TEST_F(Stage, AHealIsCappedAndTheBarRises) {
    eng::Object& a = actor("Healed", 2, 2, 1, 100);
    tt::ToyCam& t = cam(a);
    t.lives = 90;
    t.healed(50);
    EXPECT_EQ(t.lives, 100);
    EXPECT_FLOAT_EQ(t.livePer, 1.f);
}

TEST_F(Stage, AWalkArrivesAndSaysSo) {
    eng::Object& a = actor("Walker", 1, 1, 1);
    tt::ToyCam& t = cam(a);
    // Already there: the walk ends within the call.
    a.transform().setPosition(t.move->transform().position());
    board->MovingToy = a;
    board->MovingMove = t.move;
    board->startMove();
    EXPECT_EQ(rx->finished, 1);
    // Three tiles ahead at 1.6 units a second.
    eng::Object* dest = board->tileAt(1, 4);
    t.move->setParent(dest, false);
    t.move->transform().localPosition = {};
    board->startMove();
    EXPECT_TRUE(board->walking());
    w.runFor(1.5f);
    EXPECT_EQ(rx->finished, 1);
    w.runFor(0.5f);
    EXPECT_EQ(rx->finished, 2);
    EXPECT_LT(eng::distance(a.transform().position(), dest->transform().position()), 1e-4f);
}

TEST_F(Stage, TurningTowardItsOwnSpotLeavesAnActorAsItIs) {
    eng::Object& a = actor("Still", 3, 3, 1);
    const eng::Quat before = a.transform().rotation();
    tt::faceFlat(a, a.transform().position());
    tt::faceFlat(a, a.transform().position() + eng::Vec3{0, 2, 0});
    tt::faceFlat(a, {NAN, 0, 1});
    const eng::Quat after = a.transform().rotation();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_FLOAT_EQ(after.w, before.w);
    // A blow from an attacker on the same spot turns nothing either (a lunge ends on its target).
    eng::Object& b = actor("Lunger", 3, 3, -1);
    cam(a).attacked(5, b);
    EXPECT_TRUE(std::isfinite(a.transform().rotation().w));
}

TEST_F(Stage, BannersShowTheTurnAndGoWithTheStage) {
    eng::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& window = w.createObject("window", &canvas);
    window.addComponent<eng::RectTransform>();
    board->window = window;
    board->banner(true, 3);
    ASSERT_EQ(window.childCount(), 1);
    EXPECT_EQ(window.child(0)->findChild("CenterText")->getComponent<eng::Text>()->text, "3");
    w.runFor(1.4f);
    EXPECT_EQ(window.childCount(), 0); // gone after 1.2 s
    board->banner(false, 4);
    w.destroy(*root);
    w.step();
    EXPECT_EQ(window.childCount(), 0);
}

} // namespace
