// The back-end client: one per World, the only way the game reaches the back-end service.
//
// Getting it (see world_client.h): the app creates the process-level service once and attaches a
// client to every World it runs:
//     backend::SqliteService service({.folder = dir});     // one per process
//     backend::attach(world, service);                       // one client per World
//     backend::Client& be = backend::client(world);          // anywhere in that World
//
// Calls:
//   - synchronous calls return their Reply at once:
//         Reply r = be.transactionWrite({update("userInfo", id).add("money", -300).set("level", 2)});
//         if (!r.ok()) log(r.status, r.message);
//   - asynchronous calls take a Callback and return nothing; the completion runs on the World's frame
//     loop, in a later frame than the call (never inside the call, never on another thread):
//         be.chartContents("shop-v1", [this](const backend::Reply& r) { ... r.json["rows"] ... });
//
// Every call after sign-in is made as the signed-in player; before it, such calls answer "401"
// "UndefinedUnauthorizedException". Row ids are opaque texts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/backend/chat.h"
#include "services/backend/reply.h"
#include "services/backend/service.h"

namespace backend {

using Callback = std::function<void(const Reply&)>;

// A service that can also answer off the caller's thread (the network one). When the client's service
// is one, its asynchronous calls go through callAsync() so that the frame never waits on the service;
// `done` may run on any thread, once. With a plain Service the call is made at once and only its
// completion waits for a later frame.
class AsyncService {
  public:
    virtual ~AsyncService() = default;
    virtual void callAsync(Request request, std::function<void(Reply)> done) = 0;
};

// A small key-value store on the device (the World's settings). The client keeps the stored login
// token in it ("backend.token"), and the chat keeps the blocked nicknames ("BlockedUserList").
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    virtual void set(std::string_view key, std::string value) = 0;
    virtual void erase(std::string_view key) = 0;
};

// An in-memory KeyValueStore for tests and tools.
class MemoryKeyValueStore : public KeyValueStore {
  public:
    std::optional<std::string> get(std::string_view key) const override;
    void set(std::string_view key, std::string value) override;
    void erase(std::string_view key) override;

  private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// One column operation of a row update: a plain set (number or text) or a calculated addition
// (negative to subtract), done on the service against the stored value.
struct ColumnOp {
    enum class Kind { Set, Add };
    std::string column;
    Kind kind = Kind::Set;
    Value value;
};

// A column of an inserted row, in insert order.
struct Column {
    std::string name;
    Value value;
};

// An update of one row by its id. Sets and calculations mix freely; an empty list is allowed.
// With a condition the update applies only while that column still holds that value; otherwise the
// call answers "409" "ConditionFailedException" and changes nothing (in a transaction: nothing at all).
struct RowUpdate {
    std::string table;
    std::string rowId;
    std::vector<ColumnOp> ops;
    std::optional<Column> condition;

