// Ticket openings against the embedded back end: the grant lands once and whole, the server and the
// record agree afterwards, an empty draw spends nothing, a lost reply is settled by reading the rows
// back, and of two devices opening the same tickets at once only one is granted.
#include "economy/ticket_grant.h"

#include <gtest/gtest.h>

#include "records/field.h"
#include "records/timer_sv.h"
#include "services/backend/fault_service.h"
#include "services/backend_fixture.h"
#include "startup/row_copy.h"

namespace {

using tt::OpeningOutcome;
using tt::TicketKind;

// Passes every call on; the first transaction write reaches the server but its reply is lost.
class LosingReplies : public backend::Service {
  public:
    explicit LosingReplies(backend::Service& inner) : inner_(inner) {}
    int lose = 0;
    backend::Reply call(const backend::Request& q) override {
        backend::Reply r = inner_.call(q);
        if (q.op == backend::op::kTransactionWrite && lose > 0) {
            --lose;
            return backend::Reply::fail("", "the connection dropped");
        }
        return r;
    }

  private:
    backend::Service& inner_;
};

class TicketGrant : public betest::BackendTest {
  protected:
    // A player on `device` with `gold` gold tickets; a second device of the same phone can sign in too.
    tt::RewardRows player(backend::Client& c, int gold) {
        EXPECT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_opener", "pw_opener_secret");
        EXPECT_TRUE(up.ok()) << up.status;
        EXPECT_TRUE(c.storeTokens(up).ok());
        EXPECT_TRUE(c.createNickname("opener").ok());
        tt::RewardRows rows;
        rows.userInfo = c.insertRow("userInfo", {}).json.value("inDate", "");
        rows.userTicket = c.insertRow("userTicket", {{"gold", std::int64_t{gold}}}).json.value("inDate", "");
        rows.toy = c.insertRow("toy", {}).json.value("inDate", "");
        rows.toyCastle = c.insertRow("toyCastle", {}).json.value("inDate", "");
        return rows;
    }
    std::unique_ptr<backend::Client> device(backend::Service& s) {
        backend::ClientOptions o;
        o.settings = &phone;
        return std::make_unique<backend::Client>(s, std::move(o));
    }
    // The player's numbers on the server: the gold tickets, time chips and each granted column.
    struct Held {
        int gold = 0, chips = 0;
        std::map<std::string, int> columns;
        std::map<std::string, std::string> rentals;
    };
    Held held(backend::Client& c, const tt::RewardRows& rows,
              const std::vector<Vaultmere::RandomList>& items) {
        backend::Reply r = c.transactionRead({{"toy", rows.toy, ""},
                                              {"toyCastle", rows.toyCastle, ""},
                                              {"userTicket", rows.userTicket, ""},
                                              {"userInfo", rows.userInfo, ""}});
        EXPECT_TRUE(r.ok());
        const backend::Json& got = r.json["Responses"];
        Held h;
        h.gold = backend::columnInt(got[2], "gold").value_or(-1);
        h.chips = backend::columnInt(got[3], "timeChip").value_or(-1);
        for (const auto& item : items) {
            const bool piece = item.grade == "castle";
            h.columns[item.name] =
                backend::columnInt(piece ? got[1] : got[0], piece ? item.name : item.name + "Co")
                    .value_or(-1);
            if (item.time > 0)
                h.rentals[item.name] = backend::columnText(got[0], "send" + item.name + "Time");
        }
        return h;
    }

