// Edgar's disguise: an enemy unit's hit dresses him in its skin for five turn starts, during which the
// enemy's turns cannot find him; hits without an enemy unit behind them leave him as he is.
#include "tests/abilities/support/ability_stage.h"
#include "tests/battle/support/hub_match.h"

#include "abilities/edgar_toy.h"
#include "abilities/lightning_stop.h"
#include "battle/battle_hub.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/render.h"
#include "engine/testing.h"
#include "engine/world.h"

#include <gtest/gtest.h>

// The battle tests' two-World fixture.
#include "tests/battle/support/hub_match.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// The bar and fill colours by side: red units have the red bar with the yellow fill, blue units
// the blue bar with the cyan fill. A disguise swaps both.
constexpr eng::Color kRedBar = eng::Color::rgb8(124, 68, 68);
constexpr eng::Color kBlueBar = eng::Color::rgb8(79, 85, 126);
constexpr eng::Color kYellowFill = eng::Color::rgb8(251, 255, 0);
constexpr eng::Color kCyanFill = eng::Color::rgb8(0, 234, 255);

// The renderer of the last direct child tagged "Husk". The body must have such a child with a
// Renderer, as the result is dereferenced unchecked.
eng::Renderer& skin(eng::Object* body) {
    eng::Renderer* last = nullptr;
    for (int i = 0; i < body->childCount(); ++i)
        if (body->child(i)->compareTag("Husk")) last = body->child(i)->getComponent<eng::Renderer>();
    return *last;
}

// Looks at root objects alone and leaves out those already destroyed but still listed, so an
// effect that has ended is not counted.
int countNamed(eng::World& w, const std::string& name) {
    int n = 0;
    for (eng::Object* o : w.roots())
        n += o->name() == name && !o->destroyed() ? 1 : 0;
    return n;
}

// Edgar of one side at (4, 7) with his lives well out of reach, an enemy Vudoz beside him and a
// second enemy, a Farrell, a little further off: two attackers with different skins.
struct EdgarStage {
    // The enemies stand one row ahead of Edgar, which is row 6 for a red Edgar and row 8 for a
    // blue one. Vudoz is straight in front and Farrell diagonal, so both have him in reach. The
    // 5000 lives keep the ordinary hits from killing him.
    explicit EdgarStage(Side side = Side::Red) : own(side), enemySide(otherSide(side)) {
        body = st.placeAt(own, "Edgar", 4, 7);
        vudoz = st.placeAt(enemySide, "Vudoz", 4, own == Side::Red ? 6 : 8);
        farrell = st.placeAt(enemySide, "Farrell", 5, own == Side::Red ? 6 : 8);
        move = UnitStage::moveOf(body);
        e = move->getComponent<EdgarToy>();
        me = &UnitStage::unitOf(body);
        me->firstLives = me->lives = 5000;
    }
    std::string ownTag() const { return std::string(unitTag(own)); }
    void hit(eng::Object* by, int damage = 10) { me->attacked(damage, by); }
    // The hub's start of side s's turn: the other side's move phase ends, and s's turn begins.
    void turnStart(Side s) { tt::testing::turnStart(st, s); }
    // Whether an enemy's target scan from its tile finds Edgar.
    bool foundBy(eng::Object* enemy) {
        // Uses the enemy's own scan from the tile it stands on. The candidates are move objects,
        // so Edgar is looked up by his move object and not by his body.
        ChessPiece* chess = UnitStage::moveOf(enemy)->getComponent<ChessPiece>();
        auto c = chess->candidatesAround(chess->ownCell());
        return std::find(c.begin(), c.end(), move) != c.end();
    }
    eng::Color barColour() { return looks::color(move->findChild("Healthbar/Background")); }
    eng::Color healthColour() { return looks::color(move->findChild("Healthbar/Health")); }
    eng::Color fillColour() { return looks::color(me->healthColor.get()); }
    // The reference is tested first, so a sign destroyed with its body counts as not shown.
    bool signShown() { return e->JokerSign && e->JokerSign->activeSelf(); }

