// release-check on exes, zips and texts assembled here in memory: a good one
// passes, each fault the release must not have fails on its own with a
// message saying what was found, and a broken file is a failure, never a read
// past its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "release_check.h"
#include "release_check_bytes.h"

namespace {

using namespace release_check;

using Blob = std::vector<std::uint8_t>;

// Little-endian, as PE and zip files store numbers: 0x010B becomes 0B 01. at() throws on an offset
// outside the blob, so a wrong offset in a test shows up as an exception and not as damaged
// memory.
void Put16(Blob& blob, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 2; ++i)
        blob.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Takes 64 bits and writes the low 32, so sizes and offsets can be passed without a cast.
void Put32(Blob& blob, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        blob.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put64(Blob& blob, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i)
        blob.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Adds the characters alone; a caller that needs a terminating NUL pushes it itself.
void Append(Blob& blob, std::string_view text) { blob.insert(blob.end(), text.begin(), text.end()); }

// Rounds the size up and fills with zeros: 19 bytes aligned to 4 become 20, and a size that
// already fits stays as it is.
void Align(Blob& blob, std::size_t alignment) { blob.resize((blob.size() + alignment - 1) / alignment * alignment); }

// A string literal passed here ends at its first NUL; text that holds one needs a string_view with
// an explicit length.
Blob BlobOf(std::string_view text) { return Blob(text.begin(), text.end()); }

// An empty list gives "", so comparing with "" checks that there are no failures and prints them
// all if there are.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// ---- a PE image, assembled

struct ImportedDll {
    std::string name;
    // Imports by name come first in the DLL's tables, the ordinals after them.
    std::vector<std::string> functions;
    std::vector<std::uint16_t> ordinals;
};

// BuildPe pads the data to the file alignment but records its real length as the virtual size.
struct Section {
    std::string name;  // longer than 8 bytes: kept in the string table
    Blob data;
};

// The debug file the exe names, and its CRC-32.
const Blob& DebugFile() {
    // Built once and returned by reference. The text itself does not matter, as long as the link
    // in the exe and the rule take their CRC-32 from the same bytes.
    static const Blob file = BlobOf("the debug information of QuilloLLK.exe");
    return file;
}

// A .gnu_debuglink section's bytes: the name, NUL-padded to 4, the CRC-32.
Blob DebugLinkBytes(std::string_view name, std::uint32_t crc) {
    Blob data = BlobOf(name);
    // The NUL goes on before the padding, so a name whose length is a multiple of 4 still gets
    // one: "ab.debug" has 8 characters, and its CRC-32 lands at offset 12.
    data.push_back(0);
    Align(data, 4);
    data.resize(data.size() + 4);
    Put32(data, data.size() - 4, crc);
    return data;
}

// The defaults describe an exe that StrictRules accepts, so a test changes just the field it is
// about and expects exactly the failure that follows from it.
struct PeShape {
    bool plus = false;  // a PE32+ optional header
    std::uint16_t machine = MachineI386;
    std::uint16_t subsystem = SubsystemWindowsGui;
    std::uint16_t major = 4, minor = 0;
    std::uint32_t timeStamp = 1700000000;
    // Two DLLs, three imports by name and one by ordinal. The upper-case KERNEL32 comes back from
    // ReadImports in lower case.
    std::vector<ImportedDll> imports = {{"KERNEL32.dll", {"GetLastError", "ExitProcess"}, {}},
                                        {"comctl32.dll", {"InitCommonControlsEx"}, {17}}};
    std::vector<Section> sections;  // after .idata, before .gnu_debuglink
    // 19 characters and a NUL make 20 bytes, which need no padding; with the CRC-32 the section
    // has 24.
    std::optional<Blob> debugLink = DebugLinkBytes("QuilloLLK.exe.debug", Crc32(DebugFile()));
    std::optional<Blob> certificates;  // the certificate table, last in the file
};

// The start of a PKCS#7 SignedData as DER writes it: a SEQUENCE (a two-byte
// length) holding the signedData OID, then a few bytes standing in for the
// rest.
Blob SignedData() {
    // 0x82 announces two length bytes, 0x00 0x10: 16 bytes follow, the 11 of the OID and the 5
    // added below. The whole is 20 bytes long.
    Blob der = {0x30, 0x82, 0x00, 0x10, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
    der.insert(der.end(), {0xA0, 0x03, 0x02, 0x01, 0x01});
    return der;
}

// One WIN_CERTIFICATE: its length (header included), revision and type, the
// signature, padded to 8 bytes.
Blob WinCertificate(const Blob& signature = SignedData(), std::uint16_t revision = CertificateRevision2,
                    std::uint16_t type = CertificateTypePkcsSignedData) {
    // The header starts as 8 zero bytes and is filled in before the signature is added.
    Blob entry(8);
    // The length leaves out the padding: with the default signature it is 8 + 20 = 28, while the
    // entry takes up 32 bytes after Align.
    Put32(entry, 0, 8 + signature.size());
    Put16(entry, 4, revision);
    Put16(entry, 6, type);
    entry.insert(entry.end(), signature.begin(), signature.end());
    Align(entry, 8);
    return entry;
}

// Takes the shape by value, so Signed(Pe64()) gives a signed 64-bit exe and the caller's shape is
// left alone.
PeShape Signed(PeShape shape = {}) {
    shape.certificates = WinCertificate();
    return shape;
}

PeShape Pe64() {
    PeShape shape;
    // Format and machine change together; with one of them alone, CheckPe reports that the magic
    // does not fit the machine.
    shape.plus = true;
    shape.machine = MachineAmd64;
    return shape;
}

// Where the builder puts things: the PE header at 0x40, the sections from
// RVA 0x1000 on, 0x1000 apart, .idata first.
constexpr std::size_t PeAt = 0x40;
// 0x44, after the four bytes of the PE signature.
constexpr std::size_t CoffAt = PeAt + 4;
// 0x58. The tests write into header fields at offsets from here, the same fields that ReadPe finds
// by way of e_lfanew.
constexpr std::size_t OptionalAt = CoffAt + 20;
constexpr std::uint32_t ImportRva = 0x1000;
// The headers of the exes built here with two sections fit in one such block, so .idata's data
// starts at file offset 0x200. Several tests write to 0x200 and rely on that.
constexpr std::size_t FileAlignment = 0x200;

// The fixed fields and 16 data directories of 8 bytes: 96 + 128 = 224, or 112 + 128 = 240 for
// PE32+.
std::size_t OptionalSize(bool plus) { return plus ? 240 : 224; }
std::size_t DirectoriesAt(bool plus) { return OptionalAt + (plus ? 112 : 96); }
// For a 32-bit exe the first header is at 0x58 + 224 = 0x138, and each further one 40 bytes on.
std::size_t SectionHeaderAt(bool plus, std::size_t i) { return OptionalAt + OptionalSize(plus) + 40 * i; }

// The import directory at `base`: the descriptors, then for each DLL its
// lookup table, address table, name and hint/name entries.
Blob ImportSection(const std::vector<ImportedDll>& dlls, bool plus, std::uint32_t base) {
    // Everything is placed by its offset in `data`; adding `base` turns such an offset into the
    // RVA that the image stores.
    const std::size_t thunk = plus ? 8 : 4;
    // One descriptor more than there are DLLs: the last stays zero and ends the directory.
    Blob data((dlls.size() + 1) * 20);
    for (std::size_t d = 0; d < dlls.size(); ++d) {
        const ImportedDll& dll = dlls[d];
        const std::size_t count = dll.functions.size() + dll.ordinals.size();
        const std::size_t lookup = data.size();
        // Each table has one entry more than there are imports, again left zero as its end. For
        // the first of two DLLs with two imports in PE32, the lookup table is at 60 and the
        // address table at 72.
        const std::size_t address = lookup + (count + 1) * thunk;
        // resize fills with zeros, which is what makes the closing entries of both tables.
        data.resize(address + (count + 1) * thunk);
        const std::size_t name = data.size();
        Append(data, dll.name);
        data.push_back(0);
        Align(data, 2);
        std::vector<std::uint64_t> entries;
        for (const std::string& function : dll.functions) {
            // Taken before the hint is added, because an entry points at the hint and not at the
            // name behind it.
            entries.push_back(base + data.size());
            data.resize(data.size() + 2);  // the hint
            Append(data, function);
            data.push_back(0);
            Align(data, 2);
        }
        // The top bit marks an ordinal, just as ReadImports tests it; 17 becomes 0x80000011 in
        // PE32.
        for (const std::uint16_t ordinal : dll.ordinals)
            entries.push_back((plus ? 0x8000000000000000u : 0x80000000u) | ordinal);
        // Both tables get the same entries, as in a file on disk. A test can therefore clear the
        // RVA of the lookup table and still find the imports through the address table.
        for (std::size_t i = 0; i < entries.size(); ++i)
            for (const std::size_t table : {lookup, address})
                plus ? Put64(data, table + i * thunk, entries[i]) : Put32(data, table + i * thunk, entries[i]);
        // The descriptor's fields are at 0, 12 and 16; the two between them stay zero, and
        // ReadImports does not look at them.
        Put32(data, d * 20, base + lookup);
        Put32(data, d * 20 + 12, base + name);
        Put32(data, d * 20 + 16, base + address);
    }
    return data;
}

// Lays the file out in order: headers, section data, string table, certificate table. Offsets are
// written as soon as a part's place is known, and the checksum comes last because it covers all
// the rest.
Blob BuildPe(const PeShape& shape) {
    // .idata has to be first: ImportSection has computed its RVAs for ImportRva, which is where
    // the first section goes.
    std::vector<Section> sections = {{".idata", ImportSection(shape.imports, shape.plus, ImportRva)}};
    sections.insert(sections.end(), shape.sections.begin(), shape.sections.end());
    if (shape.debugLink)
        sections.push_back({".gnu_debuglink", *shape.debugLink});

    // Room for all the section headers, whose number must be settled by now; the sections' data is
    // appended behind them.
    Blob image(SectionHeaderAt(shape.plus, sections.size()));
    Align(image, FileAlignment);
    // Noted here because `image` grows with each section added below.
    const std::size_t headersSize = image.size();
    image[0] = 'M', image[1] = 'Z';
    Put32(image, 0x3c, PeAt);
    image[PeAt] = 'P', image[PeAt + 1] = 'E';
    Put16(image, CoffAt, shape.machine);
    Put16(image, CoffAt + 2, static_cast<std::uint32_t>(sections.size()));
    Put32(image, CoffAt + 4, shape.timeStamp);
    Put16(image, CoffAt + 16, static_cast<std::uint32_t>(OptionalSize(shape.plus)));
    Put16(image, CoffAt + 18, 0x0102);  // executable, 32-bit machine
    Put16(image, OptionalAt, shape.plus ? MagicPe32Plus : MagicPe32);
    // The section and file alignments, in agreement with the placing of the sections further down.
    // ReadPe does not read them.
    Put32(image, OptionalAt + 32, 0x1000);
    Put32(image, OptionalAt + 36, FileAlignment);
    Put16(image, OptionalAt + 40, 4);
    Put16(image, OptionalAt + 48, shape.major);
    Put16(image, OptionalAt + 50, shape.minor);
    // The size of the image in memory: one step of 0x1000 for the headers and one per section, so
    // 0x3000 for two sections.
    Put32(image, OptionalAt + 56, 0x1000 * (sections.size() + 1));
    Put32(image, OptionalAt + 60, headersSize);
    Put16(image, OptionalAt + 68, shape.subsystem);
    // All 16 directories are declared, which lets ReadPe read the second and the fifth. Those that
    // are not filled in stay zero, so an unsigned exe has an empty certificate entry.
    Put32(image, DirectoriesAt(shape.plus) - 4, 16);
    Put32(image, DirectoriesAt(shape.plus) + 8, ImportRva);
    Put32(image, DirectoriesAt(shape.plus) + 12, (shape.imports.size() + 1) * 20);

    // The first four bytes are kept for the table's size, so the first long name gets the offset 4
    // and the section name "/4".
    Blob strings(4);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        const std::size_t header = SectionHeaderAt(shape.plus, i);
        std::string name = section.name;
        // A name of exactly 8 bytes still fits in the header and is written without a NUL.
        if (name.size() > 8) {
            name = "/" + std::to_string(strings.size());
            Append(strings, section.name);
            strings.push_back(0);
        }
        // The header's bytes are still zero, so a shorter name is followed by NULs without further
        // work.
        std::copy(name.begin(), name.end(), image.begin() + static_cast<std::ptrdiff_t>(header));
        // Read before the data goes in. The image is aligned after each section, so this is a
        // multiple of 0x200.
        const std::size_t rawOffset = image.size();
        image.insert(image.end(), section.data.begin(), section.data.end());
        Align(image, FileAlignment);
        // The length without padding, to which the reader cuts the section; the raw size two lines
        // down includes the padding.
        Put32(image, header + 8, section.data.size());
        // The first section gets 0x1000, the next 0x2000, and so on; no section in these tests has
        // more than 0x1000 bytes.
        Put32(image, header + 12, 0x1000 * (i + 1));
        Put32(image, header + 16, image.size() - rawOffset);
        Put32(image, header + 20, rawOffset);
    }
    // The string table follows the (empty) symbol table, at the end.
    if (strings.size() > 4) {
        // NumberOfSymbols stays 0, so the string table starts right where the symbol table would.
        Put32(image, CoffAt + 8, image.size());
        // The size counts its own four bytes: with ".gnu_debuglink" as the one long name it is 4 +
        // 15 = 19.
        Put32(strings, 0, strings.size());
        image.insert(image.end(), strings.begin(), strings.end());
    }
    // The certificate table, 8-byte aligned, at the very end; then the
    // checksum of it all, as a signing tool leaves them.
    if (shape.certificates) {
        // Must come before the offset is written, as it moves the end of the file: in the default
        // exe from 0x613 to 0x618.
        Align(image, 8);
        // Offset and size of the fifth directory, the offset counted in the file and not as an
        // RVA.
        Put32(image, DirectoriesAt(shape.plus) + 32, image.size());
        Put32(image, DirectoriesAt(shape.plus) + 36, shape.certificates->size());
        image.insert(image.end(), shape.certificates->begin(), shape.certificates->end());
    }
    // PeCheckSum counts this field as 0, so it gives the same sum whatever the field holds.
    Put32(image, OptionalAt + 64, PeCheckSum(image, OptionalAt + 64));
    return image;
}

// The checksum again, after a test has changed the bytes.
void Resum(Blob& exe) { Put32(exe, OptionalAt + 64, PeCheckSum(exe, OptionalAt + 64)); }

// Where BuildPe put the certificate table.
std::size_t CertificatesAt(const Blob& exe, bool plus = false) {
    // Reads the offset back out of the fifth directory's entry, little-endian; it is 0 for an exe
    // without a table.
    const std::size_t at = DirectoriesAt(plus) + 32;
    return std::size_t{exe[at]} | std::size_t{exe[at + 1]} << 8 | std::size_t{exe[at + 2]} << 16 |
           std::size_t{exe[at + 3]} << 24;
}

// Every rule of `pe` that the release's exe must pass.
PeRules StrictRules(std::uint16_t machine = MachineI386) {
    // The values are those of PeShape's defaults, so BuildPe({}) passes; for a 64-bit shape the
    // machine has to be given.
    PeRules rules;
    rules.machine = machine;
    rules.gui = true;
    rules.subsystemVersion = {4, 0};
    rules.timeStamp = 1700000000;
    rules.noDebugSections = true;
    rules.debugLink = DebugLink{"QuilloLLK.exe.debug", Crc32(DebugFile())};
    rules.checkSum = true;
    // False demands that there is no certificate table, which is stricter than leaving the rule
    // unset.
    rules.signature = false;
    return rules;
}

// The same for the signed exe.
PeRules SignedRules(std::uint16_t machine = MachineI386) {
    PeRules rules = StrictRules(machine);
    rules.signature = true;
    return rules;
}

// Both checks of an exe, their failures one after the other.
std::vector<std::string> AllFailures(const Blob& exe) {
    // CheckImports gets no rules but still has to read the import directory, which CheckPe never
    // opens. A fault in the headers can therefore show up twice.
    std::vector<std::string> failures = CheckPe(exe, StrictRules()).failures;
    for (const std::string& failure : CheckImports(exe, {}).failures)
        failures.push_back(failure);
    return failures;
}

// ---- the CRC-32

TEST(Crc32, KnownValues) {
    EXPECT_EQ(Crc32({}), 0u);
    // The usual check input for this CRC; a wrong polynomial, bit order or final inversion would
    // give another value.
    EXPECT_EQ(Crc32(BlobOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(BlobOf("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

// ---- PE headers and sections

TEST(Pe, AGoodExePassesEveryRuleAndSaysWhatItIs) {
    // The CRC-32 and the checksum are computed and put into the expected sentence, so changing the
    // builder's contents does not break the test.
    char crc[16];
    std::snprintf(crc, sizeof crc, "0x%x", Crc32(DebugFile()));
    const Blob exe = BuildPe({});
    char sum[16];
    std::snprintf(sum, sizeof sum, "0x%x", PeCheckSum(exe, OptionalAt + 64));
    const Report pe32 = CheckPe(exe, StrictRules());
    EXPECT_EQ(Joined(pe32.failures), "");
    // The whole sentence is compared. It counts 2 sections because .idata and .gnu_debuglink are
    // all that the default shape has.
    EXPECT_EQ(pe32.summary, "PE32 i386 GUI, subsystem 4.0, time stamp 1700000000 (2023-11-14 22:13:20 UTC), "
                            "2 sections, no .debug_ sections, debug link QuilloLLK.exe.debug (CRC-32 " +
                                std::string(crc) + "), checksum " + sum + ", no certificate table");
    const Report pe64 = CheckPe(BuildPe(Pe64()), StrictRules(MachineAmd64));
    EXPECT_EQ(Joined(pe64.failures), "");
    EXPECT_TRUE(pe64.summary.starts_with("PE32+ amd64 GUI, subsystem 4.0,")) << pe64.summary;

    // Signed exes in both formats; the certificate entry lies 16 bytes further on in PE32+, so
    // this covers both offsets.
    for (const PeShape& shape : {Signed(), Signed(Pe64())}) {
        const Blob signedExe = BuildPe(shape);
        const Report report = CheckPe(signedExe, SignedRules(shape.machine));
        EXPECT_EQ(Joined(report.failures), "");
        char table[64];
        // 32 bytes, the 28 of the entry and its padding to a multiple of 8.
        std::snprintf(table, sizeof table, "a certificate table of 32 bytes at offset 0x%zx",
                      CertificatesAt(signedExe, shape.plus));
        // The certificate table is the last thing the summary mentions, so the end of the text is
        // enough.
        EXPECT_TRUE(report.summary.ends_with(table)) << report.summary;
    }
}

// ---- the PE checksum

TEST(PeCheckSum, KnownValues) {
    struct Case {
        Blob bytes;
        // An offset past the bytes, such as 64 for four bytes, means that no word is left out of
        // the sum.
        std::uint64_t checkSumAt;
        std::uint32_t sum;
    };
    const Case cases[] = {
        {{}, 0, 0},
        // 0x0001 + 0xFFFF carries into bit 16, which folds back: 1; plus 4.
        {{0x01, 0x00, 0xFF, 0xFF}, 64, 5},
        // An odd last byte counts as a word of its own: 0x1234 + 0x0056 + 3.
        {{0x34, 0x12, 0x56}, 64, 0x128D},
        // The CheckSum field counts as 0: 0x0001 + 6.
        {{0xAA, 0xBB, 0xCC, 0xDD, 0x01, 0x00}, 0, 7},
        {{0x01, 0x00, 0xAA, 0xBB, 0xCC, 0xDD}, 2, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeCheckSum(c.bytes, c.checkSumAt), c.sum) << c.bytes.size() << " bytes, field at " << c.checkSumAt;
}

// ---- the certificate table

// Each fault of a signed exe on its own, in an exe otherwise good: exactly
// one failure.
TEST(Signature, EachFaultFailsOnItsOwn) {
    // `change` may alter the exe or the rules; each case starts from its own copy of both.
    struct Case {
        const char* what;
        std::function<void(Blob&, PeRules&)> change;  // on the signed exe, then the checksum again
        std::string failure;
    };
    // Built once and copied for each case, so the offsets taken from it hold in all of them until
    // a case moves something.
    const Blob good = BuildPe(Signed());
    const std::size_t table = CertificatesAt(good);
    // The header of .gnu_debuglink, whose data starts at 0x400. The case below that stretches its
    // raw size up to the end of the table makes the section overlap it; the virtual size stays 24,
    // so the debug link still reads correctly.
    const std::size_t link = SectionHeaderAt(false, 1);
    const auto hex = [](std::uint64_t value) { return Hex(value); };
    const Case cases[] = {
        {"no certificate table",
         [](Blob& exe, PeRules&) { exe = BuildPe({}); },
         "has no certificate table (data directory 4 is empty), expected an Authenticode signature"},
        {"a certificate table in an exe that must be unsigned",
         [](Blob&, PeRules& rules) { rules.signature = false; },
         "has a certificate table (32 bytes at offset " + hex(table) + "), expected none: an unsigned exe"},
        {"bytes after the table",
         [](Blob& exe, PeRules&) { exe.resize(exe.size() + 8); },
         "the certificate table ends at offset " + hex(table + 32) + ", 8 bytes before the end of the file; expected "
         "it last"},
        {"a table that does not start at a multiple of 8",
         [table](Blob& exe, PeRules&) {
             // Four zeros in front of the table move it off its multiple of 8. It still ends with
             // the file, and with the directory's offset corrected the alignment is the one thing
             // wrong.
             exe.insert(exe.begin() + static_cast<std::ptrdiff_t>(table), 4, 0);
             Put32(exe, DirectoriesAt(false) + 32, table + 4);
         },
         "the certificate table starts at offset " + hex(table + 4) + ", expected a multiple of 8"},
        {"a table inside a section's data",
         [link, table](Blob& exe, PeRules&) { Put32(exe, link + 16, table + 32 - 0x400); },
         "the certificate table at offset " + hex(table) + " lies inside the section .gnu_debuglink's data (up to "
         "offset " + hex(table + 32) + ")"},
        {"revision 1.0",
         [table](Blob& exe, PeRules&) { Put16(exe, table + 4, 0x0100); },
         "the WIN_CERTIFICATE at offset " + hex(table) + " is of revision 0x100, expected 0x200 (2.0)"},
        {"an X.509 certificate where a signature goes",
         [table](Blob& exe, PeRules&) { Put16(exe, table + 6, 0x0001); },
         "the WIN_CERTIFICATE at offset " + hex(table) + " is of type 0x1 (X.509), expected 0x2 (PKCS#7 SignedData)"},
        {"a SET, not a SEQUENCE",
         [table](Blob& exe, PeRules&) { exe[table + 8] = 0x31; },
         "the signature at offset " + hex(table + 8) + " is not a DER SEQUENCE (it opens with 0x31), expected PKCS#7 "
         "SignedData"},
        {"a DER length past the entry",
         [table](Blob& exe, PeRules&) { exe[table + 11] = 0x20; },
         "the signature at offset " + hex(table + 8) + " claims 32 bytes after its 4-byte DER header; the "
         "WIN_CERTIFICATE holds 16"},
        {"a DER length of five bytes",
         [table](Blob& exe, PeRules&) { exe[table + 9] = 0x85; },
         "the signature at offset " + hex(table + 8) + " has a DER length of 5 bytes, expected 1 to 4 that it holds"},
        {"PKCS#7 data, not signedData",
         [table](Blob& exe, PeRules&) { exe[table + 8 + 14] = 0x01; },
         "the signature at offset " + hex(table + 8) + " does not open with the signedData OID 1.2.840.113549.1.7.2: "
         "not PKCS#7 SignedData"},
    };
    for (const Case& c : cases) {
        Blob exe = good;
        PeRules rules = SignedRules();
        c.change(exe, rules);
        // Without this the changed bytes would also break the checksum rule and give a second
        // failure.
        Resum(exe);
        const Report report = CheckPe(exe, rules);
        // ASSERT and not EXPECT, because the next line reads failures[0].
        ASSERT_EQ(report.failures.size(), 1u) << c.what << ":\n" << Joined(report.failures);
        EXPECT_EQ(report.failures[0], c.failure) << c.what;
        // An exe that fails must not be described as if it had passed.
        EXPECT_EQ(report.summary, "") << c.what;
    }
}

TEST(Signature, AChecksumNotTheFilesFails) {
    // Run on an unsigned and a signed exe, since the sum has to cover the certificate table as
    // well.
    for (const PeShape& shape : {PeShape{}, Signed()}) {
        Blob exe = BuildPe(shape);
        const std::uint32_t sum = PeCheckSum(exe, OptionalAt + 64);
        // One more than the right sum. PeCheckSum ignores the field, so the expected value in the
        // message is still `sum`.
        Put32(exe, OptionalAt + 64, sum + 1);
        const Report report = CheckPe(exe, shape.certificates ? SignedRules() : StrictRules());
        ASSERT_EQ(report.failures.size(), 1u) << Joined(report.failures);
        EXPECT_EQ(report.failures[0],
                  "the optional header's CheckSum is " + Hex(sum + 1) + ", expected " + Hex(sum) + ", the file's");
    }
}

// A certificate table that leaves the file, or an entry that leaves the
// table: a failure that says where, asked for or not.
TEST(Signature, MalformedTablesAreFailures) {
    // The changes are made to the bytes, since BuildPe writes only tables that agree with their
    // directory entry.
    struct Case {
        const char* what;
        std::function<void(Blob&)> change;
        std::string failure;  // a part of the failure
    };
    // The same shape gives the same layout each time, so this offset also holds for the exes built
    // in the loop.
    const std::size_t table = CertificatesAt(BuildPe(Signed()));
    const Case cases[] = {
        {"a table past the end", [](Blob& exe) { Put32(exe, DirectoriesAt(false) + 36, 0x1000); },
         "the certificate table (data directory 4) (4096 bytes at offset " + Hex(table) +
             ") lies past the end of the file"},
        {"an offset without a size", [](Blob& exe) { Put32(exe, DirectoriesAt(false) + 36, 0); },
         "the certificate table (data directory 4) names 0 bytes at offset " + Hex(table) +
             ": one is 0 and the other not"},
        {"an entry shorter than its header", [table](Blob& exe) { Put32(exe, table, 4); },
         "the WIN_CERTIFICATE at offset " + Hex(table) + " claims 4 bytes; the certificate table (data directory 4) "
         "holds 32 from there"},
        {"an entry longer than the table", [table](Blob& exe) { Put32(exe, table, 40); },
         "the WIN_CERTIFICATE at offset " + Hex(table) + " claims 40 bytes"},
        {"a table too short for a second entry's header",
         [table](Blob& exe) {
             // A first entry of 24 bytes in a table of 28 leaves 4, fewer than the 8 of another
             // header.
             Put32(exe, table, 24);
             Put32(exe, DirectoriesAt(false) + 36, 28);
             // The table was 32 bytes long; dropping 4 keeps it ending with the file.
             exe.resize(exe.size() - 4);
         },
         "the certificate table (data directory 4) has 4 bytes left at offset " + Hex(table + 24) +
             ", too few for a WIN_CERTIFICATE header (8)"},
    };
    for (const Case& c : cases) {
        Blob exe = BuildPe(Signed());
        c.change(exe);
        // Once without any rule and once with all of them: a broken table has to be found even
        // when nobody asked for a signature.
        for (const PeRules& rules : {PeRules{}, SignedRules()}) {
            const std::vector<std::string> failures = CheckPe(exe, rules).failures;
            // The checksum is not corrected here, so under SignedRules its failure comes along
            // with the one looked for.
            EXPECT_TRUE(std::any_of(failures.begin(), failures.end(),
                                    [&c](const std::string& f) { return f.find(c.failure) != std::string::npos; }))
                << c.what << ": expected a failure with \"" << c.failure << "\", got:\n"
                << Joined(failures);
        }
    }
}

// Two names are longer than 8 bytes: ".a_long_section_name" is stored as "/4", and
// ".gnu_debuglink", 21 bytes further on, as "/25". The order of the sections has to be kept too.
TEST(Pe, ResolvesLongSectionNamesThroughTheStringTable) {
    PeShape shape;
    shape.sections = {{".rdata", BlobOf("x")}, {".a_long_section_name", BlobOf("y")}};
    const PeImage image = ReadPe(BuildPe(shape));
    std::vector<std::string> names;
    for (const PeSection& section : image.sections)
        names.push_back(section.name);
    EXPECT_EQ(names, (std::vector<std::string>{".idata", ".rdata", ".a_long_section_name", ".gnu_debuglink"}));
}

// Each fault on its own, in an exe otherwise good: exactly one failure.
TEST(Pe, EachFaultFailsOnItsOwn) {
    // `change` works on the shape before the exe is built, so offsets, padding and the checksum
    // fit the altered contents.
    struct Case {
        const char* what;
        std::function<void(PeShape&, PeRules&)> change;
        std::string failure;
    };
    // Taken once for the cases that build a debug link of their own; flipping its lowest bit with
    // crc ^ 1 is sure to give another value.
    const std::uint32_t crc = Crc32(DebugFile());
    char wrongCrc[96];
    std::snprintf(wrongCrc, sizeof wrongCrc, ".gnu_debuglink holds the CRC-32 0x%x, expected 0x%x, that of ",
                  crc ^ 1, crc);
    const Case cases[] = {
        {"amd64 where i386 is expected",
         [](PeShape& shape, PeRules&) { shape = Pe64(); },
         "machine amd64 (0x8664), expected i386 (0x14c)"},
        {"i386 where amd64 is expected",
         [](PeShape&, PeRules& rules) { rules.machine = MachineAmd64; },
         "machine i386 (0x14c), expected amd64 (0x8664)"},
        {"console subsystem",
         [](PeShape& shape, PeRules&) { shape.subsystem = 3; },
         "subsystem 3 (Windows console), expected 2 (Windows GUI)"},
        {"PE32 magic with the amd64 machine",
         [](PeShape& shape, PeRules& rules) { shape.machine = MachineAmd64, rules.machine = MachineAmd64; },
         "a PE32 (magic 0x10b) optional header with the machine amd64 (0x8664), expected PE32+ (magic 0x20b)"},
        {"PE32+ magic with the i386 machine",
         [](PeShape& shape, PeRules&) { shape.plus = true; },
         "a PE32+ (magic 0x20b) optional header with the machine i386 (0x14c), expected PE32 (magic 0x10b)"},
        {"subsystem version 6.0",
         [](PeShape& shape, PeRules&) { shape.major = 6; },
         "subsystem version 6.0, expected 4.0"},
        {"subsystem version 4.10",
         [](PeShape& shape, PeRules&) { shape.minor = 10; },
         "subsystem version 4.10, expected 4.0"},
        {"time stamp one second later",
         [](PeShape& shape, PeRules&) { shape.timeStamp = 1700000001; },
         "time stamp 1700000001 (2023-11-14 22:13:21 UTC) in the COFF header, "
         "expected 1700000000 (2023-11-14 22:13:20 UTC)"},
        {"time stamp zero",
         [](PeShape& shape, PeRules&) { shape.timeStamp = 0; },
         "time stamp 0 (1970-01-01 00:00:00 UTC) in the COFF header, expected 1700000000 (2023-11-14 22:13:20 UTC)"},
        {"a .debug_ section with a short name",
         [](PeShape& shape, PeRules&) { shape.sections = {{".debug_s", BlobOf("dwarf")}}; },
         "has the section .debug_s, expected no .debug_ sections"},
        {"a .debug_ section with a long name",
         [](PeShape& shape, PeRules&) { shape.sections = {{".rdata", BlobOf("x")}, {".debug_info", BlobOf("dwarf")}}; },
         "has the section .debug_info, expected no .debug_ sections"},
        {"the debug link names another file",
         [crc](PeShape& shape, PeRules&) { shape.debugLink = DebugLinkBytes("Other.exe.debug", crc); },
         ".gnu_debuglink names \"Other.exe.debug\", expected \"QuilloLLK.exe.debug\""},
        {"the debug link's CRC-32 is another file's",
         [crc](PeShape& shape, PeRules&) { shape.debugLink = DebugLinkBytes("QuilloLLK.exe.debug", crc ^ 1); },
         wrongCrc + std::string("QuilloLLK.exe.debug")},
        {"no debug link",
         [](PeShape& shape, PeRules&) { shape.debugLink.reset(); },
         "0 .gnu_debuglink sections, expected one naming QuilloLLK.exe.debug"},
        {"two debug links",
         [](PeShape& shape, PeRules&) { shape.sections = {{".gnu_debuglink", *PeShape().debugLink}}; },
         "2 .gnu_debuglink sections, expected one naming QuilloLLK.exe.debug"},
        {"the debug link's name padded with other than NUL",
         [crc](PeShape& shape, PeRules& rules) {
             // The 8-character name has its NUL at byte 8 and padding at 9 to 11, so byte 10 is
             // padding. ReadDebugLink throws on it before any name is compared.
             Blob link = DebugLinkBytes("ab.debug", crc);
             link[10] = 'x';
             shape.debugLink = link;
             rules.debugLink->name = "ab.debug";
         },
         "the file name in .gnu_debuglink is padded with 0x78 at byte 10, expected NUL bytes up to a multiple of 4"},
        {"the debug link cut before its CRC-32",
         [](PeShape& shape, PeRules&) { shape.debugLink = BlobOf(std::string_view("QuilloLLK.exe.debug\0", 20)); },
         "the CRC-32 in .gnu_debuglink (4 bytes at offset 0x14) lies past the end of the section .gnu_debuglink "
         "(20 bytes)"},
    };
    // Shape and rules are made afresh for each case, so no change carries over to the next.
    for (const Case& c : cases) {
        PeShape shape;
        PeRules rules = StrictRules();
        c.change(shape, rules);
        // BuildPe computes the checksum after the change, so no separate step is needed to keep
        // that rule satisfied.
        const Report report = CheckPe(BuildPe(shape), rules);
        ASSERT_EQ(report.failures.size(), 1u) << c.what << ":\n" << Joined(report.failures);
        EXPECT_EQ(report.failures[0], c.failure) << c.what;
        // The summary has to stay empty for a thrown fault as well as for a broken rule.
        EXPECT_EQ(report.summary, "") << c.what;
    }
}

// A broken exe: a failure that says where, from the header check and the
// import reader alike, and never a read past the end.
TEST(Pe, MalformedExesAreFailures) {
    // Here the finished bytes are damaged, which the builder cannot do by itself; the text to look
    // for may come from CheckPe or from CheckImports.
    struct Case {
        const char* what;
        std::function<void(Blob&)> change;
        std::string failure;  // a part of one of the failures
    };
    // The headers of .idata at 0x138 and of .gnu_debuglink at 0x160. Within each, the name is at
    // 0, the raw size at 16 and the raw offset at 20.
    const std::size_t idata = SectionHeaderAt(false, 0);
    const std::size_t link = SectionHeaderAt(false, 1);
    // The string table is the last thing in an unsigned exe: four bytes of size and 15 of name, so
    // it starts 19 bytes before the end.
    const std::size_t strings = BuildPe({}).size() - 19;  // its size, ".gnu_debuglink\0"
    const Case cases[] = {
        {"not MZ", [](Blob& exe) { exe[0] = 'Z'; }, "no \"MZ\" at offset 0: not an exe"},
        {"e_lfanew past the end", [](Blob& exe) { Put32(exe, 0x3c, 0xFFFFFFF0); },
         "the PE signature at e_lfanew (4 bytes at offset 0xfffffff0) lies past the end of the file"},
        {"no PE signature", [](Blob& exe) { exe[PeAt] = 'N'; },
         "found 0x454e at e_lfanew (0x40), expected the PE signature"},
        {"an unknown optional header", [](Blob& exe) { Put16(exe, OptionalAt, 0x107); },
         "the optional header's magic is 0x107, expected 0x10b (PE32) or 0x20b (PE32+)"},
        {"an optional header too short", [](Blob& exe) { Put16(exe, CoffAt + 16, 64); },
         "the optional header is 64 bytes, too short for PE32 (magic 0x10b) (at least 96)"},
        {"an optional header past the end", [](Blob& exe) { Put16(exe, CoffAt + 16, 0xFFFF); },
         "the optional header (65535 bytes at offset 0x58) lies past the end of the file"},
        {"a section table past the end", [](Blob& exe) { Put16(exe, CoffAt + 2, 0xFFFF); },
         "the section table (2621400 bytes at offset 0x138) lies past the end of the file"},
        {"a section's data past the end", [idata](Blob& exe) { Put32(exe, idata + 20, 0xFFFFFF00); },
         "the section .idata's data (512 bytes at offset 0xffffff00) lies past the end of the file"},
        {"a long name that is no number", [link](Blob& exe) { exe[link + 1] = 'x'; },
         "the section name \"/x\" is neither a name nor a /offset into the string table"},
        {"a long name past the string table",
         [link](Blob& exe) { std::copy_n("/9999", 5, exe.begin() + static_cast<std::ptrdiff_t>(link)); },
         "points outside the string table (19 bytes)"},
        {"a long name without a string table", [](Blob& exe) { Put32(exe, CoffAt + 8, 0); },
         "refers to the string table, but the COFF header has none (PointerToSymbolTable 0)"},
        {"a string table past the end", [strings](Blob& exe) { Put32(exe, strings, 0x7FFFFFFF); },
         "claims 2147483647 bytes"},
        {"a long name without its NUL", [](Blob& exe) { exe.back() = 'g'; },
         "the long section name /4 at offset"},
        {"an import directory in no section", [](Blob& exe) { Put32(exe, DirectoriesAt(false) + 8, 0x9000); },
         "an import descriptor at RVA 0x9000 lies in no section's data in the file"},
        {"a DLL name in no section", [](Blob& exe) { Put32(exe, 0x200 + 12, 0x9000); },
         "the name of an imported DLL at RVA 0x9000 lies in no section's data in the file"},
        {"a DLL name that runs to the section's end",
         [](Blob& exe) {
             // RVA 0x11FF is the last byte of .idata, at offset 0x3FF. A character there leaves no
             // room for a NUL before the section's end at 0x400.
             Put32(exe, 0x200 + 12, ImportRva + 0x1FF);
             exe[0x200 + 0x1FF] = 'A';
         },
         "the name of an imported DLL at offset 0x3ff has no terminating NUL before offset 0x400"},
        {"an import name in no section", [](Blob& exe) { Put32(exe, 0x200 + 60, 0x7FFF0000); },
         "the name of an import of kernel32.dll at RVA 0x7fff0000 lies in no section's data in the file"},
        {"a lookup table that runs off its section",
         [](Blob& exe) {
             // The lookup table now starts in the last four bytes of .idata. They hold an import
             // by ordinal, which needs no name, so the reader goes on to the next entry at 0x1200,
             // outside the section.
             Put32(exe, 0x200, ImportRva + 0x1FC);
             Put32(exe, 0x200 + 0x1FC, 0x80000001);
         },
         "the import lookup table of kernel32.dll at RVA 0x1200 lies in no section's data in the file"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the changes write into the bytes directly.
        Blob exe = BuildPe({});
        c.change(exe);
        const std::vector<std::string> failures = AllFailures(exe);
        // Any one of the failures may match: the checksum no longer fits either, and a header
        // fault is reported by both checks.
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(),
                                [&c](const std::string& f) { return f.find(c.failure) != std::string::npos; }))
            << c.what << ": expected a failure with \"" << c.failure << "\", got:\n"
            << Joined(failures);
    }
}

// Takes each proper prefix of an exe, the empty one included. It can work without rules because
// the last part of the file, the string table or the certificate table, is read in any case, so
// even one missing byte must be noticed.
TEST(Pe, EveryCutOfAnExeIsAFailure) {
    for (const PeShape& shape : {PeShape{}, Pe64(), Signed()}) {
        const Blob exe = BuildPe(shape);
        for (std::size_t size = 0; size < exe.size(); ++size) {
            // A copy of exactly this size, so that a read past the end would leave the buffer and
            // not land in the rest of the exe.
            const Blob cut(exe.begin(), exe.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_FALSE(CheckPe(cut, {}).Passed()) << "cut to " << size << " of " << exe.size() << " bytes";
            // The imports lie before the certificate table, which only the
            // header check reads.
            if (!shape.certificates) {
                ASSERT_FALSE(CheckImports(cut, {}).Passed()) << "cut to " << size << " of " << exe.size() << " bytes";
            }
        }
    }
}

// ---- imports

TEST(Imports, ReadsNamedAndOrdinalImportsOfPe32AndPe32Plus) {
    // Sorted as ReadImports returns it: '#' comes before the letters, so the ordinal stands ahead
    // of the names of its DLL.
    const std::vector<std::string> expected = {"comctl32.dll!#17", "comctl32.dll!InitCommonControlsEx",
                                               "kernel32.dll!ExitProcess", "kernel32.dll!GetLastError"};
    for (const PeShape& shape : {PeShape{}, Pe64()}) {
        const Blob exe = BuildPe(shape);
        // The list is the same for both formats, although the entries are 4 bytes wide in one and
        // 8 in the other.
        EXPECT_EQ(ReadImports(exe, ReadPe(exe)), expected) << (shape.plus ? "PE32+" : "PE32");
    }
}

TEST(Imports, ReadsTheAddressTableWhenTheLookupTableIsLeftOut) {
    // A copy and not a reference, because the imports are replaced below.
    for (PeShape shape : {PeShape{}, Pe64()}) {
        // The same function twice, to be listed once; the ordinal is given last but sorts first.
        shape.imports = {{"USER32.dll", {"SendMessageW", "SendMessageW"}, {5}}};
        Blob exe = BuildPe(shape);
        Put32(exe, 0x200, 0);  // the first descriptor's OriginalFirstThunk
        EXPECT_EQ(ReadImports(exe, ReadPe(exe)), (std::vector<std::string>{"user32.dll!#5", "user32.dll!SendMessageW"}))
            << (shape.plus ? "PE32+" : "PE32");
    }
}

// The denied list as tests/release/post-win7-imports.txt writes it.
constexpr std::string_view DeniedText = "# Functions that Windows 7 SP1 lacks.\n"
                                        "\n"
                                        "kernel32.dll!GetSystemTimePreciseAsFileTime    # 8\r\n"
                                        "kernel32.dll!SetThreadDescription              # 10 1607\n"
                                        "  user32.dll!GetDpiForWindow\t# 10 1607\n"
                                        "user32.dll!EnableMouseInPointer 8\n"
                                        "#kernel32.dll!ExitProcess\n";

TEST(Imports, ListsAreReadAsTheRepositoryWritesThem) {
    // What follows the name is a remark, with or without '#', after spaces or a tab. Blank lines,
    // lines that start with '#', leading spaces and CR LF leave no trace in the result.
    EXPECT_EQ(ParseDeniedList(DeniedText),
              (std::vector<std::string>{"kernel32.dll!GetSystemTimePreciseAsFileTime",
                                        "kernel32.dll!SetThreadDescription", "user32.dll!GetDpiForWindow",
                                        "user32.dll!EnableMouseInPointer"}));
    // In "c.dll!#3" the '#' belongs to the ordinal and starts no comment. The last line counts
    // although it has no line end.
    EXPECT_EQ(ParseImportList("a.dll!One\r\n\nb.dll!Two  \n# a comment\nc.dll!#3"),
              (std::vector<std::string>{"a.dll!One", "b.dll!Two", "c.dll!#3"}));
}

// The rules of the release's 32-bit exe: exactly these imports, these DLLs,
// none denied.
ImportRules ReleaseRules() {
    // Fits the default imports of PeShape; a case that adds an import breaks the list of expected
    // ones and has to drop it if it is after another rule.
    ImportRules rules;
    rules.expected = std::vector<std::string>{"comctl32.dll!#17", "comctl32.dll!InitCommonControlsEx",
                                              "kernel32.dll!ExitProcess", "kernel32.dll!GetLastError"};
    // Only a label: it appears in the messages as the name of the list, and no file is read.
    rules.expectedFrom = "imports.txt";
    rules.denied = ParseDeniedList(DeniedText);
    rules.deniedFrom = "post-win7.txt";
    // The messages name the allowed DLLs in this order, not sorted.
    rules.dlls = std::vector<std::string>{"kernel32.dll", "comctl32.dll"};
    return rules;
}

// The rules hold for the 64-bit exe too, since the builder gives both formats the same imports.
TEST(Imports, TheReleaseRulesPassAGoodExe) {
    for (const PeShape& shape : {PeShape{}, Pe64()}) {
        const Report report = CheckImports(BuildPe(shape), ReleaseRules());
        EXPECT_EQ(Joined(report.failures), "");
        // The DLLs are listed sorted and once each, although the rules name them in another order.
        EXPECT_EQ(report.summary, "4 imports from comctl32.dll, kernel32.dll: all checks passed");
    }
}

TEST(Imports, EachBrokenRuleNamesTheImport) {
    struct Case {
        const char* what;
        // Becomes further descriptors behind the default ones, even for a DLL that is already
        // there; ReadImports merges them by name.
        std::vector<ImportedDll> added;
        std::function<void(ImportRules&)> rules;
        std::vector<std::string> failures;  // all of them, in order
    };
    // Leaves the rules as they are, so the added import is judged by the exact list.
    const auto exact = [](ImportRules&) {};
    // Drops the exact list and the allowed DLLs. An added import would break those too and hide
    // which rule the case is about.
    const auto onlyDenied = [](ImportRules& rules) { rules.expected.reset(), rules.dlls.reset(); };
    // Keeps the allowed DLLs, so a DLL outside them is the single thing reported.
    const auto noList = [](ImportRules& rules) { rules.expected.reset(); };
    // The common end of the messages for the runtime DLLs; each case puts the import and the DLL's
    // name in front.
    const std::string rt = " is the UCRT or a Visual C++ runtime, which Windows 7 lacks";
    const Case cases[] = {
        {"an import the list lacks", {{"kernel32.dll", {"GetTickCount"}, {}}}, exact,
         {"imports other functions than imports.txt lists (- listed only, + imported only):\n"
          "+kernel32.dll!GetTickCount"}},
        {"an ordinal import the list lacks", {{"comctl32.dll", {}, {345}}}, exact,
         {"imports other functions than imports.txt lists (- listed only, + imported only):\n"
          "+comctl32.dll!#345"}},
        {"an import of the list missing",
         {},
         [](ImportRules& rules) { rules.expected->push_back("kernel32.dll!Sleep"); },
         {"imports other functions than imports.txt lists (- listed only, + imported only):\n"
          "-kernel32.dll!Sleep"}},
        {"one missing and one more, in order",
         {{"comctl32.dll", {"DefSubclassProc"}, {}}},
         [](ImportRules& rules) { rules.expected->push_back("kernel32.dll!Sleep"); },
         {"imports other functions than imports.txt lists (- listed only, + imported only):\n"
          "+comctl32.dll!DefSubclassProc\n-kernel32.dll!Sleep"}},
        {"a denied function", {{"KERNEL32.dll", {"GetSystemTimePreciseAsFileTime"}, {}}}, onlyDenied,
         {"imports kernel32.dll!GetSystemTimePreciseAsFileTime, which post-win7.txt lists as missing from Windows 7"}},
        {"two denied functions of two DLLs",
         {{"user32.dll", {"GetDpiForWindow"}, {}}, {"kernel32.dll", {"SetThreadDescription"}, {}}},
         onlyDenied,
         {"imports kernel32.dll!SetThreadDescription, which post-win7.txt lists as missing from Windows 7",
          "imports user32.dll!GetDpiForWindow, which post-win7.txt lists as missing from Windows 7"}},
        {"an API set", {{"api-ms-win-core-synch-l1-2-0.dll", {"WaitOnAddress"}, {}}}, onlyDenied,
         {"imports api-ms-win-core-synch-l1-2-0.dll!WaitOnAddress: api-ms-win-core-synch-l1-2-0.dll is an API set, "
          "which Windows 7 resolves only in part"}},
        {"an extension API set", {{"EXT-MS-WIN-ntuser-window-l1-1-0.dll", {"EnableWindow"}, {}}}, onlyDenied,
         {"imports ext-ms-win-ntuser-window-l1-1-0.dll!EnableWindow: ext-ms-win-ntuser-window-l1-1-0.dll is an API "
          "set, which Windows 7 resolves only in part"}},
        {"the UCRT", {{"ucrtbase.dll", {"malloc"}, {}}}, onlyDenied,
         {"imports ucrtbase.dll!malloc: ucrtbase.dll" + rt}},
        {"a Visual C++ runtime", {{"VCRUNTIME140_1.dll", {"__CxxFrameHandler4"}, {}}}, onlyDenied,
         {"imports vcruntime140_1.dll!__CxxFrameHandler4: vcruntime140_1.dll" + rt}},
        {"an old Visual C++ runtime", {{"msvcr120.dll", {"free"}, {}}}, onlyDenied,
         {"imports msvcr120.dll!free: msvcr120.dll" + rt}},
        {"the Visual C++ library", {{"msvcp140.dll", {}, {7}}}, onlyDenied, {"imports msvcp140.dll!#7: msvcp140.dll" + rt}},
        {"a DLL beyond --dlls", {{"SHELL32.dll", {"ShellExecuteW"}, {}}}, noList,
         {"imports shell32.dll!ShellExecuteW: shell32.dll is not one of the DLLs allowed (kernel32.dll, "
          "comctl32.dll)"}},
        {"the system's msvcrt.dll is no Visual C++ runtime", {{"msvcrt.dll", {"free"}, {}}}, onlyDenied, {}},
        {"--dlls without regard to case",
         {},
         [](ImportRules& rules) { rules.dlls = std::vector<std::string>{"KERNEL32.DLL", "ComCtl32.dll"}; },
         {}},
    };
    // Cases without failures are in the table as well: msvcrt.dll must not be taken for one of the
    // numbered runtimes, and DLL names are compared without regard to case.
    for (const Case& c : cases) {
        PeShape shape;
        shape.imports.insert(shape.imports.end(), c.added.begin(), c.added.end());
        ImportRules rules = ReleaseRules();
        c.rules(rules);
        const Report report = CheckImports(BuildPe(shape), rules);
        // Joined into one text, so the number and the order of the failures count as well as their
        // wording.
        EXPECT_EQ(Joined(report.failures), Joined(c.failures)) << c.what;
        // There is a summary exactly when there are no failures.
        EXPECT_EQ(report.summary.empty(), !c.failures.empty()) << c.what;
    }
    // With no DLLs the directory consists of the zero descriptor alone. It is well formed, but an
    // exe that imports nothing is still a failure, even without rules.
    PeShape none;
    none.imports.clear();
    EXPECT_EQ(Joined(CheckImports(BuildPe(none), {}).failures), "no imports at all, expected at least kernel32.dll's\n");
}

// ---- zip files, assembled

struct ZipFile {
    std::string name;
    std::string data;
    std::uint16_t centralExtra = 0;  // bytes of extra fields
    std::uint16_t localExtra = 0;
};

struct ZipShape {
    // The sizes fix the offsets that the tests name: 30 bytes of header, 13 of name and 14 of data
    // put the second local header at 57, which is 0x39.
    std::vector<ZipFile> files = {{"QuilloLLK.exe", "MZ the program"},
                                  {"README.txt", "\xEF\xBB\xBFguide\r\n"},
                                  {"LICENSE.txt", "MIT\r\n"}};
    std::string comment;
};

// The names in the order of ZipShape's files; the check compares the order too.
const std::vector<std::string> ReleaseEntries = {"QuilloLLK.exe", "README.txt", "LICENSE.txt"};

// An extra field as zip writes one: the "UT" id, its length, then the data.
void AppendExtra(Blob& zip, std::uint16_t length) {
    const std::size_t at = zip.size();
    // Filled with a value other than zero; the id and the length overwrite the first four bytes if
    // there is room for them.
    zip.resize(at + length, 0x5A);
    // A shorter field has no room for its own header and stays plain filling.
    if (length >= 4) {
        Put16(zip, at, 0x5455);
        // The length counts the data after the 4-byte header: a field of 9 bytes says 5, one of 4
        // bytes says 0.
        Put16(zip, at + 2, length - 4u);
    }
}

// Stored entries: the local headers and data, the central directory, the
// end record, the comment.
// The CRC-32, the two sizes (stored, so equal) and the name's length, which
// a local header keeps at offset 14 and a central one at 16, in that order.
void PutCrcSizesAndNameLength(Blob& zip, std::size_t at, const ZipFile& file) {
    // The fields come in the same order in both kinds of header, so the caller passes just the
    // offset of the first.
    Put32(zip, at, Crc32(BlobOf(file.data)));
    Put32(zip, at + 4, file.data.size());
    Put32(zip, at + 8, file.data.size());
    Put16(zip, at + 12, static_cast<std::uint32_t>(file.name.size()));
}

// Writes the entries front to back and notes where each local header starts, since the central
// directory has to point back at them. The result has no gaps, so the layout follows from the
// names, data and extra fields alone.
Blob BuildZip(const ZipShape& shape) {
    Blob zip;
    std::vector<std::size_t> locals;
    for (const ZipFile& file : shape.files) {
        locals.push_back(zip.size());
        // The fixed part of a local header, zeroed; name, extra field and data are appended after
        // it in that order.
        zip.resize(zip.size() + 30);
        const std::size_t at = locals.back();
        Put32(zip, at, 0x04034b50);
        Put16(zip, at + 4, 10);
        // Offset 14, the CRC-32 field of a local header; the name's length follows at 26 and the
        // extra field's at 28.
        PutCrcSizesAndNameLength(zip, at + 14, file);
        Put16(zip, at + 28, file.localExtra);
        Append(zip, file.name);
        AppendExtra(zip, file.localExtra);
        Append(zip, file.data);
    }
    // The central directory starts right behind the last entry's data.
    const std::size_t directory = zip.size();
    for (std::size_t i = 0; i < shape.files.size(); ++i) {
        const ZipFile& file = shape.files[i];
        const std::size_t at = zip.size();
        zip.resize(at + 46);
        Put32(zip, at, 0x02014b50);
        Put16(zip, at + 4, 0x031E);
        Put16(zip, at + 6, 10);
        PutCrcSizesAndNameLength(zip, at + 16, file);
        // Independent of the length in the local header, so that a test can put an extra field in
        // one place and not in the other.
        Put16(zip, at + 30, file.centralExtra);
        Put32(zip, at + 38, 0644u << 16);
        // The reader finds the local header through this offset, not by walking the file.
        Put32(zip, at + 42, locals[i]);
        Append(zip, file.name);
        AppendExtra(zip, file.centralExtra);
    }
    const std::size_t end = zip.size();
    zip.resize(end + 22);
    Put32(zip, end, 0x06054b50);
    // The number of entries on this disk and in all; they are equal, as the zip is in one piece.
    Put16(zip, end + 8, static_cast<std::uint32_t>(shape.files.size()));
    Put16(zip, end + 10, static_cast<std::uint32_t>(shape.files.size()));
    // Size and start of the directory: together they must lead exactly to the end record.
    Put32(zip, end + 12, end - directory);
    Put32(zip, end + 16, directory);
    // The comment has to fill the rest of the file, which is how the end record is recognised.
    Put16(zip, end + 20, static_cast<std::uint32_t>(shape.comment.size()));
    Append(zip, shape.comment);
    return zip;
}

// The offsets of the release zip's records as BuildZip lays them out.
struct ZipLayout {
    std::size_t directory, end;
};

ZipLayout LayoutOf(const Blob& zip) {
    // Holds for a zip without a comment, where the 22 bytes of the end record are the last.
    const std::size_t end = zip.size() - 22;
    // The two low bytes of the directory's offset are enough for the small zips built here.
    return {zip[end + 16] | std::size_t{zip[end + 17]} << 8, end};
}

// ---- zip files

TEST(Zip, AGoodZipPasses) {
    // The comment contains the end record's own signature; a search that stopped at the first
    // match from the back would take it for the record.
    ZipShape withComment;
    withComment.comment = "a comment that holds PK\x05\x06 and then some";
    for (const ZipShape& shape : {ZipShape{}, withComment}) {
        const Report report = CheckZip(BuildZip(shape), {ReleaseEntries});
        EXPECT_EQ(Joined(report.failures), "") << shape.comment;
        EXPECT_EQ(report.summary, "3 entries, none with extra fields") << shape.comment;
    }
    // A list that is set but empty, which demands a zip without entries; the file is then the
    // 22-byte end record alone.
    const Report empty = CheckZip(BuildZip({{}, ""}), {std::vector<std::string>{}});
    EXPECT_EQ(Joined(empty.failures), "");
    EXPECT_EQ(empty.summary, "0 entries, none with extra fields");
}

// The shape is changed before the zip is built, so apart from the fault itself the records agree
// with each other.
TEST(Zip, EachFaultFailsOnItsOwn) {
    struct Case {
        const char* what;
        std::function<void(ZipShape&)> change;
        std::string failure;
    };
    const Case cases[] = {
        {"an extra field in a local header only", [](ZipShape& shape) { shape.files[1].localExtra = 9; },
         "README.txt has 9 bytes of extra fields in its local header (offset 0x39), expected none"},
        {"an extra field in a central entry only", [](ZipShape& shape) { shape.files[2].centralExtra = 24; },
         "LICENSE.txt has 24 bytes of extra fields in its central directory entry, expected none"},
        {"an extra field of four bytes, a header with no data", [](ZipShape& shape) { shape.files[0].localExtra = 4; },
         "QuilloLLK.exe has 4 bytes of extra fields in its local header (offset 0x0), expected none"},
        {"entries out of order", [](ZipShape& shape) { std::swap(shape.files[1], shape.files[2]); },
         "holds QuilloLLK.exe, LICENSE.txt, README.txt; expected QuilloLLK.exe, README.txt, LICENSE.txt, in that "
         "order"},
        {"an entry missing", [](ZipShape& shape) { shape.files.pop_back(); },
         "holds QuilloLLK.exe, README.txt; expected QuilloLLK.exe, README.txt, LICENSE.txt, in that order"},
        {"an entry more", [](ZipShape& shape) { shape.files.push_back({"notes.txt", ""}); },
         "holds QuilloLLK.exe, README.txt, LICENSE.txt, notes.txt; expected QuilloLLK.exe, README.txt, LICENSE.txt, "
         "in that order"},
        {"an entry in a folder", [](ZipShape& shape) { shape.files[1].name = "docs/README.txt"; },
         "holds QuilloLLK.exe, docs/README.txt, LICENSE.txt; expected QuilloLLK.exe, README.txt, LICENSE.txt, in "
         "that order"},
        {"no entries", [](ZipShape& shape) { shape.files.clear(); },
         "holds nothing; expected QuilloLLK.exe, README.txt, LICENSE.txt, in that order"},
    };
    for (const Case& c : cases) {
        ZipShape shape;
        c.change(shape);
        const Report report = CheckZip(BuildZip(shape), {ReleaseEntries});
        // Entries that are missing, extra or out of order give one message with both lists, not
        // one per entry.
        ASSERT_EQ(report.failures.size(), 1u) << c.what << ":\n" << Joined(report.failures);
        EXPECT_EQ(report.failures[0], c.failure) << c.what;
    }
}

TEST(Zip, MalformedZipsAreFailures) {
    // These changes are made to the finished bytes, in order to make the records contradict each
    // other.
    struct Case {
        const char* what;
        std::function<void(Blob&)> change;
        std::string failure;
    };
    // For the default zip the directory starts at 153 and the end record at 325. The loop builds
    // the same zip again, so the offsets stay valid.
    const ZipLayout layout = LayoutOf(BuildZip({}));
    const std::size_t directory = layout.directory, end = layout.end;
    const std::size_t lastEntry = end - 46 - 11;  // LICENSE.txt's central entry
    const Case cases[] = {
        {"no end record", [](Blob& zip) { zip.back() = 1; },
         "no end of central directory record (PK\\5\\6 followed by its comment up to the end of the file)"},
        {"too short for an end record", [](Blob& zip) { zip.resize(21); },
         "21 bytes, too short for a zip's end of central directory record (22 bytes)"},
        {"the central directory cut short, the end record kept",
         [lastEntry, end](Blob& zip) {
             // Removes the last entry's 57 bytes while the end record keeps the old offset and
             // size, which now reach past the record itself.
             zip.erase(zip.begin() + static_cast<std::ptrdiff_t>(lastEntry),
                       zip.begin() + static_cast<std::ptrdiff_t>(end));
         },
         "the central directory (" + std::to_string(end - directory) + " bytes at offset " +
             Hex(directory) +
             ") runs past the end record"},
        {"more entries counted than the central directory holds",
         [end](Blob& zip) { Put16(zip, end + 8, 4), Put16(zip, end + 10, 4); },
         "the central directory ends at offset " + Hex(end) + " before central directory entry 4 of 4"},
        {"an entry running past the central directory", [lastEntry](Blob& zip) { Put16(zip, lastEntry + 32, 40); },
         "central directory entry 3 of 3 (97 bytes at offset"},
        {"fewer entries counted than the central directory holds",
         [end](Blob& zip) { Put16(zip, end + 8, 2), Put16(zip, end + 10, 2); },
         "the central directory holds 57 bytes after its 2 entries"},
        {"a bad central directory signature", [directory](Blob& zip) { zip[directory + 2] = 9; },
         "expected central directory entry 1 of 3 (signature PK\\1\\2)"},
        {"a bad local header signature", [](Blob& zip) { zip[0x39 + 3] = 0; },
         "found 0x34b50 at offset 0x39, expected the local header of README.txt (signature PK\\3\\4)"},
        {"a local header offset into the central directory",
         [lastEntry, directory](Blob& zip) { Put32(zip, lastEntry + 42, directory); },
         "the local header of LICENSE.txt (offset"},
        {"a local header offset past the end", [lastEntry](Blob& zip) { Put32(zip, lastEntry + 42, 0xFFFFFFF0); },
         "the local header of LICENSE.txt (offset 0xfffffff0) does not lie before the central directory"},
        {"data running into the central directory", [lastEntry](Blob& zip) { Put32(zip, lastEntry + 20, 500); },
         "the local header of LICENSE.txt and its 500 bytes of data"},
        {"a local header naming another file", [](Blob& zip) { zip[30] = 'q'; },
         "the local header of QuilloLLK.exe at offset 0x0 names \"quilloLLK.exe\""},
        {"a split zip", [end](Blob& zip) { Put16(zip, end + 4, 1); }, "split over several disks"},
        {"a Zip64 zip", [end](Blob& zip) { Put32(zip, end + 16, 0xFFFFFFFF); }, "defers to a Zip64 record"},
    };
    for (const Case& c : cases) {
        Blob zip = BuildZip({});
        c.change(zip);
        const Report report = CheckZip(zip, {ReleaseEntries});
        // Exactly one failure: a malformed record is to end the check instead of causing a string
        // of further messages.
        ASSERT_EQ(report.failures.size(), 1u) << c.what << ":\n" << Joined(report.failures);
        EXPECT_NE(report.failures[0].find(c.failure), std::string::npos)
            << c.what << ": expected \"" << c.failure << "\" in\n"
            << report.failures[0];
    }
}

TEST(Zip, EveryCutOfAZipIsAFailure) {
    ZipShape shape;
    // With a comment the last cuts go through it: the end record is still whole, but its comment
    // no longer fits in the file.
    shape.comment = "comment";
    const Blob zip = BuildZip(shape);
    for (std::size_t size = 0; size < zip.size(); ++size) {
        const Blob cut(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(size));
        // No list of names is given, so the structure alone has to give the cut away.
        ASSERT_FALSE(CheckZip(cut, {}).Passed()) << "cut to " << size << " of " << zip.size() << " bytes";
    }
}

// ---- text files

TEST(Text, NotepadTextPasses) {
    // All three rules switched on; the loop takes away what a case does not ask for.
    const TextRules all{true, true, true};
    struct Case {
        const char* what;
        std::string text;
        std::string summary;
    };
    // The middle line of the first text is empty and counts as a line. In "a\nb" the last line
    // counts although it has no line end.
    const Case cases[] = {
        {"Chinese and English", "\xEF\xBB\xBF# Quillo\xE8\xBF\x9E\xE8\xBF\x9E\xE7\x9C\x8B\r\n\r\n\xF0\x9F\x80\x84\r\n",
         "30 bytes, 3 lines, CR LF line ends, the byte order mark, valid UTF-8"},
        {"ASCII only, nothing asked", "a\nb", "3 bytes, 2 lines (nothing checked)"},
        {"empty, line ends and UTF-8 only", "", "0 bytes, 0 lines, CR LF line ends, valid UTF-8"},
    };
    for (const Case& c : cases) {
        TextRules rules = all;
        // The expected summary picks the rules: one that says "nothing checked" is run without
        // any.
        if (c.summary.find("nothing") != std::string::npos)
            rules = {};
        // An empty file cannot have a byte order mark, so that rule is taken out; the other two
        // hold for it.
        if (c.text.empty())
            rules.bom = false;
        const Report report = CheckText(BlobOf(c.text), rules);
        EXPECT_EQ(Joined(report.failures), "") << c.what;
        EXPECT_EQ(report.summary, c.summary) << c.what;
    }
}

TEST(Text, EachFaultFailsOnItsOwn) {
    // The mark takes bytes 0 to 2, and positions in the messages count from the start of the file:
    // in the first case "one" starts at 3 and the bare LF is byte 11.
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string text;
        std::string failure;
        // One case overrides the default: its text breaks off in the middle of a line and would
        // otherwise fail for the missing line end as well.
        TextRules rules{true, true, true};
    };
    const Case cases[] = {
        {"a bare LF", bom + "one\r\ntwo\nthree\r\n",
         "line 2 (byte 11) ends in a LF without CR (1 such line ends), expected CR LF"},
        {"Unix line ends", bom + "one\ntwo\n", "line 1 (byte 6) ends in a LF without CR (2 such line ends), expected CR LF"},
        {"a bare CR", bom + "one\rtwo\r\n", "line 1 (byte 6) ends in a CR without LF (1 such line ends), expected CR LF"},
        {"a CR at the very end", bom + "one\r\ntwo\r", "line 2 (byte 11) ends in a CR without LF (1 such line ends), "
                                                     "expected CR LF"},
        {"no line end on the last line", bom + "one\r\ntwo", "the last line, line 2 (byte 10), has no line end, "
                                                           "expected CR LF"},
        {"no byte order mark", "one\r\n", "starts with 6f 6e 65, expected the UTF-8 byte order mark ef bb bf"},
        {"a stray continuation byte", bom + "a\x80\r\n", "invalid UTF-8 at line 1 (byte 4): the byte 80 cannot start a character"},
        {"a character cut short", bom + "\xE8\xBF\r\n", "invalid UTF-8 at line 1 (byte 3): e8 bf 0d is a character cut short"},
        {"a character cut short by the end of the file", bom + "\r\n\xE8",
         "invalid UTF-8 at line 2 (byte 5): e8 is a character cut short", {false, true, true}},
        {"an overlong slash", bom + "\xC0\xAF\r\n", "invalid UTF-8 at line 1 (byte 3): the byte c0 cannot start a character"},
        {"an overlong three-byte form", bom + "\xE0\x80\xAF\r\n",
         "invalid UTF-8 at line 1 (byte 3): e0 80 af is an overlong form, a surrogate or beyond U+10FFFF"},
        {"a surrogate", bom + "\xED\xA0\x80\r\n",
         "invalid UTF-8 at line 1 (byte 3): ed a0 80 is an overlong form, a surrogate or beyond U+10FFFF"},
        {"beyond U+10FFFF", bom + "\xF4\x90\x80\x80\r\n",
         "invalid UTF-8 at line 1 (byte 3): f4 90 80 80 is an overlong form, a surrogate or beyond U+10FFFF"},
        {"GBK, not UTF-8", bom + "\r\n\xC1\xAC\xC1\xAC\xBF\xB4\r\n",
         "invalid UTF-8 at line 2 (byte 5): the byte c1 cannot start a character"},
    };
    for (const Case& c : cases) {
        // Each text breaks one rule alone. Several line ends with the same fault are one failure
        // that gives the first place and the count.
        const Report report = CheckText(BlobOf(c.text), c.rules);
        ASSERT_EQ(report.failures.size(), 1u) << c.what << ":\n" << Joined(report.failures);
        EXPECT_EQ(report.failures[0], c.failure) << c.what;
    }
}

// ---- the command line, on files

// Each test writes its files into a folder of its own in the working
// directory (the build tree), removed again when it ends.
class Command : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so the tests of this fixture do not meet in one folder
        // even if they run side by side.
        folder_ = std::filesystem::current_path() /
                  (std::string("release_check_test.") +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left its folder behind; old files must not take part
        // in this one.
        std::filesystem::remove_all(folder_);
        // Creates the test's folder and, inside it, the one for files that should lie elsewhere
        // than the exe.
        std::filesystem::create_directories(folder_ / "dist");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Returns the path as text, ready for the command line. Writing to the same name again
    // replaces the file.
    std::string Write(const std::string& name, const Blob& bytes) {
        const std::filesystem::path path = folder_ / name;
        // Binary, because text mode on Windows would turn each LF into CR LF and change the bytes
        // under test.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The flush brings write errors to light here; the file is closed when the function
        // returns, before any command opens it.
        EXPECT_TRUE(file.flush()) << path;
        return path.string();
    }

    struct Result {
        int status;
        std::string out, err;
    };
    // Calls the tool's entry point inside the test process and catches its two output streams
    // apart, so a test can tell results from error messages.
    Result Run(const std::vector<std::string>& args) {
        // The views point into `args`, which lives until the call is over.
        const std::vector<std::string_view> views(args.begin(), args.end());
        std::ostringstream out, err;
        const int status = RunCommand(views, out, err);
        return {status, out.str(), err.str()};
    }

    std::filesystem::path folder_;
};

TEST_F(Command, ImportsPrintsTheImportsOrChecksThem) {
    const std::string exe = Write("QuilloLLK.exe", BuildPe(Pe64()));
    // Without options the command prints the imports, one per line, in the form that the expected
    // list is written in.
    const Result list = Run({"imports", exe});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "comctl32.dll!#17\ncomctl32.dll!InitCommonControlsEx\nkernel32.dll!ExitProcess\n"
                        "kernel32.dll!GetLastError\n");

    // GetLastError is left out on purpose, so the comparison further down finds one import too
    // many.
    const std::string expected =
        Write("imports.txt", BlobOf("comctl32.dll!#17\ncomctl32.dll!InitCommonControlsEx\nkernel32.dll!ExitProcess\n"));
    const std::string denied = Write("post-win7.txt", BlobOf(DeniedText));
    // The DLL names are given in mixed case and must match all the same.
    const Result good = Run({"imports", exe, "--deny", denied, "--dlls", "kernel32.dll,COMCTL32.dll"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "4 imports from comctl32.dll, kernel32.dll: all checks passed\n");

    // Two rules are broken at once: the list lacks one function, and comctl32.dll, with two
    // imports, is not allowed.
    const Result bad = Run({"imports", exe, "--expect", expected, "--deny", denied, "--dlls", "kernel32.dll"});
    EXPECT_EQ(bad.status, 1);
    // A failed check writes nothing to the normal output, so a script cannot mistake it for a
    // result.
    EXPECT_EQ(bad.out, "");
    const std::string prefix = "release-check: " + exe + ": ";
    // The program's name and the file are repeated in front of each failure, but not in front of
    // the second line of a failure that has two.
    EXPECT_EQ(bad.err, prefix + "imports other functions than " + expected +
                           " lists (- listed only, + imported only):\n+kernel32.dll!GetLastError\n" + prefix +
                           "imports comctl32.dll!#17: comctl32.dll is not one of the DLLs allowed (kernel32.dll)\n" +
                           prefix +
                           "imports comctl32.dll!InitCommonControlsEx: comctl32.dll is not one of the DLLs allowed "
                           "(kernel32.dll)\n");
}

TEST_F(Command, PeReadsTheDebugFileItLinksTo) {
    // The link holds the debug file's base name, wherever the file lies.
    const std::string debug = Write("dist/QuilloLLK.exe.debug", DebugFile());
    // The exe is in another folder than its debug file; the base name in the link still has to
    // match.
    const std::string exe = Write("QuilloLLK.exe", BuildPe({}));
    // The same demands as StrictRules, except for the checksum and the missing signature, written
    // as options.
    const std::vector<std::string> rules = {"--machine", "i386",        "--gui", "--subsystem-version", "4.0",
                                            "--timestamp", "1700000000", "--no-debug-sections", "--debuglink",
                                            debug};
    std::vector<std::string> args = {"pe", exe};
    args.insert(args.end(), rules.begin(), rules.end());
    const Result good = Run(args);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(good.out.starts_with("PE32 i386 GUI, subsystem 4.0, time stamp 1700000000 ")) << good.out;

    // Replaces the debug file under the same name. The exe is unchanged, so its CRC-32 no longer
    // matches the file that the command reads.
    Write("dist/QuilloLLK.exe.debug", BlobOf("another build's debug information"));
    const Result otherDebug = Run(args);
    EXPECT_EQ(otherDebug.status, 1);
    EXPECT_NE(otherDebug.err.find(exe + ": .gnu_debuglink holds the CRC-32"), std::string::npos) << otherDebug.err;

    // One option sets one rule; the exe's other properties are not judged.
    const Result amd64 = Run({"pe", exe, "--machine", "amd64"});
    EXPECT_EQ(amd64.status, 1);
    EXPECT_EQ(amd64.err, "release-check: " + exe + ": machine i386 (0x14c), expected amd64 (0x8664)\n");
}

TEST_F(Command, PeTellsASignedExeFromAnUnsignedOne) {
    // Both files have the same name and lie in different folders, so it is the full path in the
    // messages that tells them apart.
    const std::string unsignedExe = Write("QuilloLLK.exe", BuildPe({}));
    const std::string signedExe = Write("dist/QuilloLLK.exe", BuildPe(Signed()));
    // The two options together: the stored checksum is right, and no certificate table is there.
    EXPECT_EQ(Run({"pe", unsignedExe, "--checksum", "--unsigned"}).status, 0);
    const Result good = Run({"pe", signedExe, "--checksum", "--signed"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find(", a certificate table of 32 bytes at offset "), std::string::npos) << good.out;

    // The same two exes the other way round; each must fail for the signature alone.
    const Result notSigned = Run({"pe", unsignedExe, "--signed"});
    EXPECT_EQ(notSigned.status, 1);
    EXPECT_EQ(notSigned.err, "release-check: " + unsignedExe +
                                 ": has no certificate table (data directory 4 is empty), expected an Authenticode "
                                 "signature\n");
    const Result notUnsigned = Run({"pe", signedExe, "--unsigned"});
    EXPECT_EQ(notUnsigned.status, 1);
    EXPECT_NE(notUnsigned.err.find(": has a certificate table (32 bytes at offset "), std::string::npos)
        << notUnsigned.err;
}

TEST_F(Command, ZipAndTextSayWhatTheyFound) {
    const std::string zip = Write("release.zip", BuildZip({}));
    const Result good = Run({"zip", zip, "--entries", "QuilloLLK.exe,README.txt,LICENSE.txt"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "3 entries, none with extra fields\n");
    // The zip is good but the list asks for another order: the message shows first what was found,
    // then what was expected.
    const Result order = Run({"zip", zip, "--entries", "QuilloLLK.exe,LICENSE.txt,README.txt"});
    EXPECT_EQ(order.status, 1);
    EXPECT_NE(order.err.find(zip + ": holds QuilloLLK.exe, README.txt, LICENSE.txt; expected"), std::string::npos)
        << order.err;

    // The first line ends in CR LF and the second in LF alone, the byte order mark counting in the
    // positions.
    const std::string text = Write("README.txt", BlobOf("\xEF\xBB\xBFone\r\ntwo\n"));
    const Result lf = Run({"text", text, "--utf8", "--bom", "--crlf"});
    EXPECT_EQ(lf.status, 1);
    EXPECT_EQ(lf.err, "release-check: " + text +
                          ": line 2 (byte 11) ends in a LF without CR (1 such line ends), expected CR LF\n");
    // The same file passes once its line ends are not asked about.
    EXPECT_EQ(Run({"text", text, "--utf8", "--bom"}).status, 0);
}

TEST_F(Command, ABrokenOrMissingFileIsAFailure) {
    // Never written, so opening it has to fail.
    const std::string missing = (folder_ / "nothing.exe").string();
    // Each command must treat a file that cannot be opened as a failed check, with the same
    // message.
    for (const std::string command : {"imports", "pe", "zip", "text"}) {
        const Result result = Run({command, missing});
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "release-check: " + missing + ": cannot be opened\n") << command;
    }
    const std::string exe = Write("QuilloLLK.exe", BuildPe({}));
    // The exe is there but the list is not; the message has to name the list, so the user looks at
    // the right file.
    const Result noList = Run({"imports", exe, "--expect", missing});
    EXPECT_EQ(noList.status, 1);
    EXPECT_EQ(noList.err, "release-check: " + missing + ": cannot be opened\n");
    // 16 bytes that start like a zip but are too few for the 22 of an end record.
    const std::string zip = Write("cut.zip", BlobOf("PK\x03\x04 and no more"));
    const Result cut = Run({"zip", zip});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "release-check: " + zip + ": 16 bytes, too short for a zip's end of central directory record "
                                                 "(22 bytes)\n");
}

TEST_F(Command, ABadCommandLineIsRefused) {
    const std::string exe = Write("QuilloLLK.exe", BuildPe({}));
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Among the edges: 4294967296 is one more than 32 bits hold, "4." leaves the minor number
    // empty, and an option valid for one command is refused for another.
    const Case cases[] = {
        {{}, "no command"},
        {{"strip", exe}, "unknown command 'strip'"},
        {{"pe"}, "'pe' needs a file"},
        {{"pe", exe, exe}, "one file only"},
        {{"pe", exe, "--machine", "arm64"}, "--machine is i386 or amd64, not 'arm64'"},
        {{"pe", exe, "--timestamp"}, "--timestamp needs a value"},
        {{"pe", exe, "--timestamp", "12a"}, "--timestamp '12a' is not a number"},
        {{"pe", exe, "--timestamp", "4294967296"}, "--timestamp '4294967296' is not a number up to 4294967295"},
        {{"pe", exe, "--subsystem-version", "4"}, "--subsystem-version is MAJOR.MINOR, not '4'"},
        {{"pe", exe, "--subsystem-version", "4."}, "--subsystem-version '' is not a number"},
        {{"pe", exe, "--signed", "--unsigned"}, "--signed or --unsigned, not both"},
        {{"zip", exe, "--gui"}, "'zip' has no option '--gui'"},
        {{"text", exe, "--entries", "a"}, "'text' has no option '--entries'"},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.args);
        // 2 stands for a command line that cannot be run, as distinct from 1 for a check that
        // failed.
        EXPECT_EQ(result.status, 2) << c.error;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.error;
    }
    // Asking for help is no mistake: the text goes to the normal output and the status is 0.
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage:")) << help.out;
}

}  // namespace
