#include "startup/account_ops.h"

#include "match/connection_watchdog.h"
#include "records/sound.h"
#include "services/backend/world_client.h"
#include "ui/scenes.h"

namespace startup {

void logOut(eng::World& world, AccountDone done) {
    backend::client(world).logout([&world, done = std::move(done)](const backend::Reply& r) {
        world.log().info("log-out: " + r.status);
        if (r.ok()) {
            // The client has dropped the session and the device's token. "Loading" must sign in from the
            // start: with the lobby still marked as reached it would run its bar straight back there.
            if (auto* watchdog = tt::findInternetChecker(world)) {
                watchdog->ItInIt = false;
                watchdog->LogOut = true;
            }
            world.loadScene(ui::kLoadingScene);
            Vaultmere::playSceneChangeSound(world);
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
