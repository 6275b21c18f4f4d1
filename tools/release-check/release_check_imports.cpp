// The checks of an exe's imports: the exact list, the DLLs it may use, and
// what no Windows 7 has.
#include <algorithm>
#include <cctype>

#include "release_check.h"

namespace release_check {

namespace {

// std::tolower is undefined for negative values other than EOF, and a plain char above 0x7F may be
// negative, hence the cast to unsigned char.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

// '\r' counts as blank because Lines cuts at '\n' only and leaves it on the lines of a CR LF file.
// The result is a view into `text`, not a copy.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // The last line may lack its '\n'. That case needs its own branch because npos + 1 wraps
        // to 0, which would remove nothing and loop forever. A final '\n' adds no empty line after
        // it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// An entry without '!' comes back whole, since substr stops at the end when find returns npos.
std::string_view DllOf(std::string_view import) { return import.substr(0, import.find('!')); }

// Whether `name` starts with `prefix` followed by at least one digit.
bool PrefixAndDigit(std::string_view name, std::string_view prefix) {
    // The size is tested first so that the index is valid. The digit is what tells "msvcr120.dll"
    // from "msvcrt.dll", where a 't' follows "msvcr".
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           std::isdigit(static_cast<unsigned char>(name[prefix.size()]));
}

// The Universal CRT and the Visual C++ runtimes (vcruntime140_1.dll,
// msvcp140_2.dll, msvcr120.dll, ...): none ships with Windows 7. msvcrt.dll,
// the system's own C library, is not one of them.
bool IsVisualCppRuntime(std::string_view dll) {
    return dll.starts_with("ucrtbase") || dll.starts_with("vcruntime") || PrefixAndDigit(dll, "msvcr") ||
           PrefixAndDigit(dll, "msvcp");
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// "- listed" and "+ imported" lines for what only one side has, in order.
std::string Difference(const std::vector<std::string>& listed, const std::vector<std::string>& imported) {
    // A merge of two lists that must both be sorted and free of duplicates. Listed {A, C} against
    // imported {B, C} gives "-A", then "+B", and C is passed over on both sides. Each line starts
    // with its newline, so the result can follow a header directly, and equal lists give an empty
    // string.
    std::string lines;
    auto a = listed.begin();
    auto b = imported.begin();
    while (a != listed.end() || b != imported.end()) {
        if (b == imported.end() || (a != listed.end() && *a < *b))
            lines += "\n-" + *a++;
        else if (a == listed.end() || *b < *a)
            lines += "\n+" + *b++;
        else
            ++a, ++b;
    }
    return lines;
}

}  // namespace

// '#' counts only at the start of a line, because an import by ordinal such as "x.dll!#5" contains
// one. Order, case and duplicates stay as written.
std::vector<std::string> ParseImportList(std::string_view text) {
    std::vector<std::string> imports;
    for (const std::string_view line : Lines(text)) {
        const std::string_view import = Trim(line);
        if (!import.empty() && import[0] != '#')
            imports.emplace_back(import);
    }
    return imports;
}

std::vector<std::string> ParseDeniedList(std::string_view text) {
    std::vector<std::string> denied;
    for (const std::string_view line : Lines(text)) {
        // The comment is cut off before the first field is taken, so "x.dll!F 6.2 # note" gives
        // "x.dll!F" and a line with only a comment gives nothing.
        std::string_view field = Trim(line.substr(0, line.find('#')));
        field = field.substr(0, field.find_first_of(" \t"));
        if (!field.empty())
            denied.emplace_back(field);
    }
    return denied;
}

// A malformed exe or one without imports ends the check at once, as nothing is left to compare.
// After that failures add up, and one import can cause several.
Report CheckImports(Bytes exe, const ImportRules& rules) {
    Report report;
    const auto fail = [&report](std::string failure) { report.failures.push_back(std::move(failure)); };
    std::vector<std::string> imports;
    try {
        imports = ReadImports(exe, ReadPe(exe));
    } catch (const Malformed& fault) {
        fail(fault.what());
        return report;
    }
    if (imports.empty()) {
        fail("no imports at all, expected at least kernel32.dll's");
        return report;
    }

    if (rules.expected) {
        // Sorted and with duplicates removed, to match what ReadImports returns, as Difference
        // needs. Case isn't folded here, so the list must write its DLL names in lower case.
        std::vector<std::string> listed = *rules.expected;
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        if (const std::string lines = Difference(listed, imports); !lines.empty())
            fail("imports other functions than " + rules.expectedFrom + " lists (- listed only, + imported only):" +
                 lines);
    }
    std::vector<std::string> dlls;
    std::vector<std::string> denied;
    // Left empty both when no DLL list was given and when the list given is empty. The loop below
    // therefore asks `rules.dlls` itself: unset allows every DLL, an empty list none.
    for (const std::string& dll : rules.dlls.value_or(std::vector<std::string>{}))
        dlls.push_back(Lower(dll));
    for (const std::string& import : rules.denied)
        denied.push_back(Lower(import));
    std::vector<std::string> used;
    for (const std::string& import : imports) {
        const std::string dll(DllOf(import));  // already in lower case
        // Keeps each DLL once, in the order first met, for the summary.
        if (std::find(used.begin(), used.end(), dll) == used.end())
            used.push_back(dll);
        if (rules.dlls && std::find(dlls.begin(), dlls.end(), dll) == dlls.end())
            fail("imports " + import + ": " + dll + " is not one of the DLLs allowed (" + Joined(dlls) + ")");
        if (dll.starts_with("api-ms-win-") || dll.starts_with("ext-ms-win-"))
            fail("imports " + import + ": " + dll + " is an API set, which Windows 7 resolves only in part");
        if (IsVisualCppRuntime(dll))
            fail("imports " + import + ": " + dll + " is the UCRT or a Visual C++ runtime, which Windows 7 lacks");
        // The function part still has the exe's own case, so the whole import is lowered to match
        // the lowered list.
        if (std::find(denied.begin(), denied.end(), Lower(import)) != denied.end())
            fail("imports " + import + ", which " + rules.deniedFrom + " lists as missing from Windows 7");
    }
    if (report.Passed())
        report.summary = std::to_string(imports.size()) + " imports from " + Joined(used) + ": all checks passed";
    return report;
}

}  // namespace release_check
