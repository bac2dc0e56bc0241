#include "environments/trustedpath.h"
#include "firstrun/firstrun.h"
#include "language/language.h"
#include "language/localeencoding.h"
#include "lookup/accounthome.h"
#include "run/runtool.h"
#include "run/shownname.h"
#include "run/terminalchoice.h"
#include "run/terminalhost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

extern char **environ;

static const char hostFlag[] = "--marvane-terminal-host";
// How long a terminal may take to start the host: a terminal server's first start.
static const int startLimitMs = 30000;

bool hasControllingTerminal()
{
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return false;
    close(terminal);
    return true;
}

bool isTerminalHost(int argc, char *argv[])
{
    return argc == 3 && std::strcmp(argv[1], hostFlag) == 0;
}

// The run, as fields of bytes: each its length, then itself.
static bool writeAll(int fd, const void *data, size_t size)
{
    auto bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t done = send(fd, bytes, size, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= size_t(done);
    }
    return true;
}

static bool readAll(int fd, void *data, size_t size)
{
    auto bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t done = read(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= size_t(done);
    }
    return true;
}

static bool sendFields(int fd, const QList<QByteArray> &fields)
{
    QByteArray message;
    for (const QByteArray &field : fields) {
        const quint32 size = quint32(field.size());
        message.append(reinterpret_cast<const char *>(&size), sizeof size).append(field);
    }
    const quint32 count = quint32(fields.size());
    return writeAll(fd, &count, sizeof count) && writeAll(fd, message.constData(), message.size());
}

static bool receiveFields(int fd, QList<QByteArray> *fields)
{
    quint32 count = 0;
    if (!readAll(fd, &count, sizeof count) || count > 1u << 20)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        quint32 size = 0;
        if (!readAll(fd, &size, sizeof size) || size > 1u << 28)
            return false;
        QByteArray field(int(size), '\0');
        if (!readAll(fd, field.data(), size))
            return false;
        *fields << field;
    }
    return true;
}

// A folder of the user's own that no one else may enter: not a link, the user's, mode 0700.
static bool isPrivateFolder(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && !(status.st_mode & 077);
}

// No one else may rename the folder or one on its way, so putting another in its place:
// each is the user's or the system's, and only its owner may write to it, unless it is
// sticky, as /tmp is.
static bool keptByUser(const QByteArray &path)
{
    char *real = realpath(path.constData(), nullptr);
    QByteArray at(real ? real : "");
    std::free(real);
    while (!at.isEmpty()) {
        struct stat status;
        if (lstat(at.constData(), &status) != 0 ||
            (status.st_uid != geteuid() && status.st_uid != 0) ||
            ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX)))
            return false;
        if (at == "/")
            return true;
        const int slash = at.lastIndexOf('/');
        at.truncate(slash > 0 ? slash : 1);
    }
    return false;
}

// A folder in which only the user can make names, for the hand-over's folders: the
// session's runtime folder when it is the user's own, else one in the user's cache. Not
// so where XDG_RUNTIME_DIR is another user's, as after su, and the home has no cache of
// the user's own: empty then.
static QByteArray privateBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status;
    if (runtime.startsWith('/') && lstat(runtime.constData(), &status) == 0 &&
        isPrivateFolder(status))
        return runtime;
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QString home = qEnvironmentVariableIsEmpty("HOME") ? accountHome() : QDir::homePath();
        if (home.isEmpty())
            return QByteArray();
        cache = QFile::encodeName(home) + "/.cache";
    }
    const QByteArray base = cache + "/marvane/terminal";
    // Made only in a folder of the user's own: a home kept from another account (su -m,
    // sudo -E) gets no folders that its owner could not change.
    for (const QByteArray &folder : {cache, cache + "/marvane", base}) {
        const QByteArray parent = folder.left(qMax(1, folder.lastIndexOf('/')));
        if (stat(parent.constData(), &status) == 0 && status.st_uid == geteuid())
            mkdir(folder.constData(), 0700);
    }
    // No one else may rename it, nor any folder on the way, nor point a link on the way.
    return lstat(base.constData(), &status) == 0 && isPrivateFolder(status) &&
                   judgePath(QFile::decodeName(base)).verdict == TrustedPath::Trusted &&
                   keptByUser(base)
               ? base
               : QByteArray();
}