    UnitStage st;
    Side own, enemySide;
    eng::Object* body = nullptr;
    eng::Object* vudoz = nullptr;
    eng::Object* farrell = nullptr;
    eng::Object* move = nullptr;
    EdgarToy* e = nullptr;
    toy* me = nullptr;
};

// The stage is separate from the fixture so that the table tests can build a new one for each row,
// for either side.
struct Edgar : ::testing::Test, EdgarStage {
    void SetUp() override { ASSERT_TRUE(body && vudoz && farrell && e); }
};

TEST_F(Edgar, AnEnemyHitDressesHimInItsSkinAndHidesHim) {
    const std::string ownMesh = skin(body).mesh, ownCloth = skin(body).material().mainTexture;
    EXPECT_EQ(ownMesh, "Character/Edgar");
    EXPECT_EQ(ownCloth, "Character/BattleCloth/EdgarRed");
    ASSERT_FALSE(signShown());
    EXPECT_EQ(e->JokerSign->parent(), body);
    EXPECT_EQ(e->JokerSign->transform().localPosition, (eng::Vec3{0, 4.5f, 0}));
    EXPECT_EQ(e->JokerSign->transform().localScale, (eng::Vec3{5, 5, 5}));
    // He has to be found before the hit; otherwise the two failed scans after it would prove
    // nothing.
    ASSERT_TRUE(foundBy(vudoz));

    st.phase("blue", 2);
    hit(vudoz);
    eng::Renderer& r = skin(body);
    EXPECT_EQ(r.mesh, "Character/Vudoz");
    // The skin has two material slots, and with no status on him both take the attacker's cloth.
    ASSERT_GE(r.materials.size(), 2u);
    EXPECT_EQ(r.materials[0].mainTexture, "Character/BattleCloth/VudozBlue");
    EXPECT_EQ(r.materials[1].mainTexture, "Character/BattleCloth/VudozBlue");
    // This points at the attacker's live renderer, not at a copy.
    EXPECT_EQ(e->EnHusk.get(), &skin(vudoz));
    EXPECT_TRUE(signShown());
    // The "death" tag on the move object is what takes him out of the enemies' scans, though he is
    // alive.
    EXPECT_EQ(move->tag(), "death");
    EXPECT_FALSE(foundBy(vudoz));
    EXPECT_FALSE(foundBy(farrell));
    // These two flags stay switched for as long as the disguise lasts; its end sets them back.
    EXPECT_FALSE(me->react);
    EXPECT_TRUE(me->endTermAct);
    EXPECT_EQ(countNamed(st.world(), "JokerPuff(Clone)"), 1);
    EXPECT_EQ(eng::testkit::audioPlays(st.world(), e->EdgarPuffSound), 1);

    // A second hit, by another enemy, while disguised changes nothing.
    hit(farrell);
    EXPECT_EQ(skin(body).mesh, "Character/Vudoz");
    EXPECT_EQ(skin(body).material().mainTexture, "Character/BattleCloth/VudozBlue");
    EXPECT_EQ(countNamed(st.world(), "JokerPuff(Clone)"), 1);
    EXPECT_EQ(eng::testkit::audioPlays(st.world(), e->EdgarPuffSound), 1);
    // The count moves with turn starts, not with hits, so a second hit neither advances nor
    // prolongs the disguise. The lives still fall by 10 for each of the two hits.
    EXPECT_EQ(e->changeTurn, 0);
    EXPECT_EQ(me->lives, 5000 - 20); // hits still hurt

    // The puff goes by itself; the sign stays for the disguise.
    st.run(EdgarToy::kPuffSeconds + 0.2f);
    EXPECT_EQ(countNamed(st.world(), "JokerPuff(Clone)"), 0);
    EXPECT_TRUE(signShown());
}

// Tags of body and move object at each of the five turn starts after the hit.
struct SequenceCase {
    const char* name;
    Side edgar;
    Side hitDuring;               // whose turn it is when the hit lands
    std::array<bool, 5> ownTagAt; // own tile tag (else "death") at turn starts 1..5
};

