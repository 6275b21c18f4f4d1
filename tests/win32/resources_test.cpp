// The resources of QuilloLLK.exe, read the way Windows reads them: version
// information, the icon, and the manifest parsed as XML with its namespaces. Checks the 64-bit program beside
// this build and, when it has been built, the 32-bit one of the working tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The version CMakeLists.txt's project() gives, as the resource takes it.
#include "version.h"

namespace {

// Cuts the running test's path after its last separator and keeps that separator, so callers can
// append to the result directly: C:\b\win64\tests\win32\t.exe gives C:\b\win64\tests\win32\.
std::wstring ThisDirectory() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// build/<preset>/tests/win32/ -> build/<preset>/bin/QuilloLLK.exe
std::vector<std::wstring> Programs() {
    // Three steps up lead from tests/win32 past tests and the preset to build/, and the trailing
    // separator lets a preset name follow.
    const std::wstring build = ThisDirectory() + L"..\\..\\..\\";
    std::vector<std::wstring> found;
    // A program that is not there is left out rather than failed, so a tree with one preset built
    // can still be tested. VersionInformation asserts that at least one was found.
    for (const wchar_t* preset : {L"win64", L"win32"}) {
        const std::wstring exe = build + preset + L"\\bin\\QuilloLLK.exe";
        if (GetFileAttributesW(exe.c_str()) != INVALID_FILE_ATTRIBUTES)
            found.push_back(exe);
    }
    return found;
}

// Looks KEY up in the string table of a block filled by GetFileVersionInfoW. The value found lies
// inside the block and is copied on return. An absent key gives "<missing>", so the failed
// comparison shows what was wrong.
std::wstring VersionString(const std::vector<char>& block, const wchar_t* key) {
    void* value = nullptr;
    UINT length = 0;
    // 0804 is the language and 04B0 the code page in hexadecimal (0x04B0 = 1200), the same pair
    // that VersionInformation expects under Translation.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + key;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || value == nullptr)
        return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

// ---- a small XML reader: elements, attributes, namespaces and text, enough
// for a manifest (comments and processing instructions are passed over)

struct XmlElement {
    // An empty space means that the element is in no namespace.
    std::string space, name;  // the namespace's URI and the local name
    // By name; an attribute with a prefix goes under "{URI}name".
    std::map<std::string, std::string> attributes;
    // Owned by value, so the root holds the whole tree. Pointers handed out by Children() point in
    // here and last only while the tree is alive and unchanged.
    std::vector<XmlElement> children;
    // Gathered piece by piece: <a>x<b/>y</a> leaves "xy" here, and b's own text stays in b.
    std::string text;  // its own text, between its children, as written

    bool Is(const std::string& uri, const std::string& local) const { return space == uri && name == local; }
    // Looks at direct children only and keeps document order. When none match the list is empty,
    // so nested loops over a path simply find nothing if a level is absent.
    std::vector<const XmlElement*> Children(const std::string& uri, const std::string& local) const {
        std::vector<const XmlElement*> found;
        for (const XmlElement& child : children)
            if (child.Is(uri, local))
                found.push_back(&child);
        return found;
    }
    // KEY is the bare name, or "{URI}name" for a prefixed attribute. An absent one gives
    // "<missing>" rather than an empty string, which an attribute may really hold.
    std::string Attribute(const std::string& key) const {
        const auto found = attributes.find(key);
        return found == attributes.end() ? "<missing>" : found->second;
    }
};

// A recursive-descent reader with one cursor, at_. Each parsing step starts at the cursor and
// leaves it just past what it took. A step that fails has recorded its reason through Fail(), and
// its callers return at once, so the first error is the one kept. A reader serves for one
// Document() call, since the cursor is not set back.
class XmlReader {
public:
    // Keeps a reference, not a copy: the text must outlive the reader.
    explicit XmlReader(const std::string& text) : text_(text) {}

    std::optional<XmlElement> Document() {
        // A UTF-8 byte order mark takes three bytes and is no part of the markup, so the cursor
        // starts behind it.
        if (Starts("\xEF\xBB\xBF"))
            at_ = 3;
        XmlElement root;
        // The prefix xml is bound from the start, as XML has it without a declaration. No default
        // namespace is, so an unprefixed root without xmlns ends up in none.
        if (!SkipMisc() || !Element({{"xml", "http://www.w3.org/XML/1998/namespace"}}, root) || !SkipMisc())
            return std::nullopt;
        // Only spaces, comments and processing instructions may follow the root: "<a/><b/>" stops
        // here, at byte 4.
        if (at_ != text_.size()) {
            Fail("text after the root element");
            return std::nullopt;
        }
        return root;
    }
    const std::string& Error() const { return error_; }

private:
    using Scope = std::map<std::string, std::string>;  // prefix ("" for the default) to URI

    // Returns false so that a caller can record the error and give up in one statement. The offset
    // is the cursor's at that moment, counted from 0, so call it before moving the cursor.
    bool Fail(const std::string& what) {
        error_ = what + " at byte " + std::to_string(at_);
        return false;
    }
    // compare() cuts the range at the end of the text, so a remainder shorter than S just does not
    // match. It throws if at_ is beyond the end, so the cursor must never pass text_.size().
    bool Starts(const char* s) const { return text_.compare(at_, std::strlen(s), s) == 0; }
    void SkipSpace() {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr)
            ++at_;
    }
    // Moves behind the next END. If there is none the cursor stays put, so the error names the
    // place where the unclosed part began.
    bool SkipPast(const char* end) {
        const std::size_t found = text_.find(end, at_);
        if (found == std::string::npos)
            return Fail(std::string("no ") + end);
        at_ = found + std::strlen(end);
        return true;
    }
    // Spaces, comments and processing instructions (the XML declaration).
    bool SkipMisc() {
        // Loops because these may follow one another in any order. Anything else, the end of the
        // text included, ends it with success; only an unclosed comment or instruction fails.
        for (;;) {
            SkipSpace();
            if (Starts("<?")) {
                if (!SkipPast("?>"))
                    return false;
            } else if (Starts("<!--")) {
                if (!SkipPast("-->"))
                    return false;
            } else {
                return true;
            }
        }
    }
    // Takes the longest run of name characters, the colon included, so a prefix is still attached
    // for Resolve() to split off. Bytes with the high bit set are accepted, which keeps UTF-8
    // names whole. When nothing fits it returns an empty string without moving, and callers take
    // that as an error.
    std::string Name() {
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                      std::strchr("_:-.", text_[at_]) != nullptr || (text_[at_] & 0x80) != 0))
            ++at_;
        return text_.substr(start, at_ - start);
    }
    // Appends the decoded value to VALUE, which the caller passes empty. The cursor stays on the
    // opening quote until the end, so each error points at the start of the value.
    bool QuotedValue(std::string& value) {
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
            return Fail("a value without quotes");
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside. The end is found before entities are decoded, so &quot; does not close a value.
        const std::size_t end = text_.find(text_[at_], at_ + 1);
        if (end == std::string::npos)
            return Fail("a value without its closing quote");
        static const std::pair<std::string, char> entities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        // No step in the loop header, because the branches advance by different lengths: in a&lt;b
        // the letter a moves i by 1, and the entity adds '<' and moves it by 4.
        for (std::size_t i = at_ + 1; i < end;) {
            if (text_[i] == '<')
                return Fail("'<' in a value");
            if (text_[i] != '&') {
                value += text_[i++];
                continue;
            }
            // Compares the whole entity, semicolon included. Character references by number, such
            // as &#10;, match none and are refused.
            const auto entity = std::find_if(std::begin(entities), std::end(entities),
                                             [&](const auto& e) { return text_.compare(i, e.first.size(), e.first) == 0; });
            if (entity == std::end(entities))
                return Fail("an entity other than the five of XML");
            value += entity->second;
            i += entity->first.size();
        }
        at_ = end + 1;
        return true;
    }
    // A name with or without a prefix, in the namespaces of SCOPE. An element
    // without a prefix is in the default namespace, an attribute in none.
    bool Resolve(const std::string& qualified, const Scope& scope, bool isElement, std::string& space,
                 std::string& local) {
        // Splits at the first colon: c:application gives the prefix c and the local name
        // application.
        const std::size_t colon = qualified.find(':');
        const std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
        local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
        space.clear();
        if (prefix.empty() && !isElement)
            return true;
        const auto found = scope.find(prefix);
        // An unprefixed element with no default namespace in scope is fine and keeps the empty
        // space. Only a prefix that nothing declares is an error.
        if (found != scope.end())
            space = found->second;
        else if (!prefix.empty())
            return Fail("the prefix " + prefix + " is not declared");
        return true;
    }
    // Reads one element from its '<' to just past its end, calling itself for children. SCOPE is
    // taken by value: declarations made here reach the children through their copies, but not the
    // parent or siblings.
    bool Element(Scope scope, XmlElement& element) {
        if (!Starts("<"))
            return Fail("no element");
        ++at_;
        const std::string tag = Name();
        if (tag.empty())
            return Fail("an element without a name");
        // Held back until the whole tag is read, since a prefix may be used before its
        // declaration: <x c:y='1' xmlns:c='u'> is valid.
        std::vector<std::pair<std::string, std::string>> attributes;
        for (;;) {
            const std::size_t before = at_;
            SkipSpace();
            if (Starts("/>") || Starts(">"))
                break;
            std::string name = Name(), value;
            // Also where a tag cut off by the end of the text is caught, as Name() then returns
            // nothing.
            if (at_ == before || name.empty())
                return Fail("a bad attribute in <" + tag + ">");
            SkipSpace();
            if (!Starts("="))
                return Fail("no '=' after " + name);
            ++at_;
            SkipSpace();
            if (!QuotedValue(value))
                return false;
            // Declarations go into the scope and not among the attributes, replacing an inherited
            // binding of the same prefix. For xmlns:asmv1 the part after the six characters of
            // "xmlns:" is the prefix, asmv1.
            if (name == "xmlns")
                scope[""] = value;
            else if (name.rfind("xmlns:", 0) == 0)
                scope[name.substr(6)] = value;
            else
                attributes.emplace_back(name, value);
        }
        // Must come after the loop above: the element's own declarations apply to its own name
        // too.
        if (!Resolve(tag, scope, true, element.space, element.name))
            return false;
        for (const auto& [name, value] : attributes) {
            std::string space, local;
            if (!Resolve(name, scope, false, space, local))
                return false;
            // The key holds the URI, not the prefix, so a:x and b:x count as the same attribute
            // when both prefixes stand for one URI. emplace() keeps the first and reports the
            // second.
            if (!element.attributes.emplace(space.empty() ? local : "{" + space + "}" + local, value).second)
                return Fail("the attribute " + name + " twice");
        }
        if (Starts("/>")) {
            at_ += 2;
            return true;
        }
        // The attribute loop ends at "/>" or ">", and the first has returned above, so this steps
        // over the '>'.
        ++at_;
        for (;;) {  // text, comments and elements, up to the end tag
            const std::size_t next = text_.find('<', at_);
            if (next == std::string::npos)
                return Fail("no end tag for <" + tag + ">");
            element.text += text_.substr(at_, next - at_);
            at_ = next;
            // Tested before a child is tried, because Element() would take "</" for an element
            // without a name.
            if (Starts("</")) {
                at_ += 2;
                const std::string closing = Name();
                SkipSpace();
                // End tags are compared as written, prefix included, so another prefix for the
                // same URI does not close the element. Spaces before the '>' are allowed.
                if (closing != tag || !Starts(">"))
                    return Fail("</" + closing + "> ends <" + tag + ">");
                ++at_;
                return true;
            }
            // Each of the three has its own terminator, picked by how it opens. What is inside is
            // skipped and adds nothing to the element's text.
            if (Starts("<!--") || Starts("<?") || Starts("<![CDATA[")) {
                if (!SkipPast(Starts("<!--") ? "-->" : Starts("<?") ? "?>" : "]]>"))
                    return false;
                continue;
            }
            // The child is parsed in place. The recursion adds only to the child's own list, so
            // the reference to back() stays valid until it returns.
            element.children.emplace_back();
            if (!Element(scope, element.children.back()))
                return false;
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
    std::string error_;
};

// On success ERROR is set to an empty string. On failure the result is empty and ERROR tells what
// went wrong and at which byte.
std::optional<XmlElement> ParseXml(const std::string& text, std::string& error) {
    XmlReader reader(text);
    std::optional<XmlElement> root = reader.Document();
    error = reader.Error();
    return root;
}

TEST(Resources, VersionInformation) {
    const auto programs = Programs();
    ASSERT_FALSE(programs.empty());
    for (const std::wstring& exe : programs) {
        SCOPED_TRACE(std::string(exe.begin(), exe.end()));
        const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
        ASSERT_GT(size, 0u);
        // fixed and translation below point into this block, so it has to live as long as they are
        // read.
        std::vector<char> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // MAJOR.MINOR.PATCH.0, high word first.
        const DWORD versionMs = MAKELONG(LLK_VERSION_MINOR, LLK_VERSION_MAJOR);
        // MAKELONG takes the low word first, hence the order of the arguments. Version 1.2.3 would
        // give 0x00010002 above and 0x00030000 here.
        const DWORD versionLs = MAKELONG(0, LLK_VERSION_PATCH);
        EXPECT_EQ(fixed->dwFileVersionMS, versionMs);
        EXPECT_EQ(fixed->dwFileVersionLS, versionLs);
        EXPECT_EQ(fixed->dwProductVersionMS, versionMs);
        EXPECT_EQ(fixed->dwProductVersionLS, versionLs);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));

        DWORD* translation = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
        // Four bytes are exactly one pair of language (low word) and code page (high word), so a
        // second translation would fail here.
        ASSERT_EQ(length, 4u);
        EXPECT_EQ(LOWORD(*translation), 0x0804);
        EXPECT_EQ(HIWORD(*translation), 1200);

        const std::string text = LLK_VERSION_TEXT;
        const std::wstring version(text.begin(), text.end());
        EXPECT_EQ(VersionString(block, L"FileVersion"), version);
        EXPECT_EQ(VersionString(block, L"ProductVersion"), version);
        // The window's title, and so the product's name, keep 1.0.
        EXPECT_EQ(VersionString(block, L"ProductName"), L"Quillo连连看辅助1.0");
        // A key that is absent fails as well, since "<missing>" does not contain the name.
        for (const wchar_t* key : {L"FileDescription", L"CompanyName", L"LegalCopyright", L"Comments"})
            EXPECT_NE(VersionString(block, key).find(L"Quillo"), std::wstring::npos) << "names the maker";
    }
}