namespace {
// A folder of the user's alone, with the socket that the host connects to.
class HandOver
{
public:
    bool open()
    {
        QByteArray base = privateBase();
        shared = base.isEmpty();
        // In a shared folder, such as /tmp, a name once freed could be taken by another
        // user, and a late host would find theirs: there the folder is kept (see below).
        QByteArray name = (shared ? QByteArray("/tmp") : base) + "/marvane-XXXXXX";
        if (!mkdtemp(name.data()))
            return false;
        folder = name;
        socketPath = folder + "/run";
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A long path is bound through the folder's descriptor, as the address holds little.
        QByteArray bound = socketPath;
        const int held = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (bound.size() >= int(sizeof address.sun_path))
            bound = "/proc/self/fd/" + QByteArray::number(held) + "/run";
        std::memcpy(address.sun_path, bound.constData(),
                    size_t(qMin(bound.size(), int(sizeof address.sun_path) - 1)));
        const bool listening =
            listener >= 0 &&
            bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            listen(listener, 1) == 0;
        if (held >= 0)
            close(held);
        return listening;
    }
    ~HandOver()
    {
        if (listener >= 0)
            close(listener);
        // A host that comes late finds the folder gone, where no one else can make it
        // again, or, in a shared folder, the window's own folder with a socket that no
        // one listens on: either way it says that the window is gone, and runs nothing.
        if (!folder.isEmpty() && !(shared && hostMayCome)) {
            unlink(socketPath.constData());
            rmdir(folder.constData());
        }
    }

    QByteArray folder;
    QByteArray socketPath;
    int listener = -1;
    bool shared = false;
    bool hostMayCome = false; // a terminal was started, and its host has not come
};
} // namespace

