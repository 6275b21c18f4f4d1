// The solver on arbitrary boards, taken as the program takes them: the first
// 209 bytes of the input are the board in the game's memory (row by row, one
// byte a cell; a byte missing at the end is an empty cell), and EliminateAll
// copies it out of the fake game and clicks its pairs away. The clicks are
// replayed on that board and must pass CheckRun (pairs of equal tiles that the
// reference search joins at that moment, at most 104 of them, none left at the
// end); the Board must end as the replay does, with KeepSolving cleared.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "board.h"
#include "board_run.h"
#include "desktop_fake.h"
#include "game_access.h"
#include "pair_search.h"
#include "run_check.h"

namespace {

constexpr std::int32_t GamePid = 4242;
constexpr std::int32_t GameBoardAddress = 0x0012A480;

// The cell a message clicks: a left-button-down to the game window at the
// centre of a cell.
std::int32_t ClickedPosition(const FakeMessage& message, WindowHandle window, const reference::Grid& start) {
    const auto cell = solve_board::CellOfClick(message.lParam);
    if (message.window != window || message.message != FakeLeftButtonDown || message.wParam != 0 || !cell)
        fuzz::Fail("a message that is not a click on a cell of the game window, lParam " +
                   std::to_string(message.lParam) + ", on\n" + reference::GridText(start));
    return reference::PositionOf(cell->x, cell->y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> memory(BoardCellCount, 0);
    std::copy_n(data, std::min(size, memory.size()), memory.begin());
    reference::Grid start{};
    std::copy(memory.begin(), memory.end(), start.begin());

    FakeDesktopReset();
    const WindowHandle window = FakeAddWindow(std::u16string(GameWindowTitle), GamePid);
    FakeAddProcess(GamePid, GameBoardAddress, memory);
    CreateBoard();
    try {
        EliminateAll();
    } catch (const std::exception& fault) {
        fuzz::Fail(std::string("EliminateAll threw: ") + fault.what() + "\n" + reference::GridText(start));
    }
    if (KeepSolving != 0)
        fuzz::Fail("KeepSolving is " + std::to_string(KeepSolving) + " after the run on\n" + reference::GridText(start));

    const std::vector<FakeMessage>& messages = FakeMessages();
    if (messages.size() % 2 != 0)
        fuzz::Fail(std::to_string(messages.size()) + " clicks, an odd number, on\n" + reference::GridText(start));
    std::vector<reference::Pair> removed;
    for (std::size_t i = 0; i < messages.size(); i += 2)
        removed.push_back({ClickedPosition(messages[i], window, start), ClickedPosition(messages[i + 1], window, start)});

    const reference::Grid left = fuzz::CheckRun(start, removed);
    if (reference::BoardNow() != left)
        fuzz::Fail("the Board left differs from the clicks replayed:\n" + reference::GridText(reference::BoardNow()) +
                   "replayed:\n" + reference::GridText(left));
    ReleaseBoard();
    return 0;
}
