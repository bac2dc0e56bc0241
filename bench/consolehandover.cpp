// Windows, under Wine: the hand-over as from Explorer (no console, no standard handles).
//   consolehandover TOOL N OUT: N rounds, each of one press of the pack button, whose
//   tool runs in the console window of the program's copy, and of the floor: TOOL
//   started bare in a console window of its own, as the program started it before it
//   had the copy. Writes per round "ours floor" in ns, from the press (or start) to the
//   tool's end, to the file OUT.
#include "firstrun/firstrun.h"
#include "run/consolehost.h"
#include "window/window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

#include <windows.h>

int main(int argc, char *argv[])
{
    if (isConsoleHost(argc, argv))
        return consoleHostMain(argc, argv, afterRunLines);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString tool = arguments.value(1);
    const int rounds = arguments.value(2).toInt();
    QFile out(arguments.value(3));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    // As Explorer starts a program.
    FreeConsole();
    for (DWORD name : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetStdHandle(name, nullptr);
    qputenv("PATH", QFileInfo(tool).absolutePath().toLocal8Bit());
    WinDow window;
    window.wenjian->setPlainText(QStringLiteral("file:///C:/bench/a.py"));
    window.show();
    app.processEvents();
    const QStringList toolArguments{"-F", "-w", "C:/bench/a.py"};
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        window.anniu->click();
        const qint64 ours = timer.nsecsElapsed();

        QProcess bare;
        bare.setProgram(tool);
        bare.setArguments(toolArguments);
        bare.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
            args->flags &= ~CREATE_NO_WINDOW;
            args->flags |= CREATE_NEW_CONSOLE;
            args->startupInfo->dwFlags &= ~STARTF_USESTDHANDLES;
        });
        timer.restart();
        bare.start();
        bare.waitForFinished(-1);
        const qint64 floor = timer.nsecsElapsed();
        out.write(QByteArray::number(ours) + ' ' + QByteArray::number(floor) + '\n');
    }
    return 0;
}
