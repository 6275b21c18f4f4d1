// release-check's command line: which check, its options, reading the files,
// and printing what the checks found.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>

#include "release_check.h"

namespace release_check {

namespace {

constexpr std::string_view Usage = R"(usage:
  release-check imports EXE [--expect LIST] [--deny LIST] [--dlls A.dll,B.dll,...]
  release-check pe EXE [--machine i386|amd64] [--gui] [--subsystem-version M.N]
                       [--timestamp N] [--no-debug-sections] [--debuglink FILE]
                       [--checksum] [--signed | --unsigned]
  release-check zip ZIP [--entries A,B,...]
  release-check text FILE [--crlf] [--bom] [--utf8]

Reads the file's bytes itself (no objdump, no file, no unzip).

imports   without options, prints the imports, one "dll!function" a line
          ("dll!#N" for an import by ordinal), sorted. With options, checks
          them: exactly the imports of LIST (a "-"/"+" diff of what differs),
          only DLLs of --dlls, none of the first fields of the --deny list,
          and always no API set (api-ms-win-*, ext-ms-win-*), no UCRT and no
          Visual C++ runtime. PE32 and PE32+.
pe        the PE signature, machine and optional-header magic; with the
          options, the machine, subsystem 2 (Windows GUI), the subsystem
          version, the COFF header's time stamp, no .debug_* section, and a
          .gnu_debuglink naming FILE's base name with FILE's CRC-32, the
          optional header's CheckSum computed again from the file; and
          --signed: an Authenticode signature where the certificate table
          (data directory 4) says, at the end of the file (WIN_CERTIFICATE
          entries of revision 2.0 and type PKCS#7 SignedData, the first a DER
          SEQUENCE opening with the signedData OID), or --unsigned: none.
zip       no extra field in any central directory entry or local header, and
          the entries' names exactly as listed, in that order.
text      CR LF line ends, the UTF-8 byte order mark, valid UTF-8.

Exit status: 0 when every check passed; 1 when one failed or a file could not
be read or is malformed (one line per failure on standard error, naming the
file); 2 on a bad command line.
)";

// Option names are kept with their dashes, as typed. An option given twice keeps its last value,
// and std::less<> lets the lookups take a string_view or a literal without building a std::string.
struct CommandLine {
    std::string command;
    std::string file;
    std::map<std::string, std::string, std::less<>> values;  // --option VALUE
    std::set<std::string, std::less<>> flags;                // --option
};

// Thrown by Parse and, for a bad option value, by Number and Pe; RunCommand turns it into exit
// status 2.
struct UsageError {
    std::string what;
};

// The options each command takes: those with a value, then the flags.
struct OptionNames {
    std::set<std::string_view> valued, flags;
};

// The one table of commands and options that Parse accepts. A command added here needs its own
// branch in RunCommand too, because the last branch there runs Text for whatever name is left. The
// views point at string literals, so they stay valid for the whole run.
const std::map<std::string_view, OptionNames>& Commands() {
    static const std::map<std::string_view, OptionNames> commands = {
        {"imports", {{"--expect", "--deny", "--dlls"}, {}}},
        {"pe",
         {{"--machine", "--subsystem-version", "--timestamp", "--debuglink"},
          {"--gui", "--no-debug-sections", "--checksum", "--signed", "--unsigned"}}},
        {"zip", {{"--entries"}, {}}},
        {"text", {{}, {"--crlf", "--bom", "--utf8"}}},
    };
    return commands;
}

// Checks the names and the shape of the command line but no values; those are judged later, by the
// function of the command. Options and the file may come in either order after the command.
CommandLine Parse(std::span<const std::string_view> args) {
    if (args.empty())
        throw UsageError{"no command"};
    CommandLine line;
    line.command = args[0];
    const auto command = Commands().find(args[0]);
    if (command == Commands().end())
        throw UsageError{"unknown command '" + line.command + "'"};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (command->second.flags.contains(arg)) {
            line.flags.emplace(arg);
        } else if (command->second.valued.contains(arg)) {
            // The next argument is taken as the value whatever it looks like: in "--expect --deny"
            // the list file is named "--deny". Only the end of the arguments counts as a missing
            // value.
            if (i + 1 == args.size())
                throw UsageError{std::string(arg) + " needs a value"};
            line.values[std::string(arg)] = args[++i];
        } else if (arg.starts_with("-")) {
            // A file whose name starts with '-' is taken for an option here, so it has to be given
            // as "./-name".
            throw UsageError{"'" + line.command + "' has no option '" + std::string(arg) + "'"};
        } else if (!line.file.empty()) {
            throw UsageError{"one file only: '" + line.file + "' and '" + std::string(arg) + "'"};
        } else {
            line.file = arg;
        }
    }
    if (line.file.empty())
        throw UsageError{"'" + line.command + "' needs a file"};
    return line;
}

