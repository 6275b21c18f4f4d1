// The program's life: start-up, the event loop, and the end.
#pragma once

// Creates the Board, arranges its release at program end, creates and shows
// MainWindow and handles events until the user has closed it.
void StartProgram();
