// Ticket openings on the server: it draws from its own tables and grants in the transaction that spends
// the tickets; a key names each opening so that a retry is answered, not granted again; bad rows of a
// draw table are left out and a draw with nothing to grant spends nothing; two servers opening the
// same player's last ticket at once grant it once.
#include <fstream>
#include <map>
#include <thread>

#include "services/backend_fixture.h"

using namespace betest;
using backend::Json;

namespace {

// Most tests here photograph the numbers with `holdings` before an opening, work out what the
// opening should leave, and compare the two maps whole. A column that changed without being listed
// in the answer therefore fails the test as surely as a missing grant.
class TicketOpenings : public StoreTest {
  protected:
    // A player holding `gold` gold tickets and a running rental of Rex.
    Player holder(int gold) {
        // The fixed name matters to a test that signs in again later: it logs in as "id_opener"
        // with the password made for that name.
        Player p = makePlayer("opener");
        EXPECT_TRUE(
            operatorWrite({backend::update("userTicket", p.userTicket).set("gold", std::int64_t{gold})})
                .ok());
        // Openings in these tests happen at 2026-06-01 12:00:00, so this rental has two hours left
        // and counts as running.
        EXPECT_TRUE(
            operatorWrite({backend::update("toy", p.toy).set("sendRexTime", "2026-06-01 14:00:00")}).ok());
        return p;
    }
    // The store reopened with a gold table of these rows (each a JSON object text with its weight).
    void goldTable(const std::vector<std::string>& rows) {
        // The service is closed before its seed folder is rewritten. Callers make their players
        // after this call, because clients made earlier belong to the service that ends here.
        service.reset();
        const fs::path seeds = dir / "seeds";
        fs::remove_all(seeds);
        // The whole shipped folder is copied first, so that the gold table is the one thing that
        // differs from the usual seeds.
        fs::copy(TT_DATA_DIR "/backend", seeds, fs::copy_options::recursive);
        std::string text = "{\"rows\": [";
        for (std::size_t i = 0; i < rows.size(); ++i)
            text += (i ? ", " : "") + rows[i];
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the new service is made.
        std::ofstream(seeds / "draws" / "gold_ticket.json") << text << "]}";
        backend::SqliteOptions o = options();
        o.seedDir = seeds;
        service = std::make_unique<backend::SqliteService>(o);
    }
    // The numbers are written without quotes, so a row with a text in place of a number cannot be
    // made here and is spelled out by its test. With a weight of 1 throughout, a table of one row
    // makes the draw certain.
    static std::string row(const char* name, int count, int chips, int hours, const char* grade) {
        return "{\"name\": \"" + std::string(name) + "\", \"count\": " + std::to_string(count) +
               ", \"timeChip\": " + std::to_string(chips) + ", \"time\": " + std::to_string(hours) +
               ", \"grade\": \"" + grade + "\", \"weight\": 1}";
    }
    // Every number the opening can change, as the server holds it.
    std::map<std::string, std::int64_t> holdings(Player& p) {
        // Keys read "table.column", such as "toy.AdamCo" or "userTicket.gold". A table without a
        // row adds no keys, and text columns such as `sendRexTime` are left out, so a rental's end
        // has to be checked apart from this map.
        std::map<std::string, std::int64_t> out;
        for (const char* table : {"toy", "toyCastle", "userInfo", "userTicket"}) {
            const auto rows = backend::replyRows(p.client->readOwnRows(table));
            if (rows.empty()) continue;
            for (const auto& [column, cell] : rows[0].items())
                if (cell.is_object() && cell.contains("N"))
                    out[std::string(table) + "." + column] = backend::cellInt(cell).value_or(-1);
        }
        return out;
    }
};

TEST_P(TicketOpenings, AnOpeningIsDrawnAndGrantedByTheServerOncePerKey) {
    Player p = holder(5);
    const auto before = holdings(p);
    Reply r = p.client->openTickets("gold", 3, "opening-1");
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    EXPECT_FALSE(r.json["repeat"].get<bool>());
    // Five tickets held, three spent.
    EXPECT_EQ(r.json["ticketsAfter"], 2);
    EXPECT_EQ(r.json["openedAt"], "2026-06-01 12:00:00");
    ASSERT_EQ(r.json["elements"].size(), 3u) << "one row per ticket";

    // What the answer lists is exactly what the rows gained.
    std::map<std::string, std::int64_t> want = before;
    std::int64_t chips = 0;
    for (const Json& e : r.json["elements"]) {
        // A piece is counted in `toyCastle` under its own name, as in "toyCastle.ucastle7", while
        // a toy's count is in `toy` with "Co" after the name, as in "toy.AdamCo". Adding with +=
        // lets two tickets that drew the same item add up.
        const std::string name = backend::columnText(e, "name");
        const bool piece = backend::columnText(e, "grade") == "castle";
        want[piece ? "toyCastle." + name : "toy." + name + "Co"] += *backend::columnInt(e, "count");
        chips += *backend::columnInt(e, "timeChip");
    }
    want["userInfo.timeChip"] += chips;
    want["userTicket.gold"] = 2;
    EXPECT_EQ(r.json["timeChips"], chips);
    const auto after = holdings(p);
    EXPECT_EQ(after, want);

    // The same key again is the same opening: answered again, nothing spent or granted.
    Reply again = p.client->openTickets("gold", 3, "opening-1");
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.json["repeat"].get<bool>());
    // The draw is random, so equal elements show that the first answer was kept and not drawn
    // anew.
    EXPECT_EQ(again.json["elements"], r.json["elements"]);
    EXPECT_EQ(holdings(p), after);
    // A key is one opening: another count or kind under it is refused.
    EXPECT_EQ(p.client->openTickets("gold", 1, "opening-1").status, "409");
    EXPECT_EQ(p.client->openTickets("silver", 3, "opening-1").status, "409");
    // Another player's key of the same text is theirs alone.
    Player q = makePlayer("other");
    // The error's name is compared because a shortage of tickets and a key used for another
    // opening both answer 409. Only the name shows that this player's key was taken as new and the
    // request failed for want of tickets.
    EXPECT_EQ(q.client->openTickets("gold", 3, "opening-1").error, "NotEnoughTicketsException");
    EXPECT_EQ(holdings(p), after);
}