// Empty items are kept: "a,,b" gives "a", "" and "b", and "a," gives "a" and "". An empty text
// gives no items at all, which the callers still store as a rule that is set, unlike an option
// left out.
std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    for (;;) {
        const auto comma = text.find(',');
        items.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return items;
        text.remove_prefix(comma + 1);
    }
}

// A decimal number of at most `most`.
std::uint64_t Number(std::string_view text, std::uint64_t most, const std::string& option) {
    // The test against `most` comes before each multiplication, so however long the text is,
    // `value` never passes ten times `most` plus 9, far below 64 bits for the limits used here.
    // With `most` 65535, "70000" gets through the loop and is refused after it, while a sixth
    // digit would be refused inside it. Signs and blanks are refused, leading zeros accepted.
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > most)
            throw UsageError{option + " '" + std::string(text) + "' is not a number"};
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (text.empty() || value > most)
        throw UsageError{option + " '" + std::string(text) + "' is not a number up to " + std::to_string(most)};
    return value;
}

// A file that cannot be read, be it the one checked or one named by an option; RunCommand turns it
// into exit status 1. `what` already holds the path, so nothing is put in front of it.
struct FileError {
    std::string what;
};

// Directories are refused first because some standard libraries open one without an error and it
// would then look like an empty file. The error_code overload doesn't throw: for a path that
// doesn't exist it returns false, and the open below reports it.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw FileError{path + ": is a directory"};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw FileError{path + ": cannot be opened"};
    // Stream buffer iterators take the bytes as they are, where formatted reading would skip white
    // space.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        throw FileError{path + ": cannot be read"};
    return bytes;
}

std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Without options this is a listing rather than a check: the imports go straight to `out` and the
// report has no summary. ReadImports finishes before the loop prints its first line, so a
// malformed exe prints no partial list. Malformed is caught here because RunCommand has no handler
// for it; with options, CheckImports catches it itself.
Report Imports(const CommandLine& line, const std::vector<std::uint8_t>& exe, std::ostream& out) {
    if (line.values.empty()) {
        Report report;
        try {
            for (const std::string& import : ReadImports(exe, ReadPe(exe)))
                out << import << '\n';
        } catch (const Malformed& fault) {
            report.failures.push_back(fault.what());
        }
        return report;
    }
    ImportRules rules;
    // Each list file's name goes along with its contents, since the failure messages quote it.
    if (const auto list = line.values.find("--expect"); list != line.values.end()) {
        rules.expected = ParseImportList(ReadText(list->second));
        rules.expectedFrom = list->second;
    }
    if (const auto list = line.values.find("--deny"); list != line.values.end()) {
        rules.denied = ParseDeniedList(ReadText(list->second));
        rules.deniedFrom = list->second;
    }
    if (const auto dlls = line.values.find("--dlls"); dlls != line.values.end())
        rules.dlls = SplitCommas(dlls->second);
    return CheckImports(exe, rules);
}

