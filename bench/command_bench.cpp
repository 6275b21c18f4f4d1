// command-bench: how long the program's two commands take against a running
// practice game, next to the floor that the operating-system calls they make
// set on their own.
//
// For EliminateAll the floor is the same FindTopLevelWindow and
// WindowProcessId, the same 209 open-read-close triples in the same order, and
// the same left-button-down messages with the same lParams, with no solving in
// between. The lParams are recorded once beforehand: the real passes run on
// the game's board with their clicks going to a window of this thread that
// notes them. For EliminateOne the floor is the attach, the 209 reads and the
// first two of those clicks.
//
// Before every timed run the game's board is put back with
// PracticeResetMessage, then the game is given time to repaint; neither is
// timed. After every run the game's board is read (untimed) and compared with
// what the run must leave, so that a floor which clicked the wrong tiles, or a
// second game, cannot go unnoticed. The command and its floor alternate run by
// run, taking turns at going first.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "board.h"
#include "desktop.h"
#include "game_access.h"
#include "hex_text.h"
#include "pair_search.h"
#include "practice_messages.h"

namespace {

const wchar_t Usage[] =
    L"usage: command-bench [--runs N] [--warmup N] [--settle MS] [--floor-against-floor 1]\n"
    L"  --runs N     timed runs of each command and of its floor (default 200)\n"
    L"  --warmup N   untimed runs of each before those (default 5)\n"
    L"  --settle MS  wait after each reset, for the game to repaint (default 20)\n"
    L"  --floor-against-floor 1  also time EliminateAll's floor against itself, the\n"
    L"               same way: how far apart two equal runs come out here\n"
    L"A practice game must be running, and only one.\n";

struct Options {
    int runs = 200;
    int warmup = 5;
    DWORD settleMilliseconds = 20;
    bool floorAgainstFloor = false;
};

using GameBytes = std::array<std::uint8_t, BoardCellCount>;

// ---- time

double ticksPerMillisecond = 0;

long long Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

double Milliseconds(long long ticks) { return static_cast<double>(ticks) / ticksPerMillisecond; }

// ---- the game's window, for the reset

HWND gameWindow = nullptr;
int gameWindowsSeen = 0;

BOOL CALLBACK CountGameWindows(HWND window, LPARAM) {
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (std::wcscmp(title, PracticeGameTitle) == 0)
        ++gameWindowsSeen;
    return TRUE;
}

bool ResetGame(DWORD settleMilliseconds) {
    if (SendMessageW(gameWindow, PracticeResetMessage, 0, 0) != 1)
        return false;
    Sleep(settleMilliseconds);
    // Returns once the game has handled whatever came before it.
    SendMessageW(gameWindow, WM_NULL, 0, 0);
    return true;
}

// ---- the floor: the platform calls alone

const std::int32_t boardAddress = HexTextToInt(BoardAddressText);
GameBytes floorBytes{};  // where the floor's reads land
std::vector<std::int32_t> clickParams;

WindowHandle FloorAttachAndRead() {
    const WindowHandle window = FindTopLevelWindow(GameWindowTitle);
    const std::int32_t processId = WindowProcessId(window);
    for (std::int32_t k = 1; k <= BoardCellCount; ++k) {
        const ProcessHandle process = OpenProcessForReading(processId);
        std::uint8_t value = 0;
        ReadProcessByte(process, boardAddress + k - 1, value);
        CloseProcess(process);
        floorBytes[static_cast<std::size_t>(k - 1)] = value;
    }
    return window;
}

void FloorAll() {
    const WindowHandle window = FloorAttachAndRead();
    for (const std::int32_t lParam : clickParams)
        SendLeftButtonDown(window, lParam);
}

void FloorOne() {
    const WindowHandle window = FloorAttachAndRead();
    SendLeftButtonDown(window, clickParams[0]);
    SendLeftButtonDown(window, clickParams[1]);
}

// The game's board as it is now (untimed; the same calls as the floor).
GameBytes GameBoardNow() {
    FloorAttachAndRead();
    return floorBytes;
}

// ---- recording the clicks of a run

std::vector<std::int32_t> recorded;
bool recording = false;

LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        if (recording)
            recorded.push_back(static_cast<std::int32_t>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeRecorderWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecorderProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuilloCommandBenchRecorder";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

GameBytes BoardBytes() {
    GameBytes bytes{};
    for (std::int32_t k = 1; k <= BoardCellCount; ++k)
        bytes[static_cast<std::size_t>(k - 1)] = static_cast<std::uint8_t>(ReadCell(k));
    return bytes;
}

void LoadBoard(const GameBytes& bytes) {
    for (std::int32_t k = 1; k <= BoardCellCount; ++k)
        WriteCell(k, bytes[static_cast<std::size_t>(k - 1)]);
}

int Tiles(const GameBytes& bytes) {
    return static_cast<int>(std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; }));
}

