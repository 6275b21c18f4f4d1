// The command gate: one command at a time, the others waiting in order.
#include "commands.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "board.h"
#include "pair_search.h"

namespace {

// A full board holds 104 pairs, and each EliminateOne removes at most one.
constexpr std::ptrdiff_t MostPairs = BoardCellCount / 2;

bool commandRunning = false;
std::deque<void (*)()> waitingCommands;

// Commands are asked for while the game hangs, and nothing else changes the
// board until they have run, one after the other. An EliminateAll already
// waiting leaves nothing joinable for whatever comes after it, and beyond 104
// EliminateOne a further one finds no pair left. Dropping those loses nothing,
// keeps the order of everything that can still remove a pair, and bounds the
// list at 105 entries however many requests another program sends.
bool CouldStillRemoveAPair(void (*command)()) {
    if (std::find(waitingCommands.begin(), waitingCommands.end(), EliminateAll) != waitingCommands.end())
        return false;
    return command != EliminateOne ||
           std::count(waitingCommands.begin(), waitingCommands.end(), EliminateOne) < MostPairs;
}

// A command that throws has failed, like a read that finds no game: nothing is
// reported, and the next command runs as usual.
void RunToItsEnd(void (*command)()) {
    try {
        command();
    } catch (...) {
    }
}

// Shuts the gate for as long as it lives, and opens it again however
// RunCommand leaves: also when the list cannot have the memory for a command
// (a deque takes a new block now and then, empty or not), which would
// otherwise hold every later command back for good.
struct ShutGate {
    ShutGate() { commandRunning = true; }
    ~ShutGate() { commandRunning = false; }
    ShutGate(const ShutGate&) = delete;
    ShutGate& operator=(const ShutGate&) = delete;
};

}  // namespace

void RunCommand(void (*command)()) {
    if (commandRunning) {
        // The running command's caller below runs it next.
        if (CouldStillRemoveAPair(command))
            waitingCommands.push_back(command);
        return;
    }
    const ShutGate gate;
    waitingCommands.push_back(command);
    while (!waitingCommands.empty()) {
        void (*const next)() = waitingCommands.front();
        waitingCommands.pop_front();
        RunToItsEnd(next);
    }
}

void DropWaitingCommands() { waitingCommands.clear(); }
