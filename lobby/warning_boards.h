// The lobby's warning boards, templates under "Load/Warning/Lobby/" that the warning frame shows: each
// path is declared once here, with the caption its board shows, so the deck, toy and castle panels name
// one board by one constant and all of them are registered from the one table below.
#pragma once

#include <array>

#include "ui/warning.h"

namespace tt {

// The deck editor's and the fight button's.
inline constexpr const char* kOverlapToyBoard = "Load/Warning/Lobby/overlapToy";
inline constexpr const char* kOnlyPawnBoard = "Load/Warning/Lobby/onlyPawn";
inline constexpr const char* kOnlyOneKingBoard = "Load/Warning/Lobby/onlyOneKing";
inline constexpr const char* kOnlyOneQueenBoard = "Load/Warning/Lobby/onlyOneQueen";
inline constexpr const char* kTimesUpToyBoard = "Load/Warning/Lobby/timesUpToy";
inline constexpr const char* kEmptySlotBoard = "Load/Warning/Lobby/emptySlot";
inline constexpr const char* kPuzzleLockBoard = "Load/Warning/Lobby/puzzleLock";
inline constexpr const char* kBadDeckBoard = "Load/Warning/Lobby/badDeck";
// The castle panel's (it shows kPuzzleLockBoard too).
inline constexpr const char* kPuzzleCollectBoard = "Load/Warning/Lobby/puzzleCollect";
inline constexpr const char* kCastleRefusedBoard = "Load/Warning/Lobby/castleRefused";
inline constexpr const char* kCastleFailedBoard = "Load/Warning/Lobby/castleFailed";
// The toy panel's and the castle panel's.
inline constexpr const char* kLackOfTimeChipBoard = "Load/Warning/Lobby/lackOfTimeChip";
// The toy panel's (a toy whose rental ends shows kTimesUpToyBoard).
inline constexpr const char* kLackOfToyBoard = "Load/Warning/Lobby/lackOfToy";
inline constexpr const char* kLevelUpRefusedBoard = "Load/Warning/Lobby/levelUpRefused";
inline constexpr const char* kLevelUpFailedBoard = "Load/Warning/Lobby/levelUpFailed";

inline constexpr std::array<ui::WarningBoard, 15> kLobbyBoards = {{
    {kOverlapToyBoard, "deck.overlapToy"},
    {kOnlyPawnBoard, "deck.onlyPawn"},
    {kOnlyOneKingBoard, "deck.onlyOneKing"},
    {kOnlyOneQueenBoard, "deck.onlyOneQueen"},
    {kTimesUpToyBoard, "deck.timesUpToy"},
    {kEmptySlotBoard, "deck.emptySlot"},
    {kPuzzleLockBoard, "deck.puzzleLock"},
    {kBadDeckBoard, "deck.badDeck"},
    {kPuzzleCollectBoard, "castle.puzzleCollect"},
    {kCastleRefusedBoard, "castle.refused"},
    {kCastleFailedBoard, "castle.failed"},
    {kLackOfTimeChipBoard, "roster.lackOfTimeChip"},
    {kLackOfToyBoard, "roster.lackOfToy"},
    {kLevelUpRefusedBoard, "roster.levelUpRefused"},
    {kLevelUpFailedBoard, "roster.levelUpFailed"},
}};

// Registers every board of kLobbyBoards (a board already registered is kept).
inline void registerLobbyBoards(eng::World& world) {
    for (const ui::WarningBoard& b : kLobbyBoards)
        ui::addWarningBoard(world, b);
}

} // namespace tt
