#include "runtool.h"

#include <QProcess>

bool runToolOnOwnStreams(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    tool.start();
    tool.waitForFinished(-1);
    return tool.error() == QProcess::UnknownError && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}
