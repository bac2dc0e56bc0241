// Windows, under Wine: the time from starting a program to its first shown window.
//   startwatch ROUNDS OUT PROGRAM...: ROUNDS rounds, each starting every PROGRAM in turn
//   in its own folder, timing until a visible top-level window of its process exists,
//   then ending it. Writes per round one line of the times in ns, in PROGRAM order, to
//   the file OUT.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

struct Search
{
    DWORD pid;
    bool found;
};

static BOOL CALLBACK visibleOf(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

static LONGLONG now()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// ns to the first window, or -1 when the program ended or showed none within 60 s.
static long long toFirstWindow(const std::wstring &program)
{
    std::wstring folder = program.substr(0, program.find_last_of(L"\\/"));
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const LONGLONG started = now();
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return -1;
    long long elapsed = -1;
    for (;;) {
        Search search = {process.dwProcessId, false};
        EnumWindows(visibleOf, reinterpret_cast<LPARAM>(&search));
        const LONGLONG at = now();
        if (search.found) {
            elapsed = (at - started) * 1000000000LL / frequency.QuadPart;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0 ||
            (at - started) > 60 * frequency.QuadPart)
            break;
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: startwatch ROUNDS OUT PROGRAM...\n");
        return 2;
    }
    const int rounds = _wtoi(argv[1]);
    FILE *out = _wfopen(argv[2], L"w");
    if (!out)
        return 1;
    const std::vector<std::wstring> programs(argv + 3, argv + argc);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const long long ns = toFirstWindow(programs[i]);
            if (ns < 0) {
                std::fwprintf(stderr, L"startwatch: %ls showed no window\n", programs[i].c_str());
                return 1;
            }
            std::fprintf(out, i ? " %lld" : "%lld", ns);
        }
        std::fprintf(out, "\n");
        std::fflush(out);
    }
    std::fclose(out);
    return 0;
}
