/*
 * Fills a LobbyDeck with a new account's starter values and copies the part a match needs into a
 * DeckOffer for the deck exchange.
 */
#include "match/lobby_deck.h"

namespace tt {

DeckOffer LobbyDeck::offer() const {
    DeckOffer d;
    d.rating = sendTTAN;
    d.nickname = senduserName;
    d.names = slots;
    d.counts = CO;
    d.levels = LV;
    d.race = sendGround;
    d.castle = sendCastle;
    return d;
}

LobbyDeck starterLobbyDeck(std::string nickname) {
    LobbyDeck l;
    l.tags = {"pawn", "pawn", "pawn", "pawn", "knight", "knight", "rook", "rook"};
    l.slots = {"Adam", "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell", "Baba"};
    // Indexes match slots: Adam gets 5, Eve 8.
    l.CO = {5, 8, 7, 7, 3, 4, 4, 3};
    l.LV = {1, 1, 1, 1, 1, 1, 1, 1};
    l.senduserName = std::move(nickname);
    return l;
}

} // namespace tt
