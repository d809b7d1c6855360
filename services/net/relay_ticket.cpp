#include "services/net/relay_ticket.h"

#include <nlohmann/json.hpp>

namespace netbase {

namespace {

// What the signed text says, so that a text the same key signs for another purpose is no ticket.
constexpr const char* kUse = "relay";
// A ticket is a few hundred bytes; anything much longer is not one.
constexpr std::size_t kMaxTicketBytes = 1024;
// Random bytes of a ticket's one-time id: two tickets never share one.
constexpr std::size_t kIdBytes = 16;
constexpr std::size_t kMaxIdChars = 64;

std::int64_t unixSeconds(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

} // namespace

std::string issueRelayTicket(const SigningKeys& keys, std::string_view player,
                             WallClock::time_point expires) {
    const nlohmann::json body{
        {"use", kUse}, {"player", player}, {"expires", unixSeconds(expires)}, {"id", randomHex(kIdBytes)}};
    return signText(body.dump(), keys);
}

const char* ticketRefusal(TicketVerdict v) {
    switch (v) {
    case TicketVerdict::Valid:
        return "";
    case TicketVerdict::Missing:
        return "no ticket: this relay requires a back-end sign-in";
    case TicketVerdict::Malformed:
        return "the ticket is malformed";
    case TicketVerdict::Forged:
        return "the ticket is not signed by the back end";
    case TicketVerdict::Expired:
        return "the ticket has expired";
    case TicketVerdict::OtherPlayer:
        return "the ticket is another player's";
    case TicketVerdict::Used:
        return "the ticket has been used already";
    }
    return "the ticket is refused";
}

TicketVerdict checkRelayTicket(std::string_view ticket, std::string_view publicHex, std::string_view player,
                               WallClock::time_point now, TicketFacts* facts) {
    if (ticket.empty()) return TicketVerdict::Missing;
    std::string text;
    switch (openSignedText(ticket, publicHex, text, kMaxTicketBytes)) {
    case Opened::Ok:
        break;
    case Opened::Malformed:
        return TicketVerdict::Malformed;
    case Opened::BadSignature:
        return TicketVerdict::Forged;
    }
    // Signed by the back end, so its shape is the back end's: still checked, since a key may sign other
    // texts too.
    const auto body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_object()) return TicketVerdict::Malformed;
    const auto use = body.find("use"), who = body.find("player"), until = body.find("expires"),
               id = body.find("id");
    auto someText = [&](auto it, std::size_t max) {
        return it != body.end() && it->is_string() && !it->template get_ref<const std::string&>().empty() &&
               it->template get_ref<const std::string&>().size() <= max;
    };
    if (use == body.end() || *use != kUse || !someText(who, kMaxTicketBytes) || until == body.end() ||
        !until->is_number_integer() || !someText(id, kMaxIdChars))
        return TicketVerdict::Malformed;
    if (until->get<std::int64_t>() <= unixSeconds(now)) return TicketVerdict::Expired;
    if (who->get_ref<const std::string&>() != player) return TicketVerdict::OtherPlayer;
    if (facts) {
        facts->id = id->get<std::string>();
        facts->expires = WallClock::time_point(std::chrono::seconds(until->get<std::int64_t>()));
    }
    return TicketVerdict::Valid;
}

} // namespace netbase
