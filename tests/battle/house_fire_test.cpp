// Houses (hits, collapse, removal, colours) and burning tiles (four burns, then out).
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// The object is the prefab's "live" child, which carries the hub and hangs under the tile; the
// figure stays under the prefab's root. These are plain pointers, so a test that outlives the
// collapse needs an ObjectRef instead.
struct HouseOnTile {
    eng::Object* object;
    HouseHub* hub;
    eng::Object* figure;
};

// Puts a house on a tile by moving only the "live" child there, as its first child. Parent, tag
// and lives are set before the two setActive calls, so code run by that activation finds them in
// place. The tag decides the house's side, and firstLives is set together with lives because the
// bar shows their ratio.
HouseOnTile raise(UnitStage& st, int x, int z, const char* tag, int lives) {
    eng::Object* house = st.world().instantiate(
        "Load/AdamHouse", {static_cast<float>(x), 0, static_cast<float>(z)}, eng::Quat::identity());
    eng::Object* live = house->findChild("live");
    live->setParent(st.tile(x, z), true);
    live->setAsFirstSibling();
    live->setTag(tag);
    HouseHub* h = live->getComponent<HouseHub>();
    h->firstLives = h->lives = lives;
    live->setActive(true);
    house->setActive(true);
    return {live, h, house->findChild("figure")};
}

TEST(House, HitsLowerItsLivesAndTheBarFollows) {
    UnitStage st;
    HouseOnTile h = raise(st, 3, 5, "blueHouse", 499);
    h.hub->attacked(100);
    EXPECT_EQ(h.hub->lives, 399);
    EXPECT_FLOAT_EQ(h.hub->livePer, 399.f / 499.f);
    // The ratio changes within the hit itself, 399 / 499 or about 0.8, but the drawn bar gets two
    // seconds to reach it and is compared with a tolerance.
    st.run(2.f);
    EXPECT_NEAR(looks::fill(h.hub->healthLive.get()), 399.f / 499.f, 0.02f);
    EXPECT_EQ(looks::color(h.hub->healthLive.get()), eng::Color::rgb8(0, 182, 238));
    EXPECT_EQ(looks::color(h.object->findChild("Healthbar/Health")), eng::Color::rgb8(79, 85, 126));
}

TEST(House, AHitOfItsLivesBringsItDownAndFreesTheTileAtOnce) {
    UnitStage st;
    HouseOnTile h = raise(st, 3, 5, "redHouse", 499);
    // An inactive template: the collapse spawns a copy of it, and the search for "closeFx(Clone)"
    // cannot match the template's own name.
    eng::Object& effect = st.world().createObject("closeFx", nullptr, false);
    h.hub->closeEffect = effect;
    // ObjectRefs turn false once their object is destroyed, which the plain pointers in h cannot
    // tell.
    eng::ObjectRef house = h.object, figure = h.figure;
    h.hub->attacked(499);
    EXPECT_TRUE(h.hub->collapsed());
    EXPECT_EQ(h.hub->lives, 0);
    // No tick has run since the hit, so the tile has to be freed inside attacked itself, long
    // before the house object goes.
    EXPECT_EQ(st.tile(3, 5)->childCount(), 0);
    h.hub->attacked(10); // down already: nothing more
    EXPECT_EQ(h.hub->lives, 0);
    st.run(0.6f);
    EXPECT_NE(st.world().find("closeFx(Clone)"), nullptr);
    EXPECT_TRUE(house);
    // The object outlives its collapse while the effect plays: it still exists at 0.6 s, and by
    // 4.2 s both it and its figure are gone.
    st.run(3.6f);
    EXPECT_FALSE(house);
    EXPECT_FALSE(figure);
}

