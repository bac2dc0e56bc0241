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

// Without a console of our own the tool gets one, so its progress can be watched.
static void prepareConsole(QProcess &tool)
{
    if (GetConsoleWindow())
        return;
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

QString desktopDistFolder(const QProcessEnvironment &environment)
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
    return profile + QLatin1String("/Desktop/dist");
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