    backend::MemoryKeyValueStore phone;
};

TEST_F(TicketGrant, AnOpeningIsWrittenWholeAndTheRecordEndsEqualToTheServer) {
    auto c = device(*service);
    const tt::RewardRows rows = player(*c, 7);
    Vaultmere::GameSd g;
    g.GTN = 7;
    g.AdamCo = 1; // a new account's copy
    const Held startHeld = held(*c, rows, {});

    tt::TicketOpening op = tt::openTickets(*c, rows, TicketKind::Gold, 3, "draw-gold-v1");
    ASSERT_EQ(op.outcome, OpeningOutcome::Granted) << op.status << " " << op.message;
    EXPECT_EQ(op.reveal.size(), 3u) << "one grab per drawn row";
    EXPECT_EQ(op.grant.ticketsAfter, 4);
    EXPECT_EQ(op.grant.openedAt, "2026-06-01 12:00:00");
    EXPECT_EQ(op.grant.lockEnd, "2026-06-01 17:00:00");
    int chips = 0;
    for (const auto& r : op.reveal)
        chips += r.timeChip;
    EXPECT_EQ(op.grant.timeChips, chips);

    const Held after = held(*c, rows, op.grant.items);
    EXPECT_EQ(after.gold, 4);
    EXPECT_EQ(after.chips, startHeld.chips + chips);
    Vaultmere::GameSd before = g;
    EXPECT_TRUE(tt::applyGrant(g, op.grant).empty());
    EXPECT_EQ(g.GTN, 4);
    EXPECT_EQ(g.userNewTimeChip, chips) << "chips wait for the lobby's front check";
    EXPECT_EQ(g.GoldenOpenDate, "2026-06-01 17:00:00");
    for (const auto& item : op.grant.items) {
        const Vaultmere::GrantEntry* e = Vaultmere::TimerSv::findGrant(item.name);
        ASSERT_NE(e, nullptr) << item.name;
        EXPECT_EQ(Vaultmere::getInt(g, e->field).value, after.columns.at(item.name)) << item.name;
        EXPECT_EQ(Vaultmere::getInt(g, e->field).value,
                  Vaultmere::getInt(before, e->field).value + item.count);
        if (item.time > 0)
            EXPECT_EQ(Vaultmere::getText(g, item.name + "Time").value, after.rentals.at(item.name));
    }
}

TEST_F(TicketGrant, RentalsAreExtendedFromTheServersEnd) {
    auto c = device(*service);
    const tt::RewardRows rows = player(*c, 2);
    ASSERT_TRUE(
        c->updateRow(backend::update("toy", rows.toy).set("sendRexTime", "2026-06-01 14:00:00")).ok());
    backend::FaultService faults(*service);
    auto d = device(faults);
    ASSERT_TRUE(d->initialize().ok());
    ASSERT_TRUE(d->tokenLogin().ok());
    backend::Json rex = {{"name", {{"S", "Rex"}}},
                         {"count", {{"N", "1"}}},
                         {"timeChip", {{"N", "0"}}},
                         {"time", {{"N", "3"}}},
                         {"grade", {{"S", "queen"}}}};
    backend::Json rex5 = rex;
    rex5["time"] = {{"N", "5"}};
    faults.respond(backend::op::kDraw, backend::Reply::okWith({{"elements", {rex, rex5}}}));
    tt::TicketOpening op = tt::openTickets(*d, rows, TicketKind::Gold, 2, "draw-gold-v1");
    ASSERT_EQ(op.outcome, OpeningOutcome::Granted) << op.status << " " << op.message;
    ASSERT_EQ(op.grant.rentals.size(), 1u) << "two rows of one toy extend it once";
    EXPECT_EQ(op.grant.rentals[0].second, "2026-06-01 22:00:00");
    EXPECT_EQ(held(*c, rows, op.grant.items).rentals.at("Rex"), "2026-06-01 22:00:00");
}

TEST_F(TicketGrant, NothingIsSpentWhenThereIsNothingToGrant) {
    auto base = device(*service);
    const tt::RewardRows rows = player(*base, 3);
    backend::FaultService faults(*service);
    auto c = device(faults);
    ASSERT_TRUE(c->initialize().ok());
    ASSERT_TRUE(c->tokenLogin().ok());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int count;
        OpeningOutcome outcome;
    } cases[] = {
        {"draw refused", [&] { faults.fail(backend::op::kDraw, "412", "", "table deactivated"); }, 1,
         OpeningOutcome::EmptyDraw},
        {"draw of nothing",
         [&] {
             faults.respond(backend::op::kDraw,
                            backend::Reply::okWith({{"elements", backend::Json::array()}}));
         },
         1, OpeningOutcome::EmptyDraw},
        {"draw of unknown items",
         [&] {
             faults.respond(backend::op::kDraw, backend::Reply::okWith({{"elements",
                                                                         {{{"name", {{"S", "Ghost"}}},
                                                                           {"count", {{"N", "1"}}},
                                                                           {"timeChip", {{"N", "0"}}},
                                                                           {"time", {{"N", "0"}}},
                                                                           {"grade", {{"S", "pawn"}}}}}}}));
         },
         1, OpeningOutcome::EmptyDraw},
        {"more than held", [] {}, 4, OpeningOutcome::NotEnough},
        {"write refused", [&] { faults.fail(backend::op::kTransactionWrite, "413", "", "row too big"); }, 2,
         OpeningOutcome::Refused},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.arrange();
        tt::TicketOpening op = tt::openTickets(*c, rows, TicketKind::Gold, k.count, "draw-gold-v1");
        EXPECT_EQ(op.outcome, k.outcome);
        EXPECT_EQ(held(*base, rows, {}).gold, 3);
        faults.clear();
    }
    // The same opening goes through once the server takes it.
    EXPECT_EQ(tt::openTickets(*c, rows, TicketKind::Gold, 2, "draw-gold-v1").outcome,
              OpeningOutcome::Granted);
    EXPECT_EQ(held(*base, rows, {}).gold, 1);
}

