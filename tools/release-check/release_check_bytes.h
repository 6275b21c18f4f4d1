// Bounds-checked little-endian reads from a file's bytes, for release-check's
// readers: a read that would leave the file throws Malformed naming what was
// being read and where, so that a broken file is a failure, never a read past
// its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "release_check.h"

namespace release_check {

// "0x1a2b".
std::string Hex(std::uint64_t value);

class ByteView {
public:
    // `whole` names the bytes in messages: the file, or a part of it.
    explicit ByteView(Bytes bytes, std::string whole = "the file") : bytes_(bytes), whole_(std::move(whole)) {}

    std::uint64_t Size() const { return bytes_.size(); }

    // Whether `count` bytes at `at` lie inside the file.
    bool Has(std::uint64_t at, std::uint64_t count) const {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }

    std::uint8_t U8(std::uint64_t at, std::string_view what) const { return Range(at, 1, what)[0]; }
    std::uint16_t U16(std::uint64_t at, std::string_view what) const {
        return static_cast<std::uint16_t>(Number(at, 2, what));
    }
    std::uint32_t U32(std::uint64_t at, std::string_view what) const {
        return static_cast<std::uint32_t>(Number(at, 4, what));
    }
    std::uint64_t U64(std::uint64_t at, std::string_view what) const { return Number(at, 8, what); }

    // `count` bytes at `at`.
    Bytes Range(std::uint64_t at, std::uint64_t count, std::string_view what) const;

    // The bytes at `at` up to the first NUL, which must come before `end`
    // (an offset, at most the file's size).
    std::string CString(std::uint64_t at, std::uint64_t end, std::string_view what) const;

private:
    std::uint64_t Number(std::uint64_t at, std::uint64_t count, std::string_view what) const;

    Bytes bytes_;
    std::string whole_;
};

}  // namespace release_check
