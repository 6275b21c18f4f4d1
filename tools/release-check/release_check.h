// release-check: the release's checks, made on the bytes of the exe, the zip
// and the text files themselves rather than on another tool's printout.
//
// Each check takes a file's bytes and returns a Report: the failures, one
// line each saying what was found and what was expected (without the file's
// name, which the caller puts in front), and on success a one-line summary.
// A file whose structure is broken (cut short, an offset past its end, a
// missing signature) is a failure like any other: nothing is read outside the
// bytes given.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace release_check {

using Bytes = std::span<const std::uint8_t>;

// A file whose own structure is broken; what() says where and how.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Report {
    std::vector<std::string> failures;  // empty when every check passed
    std::string summary;                // what was found, when every check passed
    bool Passed() const { return failures.empty(); }
};

// The CRC-32 of gzip, zlib and .gnu_debuglink (reflected 0xEDB88320).
std::uint32_t Crc32(Bytes bytes);

// ---- PE images

inline constexpr std::uint16_t MachineI386 = 0x14c;
inline constexpr std::uint16_t MachineAmd64 = 0x8664;
inline constexpr std::uint16_t MagicPe32 = 0x10b;
inline constexpr std::uint16_t MagicPe32Plus = 0x20b;
inline constexpr std::uint16_t SubsystemWindowsGui = 2;

struct PeSection {
    std::string name;  // long names ("/4") resolved through the string table
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

struct PeImage {
    std::uint16_t machine = 0;
    std::uint32_t timeStamp = 0;
    std::uint16_t magic = 0;
    std::uint16_t subsystem = 0;
    std::uint16_t subsystemMajor = 0;
    std::uint16_t subsystemMinor = 0;
    std::uint32_t importRva = 0;  // 0 when the exe has no import directory
    std::uint32_t checkSum = 0;   // the optional header's CheckSum
    // The certificate table (data directory 4): unlike the other
    // directories', its address is an offset into the file, not an RVA.
    // Both 0 when the exe carries no signature.
    std::uint32_t certificateOffset = 0;
    std::uint32_t certificateSize = 0;
    std::vector<PeSection> sections;
};

// Where the optional header keeps CheckSum, 64 bytes in, in both PE32 and
// PE32+. Throws Malformed.
std::uint64_t CheckSumOffset(Bytes exe);

// The PE checksum of `exe` as Windows computes it: the file's 16-bit
// little-endian words (an odd last byte padded with 0) summed with each carry
// folded back into the low 16 bits, the CheckSum field at `checkSumAt` taken
// as 0, plus the file's length.
std::uint32_t PeCheckSum(Bytes exe, std::uint64_t checkSumAt);

// One entry of the certificate table: a WIN_CERTIFICATE header (its length,
// header included; its revision; its type) and the bytes after it.
inline constexpr std::uint16_t CertificateRevision2 = 0x0200;
inline constexpr std::uint16_t CertificateTypePkcsSignedData = 0x0002;

struct CertificateEntry {
    std::uint64_t at = 0;  // the entry's offset in the file
    std::uint32_t length = 0;
    std::uint16_t revision = 0;
    std::uint16_t type = 0;
};

// The entries of the certificate table the header names, each 8-byte
// aligned after the one before; none when it names no table. Throws Malformed
// when the table or an entry lies outside the file or the table.
std::vector<CertificateEntry> ReadCertificateTable(Bytes exe, const PeImage& image);

// The headers and the section table; every section's raw data lies inside
// `exe`. Throws Malformed.
PeImage ReadPe(Bytes exe);

// The imports as "dll!function", the DLL in lower case, "dll!#N" for an
// import by ordinal N; sorted, each once. Throws Malformed.
std::vector<std::string> ReadImports(Bytes exe, const PeImage& image);

// What a .gnu_debuglink section holds: the debug file's name, NUL-padded to
// 4 bytes, then the CRC-32 of that file, little-endian.
struct DebugLink {
    std::string name;
    std::uint32_t crc = 0;
};

struct PeRules {
    std::optional<std::uint16_t> machine;  // MachineI386 or MachineAmd64
    bool gui = false;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> subsystemVersion;
    std::optional<std::uint32_t> timeStamp;
    bool noDebugSections = false;
    std::optional<DebugLink> debugLink;  // the name and CRC-32 it must hold
    bool checkSum = false;               // the header's CheckSum is the file's
    // True: an Authenticode signature, where the header says, at the end of
    // the file: one or more WIN_CERTIFICATE entries of revision 2.0 and type
    // PKCS#7 SignedData, the first a DER SEQUENCE that opens with the
    // signedData OID. False: no certificate table at all.
    std::optional<bool> signature;
};

// The PE signature, machine and optional-header magic (always checked
// against each other), then each rule that is set.
Report CheckPe(Bytes exe, const PeRules& rules);

// ---- imports

struct ImportRules {
    // Exactly these imports, from the list file named `expectedFrom`.
    std::optional<std::vector<std::string>> expected;
    std::string expectedFrom;
    // None of these "dll!function" (compared without regard to case), from
    // the list file named `deniedFrom`.
    std::vector<std::string> denied;
    std::string deniedFrom;
    // Imports only from these DLLs (compared without regard to case).
    std::optional<std::vector<std::string>> dlls;
};

// Reads the imports and checks them: `rules`, then always no API set
// (api-ms-win-*, ext-ms-win-*), no UCRT and no Visual C++ runtime, and at
// least one import. A difference from `expected` is one failure of several
// lines: a header, then "-listed" and "+imported" lines in sorted order.
Report CheckImports(Bytes exe, const ImportRules& rules);

// An import list: one "dll!function" a line; blank lines and lines starting
// with '#' are skipped, blanks and a '\r' around a line are dropped.
std::vector<std::string> ParseImportList(std::string_view text);

// A list of denied imports: the first field of each line, '#' starting a
// comment (tests/release/post-win7-imports.txt).
std::vector<std::string> ParseDeniedList(std::string_view text);

// ---- zip files

struct ZipEntry {
    std::string name;
    std::uint32_t localOffset = 0;
    std::uint16_t centralExtra = 0;  // extra field length in the central directory
    std::uint16_t localExtra = 0;    // and in the local header
};

// Walks the zip: the end of central directory record (found by scanning
// back, so a comment may follow it), every central directory entry and the
// local header it points to. Throws Malformed.
std::vector<ZipEntry> ReadZip(Bytes zip);

struct ZipRules {
    std::optional<std::vector<std::string>> entries;  // exactly these, in this order
};

// No extra field in any central entry or local header, and the entries.
Report CheckZip(Bytes zip, const ZipRules& rules);

// ---- text files

struct TextRules {
    bool crlf = false;  // every line ends in CR LF, the last one too
    bool bom = false;   // starts with EF BB BF
    bool utf8 = false;  // valid UTF-8
};

Report CheckText(Bytes text, const TextRules& rules);

// ---- the command line

// Runs `release-check ARGS...` (without the program's name): writes the
// results to `out`, the failures and usage errors to `err`. Returns 0 when
// every check passed, 1 when one failed or a file could not be read, 2 on a
// bad command line.
int RunCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace release_check