// The tag depends on whose turn starts: his own side's gives him his own tag, the enemy's gives
// "death". A red Edgar hit in blue's phase meets starts red, blue, red, blue, red. Hit in his own
// turn, he meets blue, red, blue, red, blue, and the fifth still gives his own tag, because the
// disguise ends there.
TEST(EdgarSequence, TurnStartsRetagHimUntilTheFifthRestoresHim) {
    const SequenceCase cases[] = {
        {"red hit in blue's attack phase", Side::Red, Side::Blue, {true, false, true, false, true}},
        {"red hit during his own turn", Side::Red, Side::Red, {false, true, false, true, true}},
        {"blue hit in red's attack phase", Side::Blue, Side::Red, {true, false, true, false, true}},
        {"blue hit during his own turn", Side::Blue, Side::Blue, {false, true, false, true, true}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EdgarStage s(c.edgar);
        ASSERT_TRUE(s.e);
        const std::string ownMesh = skin(s.body).mesh;
        const eng::Material ownLook = skin(s.body).material();
        s.st.phase(std::string(sideWord(c.hitDuring)), 2);
        s.hit(s.vudoz);
        ASSERT_EQ(s.move->tag(), "death");
        // The first turn start after the hit belongs to the side that was not playing when it
        // landed.
        Side next = otherSide(c.hitDuring);
        for (int i = 0; i < 5; ++i, next = otherSide(next)) {
            SCOPED_TRACE("turn start " + std::to_string(i + 1));
            s.turnStart(next);
            const std::string want = c.ownTagAt[static_cast<size_t>(i)] ? s.ownTag() : "death";
            EXPECT_EQ(s.move->tag(), want);
            EXPECT_EQ(s.body->tag(), want);
            // He can be found whenever he has his own tag, even while he still wears the enemy's
            // skin: hiding depends on the tag, not on the look.
            EXPECT_EQ(s.foundBy(s.vudoz), want != "death");
            // Index 4 is the fifth turn start, the one that ends the disguise, so state and mesh
            // are expected to change back together there.
            EXPECT_EQ(s.e->disguised(), i < 4);
            EXPECT_EQ(skin(s.body).mesh, i < 4 ? "Character/Vudoz" : ownMesh);
        }
        EXPECT_EQ(s.e->changeTurn, 0);
        EXPECT_TRUE(s.me->react);
        EXPECT_FALSE(s.me->endTermAct);
        EXPECT_FALSE(s.signShown());
        EXPECT_EQ(skin(s.body).materials[0].mainTexture, ownLook.mainTexture);
        EXPECT_EQ(skin(s.body).materials[1].mainTexture, ownLook.mainTexture);
        EXPECT_EQ(countNamed(s.st.world(), "JokerPuff(Clone)"), 2); // start and end
        // Further turn starts leave him alone.
        s.turnStart(next);
        EXPECT_EQ(s.move->tag(), s.ownTag());
        EXPECT_EQ(s.e->changeTurn, 0);
    }
}

// The end has to leave nothing behind that blocks or shortens a second disguise: it takes the new
// attacker's skin and again lasts for four turn starts and ends at the fifth.
TEST_F(Edgar, AfterTheEndTheNextEnemyHitDisguisesHimAgain) {
    st.phase("blue", 2);
    hit(vudoz);
    for (Side s : {Side::Red, Side::Blue, Side::Red, Side::Blue, Side::Red})
        turnStart(s);
    ASSERT_FALSE(e->disguised());
    // The five turn starts have moved the match on, so the turn number is read from the hub.
    st.phase("blue", st.hub().state().turn);
    hit(farrell);
    EXPECT_TRUE(e->disguised());
    EXPECT_EQ(skin(body).mesh, "Character/Farrell");
    EXPECT_EQ(skin(body).material().mainTexture, "Character/BattleCloth/FarrellBlue");
    EXPECT_EQ(move->tag(), "death");
    EXPECT_TRUE(signShown());
    for (Side s : {Side::Red, Side::Blue, Side::Red, Side::Blue})
        turnStart(s);
    EXPECT_TRUE(e->disguised());
    turnStart(Side::Red);
    EXPECT_FALSE(e->disguised());
    EXPECT_EQ(skin(body).mesh, "Character/Edgar");
}

TEST_F(Edgar, HitsWithoutAnEnemyUnitBehindThemChangeNothing) {
    eng::Object* ally = st.placeAt(Side::Red, "Vudoz", 3, 7);
    ASSERT_NE(ally, nullptr);
    struct Row {
        const char* name;
        eng::Object* attacker;
    };
    const Row rows[] = {
        {"castle shot, fire or poison", nullptr},
        {"his own body", body},
        {"a unit of his own side", ally},
    };
    // Blue's phase is the one in which an enemy's hit disguises him, so when nothing happens
    // below, the attacker is the reason and not the phase.
    st.phase("blue", 2);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        hit(r.attacker);
        EXPECT_EQ(skin(body).mesh, "Character/Edgar");
        EXPECT_EQ(move->tag(), "redTile");
        EXPECT_TRUE(me->react);
        EXPECT_FALSE(me->endTermAct);
        EXPECT_FALSE(signShown());
        EXPECT_EQ(countNamed(st.world(), "JokerPuff(Clone)"), 0);
        EXPECT_EQ(healthColour(), kRedBar);
    }
    // The template switch keeps the disguise off for enemy units too.
    e->changeUp = true;
    hit(vudoz);
    EXPECT_FALSE(e->disguised());
    EXPECT_EQ(move->tag(), "redTile");
}

