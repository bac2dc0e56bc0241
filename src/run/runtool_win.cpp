#include "run/consolehost.h"
#include "run/runtool.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWinEventNotifier>

#include <windows.h>

static bool hasStandardOutput()
{
    for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(which);
        if (handle && handle != INVALID_HANDLE_VALUE)
            return true;
    }
    return false;
}

// The tool's progress must show somewhere. Output handed to us (a console program's,
// or redirected) is handed on; started from a console, the tool writes into it. Started
// from Explorer, with neither, false: the tool needs a console of its own.
static bool haveConsole()
{
    if (hasStandardOutput())
        return true;
    if (GetConsoleWindow() || AttachConsole(ATTACH_PARENT_PROCESS)) {
        useConsoleStreams();
        return true;
    }
    return false;
}

// Runs a copy of the program that owns a new console window for `run`, and waits for it.
static void runConsoleHost(const ToolRun &run)
{
    QProcess host;
    host.setProgram(QCoreApplication::applicationFilePath());
    host.setArguments(consoleHostArguments(run));
    inConsoleOfItsOwn(host);
    host.start();
    waitWhileAnswering(host);
}

bool waitForEnd(QProcess &process, int timeout)
{
    // Qt waits for the end in a thread of the pool too, whose callback Wine may still run
    // once waitForFinished has freed it: that wait is stopped while the process runs.
    for (QWinEventNotifier *notifier : process.findChildren<QWinEventNotifier *>())
        notifier->setEnabled(false);
    return process.waitForFinished(timeout);
}

void writeOwnLine(const QString &line)
{
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        // A GUI program started from a console gets no handles of it: attach to it.
        // Started from Explorer, the line gets a console window of its own.
        if (!GetConsoleWindow() && !AttachConsole(ATTACH_PARENT_PROCESS)) {
            ToolRun say;
            say.notices << line;
            runConsoleHost(say);
            return;
        }
        useConsoleStreams();
        handle = GetStdHandle(STD_ERROR_HANDLE);
    }
    const QString text = line + QLatin1String("\r\n");
    DWORD done = 0;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()),
                      &done, nullptr);
    } else {
        const QByteArray bytes = text.toUtf8();
        WriteFile(handle, bytes.constData(), DWORD(bytes.size()), &done, nullptr);
    }
}

void runTool(const ToolRun &run, AfterRun after)
{
    // A line alone goes where writeOwnLine finds a place for it.
    if (run.program.isEmpty() || haveConsole())
        runOnOwnStreams(run, after);
    else
        runConsoleHost(run);
}