TEST(Resources, OneIconOf48By48At32Bits) {
    for (const std::wstring& exe : Programs()) {
        SCOPED_TRACE(std::string(exe.begin(), exe.end()));
        // Mapped as data only: none of the program's code runs, and the 32-bit program can be read
        // from a 64-bit test.
        const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);

        const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        // GRPICONDIR: reserved, type, count, then 14-byte entries.
        const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        // The count follows two 2-byte fields, so it is at offset 4 and the first entry at offset
        // 6.
        const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
        ASSERT_EQ(count, 1);
        const BYTE* entry = dir + 6;
        EXPECT_EQ(entry[0], 48);  // width
        EXPECT_EQ(entry[1], 48);  // height
        // Within an entry, four single bytes and the 2-byte planes field come first, which puts
        // the bit count at offset 6.
        EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);  // bits per pixel

        // dir and entry point into the mapped file, so it is released only after the last read.
        FreeLibrary(module);
    }
}

// ---- the manifest, read as Windows reads it: by namespace, not by its text

// Windows takes the supported versions from assembly/compatibility/application/
// supportedOS, the first in the assembly namespace and the others in the
// compatibility namespace, whatever prefixes the file uses for them.
constexpr char AssemblyV1[] = "urn:schemas-microsoft-com:asm.v1";
// These URIs are compared as whole strings and never fetched. To the reader, v1 and v3 are as
// different as two unrelated names.
constexpr char AssemblyV3[] = "urn:schemas-microsoft-com:asm.v3";
constexpr char Compatibility[] = "urn:schemas-microsoft-com:compatibility.v1";
constexpr char WindowsSettings2005[] = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr char WindowsSettings2016[] = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// The Windows versions the program supports: 7, 8, 8.1, and 10 and 11.
const std::vector<std::string> OurSupportedOs = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};

