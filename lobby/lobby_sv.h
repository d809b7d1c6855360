// LobbySv: the lobby's state service, on the scene object "LobbySv". While the lobby runs it is the one
// owner of the player's record "gameData": every lobby screen reads the record as last saved through
// record() and changes it only through the operations, each of which
//   1. reloads "gameData" (so a grant another writer saved a moment ago is the base of the change),
//   2. changes the current values (an amount is added to what the record holds now, never to a balance a
//      caller read earlier: a stale reading cannot undo a save),
//   3. saves the whole record once, and
//   4. brings the six counter texts back in step with what was saved.
// After a back-end write, settleFromServer() takes the balances from the server's own rows, so the file
// ends equal to the server whatever the local arithmetic did.
//
// Fields are named by the record's own members (`&GameSd::userPig`); a toy, race or slot picked at run time
// goes through the typed tables of records/game_fields.h, and a toy name from outside data that is not in
// them is logged and ignored (saveToyTime, levelUpCharacter).
//
//   LobbySv& lobby = *findLobbySv(world);
//   lobby.LobbySvAwake();
//   lobby.spandMoney(lobby.record().userPig, 300);   // the record's current money - 300
//   lobby.setField(&GameSd::fifthSlot, "");          // one field, saved
//   lobby.settleFromServer();                        // after the purchase's back-end write
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/world.h"
#include "match/lobby_deck.h"
#include "records/game_fields.h"
#include "records/records.h"
#include "services/backend/reply.h"

namespace tt {

inline constexpr const char* kLobbySvObject = "LobbySv";

// The balances a server row holds; a missing column is left as the record has it.
struct ServerHoldings {
    std::optional<int> money, timeChip, thumbUp; // "userInfo"
    std::optional<int> gold, silver, bronz;      // "userTicket"
};

// Tickets won since the last visit, as the "userTicket" row says: the counts to hold and the numbers to
// announce.
struct TicketNews {
    int gold = 0, silver = 0, bronz = 0;                // held on the server (already including the news)
    int checkGold = 0, checkSilver = 0, checkBronz = 0; // won since the last announcement

    // From a "userTicket" row; nullopt when a count is missing or not a number (a check column left
    // empty reads 0).
    static std::optional<TicketNews> fromRow(const backend::Json& row);
};

class LobbySv : public eng::Component {
  public:
    std::string fileName = "gameData"; // save id

    // The record as last loaded and saved: what every lobby screen shows.
    const Vaultmere::GameSd& record() const { return gameSd_; }
    // "ChartData" as last loaded.
    const Vaultmere::ChartSd& chart() const { return chartSd_; }
    // A toy's counter as saved (`which` is &ToyFields::level, ::co, ::ra or ::qt); nullopt for a name
    // outside the toy table.
    std::optional<int> toyCounter(std::string_view toy, Vaultmere::ToyCounter which) const;
    // The time chips the last credit added, shown by the fly-in until the next change; otherwise the
    // pending chips the record holds.
    int shownNewTimeChips() const { return keepPendingChips_.value_or(gameSd_.userNewTimeChip); }

    // Expiry texts and keep flags of the eight timed toys, Grace ... Murphy. Filled by LobbySvAwake (emptied
    // first, so each showing starts from eight entries); the user bar shortens and clears them.
    std::vector<std::string> toyTimer;
    std::vector<int> toyEvl;
    // The review counter. The user bar keeps this copy itself (it marks a prompt in progress here), so the
    // operations never overwrite it; SetCheckComment saves the counter only.
    int checkComment = 0;

    // The six counter texts (wired by the lobby scene); each shows its balance as saved.
    eng::Ref<eng::Text> Money, timechip, golden, silver, bronze, thumbsUpt;

    // ---- loading and refreshing ---------------------------------------------------------------------
    // Loads both records; nothing saved (a missing file is created). From then on this service is the
    // World's owner of "gameData" (records/game_data.h).
    void LobbySvAwake();
    // Reload "gameData", after a writer that went straight to the file.
    void refresh();
    // The same under the names its callers use.
    void reCheckingTicket() { refresh(); }
    void reCheckingH() { refresh(); }
    void reCheckingE() { refresh(); }
    void reCheckingU() { refresh(); }
    void reCheckingG() { refresh(); }
    void reCheckingToyCo() { refresh(); }
    void recheckingToy() { refresh(); }

    // ---- one field ----------------------------------------------------------------------------------
    // Sets one field of the current record and saves; false when the save failed (logged).
    //   lobby.setField(&GameSd::firstSlot, "Adam");
    //   lobby.setField(Vaultmere::deckSlotFields()[i].level, 3);
    template <class T, class V> bool setField(T Vaultmere::GameSd::*field, V&& value) {
        return write([&](Vaultmere::GameSd& g) { g.*field = std::forward<V>(value); });
    }

    // ---- deck, race and settings ----------------------------------------------------------------------
    // Deck slots 5 to 8, where rented toys stand: the first that holds `toy` is emptied (saved); false when
    // none does.
    bool clearRentedSlot(const std::string& toy);
    void ground(const std::string& data);
    void castle(const std::string& data);
    // Saves the language and switches the holder on "Languge" at once.
    void changeLanguage(const std::string& data);
    void SawTutorial();
    void SetCheckComment(int data);
    void firstTimeGift(bool data);
    void secondTimeGift(bool data);
    void thirdTimeGift(bool data);
    void fourthTimeGift(bool data);
    void fifthTimeGift(bool data);
    void sixthTimeGift(bool data);
    void userT(int data);
    void user(const std::string& data);

