// The lobby's one-time grants, each decided by the back end in one write, so that two showings of the
// lobby, two resumes or two phones on one account can never both collect the same thing:
// - the tickets won since the last announcement: each check column is claimed (read and reset in one
//   step); only the claimant announces them, and the ticket counts are always the server's, which hold
//   the tickets already, so nothing is counted twice whether a claim fails or not;
// - the review reward: paid by one conditional write that also marks it paid, so it is paid once per
//   account, also after a reinstall;
// - the token login at lobby start: a refusal is handled as at start-up.
#pragma once

#include <optional>

#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "services/backend/purchases.h"

namespace tt {

// The money the review prompt pays (the server pays it, once per account).
inline constexpr int kReviewReward = backend::kReviewRewardMoney;
// The review counter once the reward was paid.
inline constexpr int kReviewRewarded = 12;

// Claims the announcements of the player's "userTicket" row and takes its ticket counts. The result's
// counts are the server's; its check numbers are what this call claimed (0 where another claimant was
// first or the claim failed: a failed claim stays on the server for the next showing). nullopt when the
// lobby has no row id or no back-end client. With `thumbUp`, the same read after the claims takes the
// player's "userInfo" row too, and its rating goes there (nullopt when it could not be read); its time
// chips go to `timeChip` when given.
std::optional<TicketNews> claimNewTickets(eng::World& world, LobbySv& lobby,
                                          std::optional<int>* thumbUp = nullptr,
                                          std::optional<int>* timeChip = nullptr);

enum class ReviewReward { Granted, AlreadyPaid, Failed, Busy };
// Pays the review reward once: Granted (money credited, counter 12), AlreadyPaid (the server paid it
// before: nothing credited, counter 12), Failed (nothing changed), Busy (a claim is under way in this
// World: re-entry from a callback does nothing).
ReviewReward claimReviewReward(eng::World& world, LobbySv& lobby, int amount = kReviewReward);

enum class LobbyLogin { SignedIn, BackToLoading, Offline };
// The token login each lobby start makes. An account gone, unknown or signed in on another device, or a
// blocked player leaves the lobby for "Loading" with a full sign-in, which shows the account screen and
// its warnings as at start-up; any other failure is logged and the lobby goes on (the connection
// watchdog looks after outages).
LobbyLogin lobbyTokenLogin(eng::World& world);

} // namespace tt
