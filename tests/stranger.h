#ifndef TESTS_STRANGER_H
#define TESTS_STRANGER_H

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>

#include <string>
#else
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The account that plays another local user in the ownership tests; tests/run makes it.
inline QString strangerName()
{
    return QStringLiteral("marvane-stranger");
}

// Hands a file or folder, with all that it holds, to that account, as if that user had
// made it; false where that cannot be done here: not as root, without the account, or on
// a Windows that is not Wine, where it would take a second Windows account.
inline bool handToStranger(const QString &path)
{
#ifdef Q_OS_WIN
    // Wine's files are Linux's, and Wine runs a Linux program as it is: the file's Linux
    // owner is what Wine reports.
    using UnixFileName = char *(CDECL *)(const wchar_t *);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName)
        return false;
    char *name =
        unixFileName(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    if (!name)
        return false;
    const QString unixPath = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    // Wine neither waits for a Linux program nor gives its exit status: what it has done
    // shows in the owners, which Wine reports of another Linux user's files as Anonymous
    // Logon's.
    const std::wstring command =
        (QStringLiteral("chown -R -h ") + strangerName() + " \"" + unixPath + "\"").toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = command;
    // The handles that it reports are not closed: Wine makes no Windows process for a Linux
    // program and hands back what its stack held. Closed, they were handles of this
    // process: the thread pool's own event, after which no process's end was ever
    // reported, or the event that wakes a thread of Qt's pool at the test's end.
    if (!CreateProcessW(L"Z:\\bin\\chown", line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    QStringList entries{path};
    QDirIterator inside(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (inside.hasNext())
        entries << inside.next();
    const auto handed = [](const QString &entry) {
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (GetNamedSecurityInfoW(
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(entry).utf16()),
                SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                &descriptor) != ERROR_SUCCESS)
            return false;
        const bool anonymous = IsWellKnownSid(owner, WinAnonymousSid);
        LocalFree(descriptor);
        return anonymous;
    };
    QElapsedTimer waited;
    waited.start();
    while (!std::all_of(entries.cbegin(), entries.cend(), handed)) {
        if (waited.hasExpired(10000))
            return false;
        Sleep(5);
    }
    return true;
#else
    return QProcess::execute("chown", {"-R", "-h", strangerName(), path}) == 0;
#endif
}

#ifndef Q_OS_WIN
// Runs `body` in a process of that account's, as that user would, and returns its pid
// (0 where it cannot be, as handToStranger). `body` runs after a fork: system calls only.
template <typename Body> pid_t startAsStranger(Body body)
{
    const passwd *account = getpwnam(strangerName().toLocal8Bit().constData());
    if (geteuid() != 0 || !account)
        return 0;
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(127);
        body();
        _exit(0);
    }
    return child < 0 ? 0 : child;
}
#endif

// Lets everyone write to a file or folder: on Windows an entry for Everyone in its access
// list (which Wine keeps as the Linux write bit for others), on Linux that bit. Sticky, on
// Linux, as /tmp is: only an entry's owner may rename or remove it.
inline bool letEveryoneWrite(const QString &path, bool sticky = false)
{
#ifdef Q_OS_WIN
    Q_UNUSED(sticky);
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof everyone;
    CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size);
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = FILE_GENERIC_WRITE | FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
    PACL changed = nullptr;
    bool done = SetEntriesInAclW(1, &entry, list, &changed) == ERROR_SUCCESS &&
                SetNamedSecurityInfoW(const_cast<wchar_t *>(native.c_str()), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION, nullptr, nullptr, changed,
                                      nullptr) == ERROR_SUCCESS;
    LocalFree(changed);
    LocalFree(descriptor);
    return done;
#else
    struct stat status;
    return stat(QFile::encodeName(path).constData(), &status) == 0 &&
           chmod(QFile::encodeName(path).constData(),
                 (status.st_mode & 07777) | S_IWOTH | (sticky ? S_ISVTX : 0)) == 0;
#endif
}

#endif
