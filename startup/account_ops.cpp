#include "startup/account_ops.h"

#include "services/backend/world_client.h"
#include "startup/loading.h"

namespace startup {

void logOut(eng::World& world, AccountDone done) {
    backend::client(world).logout([&world, done = std::move(done)](const backend::Reply& r) {
        world.log().info("log-out: " + r.status);
        if (r.ok()) {
            // The next "Loading" signs in anew (the account screen), without the warning of a login
            // on another device that the ended session would otherwise bring.
            if (auto* watchdog = findInternetChecker(world)) {
                watchdog->ItInIt = false;
                watchdog->LogOut = true;
            }
            world.loadScene(kLoadingScene);
        }
        if (done) done(r);
    });
}

void changePassword(eng::World& world, const std::string& oldPassword, const std::string& newPassword,
                    AccountDone done) {
    if (newPassword.size() < kMinPassword) {
        if (done) done(backend::Reply::fail("400", "bad password: 8 characters or more"));
        return;
    }
    backend::client(world).changePassword(oldPassword, newPassword,
                                          [&world, done = std::move(done)](const backend::Reply& r) {
                                              world.log().info("password change: " + r.status);
                                              if (done) done(r);
                                          });
}

} // namespace startup
