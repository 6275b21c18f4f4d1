// Bounds-checked reads and the CRC-32, shared by release-check's readers.
#include "release_check_bytes.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace release_check {

// The cast matches %llx whatever type std::uint64_t is on the platform. The longest result, "0x"
// with 16 digits and the NUL, takes 19 of the 24 bytes.
std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Has compares `count` with what is left after `at` instead of adding the two, so a huge offset
// from a broken header cannot wrap round and pass. Zero bytes at exactly the file's end are
// accepted. Once past the test both numbers are within the size, so the casts to std::size_t lose
// nothing.
Bytes ByteView::Range(std::uint64_t at, std::uint64_t count, std::string_view what) const {
    if (!Has(at, count))
        throw Malformed(std::string(what) + " (" + std::to_string(count) + " bytes at offset " + Hex(at) +
                        ") lies past the end of " + whole_ + " (" + std::to_string(bytes_.size()) + " bytes)");
    return bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
}

std::uint64_t ByteView::Number(std::uint64_t at, std::uint64_t count, std::string_view what) const {
    const Bytes bytes = Range(at, count, what);
    std::uint64_t value = 0;
    // The last byte goes in first, so each shift moves the more significant bytes up: 4c 01 gives
    // 0x01, then 0x014c. A `count` over 8 would push the top bytes out.
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

std::string ByteView::CString(std::uint64_t at, std::uint64_t end, std::string_view what) const {
    // Clamping `end` keeps the search inside the bytes even when the caller's bound is larger.
    // Even an empty string needs its NUL before `end`.
    end = std::min<std::uint64_t>(end, bytes_.size());
    if (at >= end)
        throw Malformed(std::string(what) + " at offset " + Hex(at) + " lies outside its bounds (" + Hex(end) +
                        ") or past the end of " + whole_ + " (" + std::to_string(bytes_.size()) + " bytes)");
    const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = bytes_.begin() + static_cast<std::ptrdiff_t>(end);
    const auto nul = std::find(first, last, std::uint8_t{0});
    if (nul == last)
        throw Malformed(std::string(what) + " at offset " + Hex(at) + " has no terminating NUL before offset " +
                        Hex(end));
    return std::string(first, nul);
}

std::uint32_t Crc32(Bytes bytes) {
    // Built once, on the first call: entry n is the remainder of the single byte n, which lets the
    // loop below take a byte at a time instead of a bit.
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    // Starting from all ones makes leading zero bytes count, and the result is inverted again at
    // the end; an empty input gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace release_check
