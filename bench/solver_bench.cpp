// Timings of CanLink and of whole elimination runs (what EliminateAll does
// after reading the game's board), on boards made from fixed seeds so that
// every run measures the same work. Clicks go to the fake desktop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "desktop_fake.h"
#include "game_access.h"
#include "link_rules.h"
#include "pair_search.h"
#include "practice_rules.h"

namespace {

using Cells = std::array<std::int32_t, BoardCellCount>;

// `pairs` pairs of tiles over `kinds` codes (each code used equally often when
// kinds divides pairs), shuffled over the 209 cells; the other cells empty.
Cells ShuffledBoard(std::uint32_t seed, int pairs, int kinds) {
    Cells cells{};
    for (int i = 0; i < pairs; ++i) {
        const std::int32_t code = 1 + i % kinds;
        cells[static_cast<std::size_t>(2 * i)] = code;
        cells[static_cast<std::size_t>(2 * i + 1)] = code;
    }
    std::mt19937 random(seed);
    std::shuffle(cells.begin(), cells.end(), random);
    return cells;
}

void LoadBoard(const Cells& cells) {
    if (Board == nullptr)
        CreateBoard();
    std::memcpy(Board->cells, cells.data(), sizeof Board->cells);
}

// Clicks must reach a window for the fake desktop to deliver them, as in the game.
void AttachFakeWindow() {
    if (GameWindow == 0)
        GameWindow = FakeAddWindow(std::u16string(GameWindowTitle), 4242);
}

TilePoint PointOf(std::size_t slot) {
    return TilePoint{static_cast<std::int32_t>(slot % 19 + 1), static_cast<std::int32_t>(slot / 19 + 1)};
}

// ---- CanLink

// 512 pairs of distinct occupied cells of the board, drawn with a fixed seed.
// Codes are not compared by CanLink, so the pairs need not be twins.
std::vector<std::array<TilePoint, 2>> SomeOccupiedPairs(const Cells& cells, std::uint32_t seed) {
    std::vector<std::size_t> occupied;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] != 0)
            occupied.push_back(i);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, occupied.size() - 1);
    std::vector<std::array<TilePoint, 2>> pairs;
    while (pairs.size() < 512) {
        const std::size_t a = occupied[pick(random)];
        const std::size_t b = occupied[pick(random)];
        if (a != b)
            pairs.push_back({PointOf(a), PointOf(b)});
    }
    return pairs;
}

// Time per CanLink call over the fixed list; `linked` is the share that link.
void CanLinkOver(benchmark::State& state, int pairsOnBoard) {
    const Cells cells = ShuffledBoard(7, pairsOnBoard, 26);
    LoadBoard(cells);
    const auto pairs = SomeOccupiedPairs(cells, 11);
    std::int64_t linked = 0;
    for (auto _ : state) {
        for (const auto& [first, second] : pairs) {
            // Not const: DoNotOptimize on a const value lets the compiler
            // assume the call never changes it.
            bool result = CanLink(first, second);
            benchmark::DoNotOptimize(result);
            linked += result ? 1 : 0;
        }
    }
    const auto calls = static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pairs.size());
    state.SetItemsProcessed(calls);
    state.counters["linked"] = static_cast<double>(linked) / static_cast<double>(calls);
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 208 tiles and one empty cell: most pairs are refused at once.
void BM_CanLink_DenseBoard(benchmark::State& state) { CanLinkOver(state, 104); }
BENCHMARK(BM_CanLink_DenseBoard);

// 104 tiles and 105 empty cells: long walks and many two-corner probes.
void BM_CanLink_HalfEmptyBoard(benchmark::State& state) { CanLinkOver(state, 52); }
BENCHMARK(BM_CanLink_HalfEmptyBoard);

// ---- whole runs

// A run as EliminateAll makes it once the board is read: KeepSolving = 1, then
// SolveOneStep until a pass finds no pair. One iteration runs each of 16
// seeded boards once; `per_run` is the time of one run. Restoring a board
// (an 836-byte copy) and clearing the fake desktop's logs are inside the
// timing: a few tens of nanoseconds against runs of milliseconds, where
// pausing the timer would cost more than it hides.
// Runs the loop on a copy of `cells` and tells how many pairs it removed.
int PairsRemoved(const Cells& cells) {
    LoadBoard(cells);
    FakeClearLogs();
    KeepSolving = 1;
    while (KeepSolving != 0)
        SolveOneStep();
    return static_cast<int>(FakeMessages().size() / 2);
}

