// LobbySv: the lobby's state service, on the scene object "LobbySv". While the lobby runs it is the one
// owner of the player's record "gameData": every lobby screen reads the mirror fields below (named "send"
// + the record field, a few under the record's own names) and changes the record only through the
// operations, each of which
//   1. reloads "gameData" (so a grant another writer saved a moment ago is the base of the change),
//   2. changes the current values (an amount is added to what the record holds now, never to a balance a
//      caller read earlier: a stale reading cannot undo a save),
//   3. saves the whole record once, and
//   4. brings the whole mirror and the six counter texts back in step with what was saved.
// After a back-end write, settleFromServer() takes the balances from the server's own rows, so the file
// ends equal to the server whatever the local arithmetic did.
//
// Operations named by text ("AdamLevel", "saveRexTime", ...) exist only for the fixed toy table; a name
// built from outside data that is not one of them is logged and ignored (setToyCounter, saveToyTime,
// sendLobbyOp).
//
//   LobbySv& lobby = *world.find("LobbySv")->getComponent<LobbySv>();
//   lobby.LobbySvAwake();
//   lobby.spandMoney(lobby.senduserPig, 300);   // the record's current money - 300
//   lobby.settleFromServer();                   // after the purchase's back-end write
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"
#include "match/lobby_deck.h"
#include "records/field_lists.h"
#include "records/records.h"
#include "services/backend/reply.h"

namespace tt {

inline constexpr const char* kLobbySvObject = "LobbySv";

// The eight deck slots: the record's word and the mirror's capitalised word.
#define TT_LOBBY_SLOTS(X)                                                                                    \
    X(first, First)                                                                                          \
    X(second, Second)                                                                                        \
    X(third, Third) X(fourth, Fourth) X(fifth, Fifth) X(sixth, Sixth) X(seventh, Seventh) X(eighth, Eighth)

// The timed toys whose rental the lobby tracks, in the order of the expiry lists (Zeki's pair is never
// filled: he is only ever sold for good).
#define TT_LOBBY_TIMED(X) X(Grace) X(Bianca) X(Edgar) X(Waldo) X(Rex) X(Umberto) X(Sabrina) X(Murphy)

// The four races: level and counter fields, piece prefix.
#define TT_LOBBY_RACES(X) X(Human, h) X(Elf, e) X(Goblin, g) X(Undead, u)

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
    Vaultmere::GameSd gameSd;          // the record as last loaded and saved
    std::string fileName = "gameData"; // save id
    Vaultmere::ChartSd chartSd;        // "ChartData" as last loaded

    // ---- the mirror -----------------------------------------------------------------------------------
    std::string sendUser;
#define TT_LOBBY_DECK_MIRROR(w, W)                                                                           \
    std::string send##W##Slot;                                                                               \
    int send##W##LV = 0;                                                                                     \
    int send##W##CO = 0;                                                                                     \
    std::string send##W##Tag;
    TT_LOBBY_SLOTS(TT_LOBBY_DECK_MIRROR)
#undef TT_LOBBY_DECK_MIRROR
    std::string sendGround, sendCastle;
#define TT_LOBBY_INT_MIRROR(K, name, D) int send##name = 0;
    TT_TOYS39(TT_LOBBY_INT_MIRROR, _, _, Level)
    TT_TOYS39(TT_LOBBY_INT_MIRROR, _, _, Co)
    TT_TOYS39(TT_LOBBY_INT_MIRROR, _, _, Ra)
    TT_TOYS39(TT_LOBBY_INT_MIRROR, _, _, Qt)
#define TT_LOBBY_RACE_MIRROR(R, r) int send##R##Lv = 0, send##R##CT = 0;
    TT_LOBBY_RACES(TT_LOBBY_RACE_MIRROR)
#undef TT_LOBBY_RACE_MIRROR
    int sendGTN = 0, sendSTN = 0, sendBTN = 0, sendTTAN = 0, sendMaxTTAN = 0;
    int senduserLv = 0, senduserT = 0, senduserPig = 0;
    std::string senduserName;
    int senduserExp = 0, senduserUpExp = 0, senduserNewExp = 0, senduserNewTimeChip = 0;
    TT_NINE(TT_LOBBY_INT_MIRROR, _, _, hCastle)
    TT_NINE(TT_LOBBY_INT_MIRROR, _, _, eCastle)
    TT_NINE(TT_LOBBY_INT_MIRROR, _, _, gCastle)
    TT_NINE(TT_LOBBY_INT_MIRROR, _, _, uCastle)
#undef TT_LOBBY_INT_MIRROR
    bool sendfirstTimeGift = false, sendsecondTimeGift = false, sendthirdTimeGift = false;
    bool sendfourthTimeGift = false, sendfifthTimeGift = false, sendsixthTimeGift = false;
#define TT_LOBBY_TIMED_MIRROR(T)                                                                             \
    std::string send##T##Time;                                                                               \
    int send##T##Evl = 0;
    TT_LOBBY_TIMED(TT_LOBBY_TIMED_MIRROR)
    TT_LOBBY_TIMED_MIRROR(Zeki)
#undef TT_LOBBY_TIMED_MIRROR
    // Expiry texts and keep flags of the eight timed toys, Grace ... Murphy. Filled by LobbySvAwake (emptied
    // first, so each showing starts from eight entries); the user bar shortens and clears them.
    std::vector<std::string> toyTimer;
    std::vector<int> toyEvl;
    std::string userInfoIndate, userTicketIndate, toyIndate, toyCastleIndate, userWindowIndate;
    std::string shopChangedDate, BronzOpenDate, SilverOpenDate, GoldenOpenDate;
    bool newGrade = false, ChatNo = false, Tutorial = false;
    std::string BronzTicket_St, SilverTicket_St, GoldTicket_St;
    std::string characterShopFirst_St, characterShopSecond_St, characterShopThird_St;
    std::string puzzleShopFirst_St, puzzleShopSecond_St, puzzleShopThird_St;
    // The review counter. The user bar keeps this mirror itself (it marks a prompt in progress here), so
    // the operations never overwrite it; SetCheckComment saves the counter only.
    int checkComment = 0;

