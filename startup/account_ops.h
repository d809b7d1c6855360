// The account operations the lobby's settings offer: log-out and password change. Both go through the
// World's back-end client; their replies come back on the World's thread, like every other call.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/world.h"
#include "services/backend/reply.h"

namespace startup {

// The shortest password the account screen sends (the back end refuses shorter ones too).
inline constexpr std::size_t kMinPassword = 8;

using AccountDone = std::function<void(const backend::Reply&)>;

// Ends the back end's session and the token kept on the device, marks the log-out on the connection
// watchdog (the lobby no longer counts as reached, and the next token login shows no "another device"
// warning) and reloads "Loading", which signs in from the start and, with no token left, opens on the
// account screen; a later start of the game does the same. The local record stays on the device: it is reset
// only when another account signs in (adoptRecord), so logging in again with the same account keeps it. A
// failed log-out stays where it is and reports the failure.
void logOut(eng::World& world, AccountDone done = {});

// Changes the signed-in player's password. A new password shorter than kMinPassword is refused here with
// a "400" reply, before anything is sent; the back end refuses it too. The passwords are kept nowhere.
void changePassword(eng::World& world, const std::string& oldPassword, const std::string& newPassword,
                    AccountDone done);

} // namespace startup
