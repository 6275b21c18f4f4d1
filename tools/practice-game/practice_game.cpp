// The practice game: a window titled and laid out like the game, which keeps
// its board as 209 bytes at 0x0012A480 of its own memory and takes clicks as
// the game does. A person can play it with the mouse; the program plays it
// with WM_LBUTTONDOWN messages. Every click and what it did can be logged.
#include <windows.h>
#include <aclapi.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "board_memory.h"
#include "practice_messages.h"
#include "practice_rules.h"

namespace {

using practice::Cell;
using practice::Cells;

const wchar_t Usage[] =
    L"usage: practice-game [options]\n"
    L"  --seed N            deal a board from seed N (default 2026)\n"
    L"  --pairs N           how many pairs to deal, 1-104 (default 104)\n"
    L"  --board FILE        start from the board in FILE: 11 lines of 19 codes 0-255\n"
    L"  --log FILE          write every click, how it came (via=sent: by\n"
    L"                      SendMessage from another thread, else via=posted) and\n"
    L"                      what it did to FILE\n"
    L"  --no-access         let no other process read the board: its page is made\n"
    L"                      unreadable and the process refuses to be opened for reading\n"
    L"  --stall-on-click N:MS  sleep MS milliseconds on receiving click number N\n"
    L"  --hold-file FILE    what a hold waits for: it lasts until FILE exists,\n"
    L"                      then deletes FILE (two minutes at most); when FILE says\n"
    L"                      close, the game closes its window as the hold ends\n"
    L"  --hold-on-click N   hold on receiving click number N\n"
    L"  --refill            deal the starting board again whenever the last tile goes\n"
    L"  --position X,Y      where the window goes on the screen (default 300,40)\n"
    L"  --send reset|stall=MS|hold|close   to a running practice game, then exit\n"
    L"  --idle              no game: wait, with a window never shown, until ended\n"
    L"                      (keeps Wine's desktop up between the programs of a\n"
    L"                      session); writes \"idle\" to the --log FILE once waiting\n";

// ---- state of the one game this process runs

Cells startBoard{};
practice::Play play;
Cells hiddenCells{};  // the board with --no-access; 0x0012A480 is then unreadable
FILE* logFile = nullptr;
std::wstring description;  // the header's second line
std::string lastEvent = "click two equal tiles";
int tilesLeft = 0;      // on the board now: Recount() after every change
int joinablePairs = 0;
long clicksReceived = 0;
long stallClick = 0;
DWORD stallMilliseconds = 0;
std::wstring holdFile;
long holdClick = 0;
bool closeAfterHold = false;  // the hold file said close
bool refill = false;

// ---- the log

long long NowMicroseconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks / 10 - 11644473600000000LL;  // since 1970-01-01, as Unix counts
}

// One line, "<microseconds since 1970> <event> ...", written through at once so
// that a test polling the file sees it.
void Log(const std::string& line) {
    if (logFile == nullptr)
        return;
    std::fprintf(logFile, "%lld %s\n", NowMicroseconds(), line.c_str());
    std::fflush(logFile);
}

std::string Describe(Cell c) { return std::to_string(c.column) + " " + std::to_string(c.row); }

void Recount() {
    tilesLeft = practice::TilesLeft(*play.cells);
    joinablePairs = practice::JoinablePairs(*play.cells);
}

std::string Counts() { return "tiles=" + std::to_string(tilesLeft) + " joinable=" + std::to_string(joinablePairs); }

void LogBoard() {
    for (int row = 0; row < practice::Rows; ++row) {
        std::string line = "row";
        for (int column = 0; column < practice::Columns; ++column)
            line.append(" ").append(std::to_string((*play.cells)[static_cast<std::size_t>(row * practice::Columns + column)]));
        Log(line);
    }
}

// ---- drawing

COLORREF FaceColour(int code) {
    // Hues a golden angle apart, so that neighbouring codes look nothing alike.
    const double hue = std::fmod(code * 0.381966, 1.0) * 6.0;
    const double s = 0.7, v = code % 2 ? 0.85 : 0.6;
    const int sector = static_cast<int>(hue);
    const double f = hue - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    case 5: r = v; g = p; b = q; break;
    }
    return RGB(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
}

// The cell of a tile in the client area: a tile draws inside it.
RECT CellRect(Cell cell) {
    const int left = practice::BoardLeft + (cell.column - 1) * practice::TileWidth;
    const int top = practice::BoardTop + (cell.row - 1) * practice::TileHeight;
    return RECT{left, top, left + practice::TileWidth, top + practice::TileHeight};
}

