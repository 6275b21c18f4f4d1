// Starts a program whose top-level windows of one class the system refuses
// to make (a WH_CBT hook in refuse-window-hook.dll, on the program's first
// thread before it runs), waits for it and says how it ended. For the fault
// test of QuilloLLK.exe whose main window cannot be created.
//
//   refuse-window CLASS PROGRAM [ARGUMENT...]
//
// Prints "refused N; exit CODE": N windows refused, CODE the program's exit
// status. Exits 0 once the program has ended by itself, 1 when it has not
// within 60 s (it is ended then), 2 when it could not be started or hooked.
#include <windows.h>

#include <cstdio>
#include <string>

extern "C" __declspec(dllimport) HHOOK RefuseWindowsOf(DWORD thread);

namespace {

// As the C runtime splits it again: quotes around each argument, backslashes
// before a quote doubled.
std::wstring Quoted(const wchar_t* argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t* c = argument; *c != L'\0'; ++c) {
        if (*c == L'\\') {
            ++backslashes;
        } else {
            if (*c == L'"')
                quoted.append(backslashes + 1, L'\\');
            backslashes = 0;
        }
        quoted += *c;
    }
    quoted.append(backslashes, L'\\');
    return quoted + L"\"";
}

// How many lines the hook wrote to the note (one per window refused).
int Refusals(const wchar_t* note) {
    FILE* file = _wfopen(note, L"rb");
    if (file == nullptr)
        return 0;
    int lines = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        lines += c == '\n';
    std::fclose(file);
    return lines;
}

int Fail(const wchar_t* what) {
    std::fwprintf(stderr, L"refuse-window: %ls (error %lu)\n", what, GetLastError());
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: refuse-window CLASS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    wchar_t folder[MAX_PATH], note[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || GetTempFileNameW(folder, L"rfw", 0, note) == 0)
        return Fail(L"no note file");
    // The program inherits both; the hook reads them inside it.
    SetEnvironmentVariableW(L"REFUSE_WINDOW_CLASS", argv[1]);
    SetEnvironmentVariableW(L"REFUSE_WINDOW_NOTE", note);

    std::wstring commandLine = Quoted(argv[2]);
    for (int i = 3; i < argc; ++i)
        commandLine += L" " + Quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Suspended, so that the hook is there before the program makes a window.
    if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &started)) {
        DeleteFileW(note);
        return Fail(L"cannot start the program");
    }
    const HHOOK hook = RefuseWindowsOf(started.dwThreadId);
    if (hook == nullptr) {
        const int status = Fail(L"cannot hook the program's thread");
        TerminateProcess(started.hProcess, 99);
        DeleteFileW(note);
        return status;
    }
    ResumeThread(started.hThread);
    int status = 0;
    if (WaitForSingleObject(started.hProcess, 60000) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"refuse-window: the program still runs after 60 s; ended\n");
        TerminateProcess(started.hProcess, 99);
        WaitForSingleObject(started.hProcess, 10000);
        status = 1;
    }
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    std::wprintf(L"refused %d; exit %lu\n", Refusals(note), code);
    UnhookWindowsHookEx(hook);
    DeleteFileW(note);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return status;
}
