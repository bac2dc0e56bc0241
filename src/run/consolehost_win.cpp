#include "language/language.h"
#include "language/shownname.h"
#include "run/consolehost.h"
#include "run/runtool.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstring>

#include <windows.h>

#include <shellapi.h>

static const char hostFlag[] = "--marvane-console-host";

QStringList consoleHostArguments(const ToolRun &run)
{
    return {QLatin1String(hostFlag), encodeToolRun(run)};
}

bool isConsoleHost(int argc, char *argv[])
{
    // The rest of argv went through the ANSI code page, whose best fit may make a quote
    // of another character (a fullwidth one, U+FF02) and so split the run.
    return argc >= 2 && std::strcmp(argv[1], hostFlag) == 0;
}

// The run, from the command line as Windows holds it, in UTF-16: the flag and the run
// alone, whole. False when it is not.
static bool runOfCommandLine(ToolRun *run)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return false;
    const bool whole = count == 3 &&
                       QString::fromWCharArray(arguments[1]) == QLatin1String(hostFlag) &&
                       decodeToolRun(QString::fromWCharArray(arguments[2]), run);
    LocalFree(arguments);
    return whole;
}

// What the copy says when the tool has failed.
static QString toolFailedMessage(quint32 exitStatus)
{
    // A crash ends a program with an NTSTATUS, which Windows' documents give in hex.
    const QString status =
        exitStatus >= 0x80000000u
            ? QLatin1String("0x") + QString::number(exitStatus, 16).toUpper().rightJustified(8, '0')
            : QString::number(exitStatus);
    // An access violation reads 0xC0000005 here, an ordinary failure plain 1.
    return toolEndedLine(status);
}

void inConsoleOfItsOwn(QProcess &host)
{
    // The copy writes to its console, not to us: no pipes, whose readers Qt would serve
    // from threads of a pool while the copy runs.
    host.setStandardInputFile(QProcess::nullDevice());
    host.setStandardOutputFile(QProcess::nullDevice());
    host.setStandardErrorFile(QProcess::nullDevice());
    host.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags &= ~CREATE_NO_WINDOW;
        args->flags |= CREATE_NEW_CONSOLE;
        args->startupInfo->dwFlags &= ~STARTF_USESTDHANDLES;
    });
}

void useConsoleStreams()
{
    // TRUE makes the handles inheritable; without it the tool could not use them as its own
    // streams.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto open = [&](const wchar_t *name) {
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inheritable, OPEN_EXISTING, 0, nullptr);
    };
    SetStdHandle(STD_INPUT_HANDLE, open(L"CONIN$"));
    SetStdHandle(STD_OUTPUT_HANDLE, open(L"CONOUT$"));
    SetStdHandle(STD_ERROR_HANDLE, open(L"CONOUT$"));
}

// Windows' consoles keep 9001 rows; one that keeps fewer (Wine's keeps 150) scrolls the
// notice and the tool's first lines away while the tool writes.
static void keepRows()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Only the height grows and the width is kept. If the output is no console, the query fails
    // and nothing is changed.
    if (GetConsoleScreenBufferInfo(output, &info) && info.dwSize.Y < 9001)
        SetConsoleScreenBufferSize(output, COORD{info.dwSize.X, 9001});
}

namespace {
// The copy's console window, for the tool's streams and the session's lines.
class ConsoleWindow : public RunPlace
{
public:
    void write(const QString &line) override
    {
        const QString text = line + QLatin1String("\r\n");
        DWORD done = 0;
        WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE),
                      reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()), &done,
                      nullptr);
    }

    bool ownWindow() const override { return true; }

    void waitForEnter() override
    {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        // What was typed while the tool ran is not the answer to this line.
        FlushConsoleInputBuffer(input);
        wchar_t typed[64];
        DWORD count = 0;
        while (ReadConsoleW(input, typed, 64, &count, nullptr) && count > 0) {
            for (DWORD i = 0; i < count; ++i)
                if (typed[i] == L'\r' || typed[i] == L'\n')
                    return;
        }
    }

    ToolEnd runTool(const ToolRun &run) override
    {
        QProcess tool;
        startTool(tool, run);
        ToolEnd end;
        if (!tool.waitForStarted(-1)) {
            end.failure =
                QCoreApplication::translate("marvane", "marvane: %1 could not be started: %2; "
                                                       "press Enter to close this window.")
                    .arg(shownPath(run.program), tool.errorString());
            end.exitCode = 1;
            return end;
        }
        // QProcess reports a crash without its status: ask Windows.
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(tool.processId()));
        waitForEnd(tool);
        DWORD status = DWORD(tool.exitCode());
        if (process) {
            GetExitCodeProcess(process, &status);
            CloseHandle(process);
        }
        end.succeeded = status == 0;
        end.failure = toolFailedMessage(quint32(status));
        end.exitCode = int(status);
        return end;
    }
};
} // namespace

int consoleHostMain(int argc, char *argv[], AfterRun after)
{
    QCoreApplication app(argc, argv);
    installTranslation();
    ToolRun run;
    const bool whole = runOfCommandLine(&run);
    if (!GetConsoleWindow())
        AllocConsole();
    useConsoleStreams();
    keepRows();
    ConsoleWindow console;
    if (whole)
        return runSession(console, run, after);
    console.write(QCoreApplication::translate("marvane",
                                              "marvane: the run that this window was given is "
                                              "not whole: nothing was run; press Enter to close "
                                              "this window."));
    console.waitForEnter();
    return 1;
}
