/*
 * Gives each World one sign-in provider and supplies a desktop and a scripted one. Both answer
 * through nextFrame(), so a caller of signIn() gets its callback after the call has returned. The
 * desktop identity and secret live in the device settings, while the choice of provider and the
 * queue of pending answers live in World services.
 */
#include "startup/game_services.h"

#include <array>
#include <fstream>
#include <memory>
#include <utility>

#include "engine/world.h"

namespace startup {

namespace {

constexpr const char* kIdentityKey = "gameServices.identity";
constexpr const char* kSecretKey = "gameServices.secret";

// Runs `f` at the start of the next frame: the World's frame-start systems are walked each frame, so
// a one-shot entry removes itself by flagging.
void nextFrame(eng::World& w, std::function<void()> f) {
    struct Queue {
        std::vector<std::pair<long, std::function<void()>>> items;
        bool hooked = false;
    };
    Queue& q = w.service<Queue>();
    if (!q.hooked) {
        q.hooked = true;
        w.frameStartSystems().push_back([&w, &q] {
            // The items are moved out first, because a callback may call nextFrame() again and add
            // to q.items during the walk. An entry queued in frame 10 waits until frameCount()
            // reads 11; one not yet due is put back.
            auto due = std::move(q.items);
            q.items.clear();
            for (auto& [frame, fn] : due) {
                if (frame < w.frameCount())
                    fn();
                else
                    q.items.emplace_back(frame, std::move(fn));
            }
        });
    }
    q.items.emplace_back(w.frameCount(), std::move(f));
}

std::string randomIdentity() {
    std::array<unsigned char, 32> bytes{};
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    urandom.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    // A short or failed read gives an empty text, and the callers then store nothing.
    if (!urandom) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3f becomes "3f".
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

struct Provider {
    // Borrowed, so it must outlive its use here; the desktop provider beside it is owned and built
    // on first need.
    GameServices* chosen = nullptr;
    std::unique_ptr<DesktopGameServices> desktop;
};

} // namespace

bool DesktopGameServices::signedIn() const {
    return !world_.device().settings().getString(kIdentityKey).empty();
}

void DesktopGameServices::signIn(std::function<void(bool)> done) {
    auto& s = world_.device().settings();
    // An identity already stored is kept: a new one would no longer match the account made with
    // the old.
    if (s.getString(kIdentityKey).empty()) {
        std::string id = randomIdentity();
        if (!id.empty()) s.setString(kIdentityKey, id);
    }
    bool ok = signedIn() && !identitySecret().empty();
    nextFrame(world_, [done = std::move(done), ok] { done(ok); });
}

std::string DesktopGameServices::identityToken() const {
    return world_.device().settings().getString(kIdentityKey);
}

std::string DesktopGameServices::identitySecret() const {
    auto& s = world_.device().settings();
    if (!signedIn()) return {};
    if (s.getString(kSecretKey).empty()) {
        std::string secret = randomIdentity();
        if (!secret.empty()) s.setString(kSecretKey, secret);
    }
    return s.getString(kSecretKey);
}

void ScriptedGameServices::signIn(std::function<void(bool)> done) {
    ++signInRequests;
    if (holdSignIn) {
        held_.push_back(std::move(done));
        return;
    }
    bool ok = signInSucceeds;
    if (ok) alreadySignedIn = true;
    nextFrame(world_, [done = std::move(done), ok] { done(ok); });
}

void ScriptedGameServices::release() {
    // Cleared first, or signIn() would put each answer straight back on hold.
    holdSignIn = false;
    for (auto& done : std::exchange(held_, {})) {
        --signInRequests; // answered now, not asked again
        signIn(std::move(done));
    }
}

void useGameServices(eng::World& world, GameServices* provider) {
    world.service<Provider>().chosen = provider;
}

GameServices& gameServices(eng::World& world) {
    Provider& p = world.service<Provider>();
    if (p.chosen) return *p.chosen;
    if (!p.desktop) p.desktop = std::make_unique<DesktopGameServices>(world);
    return *p.desktop;
}

} // namespace startup
