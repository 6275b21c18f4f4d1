// The entry of QuilloLLK.exe: everything else happens in StartProgram.
#include <windows.h>

#include "start_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The window procedures let nothing escape; this is the last stop for
    // anything thrown outside them, so the program ends quietly.
    try {
        return StartProgram();
    } catch (...) {
        return 1;
    }
}
