// Ticket openings from the game's side against the embedded back end, on both stores: the grant the
// server answers is taken whole into the record and both end equal, an empty draw spends nothing, an
// answer lost on the way is asked for again under the same key and never grants twice, and a game
// killed between the server's grant and the reveal starts with the server's counts.
#include "economy/ticket_grant.h"

#include <gtest/gtest.h>

#include "records/field.h"
#include "records/timer_sv.h"
#include "services/backend/fault_service.h"
#include "services/backend_fixture.h"
#include "services/losing_service.h"
#include "startup/row_copy.h"

namespace {

using tt::OpeningOutcome;
using tt::TicketKind;

class TicketGrant : public betest::StoreTest {
  protected:
    // A player with `gold` gold tickets, signed in through `s`.
    betest::Player holder(int gold, backend::Service* s = nullptr) {
        betest::Player p = makePlayer("opener", s);
        EXPECT_TRUE(
            operatorWrite({backend::update("userTicket", p.userTicket).set("gold", std::int64_t{gold})})
                .ok());
        return p;
    }
    // The player's numbers on the server: the gold tickets, time chips and each granted column.
    struct Held {
        int gold = 0, chips = 0;
        std::map<std::string, int> columns;
        std::map<std::string, std::string> rentals;
    };
    Held held(betest::Player& p, const std::vector<Vaultmere::RandomList>& items) {
        backend::Reply r = p.client->transactionRead({{"toy", p.toy, ""},
                                                      {"toyCastle", p.toyCastle, ""},
                                                      {"userTicket", p.userTicket, ""},
                                                      {"userInfo", p.userInfo, ""}});
        EXPECT_TRUE(r.ok()) << r.status;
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
};

TEST_P(TicketGrant, AnOpeningIsTakenWholeAndTheRecordEndsEqualToTheServer) {
    betest::Player p = holder(7);
    Vaultmere::GameSd g;
    g.GTN = 7;
    g.AdamCo = 1; // a new account's copy
    const Held startHeld = held(p, {});

    tt::TicketOpening op = tt::openTickets(*p.client, TicketKind::Gold, 3, tt::newOpeningKey());
    ASSERT_EQ(op.outcome, OpeningOutcome::Granted) << op.status << " " << op.message;
    EXPECT_EQ(op.reveal.size(), 3u) << "one grab per drawn row";
    EXPECT_EQ(op.grant.ticketsAfter, 4);
    EXPECT_EQ(op.grant.openedAt, "2026-06-01 12:00:00");
    EXPECT_EQ(op.grant.lockEnd, "2026-06-01 17:00:00") << "the server's time + 5 h";
    int chips = 0;
    for (const auto& r : op.reveal)
        chips += r.timeChip;
    EXPECT_EQ(op.grant.timeChips, chips);

    const Held after = held(p, op.grant.items);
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
        if (item.time > 0) {
            EXPECT_EQ(Vaultmere::getText(g, item.name + "Time").value, after.rentals.at(item.name));
        }
    }
}

TEST_P(TicketGrant, NothingIsSpentWhenTheOpeningCannotBeServed) {
    backend::FaultService faults(*service);
    betest::Player base = holder(3, &faults);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int count;
        OpeningOutcome outcome;
    } cases[] = {
        {"more than held", [] {}, 4, OpeningOutcome::NotEnough},
        {"none", [] {}, 0, OpeningOutcome::NotEnough},
        {"a draw of nothing",
         [&] { faults.fail(backend::op::kOpenTickets, "422", "EmptyDrawException", "nothing to grant"); }, 1,
         OpeningOutcome::EmptyDraw},
        {"no draw table", [&] { faults.fail(backend::op::kOpenTickets, "404", "", "table not found"); }, 1,
         OpeningOutcome::EmptyDraw},
        {"refused", [&] { faults.fail(backend::op::kOpenTickets, "412", "", "table deactivated"); }, 1,
         OpeningOutcome::Refused},
        {"no answer twice", [&] { faults.fail(backend::op::kOpenTickets, "503", "", "busy", 2); }, 1,
         OpeningOutcome::Unknown},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.arrange();
        tt::TicketOpening op = tt::openTickets(*base.client, TicketKind::Gold, k.count, tt::newOpeningKey());
        EXPECT_EQ(op.outcome, k.outcome);
        EXPECT_TRUE(op.grant.items.empty());
        EXPECT_EQ(held(base, {}).gold, 3);
        faults.clear();
    }
    // The same opening goes through once the server takes it.
    EXPECT_EQ(tt::openTickets(*base.client, TicketKind::Gold, 2, tt::newOpeningKey()).outcome,
              OpeningOutcome::Granted);
    EXPECT_EQ(held(base, {}).gold, 1);
}

