#include "lobby/lobby_claims.h"

#include "match/connection_watchdog.h"
#include "services/backend/world_client.h"
#include "ui/scenes.h"

namespace tt {

namespace {

// A review claim under way in this World.
struct ReviewGuard {
    bool busy = false;
};

} // namespace

std::optional<TicketNews> claimNewTickets(eng::World& world, LobbySv& lobby, std::optional<int>* thumbUp,
                                          std::optional<int>* timeChip) {
    if (thumbUp) thumbUp->reset();
    if (timeChip) timeChip->reset();
    if (!backend::hasClient(world) || lobby.record().userTicketIndate.empty()) {
        world.log().error("tickets: no back-end client or no ticket row; nothing claimed");
        return std::nullopt;
    }
    backend::Client& be = backend::client(world);
    const std::string row = lobby.record().userTicketIndate;
    // The claims come first: the counts read afterwards then hold every ticket that was claimed.
    auto claimOne = [&](const char* column) {
        backend::Reply r = be.claim("userTicket", row, column, backend::Value{std::int64_t{0}});
        if (!r.ok()) {
            world.log().info(std::string("tickets: the claim of ") + column + " failed (" + r.status +
                             "); it waits on the server");
            return 0;
        }
        return std::max(0, backend::columnInt(r.json, "value").value_or(0));
    };
    TicketNews claimed;
    claimed.checkGold = claimOne("checkGold");
    claimed.checkSilver = claimOne("checkSilver");
    claimed.checkBronz = claimOne("checkBronz");

    // One read after the claims serves the counts and, when asked, the rating.
    std::vector<backend::RowRead> reads = {{"userTicket", row, ""}};
    const bool withInfo = thumbUp && !lobby.record().userInfoIndate.empty();
    if (withInfo) reads.push_back({"userInfo", lobby.record().userInfoIndate, ""});
    backend::Reply read = be.transactionRead(reads);
    const backend::Json* rows = read.ok() ? &read.json["Responses"] : nullptr;
    std::optional<TicketNews> counts;
    if (rows && rows->is_array() && rows->size() == reads.size()) {
        counts = TicketNews::fromRow((*rows)[0]);
        if (withInfo) *thumbUp = backend::columnInt((*rows)[1], "thumbUp");
        if (withInfo && timeChip) *timeChip = backend::columnInt((*rows)[1], "timeChip");
    }
    if (!counts) {
        // The claimed tickets are the server's already; until the next read shows its counts, they are
        // added here (the next read replaces the counts whatever they are).
        world.log().info("tickets: the counts could not be read (" + read.status + ")");
        if (claimed.checkGold) lobby.goldEnvelope(claimed.checkGold);
        if (claimed.checkSilver) lobby.silverEnvelope(claimed.checkSilver);
        if (claimed.checkBronz) lobby.bronzEnvelope(claimed.checkBronz);
        claimed.gold = lobby.record().GTN;
        claimed.silver = lobby.record().STN;
        claimed.bronz = lobby.record().BTN;
        return claimed;
    }
    counts->checkGold = claimed.checkGold;
    counts->checkSilver = claimed.checkSilver;
    counts->checkBronz = claimed.checkBronz;
    return lobby.ticketsFromServer(*counts);
}

ReviewReward claimReviewReward(eng::World& world, LobbySv& lobby, int amount) {
    ReviewGuard& guard = world.service<ReviewGuard>();
    if (guard.busy) return ReviewReward::Busy;
    if (!backend::hasClient(world) || lobby.record().userInfoIndate.empty()) {
        world.log().error("review reward: no back-end client or no player row; nothing paid");
        return ReviewReward::Failed;
    }
    guard.busy = true;
    // The server pays it once per account, whatever is asked.
    const backend::Reply r = backend::client(world).reviewReward(backend::newActionKey());
    ReviewReward result = ReviewReward::Failed;
    if (r.ok()) {
        // The balance as the server holds it; without that reading, the amount paid.
        if (!lobby.settleFromServer()) lobby.moneyBuy(r.json.value("paid", amount), lobby.record().userPig);
        result = ReviewReward::Granted;
    } else if (r.status == "409") {
        result = ReviewReward::AlreadyPaid;
    } else {
        world.log().info("review reward: the payment failed (" + r.status + ")");
    }
    if (result != ReviewReward::Failed) {
        lobby.checkComment = kReviewRewarded;
        lobby.SetCheckComment(kReviewRewarded);
    }
    guard.busy = false;
    return result;
}

LobbyLogin lobbyTokenLogin(eng::World& world) {
    if (!backend::hasClient(world)) return LobbyLogin::Offline;
    const backend::Reply r = backend::client(world).tokenLogin();
    world.log().info("lobby token login: " + r.statusLine());
    if (r.ok()) return LobbyLogin::SignedIn;
    const bool refused = r.error == "GoneResourceException" || r.error == "UndefinedUnauthorizedException" ||
                         r.error == "BadUnauthorizedException" || r.error == "BadPlayer";
    if (!refused) return LobbyLogin::Offline;
    // A full sign-in: "Loading" meets the same refusal and answers it as at start-up.
    if (auto* watchdog = tt::findInternetChecker(world)) watchdog->ItInIt = false;
    world.loadScene(ui::kLoadingScene);
    return LobbyLogin::BackToLoading;
}

} // namespace tt
