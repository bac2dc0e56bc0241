#ifndef RUNTOOL_H
#define RUNTOOL_H

#include <QString>
#include <QStringList>

// Runs the tool where the user sees its output, and returns when it has ended: on the
// program's own terminal or console; on Windows, started from Explorer, in a console
// window of its own that stays open when the tool fails (see consolehost.h). A notice
// is written there first; a console window that shows one stays open until Enter even
// when the tool succeeds, so that it can be read.
void runTool(const QString &program, const QStringList &arguments,
             const QString &notice = QString());

// Writes a line where the user looks: on the program's standard error, started from a
// terminal or a console; on Windows, started from Explorer, in a console window of its
// own. Started from a Linux desktop's menu without a terminal, nobody sees it.
void tellTerminal(const QString &line);

// Runs the tool on the program's own standard streams and waits for it: what runTool
// does wherever the program has somewhere to write.
void runToolOnOwnStreams(const QString &program, const QStringList &arguments);

#endif
