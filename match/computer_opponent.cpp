/*
 * Supplies the made-up opponent for a match: pools of toys, races, names and ratings, and the
 * draws made from them. Toys are sorted into pools by piece kind, and a deck draw takes them out
 * of the caller's lists, while a race draw changes nothing. Randomness comes in through the range
 * function, so the same sequence of numbers on the same lists gives the same result.
 */
#include "match/computer_opponent.h"

#include "rules/toy_table.h"

namespace tt {

ComputerLists defaultComputerLists() {
    ComputerLists l;
    for (const ToyEntry& t : toyTable()) {
        // A toy without a piece kind enters no pool and so cannot be drawn.
        if (!t.kind) continue;
        std::string name(t.name);
        switch (*t.kind) {
        case CHESS_TYPE::PAWN:
            l.pawnPotAi.push_back(name);
            break;
        case CHESS_TYPE::ROOK:
            l.rookPotAi.push_back(name);
            break;
        case CHESS_TYPE::BISHOP:
            l.bishopPotAi.push_back(name);
            break;
        case CHESS_TYPE::KNIGHT:
            l.knightPotAi.push_back(name);
            break;
        case CHESS_TYPE::QUEEN:
            l.queenPotAi.push_back(name);
            break;
        case CHESS_TYPE::KING:
            l.kingPotAi.push_back(name);
            break;
        }
    }
    // Human is every new player's race, so the computer meets it most often.
    l.castlePotAi = {"HUMAN", "ELF", "UNDEAD", "GOBLINE"};
    l.fakeUser = {"Pebble",   "Marble",  "토끼왕",   "Bolt",   "Clover",
                  "꼬마기사", "Juniper", "Sprocket", "Tumble", "별사탕"};
    l.fakeTtab = {"1240", "980", "2310", "1675", "2050", "760", "1890", "1430", "2580", "1120"};
    return l;
}

namespace {

// The list must not be empty, as range(0, 0) has no valid index to give.
std::string takeFrom(std::vector<std::string>& list, const RangeFn& range) {
    int j = range(0, static_cast<int>(list.size()));
    std::string name = list[j];
    list.erase(list.begin() + j);
    return name;
}

// Expects r from 0 to 999; each bound belongs to the next grade, so 299 picks a rook and 300 a
// bishop.
std::vector<std::string>& gradeList(ComputerLists& l, int r) {
    if (r < 300) return l.rookPotAi;
    if (r < 550) return l.bishopPotAi;
    if (r < 800) return l.knightPotAi;
    if (r < 950) return l.queenPotAi;
    return l.kingPotAi;
}

} // namespace

// The pawn pool needs at least four toys, and each other pool should hold four too, since all four
// rolls can land on the same grade.
std::vector<DrawnSlot> drawComputerDeck(ComputerLists& lists, const std::array<int, kDeckSlots>& ownLevels,
                                        const std::function<int(const std::string&)>& unitsOf,
                                        const RangeFn& range) {
    std::vector<DrawnSlot> deck;
    for (int i = 0; i < 4; ++i) {
        std::string name = takeFrom(lists.pawnPotAi, range);
        deck.push_back({name, ownLevels[i], unitsOf(name)});
    }
    for (int i = 0; i < 4; ++i) {
        // The grade is rolled before the toy, so these slots use two random numbers each and the
        // pawn slots one.
        int r = range(0, 1000);
        std::string name = takeFrom(gradeList(lists, r), range);
        deck.push_back({name, ownLevels[i + 4], unitsOf(name)});
    }
    return deck;
}

std::string drawComputerRace(const ComputerLists& lists, const RangeFn& range) {
    int r = range(0, 1000);
    // k is an index into castlePotAi, which must hold at least four races; a roll of 800 gives
    // index 2.
    int k = r < 550 ? 0 : r < 800 ? 1 : r < 950 ? 2 : 3;
    return lists.castlePotAi[k];
}

} // namespace tt