TEST_F(Edgar, AnAttackerWithoutSkinLeavesHisLookButStillDisguisesHim) {
    // Retagging the attacker's skin children leaves no "Husk" to copy from. His mesh and cloth
    // then stay, while the tag, the sign and the bar colour still change, so the disguise does not
    // depend on a skin being found.
    for (int i = 0; i < vudoz->childCount(); ++i)
        if (vudoz->child(i)->compareTag("Husk")) vudoz->child(i)->setTag("Untagged");
    st.phase("blue", 2);
    hit(vudoz);
    EXPECT_EQ(skin(body).mesh, "Character/Edgar");
    EXPECT_EQ(skin(body).material().mainTexture, "Character/BattleCloth/EdgarRed");
    EXPECT_TRUE(e->disguised());
    EXPECT_TRUE(signShown());
    EXPECT_EQ(move->tag(), "death");
    EXPECT_EQ(healthColour(), kBlueBar);
}

// A status tint takes over the second material slot. Putting on and ending the disguise may then
// write the first slot alone, or the player would lose sight of the status. The row without a tint
// shows the usual case, in which both slots change.
TEST_F(Edgar, AStatusTintKeepsTheSecondSlotAtStartAndEnd) {
    struct Row {
        const char* statue; // "" none
        const char* tint;
    };
    const Row rows[] = {
        {"", nullptr}, {"atbf", "Tint/AttackBuff"}, {"wnf", "Tint/WalkNerf"}, {"pos", "Tint/Poison"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.statue);
        // This stage is used instead of the fixture's, so that one row's status does not carry
        // over to the next.
        EdgarStage s;
        ASSERT_TRUE(s.e);
        if (*r.statue) s.body->getComponent<ToyEffect>()->affected(r.statue, 1);
        s.st.phase("blue", 2);
        s.hit(s.vudoz);
        // The reference stays good through the turn starts, since dressing changes the renderer's
        // mesh and materials and not the renderer itself.
        eng::Renderer& sk = skin(s.body);
        EXPECT_EQ(sk.materials[0].mainTexture, "Character/BattleCloth/VudozBlue");
        if (r.tint) {
            EXPECT_EQ(sk.materials[1].name, r.tint);
            // The tint is recognised by its material name; it has no texture, so a cloth texture
            // here would mean that the disguise had overwritten it.
            EXPECT_EQ(sk.materials[1].mainTexture, "");
        } else {
            EXPECT_EQ(sk.materials[1].mainTexture, "Character/BattleCloth/VudozBlue");
        }
        for (Side t : {Side::Red, Side::Blue, Side::Red, Side::Blue, Side::Red})
            s.turnStart(t);
        ASSERT_FALSE(s.e->disguised());
        EXPECT_EQ(sk.materials[0].mainTexture, "Character/BattleCloth/EdgarRed");
        if (r.tint)
            EXPECT_EQ(sk.materials[1].name, r.tint);
        else
            EXPECT_EQ(sk.materials[1].mainTexture, "Character/BattleCloth/EdgarRed");
    }
}

