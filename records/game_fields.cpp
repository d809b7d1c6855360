/*
 * Maps names, letters and slot numbers known only at run time to members of GameSd. Constant
 * tables hold pointers to members, not values, so one row serves any record and is applied with .*
 * to the one at hand. The toy and timed-toy lookups share one linear search, the race lookup has
 * its own short loop, and the deck slots are handed out whole to be indexed. The returned rows and
 * spans point into static tables, so they stay valid for the life of the program.
 */
#include "records/game_fields.h"

#include <algorithm>

namespace Vaultmere {

namespace {

using G = GameSd;

// Lookup goes by name, so a row's place matters only to code that walks toyFieldTable. The order
// is not strictly alphabetical (Davod follows Farrell), so a binary search would miss rows. The
// four pointers of a row share one type and the compiler cannot notice two swapped ones: keep them
// as level, co, ra, qt.
constexpr ToyFields kToys[] = {
    {"Adam", &G::AdamLevel, &G::AdamCo, &G::AdamRa, &G::AdamQt},
    {"Baba", &G::BabaLevel, &G::BabaCo, &G::BabaRa, &G::BabaQt},
    {"Baxter", &G::BaxterLevel, &G::BaxterCo, &G::BaxterRa, &G::BaxterQt},
    {"Bianca", &G::BiancaLevel, &G::BiancaCo, &G::BiancaRa, &G::BiancaQt},
    {"Charlie", &G::CharlieLevel, &G::CharlieCo, &G::CharlieRa, &G::CharlieQt},
    {"Dino", &G::DinoLevel, &G::DinoCo, &G::DinoRa, &G::DinoQt},
    {"Edgar", &G::EdgarLevel, &G::EdgarCo, &G::EdgarRa, &G::EdgarQt},
    {"Esteban", &G::EstebanLevel, &G::EstebanCo, &G::EstebanRa, &G::EstebanQt},
    {"Eve", &G::EveLevel, &G::EveCo, &G::EveRa, &G::EveQt},
    {"Farrell", &G::FarrellLevel, &G::FarrellCo, &G::FarrellRa, &G::FarrellQt},
    {"Davod", &G::DavodLevel, &G::DavodCo, &G::DavodRa, &G::DavodQt},
    {"Gili", &G::GiliLevel, &G::GiliCo, &G::GiliRa, &G::GiliQt},
    {"Vudoz", &G::VudozLevel, &G::VudozCo, &G::VudozRa, &G::VudozQt},
    {"Grace", &G::GraceLevel, &G::GraceCo, &G::GraceRa, &G::GraceQt},
    {"Hunter", &G::HunterLevel, &G::HunterCo, &G::HunterRa, &G::HunterQt},
    {"James", &G::JamesLevel, &G::JamesCo, &G::JamesRa, &G::JamesQt},
    {"Jefferson", &G::JeffersonLevel, &G::JeffersonCo, &G::JeffersonRa, &G::JeffersonQt},
    {"Jerome", &G::JeromeLevel, &G::JeromeCo, &G::JeromeRa, &G::JeromeQt},
    {"Justin", &G::JustinLevel, &G::JustinCo, &G::JustinRa, &G::JustinQt},
    {"Mattew", &G::MattewLevel, &G::MattewCo, &G::MattewRa, &G::MattewQt},
    {"Murphy", &G::MurphyLevel, &G::MurphyCo, &G::MurphyRa, &G::MurphyQt},
    {"Neal", &G::NealLevel, &G::NealCo, &G::NealRa, &G::NealQt},
    {"Nero", &G::NeroLevel, &G::NeroCo, &G::NeroRa, &G::NeroQt},
    {"Poco", &G::PocoLevel, &G::PocoCo, &G::PocoRa, &G::PocoQt},
    {"Rania", &G::RaniaLevel, &G::RaniaCo, &G::RaniaRa, &G::RaniaQt},
    {"Rex", &G::RexLevel, &G::RexCo, &G::RexRa, &G::RexQt},
    {"Rudolph", &G::RudolphLevel, &G::RudolphCo, &G::RudolphRa, &G::RudolphQt},
    {"Rudy", &G::RudyLevel, &G::RudyCo, &G::RudyRa, &G::RudyQt},
    {"Ryan", &G::RyanLevel, &G::RyanCo, &G::RyanRa, &G::RyanQt},
    {"Sabrina", &G::SabrinaLevel, &G::SabrinaCo, &G::SabrinaRa, &G::SabrinaQt},
    {"Tailor", &G::TailorLevel, &G::TailorCo, &G::TailorRa, &G::TailorQt},
    {"Umberto", &G::UmbertoLevel, &G::UmbertoCo, &G::UmbertoRa, &G::UmbertoQt},
    {"Vincent", &G::VincentLevel, &G::VincentCo, &G::VincentRa, &G::VincentQt},
    {"Waldo", &G::WaldoLevel, &G::WaldoCo, &G::WaldoRa, &G::WaldoQt},
    {"Wallace", &G::WallaceLevel, &G::WallaceCo, &G::WallaceRa, &G::WallaceQt},
    {"Walter", &G::WalterLevel, &G::WalterCo, &G::WalterRa, &G::WalterQt},
    {"Yaro", &G::YaroLevel, &G::YaroCo, &G::YaroRa, &G::YaroQt},
    {"Zaza", &G::ZazaLevel, &G::ZazaCo, &G::ZazaRa, &G::ZazaQt},
    {"Zeki", &G::ZekiLevel, &G::ZekiCo, &G::ZekiRa, &G::ZekiQt},
};

// The pieces stand in number order, with an index one less than the number in the name: pieces[4]
// of 'g' is gCastle5. Letters must stay unique, since the first match is taken.
constexpr RaceFields kRaces[] = {
    {'h',
     &G::HumanLv,
     &G::HumanCT,
     {&G::hCastle1, &G::hCastle2, &G::hCastle3, &G::hCastle4, &G::hCastle5, &G::hCastle6, &G::hCastle7,
      &G::hCastle8, &G::hCastle9}},
    {'e',
     &G::ElfLv,
     &G::ElfCT,
     {&G::eCastle1, &G::eCastle2, &G::eCastle3, &G::eCastle4, &G::eCastle5, &G::eCastle6, &G::eCastle7,
      &G::eCastle8, &G::eCastle9}},
    {'g',
     &G::GoblinLv,
     &G::GoblinCT,
     {&G::gCastle1, &G::gCastle2, &G::gCastle3, &G::gCastle4, &G::gCastle5, &G::gCastle6, &G::gCastle7,
      &G::gCastle8, &G::gCastle9}},
    {'u',
     &G::UndeadLv,
     &G::UndeadCT,
     {&G::uCastle1, &G::uCastle2, &G::uCastle3, &G::uCastle4, &G::uCastle5, &G::uCastle6, &G::uCastle7,
      &G::uCastle8, &G::uCastle9}},
};

// Index 0 is the first slot and index 7 the eighth. A ninth row would not compile, but if
// kDeckSlots grew without a new row, the added entries would hold null member pointers.
constexpr std::array<DeckSlotFields, kDeckSlots> kSlots = {{
    {&G::firstSlot, &G::firstLV, &G::firstCO, &G::firstTag},
    {&G::secondSlot, &G::secondLV, &G::secondCO, &G::secondTag},
    {&G::thirdSlot, &G::thirdLV, &G::thirdCO, &G::thirdTag},
    {&G::fourthSlot, &G::fourthLV, &G::fourthCO, &G::fourthTag},
    {&G::fifthSlot, &G::fifthLV, &G::fifthCO, &G::fifthTag},
    {&G::sixthSlot, &G::sixthLV, &G::sixthCO, &G::sixthTag},
    {&G::seventhSlot, &G::seventhLV, &G::seventhCO, &G::seventhTag},
    {&G::eighthSlot, &G::eighthLV, &G::eighthCO, &G::eighthTag},
}};

// Zeki has a ZekiTime/ZekiEvl pair too, but it is never filled: he is only ever sold for good.
constexpr TimedToyFields kTimed[] = {
    {"Grace", &G::GraceTime, &G::GraceEvl},
    {"Bianca", &G::BiancaTime, &G::BiancaEvl},
    {"Edgar", &G::EdgarTime, &G::EdgarEvl},
    {"Waldo", &G::WaldoTime, &G::WaldoEvl},
    {"Rex", &G::RexTime, &G::RexEvl},
    {"Umberto", &G::UmbertoTime, &G::UmbertoEvl},
    {"Sabrina", &G::SabrinaTime, &G::SabrinaEvl},
    {"Murphy", &G::MurphyTime, &G::MurphyEvl},
};

// Works for any row type with a toy member, and N is deduced from the array, so no length is
// passed. An unknown or empty name reaches the end and gives nullptr.
template <class Row, std::size_t N> const Row* byToy(const Row (&rows)[N], std::string_view toy) {
    const auto it =
        std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) { return r.toy == toy; });
    return it == std::end(rows) ? nullptr : &*it;
}

} // namespace

std::span<const ToyFields> toyFieldTable() {
    return kToys;
}

const ToyFields* toyFields(std::string_view toy) {
    return byToy(kToys, toy);
}

std::optional<Int> toyCounter(const GameSd& g, std::string_view toy, ToyCounter which) {
    const ToyFields* t = toyFields(toy);
    if (!t) return std::nullopt;
    // Two steps: which picks a column of the row, itself a pointer to a member, and that is then
    // applied to g. With "Adam" and &ToyFields::co the inner part gives &GameSd::AdamCo, and the
    // result is g.AdamCo.
    return g.*(t->*which);
}

const RaceFields* raceFields(char letter) {
    for (const RaceFields& r : kRaces)
        if (r.letter == letter) return &r;
    return nullptr;
}

// The length is part of the span's type, so callers know it at compile time.
std::span<const DeckSlotFields, kDeckSlots> deckSlotFields() {
    return kSlots;
}

std::span<const TimedToyFields> timedToyFieldTable() {
    return kTimed;
}

const TimedToyFields* timedToyFields(std::string_view toy) {
    return byToy(kTimed, toy);
}

} // namespace Vaultmere