// A request that is malformed in itself answers 400, and a proper one that the player's tickets
// cannot cover answers 409. Both must leave the holdings as they were.
TEST_P(TicketOpenings, RequestsThatCannotBeServedChangeNothing) {
    Player p = holder(2);
    const auto before = holdings(p);
    struct Case {
        const char* kind;
        int count;
        std::string key;
        const char* status;
    } cases[] = {
        {"gold", 3, "k1", "409"},                // more than held
        {"gold", 0, "k2", "400"},                // none
        {"gold", 11, "k3", "400"},               // past one opening's most
        {"diamond", 1, "k4", "400"},             // no such kind
        {"gold", 1, "", "400"},                  // no key
        {"gold", 1, std::string(65, 'k'), "400"} // a key past its length
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " x" + std::to_string(k.count) + " key " + k.key);
        // The keys differ from case to case, so no refusal can be the echo of an earlier one.
        EXPECT_EQ(p.client->openTickets(k.kind, k.count, k.key).status, k.status);
        EXPECT_EQ(holdings(p), before);
    }
    // Before sign-in nothing is opened for anyone.
    Reply anonymous = raw(backend::op::kOpenTickets, "", {{"kind", "gold"}, {"count", 1}, {"key", "k5"}});
    EXPECT_EQ(anonymous.status, "401");
}