TEST_F(Edgar, InOneAttackPhaseOnlyTheFirstAttackerDisguisesHimTheOthersFindNoTarget) {
    auto& vudozMove = *UnitStage::moveOf(vudoz);
    // The probe is attached before the phase so that it would record an attack by Farrell.
    auto& farrellProbe = st.probe(farrell);
    tt::testing::attackPhase(st, "blue", 2, 4.f);
    // Just one attacker's damage is gone: Vudoz's hit disguises Edgar, and his "death" tag leaves
    // Farrell without a target.
    EXPECT_EQ(me->lives, 5000 - UnitStage::unitOf(vudoz).damage);
    EXPECT_EQ(skin(body).mesh, "Character/Vudoz");
    EXPECT_EQ(farrellProbe.saved.size(), 0u); // Farrell, second in the order, had no one to attack
    // A unit with nothing to attack still has to finish, or the phase would wait for it.
    EXPECT_TRUE(UnitStage::unitOf(farrell).attackFinish);
    EXPECT_EQ(vudozMove.tag(), "blueTile");
}

// Trace: two starts count to 2, two starts under the lock leave it at 2, the start as a tomb makes
// 3, and after the unlocking come 4 and then 5, which ends the disguise. The lock therefore
// lengthens the disguise by the starts it covers.
TEST_F(Edgar, WhileAttackLockedTheCountPauses) {
    st.phase("blue", 2);
    hit(vudoz);
    turnStart(Side::Red);
    turnStart(Side::Blue);
    ASSERT_EQ(e->changeTurn, 2);
    me->lockAttack = true;
    turnStart(Side::Red);
    turnStart(Side::Blue);
    EXPECT_EQ(e->changeTurn, 2);
    // The last counted start was blue's, which gave "death". Red's start under the lock would
    // otherwise have given him his own tag.
    EXPECT_EQ(move->tag(), "death"); // the tag of the last counted turn start stays
    me->tomb = true;                 // a tomb is counted, locked or not
    turnStart(Side::Red);
    EXPECT_EQ(e->changeTurn, 3);
    me->tomb = me->lockAttack = false;
    turnStart(Side::Blue);
    EXPECT_TRUE(e->disguised());
    turnStart(Side::Red);
    EXPECT_FALSE(e->disguised());
}

// The disguise reaches the health bar too: a red Edgar gets the blue bar and the cyan fill, a blue
// one the red bar and the yellow fill. Without it the bar would give him away.
TEST(EdgarColours, TheBarTakesTheAttackersSideAndHisOwnFillComesBack) {
    struct Row {
        Side edgar;
        eng::Color startBar, startFill, endBar, endFill;
    };
    const Row rows[] = {{Side::Red, kBlueBar, kCyanFill, kRedBar, kYellowFill},
                        {Side::Blue, kRedBar, kYellowFill, kBlueBar, kCyanFill}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(sideWord(r.edgar)));
        EdgarStage s(r.edgar);
        ASSERT_TRUE(s.e);
        EXPECT_EQ(s.barColour(), r.endBar); // placed with its side's bar
        s.st.phase(std::string(sideWord(s.enemySide)), 2);
        s.hit(s.vudoz);
        EXPECT_EQ(s.barColour(), r.startBar);
        EXPECT_EQ(s.healthColour(), r.startBar);
        EXPECT_EQ(s.fillColour(), r.startFill);
        // The hit fell in the enemy's phase, so the first of the five turn starts is his own
        // side's.
        Side t = r.edgar;
        for (int i = 0; i < 5; ++i, t = otherSide(t))
            s.turnStart(t);
        ASSERT_FALSE(s.e->disguised());
        EXPECT_EQ(s.barColour(), r.endBar);
        EXPECT_EQ(s.healthColour(), r.endBar);
        EXPECT_EQ(s.fillColour(), r.endFill);
    }
}