    // ---- currencies, tickets and packs ----------------------------------------------------------------
    // `sm` and `st` are the balances the caller read; the change is made to the record's current balance,
    // so they only say which balance the caller meant.
    void spandMoney(int sm, int pv);
    void spandTimeChip(int sm, int pv);
    void moneyBuy(int pv, int sm);
    void moneyc(int pv, int sm);
    void plusMoney(int pv);
    void plustime(int pv);
    void timechipBuy(int pv, int pp, int sm, int st);
    void timec(int pv, int pp, int sm, int st);
    void goldad(int pv, int pp, int sm, int st);
    void silverad(int pv, int pp, int sm, int st);
    void bronzad(int pv, int pp, int sm, int st);
    void dailyGift(int pv, int st);
    void matchT(int gold, int silver, int bronz);
    void goldEnvelope(int data);
    void silverEnvelope(int data);
    void bronzEnvelope(int data);
    void goldSubtraction(int data);
    void silverSubtraction(int data);
    void bronzSubtraction(int data);
    void thumbCh(int pv);
    // Credits the pending time chips the record holds now and clears them; returns the chips credited.
    // `time` is the caller's reading of them: the record's own count is credited, so a stale or repeated
    // call cannot credit twice. shownNewTimeChips() keeps the credited amount for the fly-in until the
    // next change.
    int updateTimechip(int time);
    void updateExp(int exp);
    void levelUpUser(float userExp, float upExp);
    void Spack(int money, int time, int Fe, int Go, int Ju, int Wa);
    void Epack(int money, int time, int Ed);
    void Zpack();

    // ---- server results -------------------------------------------------------------------------------
    // Takes the given balances as the record's and saves.
    void takeHoldings(const ServerHoldings& h);
    // Reads the player's "userInfo" and "userTicket" rows and takes their balances; false (nothing
    // changed, logged) when the read fails or a row is missing. Needs the World's back-end client.
    bool settleFromServer();
    // The ticket counts become the server's (which already hold the news), so an announcement can never
    // count a ticket twice however often it is shown; returns the numbers to announce.
    TicketNews ticketsFromServer(const TicketNews& row);

    // ---- toys and castles -----------------------------------------------------------------------------
    // The toy level-up after its back-end write: level, copies left and time chips left, in one save.
    // A toy name outside the table writes nothing.
    void levelUpCharacter(int timeChip, int Co, int lv, const std::string& name, int exp = 50);
    // A castle built (lv 1, one of each piece) or raised to lv (lv - 1 of each piece).
    void levelUpHuman(int timeChip, int lv, int /*exp*/) { levelUpRace('h', timeChip, lv); }
    void levelUpElf(int timeChip, int lv, int /*exp*/) { levelUpRace('e', timeChip, lv); }
    void levelUpUndead(int timeChip, int lv, int /*exp*/) { levelUpRace('u', timeChip, lv); }
    void levelUpGoblin(int timeChip, int lv, int /*exp*/) { levelUpRace('g', timeChip, lv); }

    // ---- timed toys and dates ------------------------------------------------------------------------
    // The rental end of one of the eight timed toys (Grace ... Murphy; a name from the shop's offer); any
    // other name is logged and ignored.
    bool saveToyTime(std::string_view toy, const std::string& data);
    void saveBronzOpenDate(const std::string& data);
    void saveSilverOpenDate(const std::string& data);
    void saveGoldenOpenDate(const std::string& data);
    void shopUpdateDate(const std::string& data);

    // Steps down as the owner of "gameData" (records/game_data.h).
    void destroyed() override;

    // ---- for the room search ------------------------------------------------------------------------
    LobbyDeck lobbyDeck() const;

    // Applies `change` to the current record, saves once and refreshes the texts; false when the save
    // failed (logged). Writers outside the lobby (grants of the counter service, the reward ledger, the
    // tutorial) use this while the lobby runs.
    template <class F> bool write(F&& change) {
        reload();
        keepPendingChips_.reset(); // a credit is shown until the next change
        change(gameSd_);
        return saveAndSync();
    }

    TT_OPS(LobbySv, eng::Component, TT_OP(LobbySvAwake), TT_OP(reCheckingTicket), TT_OP(reCheckingH),
           TT_OP(reCheckingE), TT_OP(reCheckingU), TT_OP(reCheckingG), TT_OP(reCheckingToyCo),
           TT_OP(recheckingToy), TT_OP(ground), TT_OP(castle), TT_OP(changeLanguage), TT_OP(SawTutorial),
           TT_OP(SetCheckComment), TT_OP(firstTimeGift), TT_OP(secondTimeGift), TT_OP(thirdTimeGift),
           TT_OP(fourthTimeGift), TT_OP(fifthTimeGift), TT_OP(sixthTimeGift), TT_OP(userT), TT_OP(user),
           TT_OP(plusMoney), TT_OP(plustime), TT_OP(goldEnvelope), TT_OP(silverEnvelope),
           TT_OP(bronzEnvelope), TT_OP(goldSubtraction), TT_OP(silverSubtraction), TT_OP(bronzSubtraction),
           TT_OP(thumbCh), TT_OP(updateExp), TT_OP(Zpack), TT_OP(saveBronzOpenDate),
           TT_OP(saveSilverOpenDate), TT_OP(saveGoldenOpenDate), TT_OP(shopUpdateDate))

  private:
    void reload();
    bool saveAndSync();
    void showCounters();
    void levelUpRace(char race, int timeChip, int lv);
    void tellUserBar(std::string_view op, const eng::Arg& arg);

    Vaultmere::GameSd gameSd_;            // the record as last loaded and saved
    Vaultmere::ChartSd chartSd_;          // "ChartData" as last loaded
    std::optional<int> keepPendingChips_; // the chips of the last credit, for the fly-in
    bool owning_ = false;
};

// The service on the object "LobbySv", or nullptr.
LobbySv* findLobbySv(eng::World& world);

} // namespace tt
