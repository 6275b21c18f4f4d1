// Reading solve-board's input; the format is described in board_reader.h.
#include "board_reader.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace solve_board {

namespace {

// Only space and tab separate numbers. A '\r' that is not the last character of a line stays
// inside its token, which ParseCode then rejects.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The line without one trailing '\r'.
std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// A token as it may appear in a message: quoted, control bytes escaped, and
// cut short when very long, so that the message stays one readable line.
std::string Quoted(std::string_view token) {
    // Counts bytes of the token, not of the output: each escaped byte takes four characters, so
    // the quoted text can be longer than 24.
    constexpr std::size_t shown = 24;
    std::string out = "\"";
    for (std::size_t i = 0; i < token.size() && i < shown; ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control byte.
        // As unsigned it is copied unchanged.
        const auto byte = static_cast<unsigned char>(token[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += token[i];
        }
    }
    if (token.size() > shown)
        out += "...";
    out += '"';
    return out;
}

enum class TokenFault { None, NotAnInteger, OutOfRange };

// One decimal integer with an optional sign, fitting in signed 32 bits.
TokenFault ParseCode(std::string_view token, std::int32_t& value) {
    std::size_t firstDigit = 0;
    if (!token.empty() && (token.front() == '+' || token.front() == '-'))
        firstDigit = 1;
    // Catches an empty token and a lone sign: for "+" both sides are 1. The call to front() below
    // relies on the token not being empty.
    if (token.size() == firstDigit)
        return TokenFault::NotAnInteger;
    // Must come before the '+' is dropped: "+-5" would otherwise reach from_chars as "-5" and be
    // accepted. It also makes a long digit string ending in a letter "not an integer" rather than
    // out of range.
    for (std::size_t i = firstDigit; i < token.size(); ++i)
        if (!IsDigit(token[i]))
            return TokenFault::NotAnInteger;
    // from_chars takes a '-' but not a '+'.
    const std::string_view number = token.front() == '+' ? token.substr(1) : token;
    const auto [stop, fault] = std::from_chars(number.data(), number.data() + number.size(), value);
    // 2147483647 and -2147483648 still fit; 2147483648 ends here.
    if (fault == std::errc::result_out_of_range)
        return TokenFault::OutOfRange;
    if (fault != std::errc{} || stop != number.data() + number.size())
        return TokenFault::NotAnInteger;  // not reached: only digits are left
    return TokenFault::None;
}

}  // namespace

bool IsBlankLine(std::string_view line) {
    for (const char ch : WithoutCarriageReturn(line))
        if (!IsBlank(ch))
            return false;
    return true;
}

// Returns nothing on success, otherwise the fault's text without board or line, which Next adds.
// On a fault the row may already be partly overwritten.
std::optional<std::string> ParseRow(std::string_view line, std::span<std::int32_t, RowLength> row) {
    line = WithoutCarriageReturn(line);
    int count = 0;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size())
            break;
        std::size_t stop = at;
        while (stop < line.size() && !IsBlank(line[stop]))
            ++stop;
        const std::string_view token = line.substr(at, stop - at);
        at = stop;
        ++count;
        std::int32_t value = 0;
        switch (ParseCode(token, value)) {
        case TokenFault::NotAnInteger:
            return std::string("number ") + std::to_string(count) + ": " + Quoted(token) + " is not an integer";
        case TokenFault::OutOfRange:
            return std::string("number ") + std::to_string(count) + ": " + Quoted(token) +
                   " is outside the signed 32-bit range";
        case TokenFault::None:
            break;
        }
        // Surplus numbers are still parsed and counted, so the message below gives the true total,
        // but storing them would write past the row.
        if (count <= RowLength)
            row[static_cast<std::size_t>(count - 1)] = value;
    }
    if (count != RowLength)
        return std::string("expected ") + std::to_string(RowLength) + " numbers, found " + std::to_string(count);
    return std::nullopt;
}

// Always returns false so that Next can return it directly. The stored text also makes every later
// call of Next stop at once.
bool BoardReader::Fail(int board, long line, const std::string& what) {
    error_ = std::string("board ") + std::to_string(board) + ", line " + std::to_string(line) + ": " + what;
    return false;
}

// True means a whole board was read. False means either a clean end or a fault, told apart by
// whether the error is empty; cells may then hold part of a board.
bool BoardReader::Next(BoardCells& cells) {
    if (!error_.empty())
        return false;  // nothing is read past a fault
    std::string line;
    int rowsRead = 0;
    while (rowsRead < RowsPerBoard) {
        if (!std::getline(input_, line)) {
            if (rowsRead == 0)
                return false;  // a clean end between boards
            return Fail(boardsStarted_, linesRead_ + 1,
                        std::string("the input ends after row ") + std::to_string(rowsRead) + " of " +
                            std::to_string(RowsPerBoard));
        }
        // Blank lines between boards count too, so reported numbers match the input's own lines.
        ++linesRead_;
        if (IsBlankLine(line)) {
            if (rowsRead == 0)
                continue;  // between boards
            return Fail(boardsStarted_, linesRead_,
                        std::string("blank line after row ") + std::to_string(rowsRead) + " of " +
                            std::to_string(RowsPerBoard) + " (a board is 11 consecutive lines)");
        }
        // Counted before the row is parsed, so that a fault in a first row names its own board and
        // not the one before.
        if (rowsRead == 0)
            ++boardsStarted_;
        const std::span<std::int32_t, RowLength> row(cells.data() + rowsRead * RowLength, RowLength);
        if (const auto fault = ParseRow(line, row))
            return Fail(boardsStarted_, linesRead_, std::string("row ") + std::to_string(rowsRead + 1) + ", " + *fault);
        ++rowsRead;
    }
    // Returns straight after the last row, so the next board may follow without a blank line.
    return true;
}

// Boards completed before a fault are kept in the result beside the error.
ReadAllResult ReadAllBoards(std::string_view text) {
    std::istringstream input{std::string(text)};
    BoardReader reader(input);
    ReadAllResult result;
    BoardCells cells{};
    while (reader.Next(cells))
        result.boards.push_back(cells);
    result.error = reader.Error();
    return result;
}

}  // namespace solve_board