// The header's text: what the board is, the counts and the last event.
RECT HeaderRect(const RECT& client) { return RECT{practice::BoardLeft, 16, client.right - 13, practice::BoardTop - 12}; }

bool Meets(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

// A tile: a coloured shape (six shapes, many colours) and the code in a corner.
void DrawTile(HDC dc, Cell cell, int code, bool selected) {
    const int left = CellRect(cell).left, top = CellRect(cell).top;
    RECT r{left + 1, top + 1, left + practice::TileWidth - 1, top + practice::TileHeight - 1};
    const HBRUSH face = CreateSolidBrush(selected ? RGB(255, 236, 140) : RGB(250, 244, 228));
    FillRect(dc, &r, face);
    DeleteObject(face);
    const HPEN edge = CreatePen(PS_SOLID, selected ? 3 : 1, selected ? RGB(220, 40, 20) : RGB(120, 110, 90));
    const HGDIOBJ oldPen = SelectObject(dc, edge);
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    const HBRUSH fill = CreateSolidBrush(FaceColour(code));
    SelectObject(dc, fill);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    const int cx = left + practice::TileWidth / 2, cy = top + practice::TileHeight / 2 + 3, h = 10;
    switch ((code - 1) % 6) {
    case 0: Ellipse(dc, cx - h, cy - h, cx + h, cy + h); break;
    case 1: Rectangle(dc, cx - h + 1, cy - h + 1, cx + h - 1, cy + h - 1); break;
    case 2: {
        const POINT diamond[] = {{cx, cy - h - 1}, {cx + h, cy}, {cx, cy + h + 1}, {cx - h, cy}};
        Polygon(dc, diamond, 4);
        break;
    }
    case 3: {
        const POINT up[] = {{cx, cy - h}, {cx + h, cy + h - 1}, {cx - h, cy + h - 1}};
        Polygon(dc, up, 3);
        break;
    }
    case 4: {
        const POINT down[] = {{cx - h, cy - h + 1}, {cx + h, cy - h + 1}, {cx, cy + h}};
        Polygon(dc, down, 3);
        break;
    }
    default: {
        const POINT hexagon[] = {{cx - 5, cy - h}, {cx + 5, cy - h}, {cx + h, cy},
                                 {cx + 5, cy + h}, {cx - 5, cy + h}, {cx - h, cy}};
        Polygon(dc, hexagon, 6);
        break;
    }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(edge);
    RECT label{left + 3, top + 2, left + practice::TileWidth - 2, top + 14};
    const std::wstring text = std::to_wstring(code);
    DrawTextW(dc, text.c_str(), -1, &label, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

// Draws what the update region touches: a click invalidates only the header
// and the tiles it changed (InvalidateChanges), so that a run of clicks does
// not draw the whole board for each.
void Paint(HWND window) {
    PAINTSTRUCT paint;
    const HDC screen = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const RECT dirty = paint.rcPaint;
    // Drawn off screen first, so that a removal does not flicker.
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP image = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ oldImage = SelectObject(dc, image);
    const HBRUSH background = CreateSolidBrush(RGB(46, 104, 70));
    FillRect(dc, &dirty, background);
    DeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));

    SetTextColor(dc, RGB(255, 255, 255));
    RECT header = HeaderRect(client);
    if (Meets(header, dirty)) {
        const std::wstring event(lastEvent.begin(), lastEvent.end());
        const std::wstring text = L"Practice board\n" + description + L"\ntiles left: " + std::to_wstring(tilesLeft) +
                                  L"    joinable pairs: " + std::to_wstring(joinablePairs) + L"\nlast: " + event;
        DrawTextW(dc, text.c_str(), -1, &header, DT_LEFT | DT_TOP | DT_NOPREFIX);
    }

    SetTextColor(dc, RGB(40, 30, 20));
    for (int row = 1; row <= practice::Rows; ++row)
        for (int column = 1; column <= practice::Columns; ++column) {
            const Cell cell{column, row};
            const int code = (*play.cells)[static_cast<std::size_t>(practice::ByteOf(cell))];
            if (code != 0 && Meets(CellRect(cell), dirty))
                DrawTile(dc, cell, code, play.selected == cell);
        }
    BitBlt(screen, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, dc, dirty.left, dirty.top,
           SRCCOPY);
    SelectObject(dc, oldImage);
    DeleteObject(image);
    DeleteDC(dc);
    EndPaint(window, &paint);
}

// ---- events

bool ReadWholeFile(const std::wstring& path, std::string& text);

// True while another thread's SendMessage waits on this one.
bool SentMessageWaits() { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }

// Hangs the game's one thread, as a game that stops answering would, until
// Over() says so, looking every 10 ms. Logs "sent" once a message sent by
// another thread waits meanwhile. Inside a click that the program sent, such
// a message can only be a second click sent before the first was taken: a
// program that waits for each click to be taken sends none.
template <typename Over>
void HangUntil(Over over) {
    bool sentSeen = false;
    while (!over()) {
        if (!sentSeen && SentMessageWaits()) {
            sentSeen = true;
            Log("sent");
        }
        Sleep(10);
    }
}

// A stall of MS milliseconds, as a game busy for that long; "resume" ends it.
void StallFor(DWORD milliseconds) {
    Log("stall " + std::to_string(milliseconds));
    const ULONGLONG end = GetTickCount64() + milliseconds;
    HangUntil([end] { return GetTickCount64() >= end; });
    Log("resume");
}

// Set by a hold that a posted message began, once a sent message comes: that
// message, the program's click, goes on holding where the hold left off.
bool holdNextClick = false;

// Hangs the game's one thread until the test that asked for the hold creates
// the --hold-file (which is then deleted, ready for the next hold). Two
// minutes at most, so that a test that fails cannot leave the game hung. A
// hold file that says "close" asks for the window to close as soon as the
// message that held returns, before any other message is handled.
//
// A hold on a click watches for a second sent message (see HangUntil). A hold
// that a posted message began (--send hold) has no click yet: the first sent
// message that waits on it ("sent", the program's click) is let in at once,
// and holds in its turn, so that a second one can be told from it.
void HoldUntilReleased(bool onPostedMessage) {
    if (holdFile.empty()) {
        Log("hold refused: no --hold-file");
        return;
    }
    Log("stall hold");
    const ULONGLONG end = GetTickCount64() + 120000;
    const auto released = [end] {
        return GetFileAttributesW(holdFile.c_str()) != INVALID_FILE_ATTRIBUTES || GetTickCount64() >= end;
    };
    if (onPostedMessage) {
        while (!released() && !SentMessageWaits())
            Sleep(10);
        if (!released()) {
            Log("sent");
            // The window procedure returns, and the sent message is the very
            // next one the thread takes, ahead of anything posted.
            holdNextClick = true;
            return;
        }
    } else {
        HangUntil(released);
    }
    std::string said;
    closeAfterHold = ReadWholeFile(holdFile, said) && said.rfind("close", 0) == 0;
    Log(!DeleteFileW(holdFile.c_str()) ? "release timeout" : closeAfterHold ? "release close" : "release");
}

void OnReset(HWND window);

// Invalidates the header and each tile that a click changed: its code, or
// whether it is the selected one.
void InvalidateChanges(HWND window, const Cells& before, std::optional<Cell> selectedBefore) {
    RECT client;
    GetClientRect(window, &client);
    const RECT header = HeaderRect(client);
    InvalidateRect(window, &header, FALSE);
    for (int row = 1; row <= practice::Rows; ++row)
        for (int column = 1; column <= practice::Columns; ++column) {
            const Cell cell{column, row};
            const auto byte = static_cast<std::size_t>(practice::ByteOf(cell));
            if (before[byte] != (*play.cells)[byte] || (selectedBefore == cell) != (play.selected == cell)) {
                const RECT tile = CellRect(cell);
                InvalidateRect(window, &tile, FALSE);
            }
        }
}

void CloseIfAsked(HWND window) {
    if (std::exchange(closeAfterHold, false))
        DestroyWindow(window);
}

void OnLeftButtonDown(HWND window, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    ++clicksReceived;
    // Sent or posted: a program that clicks by SendMessage waits until the
    // game has taken each click; one that posts does not.
    Log("click " + std::to_string(x) + " " + std::to_string(y) + (InSendMessage() ? " via=sent" : " via=posted"));
    if (clicksReceived == stallClick)
        StallFor(stallMilliseconds);
    if (clicksReceived == holdClick || std::exchange(holdNextClick, false))
        HoldUntilReleased(false);
    const Cells before = *play.cells;
    const std::optional<Cell> selectedBefore = play.selected;
    const practice::ClickOutcome outcome = practice::Click(play, x, y);
    std::string line = practice::ClickResultName(outcome.result);
    if (outcome.other)
        line.append(" ").append(Describe(*outcome.other));
    if (outcome.cell)
        line.append(" ").append(Describe(*outcome.cell));
    if (outcome.result == practice::ClickResult::Removed) {
        Recount();
        line.append(" ").append(Counts());
    }
    Log(line);
    lastEvent = line;
    InvalidateChanges(window, before, selectedBefore);
    if (refill && tilesLeft == 0)
        OnReset(window);
    CloseIfAsked(window);
}

void OnReset(HWND window) {
    *play.cells = startBoard;
    play.selected.reset();
    Recount();
    Log("reset " + Counts());
    lastEvent = "reset";
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK PracticeGameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnLeftButtonDown(window, lParam); return 0;
    case PracticeResetMessage: OnReset(window); return 1;
    case PracticeStallMessage: StallFor(static_cast<DWORD>(wParam)); return 1;
    case PracticeHoldMessage:
        HoldUntilReleased(true);
        CloseIfAsked(window);
        return 1;
    case WM_DESTROY:
        Log("end " + Counts());
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- the command line

void Say(const std::wstring& text) { std::fwprintf(stderr, L"practice-game: %ls\n", text.c_str()); }

bool ReadWholeFile(const std::wstring& path, std::string& text) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return true;
}

bool ParseNumber(const std::wstring& text, long long low, long long high, long long& value) {
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstoll(text.c_str(), &end, 10);
    return !text.empty() && *end == L'\0' && errno == 0 && value >= low && value <= high;
}

// "A<separator>B", each number within its own bounds.
bool ParseTwoNumbers(const std::wstring& text, wchar_t separator, long long lowA, long long highA, long long lowB,
                     long long highB, long long& a, long long& b) {
    const std::size_t at = text.find(separator);
    return at != std::wstring::npos && ParseNumber(text.substr(0, at), lowA, highA, a) &&
           ParseNumber(text.substr(at + 1), lowB, highB, b);
}

// --send: hands a message to the practice game already running.
int SendToRunningGame(const std::wstring& what) {
    const HWND game = FindWindowW(nullptr, PracticeGameTitle);
    if (game == nullptr) {
        Say(L"no practice game is running");
        return 1;
    }
    long long milliseconds = 0;
    if (what == L"reset") {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(game, PracticeResetMessage, 0, 0, SMTO_NORMAL, 10000, &result) ? 0 : 1;
    }
    if (what.rfind(L"stall=", 0) == 0 && ParseNumber(what.substr(6), 0, 600000, milliseconds))
        return PostMessageW(game, PracticeStallMessage, static_cast<WPARAM>(milliseconds), 0) ? 0 : 1;
    if (what == L"hold")
        return PostMessageW(game, PracticeHoldMessage, 0, 0) ? 0 : 1;
    if (what == L"close")
        return PostMessageW(game, WM_CLOSE, 0, 0) ? 0 : 1;
    Say(L"--send takes reset, stall=MS, hold or close, not '" + what + L"'");
    return 2;
}

struct Options {
    long long seed = 2026;
    long long pairs = practice::MaxPairs;
    std::wstring boardFile, logFile, send;
    bool noAccess = false, idle = false;
    int x = 300, y = 40;
};

// Returns 0 when the options are good, else the exit code.
int ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::wstring value = hasValue ? argv[i + 1] : L"";
        long long a = 0, b = 0;
        if (option == L"--help") {
            std::fwprintf(stdout, L"%ls", Usage);
            return -1;
        }
        if (option == L"--no-access") {
            options.noAccess = true;
            continue;
        }
        if (option == L"--refill") {
            refill = true;
            continue;
        }
        if (option == L"--idle") {
            options.idle = true;
            continue;
        }
        if (!hasValue) {
            Say(L"unknown option or missing value: " + option);
            return 2;
        }
        ++i;
        if (option == L"--seed" && ParseNumber(value, 0, 0x7FFFFFFFFFFFFFFFLL, a)) {
            options.seed = a;
        } else if (option == L"--pairs" && ParseNumber(value, 1, practice::MaxPairs, a)) {
            options.pairs = a;
        } else if (option == L"--board") {
            options.boardFile = value;
        } else if (option == L"--log") {
            options.logFile = value;
        } else if (option == L"--send") {
            options.send = value;
        } else if (option == L"--stall-on-click" && ParseTwoNumbers(value, L':', 1, 1000000, 0, 600000, a, b)) {
            stallClick = static_cast<long>(a);
            stallMilliseconds = static_cast<DWORD>(b);
        } else if (option == L"--hold-file") {
            holdFile = value;
        } else if (option == L"--hold-on-click" && ParseNumber(value, 1, 1000000, a)) {
            holdClick = static_cast<long>(a);
        } else if (option == L"--position" && ParseTwoNumbers(value, L',', -10000, 10000, -10000, 10000, a, b)) {
            options.x = static_cast<int>(a);
            options.y = static_cast<int>(b);
        } else {
            Say(L"bad option: " + option + L" " + value);
            return 2;
        }
    }
    if (holdClick != 0 && holdFile.empty()) {
        Say(L"--hold-on-click needs --hold-file");
        return 2;
    }
    return 0;
}