// The hit both disguises and kills him. The disguise must neither save him nor make him die a
// second time, and it has to stay on until the body is removed.
TEST_F(Edgar, ALethalHitLetsHimDieInDisguiseOnce) {
    auto& probe = st.probe(body);
    // References are kept because the objects are gone after the five seconds below; a reference
    // then reads as empty, where a plain pointer would dangle.
    eng::ObjectRef bodyRef = body->ref(), moveRef = move->ref(), sign = e->JokerSign;
    st.phase("blue", 2);
    const int attackTimes = st.attackTimes().calls;
    hit(vudoz, me->lives + 100);
    EXPECT_EQ(probe.deaths, 1);
    EXPECT_EQ(st.attackTimes().calls, attackTimes + 1);
    EXPECT_EQ(skin(body).mesh, "Character/Vudoz");
    EXPECT_TRUE(signShown());
    EXPECT_EQ(move->tag(), "death");
    // Turn starts while the death clip plays neither count nor undress him, nor make him a target.
    turnStart(Side::Red);
    EXPECT_EQ(move->tag(), "death");
    // A dying Edgar is not counted. Otherwise red's start would also have given him back his own
    // tag and made him a target again.
    EXPECT_EQ(e->changeTurn, 0);
    EXPECT_EQ(skin(body).mesh, "Character/Vudoz");
    hit(farrell); // hits on the dying unit change nothing either
    EXPECT_EQ(probe.deaths, 1);
    EXPECT_EQ(skin(body).mesh, "Character/Vudoz");
    st.run(5.f);
    EXPECT_FALSE(bodyRef);
    EXPECT_FALSE(moveRef);
    EXPECT_FALSE(sign);
    EXPECT_EQ(countNamed(st.world(), "JokerPuff(Clone)"), 0);
}

TEST_F(Edgar, EveryTargetScoresAlikeAndADestinationScoresHisDamage) {
    // The odd starting value shows that the score is written over the weight: a target gives 0 and
    // not 77. The destination below likewise replaces 77 with his damage instead of adding to it.
    me->weight = 77;
    move->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(vudoz)));
    EXPECT_EQ(me->weight, 0);
    move->send("checkWeight", eng::ObjectRef(st.castlePart(Side::Blue, 4, 1)));
    EXPECT_EQ(me->weight, 0);
    me->weight = 77;
    move->send("placeWeight", eng::ObjectRef(st.tile(4, 4)));
    EXPECT_EQ(me->weight, me->damage);
}

