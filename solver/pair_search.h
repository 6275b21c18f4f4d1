// The two commands and the pair search behind them.
#pragma once

#include <cstdint>

#include "board.h"

// Keeps EliminateAll going; it is looked at between pairs only. SolveOneStep
// clears it when a scan finds no pair, and closing the program clears it too
// (ui/main_window_events.h says why).
extern std::int32_t KeepSolving;

// Appends to `list` every other cell holding the same code as cell k, in scan
// order; true when this call appended at least one.
bool FindSameTiles(std::int32_t k, CandidateList& list);
// Removes the first joinable pair in scan order (clicks it in the game and
// empties it in the Board), or clears KeepSolving when there is none.
void SolveOneStep();
// Reads the game's board and removes one pair.
void EliminateOne();
// Reads the game's board once and removes pairs until none can be joined.
void EliminateAll();