// The starting board, from the file or dealt from the seed.
bool MakeStartBoard(const Options& options) {
    if (options.boardFile.empty()) {
        startBoard = practice::DealBoard(static_cast<std::uint64_t>(options.seed), static_cast<int>(options.pairs));
        description = L"seed " + std::to_wstring(options.seed) + L", " + std::to_wstring(options.pairs) + L" pairs";
        return true;
    }
    std::string text, error;
    if (!ReadWholeFile(options.boardFile, text)) {
        Say(L"cannot read " + options.boardFile);
        return false;
    }
    const auto board = practice::ParseBoardText(text, error);
    if (!board) {
        Say(options.boardFile + L": " + std::wstring(error.begin(), error.end()));
        return false;
    }
    startBoard = *board;
    description = L"board from " + options.boardFile.substr(options.boardFile.find_last_of(L"\\/") + 1);
    return true;
}

// Under Wine the desktop process ends a moment after the last program that
// uses the desktop, and a program that starts just then cannot create its
// window. A session runs this first and ends it last, so that the desktop
// has a user throughout. A window that is never shown makes this process a
// user of the desktop; it takes no input and no other process finds it.
int Idle(const Options& options) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        Say(L"cannot create a window");
        return 3;
    }
    if (!options.logFile.empty() && (logFile = _wfopen(options.logFile.c_str(), L"wb")) == nullptr) {
        Say(L"cannot write " + options.logFile);
        return 2;
    }
    Log("idle pid=" + std::to_string(GetCurrentProcessId()));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

