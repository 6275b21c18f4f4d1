// The program's life, from the empty Board to the closed window.
#include "start_program.h"

#include "board.h"
#include "window_system.h"

int StartProgram() {
    // The Board exists, all empty, before any window or event can reach it,
    // and outlives the window: it is released only when the program ends,
    // whichever way it ends.
    CreateBoard();
    RunAtProgramEnd(ReleaseBoard);
    if (!CreateAndShowMainWindow())
        return 1;
    RunEventLoop();
    return 0;
}
