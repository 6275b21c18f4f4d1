// Reading a PE image: its headers, its section table, its imports, its
// .gnu_debuglink, its checksum and its certificate table; and the checks of
// the exe's headers and signature.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iterator>

#include "release_check.h"
#include "release_check_bytes.h"

namespace release_check {

namespace {

// An exe keeps the offset of its "PE\0\0" signature at 0x3c of the DOS header;
// the COFF header follows the signature, the optional header the COFF header.
constexpr std::uint64_t LfanewAt = 0x3c;
// The bytes 50 45 00 00 read as a little-endian number, so 'P' (0x50) ends up in the lowest byte.
constexpr std::uint32_t PeSignature = 0x00004550;  // "PE\0\0"
// Added to e_lfanew and the 4 bytes of the signature, this gives the start of the optional header:
// with e_lfanew 0x40 that is 0x40 + 4 + 20 = 0x58.
constexpr std::uint64_t CoffHeaderSize = 20;
constexpr std::uint64_t SectionHeaderSize = 40;
// Needed to step over the symbol table to the string table behind it; 10 symbols take 180 bytes.
constexpr std::uint64_t SymbolSize = 18;

// An unknown machine is printed as its number instead of being refused, because this text goes
// into failure messages about just such values.
std::string MachineName(std::uint16_t machine) {
    switch (machine) {
    case MachineI386: return "i386 (0x14c)";
    case MachineAmd64: return "amd64 (0x8664)";
    default: return Hex(machine);
    }
}

std::string MagicName(std::uint16_t magic) {
    switch (magic) {
    case MagicPe32: return "PE32 (magic 0x10b)";
    case MagicPe32Plus: return "PE32+ (magic 0x20b)";
    default: return "magic " + Hex(magic);
    }
}

std::string SubsystemName(std::uint16_t subsystem) {
    switch (subsystem) {
    case 2: return "2 (Windows GUI)";
    case 3: return "3 (Windows console)";
    default: return std::to_string(subsystem);
    }
}

// The minor number is printed as it stands, without padding: major 4 and minor 10 give "4.10",
// which is another version than 4.1.
std::string Version(std::uint16_t major, std::uint16_t minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

// "1733000000 (2024-11-30 20:53:20 UTC)".
std::string TimeStamp(std::uint32_t stamp) {
    using namespace std::chrono;
    // The stamp counts seconds since 1970 as an unsigned number; sys_seconds is wider than 32
    // bits, so a stamp above 0x7FFFFFFF is still a date after 1970.
    const sys_seconds time{seconds{stamp}};
    // Splits the stamp into whole days and a rest: 1700000000 is 19675 days and 80000 seconds, and
    // 80000 seconds are 22:13:20.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    // The longest text, that of the stamp 4294967295, has 36 characters and its NUL, so nothing is
    // cut off.
    char text[64];
    std::snprintf(text, sizeof text, "%u (%04d-%02u-%02u %02d:%02d:%02d UTC)", stamp, static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

// A section name longer than 8 bytes is "/N" in the section table: N is the
// decimal offset of the real name in the COFF string table, which follows
// the symbol table (and is all that is left of it in a stripped exe).
std::string ResolveSectionName(const ByteView& file, const std::string& name, std::uint32_t symbolTable,
                               std::uint32_t symbolCount) {
    // An ordinary name, an empty one included, comes back as it is; from here on a wrong reference
    // throws Malformed.
    if (name.empty() || name[0] != '/')
        return name;
    const std::string digits = name.substr(1);
    // ReadPe passes at most 8 bytes, so at most 7 digits follow the slash and stoull below cannot
    // overflow. It would also take a sign or leading spaces, which this test keeps out.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw Malformed("the section name \"" + name + "\" is neither a name nor a /offset into the string table");
    // The offset counts from the start of the string table, its size field included.
    const std::uint64_t offset = std::stoull(digits);
    if (symbolTable == 0)
        throw Malformed("the section name \"" + name +
                        "\" refers to the string table, but the COFF header has none (PointerToSymbolTable 0)");
    // The product is taken in 64 bits: a huge NumberOfSymbols gives an offset past the end of the
    // file, which the next read refuses, instead of wrapping round to a place inside it.
    const std::uint64_t table = symbolTable + std::uint64_t{symbolCount} * SymbolSize;
    // The size counts its own 4 bytes, so a table without names says 4 and anything less is
    // malformed.
    const std::uint32_t tableSize = file.U32(table, "the size of the COFF string table");
    if (tableSize < 4 || !file.Has(table, tableSize))
        throw Malformed("the COFF string table at offset " + Hex(table) + " claims " + std::to_string(tableSize) +
                        " bytes; the file has " + std::to_string(file.Size()));
    // Offsets 0 to 3 would point into the size field; the first name in the table is therefore
    // "/4".
    if (offset < 4 || offset >= tableSize)
        throw Malformed("the section name \"" + name + "\" points outside the string table (" +
                        std::to_string(tableSize) + " bytes)");
    // The search for the NUL stops at the end of the table, so an unterminated last name is an
    // error and does not pick up the bytes that follow the table.
    return file.CString(table + offset, table + tableSize, "the long section name " + name);
}

// Where the bytes of `rva` lie in the file: their offset, and the end of the
// raw data of the section that holds them.
struct Place {
    // Both are file offsets; `end` is one past the last byte and serves as the limit when a string
    // is read from `at`.
    std::uint64_t at, end;
};

// Takes the first section whose raw data holds the address. With a section at RVA 0x1000 and 0x200
// bytes of data at offset 0x200, RVA 0x103C gives offset 0x23C and end 0x400. An address in the
// part of a section that exists in memory but not in the file throws.
Place PlaceOfRva(const PeImage& image, std::uint64_t rva, const std::string& what) {
    for (const PeSection& section : image.sections)
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize)
            return {section.rawOffset + (rva - section.virtualAddress),
                    std::uint64_t{section.rawOffset} + section.rawSize};
    throw Malformed(what + " at RVA " + Hex(rva) + " lies in no section's data in the file");
}

// The bytes of a section that belong to it: its raw data, cut to its virtual
// size where that is smaller (the rest is padding to the file alignment).
Bytes SectionBytes(Bytes exe, const PeSection& section) {
    // A virtual size of 0 says nothing about the length, so the raw size then stands. A 24-byte
    // .gnu_debuglink stored in 0x200 bytes is cut to 24.
    std::uint32_t size = section.rawSize;
    if (section.virtualSize != 0)
        size = std::min(size, section.virtualSize);
    return ByteView(exe).Range(section.rawOffset, size, "the section " + section.name);
}

// The section holds a NUL-terminated name, padding up to a multiple of 4, and the CRC-32. All
// reads go through a view of this section alone, so a short section throws Malformed even if more
// of the file follows.
DebugLink ReadDebugLink(Bytes exe, const PeSection& section) {
    const ByteView data(SectionBytes(exe, section), "the section " + section.name);
    DebugLink link;
    link.name = data.CString(0, data.Size(), "the file name in .gnu_debuglink");
    // Rounds the name and its NUL up to a multiple of 4: 19 characters give 20, and 8 characters
    // give 12, not 8, because the NUL needs room too.
    const std::uint64_t crcAt = (link.name.size() + 1 + 3) / 4 * 4;
    // Starts just after the NUL and also stops at the end of the data, which leaves a section cut
    // inside its padding to the CRC read below and its message.
    for (std::uint64_t at = link.name.size() + 1; at < crcAt && at < data.Size(); ++at)
        if (data.U8(at, "the padding in .gnu_debuglink") != 0)
            throw Malformed("the file name in .gnu_debuglink is padded with " + Hex(data.U8(at, "")) +
                            " at byte " + std::to_string(at) + ", expected NUL bytes up to a multiple of 4");
    link.crc = data.U32(crcAt, "the CRC-32 in .gnu_debuglink");
    return link;
}

// ---- the certificate table

// The OID of PKCS#7 signedData, 1.2.840.113549.1.7.2, as DER writes it: tag,
// length, value.
constexpr std::uint8_t SignedDataOid[] = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};

std::string CertificateTypeName(std::uint16_t type) {
    switch (type) {
    case 0x0001: return "0x1 (X.509)";
    case CertificateTypePkcsSignedData: return "0x2 (PKCS#7 SignedData)";
    default: return Hex(type);
    }
}

// The bytes of the first entry, after its header: a DER SEQUENCE (tag 0x30,
// then a length of one byte below 0x80, or 0x81 to 0x84 and that many bytes
// of length) that fits in the entry and opens with the signedData OID.
std::optional<std::string> SignedDataFault(const ByteView& file, const CertificateEntry& entry) {
    // The signature starts 8 bytes into the entry, after the length, revision and type. A fault
    // comes back as text instead of being thrown, so the caller can list it beside its other
    // findings.
    const std::string where = "the signature at offset " + Hex(entry.at + 8);
    // ReadCertificateTable has refused entries shorter than 8 bytes, so the subtraction cannot
    // wrap.
    const ByteView der(file.Range(entry.at + 8, entry.length - 8, "the first WIN_CERTIFICATE"),
                       "the first WIN_CERTIFICATE's signature");
    // The size is tested first, since both the tag here and the length byte below need to be
    // there.
    if (der.Size() < 2 || der.U8(0, "") != 0x30)
        return where + " is not a DER SEQUENCE (it opens with " +
               (der.Size() == 0 ? std::string("nothing") : Hex(der.U8(0, ""))) + "), expected PKCS#7 SignedData";
    // A value below 0x80 is the length itself, and the DER header is then these two bytes.
    std::uint64_t length = der.U8(1, "");
    std::uint64_t header = 2;
    if (length >= 0x80) {
        // The low 7 bits count the length bytes that follow: 0x82 0x00 0x10 means two of them, a
        // length of 16 and a header of 4 bytes. 0x80 counts none and is refused.
        const std::uint64_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || !der.Has(2, bytes))
            return where + " has a DER length of " + std::to_string(bytes) + " bytes, expected 1 to 4 that it holds";
        length = 0;
        // The length bytes come with the highest first; at most four are read, so 64 bits hold any
        // result.
        for (std::uint64_t i = 0; i < bytes; ++i)
            length = length << 8 | der.U8(2 + i, "");
        header += bytes;
    }
    // The SEQUENCE may be shorter than what the entry holds, since padding can follow it, but not
    // longer. The header has been shown to fit, so the subtraction does not wrap.
    if (length > der.Size() - header)
        return where + " claims " + std::to_string(length) + " bytes after its " + std::to_string(header) +
               "-byte DER header; the WIN_CERTIFICATE holds " + std::to_string(der.Size() - header);
    // The length test comes first and short-circuits: a SEQUENCE too small for the 11 bytes of the
    // OID is reported here, without asking for a range that may not exist.
    if (length < sizeof SignedDataOid ||
        !std::equal(std::begin(SignedDataOid), std::end(SignedDataOid), der.Range(header, sizeof SignedDataOid, "").begin()))
        return where + " does not open with the signedData OID 1.2.840.113549.1.7.2: not PKCS#7 SignedData";
    return std::nullopt;
}

// Where the header says the signature is, and what is there.
void CheckSignature(Bytes exe, const PeImage& image, const std::vector<CertificateEntry>& entries,
                    std::vector<std::string>& failures) {
    // Expects `image` and `entries` to come from this same exe. Apart from a missing table, which
    // leaves nothing to look at, a finding does not stop the checks after it.
    const ByteView file(exe);
    if (entries.empty()) {
        failures.push_back("has no certificate table (data directory 4 is empty), expected an Authenticode signature");
        return;
    }
    const std::uint64_t at = image.certificateOffset;
    const std::uint64_t end = at + image.certificateSize;
    if (at % 8 != 0)
        failures.push_back("the certificate table starts at offset " + Hex(at) + ", expected a multiple of 8");
    // ReadCertificateTable has already thrown for a table past the end of the file, so `end` is at
    // most the file's size and the difference is not negative.
    if (end != file.Size())
        failures.push_back("the certificate table ends at offset " + Hex(end) + ", " +
                           std::to_string(file.Size() - end) + " bytes before the end of the file; expected it last");
    // Compares with the end of each section's data, so a table lying before a section is reported
    // as well. Sections without raw data are skipped, as their offset means nothing.
    for (const PeSection& section : image.sections)
        if (section.rawSize != 0 && at < std::uint64_t{section.rawOffset} + section.rawSize) {
            failures.push_back("the certificate table at offset " + Hex(at) + " lies inside the section " +
                               section.name + "'s data (up to offset " +
                               Hex(std::uint64_t{section.rawOffset} + section.rawSize) + ")");
            // One overlap is enough; otherwise one misplaced table would be reported once per
            // section.
            break;
        }
    // Revision and type are checked for each entry, while the signature's bytes are looked at
    // below in the first entry alone.
    for (const CertificateEntry& entry : entries) {
        if (entry.revision != CertificateRevision2)
            failures.push_back("the WIN_CERTIFICATE at offset " + Hex(entry.at) + " is of revision " +
                               Hex(entry.revision) + ", expected 0x200 (2.0)");
        if (entry.type != CertificateTypePkcsSignedData)
            failures.push_back("the WIN_CERTIFICATE at offset " + Hex(entry.at) + " is of type " +
                               CertificateTypeName(entry.type) + ", expected " +
                               CertificateTypeName(CertificateTypePkcsSignedData));
    }
    if (const auto fault = SignedDataFault(file, entries.front()))
        failures.push_back(*fault);
}

// "PE32 i386 GUI, subsystem 4.0, time stamp N (date), ...": what the exe is,
// in the words of objdump -p and file.
std::string Summary(const PeImage& image, int debugSections, const std::optional<DebugLink>& link) {
    // ReadPe lets no magic through but these two, so whatever is not PE32+ is PE32.
    std::string kind = image.magic == MagicPe32Plus ? "PE32+" : "PE32";
    // An unknown machine or subsystem is shown as a number, because an exe can pass when no rule
    // asks about them.
    kind += image.machine == MachineI386    ? " i386"
            : image.machine == MachineAmd64 ? " amd64"
                                            : " machine " + Hex(image.machine);
    kind += image.subsystem == SubsystemWindowsGui ? " GUI"
            : image.subsystem == 3                 ? " console"
                                                   : " subsystem " + std::to_string(image.subsystem);
    return kind + ", subsystem " + Version(image.subsystemMajor, image.subsystemMinor) + ", time stamp " +
           TimeStamp(image.timeStamp) + ", " + std::to_string(image.sections.size()) + " sections, " +
           (debugSections == 0 ? std::string("no") : std::to_string(debugSections)) + " .debug_ sections, " +
           (link ? "debug link " + link->name + " (CRC-32 " + Hex(link->crc) + ")" : std::string("no debug link")) +
           ", checksum " + Hex(image.checkSum) + ", " +
           (image.certificateSize == 0 ? std::string("no certificate table")
                                       : "a certificate table of " + std::to_string(image.certificateSize) +
                                             " bytes at offset " + Hex(image.certificateOffset));
}

}  // namespace

// Gathers the facts and judges none of them against the rules; Malformed is thrown where the
// headers contradict themselves or the file ends too early. The other readers rely on what is
// proved here, above all that each section's raw data lies inside the file.
PeImage ReadPe(Bytes exe) {
    const ByteView file(exe);
    // 'M' is 0x4D and 'Z' 0x5A, read as a little-endian pair.
    if (file.U16(0, "the DOS header") != 0x5A4D)
        throw Malformed("no \"MZ\" at offset 0: not an exe");
    const std::uint32_t pe = file.U32(LfanewAt, "e_lfanew, the offset of the PE header");
    // `pe` can be any 32-bit number; an offset such as 0xFFFFFFF0 is refused by this read as past
    // the end.
    const std::uint32_t signature = file.U32(pe, "the PE signature at e_lfanew");
    if (signature != PeSignature)
        throw Malformed("found " + Hex(signature) + " at e_lfanew (" + Hex(pe) +
                        "), expected the PE signature \"PE\\0\\0\" (0x4550)");
    PeImage image;
    // Widened before the addition, so the header offsets derived from it cannot wrap at 32 bits.
    const std::uint64_t coff = std::uint64_t{pe} + 4;
    image.machine = file.U16(coff, "the COFF header's Machine");
    const std::uint16_t sectionCount = file.U16(coff + 2, "the COFF header's NumberOfSections");
    image.timeStamp = file.U32(coff + 4, "the COFF header's TimeDateStamp");
    // These two are needed just to find the string table for long section names and are not kept
    // in the image.
    const std::uint32_t symbolTable = file.U32(coff + 8, "the COFF header's PointerToSymbolTable");
    const std::uint32_t symbolCount = file.U32(coff + 12, "the COFF header's NumberOfSymbols");
    const std::uint16_t optionalSize = file.U16(coff + 16, "the COFF header's SizeOfOptionalHeader");

    const std::uint64_t optional = coff + CoffHeaderSize;
    image.magic = file.U16(optional, "the optional header's Magic");
    if (image.magic != MagicPe32 && image.magic != MagicPe32Plus)
        throw Malformed("the optional header's magic is " + Hex(image.magic) +
                        ", expected 0x10b (PE32) or 0x20b (PE32+)");
    const bool plus = image.magic == MagicPe32Plus;
    // PE32+ stores four stack and heap sizes in 8 bytes instead of 4, which moves the directories
    // 16 bytes further.
    const std::uint64_t directories = plus ? 112 : 96;  // past NumberOfRvaAndSizes
    if (optionalSize < directories)
        throw Malformed("the optional header is " + std::to_string(optionalSize) + " bytes, too short for " +
                        MagicName(image.magic) + " (at least " + std::to_string(directories) + ")");
    // Proves the whole header at its stated size, so the field reads below and the directories
    // that pass the size tests lie inside the file.
    file.Range(optional, optionalSize, "the optional header");
    // The version, Subsystem and CheckSum fields have the same offsets in PE32 and PE32+, so
    // `plus` plays no part in them.
    image.subsystemMajor = file.U16(optional + 48, "MajorSubsystemVersion");
    image.subsystemMinor = file.U16(optional + 50, "MinorSubsystemVersion");
    image.subsystem = file.U16(optional + 68, "Subsystem");
    // The count is the last field before the directories: offset 92 in PE32, 108 in PE32+.
    const std::uint32_t directoryCount = file.U32(optional + directories - 4, "NumberOfRvaAndSizes");
    image.checkSum = file.U32(optional + 64, "CheckSum");
    // The import directory is the second data directory, the certificate
    // table the fifth.
    if (directoryCount >= 2 && directories + 16 <= optionalSize)
        image.importRva = file.U32(optional + directories + 8, "the import directory's RVA");
    // Both the count and the header's size must cover the entry (5 entries of 8 bytes are 40); if
    // either does not, the fields keep their defaults.
    if (directoryCount >= 5 && directories + 40 <= optionalSize) {
        // Unlike the other directories, this one holds a file offset and not an RVA, so it is used
        // without PlaceOfRva.
        image.certificateOffset = file.U32(optional + directories + 32, "the certificate table's offset");
        image.certificateSize = file.U32(optional + directories + 36, "the certificate table's size");
    }

    // The section table follows the optional header at its stated size, which may be larger than
    // the fields read above.
    const std::uint64_t table = optional + optionalSize;
    // Checked as a whole before the loop: 65535 sections would need 2621400 bytes, and a table
    // that does not fit fails here with one message.
    file.Range(table, sectionCount * SectionHeaderSize, "the section table");
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t header = table + i * SectionHeaderSize;
        const Bytes rawName = file.Range(header, 8, "a section name");
        PeSection section;
        // A name of exactly 8 bytes has no NUL; find then returns the end and all 8 are kept, as
        // for ".debug_s".
        const std::string shortName(rawName.begin(), std::find(rawName.begin(), rawName.end(), std::uint8_t{0}));
        // Resolved at once, because the messages below and the comparisons in CheckPe need the
        // real name: ".debug_info" stands in the table as something like "/4".
        section.name = ResolveSectionName(file, shortName, symbolTable, symbolCount);
        section.virtualSize = file.U32(header + 8, "VirtualSize");
        section.virtualAddress = file.U32(header + 12, "VirtualAddress");
        section.rawSize = file.U32(header + 16, "SizeOfRawData");
        section.rawOffset = file.U32(header + 20, "PointerToRawData");
        // A section without raw data, such as one for zeroed variables, may carry any offset, so
        // it is not checked.
        if (section.rawSize != 0 && !file.Has(section.rawOffset, section.rawSize))
            throw Malformed("the section " + section.name + "'s data (" + std::to_string(section.rawSize) +
                            " bytes at offset " + Hex(section.rawOffset) + ") lies past the end of the file (" +
                            std::to_string(file.Size()) + " bytes)");
        image.sections.push_back(std::move(section));
    }
    return image;
}

