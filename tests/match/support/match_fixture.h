#pragma once
// Test clients of the match screens: a World with its own data folder, the stat records seeded from the
// shipped charts (so the roster's units per slot are known), the language holder, the lobby's sound
// switches, the match screens and the Zero scene, on a shared room hub or the network relay.

#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "match/launcher.h"
#include "match/lobby_deck.h"
#include "match/zero_m.h"
#include "services/rooms/rooms.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tt::testing {

class MatchClient {
  public:
    // On the in-process hub (hub != nullptr) or, with hub == nullptr, on whatever transport the test sets.
    MatchClient(rooms::LocalHub* hub, const std::string& name, std::uint64_t seed);
    ~MatchClient();
    MatchClient(const MatchClient&) = delete;
    MatchClient& operator=(const MatchClient&) = delete;

    eng::World& world() { return *world_; }
    ToyMagazine* record() { return findToyMagazine(*world_); }
    rooms::RoomClient& room() { return rooms::roomClient(*world_); }
    // Opens the matching screen with a new account's deck, the given rating and nickname.
    Launcher& openMatching(int rating, const std::function<void(LobbyDeck&)>& tweak = {});
    Launcher* launcher();
    // Frames in which "battle" was loaded.
    int battleLoads() const { return *battleLoads_; }

    const std::string name;

  private:
    std::filesystem::path dir_;
    std::unique_ptr<eng::World> world_;
    std::shared_ptr<int> battleLoads_ = std::make_shared<int>(0);
};

// Steps every World one frame at a time, in order, until cond() holds; false after maxSeconds.
bool runAll(const std::vector<MatchClient*>& clients, const std::function<bool()>& cond, float maxSeconds,
            float dt = 1.f / 60);
void stepAll(const std::vector<MatchClient*>& clients, float seconds, float dt = 1.f / 60);

// The Zero game's manager of a client's scene, or nullptr outside "Zero".
ZeroM* zeroOf(MatchClient& c);

// Opens the matching screen on both (red first) and runs until both are in the Zero scene.
bool pairIntoZero(MatchClient& red, MatchClient& blue, int rating = 3000);

// Errors of the World's log whose message contains `text`.
int errorsWith(eng::World& w, std::string_view text);

} // namespace tt::testing
