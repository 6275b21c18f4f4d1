// The resources of QuilloLLK.exe, read the way Windows reads them: version
// information, the icon and the manifest. Checks the 64-bit program beside
// this build and, when it has been built, the 32-bit one we ship.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring ThisDirectory() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// build/<preset>/tests/win32/ -> build/<preset>/bin/QuilloLLK.exe
std::vector<std::wstring> Programs() {
    const std::wstring build = ThisDirectory() + L"..\\..\\..\\";
    std::vector<std::wstring> found;
    for (const wchar_t* preset : {L"win64", L"win32"}) {
        const std::wstring exe = build + preset + L"\\bin\\QuilloLLK.exe";
        if (GetFileAttributesW(exe.c_str()) != INVALID_FILE_ATTRIBUTES)
            found.push_back(exe);
    }
    return found;
}

std::wstring VersionString(const std::vector<char>& block, const wchar_t* key) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + key;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || value == nullptr)
        return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

TEST(Resources, VersionInformation) {
    const auto programs = Programs();
    ASSERT_FALSE(programs.empty());
    for (const std::wstring& exe : programs) {
        SCOPED_TRACE(std::string(exe.begin(), exe.end()));
        const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
        ASSERT_GT(size, 0u);
        std::vector<char> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0u);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
        EXPECT_EQ(fixed->dwProductVersionLS, 0u);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));

        DWORD* translation = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
        ASSERT_EQ(length, 4u);
        EXPECT_EQ(LOWORD(*translation), 0x0804);
        EXPECT_EQ(HIWORD(*translation), 1200);

        EXPECT_EQ(VersionString(block, L"FileVersion"), L"1.0.0.0");
        EXPECT_EQ(VersionString(block, L"ProductVersion"), L"1.0.0.0");
        EXPECT_EQ(VersionString(block, L"ProductName"), L"Quillo连连看辅助1.0");
        for (const wchar_t* key : {L"FileDescription", L"CompanyName", L"LegalCopyright", L"Comments"})
            EXPECT_NE(VersionString(block, key).find(L"Quillo"), std::wstring::npos) << "names the maker";
    }
}

TEST(Resources, OneIconOf48By48At32BitsAndTheManifest) {
    for (const std::wstring& exe : Programs()) {
        SCOPED_TRACE(std::string(exe.begin(), exe.end()));
        const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);

        const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        // GRPICONDIR: reserved, type, count, then 14-byte entries.
        const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
        ASSERT_EQ(count, 1);
        const BYTE* entry = dir + 6;
        EXPECT_EQ(entry[0], 48);  // width
        EXPECT_EQ(entry[1], 48);  // height
        EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);  // bits per pixel

        const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
        ASSERT_NE(manifest, nullptr);
        const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                               SizeofResource(module, manifest));
        EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
        EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
        EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
        // The Windows versions it supports: 7, 8, 8.1, and 10 and 11.
        for (const char* id : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                               "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
            EXPECT_NE(text.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos) << id;
        }
        FreeLibrary(module);
    }
}

}  // namespace