TEST_P(TicketGrant, ALostAnswerIsAskedForAgainUnderItsKeyAndNeverGrantsTwice) {
    betest::LosingService lossy(*service, backend::op::kOpenTickets);
    betest::Player p = holder(5, &lossy);
    const Held start = held(p, {});
    // Lost once: the retry inside the opening gets the first call's answer.
    lossy.lose = 1;
    const std::string key = tt::newOpeningKey();
    tt::TicketOpening op = tt::openTickets(*p.client, TicketKind::Gold, 2, key);
    ASSERT_EQ(op.outcome, OpeningOutcome::Granted) << "the opening landed although its answer was lost";
    EXPECT_EQ(lossy.writes, 2);
    Held after = held(p, op.grant.items);
    EXPECT_EQ(after.gold, 3);
    EXPECT_EQ(after.chips, start.chips + op.grant.timeChips);

    // Lost twice: unknown for now; a later tap under the same key gets the same grant, spent once.
    lossy.lose = 2;
    const std::string second = tt::newOpeningKey();
    EXPECT_EQ(tt::openTickets(*p.client, TicketKind::Gold, 1, second).outcome, OpeningOutcome::Unknown);
    after = held(p, op.grant.items);
    EXPECT_EQ(after.gold, 2) << "the server spent it";
    tt::TicketOpening later = tt::openTickets(*p.client, TicketKind::Gold, 1, second);
    ASSERT_EQ(later.outcome, OpeningOutcome::Granted);
    EXPECT_EQ(later.grant.ticketsAfter, 2);
    const Held settled = held(p, later.grant.items);
    EXPECT_EQ(settled.gold, 2);
    EXPECT_EQ(settled.chips, after.chips);
    // And the first opening asked again is still the first opening.
    tt::TicketOpening first = tt::openTickets(*p.client, TicketKind::Gold, 2, key);
    ASSERT_EQ(first.outcome, OpeningOutcome::Granted);
    EXPECT_EQ(first.reveal.size(), op.reveal.size());
    EXPECT_EQ(held(p, {}).gold, 2);
}

TEST_P(TicketGrant, AGameKilledBetweenTheGrantAndTheRevealStartsWithTheServersCounts) {
    betest::Player p = holder(4);
    tt::TicketOpening op = tt::openTickets(*p.client, TicketKind::Gold, 2, tt::newOpeningKey());
    ASSERT_EQ(op.outcome, OpeningOutcome::Granted);
    // The record never took the grant; the next start-up copies the server's rows over it.
    Vaultmere::GameSd stale;
    stale.GTN = 4;
    stale.userNewTimeChip = 999; // left pending by an earlier run: never credited on top of the server's
    backend::Reply r = p.client->transactionRead({{"userInfo", p.userInfo, ""},
                                                  {"userTicket", p.userTicket, ""},
                                                  {"toy", p.toy, ""},
                                                  {"toyCastle", p.toyCastle, ""},
                                                  p.client->chartNumRead()});
    ASSERT_TRUE(r.ok());
    startup::RowCopy copy = startup::copyServerRows(r.json["Responses"], stale, {});
    ASSERT_TRUE(copy.ok) << copy.error;
    const Held server = held(p, op.grant.items);
    EXPECT_EQ(copy.game.GTN, 2);
    EXPECT_EQ(copy.game.userT, server.chips);
    EXPECT_EQ(copy.game.userNewTimeChip, 0);
    for (const auto& item : op.grant.items)
        EXPECT_EQ(Vaultmere::getInt(copy.game, Vaultmere::TimerSv::findGrant(item.name)->field).value,
                  server.columns.at(item.name))
            << item.name;
}

TEST(TicketGrantRecord, AGrantOfAnItemTheRecordDoesNotKnowIsSkippedLocally) {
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

using betest::Store;
using betest::storeName;
TT_ON_BOTH_STORES(TicketGrant);

} // namespace