TEST_F(TicketGrant, ALostReplyIsSettledByTheServersRowsAndNeverGrantsTwice) {
    auto base = device(*service);
    const tt::RewardRows rows = player(*base, 5);
    LosingReplies lossy(*service);
    auto c = device(lossy);
    ASSERT_TRUE(c->initialize().ok());
    ASSERT_TRUE(c->tokenLogin().ok());
    lossy.lose = 1;
    const Held start = held(*base, rows, {});
    tt::TicketOpening op = tt::openTickets(*c, rows, TicketKind::Gold, 2, "draw-gold-v1");
    ASSERT_EQ(op.outcome, OpeningOutcome::Granted) << "the write landed although its reply was lost";
    const Held after = held(*base, rows, op.grant.items);
    EXPECT_EQ(after.gold, 3);
    EXPECT_EQ(after.chips, start.chips + op.grant.timeChips);
    // Sending the very same write again (a retry) is refused by its condition and grants nothing.
    backend::Reply again = c->transactionWrite(tt::grantUpdates(op.grant, rows, 5));
    EXPECT_EQ(again.status, "409");
    EXPECT_EQ(held(*base, rows, op.grant.items).columns, after.columns);
    EXPECT_EQ(held(*base, rows, {}).gold, 3);
}

TEST_F(TicketGrant, OfTwoDevicesOpeningTheSameTicketsOnlyOneIsGranted) {
    auto a = device(*service);
    const tt::RewardRows rows = player(*a, 1);
    // The second device signs in on the same phone and opens while the first is between read and write.
    auto b = device(*service);
    ASSERT_TRUE(b->initialize().ok());
    ASSERT_TRUE(b->tokenLogin().ok());
    struct BetweenReadAndWrite : backend::Service {
        backend::Service* inner = nullptr;
        std::function<void()> before;
        backend::Reply call(const backend::Request& q) override {
            if (q.op == backend::op::kTransactionWrite && before) std::exchange(before, nullptr)();
            return inner->call(q);
        }
    } racing;
    racing.inner = service.get();
    auto a2 = device(racing);
    ASSERT_TRUE(a2->initialize().ok());
    ASSERT_TRUE(a2->tokenLogin().ok());
    tt::TicketOpening second;
    racing.before = [&] { second = tt::openTickets(*b, rows, TicketKind::Gold, 1, "draw-gold-v1"); };
    tt::TicketOpening first = tt::openTickets(*a2, rows, TicketKind::Gold, 1, "draw-gold-v1");
    EXPECT_EQ(second.outcome, OpeningOutcome::Granted);
    EXPECT_EQ(first.outcome, OpeningOutcome::Conflict) << first.status;
    const Held after = held(*a, rows, {});
    EXPECT_EQ(after.gold, 0) << "one ticket, one grant";
    EXPECT_EQ(after.chips, second.grant.timeChips);
}

TEST_F(TicketGrant, AGameKilledBetweenTheWriteAndTheRevealStartsWithTheServersCounts) {
    auto c = device(*service);
    const tt::RewardRows rows = player(*c, 4);
    tt::TicketOpening op = tt::openTickets(*c, rows, TicketKind::Gold, 2, "draw-gold-v1");
    ASSERT_EQ(op.outcome, OpeningOutcome::Granted);
    // The record never took the grant; the next start-up copies the server's rows over it.
    Vaultmere::GameSd stale;
    stale.GTN = 4;
    stale.userNewTimeChip = 999; // left pending by an earlier run: never credited on top of the server's
    backend::Reply r = c->transactionRead({{"userInfo", rows.userInfo, ""},
                                           {"userTicket", rows.userTicket, ""},
                                           {"toy", rows.toy, ""},
                                           {"toyCastle", rows.toyCastle, ""},
                                           c->chartNumRead()});
    ASSERT_TRUE(r.ok());
    startup::RowCopy copy = startup::copyServerRows(r.json["Responses"], stale, {});
    ASSERT_TRUE(copy.ok) << copy.error;
    const Held server = held(*c, rows, op.grant.items);
    EXPECT_EQ(copy.game.GTN, 2);
    EXPECT_EQ(copy.game.userT, server.chips);
    EXPECT_EQ(copy.game.userNewTimeChip, 0);
    for (const auto& item : op.grant.items)
        EXPECT_EQ(Vaultmere::getInt(copy.game, Vaultmere::TimerSv::findGrant(item.name)->field).value,
                  server.columns.at(item.name))
            << item.name;
}

TEST_F(TicketGrant, AGrantOfAnItemTheRecordDoesNotKnowIsSkippedLocally) {
    tt::TicketGrant grant;
    grant.kind = TicketKind::Silver;
    grant.ticketsAfter = 2;
    grant.timeChips = 30;
    grant.lockEnd = "2026-06-01 15:00:00";
    Vaultmere::RandomList known, unknown;
    known.name = "ucastle7", known.count = 2, known.grade = "castle";
    unknown.name = "Stranger", unknown.count = 5;
    grant.items = {unknown, known};
    Vaultmere::GameSd g;
    g.STN = 9; // a stale local count: the server's wins
    g.userNewTimeChip = 10;
    EXPECT_EQ(tt::applyGrant(g, grant), std::vector<std::string>{"Stranger"});
    EXPECT_EQ(g.uCastle7, 2);
    EXPECT_EQ(g.STN, 2);
    EXPECT_EQ(g.userNewTimeChip, 40);
    EXPECT_EQ(g.SilverOpenDate, "2026-06-01 15:00:00");
}

} // namespace