// Two effects share the tag and run side by side: the mark holds him until its third turn start,
// the disguise until its fifth. Neither may leave him locked or wrongly tagged when the other
// ends.
TEST_F(Edgar, ALightningMarkHoldingHimLetsHimMoveAgainWhateverTagTheDisguiseGaveHim) {
    ASSERT_TRUE(st.world().templates().has(kLightningMark));
    st.phase("red", 1);
    eng::Object* mark = st.world().instantiate(kLightningMark, {4, 0.6f, 7}, eng::Quat::identity());
    ASSERT_NE(mark, nullptr);
    // The side's tag is set before the mark is made active, so it is in place when the mark begins
    // to work. The mark stands on Edgar's own tile, (4, 7).
    mark->setTag("redTile");
    mark->setActive(true);
    st.run(0.1f);
    // While it takes hold, the mark gives him the tag "Respawn" and locks his movement. The hit
    // below then replaces that tag with "death".
    ASSERT_EQ(move->tag(), "Respawn");
    ASSERT_TRUE(me->lockMove);
    // Hit while held: disguised; the turn starts retag him, and the mark, which tagged him once when it
    // took hold, leaves their tags as they are.
    st.phase("blue", 1);
    hit(vudoz);
    EXPECT_EQ(move->tag(), "death");
    turnStart(Side::Red);
    st.run(0.1f);
    EXPECT_EQ(move->tag(), "redTile");
    // He has his own tag back, but the lock is the mark's and has to outlast the retagging.
    EXPECT_TRUE(me->lockMove);
    turnStart(Side::Blue);
    st.run(0.1f);
    EXPECT_EQ(move->tag(), "death");
    turnStart(Side::Red); // the mark's third turn: it lets go while the disguise says "death" or own tag
    st.run(0.1f);
    // The mark is gone after its third start and the lock with it, while the disguise is at three
    // of five and goes on by itself.
    EXPECT_EQ(countNamed(st.world(), "LightningMark(Clone)"), 0);
    EXPECT_EQ(move->tag(), "redTile");
    EXPECT_FALSE(me->lockMove);
    turnStart(Side::Blue);
    EXPECT_EQ(move->tag(), "death");
    turnStart(Side::Red);
    EXPECT_FALSE(e->disguised());
    EXPECT_EQ(move->tag(), "redTile");
    EXPECT_FALSE(me->lockMove);
}

// Two clients in one room: Edgar on each side stands before an enemy Vudoz whose only target he is.
struct RelayedEdgar : ::testing::Test {
    // Edgar and Vudoz fill slots 0 and 1, which the test picks by number. Both clients play this
    // same deck.
    static tt::testing::DeckSpec deck() {
        tt::testing::DeckSpec d;
        d.slots = {{"Edgar", 1, 1},   {"Vudoz", 1, 1},  {"Adam", 1, 1}, {"Charlie", 1, 1},
                   {"Farrell", 1, 1}, {"Walter", 1, 1}, {"Eve", 1, 1},  {"Sabrina", 1, 1}};
        return d;
    }
    tt::testing::TwoClientMatch m{deck(), deck()};

