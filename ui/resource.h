// Resource ids of QuilloLLK.exe, shared by QuilloLLK.rc and the window code.
#pragma once

#define IDI_QUILLO_LLK 1  // the application icon (also the one Explorer shows)
