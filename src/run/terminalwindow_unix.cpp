#include "language/shownname.h"
#include "run/handover.h"
#include "run/terminalchoice.h"
#include "run/terminalhost.h"
#include "run/terminalwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

extern char **environ;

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

// Starts `terminal` with `command`, or says in `why` why it could not be.
static bool startTerminal(QProcess *terminal, const QStringList &command, QString *why)
{
    terminal->setProcessChannelMode(QProcess::ForwardedChannels);
    terminal->setStandardInputFile(QProcess::nullDevice());
    terminal->start(command.first(), command.mid(1));
    if (terminal->waitForStarted(-1))
        return true;
    *why =
        QCoreApplication::translate("marvane", "marvane: the terminal %1 could not be started: %2; "
                                               "the tool's output goes to standard error")
            .arg(shownPath(command.first()), terminal->errorString());
    return false;
}

// The terminal may outlive the press, its window kept after a failure, and the program
// too. It goes once it has ended, and not before the press is done with it.
static void releaseTerminal(QProcess *terminal)
{
    if (terminal->state() == QProcess::NotRunning)
        terminal->deleteLater();
    else
        QObject::connect(terminal, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                         terminal, &QObject::deleteLater);
}

// Waits, with the window answering, for the terminal's host to connect: the connection,
// or -1 with `why` set when the terminal ended first or did not start the host in time.
static int awaitHost(const HandOver &handOver, QProcess *terminal, const QString &program,
                     QString *why)
{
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
                           .arg(shownPath(program), QString::number(terminal->exitCode()));
            else
                *why = QCoreApplication::translate(
                           "marvane", "marvane: the terminal %1 did not run the tool within %2 s; "
                                      "the tool's output goes to standard error")
                           .arg(shownPath(program), QString::number(startLimitMs / 1000));
            return -1;
        }
        connection = accept4(handOver.listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    return connection;
}

// Hands the host `run`, and waits until the host reports that the tool has ended, or
// goes away: nothing comes back when the terminal is closed during the run.
static void handTo(int connection, const ToolRun &run)
{
    // The folder is the user's alone; the host must be the user's too.
    int status = 0;
    if (peerIsUser(connection) && sendRun(connection, run) && waitReadable(connection))
        receiveStatus(connection, &status);
    close(connection);
}

bool runInTerminalWindow(const ToolRun &run, QString *why)
{
    HandOver handOver;
    if (!handOver.open()) {
        *why = QCoreApplication::translate("marvane",
                                           "marvane: no folder for the tool's terminal window "
                                           "(%1); the tool's output goes to standard error")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QStringList command = terminalCommand(terminalHostCommand(handOver.socketPath));
    if (command.isEmpty()) {
        *why = QCoreApplication::translate("marvane",
                                           "marvane: no terminal was found for the tool's output "
                                           "(looked for %1 on PATH); it goes to standard error")
                   .arg(knownTerminals().join(QLatin1String(", ")));
        return false;
    }
    auto terminal = new QProcess;
    const auto release = qScopeGuard([terminal] { releaseTerminal(terminal); });
    if (!startTerminal(terminal, command, why))
        return false;
    handOver.hostMayCome = true;
    // The window keeps answering while the terminal starts and while the tool runs.
    const int connection = awaitHost(handOver, terminal, command.first(), why);
    if (connection < 0)
        return false;
    handOver.hostMayCome = false;
    // As QProcess would hand it over: in the working folder, with the environment as the
    // program got it.
    ToolRun sent = run;
    if (sent.working.isEmpty() && sent.startedIn.isEmpty()) {
        // Its bytes: Qt's name for a folder that is no UTF-8 is another's.
        char *folder = getcwd(nullptr, 0);
        sent.startedIn = QByteArray(folder);
        std::free(folder);
    }
    if (sent.environment.isEmpty())
        for (char **variable = environ; *variable; ++variable)
            sent.environment << QByteArray(*variable);
    handTo(connection, sent);
    return true;
}