// ---- figures

struct Summary {
    double median = 0, p10 = 0, p90 = 0, low = 0, high = 0, mean = 0;
};

Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        const double position = q * static_cast<double>(values.size() - 1);
        const auto below = static_cast<std::size_t>(position);
        const std::size_t above = std::min(below + 1, values.size() - 1);
        const double f = position - static_cast<double>(below);
        return values[below] * (1 - f) + values[above] * f;
    };
    Summary s;
    s.median = at(0.5);
    s.p10 = at(0.1);
    s.p90 = at(0.9);
    s.low = values.front();
    s.high = values.back();
    double sum = 0;
    for (const double v : values)
        sum += v;
    s.mean = sum / static_cast<double>(values.size());
    return s;
}

void PrintSummary(const char* name, const std::vector<double>& values) {
    const Summary s = Summarise(values);
    std::printf("%s runs=%zu median_ms=%.4f p10_ms=%.4f p90_ms=%.4f min_ms=%.4f max_ms=%.4f mean_ms=%.4f\n", name,
                values.size(), s.median, s.p10, s.p90, s.low, s.high, s.mean);
}

// ---- the measurement of one command against its floor

struct Pairing {
    const char* name;
    void (*command)();
    void (*floor)();
    GameBytes expectedAfter;
};

bool Measure(const Pairing& pairing, const Options& options) {
    std::vector<double> command, floor, ratios;
    const int total = options.warmup + options.runs;
    for (int i = 0; i < total; ++i) {
        double times[2] = {0, 0};  // command, floor
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (i % 2 == 0) ? turn : 1 - turn;
            if (!ResetGame(options.settleMilliseconds)) {
                std::fprintf(stderr, "command-bench: the game did not take the reset\n");
                return false;
            }
            const long long start = Now();
            if (which == 0)
                pairing.command();
            else
                pairing.floor();
            const long long end = Now();
            times[which] = Milliseconds(end - start);
            if (GameBoardNow() != pairing.expectedAfter) {
                std::fprintf(stderr, "command-bench: %s %s run %d left the game's board otherwise than expected\n",
                             pairing.name, which == 0 ? "command" : "floor", i);
                return false;
            }
        }
        if (i < options.warmup)
            continue;
        command.push_back(times[0]);
        floor.push_back(times[1]);
        ratios.push_back(times[0] / times[1]);
    }
    const std::string name = pairing.name;
    PrintSummary((name + ".command").c_str(), command);
    PrintSummary((name + ".floor").c_str(), floor);
    const Summary c = Summarise(command), f = Summarise(floor), r = Summarise(ratios);
    std::printf("%s ratio_of_medians=%.4f median_of_run_ratios=%.4f p10_run_ratio=%.4f p90_run_ratio=%.4f "
                "median_difference_ms=%.4f\n",
                pairing.name, c.median / f.median, r.median, r.p10, r.p90, c.median - f.median);
    std::fflush(stdout);
    return true;
}

// ---- the solver alone, in this process

