// The first call of a delay-loaded function goes through mingw-w64's helper, which loads
// the DLL and writes the function's address into the program's import table. ld 2.43 and
// later (Debian 13's) map that table read-only, and the helper's write then ends the
// program with an access violation before its window. As Windows' own helper does, the
// entry is made writable first; linked in place of mingw-w64's (--wrap), which it calls.
#include <windows.h>

#include <delayimp.h>

extern "C" FARPROC WINAPI __real___delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC *entry);

extern "C" FARPROC WINAPI __wrap___delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC *entry)
{
    // Left writable, as ld 2.40 leaves the whole table: threads may load at the same time,
    // and one that put the protection back would take it from under another's write.
    DWORD previous;
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &previous);
    return __real___delayLoadHelper2(descriptor, entry);
}