TEST(House, TheBarFacesThePlayerWatching) {
    UnitStage red;
    HouseOnTile a = raise(red, 2, 2, "redHouse", 10);
    UnitStage blue;
    // Both houses have the same tag and tile, so the watching player is the only difference. It is
    // set before raise because the angle is read without another tick.
    blue.hub().wPlayer = kHubBlue;
    HouseOnTile b = raise(blue, 2, 2, "redHouse", 10);
    float ya = a.object->transform().localEulerAngles().y;
    float yb = b.object->transform().localEulerAngles().y;
    // Adding 360 before fmod keeps the difference from going negative: 0 - 180 becomes 180, the
    // same as 180 - 0.
    EXPECT_NEAR(std::fmod(yb - ya + 360.f, 360.f), 180.f, 0.5f);
}

// A fire of red's on tile 3,6: its targets are blue's team and blue's castle. It is built inactive
// and switched on once its fields are filled in, and it hangs under EndTermAct because turnStart
// reaches only that object's children.
class Fire : public ::testing::Test {
  protected:
    void SetUp() override {
        fire = &st.world().createObject("fire", st.hub().EndTermAct.get(), false);
        fire->transform().setPosition({3, 0, 6});
        st.world().createObject("FireField", fire);
        st.world().createObject("FireFieldEnd", fire, false);
        auto& remover = fire->addComponent<RealTimeDestroy>();
        remover.time = 0.5f;
        // The half-second removal stays switched off while the fire burns; it is needed only after
        // the last burn.
        remover.setEnabled(false);
        f = &fire->addComponent<FireTile>();
        f->damage = 7;
        f->attackPot = st.hub().team(Side::Blue);
        f->CastleHub = &st.castle(Side::Blue);
        fire->setActive(true);
    }
    // What a turn start does to the fire: the hub sends "endTermAct" to each child of "EndTermAct".
    void turnStart() {
        eng::Object* pot = st.hub().EndTermAct.get();
        for (int i = 0; i < pot->childCount(); ++i)
            pot->child(i)->send("endTermAct");
    }

    UnitStage st;
    eng::Object* fire = nullptr;
    FireTile* f = nullptr;
};

TEST_F(Fire, BurnsAnEnemyAtFourTurnStartsThenDiesOut) {
    eng::Object* enemy = st.place(Side::Blue, "Baba", 3, 6);
    toy& e = UnitStage::unitOf(enemy);
    const int lives = e.lives;
    for (int i = 1; i <= 4; ++i) {
        turnStart();
        EXPECT_EQ(e.lives, lives - 7 * i) << i;
    }
    eng::ObjectRef ref = fire;
    // The fifth turn start burns nothing, so the loss stays at 4 x 7 = 28. It swaps the burning
    // field for the ending one, and the object is gone within the next second.
    turnStart();
    EXPECT_EQ(e.lives, lives - 28);
    EXPECT_TRUE(fire->findChild("FireFieldEnd")->activeSelf());
    EXPECT_FALSE(fire->findChild("FireField")->activeSelf());
    st.run(1.f);
    EXPECT_FALSE(ref);
}

TEST_F(Fire, NeverBurnsItsOwnSideButBurnsHousesAndTheGivenCastle) {
    eng::Object* own = st.placeAt(Side::Red, "Adam", 3, 6);
    toy& o = UnitStage::unitOf(own);
    const int lives = o.lives;
    turnStart();
    EXPECT_EQ(o.lives, lives);
    // A turn start counts towards the fire's life even when nothing was burned.
    EXPECT_EQ(f->term, 1);

    st.world().destroy(*own);
    st.world().step();
    // This house carries the fire's own side's tag and still loses 7, 50 to 43: unlike units,
    // houses are not spared by side.
    HouseOnTile h = raise(st, 3, 6, "redHouse", 50);
    turnStart();
    EXPECT_EQ(h.hub->lives, 43);

    // Takes the house off the tile so that the castle part is what the fire finds there. This is
    // the third turn start, still within the four that burn.
    h.object->setParent(nullptr);
    st.castlePart(Side::Blue, 3, 6);
    const int castleLives = st.castle(Side::Blue).lives;
    turnStart();
    EXPECT_EQ(st.castle(Side::Blue).lives, castleLives - 7);
}

} // namespace