// Times whole runs (KeepSolving = 1; SolveOneStep until it clears it), one
// on each board per iteration, and reports the time per run and the average
// pairs and passes of a run.
void TimeWholeRuns(benchmark::State& state, const std::vector<Cells>& boards) {
    std::int64_t passes = 0, clicks = 0;
    for (auto _ : state) {
        for (const Cells& board : boards) {
            LoadBoard(board);
            FakeClearLogs();
            KeepSolving = 1;
            while (KeepSolving != 0) {
                SolveOneStep();
                ++passes;
            }
            clicks += static_cast<std::int64_t>(FakeMessages().size());
        }
    }
    const double runs = static_cast<double>(state.iterations()) * static_cast<double>(boards.size());
    state.counters["per_run"] = benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pairs"] = static_cast<double>(clicks) / 2.0 / runs;
    state.counters["passes"] = static_cast<double>(passes) / runs;
}

// With `clearedOnly`, the boards are the first 16 seeds from 1000 on whose run
// removes every pair: the longest runs, 104 pairs in 105 passes.
void FullRun(benchmark::State& state, int kinds, bool clearedOnly = false) {
    constexpr std::size_t Boards = 16;
    AttachFakeWindow();
    std::vector<Cells> boards;
    for (std::uint32_t seed = 1000; boards.size() < Boards; ++seed) {
        const Cells cells = ShuffledBoard(seed, 104, kinds);
        if (!clearedOnly || PairsRemoved(cells) == 104)
            boards.push_back(cells);
    }
    TimeWholeRuns(state, boards);
}

// 26 kinds of tile, 8 of each: the usual make-up of a game board.
void BM_FullRun_26KindsOf8(benchmark::State& state) { FullRun(state, 26); }
BENCHMARK(BM_FullRun_26KindsOf8)->Unit(benchmark::kMillisecond);

// The same make-up, on boards that the run clears completely.
void BM_FullRun_26KindsOf8_Cleared(benchmark::State& state) { FullRun(state, 26, true); }
BENCHMARK(BM_FullRun_26KindsOf8_Cleared)->Unit(benchmark::kMillisecond);

// 104 kinds, 2 of each: every tile has exactly one twin.
void BM_FullRun_104KindsOf2(benchmark::State& state) { FullRun(state, 104); }
BENCHMARK(BM_FullRun_104KindsOf2)->Unit(benchmark::kMillisecond);

// ---- how a run grows with the number of pairs

// A run on each of 16 boards of state.range(0) pairs, seeds 1000-1015, as
// FullRun above. Dealt: the practice game's boards (practice::DealBoard), each
// pair on two neighbouring cells, two pairs to a code, the rest of the board
// empty; the board command-bench plays is one of these. Shuffled: 26 kinds
// (fewer when there are fewer pairs) spread over the whole board as in
// ShuffledBoard, the harder case.
void GrowingRun(benchmark::State& state, bool dealt) {
    constexpr std::size_t Boards = 16;
    const int pairs = static_cast<int>(state.range(0));
    AttachFakeWindow();
    std::vector<Cells> boards;
    for (std::uint32_t seed = 1000; boards.size() < Boards; ++seed) {
        if (dealt) {
            const practice::Cells bytes = practice::DealBoard(seed, pairs);
            Cells cells{};
            std::copy(bytes.begin(), bytes.end(), cells.begin());
            boards.push_back(cells);
        } else {
            boards.push_back(ShuffledBoard(seed, pairs, std::min(pairs, 26)));
        }
    }
    TimeWholeRuns(state, boards);
}

void BM_FullRun_Dealt(benchmark::State& state) { GrowingRun(state, true); }
BENCHMARK(BM_FullRun_Dealt)->Arg(10)->Arg(26)->Arg(52)->Arg(104)->Unit(benchmark::kMicrosecond);

void BM_FullRun_Shuffled(benchmark::State& state) { GrowingRun(state, false); }
BENCHMARK(BM_FullRun_Shuffled)->Arg(10)->Arg(26)->Arg(52)->Arg(104)->Unit(benchmark::kMicrosecond);

// One pass on a full board (what EliminateOne costs after the read), undone
// each iteration by restoring the board.
void BM_FirstPass_26KindsOf8(benchmark::State& state) {
    const Cells cells = ShuffledBoard(1000, 104, 26);
    AttachFakeWindow();
    for (auto _ : state) {
        LoadBoard(cells);
        FakeClearLogs();
        KeepSolving = 1;
        SolveOneStep();
    }
}
BENCHMARK(BM_FirstPass_26KindsOf8)->Unit(benchmark::kMicrosecond);

}  // namespace
