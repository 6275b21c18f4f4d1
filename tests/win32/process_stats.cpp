// process-stats: prints how many handles a running Windows process holds and
// how many private bytes it has committed, for the soak test to compare
// before and after many commands.
//
//   process-stats --title TEXT   the process owning the top-level window titled TEXT
//   process-stats --pid N        process N
//
// Prints "handles=N private=BYTES" and exits 0, or says why not and exits 1.
//
// Wine 8 answers both documented calls for another process with zeros where
// Windows never has one (a live process always holds handles and private
// memory): GetProcessHandleCount is a stub there, and PrivateUsage is left
// empty. For those, the handles are counted in the system's handle table, and
// the private bytes are taken from PagefileUsage, which Windows fills with the
// same commit charge and Wine with the process's anonymous resident memory.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// SystemExtendedHandleInformation: every open handle of every process. The
// class is beyond winternl.h's enumeration, so ntdll's entry is called through
// a prototype taking a plain number.
constexpr ULONG SystemExtendedHandleInformation = 64;
using QuerySystemInformation = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

struct HandleEntry {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG attributes;
    ULONG reserved;
};

struct HandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};

// The handles of process `processId` in the system's table; false when the
// table cannot be had.
bool CountHandlesInSystemTable(DWORD processId, DWORD& count) {
    constexpr LONG LengthMismatch = static_cast<LONG>(0xC0000004L);
    const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return false;
    std::vector<unsigned char> buffer(1 << 16);
    LONG status;
    ULONG needed = 0;
    while ((status = query(SystemExtendedHandleInformation, buffer.data(),
                                              static_cast<ULONG>(buffer.size()), &needed)) == LengthMismatch)
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
    if (status < 0)
        return false;
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    count = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i)
        if (table->entries[i].processId == processId)
            ++count;
    return true;
}

int Fail(const std::wstring& why) {
    std::fwprintf(stderr, L"process-stats: %ls (error %lu)\n", why.c_str(), GetLastError());
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return Fail(L"usage: process-stats --title TEXT | --pid N");
    const std::wstring option = argv[1];
    DWORD processId = 0;
    if (option == L"--title") {
        const HWND window = FindWindowW(nullptr, argv[2]);
        if (window == nullptr)
            return Fail(std::wstring(L"no window titled ") + argv[2]);
        GetWindowThreadProcessId(window, &processId);
    } else if (option == L"--pid") {
        wchar_t* end = nullptr;
        errno = 0;
        processId = static_cast<DWORD>(std::wcstoul(argv[2], &end, 10));
        if (*end != L'\0' || errno != 0)
            return Fail(std::wstring(L"not a process id: ") + argv[2]);
    } else {
        return Fail(L"unknown option " + option);
    }
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr)
        return Fail(L"cannot open process " + std::to_wstring(processId));
    DWORD handles = 0;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    bool gotHandles = GetProcessHandleCount(process, &handles);
    if (gotHandles && handles == 0)
        gotHandles = CountHandlesInSystemTable(processId, handles);
    const bool gotMemory =
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    CloseHandle(process);
    if (!gotHandles || handles == 0)
        return Fail(L"cannot count the handles of process " + std::to_wstring(processId));
    const SIZE_T privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    if (!gotMemory || privateBytes == 0)
        return Fail(L"cannot measure the private bytes of process " + std::to_wstring(processId));
    std::printf("handles=%lu private=%llu\n", handles, static_cast<unsigned long long>(privateBytes));
    return 0;
}
