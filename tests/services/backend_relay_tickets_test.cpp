// The back end's relay tickets: issued to a signed-in player only, for its own gamer id, short-lived,
// and checkable by a relay that holds the public key alone.

#include <gtest/gtest.h>

#include "services/backend_fixture.h"
#include "services/net/relay_ticket.h"

using namespace betest;
using backend::op::kRelayTicket;

namespace {

class RelayTickets : public StoreTest {
  protected:
    std::shared_ptr<const netbase::SigningKeys> keys =
        std::make_shared<netbase::SigningKeys>(netbase::newSigningKeys());
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        auto o = options();
        o.relayTicketKeys = keys;
        service.reset();
        service = std::make_unique<backend::SqliteService>(std::move(o));
    }
};

TEST_P(RelayTickets, ASignedInPlayerGetsAShortLivedTicketForItselfAndNobodyElseDoes) {
    Player ann = makePlayer("ann");
    Player bob = makePlayer("bob");
    Reply got;
    bool done = false;
    ann.client->relayTicket([&](const Reply& r) {
        got = r;
        done = true;
    });
    for (int i = 0; i < 3 && !done; ++i)
        ann.client->pump();
    ASSERT_TRUE(done);
    ASSERT_TRUE(got.ok()) << got.status << " " << got.message;
    const std::string ticket = got.json.value("ticket", std::string());
    EXPECT_EQ(got.json.value("player", std::string()), ann.gamerId);
    const auto expires = std::chrono::system_clock::time_point(
        std::chrono::seconds(got.json.value("expires", std::int64_t{0})));
    EXPECT_EQ(expires, now + std::chrono::minutes(5));
    // The relay's view: good for ann until it expires, never for bob, never under another key.
    EXPECT_EQ(netbase::checkRelayTicket(ticket, keys->publicHex, ann.gamerId, now),
              netbase::TicketVerdict::Valid);
    EXPECT_EQ(netbase::checkRelayTicket(ticket, keys->publicHex, ann.gamerId, expires),
              netbase::TicketVerdict::Expired);
    EXPECT_EQ(netbase::checkRelayTicket(ticket, keys->publicHex, bob.gamerId, now),
              netbase::TicketVerdict::OtherPlayer);
    EXPECT_EQ(netbase::checkRelayTicket(ticket, netbase::newSigningKeys().publicHex, ann.gamerId, now),
              netbase::TicketVerdict::Forged);

    // No session, a made-up one, and a signed-out one get none.
    EXPECT_EQ(raw(kRelayTicket, "", {}).status, "401");
    EXPECT_EQ(raw(kRelayTicket, "made-up-session", {}).status, "401");
    RawPlayer cat = rawPlayer("cat");
    ASSERT_TRUE(raw(kRelayTicket, cat.session, {}).ok());
    ASSERT_TRUE(raw(backend::op::kLogout, cat.session, {}).ok());
    EXPECT_EQ(raw(kRelayTicket, cat.session, {}).status, "401");
    // The secret never shows in the log.
    char hex[2 * 64 + 1];
    sodium_bin2hex(hex, sizeof hex, keys->secret.data(), 32);
    for (const auto& line : serverLog)
        EXPECT_EQ(line.find(hex), std::string::npos) << line;
}

TEST_P(RelayTickets, AServerWithoutTheKeyIssuesNone) {
    service.reset();
    open(); // the fixture's options: no relay-ticket key
    RawPlayer dan = rawPlayer("dan");
    Reply r = raw(kRelayTicket, dan.session, {});
    EXPECT_EQ(r.status, "501");
    EXPECT_FALSE(r.json.contains("ticket"));
}

TT_ON_BOTH_STORES(RelayTickets);

} // namespace