TEST_P(TicketOpenings, BadRowsOfADrawTableAreLeftOutAndAnEmptyDrawSpendsNothing) {
    // Each case is the single row of a gold table, so one ticket must draw it. The row is what the
    // table says, and the later fields are what the server should make of it, which differ where
    // hours are dropped or capped.
    struct Case {
        const char* what;
        std::string row;
        bool granted;
        const char* column;      // the holding it lands in
        int count, chips, hours; // as granted
        const char* rentalEnd;   // Rex's end after it ("" = untouched)
    } cases[] = {
        {"a toy", row("Adam", 4, 30, 0, "pawn"), true, "toy.AdamCo", 4, 30, 0, ""},
        {"a piece", row("ucastle7", 2, 0, 0, "castle"), true, "toyCastle.ucastle7", 2, 0, 0, ""},
        {"hours on a toy that is not rented", row("Adam", 1, 0, 48, "pawn"), true, "toy.AdamCo", 1, 0, 0, ""},
        {"a rental extended from its own end", row("Rex", 1, 0, 3, "queen"), true, "toy.RexCo", 1, 0, 3,
         "2026-06-01 17:00:00"},
        {"rental hours capped at 30 days", row("Rex", 1, 0, 100000, "queen"), true, "toy.RexCo", 1, 0, 720,
         "2026-07-01 14:00:00"},
        {"an unknown item", row("Ghost", 1, 0, 0, "pawn"), false, "", 0, 0, 0, ""},
        {"a race is no piece", row("Human", 1, 0, 0, "castle"), false, "", 0, 0, 0, ""},
        {"no copies", row("Adam", 0, 10, 0, "pawn"), false, "", 0, 0, 0, ""},
        {"too many copies", row("Adam", 1001, 0, 0, "pawn"), false, "", 0, 0, 0, ""},
        {"chips below 0", row("Adam", 1, -5, 0, "pawn"), false, "", 0, 0, 0, ""},
        {"a count that is a text",
         "{\"name\": \"Adam\", \"count\": \"many\", \"timeChip\": 0, \"time\": 0, "
         "\"grade\": \"pawn\", \"weight\": 1}",
         false, "", 0, 0, 0, ""},
    };
    // The number gives each case a player of its own, which also lets the cases share the opening
    // key "key".
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        goldTable({k.row});
        Player p = makePlayer("opener" + std::to_string(++n));
        ASSERT_TRUE(
            operatorWrite({backend::update("userTicket", p.userTicket).set("gold", std::int64_t{1})}).ok());
        ASSERT_TRUE(
            operatorWrite({backend::update("toy", p.toy).set("sendRexTime", "2026-06-01 14:00:00")}).ok());
        const auto before = holdings(p);
        Reply r = p.client->openTickets("gold", 1, "key");
        if (!k.granted) {
            // A table whose one row was left out has nothing to draw, and the ticket must still be
            // there afterwards.
            EXPECT_EQ(r.status, "422");
            EXPECT_EQ(r.error, "EmptyDrawException");
            EXPECT_EQ(holdings(p), before) << "nothing spent";
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
        ASSERT_EQ(r.json["elements"].size(), 1u);
        const Json& e = r.json["elements"][0];
        EXPECT_EQ(backend::columnInt(e, "count"), k.count);
        // The answer tells the hours granted, not those in the row: 48 on an unrented toy come
        // back as 0, and 100000 on Rex as 720, which is 30 days of 24 hours.
        EXPECT_EQ(backend::columnInt(e, "time"), k.hours);
        auto want = before;
        want[k.column] += k.count;
        want["userInfo.timeChip"] += k.chips;
        want["userTicket.gold"] = 0;
        EXPECT_EQ(holdings(p), want);
        const std::string rex =
            backend::columnText(backend::replyRows(p.client->readOwnRows("toy")).at(0), "sendRexTime");
        // Three hours on an end of 14:00 give 17:00, and the capped 720 hours give 14:00 on the
        // first of July, since June has 30 days. Counting from the time of opening would give
        // 15:00 and 12:00 instead.
        EXPECT_EQ(rex, *k.rentalEnd ? k.rentalEnd : "2026-06-01 14:00:00");
        // The answer lists a rental only when its end moved.
        EXPECT_EQ(r.json["rentals"].size(), *k.rentalEnd ? 1u : 0u);
    }
}

TEST_P(TicketOpenings, RowsOfOneToyInOneOpeningAddUpAndAnEndedRentalRunsFromNow) {
    // With a single row both tickets draw the same toy, which is the situation under test.
    goldTable({row("Rex", 1, 5, 3, "queen")});
    Player p = makePlayer("renter");
    ASSERT_TRUE(
        operatorWrite({backend::update("userTicket", p.userTicket).set("gold", std::int64_t{2})}).ok());
    // This end lies a month before the opening, so the rental is over and its old end must not be
    // built upon.
    ASSERT_TRUE(
        operatorWrite({backend::update("toy", p.toy).set("sendRexTime", "2026-05-01 10:00:00")}).ok());
    Reply r = p.client->openTickets("gold", 2, "key");
    ASSERT_TRUE(r.ok()) << r.status;
    ASSERT_EQ(r.json["rentals"].size(), 1u) << "two rows of one toy extend it once";
    // Two rows of three hours add up to six, counted from the opening at 12:00. Counted from the
    // old end they would give a time still in May.
    EXPECT_EQ(backend::columnText(r.json["rentals"][0], "end"), "2026-06-01 18:00:00");
    EXPECT_EQ(own(*p.client, "toy", "RexCo"), 2);
    EXPECT_EQ(own(*p.client, "userInfo", "timeChip"), 10);
}

