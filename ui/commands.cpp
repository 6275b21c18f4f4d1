// The command gate: one command at a time, the others waiting in order.
#include "commands.h"

#include <deque>

namespace {

bool commandRunning = false;
std::deque<void (*)()> waitingCommands;

// A command that throws has failed, like a read that finds no game: nothing is
// reported, and the next command runs as usual.
void RunToItsEnd(void (*command)()) {
    try {
        command();
    } catch (...) {
    }
}

}  // namespace

void RunCommand(void (*command)()) {
    waitingCommands.push_back(command);
    if (commandRunning)
        return;  // the running command's caller below runs it next
    commandRunning = true;
    while (!waitingCommands.empty()) {
        void (*const next)() = waitingCommands.front();
        waitingCommands.pop_front();
        RunToItsEnd(next);
    }
    commandRunning = false;
}
