// A stand-in for the game, for the demo and the end-to-end test: a window
// titled like the game that keeps a 19 x 11 board of bytes at 0x0012A480 in
// its own memory, draws it, and removes two equal tiles clicked one after the
// other (WM_LBUTTONDOWN at the tile centres, as the real game takes them).
//
//   fake_game.exe [LOGFILE]   writes "tiles N" to LOGFILE after every change
#include <windows.h>

#include <cstdio>
#include <string>

#include "game_board_memory.h"

namespace {

std::uint8_t* board = nullptr;  // at GameBoardAddress
int selected = 0;               // cell index 1-209 of the first click, 0: none
std::wstring logPath;

int RemainingTiles() {
    int count = 0;
    for (int k = 0; k < 209; ++k)
        count += board[k] != 0;
    return count;
}

void WriteLog() {
    if (logPath.empty())
        return;
    if (FILE* log = _wfopen(logPath.c_str(), L"wb")) {
        std::fprintf(log, "tiles %d\n", RemainingTiles());
        std::fclose(log);
    }
}

// The board's top-left corner is at (13, 180); tiles are 31 x 34 pixels.
RECT TileRect(int column, int row) {
    const int left = 13 + (column - 1) * 31, top = 180 + (row - 1) * 34;
    return {left, top, left + 31, top + 34};
}

// ---- events

void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    SetBkMode(dc, TRANSPARENT);
    for (int row = 1; row <= 11; ++row)
        for (int column = 1; column <= 19; ++column) {
            const int k = (row - 1) * 19 + column;
            const std::uint8_t code = board[k - 1];
            if (code == 0)
                continue;
            RECT r = TileRect(column, row);
            const HBRUSH brush = CreateSolidBrush(k == selected ? RGB(255, 220, 120) : RGB(250, 240, 215));
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            const std::wstring text = std::to_wstring(code);
            DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    EndPaint(window, &paint);
}

// First click selects a tile; a second click on an equal tile removes both.
void OnLeftButtonDown(HWND window, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    if (x < 13 || y < 180)
        return;
    const int column = (x - 13) / 31 + 1, row = (y - 180) / 34 + 1;
    if (column > 19 || row > 11)
        return;
    const int k = (row - 1) * 19 + column;
    if (board[k - 1] == 0)
        return;
    if (selected != 0 && selected != k && board[selected - 1] == board[k - 1]) {
        board[selected - 1] = board[k - 1] = 0;
        selected = 0;
        WriteLog();
    } else {
        selected = k;
    }
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK FakeGameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(window); return 0;
    case WM_LBUTTONDOWN: OnLeftButtonDown(window, lParam); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    logPath = commandLine;
    board = ClaimGameBoardMemory();
    if (board == nullptr)
        return 3;
    const auto opening = FakeGameOpeningBoard();
    std::copy(opening.begin(), opening.end(), board);
    WriteLog();

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FakeGameProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = CreateSolidBrush(RGB(60, 120, 80));
    windowClass.lpszClassName = L"QuilloFakeGame";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, 620, 580};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND window = CreateWindowExW(0, L"QuilloFakeGame", L"QQ游戏 - 连连看角色版", WS_OVERLAPPEDWINDOW, 300, 40,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                        instance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
