#include "packaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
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

// Makes the console we are attached to our standard streams, for the tool to inherit.
static void useConsoleStreams()
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto open = [&](const wchar_t *name) {
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inheritable, OPEN_EXISTING, 0, nullptr);
    };
    SetStdHandle(STD_INPUT_HANDLE, open(L"CONIN$"));
    SetStdHandle(STD_OUTPUT_HANDLE, open(L"CONOUT$"));
    SetStdHandle(STD_ERROR_HANDLE, open(L"CONOUT$"));
}

// The tool's progress must show somewhere. Output handed to us (a console program's,
// or redirected) is handed on; started from a console, the tool writes into it; started
// from Explorer, with neither, the tool gets a console window of its own.
static void prepareConsole(QProcess &tool)
{
    if (hasStandardOutput())
        return;
    if (GetConsoleWindow() || AttachConsole(ATTACH_PARENT_PROCESS)) {
        useConsoleStreams();
        return;
    }
    tool.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags &= ~CREATE_NO_WINDOW;
        args->flags |= CREATE_NEW_CONSOLE;
        args->startupInfo->dwFlags &= ~STARTF_USESTDHANDLES;
    });
}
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

static void prepareConsole(QProcess &) {}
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
    // The search path only: never a tool planted in the working directory.
    const QString found = QStandardPaths::findExecutable(toolFileName());
    return found.isEmpty() ? found : QFileInfo(found).absoluteFilePath();
}

void runTool(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return;
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    prepareConsole(tool);
    tool.start();
    tool.waitForFinished(-1);
}