// Follows the one path assembly, compatibility, application, supportedOS and collects the Ids in
// document order, duplicates included. A wrong name or namespace at any level yields nothing from
// there.
std::vector<std::string> SupportedOsIds(const XmlElement& root) {
    std::vector<std::string> ids;
    if (!root.Is(AssemblyV1, "assembly"))
        return ids;
    for (const XmlElement* compatibility : root.Children(Compatibility, "compatibility"))
        for (const XmlElement* application : compatibility->Children(Compatibility, "application"))
            for (const XmlElement* os : application->Children(Compatibility, "supportedOS"))
                ids.push_back(os->Attribute("Id"));
    return ids;
}

// A parse error is returned as a single made-up id, so a malformed manifest cannot pass for one
// that lists no versions, which several cases below expect.
std::vector<std::string> SupportedOsIds(const std::string& text) {
    std::string error;
    const std::optional<XmlElement> root = ParseXml(text, error);
    return root ? SupportedOsIds(*root) : std::vector<std::string>{"<not well-formed: " + error + ">"};
}

TEST(Resources, SupportedOsIsReadUnderTheCompatibilityNamespace) {
    const std::string ten = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";
    // An empty ids means that the entry must not be recognised, although the manifest itself is
    // well-formed.
    struct Case {
        const char* what;
        std::string manifest;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"the default namespace set on compatibility",
         R"(<?xml version="1.0"?><assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
              <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application>
                <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/></application></compatibility></assembly>)",
         {ten}},
        {"prefixes, single quotes, a comment, attributes on lines of their own",
         "<!-- generated -->\n<asmv1:assembly\n  manifestVersion='1.0'\n"
         "  xmlns:asmv1='urn:schemas-microsoft-com:asm.v1'\n  xmlns:c = \"urn:schemas-microsoft-com:compatibility.v1\">\n"
         "<c:compatibility><c:application>\n  <c:supportedOS\n    Id='" + ten + "'\n  ></c:supportedOS>\n"
         "</c:application></c:compatibility></asmv1:assembly>\n",
         {ten}},
        {"a prefix redeclared lower down for the compatibility namespace",
         "<a:assembly xmlns:a='urn:schemas-microsoft-com:asm.v1'><a:compatibility "
         "xmlns:a='urn:schemas-microsoft-com:compatibility.v1'><a:application><a:supportedOS Id='" + ten +
         "'/></a:application></a:compatibility></a:assembly>",
         {ten}},
        {"compatibility left in the assembly namespace",
         "<assembly xmlns='urn:schemas-microsoft-com:asm.v1'><compatibility><application><supportedOS Id='" + ten +
         "'/></application></compatibility></assembly>",
         {}},
        {"a namespace of another version",
         "<assembly xmlns='urn:schemas-microsoft-com:asm.v1'><compatibility xmlns='urn:schemas-microsoft-com:compatibility.v2'>"
         "<application><supportedOS Id='" + ten + "'/></application></compatibility></assembly>",
         {}},
        {"the right prefix name bound to another namespace",
         "<assembly xmlns='urn:schemas-microsoft-com:asm.v1' xmlns:c='urn:schemas-microsoft-com:asm.v3'>"
         "<c:compatibility><c:application><c:supportedOS Id='" + ten + "'/></c:application></c:compatibility></assembly>",
         {}},
        {"the namespace declared on a sibling, which does not reach",
         "<assembly xmlns='urn:schemas-microsoft-com:asm.v1'><description xmlns='urn:schemas-microsoft-com:compatibility.v1'/>"
         "<compatibility><application><supportedOS Id='" + ten + "'/></application></compatibility></assembly>",
         {}},
        {"application left out",
         "<assembly xmlns='urn:schemas-microsoft-com:asm.v1'><compatibility xmlns='urn:schemas-microsoft-com:compatibility.v1'>"
         "<supportedOS Id='" + ten + "'/></compatibility></assembly>",
         {}},
    };
    // Cases are checked with EXPECT, so one failure does not hide the others, and each names
    // itself in the message.
    for (const Case& c : cases)
        EXPECT_EQ(SupportedOsIds(c.manifest), c.ids) << c.what;
}

