#ifndef RUN_TOOLRUN_H
#define RUN_TOOLRUN_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One run of the tool, as it is handed to where it runs: this process, or the host of a
// terminal or console window of its own (see terminalhost.h, consolehost.h).
struct ToolRun
{
    QString program; // the tool; empty: the notices alone are shown
    QStringList arguments;
    QString working;     // where it runs; empty: where it is started
    QStringList notices; // the lines written before the tool's output
    // What is checked when the tool has succeeded, as the checker encodes it (AfterRun,
    // see runsession.h); the run part does not read it.
    QStringList check;
    // The tool's environment, "NAME=value" each; empty: this process's own, which a tool
    // started here inherits. Linux's terminal host is no child of ours: the window sends
    // it the one the program got, and the host runs the tool with exactly that.
    QList<QByteArray> environment;
    // Linux's terminal host, started in the terminal's folder: the window's folder, where
    // the tool runs when `working` is empty, as the system names it. Qt's text of a name
    // that is no UTF-8 would not give its bytes back.
    QByteArray startedIn;
};

bool operator==(const ToolRun &a, const ToolRun &b);

// The run as one piece of text and back, for a host: each field its length, a colon and
// itself, a list its count first, so that a field may hold any character; the
// environment's and the folder's bytes each as the character of its value.
QString encodeToolRun(const ToolRun &run);
// False, with `run` untouched, when `text` is no whole run.
bool decodeToolRun(const QString &text, ToolRun *run);

#endif
