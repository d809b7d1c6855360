#pragma once
// A battle against the computer opponent for the computer opponent's tests: one World with a fixed
// seed and its own data folder (the seed charts' stat records), the real "battle" scene with the
// computer's part, and a match record with both decks. Red is scripted by the test through the hub's
// direct calls; blue is the computer.

#include <atomic>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "abilities/toy_abilities.h"
#include "battle/battle_hub.h"
#include "battle/battle_scene.h"
#include "battle/count_hub.h"
#include "battle/stat_seed.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "match/computer_part.h"
#include "records/saver.h"
#include "social/filter_chat.h"

namespace tt::testing {

using Slots = std::vector<std::tuple<std::string, int, int>>; // toy, level, units to place

class AiBattle {
  public:
    explicit AiBattle(uint64_t seed, bool withComputer = true) {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("tt_ai_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        world_ = std::make_unique<eng::World>(eng::WorldOptions().withSeed(seed).withDataDir(dir_));
        seedStatRecords(Vaultmere::Saver::of(*world_), seedChartDir(), SeedMode::Overwrite);
        installAbilities(*world_);
        installChatFilter(*world_);
        registerBattleScene(*world_);
        if (withComputer) addComputerPart(*world_);
    }
    ~AiBattle() {
        world_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    AiBattle(const AiBattle&) = delete;
    AiBattle& operator=(const AiBattle&) = delete;

    void enter(const Slots& red, const Slots& blue, const std::string& redRace = "HUMAN",
               const std::string& blueRace = "HUMAN") {
        auto& rec = createToyMagazine(*world_);
        rec.wPlayer = kRecordRed;
        rec.blueTeamAI = true;
        rec.Fground = redRace;
        rec.Sground = blueRace;
        rec.FcastleLv = rec.ScastleLv = 1;
        rec.nickEn = "computer";
        rec.ttabEn = "100";
        for (auto [deck, slots] : {std::pair{&rec.redSlot, &red}, std::pair{&rec.blueSlot, &blue}})
            for (auto& [name, level, count] : *slots)
                deck->push_back({name, level, count, count});
        world_->loadScene("battle");
        world_->step();
        world_->step();
    }

    eng::World& world() { return *world_; }
    BattleHub& hub() { return *findBattleHub(*world_); }
    eng::Object& blueTeam() { return *hub().blueTeam; }
    ToyMagazine& record() { return *findToyMagazine(*world_); }
    eng::Object* tile(int x, int z) { return hub().tile({x, z}); }

    // Opens the placement phase as the start handshake would.
    void startPlacement() { hub().StartGame(); }
    // A red unit of deck slot `slot` on (x, z) (red's half, placement or red's move phase).
    eng::Object* placeRed(int slot, int x, int z) {
        hub().redTeamSpawnAI(tileName(x, z), slot);
        auto* t = tile(x, z);
        return t && t->childCount() > 0 ? hub().bodyOf(*t->child(0)) : nullptr;
    }
    static tt::toy& unit(eng::Object* body) { return *body->getComponent<tt::toy>(); }
    bool until(const std::function<bool()>& cond, float maxSeconds, float dt = 1.f / 30) {
        return world_->runUntil(cond, maxSeconds, dt);
    }
    void run(float seconds, float dt = 1.f / 30) { world_->runFor(seconds, dt); }

    // The board as a line: every unit's name, tile and lives, by side then name.
    std::string board() {
        std::vector<std::string> units;
        for (Side s : {Side::Red, Side::Blue}) {
            auto* team = hub().team(s);
            for (int i = 0; team && i < team->childCount(); ++i) {
                auto* body = team->child(i);
                auto* u = body->getComponent<tt::toy>();
                if (!u || body->destroyed()) continue;
                std::string at = u->move && u->move->parent() ? u->move->parent()->name() : "-";
                units.push_back(body->name() + "@" + at + ":" + std::to_string(u->lives));
            }
        }
        std::sort(units.begin(), units.end());
        std::ostringstream o;
        for (auto& u : units)
            o << u << ' ';
        return o.str();
    }
    int units(Side s) {
        int n = 0;
        auto* team = hub().team(s);
        for (int i = 0; team && i < team->childCount(); ++i)
            if (!team->child(i)->destroyed() && team->child(i)->getComponent<tt::toy>()) ++n;
        return n;
    }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<eng::World> world_;
};

} // namespace tt::testing
