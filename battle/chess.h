#pragma once
// The chess components: exactly one of pawnTile, bishopTile, rookTile, knightTile, queenTile and
// kingTile sits on each unit move object beside the unit behaviour. They give the unit its piece kind
// and side colours when it is enabled, offer the tiles it may move to ("searchTile"), choose its
// attack target ("searchTarget"), score destinations for the computer ("searchTargetAi"), mark its
// attack area ("searchTargetMark") and show its attack range after a move ("showAttackRange").
// The six share everything but their kind; the board rules are rules/chess_rules.h.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "rules/chess_kind.h"
#include "rules/chess_rules.h"

#include <string>
#include <vector>

namespace tt {

class BattleHub;
class toy;

class ChessPiece : public eng::Component {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::toy> myInfo;
    eng::ObjectRef toy; // the unit body (template); its name is the unit name
    std::string enemyTag, enCastleTag, enHouseTag;
    eng::ObjectRef tile; // the tile examined last
    std::vector<eng::ObjectRef> targetPot;
    int weight = 0;
    bool sarange = false; // a range display is pending

    virtual CHESS_TYPE kind() const = 0;

    void enabled() override;

    void searchTile();
    void searchTarget();
    void EndSearch();
    void searchTargetAi(eng::Object* Goal);
    void searchTargetMark();
    void showAttackRange();
    void SAR();

    // The candidates of the attack area around `at`: the first child of each area tile that is an enemy
    // unit, castle part or house, in area order.
    std::vector<eng::Object*> candidatesAround(Cell at) const;
    // The board seen by the move rules: a tile with any child is occupied.
    BoardShape boardShape() const;
    Cell ownCell() const;

    TT_OPS(ChessPiece, eng::Component, TT_OP(searchTile), TT_OP(searchTarget), TT_OP(EndSearch),
           TT_OP(searchTargetAi), TT_OP(searchTargetMark), TT_OP(showAttackRange), TT_OP(SAR))

  private:
    void paintHealthBar(eng::Color side, eng::Color fill);
    void noOffer();
};

class pawnTile : public ChessPiece {
  public:
    CHESS_TYPE kind() const override { return CHESS_TYPE::PAWN; }
};
class bishopTile : public ChessPiece {
  public:
    CHESS_TYPE kind() const override { return CHESS_TYPE::BISHOP; }
};
class rookTile : public ChessPiece {
  public:
    CHESS_TYPE kind() const override { return CHESS_TYPE::ROOK; }
};
class knightTile : public ChessPiece {
  public:
    CHESS_TYPE kind() const override { return CHESS_TYPE::KNIGHT; }
    static constexpr const int* dx = kKnightDx;
    static constexpr const int* dz = kKnightDz;
};
class queenTile : public ChessPiece {
  public:
    CHESS_TYPE kind() const override { return CHESS_TYPE::QUEEN; }
};
class kingTile : public ChessPiece {
  public:
    CHESS_TYPE kind() const override { return CHESS_TYPE::KING; }
};

// Adds the chess component of a kind to a move object.
ChessPiece& addChessPiece(eng::Object& move, CHESS_TYPE kind);

} // namespace tt