std::uint64_t CheckSumOffset(Bytes exe) {
    const ByteView file(exe);
    // 64 is CheckSum's offset in PE32 and PE32+ alike; with e_lfanew 0x40 the result is 0x98.
    const std::uint64_t at = std::uint64_t{file.U32(LfanewAt, "e_lfanew, the offset of the PE header")} + 4 +
                             CoffHeaderSize + 64;
    file.Range(at, 4, "the optional header's CheckSum");
    return at;
}

// Adds the file up as little-endian 16-bit words, folding each carry back in, then adds the file's
// length. It needs no valid headers and accepts an empty file, whose sum is 0.
std::uint32_t PeCheckSum(Bytes exe, std::uint64_t checkSumAt) {
    std::uint64_t sum = 0;
    for (std::uint64_t at = 0; at < exe.size(); at += 2) {
        std::uint64_t word = exe[at];
        // An odd last byte is taken as a word with a high byte of 0.
        if (at + 1 < exe.size())
            word |= std::uint64_t{exe[at + 1]} << 8;
        // The stored checksum counts as 0, so the result is the same before and after it is
        // written. With the field at 0x98, the words at 0x98 and 0x9A drop out.
        if (at >= checkSumAt && at < checkSumAt + 4)
            word = 0;
        sum += word;
        // One fold per step is enough: two values up to 0xFFFF add up to at most 0x1FFFE, which
        // folds to 0xFFFF.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // The length goes on after the last fold and is not folded itself, so the result can exceed 16
    // bits.
    return static_cast<std::uint32_t>(sum + exe.size());
}

// Returns the entries in file order, or none when the directory is empty. A table that cannot be
// walked throws; whether a table is wanted, and what its entries should hold, is left to CheckPe
// and CheckSignature.
std::vector<CertificateEntry> ReadCertificateTable(Bytes exe, const PeImage& image) {
    std::vector<CertificateEntry> entries;
    if (image.certificateOffset == 0 && image.certificateSize == 0)
        return entries;
    const ByteView file(exe);
    const std::string table = "the certificate table (data directory 4)";
    if (image.certificateOffset == 0 || image.certificateSize == 0)
        throw Malformed(table + " names " + std::to_string(image.certificateSize) + " bytes at offset " +
                        Hex(image.certificateOffset) + ": one is 0 and the other not");
    // Puts the whole table inside the file, so the loop has to compare with `end` alone.
    file.Range(image.certificateOffset, image.certificateSize, table);
    const std::uint64_t end = std::uint64_t{image.certificateOffset} + image.certificateSize;
    for (std::uint64_t at = image.certificateOffset; at < end;) {
        if (end - at < 8)
            throw Malformed(table + " has " + std::to_string(end - at) + " bytes left at offset " + Hex(at) +
                            ", too few for a WIN_CERTIFICATE header (8)");
        CertificateEntry entry;
        entry.at = at;
        entry.length = file.U32(at, "a WIN_CERTIFICATE's length");
        entry.revision = file.U16(at + 4, "a WIN_CERTIFICATE's revision");
        entry.type = file.U16(at + 6, "a WIN_CERTIFICATE's type");
        // The lower limit also keeps the loop moving: an entry of length 0 would leave `at` where
        // it is for ever.
        if (entry.length < 8 || entry.length > end - at)
            throw Malformed("the WIN_CERTIFICATE at offset " + Hex(at) + " claims " + std::to_string(entry.length) +
                            " bytes; " + table + " holds " + std::to_string(end - at) + " from there");
        entries.push_back(entry);
        // The next entry starts at the next multiple of 8 from here: a length of 28 steps 32
        // bytes. If the padding of the last entry is left out, `at` passes `end` and the loop
        // stops.
        at += (std::uint64_t{entry.length} + 7) / 8 * 8;
    }
    return entries;
}

// Walks the descriptors and, for each DLL, its table of imports, and returns "dll!name" or
// "dll!#ordinal" strings. `image` must come from ReadPe on the same bytes, since the section
// offsets are taken from it.
std::vector<std::string> ReadImports(Bytes exe, const PeImage& image) {
    const ByteView file(exe);
    std::vector<std::string> imports;
    if (image.importRva == 0)
        return imports;
    const bool plus = image.magic == MagicPe32Plus;
    const std::uint64_t thunkSize = plus ? 8 : 4;
    // The top bit of an entry marks an import by ordinal: bit 63 in PE32+, bit 31 in PE32.
    const std::uint64_t ordinalFlag = plus ? 0x8000000000000000u : 0x80000000u;
    // One 20-byte descriptor per DLL, up to one of zeros.
    for (std::uint64_t descriptor = image.importRva;; descriptor += 20) {
        // Looked up anew at each step, so a directory without its zero descriptor ends in
        // Malformed once it leaves the section data.
        const Place place = PlaceOfRva(image, descriptor, "an import descriptor");
        const std::uint32_t lookup = file.U32(place.at, "an import descriptor's OriginalFirstThunk");
        const std::uint32_t nameRva = file.U32(place.at + 12, "an import descriptor's Name");
        const std::uint32_t address = file.U32(place.at + 16, "an import descriptor's FirstThunk");
        // All three must be 0 to end the list; a lookup table RVA of 0 alone is valid and handled
        // below.
        if (lookup == 0 && nameRva == 0 && address == 0)
            break;
        const Place namePlace = PlaceOfRva(image, nameRva, "the name of an imported DLL");
        std::string dll = file.CString(namePlace.at, namePlace.end, "the name of an imported DLL");
        // Lower case makes "KERNEL32.dll" and "kernel32.dll" one DLL in the sorted list. The step
        // through unsigned char is needed because tolower is undefined for negative values.
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        // The lookup table names the imports; an old linker leaves it out and
        // only the address table, identical on disk, holds them.
        const std::uint64_t thunks = lookup != 0 ? lookup : address;
        for (std::uint64_t thunk = thunks;; thunk += thunkSize) {
            // As with the descriptors, each entry is placed on its own, so a table without a
            // closing 0 throws at the section's end.
            const Place thunkPlace = PlaceOfRva(image, thunk, "the import lookup table of " + dll);
            const std::uint64_t entry = plus ? file.U64(thunkPlace.at, "an import of " + dll)
                                             : file.U32(thunkPlace.at, "an import of " + dll);
            if (entry == 0)
                break;
            if (entry & ordinalFlag) {
                // The ordinal is the low 16 bits: 0x80000011 becomes "#17".
                imports.push_back(dll + "!#" + std::to_string(entry & 0xFFFF));
                continue;
            }
            // A hint (2 bytes), then the name.
            const Place hint = PlaceOfRva(image, entry & 0x7FFFFFFF, "the name of an import of " + dll);
            // Function names keep their case, unlike DLL names, because Windows matches them
            // exactly.
            imports.push_back(dll + "!" + file.CString(hint.at + 2, hint.end, "the name of an import of " + dll));
        }
    }
    // Sorting makes the result independent of the linker's order and brings equal entries
    // together, which unique needs to remove them.
    std::sort(imports.begin(), imports.end());
    imports.erase(std::unique(imports.begin(), imports.end()), imports.end());
    return imports;
}

// Applies the rules that are set and collects all the failures it can, so one run shows them
// together. Malformed from any reader is caught here and becomes one more failure.
Report CheckPe(Bytes exe, const PeRules& rules) {
    Report report;
    const auto fail = [&report](std::string failure) { report.failures.push_back(std::move(failure)); };
    try {
        const PeImage image = ReadPe(exe);
        // 0 stands for a machine whose format is not known here; the comparison below is then
        // skipped.
        const std::uint16_t magicOfMachine = image.machine == MachineI386    ? MagicPe32
                                             : image.machine == MachineAmd64 ? MagicPe32Plus
                                                                             : 0;
        // Checked without being asked for, since a magic that does not fit the machine is a
        // contradiction inside the exe itself.
        if (magicOfMachine != 0 && image.magic != magicOfMachine)
            fail("a " + MagicName(image.magic) + " optional header with the machine " + MachineName(image.machine) +
                 ", expected " + MagicName(magicOfMachine));
        if (rules.machine && image.machine != *rules.machine)
            fail("machine " + MachineName(image.machine) + ", expected " + MachineName(*rules.machine));
        if (rules.gui && image.subsystem != SubsystemWindowsGui)
            fail("subsystem " + SubsystemName(image.subsystem) + ", expected " + SubsystemName(SubsystemWindowsGui));
        if (rules.subsystemVersion &&
            (image.subsystemMajor != rules.subsystemVersion->first ||
             image.subsystemMinor != rules.subsystemVersion->second))
            fail("subsystem version " + Version(image.subsystemMajor, image.subsystemMinor) + ", expected " +
                 Version(rules.subsystemVersion->first, rules.subsystemVersion->second));
        if (rules.timeStamp && image.timeStamp != *rules.timeStamp)
            fail("time stamp " + TimeStamp(image.timeStamp) + " in the COFF header, expected " +
                 TimeStamp(*rules.timeStamp));

        int debugSections = 0;
        // All links are collected, so that two can be told from one. The pointers stay valid
        // because `image` is const and its sections do not move.
        std::vector<const PeSection*> links;
        for (const PeSection& section : image.sections) {
            if (section.name.starts_with(".debug_")) {
                ++debugSections;
                if (rules.noDebugSections)
                    fail("has the section " + section.name + ", expected no .debug_ sections");
            }
            if (section.name == ".gnu_debuglink")
                links.push_back(&section);
        }
        // A debug link that is there is read, asked for or not: a broken one
        // is a broken exe.
        std::optional<DebugLink> link;
        // With none or several there is no single link to read, and `link` stays empty.
        if (links.size() == 1)
            link = ReadDebugLink(exe, *links[0]);
        if (rules.debugLink) {
            const DebugLink& expected = *rules.debugLink;
            // The chain reports at most one fault of the link, and its first branch makes sure
            // that `link` is set before the others use it.
            if (links.size() != 1)
                fail(std::to_string(links.size()) + " .gnu_debuglink sections, expected one naming " + expected.name);
            else if (link->name != expected.name)
                fail(".gnu_debuglink names \"" + link->name + "\", expected \"" + expected.name + "\"");
            else if (link->crc != expected.crc)
                fail(".gnu_debuglink holds the CRC-32 " + Hex(link->crc) + ", expected " + Hex(expected.crc) +
                     ", that of " + expected.name);
        }
        if (rules.checkSum) {
            // PeCheckSum skips the stored field, so the sum can be compared with it directly.
            const std::uint32_t sum = PeCheckSum(exe, CheckSumOffset(exe));
            if (sum != image.checkSum)
                fail("the optional header's CheckSum is " + Hex(image.checkSum) + ", expected " + Hex(sum) +
                     ", the file's");
        }
        // A certificate table that is there is read, asked for or not.
        const std::vector<CertificateEntry> certificates = ReadCertificateTable(exe, image);
        // Compared with false and true outright: a rule left unset matches neither, and the table
        // is then read but not judged.
        if (rules.signature == false && !certificates.empty())
            fail("has a certificate table (" + std::to_string(image.certificateSize) + " bytes at offset " +
                 Hex(image.certificateOffset) + "), expected none: an unsigned exe");
        if (rules.signature == true)
            CheckSignature(exe, image, certificates, report.failures);
        // A report with failures has no summary.
        if (!report.Passed())
            return report;
        report.summary = Summary(image, debugSections, link);
    } catch (const Malformed& fault) {
        // Failures found before the throw stay in the report; the checks after it are not run.
        fail(fault.what());
    }
    return report;
}

}  // namespace release_check
