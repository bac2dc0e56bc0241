#ifndef TESTS_DESKTOP_H
#define TESTS_DESKTOP_H

#include <QDir>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// A desktop of a test's own: an X server and a session bus, the standard X tools to look
// and act with, and a real file manager to drag files from. Programs started with
// `environment` run on it.
class Desktop
{
public:
    // The server and the bus, for a user whose home is `home`; empty, or what went wrong.
    QString start(const QString &home, const QString &runtime)
    {
        QStringList missing;
        for (const char *tool :
             {"Xvfb", "xdotool", "xprop", "xwininfo", "import", "pcmanfm", "dbus-daemon"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                missing << tool;
        if (!missing.isEmpty())
            return "missing: " + missing.join(", ") + " (tests/run installs them)";
        // -displayfd picks a free display number and tells it once the server is ready.
        // -noreset: a server that resets whenever its last client leaves refuses the
        // clients that connect meanwhile, and the xdotool polls come and go.
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                            "-noreset"});
        if (!xvfb.waitForReadyRead(15000))
            return "Xvfb did not start";
        environment.insert("DISPLAY", ":" + QString::fromLatin1(xvfb.readLine()).trimmed());
        // A session bus of our own, as a desktop has: without one, Qt and the file manager
        // would each start a bus that outlives the test.
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!bus.waitForReadyRead(15000))
            return "dbus-daemon did not start";
        environment.insert("DBUS_SESSION_BUS_ADDRESS",
                           QString::fromLatin1(bus.readLine()).trimmed());
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("XDG_RUNTIME_DIR", runtime);
        return QString();
    }

    void stop()
    {
        for (QProcess *server : {&bus, &xvfb}) {
            server->terminate();
            server->waitForFinished();
        }
    }

    // Runs an X tool (or any program) on this desktop; its output, empty on a time-out.
    QString x(const QString &program, const QStringList &arguments, int timeout = 10000) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(timeout)) {
            process.kill();
            process.waitForFinished();
            return QString();
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The visible window whose title matches, once there is one; empty after `timeout`.
    QString awaitWindow(const QString &title, int timeout) const
    {
        QString window;
        const bool found = QTest::qWaitFor(
            [&] {
                window = x("xdotool", {"search", "--onlyvisible", "--name", title}).trimmed();
                return !window.isEmpty();
            },
            timeout);
        return found ? window : QString();
    }

    // What there is to see when a program's window has not appeared.
    QString whyNotShown(QProcess &program, bool wine) const
    {
        QString report =
            program.state() == QProcess::NotRunning
                ? QString("%1 has ended, exit status %2 (%3)")
                      .arg(program.program())
                      .arg(program.exitCode())
                      .arg(program.exitStatus() == QProcess::NormalExit ? "normal" : "crashed")
                : program.program() + " is running";
        report +=
            "\n-- its standard error:\n" + QString::fromLocal8Bit(program.readAllStandardError());
        report += "\n-- top-level windows:\n" + x("xwininfo", {"-root", "-tree"});
        if (wine)
            report += "\n-- Wine's processes:\n" + x("pgrep", {"-a", "-f", "wine|\\.exe"});
        return report;
    }

    void click(const QPoint &at) const
    {
        x("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // Opens the file manager on a folder that holds one file and drags that file, in small
    // steps as a hand would, to a point on the screen. Empty, or what went wrong.
    QString dragFile(const QString &folder, const QPoint &to) const
    {
        QProcess fileManager;
        fileManager.setProcessEnvironment(environment);
        fileManager.start("pcmanfm", {"--no-desktop", folder});
        // By class: in a C locale GTK leaves a non-ASCII title out of WM_NAME.
        const QString managerWindow =
            x("xdotool", {"search", "--sync", "--onlyvisible", "--classname", "pcmanfm"}).trimmed();
        if (managerWindow.isEmpty())
            return "the file manager did not open";
        x("xdotool", {"windowmove", "--sync", managerWindow, "0", "0"});
        x("xdotool", {"windowsize", "--sync", managerWindow, "640", "480"});
        QTest::qWait(1000);
        // The one file's icon stands at the top left of the folder view.
        const QPoint from(205, 100);
        x("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep",
                      "0.3", "mousedown", "1", "sleep", "0.2"});
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            x("xdotool",
              {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1"});
        }
        x("xdotool", {"sleep", "0.3", "mouseup", "1", "sleep", "0.5"});
        fileManager.terminate();
        fileManager.waitForFinished(5000);
        return QString();
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    QProcess xvfb;
    QProcess bus;
};

#endif
