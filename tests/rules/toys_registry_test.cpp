// Every toy with an ability of its own finds it by name, however the rules were linked.
#include "rules/ability.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace tt {
namespace {

TEST(ToyAbilities, EveryToyWithAnAbilityFindsItsOwn) {
    // Vudoz is the template walker and has none; every other toy changes something.
    const char* toys[] = {"Adam",    "Baba",      "Baxter",  "Bianca",  "Charlie", "Dino",    "Edgar",
                          "Esteban", "Eve",       "Farrell", "Davod",   "Gili",    "Grace",   "Hunter",
                          "James",   "Jefferson", "Jerome",  "Justin",  "Mattew",  "Murphy",  "Neal",
                          "Nero",    "Poco",      "Rania",   "Rex",     "Rudolph", "Rudy",    "Ryan",
                          "Sabrina", "Tailor",    "Umberto", "Vincent", "Waldo",   "Wallace", "Walter",
                          "Yaro",    "Zaza",      "Zeki"};
    for (const char* toy : toys) {
        SCOPED_TRACE(toy);
        const Ability& a = abilityOf(toy);
        EXPECT_NE(typeid(a), typeid(WalkerAbility));
        EXPECT_NE(typeid(a), typeid(SliderAbility));
    }
    EXPECT_EQ(typeid(abilityOf("Vudoz")), typeid(WalkerAbility));
}

} // namespace
} // namespace tt
