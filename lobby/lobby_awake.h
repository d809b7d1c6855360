// The lobby entry on "LobbyCanvas": the boot when the scene starts and the resync each time the canvas
// is shown again (lobby_scene.h lists the objects and the named operations it reaches).
#pragma once

#include "engine/world.h"
#include "lobby/lobby_nav.h"
#include "lobby/lobby_sv.h"
#include "lobby/user_bar.h"
#include "records/timer_sv.h"

namespace tt {

class LobbyAwake : public eng::Component {
  public:
    eng::Ref<::tt::LobbySv> LobbySv;
    eng::Ref<Vaultmere::TimerSv> TimerSv;
    eng::Ref<::tt::user> user;
    eng::ObjectRef ShopAnim;     // the shop content, which carries the shop catalogue
    eng::ObjectRef upperShop;    // the object of the rotating offer shop ("Scaler" / "Main")
    eng::ObjectRef BattleCastle; // the race picker: the middle side's "BATTLE"
    eng::ObjectRef bronzInfo, silverInfo, goldenInfo;
    eng::ObjectRef ToyContent;
    eng::ObjectRef SortScroll; // the roster content, which carries the sorter
    eng::ObjectRef MemoryToy;  // the deck panel "ToyBox"
    eng::Ref<::tt::MMK_Manager> MMK_Manager;
    bool Awaked = false;
    eng::ObjectRef chatMonitor;
    eng::ObjectRef gradeChecker;

    // Resyncs run since the scene started.
    int resyncs() const { return resyncs_; }

    void created() override;
    void enabled() override;

  private:
    void boot();
    void resync();
    int resyncs_ = 0;
};

} // namespace tt
