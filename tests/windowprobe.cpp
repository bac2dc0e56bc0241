/* Asks a window what Windows asks of a program's window, from another process.
 *   windowprobe hung TITLE   "hung N answered MS", or "hung N no answer": IsHungAppWindow,
 *                            then a WM_NULL sent with a limit of 2 s
 *   windowprobe close TITLE  asks it to close, as its close button does
 *   windowprobe move TITLE X Y  moves it, as Windows' own call does, so that its client
 *                            area starts at X, Y of the screen
 * Exit status 2 when there is no such window. */
#include <cstdio>
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3)
        return 1;
    // Places in the screen's own pixels, as the tests' X tools give them, at any scaling.
    SetProcessDPIAware();
    HWND window = FindWindowW(nullptr, argv[2]);
    if (!window) {
        printf("no window\n");
        return 2;
    }
    if (wcscmp(argv[1], L"close") == 0)
        return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    if (wcscmp(argv[1], L"move") == 0 && argc > 4) {
        RECT frame;
        POINT client{0, 0};
        if (!GetWindowRect(window, &frame) || !ClientToScreen(window, &client))
            return 1;
        const int x = _wtoi(argv[3]) - (client.x - frame.left);
        const int y = _wtoi(argv[4]) - (client.y - frame.top);
        return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    const BOOL hung = IsHungAppWindow(window);
    const ULONGLONG started = GetTickCount64();
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &result))
        printf("hung %d answered %llu\n", hung ? 1 : 0, GetTickCount64() - started);
    else
        printf("hung %d no answer\n", hung ? 1 : 0);
    fflush(stdout);
    return 0;
}
