// The narrow seam between the client and whatever serves it: one request in, one reply out.
// The store's service (SqliteService, on SQLite or PostgreSQL) implements it in-process; the network
// client (NetworkService) speaks the same requests over a socket to a server over that service.
#pragma once

#include <cstdint>
#include <string>

#include "services/backend/reply.h"

namespace backend {

// One call: the operation name (see `op` below), the caller's session token (empty before sign-in)
// and the arguments as JSON. Requests and replies are plain data so they can cross a wire.
struct Request {
    Request(std::string op = {}, std::string session = {}, Json args = Json::object())
        : op(std::move(op)), session(std::move(session)), args(std::move(args)) {}

    std::string op;
    std::string session;
    Json args;
    // Where a network server received the call: the peer's address and the connection's number
    // (never sent by a client). Empty / 0 for in-process calls.
    std::string peerAddress;
    std::uint64_t connection = 0;
};

class Service {
  public:
    virtual ~Service() = default;
    virtual Reply call(const Request& request) = 0;
    // True for calls that take long by design (password hashing): a server runs them on threads of
    // their own so that they hold up no other client.
    virtual bool slow(const Request&) const { return false; }
};

// Operation names, shared by the client, the services and the fault-injecting test double.
namespace op {
inline constexpr const char* kConfig = "config";
inline constexpr const char* kServerStatus = "serverStatus";
inline constexpr const char* kLatestVersion = "latestVersion";
inline constexpr const char* kFederationMember = "federationMember";
inline constexpr const char* kFederationAuthorize = "federationAuthorize";
inline constexpr const char* kTokenLogin = "tokenLogin";
inline constexpr const char* kCustomLogin = "customLogin";
inline constexpr const char* kCustomSignUp = "customSignUp";
inline constexpr const char* kFindCustomId = "findCustomId";
inline constexpr const char* kResetPassword = "resetPassword";
inline constexpr const char* kConfirmPasswordReset = "confirmPasswordReset";
inline constexpr const char* kUpdateEmail = "updateEmail";
inline constexpr const char* kCheckNickname = "checkNickname";
inline constexpr const char* kCreateNickname = "createNickname";
inline constexpr const char* kUserInfo = "userInfo";
inline constexpr const char* kChangePassword = "changePassword";
inline constexpr const char* kLogout = "logout";
inline constexpr const char* kGamerIdByNickname = "gamerIdByNickname";
inline constexpr const char* kReadOwnRows = "readOwnRows";
inline constexpr const char* kReadPublicRows = "readPublicRows";
inline constexpr const char* kReadPublicTable = "readPublicTable";
inline constexpr const char* kInsertRow = "insertRow";
inline constexpr const char* kUpdateRow = "updateRow";
inline constexpr const char* kUpdateRowWhere = "updateRowWhere";
inline constexpr const char* kClaimColumn = "claimColumn";
inline constexpr const char* kTransactionWrite = "transactionWrite";
inline constexpr const char* kTransactionRead = "transactionRead";
inline constexpr const char* kChart = "chart";
inline constexpr const char* kDraw = "draw";
inline constexpr const char* kCouponList = "couponList";
inline constexpr const char* kRedeemCoupon = "redeemCoupon";
inline constexpr const char* kOpenTickets = "openTickets";
inline constexpr const char* kRedeemCouponGrant = "redeemCouponGrant";
inline constexpr const char* kGrantStorePurchase = "grantStorePurchase";
inline constexpr const char* kPendingStorePurchases = "pendingStorePurchases";
inline constexpr const char* kServerTime = "serverTime";
inline constexpr const char* kRankTables = "rankTables";
inline constexpr const char* kRankUpdate = "rankUpdate";
inline constexpr const char* kRankTop = "rankTop";
inline constexpr const char* kRankOwn = "rankOwn";
inline constexpr const char* kChatStatus = "chatStatus";
inline constexpr const char* kChatChannels = "chatChannels";
inline constexpr const char* kChatJoin = "chatJoin";
inline constexpr const char* kChatLeave = "chatLeave";
inline constexpr const char* kChatSend = "chatSend";
inline constexpr const char* kChatWhisper = "chatWhisper";
inline constexpr const char* kChatPoll = "chatPoll";
inline constexpr const char* kChatUserExists = "chatUserExists";
inline constexpr const char* kChatBlock = "chatBlock";     // blocks the account of a nickname
inline constexpr const char* kChatUnblock = "chatUnblock"; // lifts it, by the nickname it has now
inline constexpr const char* kChatBlocked = "chatBlocked"; // the blocked accounts' nicknames
inline constexpr const char* kRelayTicket = "relayTicket"; // proof of the sign-in for a relay
// The economy's server operations, each once per key (see Client).
inline constexpr const char* kSettleMatch = "settleMatch";
// A relay hands over its sealed record of a room (no player's session: the seal is its proof).
inline constexpr const char* kMatchRecord = "matchRecord";
inline constexpr const char* kLevelUp = "levelUp";
inline constexpr const char* kCastleUpgrade = "castleUpgrade";
inline constexpr const char* kBuyProduct = "buyProduct";
inline constexpr const char* kReviewReward = "reviewReward";
inline constexpr const char* kOpenSlot = "openSlot";
inline constexpr const char* kBuyOffer = "buyOffer";
inline constexpr const char* kShopOffers = "shopOffers"; // the rotating shop's offers of now
inline constexpr const char* kFoundIsland = "foundIsland";
inline constexpr const char* kCollectIsland = "collectIsland";
} // namespace op

} // namespace backend