// Turns the options into rules. The exe has been read by now, so an unreadable exe gives status 1
// even when an option's value is wrong too.
Report Pe(const CommandLine& line, const std::vector<std::uint8_t>& exe) {
    PeRules rules;
    if (const auto machine = line.values.find("--machine"); machine != line.values.end()) {
        if (machine->second == "i386")
            rules.machine = MachineI386;
        else if (machine->second == "amd64")
            rules.machine = MachineAmd64;
        else
            throw UsageError{"--machine is i386 or amd64, not '" + machine->second + "'"};
    }
    rules.gui = line.flags.contains("--gui");
    if (const auto version = line.values.find("--subsystem-version"); version != line.values.end()) {
        const std::string& text = version->second;
        // Splits at the first dot: "6.1" gives 6 and 1. "6.1.2" leaves "1.2" for the minor number,
        // which Number refuses for its dot, and "6." leaves an empty text, refused as well.
        const auto dot = text.find('.');
        if (dot == std::string::npos)
            throw UsageError{"--subsystem-version is MAJOR.MINOR, not '" + text + "'"};
        rules.subsystemVersion = {
            static_cast<std::uint16_t>(Number(std::string_view(text).substr(0, dot), 0xFFFF, "--subsystem-version")),
            static_cast<std::uint16_t>(Number(std::string_view(text).substr(dot + 1), 0xFFFF, "--subsystem-version"))};
    }
    if (const auto stamp = line.values.find("--timestamp"); stamp != line.values.end())
        rules.timeStamp = static_cast<std::uint32_t>(Number(stamp->second, 0xFFFFFFFF, "--timestamp"));
    rules.noDebugSections = line.flags.contains("--no-debug-sections");
    rules.checkSum = line.flags.contains("--checksum");
    // With neither flag `signature` stays unset, which is a third state: the signature is then not
    // checked either way.
    if (line.flags.contains("--signed") && line.flags.contains("--unsigned"))
        throw UsageError{"--signed or --unsigned, not both"};
    if (line.flags.contains("--signed") || line.flags.contains("--unsigned"))
        rules.signature = line.flags.contains("--signed");
    // Only the base name is compared, so "out/app.debug" must appear in the exe as "app.debug".
    // The CRC-32 is computed from the file as it is now, so it has to be the very file the link
    // was made from.
    if (const auto debug = line.values.find("--debuglink"); debug != line.values.end())
        rules.debugLink = DebugLink{std::filesystem::path(debug->second).filename().string(),
                                    Crc32(ReadFile(debug->second))};
    return CheckPe(exe, rules);
}

Report Zip(const CommandLine& line, const std::vector<std::uint8_t>& zip) {
    ZipRules rules;
    if (const auto entries = line.values.find("--entries"); entries != line.values.end())
        rules.entries = SplitCommas(entries->second);
    return CheckZip(zip, rules);
}

Report Text(const CommandLine& line, const std::vector<std::uint8_t>& text) {
    TextRules rules;
    rules.crlf = line.flags.contains("--crlf");
    rules.bom = line.flags.contains("--bom");
    rules.utf8 = line.flags.contains("--utf8");
    return CheckText(text, rules);
}

}  // namespace

// Help is recognised only as the first argument; "pe --help" reaches Parse, which refuses it as an
// unknown option with status 2.
int RunCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << Usage;
        return out.flush() ? 0 : 1;
    }
    CommandLine line;
    // The handlers below take UsageError and FileError only. A Malformed that got this far would
    // leave the function, so a check has to turn it into a failure in its report, as Imports and
    // CheckImports do.
    try {
        line = Parse(args);
        const std::vector<std::uint8_t> bytes = ReadFile(line.file);
        Report report;
        if (line.command == "imports")
            report = Imports(line, bytes, out);
        else if (line.command == "pe")
            report = Pe(line, bytes);
        else if (line.command == "zip")
            report = Zip(line, bytes);
        else
            report = Text(line, bytes);
        // A failure of several lines, such as the difference from an import list, gets the prefix
        // on its first line only.
        for (const std::string& failure : report.failures)
            err << "release-check: " << line.file << ": " << failure << '\n';
        if (!report.summary.empty())
            out << report.summary << '\n';
        // Flushing before the verdict makes a full disk or closed pipe show up here; without it a
        // cut-off listing could still end with status 0.
        if (!out.flush()) {
            err << "release-check: cannot write standard output\n";
            return 1;
        }
        return report.Passed() ? 0 : 1;
    } catch (const UsageError& error) {
        err << "release-check: " << error.what << " (try --help)\n";
        return 2;
    } catch (const FileError& error) {
        err << "release-check: " << error.what << '\n';
        return 1;
    }
}

}  // namespace release_check
