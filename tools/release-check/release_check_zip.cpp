// Walking a zip file's records: the end of central directory record, the
// central directory, and the local header of each entry.
#include <algorithm>

#include "release_check.h"
#include "release_check_bytes.h"

namespace release_check {

namespace {

// The signatures are written as the little-endian numbers that U32 is compared with, so the bytes
// of "PK" stand at the low end.
constexpr std::uint32_t EndSignature = 0x06054b50;      // "PK\5\6"
constexpr std::uint32_t CentralSignature = 0x02014b50;  // "PK\1\2"
constexpr std::uint32_t LocalSignature = 0x04034b50;    // "PK\3\4"
// The sizes of the fixed part of each record, before its name, extra field and comment.
constexpr std::uint64_t EndSize = 22;
constexpr std::uint64_t CentralSize = 46;
constexpr std::uint64_t LocalSize = 30;
// The comment's length is a 16-bit field, which limits how far back from the end of the file the
// end record can start.
constexpr std::uint64_t LongestComment = 0xFFFF;

// The end record: the last "PK\5\6" whose comment reaches exactly the end of
// the file (a comment may itself hold those four bytes).
std::uint64_t FindEndRecord(const ByteView& zip) {
    if (zip.Size() < EndSize)
        throw Malformed(std::to_string(zip.Size()) +
                        " bytes, too short for a zip's end of central directory record (22 bytes)");
    // The latest place where a whole end record still fits. The size test above keeps this
    // subtraction from wrapping.
    const std::uint64_t last = zip.Size() - EndSize;
    const std::uint64_t first = last > LongestComment ? last - LongestComment : 0;
    // Scans backwards with first included: the comparison sees the value before the decrement, so
    // the loop also works when first is 0, where a plain at >= first would never become false for
    // an unsigned number. With 1000 bytes and a 10-byte comment, the record is found at 968, as
    // 968 + 22 + 10 = 1000.
    for (std::uint64_t at = last + 1; at-- > first;)
        if (zip.U32(at, "a zip's end record") == EndSignature &&
            at + EndSize + zip.U16(at + 20, "the zip comment's length") == zip.Size())
            return at;
    throw Malformed("no end of central directory record (PK\\5\\6 followed by its comment up to the end of the file)");
}

// Describes what stands where a signature was expected, for the messages in ReadZip. Fewer than
// four bytes left count as the end of the file.
std::string Signature(const ByteView& zip, std::uint64_t at) {
    if (!zip.Has(at, 4))
        return "the end of the file";
    return Hex(zip.U32(at, "a signature"));
}

}  // namespace

// Returns the entries in the order of the central directory, and throws Malformed at the first
// record that contradicts another, so a caller never gets a partial list.
std::vector<ZipEntry> ReadZip(Bytes bytes) {
    const ByteView zip(bytes);
    const std::uint64_t end = FindEndRecord(zip);
    const std::uint16_t disk = zip.U16(end + 4, "the end record's disk number");
    const std::uint16_t directoryDisk = zip.U16(end + 6, "the end record's central directory disk");
    const std::uint16_t entriesHere = zip.U16(end + 8, "the end record's entries on this disk");
    const std::uint16_t count = zip.U16(end + 10, "the end record's total entries");
    const std::uint32_t directorySize = zip.U32(end + 12, "the central directory's size");
    const std::uint32_t directory = zip.U32(end + 16, "the central directory's offset");
    if (disk != 0 || directoryDisk != 0 || entriesHere != count)
        throw Malformed("the end record describes a zip split over several disks (disk " + std::to_string(disk) +
                        ", " + std::to_string(entriesHere) + " of " + std::to_string(count) + " entries here)");
    // These all-ones values mark a field whose real value is in a Zip64 record. Refusing them here
    // also keeps count below 0xFFFF, which the entry loop relies on.
    if (count == 0xFFFF || directory == 0xFFFFFFFF || directorySize == 0xFFFFFFFF)
        throw Malformed("the end record defers to a Zip64 record, which a release zip never needs");
    // Added in 64 bits, since two 32-bit fields can wrap: 0xFFFFFFF0 + 0x20 would come out as 0x10
    // and pass.
    if (std::uint64_t{directory} + directorySize > end)
        throw Malformed("the central directory (" + std::to_string(directorySize) + " bytes at offset " +
                        Hex(directory) + ") runs past the end record at " + Hex(end));
    const std::uint64_t directoryEnd = std::uint64_t{directory} + directorySize;

    std::vector<ZipEntry> entries;
    std::uint64_t at = directory;
    // The 16-bit counter can pass count and end the loop only because count is at most 0xFFFE.
    for (std::uint16_t i = 1; i <= count; ++i) {
        const std::string which = "central directory entry " + std::to_string(i) + " of " + std::to_string(count);
        // The subtraction can't wrap: at starts no later than directoryEnd and moves on only by a
        // length that was found to fit. The fixed part must fit before its fields are read.
        if (directoryEnd - at < CentralSize)
            throw Malformed("the central directory ends at offset " + Hex(directoryEnd) + " before " + which);
        if (zip.U32(at, which) != CentralSignature)
            throw Malformed("found " + Signature(zip, at) + " at offset " + Hex(at) + ", expected " + which +
                            " (signature PK\\1\\2)");
        // The compressed size is taken from the central directory because a local header may leave
        // it at zero and give it after the data instead.
        const std::uint32_t packedSize = zip.U32(at + 20, "the compressed size in " + which);
        const std::uint16_t nameLength = zip.U16(at + 28, "the name length in " + which);
        ZipEntry entry;
        entry.centralExtra = zip.U16(at + 30, "the extra field length in " + which);
        const std::uint16_t commentLength = zip.U16(at + 32, "the comment length in " + which);
        entry.localOffset = zip.U32(at + 42, "the local header offset in " + which);
        // CentralSize is 64 bits wide, so the sum is too. It is also the step to the next entry,
        // since the records lie back to back.
        const std::uint64_t length = CentralSize + nameLength + entry.centralExtra + commentLength;
        if (directoryEnd - at < length)
            throw Malformed(which + " (" + std::to_string(length) + " bytes at offset " + Hex(at) +
                            ") runs past the end of the central directory at " + Hex(directoryEnd));
        const Bytes name = zip.Range(at + CentralSize, nameLength, "the name in " + which);
        entry.name.assign(name.begin(), name.end());

        // Widened to 64 bits so that adding the header size to an offset near 0xFFFFFFFF can't
        // wrap past the check below.
        const std::uint64_t local = entry.localOffset;
        const std::string header = "the local header of " + entry.name;
        if (local + LocalSize > directory)
            throw Malformed(header + " (offset " + Hex(local) + ") does not lie before the central directory at " +
                            Hex(directory));
        if (zip.U32(local, header) != LocalSignature)
            throw Malformed("found " + Signature(zip, local) + " at offset " + Hex(local) + ", expected " + header +
                            " (signature PK\\3\\4)");
        const std::uint16_t localNameLength = zip.U16(local + 26, "the name length in " + header);
        entry.localExtra = zip.U16(local + 28, "the extra field length in " + header);
        // The local header has its own name and extra field lengths, and the extra field may
        // differ from the central one, so the end of the data must be worked out from the local
        // values.
        const std::uint64_t dataEnd = local + LocalSize + localNameLength + entry.localExtra + packedSize;
        if (dataEnd > directory)
            throw Malformed(header + " and its " + std::to_string(packedSize) + " bytes of data (offset " +
                            Hex(local) + ") run into the central directory at " + Hex(directory));
        const Bytes localName = zip.Range(local + LocalSize, localNameLength, "the name in " + header);
        // A zip stores each name twice, and programs differ in which one they read, so both must
        // agree byte for byte.
        if (!std::equal(localName.begin(), localName.end(), name.begin(), name.end()))
            throw Malformed(header + " at offset " + Hex(local) + " names \"" +
                            std::string(localName.begin(), localName.end()) + "\"");
        entries.push_back(std::move(entry));
        // Moves on only after the entry has passed its checks, which keeps at within directoryEnd.
        at += length;
    }
    // The entry count and the directory size must tell the same story. With a count of 0 the loop
    // does not run, so the directory has to be empty.
    if (at != directoryEnd)
        throw Malformed("the central directory holds " + std::to_string(directoryEnd - at) + " bytes after its " +
                        std::to_string(count) + " entries");
    return entries;
}

Report CheckZip(Bytes zip, const ZipRules& rules) {
    Report report;
    std::vector<ZipEntry> entries;
    try {
        // ReadZip throws, while CheckZip reports: a malformed zip becomes a single failure, and
        // the checks below are skipped because there are no entries to judge.
        entries = ReadZip(zip);
    } catch (const Malformed& fault) {
        report.failures.push_back(fault.what());
        return report;
    }
    // Extra fields would hold the owner and the file times of the machine
    // that made the zip.
    for (const ZipEntry& entry : entries) {
        // The two extra fields are separate and can differ, so an entry can fail once for each.
        if (entry.centralExtra != 0)
            report.failures.push_back(entry.name + " has " + std::to_string(entry.centralExtra) +
                                      " bytes of extra fields in its central directory entry, expected none");
        if (entry.localExtra != 0)
            report.failures.push_back(entry.name + " has " + std::to_string(entry.localExtra) +
                                      " bytes of extra fields in its local header (offset " +
                                      Hex(entry.localOffset) + "), expected none");
    }
    // Without a list in the rules the names are not checked. An empty list is a rule of its own
    // and demands a zip without entries.
    if (rules.entries) {
        std::vector<std::string> names;
        for (const ZipEntry& entry : entries)
            names.push_back(entry.name);
        // Compares the whole sequence, so a missing, additional, repeated or reordered name fails.
        if (names != *rules.entries) {
            const auto list = [](const std::vector<std::string>& items) {
                std::string text;
                for (const std::string& item : items)
                    text += (text.empty() ? "" : ", ") + item;
                return items.empty() ? std::string("nothing") : text;
            };
            report.failures.push_back("holds " + list(names) + "; expected " + list(*rules.entries) +
                                      ", in that order");
        }
    }
    // The summary can claim that no entry has extra fields because one would have added a failure
    // above.
    if (report.Passed())
        report.summary = std::to_string(entries.size()) + " entries, none with extra fields";
    return report;
}

}  // namespace release_check
