// Looks into a console window as a user would: that of a child of process PARENT, or,
// where PARENT is a file name such as marvane.exe, of a process of that program:
//   consolepeek read PARENT FILE   its text, line by line, into FILE (UTF-8), with the
//                                  lines that the console wrapped joined again
//   consolepeek enter PARENT       presses Enter in it
//   consolepeek close PARENT       closes it, as its close button does
// Exits with 2 when none of them has a console.
#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

// The processes that PARENT names: the children of a process id, or the processes of an
// executable's file name.
static std::vector<DWORD> candidates(const std::wstring &parent)
{
    const bool byName = parent.find_first_not_of(L"0123456789") != std::wstring::npos;
    const DWORD id = byName ? 0 : DWORD(std::wcstoul(parent.c_str(), nullptr, 10));
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::vector<DWORD> found;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (byName ? _wcsicmp(entry.szExeFile, parent.c_str()) == 0
                   : entry.th32ParentProcessID == id)
            found.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

static std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

static HANDLE open(const wchar_t *name)
{
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3)
        return 1;
    const std::wstring command = argv[1];
    // The first of them that has a console.
    FreeConsole();
    bool attached = false;
    for (DWORD process : candidates(argv[2]))
        if ((attached = AttachConsole(process)))
            break;
    if (!attached)
        return 2;
    if (command == L"read" && argc > 3) {
        const HANDLE output = open(L"CONOUT$");
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(output, &info))
            return 2;
        std::ofstream file(argv[3], std::ios::binary);
        std::wstring row(info.dwSize.X, L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(output, row.data(), DWORD(row.size()), COORD{0, y}, &read);
            // A row filled to its end goes on in the next: the console wrapped the line.
            const bool wrapped = row.back() != L' ';
            file << utf8(wrapped ? row : row.substr(0, row.find_last_not_of(L' ') + 1));
            if (!wrapped)
                file << '\n';
        }
        return 0;
    }
    if (command == L"enter") {
        INPUT_RECORD keys[2] = {};
        for (int i = 0; i < 2; ++i) {
            keys[i].EventType = KEY_EVENT;
            keys[i].Event.KeyEvent.bKeyDown = i == 0;
            keys[i].Event.KeyEvent.wRepeatCount = 1;
            keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
            keys[i].Event.KeyEvent.wVirtualScanCode = 0x1c;
            keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
        }
        DWORD written = 0;
        return WriteConsoleInputW(open(L"CONIN$"), keys, 2, &written) ? 0 : 1;
    }
    if (command == L"close") {
        const HWND window = GetConsoleWindow();
        return window && PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    }
    return 1;
}
