#include "packaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QVersionNumber>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
#include "consolehost.h"

#include <QCoreApplication>

#include <windows.h>

// A .bat or .cmd would run under cmd.exe, which re-reads & and % in the paths.
static QString toolFileName()
{
    return QStringLiteral("pyinstaller.exe");
}

// Windows always sets UserProfile.
static QString accountHome()
{
    return QString();
}

static bool hasStandardOutput()
{
    for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(which);
        if (handle && handle != INVALID_HANDLE_VALUE)
            return true;
    }
    return false;
}

// The tool's progress must show somewhere. Output handed to us (a console program's,
// or redirected) is handed on; started from a console, the tool writes into it. Started
// from Explorer, with neither, false: the tool needs a console of its own.
static bool haveConsole()
{
    if (hasStandardOutput())
        return true;
    if (GetConsoleWindow() || AttachConsole(ATTACH_PARENT_PROCESS)) {
        useConsoleStreams();
        return true;
    }
    return false;
}

// Runs a copy of the program that owns a new console window, and waits for it.
static void runConsoleHost(const QStringList &arguments)
{
    QProcess host;
    host.setProgram(QCoreApplication::applicationFilePath());
    host.setArguments(arguments);
    host.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags &= ~CREATE_NO_WINDOW;
        args->flags |= CREATE_NEW_CONSOLE;
        args->startupInfo->dwFlags &= ~STARTF_USESTDHANDLES;
    });
    host.start();
    host.waitForFinished(-1);
}

void tellTerminal(const QString &line)
{
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        // A GUI program started from a console gets no handles of it: attach to it.
        // Started from Explorer, the line gets a console window of its own.
        if (!GetConsoleWindow() && !AttachConsole(ATTACH_PARENT_PROCESS)) {
            runConsoleHost(consoleHostSay(line));
            return;
        }
        useConsoleStreams();
        handle = GetStdHandle(STD_ERROR_HANDLE);
    }
    const QString text = line + QLatin1String("\r\n");
    DWORD done = 0;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()),
                      &done, nullptr);
    } else {
        const QByteArray bytes = text.toUtf8();
        WriteFile(handle, bytes.constData(), DWORD(bytes.size()), &done, nullptr);
    }
}