// Runs the event loop until `fd` can be read, so that the window stays live meanwhile.
// With `terminal`, false when it ends in failure first (many terminals hand the command
// to a server and end at once, with success) or when `limitMs` has passed.
static bool waitReadable(int fd, QProcess *terminal = nullptr, int limitMs = -1)
{
    QEventLoop loop;
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    bool ready = false;
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        ready = true;
        loop.quit();
    });
    QTimer limit;
    if (terminal) {
        QObject::connect(terminal, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                         &loop, [&](int code, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || code != 0)
                                 loop.quit();
                         });
        if (terminal->state() == QProcess::NotRunning &&
            (terminal->exitStatus() != QProcess::NormalExit || terminal->exitCode() != 0))
            return false;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(limitMs);
    }
    loop.exec();
    if (ready || terminal)
        return ready;
    // Left early only when the application is ending: then the answer is awaited as before.
    pollfd wait{fd, POLLIN, 0};
    while (poll(&wait, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
}

// Opens the terminal window, hands the host `fields`, and waits until the host reports
// that the tool has ended or goes away.
static bool runInHost(const QList<QByteArray> &fields, QString *why)
{
    HandOver handOver;
    if (!handOver.open()) {
        *why = QCoreApplication::translate("marvane",
                                           "marvane: no folder for the tool's terminal window "
                                           "(%1); the tool's output goes to standard error")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QStringList command =
        terminalCommand({QCoreApplication::applicationFilePath(), QLatin1String(hostFlag),
                         QFile::decodeName(handOver.socketPath)});
    if (command.isEmpty()) {
        *why = QCoreApplication::translate("marvane",
                                           "marvane: no terminal was found for the tool's output "
                                           "(looked for %1 on PATH); it goes to standard error")
                   .arg(knownTerminals().join(QLatin1String(", ")));
        return false;
    }
    // It may outlive the press, its window kept after a failure, and the program too. It
    // goes once it has ended, and not before this press is done with it.
    auto terminal = new QProcess;
    const auto release = qScopeGuard([terminal] {
        if (terminal->state() == QProcess::NotRunning)
            terminal->deleteLater();
        else
            QObject::connect(terminal,
                             QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                             terminal, &QObject::deleteLater);
    });
    terminal->setProcessChannelMode(QProcess::ForwardedChannels);
    terminal->setStandardInputFile(QProcess::nullDevice());
    terminal->start(command.first(), command.mid(1));
    if (!terminal->waitForStarted(-1)) {
        *why = QCoreApplication::translate("marvane",
                                           "marvane: the terminal %1 could not be started: %2; "
                                           "the tool's output goes to standard error")
                   .arg(shownPath(command.first()), terminal->errorString());
        return false;
    }
    handOver.hostMayCome = true;
    // The window keeps answering while the terminal starts and while the tool runs.
    int connection = -1;
    QElapsedTimer waited;
    waited.start();
    while (connection < 0) {
        if (!waitReadable(handOver.listener, terminal,
                          int(qMax<qint64>(0, startLimitMs - waited.elapsed())))) {
            if (terminal->state() == QProcess::NotRunning)
                *why = QCoreApplication::translate(
                           "marvane", "marvane: the terminal %1 ended with exit status %2 before "
                                      "it ran the tool; the tool's output goes to standard error")
                           .arg(shownPath(command.first()), QString::number(terminal->exitCode()));
            else
                *why = QCoreApplication::translate(
                           "marvane", "marvane: the terminal %1 did not run the tool within %2 s; "
                                      "the tool's output goes to standard error")
                           .arg(shownPath(command.first()), QString::number(startLimitMs / 1000));
            return false;
        }
        connection = accept4(handOver.listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    handOver.hostMayCome = false;
    // The folder is the user's alone; the host must be the user's too.
    ucred peer{};
    socklen_t size = sizeof peer;
    int status = 0;
    const bool own =
        getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
    // Nothing comes back when the terminal is closed during the run: the tool has ended.
    if (own && sendFields(connection, fields) && waitReadable(connection))
        readAll(connection, &status, sizeof status);
    close(connection);
    return true;
}

bool runInTerminalWindow(const QString &program, const QStringList &arguments,
                         const QString &notice, const QString &check, QString *why)
{
    // As QProcess would hand them over: the names in the file system's encoding, the
    // environment as the program got it.
    QList<QByteArray> fields{"run", notice.toUtf8(), check.toUtf8(), QFile::encodeName(program)};
    char *folder = getcwd(nullptr, 0);
    fields << QByteArray(folder ? folder : ".");
    std::free(folder);
    fields << QByteArray::number(arguments.size());
    for (const QString &argument : arguments)
        fields << QFile::encodeName(argument);
    for (char **variable = environ; *variable; ++variable)
        fields << QByteArray(*variable);
    return runInHost(fields, why);
}

bool sayInTerminalWindow(const QString &line, QString *why)
{
    // The host speaks the window's language, whatever the terminal's.
    return runInHost({"say", line.toUtf8(), preferredLanguages().join(QLatin1Char(':')).toUtf8()},
                     why);
}

// The host's side, in the terminal window.

static void show(const QString &line)
{
    const QByteArray text = localeEncoded(line);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

static void waitForEnter()
{
    // What was typed while the tool ran is not the answer to this line.
    tcflush(STDIN_FILENO, TCIFLUSH);
    char typed;
    ssize_t done;
    while ((done = read(STDIN_FILENO, &typed, 1)) > 0 || (done < 0 && errno == EINTR))
        if (done > 0 && typed == '\n')
            return;
}

static QString statusLine(int status, int startError)
{
    if (startError)
        return QCoreApplication::translate("marvane",
                                           "marvane: pyinstaller could not be started: %1; press "
                                           "Enter to close this window.")
            .arg(QString::fromLocal8Bit(std::strerror(startError)));
    if (WIFSIGNALED(status))
        return QCoreApplication::translate("marvane",
                                           "marvane: pyinstaller was ended by signal %1 (%2); "
                                           "press Enter to close this window.")
            .arg(QString::number(WTERMSIG(status)),
                 QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    return toolEndedLine(QString::number(WEXITSTATUS(status)));
}

// The language of the run's environment, as the window would have spoken: a terminal
// server may have been started with another.
static void useLanguageOf(const QList<QByteArray> &fields)
{
    QProcessEnvironment environment;
    for (int i = 6 + fields.value(5).toInt(); i < fields.size(); ++i) {
        const int equals = fields[i].indexOf('=');
        if (equals > 0)
            environment.insert(QString::fromLocal8Bit(fields[i].left(equals)),
                               QString::fromLocal8Bit(fields[i].mid(equals + 1)));
    }
    installTranslation(preferredLanguages(environment));
}

// Runs the tool as the window would have: its arguments, folder and environment, and this
// terminal for its streams. The status as waitpid gives it; `startError` the errno of an
// exec that failed.
static int runTool(const QList<QByteArray> &fields, int *startError)
{
    const int count = fields.value(5).toInt();
    if (fields.size() < 6 + count)
        return (*startError = EINVAL), 0;
    std::vector<char *> arguments{const_cast<char *>(fields[3].constData())};
    for (int i = 0; i < count; ++i)
        arguments.push_back(const_cast<char *>(fields[6 + i].constData()));
    arguments.push_back(nullptr);
    std::vector<char *> environment;
    for (int i = 6 + count; i < fields.size(); ++i)
        environment.push_back(const_cast<char *>(fields[i].constData()));
    environment.push_back(nullptr);

    // A shell's way with its foreground job: Ctrl+C ends the tool, and this host says so.
    struct sigaction ignore
    {
    }, interrupt{}, quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &interrupt);
    sigaction(SIGQUIT, &ignore, &quit);
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0)
        return (*startError = errno), 0;
    const pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &interrupt, nullptr);
        sigaction(SIGQUIT, &quit, nullptr);
        if (chdir(fields[4].constData()) == 0)
            execve(arguments[0], arguments.data(), environment.data());
        const int error = errno;
        (void)!write(errors[1], &error, sizeof error);
        _exit(127);
    }
    close(errors[1]);
    if (child < 0 || read(errors[0], startError, sizeof *startError) != sizeof *startError)
        *startError = child < 0 ? errno : 0;
    close(errors[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

static QString accountOf(uid_t uid)
{
    const passwd *account = getpwuid(uid);
    return account ? QFile::decodeName(account->pw_name)
                   : QLatin1String("uid ") + QString::number(uid);
}

// Connects to the window's socket at `path`, which the terminal's command line names, and
// which anyone may read there: only when it lies in a folder of the user's own that no
// one else may enter, reached without a link, and the user's program listens on it.
// Otherwise -1, and `why` says what was not the user's own, or is empty when nothing is
// there (the window is gone).
static int connectToWindow(const QByteArray &path, QString *why)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folderPath = slash > 0 ? path.left(slash) : QByteArray("/");
    const QByteArray name = path.mid(slash + 1);
    // The folder is judged as opened, and the socket reached through what was judged.
    const int folder =
        open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        struct stat entry;
        if (error == ENOENT)
            return -1;
        if (lstat(folderPath.constData(), &entry) == 0 && S_ISLNK(entry.st_mode))
            *why = QCoreApplication::translate("marvane", "its folder is a link");
        else if (lstat(folderPath.constData(), &entry) == 0 && entry.st_uid != geteuid())
            *why = QCoreApplication::translate("marvane", "its folder belongs to %1")
                       .arg(shownName(accountOf(entry.st_uid)));
        else
            *why = QString::fromLocal8Bit(std::strerror(error));
        return -1;
    }
    struct stat status;
    if (fstat(folder, &status) != 0)
        status.st_uid = uid_t(-1);
    const auto closeFolder = qScopeGuard([folder] { close(folder); });
    if (status.st_uid != geteuid()) {
        *why = QCoreApplication::translate("marvane", "its folder belongs to %1")
                   .arg(shownName(accountOf(status.st_uid)));
        return -1;
    }
    if (!S_ISDIR(status.st_mode) || (status.st_mode & 077)) {
        *why = QCoreApplication::translate("marvane", "others may enter its folder");
        return -1;
    }
    if (name.isEmpty() || name.size() >= int(sizeof(sockaddr_un::sun_path)) || fchdir(folder) != 0)
        return -1;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (connection < 0 ||
        ::connect(connection, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (connection >= 0)
            close(connection);
        return -1;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != geteuid()) {
        *why = QCoreApplication::translate("marvane", "a program of %1's listens on it")
                   .arg(shownName(accountOf(peer.uid)));
        close(connection);
        return -1;
    }
    return connection;
}

int terminalHostMain(int argc, char *argv[])
{
    // The terminal's encoding is its locale's; the language is the run's.
    QCoreApplication application(argc, argv);
    QString notOwn;
    const int connection = connectToWindow(QByteArray(argv[2]), &notOwn);
    QList<QByteArray> fields;
    if (connection < 0 || !receiveFields(connection, &fields) || fields.size() < 2) {
        installTranslation();
        if (!notOwn.isEmpty())
            show(QCoreApplication::translate("marvane",
                                             "marvane: the socket %1 that this window was to "
                                             "take its run from is not your own (%2): nothing "
                                             "was run; press Enter to close this window.")
                     .arg(shownName(QFile::decodeName(argv[2])), notOwn));
        else
            show(QCoreApplication::translate("marvane",
                                             "marvane: the window that asked for this run is "
                                             "gone; press Enter to close this window."));
        waitForEnter();
        return 1;
    }
    if (fields[0] == "say") {
        installTranslation(QString::fromUtf8(fields.value(2)).split(QLatin1Char(':')));
        show(QString::fromUtf8(fields[1]));
        show(QCoreApplication::translate("marvane", "Press Enter to close this window."));
        close(connection);
        waitForEnter();
        return 0;
    }
    useLanguageOf(fields);
    if (!fields[1].isEmpty())
        show(QString::fromUtf8(fields[1]));
    int startError = 0;
    const int status = runTool(fields, &startError);
    // The window answers again, whatever this one still shows.
    writeAll(connection, &status, sizeof status);
    close(connection);
    const bool failed = startError || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    const QString lines =
        failed ? QString() : firstRunLines(decodeCheck(QString::fromUtf8(fields[2])));
    if (!lines.isEmpty())
        show(lines);
    if (failed)
        show(statusLine(status, startError));
    else if (!fields[1].isEmpty() || !lines.isEmpty())
        // The notice would go with the window: it stays until read.
        show(QCoreApplication::translate(
            "marvane", "marvane: pyinstaller has ended; press Enter to close this window."));
    else
        return 0;
    waitForEnter();
    if (!failed)
        return 0;
    if (startError)
        return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