TEST_P(TicketOpenings, TwoServersOpeningTheLastTicketAtOnceGrantItOnce) {
    backend::SqliteOptions o = options();
    o.serverName = "second";
    // The second service takes the same options apart from its name, so both work on one store.
    backend::SqliteService second(o);
    struct Race {
        const char* what;
        std::string keyA, keyB;
        // `grants` counts the replies that are ok, not the tickets spent. With one key sent to
        // both servers the two replies succeed, but one of them must be marked as a repeat.
        int grants, repeats;
    } races[] = {{"two openings", "a", "b", 1, 0}, {"one opening sent to both", "same", "same", 2, 1}};
    int n = 0;
    for (const Race& k : races) {
        SCOPED_TRACE(k.what);
        // One player signed in once, calling through both servers at the same moment.
        const RawPlayer p = rawPlayer("racer" + std::to_string(++n));
        for (const char* table : {"toy", "toyCastle"})
            ASSERT_TRUE(raw(backend::op::kInsertRow, p.session, {{"table", table}}).ok());
        const std::string tickets =
            raw(backend::op::kInsertRow, p.session, {{"table", "userTicket"}}).json.value("inDate", "");
        ASSERT_TRUE(
            operatorWrite({backend::update("userTicket", tickets).set("gold", std::int64_t{1})}).ok());
        // The request is built by hand with the shared session, since a client would be tied to
        // one of the two services.
        auto open = [&](backend::Service& s, const std::string& key) {
            return s.call(backend::Request{
                backend::op::kOpenTickets, p.session, {{"kind", "gold"}, {"count", 1}, {"key", key}}});
        };
        Reply a, b;
        std::thread ta([&] { a = open(*service, k.keyA); });
        std::thread tb([&] { b = open(second, k.keyB); });
        // Each thread writes its own reply, and the replies are read only after both joins.
        ta.join();
        tb.join();
        EXPECT_EQ(int(a.ok()) + int(b.ok()), k.grants) << a.status << " " << b.status;
        int repeats = 0;
        // The loser must fail for want of tickets. Any other error would mean that the clash
        // itself reached the player.
        for (const Reply* r : {&a, &b}) {
            if (r->ok())
                repeats += r->json["repeat"].get<bool>() ? 1 : 0;
            else
                EXPECT_EQ(r->error, "NotEnoughTicketsException") << r->status << " " << r->message;
        }
        EXPECT_EQ(repeats, k.repeats);
        EXPECT_EQ(backend::columnInt(ownRow(p.session, "userTicket"), "gold"), 0) << "one ticket spent, once";
        if (a.ok() && b.ok()) {
            EXPECT_EQ(a.json["elements"], b.json["elements"]);
        }
    }
}

TEST_P(TicketOpenings, AnOpeningKeptByAStoreFromBeforeIsAnsweredAgainAfterTheUpdate) {
    Player p = holder(5);
    // A store from before kept openings' answers in a table of their own.
    {
        // The connection lives in this block alone, so it is closed before the store is reopened.
        auto db = otherConnection();
        db->exec(
            "CREATE TABLE ticket_openings(gamer_id TEXT NOT NULL, open_key TEXT NOT NULL, kind TEXT NOT "
            "NULL, tickets BIGINT NOT NULL, answer TEXT NOT NULL, at BIGINT NOT NULL, PRIMARY KEY(gamer_id, "
            "open_key))");
        // The kept answer says three tickets were left while the player holds five. The two
        // numbers tell a replay of the old answer apart from a new opening, which would also leave
        // three but would take two tickets from the row.
        db->prepare("INSERT INTO ticket_openings VALUES(?, 'old-opening', 'gold', 2, ?, 1)")
            .bind(1, p.gamerId)
            .bind(2, std::string(R"({"kind":"gold","tickets":2,"ticketsAfter":3,"elements":[]})"))
            .run();
    }
    // The client goes before the service it was made on is replaced, and the player then signs in
    // again on the new one.
    p.client.reset();
    reopen();
    p.client = newClient();
    ASSERT_TRUE(p.client->initialize().ok());
    const Reply in = p.client->customLogin("id_opener", "pw_opener_secret");
    ASSERT_TRUE(in.ok()) << in.status << " " << in.message;
    ASSERT_TRUE(p.client->storeTokens(in).ok());
    const Reply again = p.client->openTickets("gold", 2, "old-opening");
    ASSERT_TRUE(again.ok()) << again.status << " " << again.message;
    // The stored answer has no "repeat" field, so the mark must be added when it is answered
    // again.
    EXPECT_TRUE(again.json.value("repeat", false));
    EXPECT_EQ(again.json.value("ticketsAfter", -1), 3);
    EXPECT_EQ(own(*p.client, "userTicket", "gold"), 5) << "nothing opened again";
    EXPECT_EQ(p.client->openTickets("gold", 1, "old-opening").status, "409") << "another opening, same key";
    // A table that does not exist has no columns, so an empty list stands for its removal.
    EXPECT_TRUE(otherConnection()->columnsOf("ticket_openings").empty()) << "the old table is gone";
}

TT_ON_BOTH_STORES(TicketOpenings);

} // namespace
