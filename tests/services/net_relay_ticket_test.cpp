// Relay tickets and the signed texts under them: what the relay lets in and what it refuses, and the
// back end's signing key as an operator gives it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "services/net/relay_ticket.h"
#include "services/net/signing.h"

namespace {

namespace fs = std::filesystem;
using netbase::TicketVerdict;
using namespace std::chrono_literals;

// A fixed time keeps the hand-written JSON bodies below in step with it: their expiry 1780315500
// is this value plus 300 seconds, the same five minutes that issued tickets get. Those bodies are
// therefore unexpired at kNow, and moving this value means moving them too.
const netbase::WallClock::time_point kNow{std::chrono::seconds(1780315200)};

TEST(RelayTicket, OnlyAnUnexpiredTicketTheBackEndSignedForThePlayerPasses) {
    const auto keys = netbase::newSigningKeys();
    const auto other = netbase::newSigningKeys();
    const std::string good = netbase::issueRelayTicket(keys, "gamer-7", kNow + 5min);
    // The same body, signed by someone else; and one signature byte changed.
    const std::string forged = netbase::issueRelayTicket(other, "gamer-7", kNow + 5min);
    std::string flipped = good;
    // An 'A' becomes 'B' and anything else becomes 'A', so the text differs whatever character
    // stood there. Both letters belong to the base64 alphabet and the length stays the same, which
    // is why the expected verdict is Forged and not Malformed.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    // Texts the right key signed that are no tickets.
    auto signedBody = [&](const std::string& body) { return netbase::signText(body, keys); };

    struct Case {
        const char* what;
        std::string ticket, key, player;
        netbase::WallClock::time_point at;
        TicketVerdict verdict;
    };
    const std::string pub = keys.publicHex;
    // The expiry is exclusive: with expires at kNow + 5min, a check one second earlier is Valid
    // and one at that very moment is Expired. An empty name never counts as a match: asking for ""
    // with a good ticket gives OtherPlayer, and a signed ticket whose own player is "" is
    // Malformed even when "" is asked for.
    const std::vector<Case> cases = {
        {"good", good, pub, "gamer-7", kNow, TicketVerdict::Valid},
        {"good until its last second", good, pub, "gamer-7", kNow + 5min - 1s, TicketVerdict::Valid},
        {"expired", good, pub, "gamer-7", kNow + 5min, TicketVerdict::Expired},
        {"another player's", good, pub, "gamer-8", kNow, TicketVerdict::OtherPlayer},
        {"no player named", good, pub, "", kNow, TicketVerdict::OtherPlayer},
        {"signed by another key", forged, pub, "gamer-7", kNow, TicketVerdict::Forged},
        {"checked with another key", good, other.publicHex, "gamer-7", kNow, TicketVerdict::Forged},
        {"changed after signing", flipped, pub, "gamer-7", kNow, TicketVerdict::Forged},
        {"a key that is no key", good, "not hex", "gamer-7", kNow, TicketVerdict::Forged},
        {"missing", "", pub, "gamer-7", kNow, TicketVerdict::Missing},
        {"not base64", "!!not a ticket!!", pub, "gamer-7", kNow, TicketVerdict::Malformed},
        {"too short for a signature", "AAAA", pub, "gamer-7", kNow, TicketVerdict::Malformed},
        {"far too long", std::string(5000, 'A'), pub, "gamer-7", kNow, TicketVerdict::Malformed},
        {"signed text that is not JSON", signedBody("hello"), pub, "gamer-7", kNow, TicketVerdict::Malformed},
        {"signed for another use", signedBody(R"({"use":"receipt","player":"gamer-7","expires":1780315500})"),
         pub, "gamer-7", kNow, TicketVerdict::Malformed},
        {"expiry as text", signedBody(R"({"use":"relay","player":"gamer-7","expires":"1780315500"})"), pub,
         "gamer-7", kNow, TicketVerdict::Malformed},
        {"empty player", signedBody(R"({"use":"relay","player":"","expires":1780315500,"id":"a1"})"), pub, "",
         kNow, TicketVerdict::Malformed},
        {"no one-time id", signedBody(R"({"use":"relay","player":"gamer-7","expires":1780315500})"), pub,
         "gamer-7", kNow, TicketVerdict::Malformed},
        {"an id that is no text",
         signedBody(R"({"use":"relay","player":"gamer-7","expires":1780315500,"id":7})"), pub, "gamer-7",
         kNow, TicketVerdict::Malformed},
        {"an empty id", signedBody(R"({"use":"relay","player":"gamer-7","expires":1780315500,"id":""})"), pub,
         "gamer-7", kNow, TicketVerdict::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto v = netbase::checkRelayTicket(c.ticket, c.key, c.player, c.at);
        EXPECT_EQ(v, c.verdict);
        // Every refusal says why; a pass says nothing.
        EXPECT_EQ(std::string(netbase::ticketRefusal(v)).empty(), v == TicketVerdict::Valid);
    }
}

// A relay lets each ticket in once, by its id: two tickets for the same player and second never share
// one, and a valid ticket's id and expiry come out of the check.
TEST(RelayTicket, EveryTicketHasItsOwnOneTimeId) {
    const auto keys = netbase::newSigningKeys();
    const std::string a = netbase::issueRelayTicket(keys, "gamer-7", kNow + 5min);
    const std::string b = netbase::issueRelayTicket(keys, "gamer-7", kNow + 5min);
    // Both calls get the same keys, player and expiry, so a difference can only come from
    // something made afresh in each call. The ids are compared as well below, since differing
    // texts alone would not show that the ids differ.
    EXPECT_NE(a, b);
    netbase::TicketFacts fa, fb;
    ASSERT_EQ(netbase::checkRelayTicket(a, keys.publicHex, "gamer-7", kNow, &fa), TicketVerdict::Valid);
    ASSERT_EQ(netbase::checkRelayTicket(b, keys.publicHex, "gamer-7", kNow, &fb), TicketVerdict::Valid);
    EXPECT_FALSE(fa.id.empty());
    EXPECT_NE(fa.id, fb.id);
    // Exact equality works because kNow is a whole number of seconds, so nothing is lost when the
    // expiry is carried as a count of seconds.
    EXPECT_EQ(fa.expires, kNow + 5min);
    // A refused ticket leaves the facts as they were.
    netbase::TicketFacts untouched;
    // Ticket a has just passed for gamer-7, so its signature and body are good and the name alone
    // causes this refusal. Its id could be read by then, yet it must not reach the caller.
    EXPECT_EQ(netbase::checkRelayTicket(a, keys.publicHex, "gamer-8", kNow, &untouched),
              TicketVerdict::OtherPlayer);
    EXPECT_TRUE(untouched.id.empty());
}

TEST(RelayTicket, TheSigningKeyComesFromASeedFileAndABadOneIsRefusedWithoutEchoingIt) {
    std::random_device rd;
    // The random suffix keeps runs that share the temporary folder from using each other's key
    // files.
    const fs::path dir = fs::temp_directory_path() / ("tt_relay_key_" + std::to_string(rd()));
    fs::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the path is handed to the loader.
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    const std::string seed = "4f1c2a9be03d7785aa10c6e2f0d94b3152e6d8a7c9b0e1f2a3b4c5d6e7f80912";
    // The same seed gives the same key, whatever white space is around it; a ticket it signs passes
    // the check with the public key alone.
    const auto a = netbase::loadSigningKeys(write("a.key", seed + "\n"));
    const auto b = netbase::signingKeysFromSeedHex("  " + seed + "\t");
    EXPECT_EQ(a.publicHex, b.publicHex);
    EXPECT_TRUE(netbase::publicKeyHexValid(a.publicHex));
    // Signed with the pair loaded from the file and checked with the public half of the pair made
    // from the string, so both ways of reading the seed have to agree.
    EXPECT_EQ(
        netbase::checkRelayTicket(netbase::issueRelayTicket(a, "p", kNow + 1min), b.publicHex, "p", kNow),
        TicketVerdict::Valid);

    // These are 58 characters, all of them hex digits, so only the length is wrong. The
    // recognisable start lets the check below find the key's text if an error message repeats it.
    const std::string secretLooking = "deadbeef" + std::string(50, '0');
    // The "not hex" text has the full 64 characters and fails on its digits alone. Two seeds on
    // separate lines must be refused, not cut down to the first, and missing.key is never written.
    for (const auto& [what, file] :
         std::vector<std::pair<std::string, fs::path>>{{"short", write("short.key", secretLooking)},
                                                       {"not hex", write("nothex.key", std::string(64, 'z'))},
                                                       {"two keys", write("two.key", seed + "\n" + seed)},
                                                       {"empty", write("empty.key", "")},
                                                       {"missing", dir / "missing.key"}}) {
        SCOPED_TRACE(what);
        try {
            netbase::loadSigningKeys(file);
            // Reached only when the load did not throw. It records the failure without leaving the
            // loop, so the remaining files are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            // The message has to name the file, so that an operator knows which one to mend.
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("deadbeef"), std::string::npos) << e.what();
        }
    }
    // Dropping two characters leaves 62 valid hex digits, so this fails on length; the next has
    // the right length but no hex digit.
    EXPECT_FALSE(netbase::publicKeyHexValid(seed.substr(2)));
    EXPECT_FALSE(netbase::publicKeyHexValid(std::string(64, 'g')));
    std::error_code ec;
    // The overload taking an error code does not throw on a file system error, so a failed
    // clean-up does not fail the test.
    fs::remove_all(dir, ec);
}

} // namespace
