#pragma once
// The tomb that Jerome and Rudolph leave at their first death: it stands on their tile with half their
// first lives and keeps them out of the attack order; if it stands until the third turn change after,
// the toy stands again with 0.7 of its lives. A tomb brought down removes the toy for good, once.

#include "abilities/ability_kit.h"
#include "abilities/unit_behaviour.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/world.h"
#include "rules/board.h"

#include <string>

namespace tt {

template <class Base> class TombRiser : public Base {
  public:
    std::string Tomb{kit::kTomb};
    eng::ObjectRef Tb; // the standing tomb
    int TbLives = 0;
    int firstLives = 0;
    int tombTurn = 0;

    void react(eng::Object* /*attacker*/) { looks::trigger(Tb.get(), "Attacked"); }

    void termAct() {
        tt::toy* info = this->myInfo.get();
        if (!info || !Tb) return;
        if (++tombTurn < 3) return;
        this->world().destroy(*Tb);
        Tb.reset();
        const eng::Vec3 at = this->transform().position();
        kit::effect(this->world(), kit::kTombPuff, {at.x, 0.3f, at.z});
        showModel(true);
        info->firstLives = firstLives;
        info->lives = static_cast<int>(0.7f * static_cast<float>(firstLives));
        info->livePer = 0.7f;
        looks::setFill(info->healthColor.get(), 0.7f);
        info->react = info->termAct = info->lockAttack = info->tomb = false;
        tombTurn = 0;
        retag();
    }

    void death() override {
        tt::toy* info = this->myInfo.get();
        if (!info || gone_) return;
        const eng::Vec3 at = this->transform().position();
        eng::World& w = this->world();
        if (!Tb) {
            // The tomb keeps lives, so an attack left open here would count as under way until it rose.
            this->stopAllRoutines();
            this->dropOpenAttack();
            eng::Object* tomb = kit::effect(
                w, Tomb,
                {static_cast<float>(eng::truncToInt(at.x)), 0, static_cast<float>(eng::truncToInt(at.z))});
            if (!tomb) tomb = &w.createObject("Tomb");
            Tb = tomb;
            showModel(false);
            info->firstLives = info->lives = TbLives;
            info->react = info->termAct = info->lockAttack = info->tomb = true;
            info->livePer = 1;
            looks::setFill(info->healthColor.get(), 1);
            retag();
            return;
        }
        gone_ = true; // "death" may come again with the body's removal: this runs once
        board::removeFromMovePot(w, this->object());
        this->object().setTag("death");
        if (eng::Object* tomb = Tb.get()) {
            looks::setBool(tomb, "Die", true);
            if (auto* remover = tomb->getComponent<RealTimeDestroy>()) remover->setEnabled(true);
        }
        kit::effect(w, kit::kTombPuff, {at.x, 0.3f, at.z});
        kit::effect(w, info->TeamDir == 1 ? "Load/blueDeath" : "Load/redDeath", {at.x, 0.3f, at.z});
        if (eng::Object* body = this->toy.get()) w.destroy(*body);
        w.destroy(this->object());
    }

    bool gone() const { return gone_; }

  protected:
    // Takes the tomb's lives from the loaded stats (once: a re-enable keeps them).
    void setupTomb(const char* model) {
        model_ = model;
        tt::toy* info = this->myInfo.get();
        if (!info || Tb || gone_ || firstLives > 0) return;
        TbLives = static_cast<int>(0.5f * static_cast<float>(info->firstLives));
        firstLives = info->firstLives;
    }

  private:
    void showModel(bool on) {
        eng::Object* body = this->toy.get();
        if (!body) return;
        for (const char* part : {"Hips_jnt", model_})
            if (eng::Object* p = body->findChild(part)) p->setActive(on);
    }
    void retag() {
        if (tt::toy* info = this->myInfo.get())
            this->object().setTag(std::string(unitTag(info->TeamDir == 1 ? Side::Blue : Side::Red)));
    }
    const char* model_ = "";
    bool gone_ = false;
};

} // namespace tt