    // What a client shows of each unit: name, the tags of move object and body, and the skin's mesh.
    static std::vector<std::string> looksOf(tt::testing::MatchClient& c) {
        std::vector<std::string> out;
        for (Side s : {Side::Red, Side::Blue})
            for (int i = 0; i < c.hub().team(s)->childCount(); ++i) {
                eng::Object* body = c.hub().team(s)->child(i);
                eng::Object* move = UnitStage::moveOf(body);
                // Units being removed, or without a move object, have no tags to compare and are
                // skipped.
                if (body->destroyed() || !move) continue;
                out.push_back(body->name() + " " + move->tag() + " " + body->tag() + " " + skin(body).mesh);
            }
        // Sorted, so that two clients listing the same units in a different order still compare
        // equal.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Compares the boards and then the looks, so that a disguise differing in tag or skin alone is
    // caught as well. The text names the moment at which the clients parted.
    void expectSame(const std::string& when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
        EXPECT_EQ(looksOf(m.red()), looksOf(m.blue())) << when;
    }
    // Finds him by his component, whatever he looks like. It returns a reference, so it throws
    // when a side has no Edgar.
    EdgarToy& edgarOf(tt::testing::MatchClient& c, Side s) {
        for (int i = 0; i < c.hub().team(s)->childCount(); ++i)
            if (auto* e = UnitStage::moveOf(c.hub().team(s)->child(i))->getComponent<EdgarToy>()) return *e;
        throw std::runtime_error("no Edgar");
    }
};

TEST_F(RelayedEdgar, BothEdgarsAreDisguisedAndRestoredAlikeOnBothClients) {
    m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    m.red().hub().StartGame();
    m.frames(3);
    // Edgar (slot 0) and Vudoz (slot 1) of each side on its own half.
    const int homeRow[2] = {11, 3};
    for (int slot = 0; slot < 2; ++slot)
        for (Side s : {Side::Red, Side::Blue}) {
            // Selects the unit by deck slot, then places it by a tap: Edgar goes to column 2 and
            // Vudoz to column 3, on row 11 for red and row 3 for blue.
            m.client(s).hub().changeStatue(slot);
            m.tap(s, 2 + slot, homeRow[s == Side::Red ? 0 : 1]);
        }
    ASSERT_EQ(tt::testing::snapshot(m.red().hub()).size(), 4u)
        << tt::testing::describe(tt::testing::snapshot(m.red().hub()));
    ASSERT_TRUE(m.untilBoth("red", 60));
    // The first pair of numbers is the tile from the placing above, the second the new one. Red
    // Edgar at (6, 7) faces blue Vudoz at (6, 6), and blue Edgar at (1, 6) faces red Vudoz at (1,
    // 7). The pairs are five columns apart, so they do not mix.
    m.standAlike(2, 11, 6, 7); // red Edgar
    m.standAlike(3, 11, 1, 7); // red Vudoz
    m.standAlike(2, 3, 1, 6);  // blue Edgar
    m.standAlike(3, 3, 6, 6);  // blue Vudoz
    m.frames(2);
    expectSame("front lines");

    // Red's attack: red Vudoz hits blue Edgar. Blue's: blue Vudoz hits red Edgar.
    ASSERT_TRUE(m.endTurn(Side::Red));
    expectSame("after red's first attack phase");
    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()}) {
        EXPECT_TRUE(edgarOf(*c, Side::Blue).disguised());
        EXPECT_FALSE(edgarOf(*c, Side::Red).disguised());
    }
    ASSERT_TRUE(m.endTurn(Side::Blue));
    expectSame("after blue's first attack phase");
    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()}) {
        EXPECT_TRUE(edgarOf(*c, Side::Red).disguised());
        // Blue's Edgar was hit one phase earlier and has seen blue's and red's turn starts, so he
        // is at 2. Red's Edgar was hit in the phase just ended and has seen red's start alone.
        EXPECT_EQ(edgarOf(*c, Side::Red).changeTurn, 1);
        EXPECT_EQ(edgarOf(*c, Side::Blue).changeTurn, 2);
    }
    ASSERT_TRUE(m.endTurn(Side::Red));
    expectSame("after red's second attack phase");
    ASSERT_TRUE(m.endTurn(Side::Blue));
    expectSame("after blue's second attack phase");
    // Blue's fifth turn start since his hit is his own side's: he is back and a target again.
    ASSERT_TRUE(m.endTurn(Side::Red));
    expectSame("after red's third attack phase");
    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()}) {
        EdgarToy& blue = edgarOf(*c, Side::Blue);
        EXPECT_FALSE(blue.disguised());
        EXPECT_EQ(skin(blue.toy.get()).mesh, "Character/Edgar");
        EXPECT_EQ(blue.object().tag(), "blueTile");
        // Red's Edgar is one turn start behind, at four, so he is still disguised here and comes
        // back after blue's next phase.
        EXPECT_TRUE(edgarOf(*c, Side::Red).disguised());
    }
    ASSERT_TRUE(m.endTurn(Side::Blue));
    expectSame("after blue's third attack phase");
    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()}) {
        EdgarToy& red = edgarOf(*c, Side::Red);
        EXPECT_FALSE(red.disguised());
        EXPECT_EQ(skin(red.toy.get()).mesh, "Character/Edgar");
        EXPECT_EQ(red.object().tag(), "redTile");
    }
    // Equal boards are not enough: a log entry containing "dropped" on either client fails the
    // test too.
    for (auto* c : {&m.red(), &m.blue()})
        for (const auto& e : c->world().log().entries())
            EXPECT_EQ(e.message.find("dropped"), std::string::npos) << e.message;
}

} // namespace
