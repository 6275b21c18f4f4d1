// Hexadecimal text to integer, as the game's board address is kept.
#pragma once

#include <cstdint>
#include <string_view>

// Digits 0-9 and A-F (a-f too), the leftmost the most significant; an empty
// text gives 0. A character outside those digits counts as the digit 0.
// The result is the low 32 bits of the value for a text of up to 13
// significant digits. The sums are made in double precision, which holds
// whole numbers exactly only below 2^53: a longer value may be rounded before
// its low 32 bits are taken, and "F0000000000001" gives 0, not 1.
std::int32_t HexTextToInt(std::string_view text = {});
