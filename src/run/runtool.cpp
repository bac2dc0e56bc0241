/*
 * Runs the tool through QProcess on this process's own streams while the event loop turns.
 * runOnOwnStreams hands runSession an OwnStreams place, whose runTool starts the process, waits
 * for it and turns its final state into a ToolEnd. tellTerminal instead goes through the
 * platform's runTool, with a run that has no program.
 */
#include "run/runtool.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace {
// The program's own terminal or console: the tool writes into it too, and it stays.
class OwnStreams : public RunPlace
{
public:
    void write(const QString &line) override { writeOwnLine(line); }
    bool ownWindow() const override { return false; }
    void waitForEnter() override {}
    ToolEnd runTool(const ToolRun &run) override
    {
        QProcess tool;
        startTool(tool, run);
        waitWhileAnswering(tool);
        // The tool says why it failed, but not when it never ran.
        if (tool.error() == QProcess::FailedToStart)
            write(QCoreApplication::translate("marvane", "marvane: %1 could not be started: %2")
                      .arg(shownPath(run.program), tool.errorString()));
        ToolEnd end;
        // UnknownError is what QProcess reports when no error occurred, so a failed start, a crash
        // or exit status 2 each give false.
        end.succeeded = tool.error() == QProcess::UnknownError &&
                        tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        return end;
    }
};
} // namespace

void startTool(QProcess &tool, const ToolRun &run)
{
    tool.setProgram(run.program);
    tool.setArguments(run.arguments);
    tool.setWorkingDirectory(run.working);
    // The modes must be set before start(), which applies them.
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    tool.start();
}

void runOnOwnStreams(const ToolRun &run, AfterRun after, const QString &why)
{
    OwnStreams place;
    if (!why.isEmpty())
        place.write(why);
    runSession(place, run, after);
}

void tellTerminal(const QString &line)
{
    ToolRun say;
    say.notices << line;
    runTool(say, nullptr);
}

void waitWhileAnswering(QProcess &process)
{
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    // A failed start emits no finished signal, so this ends the loop instead; an error while the
    // process still runs does not.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&] {
        if (process.state() == QProcess::NotRunning)
            loop.quit();
    });
    // A start that failed at once emitted its signal before these connections existed, and the
    // loop would then never quit.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Left early only when the application is ending: then the end is awaited as before.
    if (process.state() != QProcess::NotRunning)
        waitForEnd(process);
}

QString toolEndedLine(const QString &status)
{
    return QCoreApplication::translate("marvane",
                                       "marvane: pyinstaller ended with exit status %1; press "
                                       "Enter to close this window.")
        .arg(status);
}
