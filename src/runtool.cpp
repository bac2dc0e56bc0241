/*
 * Runs the tool on the streams this program itself has, reporting success as a bool, and words the
 * closing line for a given exit status.
 */
#include "runtool.h"

#include <QCoreApplication>
#include <QProcess>

bool runToolOnOwnStreams(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    tool.start();
    waitForEnd(tool);
    // error() stays UnknownError unless QProcess itself failed, so a tool that never started
    // counts as failed too.
    return tool.error() == QProcess::UnknownError && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

QString toolEndedLine(const QString &status)
{
    return QCoreApplication::translate("marvane",
                                       "marvane: pyinstaller ended with exit status %1; press "
                                       "Enter to close this window.")
        .arg(status);
}
