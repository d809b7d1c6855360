#pragma once
// The lobby values the room search reads when the fight button opens the matching screen: the player's
// deck (names, units, levels, grade tags), race and castle level, name, level and ratings, the chat
// setting and the back-end row ids. The lobby fills it from its state service; until a lobby runs (tests,
// the developer option) a new account's starter values stand in.

#include "match/match_rules.h"

#include <array>
#include <string>

namespace tt {

struct LobbyDeck {
    std::array<std::string, kDeckSlots> tags;  // sendFirstTag ... sendEighthTag
    std::array<std::string, kDeckSlots> slots; // sendFirstSlot ... sendEighthSlot
    std::array<int, kDeckSlots> CO{};          // sendFirstCO ... sendEighthCO (units per grant)
    std::array<int, kDeckSlots> LV{};          // sendFirstLV ... sendEighthLV
    std::string sendGround = "HUMAN";
    std::string sendCastle = "1";
    std::string senduserName;
    int senduserLv = 1;
    int sendTTAN = 0;
    int sendMaxTTAN = 0;
    bool ChatNo = false;
    std::string userInfoIndate, userTicketIndate, userWindowIndate;

    // The deck as the deck call carries it.
    DeckOffer offer() const;
};

// A new account's values: the starter deck (Adam, Eve, Vudoz, Davod, Esteban, Justin, Farrell, Baba at
// level 1), Human castle level 1, player level 1, rating 0.
LobbyDeck starterLobbyDeck(std::string nickname);

} // namespace tt
