// Routines run at program end, on Windows: the C runtime's exit list, which
// runs once wWinMain has returned, long after MainWindow is gone.
#include <cstdlib>

#include "window_system.h"

void RunAtProgramEnd(void (*routine)()) { std::atexit(routine); }