    // The six counter texts (wired by the lobby scene); each shows its balance as saved.
    eng::Ref<eng::Text> Money, timechip, golden, silver, bronze, thumbsUpt;

    // ---- loading and refreshing ---------------------------------------------------------------------
    // Loads both records and fills the whole mirror; nothing saved (a missing file is created). From then
    // on this service is the World's owner of "gameData" (records/game_data.h).
    void LobbySvAwake();
    // Reload "gameData" and bring the mirror in step (each name is kept for its callers; all refresh the
    // whole mirror).
    void reCheckingTicket() {
        refresh();
    }
    void reCheckingH() {
        refresh();
    }
    void reCheckingE() {
        refresh();
    }
    void reCheckingU() {
        refresh();
    }
    void reCheckingG() {
        refresh();
    }
    void reCheckingToyCo() {
        refresh();
    }
    void recheckingToy() {
        refresh();
    }

    // ---- deck, race and settings ----------------------------------------------------------------------
#define TT_LOBBY_DECK_SETTERS(w, W)                                                                          \
    void w##Slot(const std::string& data) {                                                                  \
        write([&](Vaultmere::GameSd& g) { g.w##Slot = data; });                                              \
    }                                                                                                        \
    void w##Tag(const std::string& data) {                                                                   \
        write([&](Vaultmere::GameSd& g) { g.w##Tag = data; });                                               \
    }                                                                                                        \
    void w##LV(int data) {                                                                                   \
        write([&](Vaultmere::GameSd& g) { g.w##LV = data; });                                                \
    }                                                                                                        \
    void w##CO(int data) {                                                                                   \
        write([&](Vaultmere::GameSd& g) { g.w##CO = data; });                                                \
    }
    TT_LOBBY_SLOTS(TT_LOBBY_DECK_SETTERS)
#undef TT_LOBBY_DECK_SETTERS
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
    // call cannot credit twice. senduserNewTimeChip keeps the credited amount for the fly-in until the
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

    // ---- toy and castle counters ----------------------------------------------------------------------
    // "<Toy>Level", "<Toy>Co", "<Toy>Ra" for the 39 toys of the fixed table ("Mattew" so spelled).
    // Anything else is logged and ignored; returns whether it was written.
    bool setToyCounter(std::string_view toy, std::string_view suffix, int data);
#define TT_LOBBY_TOY_SETTER(K, name, D)                                                                      \
    void name(int data) {                                                                                    \
        setCounter(#name, data);                                                                             \
    }
    TT_TOYS39(TT_LOBBY_TOY_SETTER, _, _, Level)
    TT_TOYS39(TT_LOBBY_TOY_SETTER, _, _, Co)
    TT_TOYS39(TT_LOBBY_TOY_SETTER, _, _, Ra)
#undef TT_LOBBY_TOY_SETTER
    // The toy level-up after its back-end write: level, copies left and time chips left, in one save.
    // A toy name outside the table writes nothing.
    void levelUpCharacter(int timeChip, int Co, int lv, const std::string& name, int exp = 50);
#define TT_LOBBY_RACE_SETTERS(R, r)                                                                          \
    void R##Lv(int data) {                                                                                   \
        write([&](Vaultmere::GameSd& g) { g.R##Lv = data; });                                                \
    }                                                                                                        \
    void R##CT(int data) {                                                                                   \
        write([&](Vaultmere::GameSd& g) { g.R##CT = data; });                                                \
    }
    TT_LOBBY_RACES(TT_LOBBY_RACE_SETTERS)
#undef TT_LOBBY_RACE_SETTERS
    // A castle built (lv 1, one of each piece) or raised to lv (lv - 1 of each piece).
    void levelUpHuman(int timeChip, int lv, int /*exp*/) {
        levelUpRace('h', timeChip, lv);
    }
    void levelUpElf(int timeChip, int lv, int /*exp*/) {
        levelUpRace('e', timeChip, lv);
    }
    void levelUpUndead(int timeChip, int lv, int /*exp*/) {
        levelUpRace('u', timeChip, lv);
    }
    void levelUpGoblin(int timeChip, int lv, int /*exp*/) {
        levelUpRace('g', timeChip, lv);
    }

    // ---- timed toys and dates ------------------------------------------------------------------------
    // The rental end of one of the eight timed toys; any other name is logged and ignored.
    bool saveToyTime(std::string_view toy, const std::string& data);
#define TT_LOBBY_TIME_SETTER(T)                                                                              \
    void save##T##Time(const std::string& data) {                                                            \
        saveToyTime(#T, data);                                                                               \
    }
    TT_LOBBY_TIMED(TT_LOBBY_TIME_SETTER)
#undef TT_LOBBY_TIME_SETTER
    void saveBronzOpenDate(const std::string& data);
    void saveSilverOpenDate(const std::string& data);
    void saveGoldenOpenDate(const std::string& data);
    void shopUpdateDate(const std::string& data);

    // Steps down as the owner of "gameData" (records/game_data.h).
    void destroyed() override;

    // ---- for the room search ------------------------------------------------------------------------
    LobbyDeck lobbyDeck() const;

    // A mirror value by its field name ("sendhCastle3", "sendAdamCo", "sendGTN"): the matching record
    // field as saved; nullopt for a name that is not a mirrored number.
    std::optional<int> mirrorInt(std::string_view sendName) const;

    // Applies `change` to the current record, saves once and refreshes the mirror and texts; false when
    // the save failed (logged). Writers outside the lobby (grants of the counter service, the reward
    // ledger, the tutorial) use this while the lobby runs.
    template <class F> bool write(F&& change) {
        reload();
        change(gameSd);
        return saveAndSync();
    }

#define TT_LOBBY_OP_TOY(K, name, D) TT_OP(name),
#define TT_LOBBY_OP_DECK(w, W) TT_OP(w##Slot), TT_OP(w##Tag), TT_OP(w##LV), TT_OP(w##CO),
#define TT_LOBBY_OP_TIME(T) TT_OP(save##T##Time),
#define TT_LOBBY_OP_RACE(R, r) TT_OP(R##Lv), TT_OP(R##CT),
    TT_OPS(LobbySv, eng::Component, TT_OP(LobbySvAwake), TT_OP(reCheckingTicket), TT_OP(reCheckingH),
           TT_OP(reCheckingE), TT_OP(reCheckingU), TT_OP(reCheckingG), TT_OP(reCheckingToyCo),
           TT_OP(recheckingToy), TT_LOBBY_SLOTS(TT_LOBBY_OP_DECK) TT_OP(ground), TT_OP(castle),
           TT_OP(changeLanguage), TT_OP(SawTutorial), TT_OP(SetCheckComment), TT_OP(firstTimeGift),
           TT_OP(secondTimeGift), TT_OP(thirdTimeGift), TT_OP(fourthTimeGift), TT_OP(fifthTimeGift),
           TT_OP(sixthTimeGift), TT_OP(userT), TT_OP(user), TT_OP(plusMoney), TT_OP(plustime),
           TT_OP(goldEnvelope), TT_OP(silverEnvelope), TT_OP(bronzEnvelope), TT_OP(goldSubtraction),
           TT_OP(silverSubtraction), TT_OP(bronzSubtraction), TT_OP(thumbCh), TT_OP(updateExp), TT_OP(Zpack),
           TT_TOYS39(TT_LOBBY_OP_TOY, _, _, Level) TT_TOYS39(TT_LOBBY_OP_TOY, _, _, Co)
               TT_TOYS39(TT_LOBBY_OP_TOY, _, _, Ra) TT_LOBBY_RACES(TT_LOBBY_OP_RACE)
                   TT_LOBBY_TIMED(TT_LOBBY_OP_TIME) TT_OP(saveBronzOpenDate),
           TT_OP(saveSilverOpenDate), TT_OP(saveGoldenOpenDate), TT_OP(shopUpdateDate))
#undef TT_LOBBY_OP_TOY
#undef TT_LOBBY_OP_DECK
#undef TT_LOBBY_OP_TIME
#undef TT_LOBBY_OP_RACE

  private:
    void reload();
    void refresh();
    bool saveAndSync();
    void syncMirror();
    void showCounters();
    void setCounter(std::string_view field, int data);
    void levelUpRace(char race, int timeChip, int lv);
    void tellUserBar(const char* op, const eng::Arg& arg);

    std::optional<int> keepPendingChips_;
    bool owning_ = false; // senduserNewTimeChip shown by the fly-in after a credit
};

// The service on the object "LobbySv", or nullptr.
LobbySv* findLobbySv(eng::World& world);

// Sends a named operation to the object "LobbySv" (how the shops and the ticket opening reach the
// "save<Toy>Time" setters). A name no operation answers (a toy outside the table) is logged; returns
// whether one ran.
bool sendLobbyOp(eng::World& world, std::string_view op, const eng::Arg& arg = {});

} // namespace tt
