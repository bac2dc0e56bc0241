/*
 * Runs the tool on the program's own streams and waits for its end in a local event loop, so that
 * the program stays responsive.
 */
#include "run/runtool.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

bool runToolOnOwnStreams(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    tool.start();
    waitWhileAnswering(tool);
    // The error is tested as well, since a tool that never started would otherwise pass with exit
    // code 0.
    return tool.error() == QProcess::UnknownError && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

void waitWhileAnswering(QProcess &process)
{
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&] {
        // Errors can also come while the process still runs; those must not end the wait.
        if (process.state() == QProcess::NotRunning)
            loop.quit();
    });
    // A start that failed before the signals were connected would never wake the loop, so it is
    // not entered then.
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
