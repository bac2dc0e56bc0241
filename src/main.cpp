#include "firstrun/firstrun.h"
#include "language/language.h"
#include "run/consolehost.h"
#include "run/sessionbus.h"
#include "window/ownfolder.h"
#include "window/window.h"
#ifndef Q_OS_WIN
#include "language/localeencoding.h"
#include "run/terminalhost.h"
#endif

#include <QApplication>
#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // DLLs from System32 only, never from the program's folder or the working directory,
    // where a downloaded one may lie. The imports that are no KnownDLLs are delay-loaded
    // (see windows/delayload.cmake), so this covers them too.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The copy of ourselves that runs the tool in a console window of its own.
    if (isConsoleHost(argc, argv))
        return consoleHostMain(argc, argv, afterRunLines);
#else
    useUtf8ForTheCLocale();
    // The copy of ourselves that runs the tool in a terminal window of its own.
    if (isTerminalHost(argc, argv))
        return terminalHostMain(argc, argv, afterRunLines);
#endif
    avoidSilentSessionBus();
    QApplication app(argc, argv);
    // Its lines in the user's language; the window's texts are the same in every one.
    installTranslation();
    // Wayland compositors find the menu entry, and so the icon and name, by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.marvane"));
    if (app.arguments().value(1) == QLatin1String(ownFolderArgument())) {
        const QString folder = ownWorkFolder(QCoreApplication::applicationDirPath());
        // Else it stays where it was started, and a press says why nothing runs there.
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    WinDow window;
    window.show();
    return app.exec();
}
