// The program's life: start-up, the event loop, and the end.
#pragma once

// Creates the Board, arranges its release at program end, creates and shows
// MainWindow and handles events until the user has closed it. Returns the
// program's exit status: 0 once the window was closed, 1 when it could not be
// made (the event loop is then never entered: with no window, nothing could
// ever end it).
int StartProgram();
