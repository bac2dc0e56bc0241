#include "firstrun/firstrun.h"
#include "language/language.h"
#include "run/consolehost.h"
#include "run/runtool.h"
#include "run/shownname.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstring>

#include <windows.h>

static const char runFlag[] = "--marvane-console-run";
static const char sayFlag[] = "--marvane-console-say";
static const char noticeFlag[] = "--marvane-console-notice";
static const char checkFlag[] = "--marvane-console-check";

QStringList consoleHostRun(const QString &program, const QStringList &arguments,
                           const QString &notice, const QString &check)
{
    QStringList run = QStringList{QLatin1String(runFlag), program} + arguments;
    if (!check.isEmpty())
        run = QStringList{QLatin1String(checkFlag), check} + run;
    return notice.isEmpty() ? run : QStringList{QLatin1String(noticeFlag), notice} + run;
}

QStringList consoleHostSay(const QString &line)
{
    return {QLatin1String(sayFlag), line};
}

bool isConsoleHost(int argc, char *argv[])
{
    return argc >= 3 &&
           (std::strcmp(argv[1], runFlag) == 0 || std::strcmp(argv[1], sayFlag) == 0 ||
            std::strcmp(argv[1], noticeFlag) == 0 || std::strcmp(argv[1], checkFlag) == 0);
}

// What the copy says when the tool has failed.
static QString toolFailedMessage(quint32 exitStatus)
{
    // A crash ends a program with an NTSTATUS, which Windows' documents give in hex.
    const QString status =
        exitStatus >= 0x80000000u
            ? QLatin1String("0x") + QString::number(exitStatus, 16).toUpper().rightJustified(8, '0')
            : QString::number(exitStatus);
    return toolEndedLine(status);
}

void useConsoleStreams()
{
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
    if (GetConsoleScreenBufferInfo(output, &info) && info.dwSize.Y < 9001)
        SetConsoleScreenBufferSize(output, COORD{info.dwSize.X, 9001});
}

static void write(const QString &line)
{
    const QString text = line + QLatin1String("\r\n");
    DWORD done = 0;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), reinterpret_cast<const wchar_t *>(text.utf16()),
                  DWORD(text.size()), &done, nullptr);
}

static void waitForEnter()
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

int consoleHostMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    installTranslation();
    // The command line as Windows holds it, in UTF-16: argv went through the code page.
    QStringList arguments = QCoreApplication::arguments();
    if (!GetConsoleWindow())
        AllocConsole();
    useConsoleStreams();
    keepRows();
    QString notice;
    if (arguments.at(1) == QLatin1String(noticeFlag) && arguments.size() >= 4) {
        notice = arguments.at(2);
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
        write(notice);
    }
    QString check;
    if (arguments.at(1) == QLatin1String(checkFlag) && arguments.size() >= 4) {
        check = arguments.at(2);
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    if (arguments.at(1) == QLatin1String(sayFlag)) {
        write(arguments.at(2));
        write(QCoreApplication::translate("marvane", "Press Enter to close this window."));
        waitForEnter();
        return 0;
    }
    QProcess tool;
    tool.setProgram(arguments.at(2));
    tool.setArguments(arguments.mid(3));
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.setInputChannelMode(QProcess::ForwardedInputChannel);
    tool.start();
    if (!tool.waitForStarted(-1)) {
        write(QCoreApplication::translate("marvane",
                                          "marvane: %1 could not be started: %2; press Enter to "
                                          "close this window.")
                  .arg(shownPath(arguments.at(2)), tool.errorString()));
        waitForEnter();
        return 1;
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
    if (status == 0) {
        const QString lines = firstRunLines(decodeCheck(check));
        if (!lines.isEmpty())
            write(lines);
        if (notice.isEmpty() && lines.isEmpty())
            return 0;
        // The notice would go with the window: it stays until read.
        write(QCoreApplication::translate(
            "marvane", "marvane: pyinstaller has ended; press Enter to close this window."));
        waitForEnter();
        return 0;
    }
    write(toolFailedMessage(quint32(status)));
    waitForEnter();
    return int(status);
}
