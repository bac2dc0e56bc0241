#include "language/language.h"
#include "language/localeencoding.h"
#include "language/shownname.h"
#include "run/handover.h"
#include "run/runtool.h"
#include "run/terminalhost.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

static const char hostFlag[] = "--marvane-terminal-host";

QStringList terminalHostCommand(const QByteArray &socketPath)
{
    return {QCoreApplication::applicationFilePath(), QLatin1String(hostFlag),
            QFile::decodeName(socketPath)};
}

bool isTerminalHost(int argc, char *argv[])
{
    return argc == 3 && std::strcmp(argv[1], hostFlag) == 0;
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

// Runs the tool as the window would have: its arguments, folder and environment, and this
// terminal for its streams. The status as waitpid gives it; `startError` the errno of an
// exec that failed.
static int runAsWindow(const ToolRun &run, int *startError)
{
    QList<QByteArray> names{QFile::encodeName(run.program)};
    for (const QString &argument : run.arguments)
        names << QFile::encodeName(argument);
    std::vector<char *> arguments;
    for (QByteArray &name : names)
        arguments.push_back(name.data());
    arguments.push_back(nullptr);
    QList<QByteArray> variables = run.environment;
    std::vector<char *> environment;
    for (QByteArray &variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    const QByteArray working =
        run.working.isEmpty() ? run.startedIn : QFile::encodeName(run.working);

    // The host moves there too: the check after the tool may name its paths from there.
    if (!working.isEmpty() && chdir(working.constData()) != 0)
        return (*startError = errno), 0;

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

namespace {
// The terminal window: its streams are the tool's, and the session's lines go there too.
// The window's process waits on `connection` until the tool has ended, or until the
// window's lines alone wait for Enter.
class TerminalWindow : public RunPlace
{
public:
    explicit TerminalWindow(int connection) : connection(connection) {}
    ~TerminalWindow() override { releaseWindow(); }

    void write(const QString &line) override
    {
        const QByteArray text = localeEncoded(line);
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    bool ownWindow() const override { return true; }

    void waitForEnter() override
    {
        releaseWindow();
        // What was typed while the tool ran is not the answer to this line.
        tcflush(STDIN_FILENO, TCIFLUSH);
        char typed;
        ssize_t done;
        while ((done = read(STDIN_FILENO, &typed, 1)) > 0 || (done < 0 && errno == EINTR))
            if (done > 0 && typed == '\n')
                return;
    }

    ToolEnd runTool(const ToolRun &run) override
    {
        int startError = 0;
        const int status = runAsWindow(run, &startError);
        // The window answers again, whatever this one still shows.
        sendStatus(connection, status);
        releaseWindow();
        ToolEnd end;
        end.succeeded = !startError && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        end.failure = statusLine(status, startError);
        end.exitCode = startError          ? 127
                       : WIFEXITED(status) ? WEXITSTATUS(status)
                                           : 128 + WTERMSIG(status);
        return end;
    }

private:
    void releaseWindow()
    {
        if (connection >= 0)
            close(connection);
        connection = -1;
    }

    int connection;
};
} // namespace

// The language of the run's environment, as the window would have spoken: a terminal
// server may have been started with another.
static void useLanguageOf(const QList<QByteArray> &variables)
{
    QProcessEnvironment environment;
    for (const QByteArray &variable : variables) {
        const int equals = variable.indexOf('=');
        if (equals > 0)
            environment.insert(QString::fromLocal8Bit(variable.left(equals)),
                               QString::fromLocal8Bit(variable.mid(equals + 1)));
    }
    installTranslation(preferredLanguages(environment));
}

int terminalHostMain(int argc, char *argv[], AfterRun after)
{
    // The terminal's encoding is its locale's; the language is the run's.
    QCoreApplication application(argc, argv);
    QString notOwn;
    const int connection = connectToWindow(QByteArray(argv[2]), &notOwn);
    TerminalWindow terminal(connection);
    ToolRun run;
    if (connection >= 0 && receiveRun(connection, &run)) {
        useLanguageOf(run.environment);
        return runSession(terminal, run, after);
    }
    installTranslation();
    if (!notOwn.isEmpty())
        terminal.write(QCoreApplication::translate("marvane",
                                                   "marvane: the socket %1 that this window was "
                                                   "to take its run from is not your own (%2): "
                                                   "nothing was run; press Enter to close this "
                                                   "window.")
                           .arg(shownName(QFile::decodeName(argv[2])), notOwn));
    else
        terminal.write(QCoreApplication::translate("marvane",
                                                   "marvane: the window that asked for this run "
                                                   "is gone; press Enter to close this window."));
    terminal.waitForEnter();
    return 1;
}
