// The deck panel driven by real drags through the pointer: roster cards held and dragged onto deck
// cells, deck pictures dragged between cells, each sequence checked against the deck saved in
// "gameData"; the saved deck shown again by the next lobby's panel; a missing deck given back.
#include <gtest/gtest.h>

#include <map>

#include "cards/deck_editor.h"
#include "cards/toy_bench.h"
#include "engine/testing.h"
#include "lobby/deck_rules.h"
#include "lobby/deck_screens.h"

namespace {

using toybench::Bench;

// Grades in the bench follow the chart row: Adam, Edgar, Vudoz, Justin, Rania pawns; Baba, Esteban rooks;
// Dino, Gili kings; Charlie, Davod queens; Eve a bishop.
Vaultmere::GameSd account() {
    Vaultmere::GameSd g = toybench::newAccount();
    for (const char* t : {"Dino", "Gili", "Charlie", "Edgar", "Rania"})
        Vaultmere::setInt(g, std::string(t) + "Co", 1);
    g.GiliLevel = 5;
    const char* names[] = {"Adam", "Edgar", "Vudoz", "Justin", "Baba", "Esteban", "Dino", "Charlie"};
    const char* tags[] = {"pawn", "pawn", "pawn", "pawn", "rook", "rook", "king", "queen"};
    int k = 0;
    for (const char* w : {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"}) {
        Vaultmere::setText(g, std::string(w) + "Slot", names[k]);
        Vaultmere::setText(g, std::string(w) + "Tag", tags[k]);
        Vaultmere::setInt(g, std::string(w) + "CO", 2);
        Vaultmere::setInt(g, std::string(w) + "LV", 1);
        ++k;
    }
    return g;
}

std::vector<std::string> savedNames(const Vaultmere::GameSd& g) {
    return {g.firstSlot, g.secondSlot, g.thirdSlot,   g.fourthSlot,
            g.fifthSlot, g.sixthSlot,  g.seventhSlot, g.eighthSlot};
}

std::vector<std::string> savedTags(const Vaultmere::GameSd& g) {
    return {g.firstTag, g.secondTag, g.thirdTag,   g.fourthTag,
            g.fifthTag, g.sixthTag,  g.seventhTag, g.eighthTag};
}

// The tag a saved slot must carry: its toy's grade in the bench's chart; an empty slot none.
std::string gradeInBench(const std::string& toy) {
    static const std::map<std::string, std::string> grades = {
        {"Adam", "pawn"},  {"Edgar", "pawn"},    {"Vudoz", "pawn"},   {"Justin", "pawn"},
        {"Rania", "pawn"}, {"Baba", "rook"},     {"Esteban", "rook"}, {"Dino", "king"},
        {"Gili", "king"},  {"Charlie", "queen"}, {"Davod", "queen"},  {"Eve", "bishop"}};
    if (toy.empty()) return "";
    auto it = grades.find(toy);
    return it == grades.end() ? "?" : it->second;
}

struct Drag {
    const char* from; // a toy's roster card, or "slot:<k>" for deck cell k (1-based)
    int to;           // deck cell, 1-based
};

struct Sequence {
    const char* what;
    std::vector<Drag> drags;
    std::vector<std::string> saved;
    const char* board; // the warning the last drag opened, or nullptr
};

class DeckByDrags : public ::testing::TestWithParam<Sequence> {
  protected:
    void SetUp() override {
        tt::registerDeckScreens(world); // the deck's warning boards
        bench.prepare(account());
        bench.open();
        box = bench.panel->findChild(tt::kDeckBoxName);
        ASSERT_TRUE(box);
        box->send("FirstPanel");
        world.step();
    }
    eng::Vec2 centreOf(const eng::Object& o) const { return eng::screenRectOf(o).center(); }
    // A warning left open covers the panel: the player closes it first.
    void closeWarnings() {
        for (ui::InfoOuter* io : world.findComponents<ui::InfoOuter>())
            if (eng::Object* board = io->warningBoard.get())
                if (eng::Object* close = board->findChild("Close"); close && close->activeInHierarchy())
                    eng::testkit::tapScreen(world, centreOf(*close));
        world.runFor(1, 1.f / 60);
    }
    void drag(const Drag& d) {
        closeWarnings();
        const std::string from = d.from;
        eng::Object* to = box->findChild("Slot/" + cellWord(d.to));
        ASSERT_TRUE(to);
        if (from.starts_with("slot:")) {
            eng::Object* src = box->findChild("Slot/" + cellWord(std::stoi(from.substr(5))));
            eng::testkit::dragScreen(world, centreOf(*src), centreOf(*to));
        } else {
            eng::Object& card = bench.card(from);
            eng::testkit::dragScreen(world, centreOf(card), centreOf(*to), 0.5f);
        }
        world.step();
    }
    static std::string cellWord(int k) {
        static const char* w[] = {"first", "second", "third",   "fourth",
                                  "fifth", "sixth",  "seventh", "eighth"};
        return std::string(w[k - 1]) + "Slot";
    }
    std::string openBoard() {
        std::string last;
        for (ui::InfoOuter* io : world.findComponents<ui::InfoOuter>())
            last = io->LoadLine;
        return last;
    }

    eng::World world;
    Bench bench{world};
    eng::Object* box = nullptr;
};

TEST_P(DeckByDrags, SaveWhatTheRulesAllow) {
    const Sequence& s = GetParam();
    for (const Drag& d : s.drags)
        ASSERT_NO_FATAL_FAILURE(drag(d));
    EXPECT_EQ(savedNames(bench.file()), s.saved);
    // Each slot's tag moves with its toy, and an emptied slot keeps no tag behind.
    std::vector<std::string> tags;
    for (const std::string& toy : s.saved)
        tags.push_back(gradeInBench(toy));
    EXPECT_EQ(savedTags(bench.file()), tags);
    EXPECT_EQ(openBoard(), s.board ? s.board : "");
    EXPECT_FALSE(world.find("Icon")) << "the drag icon is gone after the drop";
    // What the panel shows is what was saved.
    const auto& shown = box->getComponent<tt::MemoryToy>()->shown();
    for (int k = 0; k < tt::kDeckSize; ++k) {
        EXPECT_EQ(shown[k].name, s.saved[k]);
        eng::Object* picture = box->findChild("Slot/" + cellWord(k + 1))->child(1);
        EXPECT_EQ(picture->name(), s.saved[k]);
    }
}

const std::vector<std::string> kStart = {"Adam", "Edgar",   "Vudoz", "Justin",
                                         "Baba", "Esteban", "Dino",  "Charlie"};

INSTANTIATE_TEST_SUITE_P(
    Sequences, DeckByDrags,
    ::testing::Values(Sequence{"a pawn from the roster",
                               {{"Rania", 2}},
                               {"Adam", "Rania", "Vudoz", "Justin", "Baba", "Esteban", "Dino", "Charlie"},
                               nullptr},
                      Sequence{"a toy already in the deck", {{"Vudoz", 6}}, kStart, tt::kOverlapToyBoard},
                      Sequence{"a king onto a basic slot", {{"Gili", 1}}, kStart, tt::kOnlyPawnBoard},
                      Sequence{"a second king empties the first",
                               {{"Gili", 5}},
                               {"Adam", "Edgar", "Vudoz", "Justin", "Gili", "Esteban", "", "Charlie"},
                               tt::kOnlyOneKingBoard},
                      Sequence{"a second queen empties the first",
                               {{"Davod", 6}},
                               {"Adam", "Edgar", "Vudoz", "Justin", "Baba", "Davod", "Dino", ""},
                               tt::kOnlyOneQueenBoard},
                      Sequence{"deck pictures swap",
                               {{"slot:1", 3}},
                               {"Vudoz", "Edgar", "Adam", "Justin", "Baba", "Esteban", "Dino", "Charlie"},
                               nullptr},
                      Sequence{
                          "a king swapped onto a basic slot", {{"slot:7", 2}}, kStart, tt::kOnlyPawnBoard},
                      Sequence{"a king and a rook swap special slots, their tags with them",
                               {{"slot:7", 5}},
                               {"Adam", "Edgar", "Vudoz", "Justin", "Dino", "Esteban", "Baba", "Charlie"},
                               nullptr},
                      Sequence{"an emptied slot's emptiness moves and the old king comes back alone",
                               {{"Gili", 5}, {"slot:8", 7}, {"Dino", 6}},
                               {"Adam", "Edgar", "Vudoz", "Justin", "", "Dino", "Charlie", ""},
                               tt::kOnlyOneKingBoard}),
    [](const ::testing::TestParamInfo<Sequence>& i) { return "seq" + std::to_string(i.index); });

TEST(DeckByDragsAlso, AQuickDragScrollsTheListAndPicksNothing) {
    eng::World world;
    Bench bench{world};
    bench.prepare(account());
    bench.open();
    eng::Object* box = bench.panel->findChild(tt::kDeckBoxName);
    box->send("FirstPanel");
    world.step();
    eng::Object* target = box->findChild("Slot/secondSlot");
    eng::testkit::dragScreen(world, eng::screenRectOf(bench.card("Rania")).center(),
                             eng::screenRectOf(*target).center(), 0);
    world.step();
    EXPECT_EQ(savedNames(bench.file()), kStart);
}

TEST(DeckByDragsAlso, TheNextLobbyShowsTheSavedDeckAndAMissingDeckIsGivenBack) {
    eng::World world;
    Bench bench{world};
    Vaultmere::GameSd g = account();
    bench.prepare(g);
    bench.open();
    eng::Object* box = bench.panel->findChild(tt::kDeckBoxName);
    box->send("FirstPanel");
    world.step();
    eng::testkit::dragScreen(world, eng::screenRectOf(bench.card("Rania")).center(),
                             eng::screenRectOf(*box->findChild("Slot/fourthSlot")).center(), 0.5f);
    world.step();
    // The next lobby: the service and a new panel read the record again.
    world.destroy(*bench.panel);
    world.step();
    bench.lobby->LobbySvAwake();
    bench.open();
    box = bench.panel->findChild(tt::kDeckBoxName);
    box->send("FirstPanel");
    EXPECT_EQ(box->findChild("Slot/fourthSlot")->child(1)->name(), "Rania");
    EXPECT_EQ(box->getComponent<tt::MemoryToy>()->shown()[3].tag, "pawn");

    // A record without any deck (a new phone): without the server the starter deck, each toy's tag from
    // its chart, a slot whose toy breaks a rule left empty.
    Vaultmere::GameSd none = toybench::newAccount();
    Vaultmere::Saver::of(world).Save(none, "gameData");
    bench.lobby->LobbySvAwake();
    box->send("FirstPanel");
    auto saved = bench.file();
    EXPECT_EQ(saved.firstSlot, "Adam");
    EXPECT_EQ(saved.firstTag, "pawn");
    EXPECT_EQ(saved.secondSlot, "") << "Eve is a bishop here, so she cannot take a basic slot";
    EXPECT_EQ(saved.thirdSlot, "Vudoz");
    EXPECT_EQ(saved.eighthSlot, "Baba");
    EXPECT_EQ(saved.eighthTag, "rook");
}

} // namespace
