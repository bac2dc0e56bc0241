// Looks into the console window of the one child of process PARENT, as a user would:
//   consolepeek read PARENT FILE   its text, line by line, into FILE (UTF-8), with the
//                                  lines that the console wrapped joined again
//   consolepeek enter PARENT       presses Enter in it
//   consolepeek close PARENT       closes it, as its close button does
// Exits with 2 when PARENT has no child with a console.
#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>
#include <fstream>
#include <string>

static DWORD childOf(DWORD parent)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD child = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !child;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent)
            child = entry.th32ProcessID;
    CloseHandle(snapshot);
    return child;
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
    const DWORD child = childOf(DWORD(std::wcstoul(argv[2], nullptr, 10)));
    FreeConsole();
    if (!child || !AttachConsole(child))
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
