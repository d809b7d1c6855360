#pragma once
// TileCell: one board tile's memory of the current selection (which unit may move here, at what price)
// and of the markers standing on it; it also carries out a paid move order on every client.

#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace tt {

class BattleHub;

class TileCell : public eng::Component {
  public:
    std::string toy; // move object that may come here under the current selection
    eng::Ref<tt::BattleHub> BattleHub;
    eng::ObjectRef toyObject;   // the unit move object last placed or arrived here
    eng::ObjectRef MtoyObject;  // the unit the last move order on this tile addressed
    eng::ObjectRef statueTo;    // move sign, target sign or big target sign
    eng::ObjectRef ToystatueTo; // attack-range sign
    int useEnergy = 0;
    eng::ObjectRef castlePosition;
    eng::ObjectRef warning;
    eng::ObjectRef mypot;
    eng::ObjectRef Left, Right, Up, Down; // x+1, x-1, z-1, z+1

    void MoveSign(eng::Object* toyT);
    void TargetSign();
    void TargetSignBig();
    void ToyTargetSign();
    void DestroySign();
    void DestroyToySign();
    // Pays useEnergy and sends the unit named `toy` here; the relayed move's last step.
    void touched();
    // Whether this tile's statueTo is a live move sign.
    bool hasMoveSign() const;

    TT_OPS(TileCell, eng::Component, TT_OP(MoveSign), TT_OP(TargetSign), TT_OP(TargetSignBig),
           TT_OP(ToyTargetSign), TT_OP(DestroySign), TT_OP(DestroyToySign), TT_OP(touched))

  private:
    bool ToyWork(const std::string& toyn);
    eng::Object* marker(const char* path);
    tt::BattleHub* hub() const;
};

} // namespace tt