TEST(Resources, TheManifestOfTheProgram) {
    for (const std::wstring& exe : Programs()) {
        SCOPED_TRACE(std::string(exe.begin(), exe.end()));
        const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
        ASSERT_NE(resource, nullptr);
        // Copied with its explicit size, because resource data need not end in a null, and before
        // FreeLibrary() takes the mapping away.
        const std::string text(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                               SizeofResource(module, resource));
        FreeLibrary(module);

        std::string error;
        const std::optional<XmlElement> manifest = ParseXml(text, error);
        ASSERT_TRUE(manifest) << error;
        // Compares whole lists: a missing, additional or reordered version fails.
        EXPECT_EQ(SupportedOsIds(*manifest), OurSupportedOs);

        // Common Controls 6, for the buttons' look.
        std::vector<std::string> dependencies;
        // Every identity on the path is collected before comparing, so a second dependency fails
        // the test just as an absent one does.
        for (const XmlElement* dependency : manifest->Children(AssemblyV1, "dependency"))
            for (const XmlElement* dependent : dependency->Children(AssemblyV1, "dependentAssembly"))
                for (const XmlElement* identity : dependent->Children(AssemblyV1, "assemblyIdentity"))
                    dependencies.push_back(identity->Attribute("name") + " " + identity->Attribute("version"));
        EXPECT_EQ(dependencies, std::vector<std::string>{"Microsoft.Windows.Common-Controls 6.0.0.0"});

        // Run with the rights of whoever starts it, never asking for more.
        std::vector<std::string> levels;
        // The rights are looked for in the v3 namespace; a trustInfo in v1 would be passed over
        // and leave the list empty.
        for (const XmlElement* trust : manifest->Children(AssemblyV3, "trustInfo"))
            for (const XmlElement* security : trust->Children(AssemblyV3, "security"))
                for (const XmlElement* privileges : security->Children(AssemblyV3, "requestedPrivileges"))
                    for (const XmlElement* level : privileges->Children(AssemblyV3, "requestedExecutionLevel"))
                        levels.push_back(level->Attribute("level"));
        EXPECT_EQ(levels, std::vector<std::string>{"asInvoker"});

        // Aware of each display's scale: Windows 10 reads dpiAwareness, 7 and
        // 8.1 only dpiAware, each under its own namespace.
        std::vector<std::string> dpiSettings;
        // This application element is in the v3 namespace and is distinct from the one under
        // compatibility that SupportedOsIds() reads.
        for (const XmlElement* application : manifest->Children(AssemblyV3, "application"))
            for (const XmlElement* settings : application->Children(AssemblyV3, "windowsSettings")) {
                // The text is compared exactly as written, so spaces or line breaks around the
                // value would count. Within one windowsSettings, dpiAware is listed first whatever
                // the order in the file.
                for (const XmlElement* aware : settings->Children(WindowsSettings2005, "dpiAware"))
                    dpiSettings.push_back("dpiAware " + aware->text);
                for (const XmlElement* awareness : settings->Children(WindowsSettings2016, "dpiAwareness"))
                    dpiSettings.push_back("dpiAwareness " + awareness->text);
            }
        EXPECT_EQ(dpiSettings, (std::vector<std::string>{"dpiAware true/pm", "dpiAwareness PerMonitorV2, PerMonitor"}));
    }
}

}  // namespace
