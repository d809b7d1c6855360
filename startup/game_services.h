// The game-services sign-in seam: what the start-up and the account screen ask of the device's
// sign-in service (is a user signed in, sign in, the identity token). The desktop has no such service,
// so its provider keeps a random 256-bit device identity in the settings as the identity token; tests
// script every answer.
//
// The identity token is a secret: it signs in to the account it belongs to. It is never logged or
// shown, and the settings file that keeps it is the device's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace startup {

class GameServices {
  public:
    virtual ~GameServices() = default;
    virtual bool signedIn() const = 0;
    // Asks the user to sign in; `done(success)` runs later, on the frame loop.
    virtual void signIn(std::function<void(bool)> done) = 0;
    // The identity token of the signed-in user; empty when none.
    virtual std::string identityToken() const = 0;
    // The provider's random secret that proves the identity to a network back end (64 hex digits);
    // empty where the provider has none. A secret like the token: never logged or shown.
    virtual std::string identitySecret() const { return {}; }
};

// The desktop provider: signed in once its identity exists; the first sign-in makes the identity (32
// random bytes from the operating system, hex) and keeps it under "gameServices.identity", and its
// secret (32 more) under "gameServices.secret". An identity kept from before secrets gets its secret
// when it is first asked for.
class DesktopGameServices : public GameServices {
  public:
    explicit DesktopGameServices(eng::World& world) : world_(world) {}
    bool signedIn() const override;
    void signIn(std::function<void(bool)> done) override;
    std::string identityToken() const override;
    std::string identitySecret() const override;

  private:
    eng::World& world_;
};

// Scripted answers for tests: whether the sign-in succeeds, whether a user is signed in already, the
// token handed out. Sign-in answers come in the next frame, as a real dialog's would.
class ScriptedGameServices : public GameServices {
  public:
    explicit ScriptedGameServices(eng::World& world) : world_(world) {}
    bool signInSucceeds = true;
    bool alreadySignedIn = false;
    std::string token = "scripted-identity";
    std::string secret;      // none: the embedded back end takes an identity without one
    bool holdSignIn = false; // the sign-in dialog stays open until release()
    int signInRequests = 0;
    // The player answers the held dialog: the answer comes in the next frame.
    void release();

    bool signedIn() const override { return alreadySignedIn; }
    void signIn(std::function<void(bool)> done) override;
    std::string identityToken() const override { return alreadySignedIn ? token : std::string(); }
    std::string identitySecret() const override { return alreadySignedIn ? secret : std::string(); }

  private:
    eng::World& world_;
    std::vector<std::function<void(bool)>> held_;
};

// The World's provider: set by the app (or a test) before "Loading" starts; a desktop provider when
// none was set.
void useGameServices(eng::World& world, GameServices* provider);
GameServices& gameServices(eng::World& world);

} // namespace startup
