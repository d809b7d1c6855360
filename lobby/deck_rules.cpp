/*
 * Works on a deck as a plain value: deckOf() copies it out of the lobby's record, an edit changes
 * the copy and reports what happened, and saveDeck() writes the differences back. A refused edit
 * leaves the deck untouched. The edits rely on the deck already keeping the slot rules, since they
 * stop at the first match. The race functions turn an index and the castle levels into the words
 * stored in the record, and back.
 */
#include "lobby/deck_rules.h"

#include <algorithm>

#include "lobby/lobby_sv.h"

namespace tt {

namespace {

bool inDeck(int k) {
    return k >= 0 && k < kDeckSize;
}

// A toy that may not stand in slot k: only pawns go to the basic slots; an empty picture goes anywhere.
bool refusedAt(const DeckSlot& toy, int k) {
    return !toy.empty() && k < kBasicSlots && toy.tag != "pawn";
}

void clear(DeckSlot& s) {
    s = DeckSlot{};
}

} // namespace

DeckChange placeFromRoster(Deck& deck, int k, const DeckSlot& toy) {
    DeckChange c;
    // An empty toy has to stop here, or its empty name would match an empty slot below and raise
    // the overlap board.
    if (!inDeck(k) || toy.empty()) return c;
    // Slot k is searched too, so dropping a toy on the slot it already holds gives the same board.
    if (std::any_of(deck.begin(), deck.end(), [&](const DeckSlot& s) { return s.name == toy.name; })) {
        c.board = kOverlapToyBoard;
        return c;
    }
    if (refusedAt(toy, k)) {
        c.board = kOnlyPawnBoard;
        return c;
    }
    deck[k] = toy;
    c.changed = true;
    // Here a board comes with a successful change: with a king in slot 5, placing another king in
    // slot 6 keeps the new one, empties 5 and reports it. One match is enough, as the deck held at
    // most one before, and the basic slots hold pawns only.
    if (toy.tag == "king" || toy.tag == "queen") {
        for (int j = kBasicSlots; j < kDeckSize; ++j) {
            if (j == k || deck[j].empty() || deck[j].tag != toy.tag) continue;
            clear(deck[j]);
            c.emptied = j;
            c.board = toy.tag == "king" ? kOnlyOneKingBoard : kOnlyOneQueenBoard;
            break;
        }
    }
    return c;
}

DeckChange swapSlots(Deck& deck, int from, int to) {
    DeckChange c;
    if (!inDeck(from) || !inDeck(to) || from == to) return c;
    // Swapping a pawn in slot 2 with a king in slot 6 is refused because the king would land in 2;
    // with slot 6 empty the pawn may move.
    if (refusedAt(deck[from], to) || refusedAt(deck[to], from)) {
        c.board = kOnlyPawnBoard;
        return c;
    }
    // Two empty slots, for instance, count as no change, so the caller has nothing to save.
    if (deck[from] == deck[to]) return c;
    std::swap(deck[from], deck[to]);
    c.changed = true;
    return c;
}

DeckChange expireToy(Deck& deck, std::string_view toy) {
    DeckChange c;
    // An empty name would otherwise match the first empty slot and report a toy that was never
    // there.
    if (toy.empty()) return c;
    for (int k = 0; k < kDeckSize; ++k) {
        if (deck[k].name != toy) continue;
        clear(deck[k]);
        c.changed = true;
        c.emptied = k;
        c.board = kTimesUpToyBoard;
        break;
    }
    return c;
}

bool deckComplete(const Deck& deck) {
    return std::none_of(deck.begin(), deck.end(), [](const DeckSlot& s) { return s.empty(); });
}

// ---- race picker --------------------------------------------------------------------------------------

std::optional<int> raceIndex(std::string_view ground) {
    for (int i = 0; i < 4; ++i) {
        if (ground == kRaceWords[i]) return i;
        // "ELFLOCK" has 3 + 4 letters and gives 1. The exact length rules out text between the two
        // parts, and i > 0 leaves "HUMANLOCK" unrecognised.
        if (i > 0 && ground.size() == kRaceWords[i].size() + 4 && ground.starts_with(kRaceWords[i]) &&
            ground.ends_with("LOCK"))
            return i;
    }
    return std::nullopt;
}

bool isLockedRace(std::string_view ground) {
    return ground == "ELFLOCK" || ground == "UNDEADLOCK" || ground == "GOBLINELOCK";
}

int stepRace(int statue, int step) {
    // The remainder of a negative number is negative in C++, so 4 is added: from 0, a left step
    // gives -1, then 3.
    return ((statue + step) % 4 + 4) % 4;
}

RaceChoice chooseRace(int statue, const RaceLevels& levels) {
    // Wrapped before it is used as an index.
    statue = stepRace(statue, 0);
    const std::string word(kRaceWords[statue]);
    if (statue != 0 && levels[statue] <= 0) return {word + "LOCK", std::nullopt};
    return {word, std::to_string(levels[statue])};
}

// ---- the fight button -----------------------------------------------------------------------------------

const char* fightRefusal(const Deck& deck, std::string_view ground) {
    if (!deckComplete(deck)) return kEmptySlotBoard;
    if (isLockedRace(ground)) return kPuzzleLockBoard;
    return nullptr;
}

// ---- the lobby's record -----------------------------------------------------------------------------

Deck deckOf(const LobbySv& lobby) {
    Deck d;
    for (std::size_t k = 0; k < d.size(); ++k) {
        const Vaultmere::DeckSlotFields& slot = Vaultmere::deckSlotFields()[k];
        const Vaultmere::GameSd& g = lobby.record();
        d[k] = {g.*slot.toy, g.*slot.tag, g.*slot.units, g.*slot.level};
    }
    return d;
}

RaceLevels raceLevelsOf(const LobbySv& lobby) {
    // The order must match kRaceWords, because the levels are looked up by race index.
    return {lobby.record().HumanLv, lobby.record().ElfLv, lobby.record().UndeadLv, lobby.record().GoblinLv};
}

void saveDeck(LobbySv& lobby, const Deck& deck) {
    const Deck now = deckOf(lobby);
    if (deck == now) return;
    // The changed slots, in one save.
    lobby.write([&](Vaultmere::GameSd& g) {
        for (std::size_t k = 0; k < deck.size(); ++k) {
            if (deck[k] == now[k]) continue;
            const Vaultmere::DeckSlotFields& slot = Vaultmere::deckSlotFields()[k];
            g.*slot.toy = deck[k].name;
            g.*slot.tag = deck[k].tag;
            g.*slot.units = deck[k].co;
            g.*slot.level = deck[k].lv;
        }
    });
}

} // namespace tt
