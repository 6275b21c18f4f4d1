// The checks of the release's text files, which Notepad opens: CR LF line
// ends, the UTF-8 byte order mark, valid UTF-8.
#include <algorithm>

#include "release_check.h"
#include "release_check_bytes.h"

namespace release_check {

namespace {

// Where a byte is, for a reader of the file: "line 3 (byte 57)".
std::string Position(Bytes text, std::size_t at) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        line += text[i] == '\n';
    return "line " + std::to_string(line) + " (byte " + std::to_string(at) + ")";
}

// Lowercase digits, high half first, with one space between bytes. CheckText compares this text
// with "ef bb bf", so the format is more than a matter of display.
std::string HexBytes(Bytes bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The first fault in the line ends: a LF without its CR, a CR without its
// LF, or a last line without an end.
std::optional<std::string> LineEndFault(Bytes text) {
    std::size_t bareLf = 0, bareCr = 0;
    std::optional<std::size_t> firstLf, firstCr;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test of i comes first because a LF at offset 0 has no byte before it to look at.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            ++bareLf;
            // Keeps the offset already stored, so only the first fault is located while the
            // counter goes on to the total.
            firstLf = firstLf.value_or(i);
        }
        // In CR CR LF the first CR counts as bare and the second does not.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            ++bareCr;
            firstCr = firstCr.value_or(i);
        }
    }
    // A bare LF is reported ahead of a bare CR, even when the CR comes earlier in the file.
    if (firstLf)
        return Position(text, *firstLf) + " ends in a LF without CR (" + std::to_string(bareLf) +
               " such line ends), expected CR LF";
    if (firstCr)
        return Position(text, *firstCr) + " ends in a CR without LF (" + std::to_string(bareCr) +
               " such line ends), expected CR LF";
    // A file that ends in a bare CR has already returned above, so the last byte here is neither
    // CR nor LF. An empty file has no last line and passes.
    if (!text.empty() && text.back() != '\n')
        return "the last line, " + Position(text, text.size() - 1) + ", has no line end, expected CR LF";
    return std::nullopt;
}

// The first byte sequence that is not UTF-8: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, or beyond U+10FFFF.
std::optional<std::string> Utf8Fault(Bytes text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t lead = text[i];
        std::size_t length = 0;
        // The smallest code point that needs this many bytes; a lower result means an overlong
        // form.
        std::uint32_t least = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, least = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, least = 0x10000;
        else
            return "invalid UTF-8 at " + Position(text, i) + ": the byte " + HexBytes(text.subspan(i, 1)) +
                   " cannot start a character";
        // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
        // So e2 82 ac starts with 2, becomes 0x82 and ends as 0x20AC.
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            // The bounds test must come first, as the text may end inside a character. The message
            // shows the bytes up to and including the one that broke the sequence, if there is
            // one.
            if (i + k >= text.size() || (text[i + k] & 0xC0) != 0x80)
                return "invalid UTF-8 at " + Position(text, i) + ": " +
                       HexBytes(text.subspan(i, std::min(k + 1, text.size() - i))) +
                       " is a character cut short";
            code = code << 6 | (text[i + k] & 0x3Fu);
        }
        // The lead byte alone can't rule these out: e0 80 80 gives 0, ed a0 80 gives 0xD800 and f4
        // 90 80 80 gives 0x110000.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return "invalid UTF-8 at " + Position(text, i) + ": " + HexBytes(text.subspan(i, length)) +
                   " is an overlong form, a surrogate or beyond U+10FFFF";
        i += length;
    }
    return std::nullopt;
}

}  // namespace

// The checks run independently, so one report can hold a failure from each.
Report CheckText(Bytes text, const TextRules& rules) {
    Report report;
    std::string checked;
    if (rules.crlf) {
        if (const auto fault = LineEndFault(text))
            report.failures.push_back(*fault);
        checked += ", CR LF line ends";
    }
    if (rules.bom) {
        // first() must not ask for more bytes than the text has, so a file under three bytes is
        // shown as it is and fails the comparison.
        const Bytes start = text.first(std::min<std::size_t>(3, text.size()));
        if (HexBytes(start) != "ef bb bf")
            report.failures.push_back("starts with " + (start.empty() ? std::string("nothing") : HexBytes(start)) +
                                      ", expected the UTF-8 byte order mark ef bb bf");
        checked += ", the byte order mark";
    }
    if (rules.utf8) {
        if (const auto fault = Utf8Fault(text))
            report.failures.push_back(*fault);
        checked += ", valid UTF-8";
    }
    if (report.Passed()) {
        std::size_t lines = 0;
        for (const std::uint8_t byte : text)
            lines += byte == '\n';
        // A last line without an end counts too: "a\r\nb" has 2 lines, an empty file 0.
        lines += !text.empty() && text.back() != '\n';
        report.summary = std::to_string(text.size()) + " bytes, " + std::to_string(lines) + " lines" +
                         (checked.empty() ? std::string(" (nothing checked)") : checked);
    }
    return report;
}

}  // namespace release_check