int RunGame(HINSTANCE instance, const Options& options) {
    std::uint8_t* memory = ClaimGameBoardMemory();
    if (memory == nullptr) {
        Say(L"cannot have address 0x0012A480 safely in this process; not starting");
        return 3;
    }
    if (!MakeStartBoard(options))
        return 2;
    if (!options.logFile.empty() && (logFile = _wfopen(options.logFile.c_str(), L"wb")) == nullptr) {
        Say(L"cannot write " + options.logFile);
        return 2;
    }
    Cells* shared = reinterpret_cast<Cells*>(memory);
    *shared = startBoard;
    play.cells = shared;
    if (options.noAccess) {
        // Play on a private copy. The board stays at its address too, but on
        // a page nobody may read, this process included.
        hiddenCells = startBoard;
        play.cells = &hiddenCells;
        DWORD old = 0;
        if (!VirtualProtect(memory, GameBoardBytes, PAGE_NOACCESS, &old)) {
            Say(L"cannot make the board's page unreadable");
            return 3;
        }
        // Wine reads another process's memory whatever the page allows; an
        // empty access list on this process keeps other programs from
        // opening it for reading at all.
        ACL empty;
        if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION) ||
            SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &empty, nullptr) != ERROR_SUCCESS) {
            Say(L"cannot close this process to readers");
            return 3;
        }
    }
    Recount();
    Log("start " + Counts() + (options.noAccess ? " access=none" : " access=read") +
        " codepage=" + std::to_string(GetACP()));
    LogBoard();

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PracticeGameProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = L"QuilloPracticeGame";
    RegisterClassW(&windowClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, 2 * practice::BoardLeft + practice::Columns * practice::TileWidth,
               practice::BoardTop + practice::Rows * practice::TileHeight + 16};
    AdjustWindowRect(&frame, style, FALSE);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, PracticeGameTitle, style, options.x, options.y,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                        instance, nullptr);
    if (window == nullptr) {
        Say(L"cannot create the window");
        return 3;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    Log("ready pid=" + std::to_string(GetCurrentProcessId()));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (logFile != nullptr)
        std::fclose(logFile);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    const int bad = ParseOptions(argc, argv, options);
    if (bad != 0) {
        if (bad == 2)
            std::fwprintf(stderr, L"%ls", Usage);
        return bad < 0 ? 0 : bad;
    }
    if (!options.send.empty())
        return SendToRunningGame(options.send);
    if (options.idle)
        return Idle(options);
    return RunGame(GetModuleHandleW(nullptr), options);
}
