#include "runtool.h"

#include <QProcess>

void runToolOnOwnStreams(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    tool.start();
    tool.waitForFinished(-1);
}