static QString registryString(HKEY key, const wchar_t *subKey, const wchar_t *value)
{
    DWORD size = 0;
    const DWORD types = RRF_RT_REG_SZ;
    if (RegGetValueW(key, subKey, value, types, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return QString();
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = DWORD(text.size() * sizeof(wchar_t));
    if (RegGetValueW(key, subKey, value, types, nullptr, &text[0], &size) != ERROR_SUCCESS)
        return QString();
    return QString::fromWCharArray(text.c_str());
}

static QStringList subKeys(HKEY key)
{
    QStringList names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names << QString::fromWCharArray(name, int(length));
    }
    return names;
}

namespace {
struct RegisteredPython
{
    QString company;
    QString tag;
    QString sysVersion;
    QString folder;
    QVersionNumber version;
};
} // namespace

// The Pythons that the registry names, newest first, as the py launcher picks them; for
// the same company and tag the user's own before the machine's.
static QList<RegisteredPython> registeredPythons()
{
    const std::pair<HKEY, REGSAM> roots[] = {{HKEY_CURRENT_USER, KEY_WOW64_64KEY},
                                             {HKEY_CURRENT_USER, KEY_WOW64_32KEY},
                                             {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                                             {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
    QList<RegisteredPython> pythons;
    for (const auto &root : roots) {
        HKEY pythonKey;
        if (RegOpenKeyExW(root.first, L"Software\\Python", 0, KEY_READ | root.second, &pythonKey) !=
            ERROR_SUCCESS)
            continue;
        for (const QString &company : subKeys(pythonKey)) {
            HKEY companyKey;
            if (RegOpenKeyExW(pythonKey, reinterpret_cast<const wchar_t *>(company.utf16()), 0,
                              KEY_READ | root.second, &companyKey) != ERROR_SUCCESS)
                continue;
            for (const QString &tag : subKeys(companyKey)) {
                const auto tagName = reinterpret_cast<const wchar_t *>(tag.utf16());
                RegisteredPython python{company, tag, QString(), QString(), QVersionNumber()};
                python.folder = registryString(
                    companyKey, reinterpret_cast<const wchar_t *>((tag + "\\InstallPath").utf16()),
                    nullptr);
                if (python.folder.isEmpty() || !QFileInfo(python.folder).isDir())
                    continue;
                python.sysVersion = registryString(companyKey, tagName, L"SysVersion");
                QString version = registryString(companyKey, tagName, L"Version");
                if (version.isEmpty())
                    version = python.sysVersion.isEmpty() ? tag : python.sysVersion;
                python.version = QVersionNumber::fromString(version);
                // HKEY_CURRENT_USER's two views are one key.
                const bool known = std::any_of(pythons.begin(), pythons.end(), [&](const auto &p) {
                    return p.company == company && p.tag == tag && p.folder == python.folder;
                });
                if (!known)
                    pythons << python;
            }
            RegCloseKey(companyKey);
        }
        RegCloseKey(pythonKey);
    }
    std::stable_sort(pythons.begin(), pythons.end(),
                     [](const auto &a, const auto &b) { return a.version > b.version; });
    return pythons;
}

// A Store Python lies in a package folder; its user's scripts go to the package's data.
static QString storePackageFamily(const QString &folder)
{
    static const QRegularExpression package(
        QStringLiteral("^([^_]+)_(?:[^_]+_[^_]*_[^_]*_)?([a-z0-9]{13})$"));
    const QRegularExpressionMatch match =
        package.match(QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(folder))).fileName());
    return match.hasMatch() ? match.captured(1) + QLatin1Char('_') + match.captured(2) : QString();
}

QStringList toolFallbacks()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    QStringList candidates;
    for (const RegisteredPython &python : registeredPythons()) {
        candidates << QDir(python.folder).filePath(QStringLiteral("Scripts/pyinstaller.exe"));
        // Python's own name for its per-user folder: sys.winver without the dots.
        QString winver =
            python.company == QLatin1String("PythonCore") ? python.tag : python.sysVersion;
        if (winver.isEmpty())
            continue;
        const QString userScripts =
            QLatin1String("Python") + winver.remove(QLatin1Char('.')) + QLatin1String("/Scripts");
        if (!appData.isEmpty())
            candidates << QDir(appData).filePath(QLatin1String("Python/") + userScripts +
                                                 QLatin1String("/pyinstaller.exe"));
        const QString family = storePackageFamily(python.folder);
        if (!family.isEmpty() && !localAppData.isEmpty())
            candidates << QDir(localAppData)
                              .filePath(QLatin1String("Packages/") + family +
                                        QLatin1String("/LocalCache/local-packages/") + userScripts +
                                        QLatin1String("/pyinstaller.exe"));
    }
    for (QString &candidate : candidates)
        candidate = QDir::toNativeSeparators(QDir::cleanPath(candidate));
    candidates.removeDuplicates();
    return candidates;
}

static const char installHint[] = "py -m pip install pyinstaller";
#else
#include <pwd.h>
#include <unistd.h>

static QString toolFileName()
{
    return QStringLiteral("pyinstaller");
}

// With HOME unset Qt's home is the root; the account database knows better.
static QString accountHome()
{
    const passwd *account = getpwuid(getuid());
    return account ? QFile::decodeName(account->pw_dir) : QString();
}

void tellTerminal(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QStringList toolFallbacks()
{
    // pipx links the tool here, and pip install --user puts it here.
    QString home = QDir::homePath();
    if (QDir(home).isRoot() && !accountHome().isEmpty())
        home = accountHome();
    return {QDir(home).filePath(QStringLiteral(".local/bin/pyinstaller"))};
}

static const char installHint[] = "pipx install pyinstaller";
#endif

static QStringList splitUrls(const QString &line)
{
    // Two drops onto one box run together on one line. A path from a file
    // manager never holds "//", so each "file://" begins a URL of its own.
    static const QRegularExpression nextUrl(QStringLiteral("(?<=.)(?=file://)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return line.split(nextUrl);
}

QStringList boxPaths(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    QStringList paths;
    for (const QString &line : text.split(lineBreak)) {
        if (line.trimmed().isEmpty())
            continue;
        if (!line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            paths << line;
            continue;
        }
        for (const QString &url : splitUrls(line)) {
            const QString path = QUrl(url).toLocalFile();
            if (!path.isEmpty())
                paths << path;
        }
    }
    return paths;
}

// Where the desktop is when the platform names none: Desktop in the profile.
static QString profileDesktop(const QProcessEnvironment &environment)
{
    QString profile = environment.value(QStringLiteral("UserProfile"));
    if (profile.isEmpty()) {
        const QStringList names = environment.keys();
        for (const QString &name : names) {
            if (name.compare(QLatin1String("UserProfile"), Qt::CaseInsensitive) == 0 &&
                !environment.value(name).isEmpty()) {
                profile = environment.value(name);
                break;
            }
        }
    }
    if (profile.isEmpty())
        profile = QDir::homePath();
    if (QDir(profile).isRoot()) {
        const QString account = accountHome();
        if (!account.isEmpty())
            profile = account;
    }
    return profile + QLatin1String("/Desktop");
}

QString desktopDistFolder(const QProcessEnvironment &environment)
{
    // The desktop the user sees: OneDrive or a policy may have moved it on Windows, and
    // xdg-user-dirs names it in the user's language on Linux. Without a home, Qt's
    // answer rests on nothing; a desktop that is the home itself means "none".
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || QDir(home).isRoot() || QDir(desktop) == QDir(home))
        return profileDesktop(environment) + QLatin1String("/dist");
    return QDir::fromNativeSeparators(desktop) + QLatin1String("/dist");
}

QStringList packagingArguments(const QStringList &icons, const QStringList &scripts,
                               const QString &distFolder)
{
    QStringList arguments{QStringLiteral("-F"), QStringLiteral("-w")};
    for (const QString &icon : icons)
        arguments << QStringLiteral("-i") << icon;
    arguments << scripts;
    if (!distFolder.isEmpty())
        arguments << QLatin1String("--distpath=") + distFolder;
    return arguments;
}

QString findTool()
{
    // The search path first, as a terminal finds it, but never the working directory.
    const QString found = QStandardPaths::findExecutable(toolFileName());
    if (!found.isEmpty())
        return QFileInfo(found).absoluteFilePath();
    for (const QString &candidate : toolFallbacks()) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return QString();
}

QString toolMissingMessage(const QStringList &fallbacks)
{
    QStringList folders;
    for (const QString &candidate : fallbacks)
        folders << QDir::toNativeSeparators(QFileInfo(candidate).path());
    folders.removeDuplicates();
    const QString where = folders.isEmpty()
                              ? QStringLiteral("; no Python is registered")
                              : QLatin1String(" nor in ") + folders.join(QLatin1String(", "));
    return QLatin1String("marvane: ") + toolFileName() + QLatin1String(" was not found on PATH") +
           where + QLatin1String("; install it with: ") + QLatin1String(installHint);
}

void runTool(const QString &program, const QStringList &arguments)
{
#ifdef Q_OS_WIN
    if (!haveConsole()) {
        runConsoleHost(consoleHostRun(program, arguments));
        return;
    }
#endif
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    tool.start();
    tool.waitForFinished(-1);
}
