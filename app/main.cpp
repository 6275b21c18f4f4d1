// The entry of QuilloLLK.exe: everything else happens in StartProgram.
#include <windows.h>

#include "start_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    StartProgram();
    return 0;
}