// The passes of EliminateAll on the captured board, their clicks going to a
// window of this thread, against those clicks alone: the difference is the
// solver's own share, measured where the command runs.
void MeasureSolverHere(HWND recorder, const GameBytes& start, const Options& options) {
    std::vector<double> passes, clicksAlone;
    const WindowHandle own = reinterpret_cast<WindowHandle>(recorder);
    const int total = options.warmup + options.runs;
    for (int i = 0; i < total; ++i) {
        LoadBoard(start);
        GameWindow = own;
        const long long t0 = Now();
        KeepSolving = 1;
        while (KeepSolving != 0)
            SolveOneStep();
        const long long t1 = Now();
        for (const std::int32_t lParam : clickParams)
            SendLeftButtonDown(own, lParam);
        const long long t2 = Now();
        if (i < options.warmup)
            continue;
        passes.push_back(Milliseconds(t1 - t0));
        clicksAlone.push_back(Milliseconds(t2 - t1));
    }
    PrintSummary("EliminateAll.passes_with_local_clicks", passes);
    PrintSummary("EliminateAll.local_clicks_alone", clicksAlone);
    // The program's attach and read against the floor's, taking turns.
    std::vector<double> read, floorRead;
    for (int i = 0; i < total; ++i) {
        double times[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (i % 2 == 0) ? turn : 1 - turn;
            const long long t0 = Now();
            if (which == 0) {
                AttachGame();
                ReadBoard();
            } else {
                FloorAttachAndRead();
            }
            times[which] = Milliseconds(Now() - t0);
        }
        if (i < options.warmup)
            continue;
        read.push_back(times[0]);
        floorRead.push_back(times[1]);
    }
    PrintSummary("EliminateAll.attach_and_read", read);
    PrintSummary("floor.attach_and_read", floorRead);
    std::fflush(stdout);
}

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (i + 1 >= argc)
            return false;
        wchar_t* end = nullptr;
        const long value = std::wcstol(argv[++i], &end, 10);
        if (*end != L'\0' || value < 0 || value > 1000000)
            return false;
        if (option == L"--runs" && value > 0)
            options.runs = static_cast<int>(value);
        else if (option == L"--warmup")
            options.warmup = static_cast<int>(value);
        else if (option == L"--settle")
            options.settleMilliseconds = static_cast<DWORD>(value);
        else if (option == L"--floor-against-floor")
            options.floorAgainstFloor = value != 0;
        else
            return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fwprintf(stderr, L"%ls", Usage);
        return 2;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    ticksPerMillisecond = static_cast<double>(frequency.QuadPart) / 1000.0;

    EnumWindows(CountGameWindows, 0);
    if (gameWindowsSeen != 1) {
        std::fprintf(stderr, "command-bench: %d practice games are running; run exactly one\n", gameWindowsSeen);
        return 1;
    }
    gameWindow = FindWindowW(nullptr, PracticeGameTitle);
    CreateBoard();
    const HWND recorder = MakeRecorderWindow();
    if (gameWindow == nullptr || recorder == nullptr || !ResetGame(options.settleMilliseconds)) {
        std::fprintf(stderr, "command-bench: cannot reach the practice game\n");
        return 1;
    }

    // The real attach and read, then the real passes with their clicks noted
    // instead of sent.
    AttachGame();
    if (GameProcessId < 1) {
        std::fprintf(stderr, "command-bench: the game's process was not found\n");
        return 1;
    }
    ReadBoard();
    const GameBytes start = BoardBytes();
    if (start != GameBoardNow()) {
        std::fprintf(stderr, "command-bench: the two readings of the game's board differ\n");
        return 1;
    }
    GameWindow = reinterpret_cast<WindowHandle>(recorder);
    recording = true;
    KeepSolving = 1;
    int passes = 0;
    while (KeepSolving != 0) {
        SolveOneStep();
        ++passes;
    }
    recording = false;
    const GameBytes afterAll = BoardBytes();
    clickParams = recorded;
    if (clickParams.size() < 2) {
        std::fprintf(stderr, "command-bench: the board has no pair to remove\n");
        return 1;
    }
    LoadBoard(start);
    GameWindow = reinterpret_cast<WindowHandle>(recorder);
    SolveOneStep();
    const GameBytes afterOne = BoardBytes();

    std::printf("command-bench tiles=%d pairs_removed=%zu passes=%d clicks=%zu tiles_left=%d runs=%d warmup=%d "
                "settle_ms=%lu\n",
                Tiles(start), clickParams.size() / 2, passes, clickParams.size(), Tiles(afterAll), options.runs,
                options.warmup, static_cast<unsigned long>(options.settleMilliseconds));
    std::fflush(stdout);

    const Pairing all{"EliminateAll", EliminateAll, FloorAll, afterAll};
    const Pairing one{"EliminateOne", EliminateOne, FloorOne, afterOne};
    if (!Measure(all, options) || !Measure(one, options))
        return 1;
    const Pairing same{"EliminateAll.floor_against_floor", FloorAll, FloorAll, afterAll};
    if (options.floorAgainstFloor && !Measure(same, options))
        return 1;
    MeasureSolverHere(recorder, start, options);
    ResetGame(options.settleMilliseconds);
    ReleaseBoard();
    return 0;
}