    RowUpdate& set(std::string column, std::int64_t v);
    RowUpdate& set(std::string column, std::string v);
    RowUpdate& set(std::string column, const char* v) { return set(std::move(column), std::string(v)); }
    RowUpdate& add(std::string column, std::int64_t delta);
    RowUpdate& onlyIf(std::string column, Value expected);
};
RowUpdate update(std::string table, std::string rowId);

// One read of a transaction read: a row by id; `owner` empty = the player's own row, else the gamer
// id of the public row's owner.
struct RowRead {
    std::string table;
    std::string rowId;
    std::string owner;
};

enum class FederationKind { GameServices = 0 };

// A game-services identity as the device's provider hands it out: the token that names the player and
// the provider's random secret that proves it (64 hex digits; empty where the provider has none). A
// network back end takes no identity without its secret; the first sign-in registers it.
struct FederationIdentity {
    std::string token;
    std::string secret;
};

struct ClientOptions {
    KeyValueStore* settings = nullptr; // device settings; null = a store owned by the client
    // Frame number source: completions queued in frame F run in the first pump() of a frame > F.
    // Null = the client counts its own pump() calls as frames.
    std::function<long()> frameClock;
    // Debug log sink (status lines only: the client never logs a reply body, password or token).
    std::function<void(const std::string&)> log;
};

class Client {
  public:
    Client(Service& service, ClientOptions options = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- frame loop ---------------------------------------------------------------------------
    // Runs the completions that are due (queued in an earlier frame). Called once per frame by the
    // World hook (world_client.h); tests call it between frames. Over an AsyncService a completion is
    // due once its reply has come, in call order; what the call changes in the client (the session
    // after a login, the sign-out after a logout, the chart address after initialisation) takes
    // effect then, where the embedded service has it at once. Asynchronous calls made while a login or
    // logout is under way are sent once it has completed, with the session it left (synchronous calls
    // go at once, with the session as it stands).
    void pump();
    std::size_t pendingCompletions() const { return pending_.size() + inFlight_.size(); }

    // --- initialisation and status -------------------------------------------------------------
    bool isInitialized() const { return initialized_; }
    // Whether the service sends its mails (ID reminders, reset codes); known once initialised.
    bool sendsMail() const { return sendsMail_; }
    void initialize(Callback done); // async; also fetches the service's settings (chartNum address)
    Reply initialize();             // sync form
    Reply serverStatus();           // json "serverStatus": "0" normal, "2" maintenance
    Reply latestVersion();          // json "version" (decimal text), "type" ("1" optional, "2" forced)
    // The address of the shared chart-id row, learned at initialisation (empty before).
    RowRead chartNumRead() const { return chartNum_; }

    // --- accounts --------------------------------------------------------------------------------
    // Member check of a game-services identity token: "200" member, "204" not a member.
    void checkFederationMember(const std::string& identityToken, FederationKind kind, Callback done);
    void checkFederationMember(const FederationIdentity& identity, FederationKind kind, Callback done);
    // Sign in with the identity token, creating the account when it has none: "200" signed in,
    // "201" account created and signed in, "403" "BadPlayer" blocked. Reply carries the tokens.
    void authorizeFederation(const std::string& identityToken, FederationKind kind, const std::string& extra,
                             Callback done);
    // The same with the identity's secret: "401" when it is not the one the account registered.
    void authorizeFederation(const FederationIdentity& identity, FederationKind kind,
                             const std::string& extra, Callback done);
    // Token login with the token stored on the device. Errors: "GoneResourceException" (no stored
    // token / account gone), "UndefinedUnauthorizedException" (unknown token),
    // "BadUnauthorizedException" (signed in on another device since), "BadPlayer" (blocked).
    void tokenLogin(Callback done);
    Reply tokenLogin();
    // Stores the token a login or sign-up reply carries on the device; fails for a reply without one.
    Reply storeTokens(const Reply& loginReply);
    // ID/password: "401" wrong ID or password (also while locked after repeated failures),
    // "403" "BadPlayer" blocked. Sign-up: "409" "DuplicatedParameterException" ID taken.
    void customLogin(const std::string& id, const std::string& password, Callback done);
    Reply customLogin(const std::string& id, const std::string& password);
    void customSignUp(const std::string& id, const std::string& password, Callback done);
    Reply customSignUp(const std::string& id, const std::string& password);
    // Recovery by e-mail (mail goes to the service's outbox): "404" unknown, "429" past 5 tries in
    // 10 minutes. A reset mails a one-time code; confirmPasswordReset sets the new password with it.
    void findCustomId(const std::string& email, Callback done);
    void resetPassword(const std::string& id, const std::string& email, Callback done);
    Reply confirmPasswordReset(const std::string& id, const std::string& code,
                               const std::string& newPassword);
    void confirmPasswordReset(const std::string& id, const std::string& code, const std::string& newPassword,
                              Callback done);
    void updateEmail(const std::string& email, Callback done);
    Reply updateEmail(const std::string& email);
    // Nickname: "409" taken, "400" with "too long" (over 10 UTF-16 units) or "blank" in the message.
    void checkNickname(const std::string& nickname, Callback done);
    void createNickname(const std::string& nickname, Callback done);
    Reply createNickname(const std::string& nickname);
    // The player's own info: json "row": {"nickname", "inDate" (gamer id), "countryCode", ...}.
    Reply userInfo();
    void changePassword(const std::string& oldPassword, const std::string& newPassword, Callback done);
    void logout(Callback done);
    Reply logout();
    // A relay ticket for the signed-in player: json "ticket", "player" (the gamer id it is for) and
    // "expires" (Unix seconds). "501" when the service issues none, "401" when not signed in.
    void relayTicket(Callback done);
    bool signedIn() const { return !session_.empty(); }
    // The gamer id of a nickname: "rows": [{"inDate": {"S": gamer id}, "nickname": {"S": ...}}].
    Reply gamerIdByNickname(const std::string& nickname);

    // --- the player's tables and public tables -------------------------------------------------
    // Rows carry their columns as typed cells plus "inDate" (row id, S), "owner_inDate" (S) and the
    // owner's "nickname" (S).
    Reply readOwnRows(const std::string& table);                                     // "rows"
    Reply readPublicRows(const std::string& table, const std::string& ownerGamerId); // "rows"
    // "rows", table order: up to `limit` (1 to 100) rows, read from the server a page at a time.
    Reply readPublicTable(const std::string& table, int limit = 100);
    // Insert: "inDate" of the new row. The five player tables hold one row per player: a second
    // insert answers the existing row's id and changes nothing.
    void insertRow(const std::string& table, std::vector<Column> columns, Callback done);
    Reply insertRow(const std::string& table, std::vector<Column> columns);
    Reply updateRow(const RowUpdate& u); // one row; sets and/or calculations
    // Update of the caller's own public rows whose `keyColumn` equals `keyValue`.
    Reply updateRowWhere(const std::string& table, const std::string& keyColumn, const Value& keyValue,
                         std::vector<ColumnOp> ops);
    // All updates in one transaction: all of them or none. "403" another player's row, "404" unknown
    // table or row, "405" reserved column, "400" bad column / cell / a holding below 0, "412" table
    // deactivated, "413" a row over its table's cap or the player's storage full.
    Reply transactionWrite(const std::vector<RowUpdate>& updates);
    void transactionWrite(const std::vector<RowUpdate>& updates, Callback done);
    Reply transactionRead(const std::vector<RowRead>& reads); // "Responses", in read order
    // Claim: reads a column of the player's own row and resets it in one step, so that two claims
    // never both get what was there. "value": the old cell; the column then holds `resetTo` (none =
    // the column's initial value).
    Reply claim(const std::string& table, const std::string& rowId, const std::string& column,
                std::optional<Value> resetTo = std::nullopt);
    void transactionRead(const std::vector<RowRead>& reads, Callback done);

    // --- charts, draws, coupons, time ------------------------------------------------------------
    void chartContents(const std::string& chartId, Callback done); // "rows", chart order
    Reply chartContents(const std::string& chartId);
    // `count` cards (1 to 10) drawn with replacement by the table's weights: "elements", each a row of
    // typed cells ("name", "count", "timeChip", "time", "grade" / "cost").
    Reply drawProbability(const std::string& drawId, int count);
    // Opens `count` (1 to 10) tickets of `kind` ("gold", "silver", "bronz"): the server draws from the
    // kind's table and grants what it drew in the transaction that spends the tickets. `key` names the
    // opening (1 to 64 bytes, made up once per opening): a call with a key already served answers that
    // opening again ("repeat": true) and changes nothing. Body: "elements" (the granted rows in draw
    // order, typed cells as drawProbability's), "ticketsAfter", "timeChips", "openedAt" (record date
    // form), "rentals" ([{"name", "end"}]), "skipped" (draw rows left out). "409"
    // "NotEnoughTicketsException" too few held, "422" "EmptyDrawException" nothing to grant (nothing
    // spent), "404" no draw table or no row of the player's.
    Reply openTickets(const std::string& kind, int count, const std::string& key);
    Reply couponList();                          // "rows": the coupon ids
    Reply redeemCoupon(const std::string& code); // "uuid"; "404" unknown, "409" used, "410" expired
    Reply serverTime();                          // "utcTime": "YYYY-MM-DDTHH:MM:SS.mmmZ"
    // Redeems the code and writes what its "couponNum" row grants, in one transaction, once per
    // account: "uuid", "money", "timeChip", "packName" (a pack of purchases.h or "none") and "grants"
    // ([{"table", "column", "amount"}]); the errors of redeemCoupon, "404" also for a coupon that
    // grants nothing (it stays unused).
    Reply redeemCouponGrant(const std::string& code);

    // --- the economy's server operations --------------------------------------------------------
    // Each is one transaction on the server, priced and granted from the server's charts. `key` names
    // the action (1 to 64 bytes, made up once per action and sent again on every retry of it): a call
    // with a key already served answers that action again ("repeat": true) and changes nothing. Every
    // answer carries the wallet as stored afterwards ("money", "timeChip"). Refusals: "400" short of
    // money, chips, copies or pieces; "403" not owned; "409" changed meanwhile.
    //
    // A match's settlement. `outcome` "win"/"lose"/"draw" ("left": the opponent left the card game), `earned`
    // the ticket kinds won (bronze, silver, gold), `race` the race shown ("" none), `deck` [{"name", "tag"}]
    // the slots shown. The server rates the match from the stored rating: "rating", "ratingBefore", "tier",
    // "timeChips", "tickets" (per earned kind).
    //
    // A server that judges matches (referee.h) settles only from what was played, named in `played`:
    // {"relayed": true} for a match through a relay (the relay's record of it; "409"
    // RecordMissingException while it has not come yet: ask again shortly), {"computer": "<call log>"}
    // for one against the computer. It then answers the "outcome" and "earned" it found, and the
    // outcome and earned sent count for nothing.
    Reply settleMatch(const std::string& key, const std::string& outcome, const std::array<bool, 3>& earned,
                      const std::string& race, const Json& deck, const Json& played = Json::object());
    void settleMatch(const std::string& key, const std::string& outcome, const std::array<bool, 3>& earned,
                     const std::string& race, const Json& deck, const Json& played, Callback done);
    // A relay's sealed record of a room (services/rooms/room_record.h), handed over once.
    Reply matchRecord(const std::string& record, const std::string& seal);
    // Raises a toy from level `from` to `to`: "level", "copies", "needCard", "needTime".
    Reply levelUp(const std::string& key, const std::string& toy, int from, int to);
    // Raises (or, from level 0, unlocks) the castle of `race` ("Human", "Elf", "Undead", "Goblin"):
    // "level", "pieces" (the nine after), "piecesEach", "needTime".
    Reply castleUpgrade(const std::string& key, const std::string& race, int from);
    // Buys `count` of a shop-chart product sold for money ("TimeAtm", "TimeBag", "TimeChip",
    // "BronzeTicket", "SilverTicket", "GoldenTicket"): "price", "granted", and the ticket counts.
    Reply buyProduct(const std::string& key, const std::string& product, int count);
    // The once-per-account review reward: "paid"; "409" "AlreadyPaid".
    Reply reviewReward(const std::string& key);
    // The rotating shop's offers of now, the server's for this player until the next 12:00 UTC:
    // "offers" [{"slot" 1-6, "stuff" ("" none), "currency", "cost", "count", "sold"}], "changedAt" and
    // "changesAt" (when these offers began and end, ISO UTC).
    Reply shopOffers();
    // Buys the rotating offer of `slot` (1-3 toys, 4-6 castle pieces) as it was shown: `count` of
    // `stuff` for `cost` in `currency` ("money" or "timeChip"). "held" the copies or pieces after,
    // "rentalEnd" a rented toy's new end (record date form; "" otherwise); "409" "OfferChanged" for an
    // offer that is not the slot's now, "SoldOut" for one bought already.
    Reply buyOffer(const std::string& key, int slot, const std::string& stuff, const std::string& currency,
                   int count, int cost);
    // Pays `price` money to open a ticket slot's lock at once: "paid".
    Reply openSlot(const std::string& key, int price);
    // Founds the player's island on the server's clock: "inDate", "founded" (false: one stood already).
    void foundIsland(const std::string& key, const std::string& name, const std::string& tribe,
                     Callback done);
    // Collects a resource ("mine", "grain", "house", "gas") by the server's clock: "stock", "time",
    // "made"; "409" "NothingToCollect".
    Reply collectIsland(const std::string& key, const std::string& resource);

    // --- store purchases (see purchases.h) -----------------------------------------------------
    // Grants a store receipt once: "transaction", "product", "granted" (false: granted before, the
    // store is still owed its confirmation) and "grants" as above. "403" "BadReceipt" a receipt the
    // store did not sign or that another account paid for, "404" a product not sold, "503"
    // "StoreNotConfigured". A verified receipt is kept pending on the back end until its grant is written.
    Reply grantStorePurchase(const std::string& receipt);
    // Grants a receipt the back end keeps pending, by its transaction id (same reply).
    Reply grantPendingStorePurchase(const std::string& transactionId);
    // The caller's verified receipts not yet granted: "rows": [{"transaction", "product"}].
    Reply pendingStorePurchases();

    // --- real-time rank over "userInfo"."thumbUp" ----------------------------------------------
    Reply rankTables(); // "rows": [{"uuid": {"S": id}, "table", "column"}]
    // Sets the player's rank value (and the column) of the own row `rowId`.
    Reply updateRank(const std::string& table, const std::string& column, const std::string& rowId,
                     std::int64_t value);
    void updateRank(const std::string& table, const std::string& column, const std::string& rowId,
                    std::int64_t value, Callback done);
    // Top rows: "rows": [{"nickname", "gamerInDate", "gamer_id", "score": {"N"}, "rank": {"N"}}].
    Reply rankTop(const std::string& rankUuid, int limit = 100, int offset = 0);
    // The player's own row and `gap` rows around it; own row carries "index" in place of "gamer_id".
    Reply rankOwn(const std::string& rankUuid, int gap = 0);

    // --- chat --------------------------------------------------------------------------------------
    Chat& chat() { return *chat_; }

    // Internal: send a request with the session; used by Chat.
    Reply send(const char* opName, Json args);

  private:
    friend class Chat;
    void later(Reply reply, Callback done);
    // An asynchronous call: over an AsyncService it is sent off the frame, else made at once; `after`
    // (a member of this client) applies the reply to the client before the completion runs.
    void sendLater(const char* opName, Json args, Callback done, Reply (Client::*after)(Reply) = nullptr);
    Reply afterLogin(Reply r);
    Reply afterTokenLogin(Reply r);
    Reply afterInitialize(Reply r);
    Reply afterLogout(Reply r);
    void logStatus(const char* opName, const Reply& r) const;

    Service& service_;
    ClientOptions options_;
    std::unique_ptr<KeyValueStore> ownSettings_;
    KeyValueStore* settings_;
    std::unique_ptr<Chat> chat_;
    bool initialized_ = false;
    bool sendsMail_ = false;
    std::string session_;
    RowRead chartNum_;
    long ownFrames_ = 0;
    struct Pending {
        long frame;
        Reply reply;
        Callback done;
    };
    std::deque<Pending> pending_;
    // Calls sent through an AsyncService, in call order, and the replies that came for them (filled on
    // the service's thread; shared so that a reply coming after the client is gone lands somewhere).
    AsyncService* async_ = nullptr;
    struct InFlight {
        std::uint64_t id;
        long frame;
        const char* opName;
        Reply (Client::*after)(Reply);
        Callback done;
        Json args;         // until sent
        bool sent = false; // false: held behind a login or logout under way
    };
    static bool changesSession(const InFlight& f);
    void sendHeld();
    std::deque<InFlight> inFlight_;
    std::uint64_t lastCallId_ = 0;
    struct Arrivals {
        std::mutex lock;
        std::vector<std::pair<std::uint64_t, Reply>> replies;
    };
    std::shared_ptr<Arrivals> arrivals_ = std::make_shared<Arrivals>();
};

// The arguments of a "transactionWrite" of these updates (also the operator's form of them).
Json transactionArgs(const std::vector<RowUpdate>& updates);

// A fresh key for one action of the economy's server operations (32 hex digits).
std::string newActionKey();

} // namespace backend
