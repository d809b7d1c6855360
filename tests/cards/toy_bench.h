#pragma once
// A lobby bench for the toy panel: a World with the lobby canvas, the lobby service over a chosen
// "gameData", stat records for the 38 toys, the warning frame, and the toy panel built and started as
// the lobby's boot does it. The clock of the rental countdowns is a fixed start plus the World's time.
#include <chrono>
#include <string>

#include "cards/roster_card.h"
#include "cards/roster_hooks.h"
#include "cards/toy_panel.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "records/captions.h"
#include "records/field.h"
#include "records/saver.h"
#include "records/toys.h"
#include "startup/loading.h"

namespace toybench {

// 2026-06-01 12:00:00 UTC
inline eng::DateTime clockStart() {
    return eng::DateTime(std::chrono::seconds(1780315200));
}
inline std::string at(long long secondsFromStart) {
    return eng::formatDateTime(clockStart() + std::chrono::seconds(secondsFromStart));
}

// Figures that tell toys and levels apart: toy k at level n has liv = 100 + 10n + k, dam = 20 + n,
// count = 2n, needTime = 100n; its units are 1 + k % 7 and its grade follows k.
inline Vaultmere::ToyStatSd statsFor(int k) {
    static const char* grades[] = {"pawn", "rook", "bishop", "knight", "queen", "king"};
    Vaultmere::ToyStatSd s;
    s.qt = 1 + k % 7;
    s.mve = 4 + k % 3;
    s.attd = 1 + k % 2;
    s.mvd = 1 + k % 3;
    s.vs = grades[k % 6];
    for (int n = 1; n <= 13; ++n) {
        Vaultmere::setInt(s, Vaultmere::levelField("liv", n), 100 + 10 * n + k);
        Vaultmere::setInt(s, Vaultmere::levelField("dam", n), 20 + n);
        Vaultmere::setInt(s, Vaultmere::levelField("count", n), 2 * n);
        Vaultmere::setInt(s, Vaultmere::levelField("needTime", n), 100 * n);
    }
    return s;
}

// A new account's record: every toy at level 1, one copy of the eight starter toys.
inline Vaultmere::GameSd newAccount() {
    Vaultmere::GameSd g;
    for (const auto& t : Vaultmere::toys())
        Vaultmere::setInt(g, std::string(t.name) + "Level", 1);
    for (const char* t : {"Adam", "Baba", "Esteban", "Eve", "Farrell", "Davod", "Vudoz", "Justin"})
        Vaultmere::setInt(g, std::string(t) + "Co", 1);
    g.userT = 5000;
    g.userPig = 1000;
    return g;
}

struct Bench {
    eng::World& w;
    eng::Object* canvas = nullptr;
    eng::Object* panel = nullptr;
    tt::LobbySv* lobby = nullptr;

    explicit Bench(eng::World& world) : w(world) {}

    // The World's lobby before the panel: canvas, service, records.
    void prepare(const Vaultmere::GameSd& g) {
        startup::registerStartup(w);
        tt::registerToyPanel(w);
        tt::rosterHooks(w).now = [this]() -> std::optional<eng::DateTime> {
            return clockStart() + std::chrono::seconds(static_cast<long long>(w.time()));
        };
        for (const auto& t : Vaultmere::toys())
            if (t.statIndex >= 0)
                Vaultmere::saveToyStats(Vaultmere::Saver::of(w), t.name, statsFor(t.statIndex));
        Vaultmere::Saver::of(w).Save(g, "gameData");
        lobby = &w.createObject(tt::kLobbySvObject).addComponent<tt::LobbySv>();
        lobby->LobbySvAwake();
        canvas = &w.createObject("LobbyCanvas");
        canvas->addComponent<eng::Canvas>();
    }
    // The panel as the lobby's boot makes it: created, shown, then every card started and sorted.
    void open() {
        panel = w.instantiate(tt::kToyPanelTemplate, canvas);
        panel->setActive(true);
        tt::startToyPanel(*panel);
        w.step();
    }
    eng::Object& content() const { return *panel->findChild(tt::kToyContentPath); }
    eng::Object& card(const std::string& toy) const { return *content().findChild(toy); }
    std::string text(const std::string& toy, const std::string& path) const {
        eng::Object* o = card(toy).findChild(path);
        return o ? o->getComponent<eng::Text>()->text : "<none>";
    }
    std::string sprite(const std::string& toy, const std::string& path) const {
        return card(toy).findChild(path)->getComponent<eng::Image>()->sprite;
    }
    Vaultmere::GameSd file() const { return Vaultmere::Saver::of(w).Load<Vaultmere::GameSd>("gameData"); }
};

} // namespace toybench
