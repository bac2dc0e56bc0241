#ifndef TESTS_DESKTOP_H
#define TESTS_DESKTOP_H

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

// The processes whose command line (its arguments joined by spaces) matches `commandLine`
// and, unless `tag` is empty, whose environment holds `tag` (NAME=value): this test's own,
// not those of another test or run beside it.
inline QList<qint64> ownProcesses(const QRegularExpression &commandLine, const QByteArray &tag)
{
    QList<qint64> found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile arguments("/proc/" + entry + "/cmdline");
        QFile environment("/proc/" + entry + "/environ");
        if (!arguments.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = arguments.readAll();
        while (line.endsWith('\0'))
            line.chop(1);
        line.replace('\0', ' ');
        if (commandLine.match(QString::fromLocal8Bit(line)).hasMatch() &&
            (tag.isEmpty() || environment.readAll().split('\0').contains(tag)))
            found << pid;
    }
    return found;
}

// A desktop of a test's own, and a session bus as a desktop has, with the tools to look
// and act with and a real file manager to drag files from. Programs started with
// `environment` run on it. The session is X11 (Xvfb, the standard X tools, PCManFM) or,
// with MARVANE_SESSION=wayland, a headless sway (Qt's programs as native Wayland clients,
// PCManFM-Qt, input through the virtual pointer and keyboard that wayvnc gives the seat,
// driven with vncdo; MARVANE_WAYLAND_SCALE sets the output's scale). Positions are in the
// session's logical pixels.
class Desktop
{
public:
    Desktop()
        : wayland(qEnvironmentVariable("MARVANE_SESSION") == QLatin1String("wayland")),
          outputScale(qMax(1, qEnvironmentVariableIntValue("MARVANE_WAYLAND_SCALE")))
    {
        // Debian 13's Wine 10 aborts at its start whenever TMPDIR is set ("free(): invalid
        // pointer"): the session's programs take the system's, and the test's own folders
        // stay where TMPDIR says.
        environment.remove("TMPDIR");
    }

    // The servers and the bus, for a user whose home is `home` and whose runtime folder is
    // `runtime`; empty, or what went wrong.
    QString start(const QString &home, const QString &runtime)
    {
        const QStringList tools =
            (wayland
                 ? QStringList{"sway", "swaymsg", "wayvnc", "grim", "dbus-daemon"}
                 : QStringList{"Xvfb", "xdotool", "xprop", "xwininfo", "import", "dbus-daemon"}) +
            fileManagers();
        QStringList missing;
        for (const QString &tool : tools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                missing << tool;
        if (wayland && !QFileInfo(vncdo()).isExecutable())
            missing << vncdo();
        if (!missing.isEmpty())
            return "missing: " + missing.join(", ") + " (tests/run installs them)";
        environment.remove("QT_QPA_PLATFORM");
        // A desktop session's locale, whatever the caller's: GNOME's terminal server and
        // Caja refuse one that is not UTF-8.
        for (const QString &name : environment.keys())
            if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANGUAGE"))
                environment.remove(name);
        environment.insert("LANG", "C.UTF-8");
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("XDG_RUNTIME_DIR", runtime);
        const QString started = wayland ? startWayland(runtime) : startX();
        if (!started.isEmpty())
            return started;
        // A session bus of our own: without one, Qt and the file manager would each start
        // a bus that outlives the test. It starts the services it activates in the
        // session's environment (its display among them), as a desktop session's bus does.
        bus.setProcessEnvironment(environment);
        bus.start("setpriv", withUs({"dbus-daemon", "--session", "--nofork", "--print-address"}));
        if (!bus.waitForReadyRead(15000))
            return "dbus-daemon did not start";
        environment.insert("DBUS_SESSION_BUS_ADDRESS",
                           QString::fromLatin1(bus.readLine()).trimmed());
        return QString();
    }

    // setpriv's arguments for `command` that end it when the test ends, whichever way:
    // failed, killed or crashed, a server left behind would hold its display or bus.
    static QStringList withUs(const QStringList &command)
    {
        return QStringList{"--pdeathsig", "TERM", "--"} + command;
    }

    // Whether what start() said is a part this machine lacks, not a failure.
    static bool lacks(const QString &started)
    {
        return started.startsWith(QLatin1String("missing: ")) ||
               started.startsWith(QLatin1String("no user "));
    }

    void stop()
    {
        for (QProcess *server : {&bus, &vncClient, &vnc, &display}) {
            server->terminate();
            server->waitForFinished();
        }
        // What the session started and left: the services that its bus activated (the
        // accessibility bus, a terminal's server), file managers, terminals. Each holds the
        // session's runtime folder in its environment.
        const QString runtime = environment.value("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return;
        const QByteArray tag = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime);
        for (int signal : {SIGTERM, SIGKILL}) {
            const QList<qint64> left = ownProcesses(QRegularExpression("."), tag);
            if (left.isEmpty())
                break;
            for (const qint64 pid : left)
                ::kill(pid_t(pid), signal);
            QTest::qWait(500);
        }
    }

    // Runs a program on this desktop; its output, empty on a time-out.
    QString run(const QString &program, const QStringList &arguments, int timeout = 10000) const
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

    // The visible window whose title matches, once there is one (of the process `pid`,
    // when given); empty after `timeout`.
    QString awaitWindow(const QString &title, int timeout, qint64 pid = 0) const
    {
        QString window;
        const bool found = QTest::qWaitFor(
            [&] {
                window = findWindow(title, pid);
                return !window.isEmpty();
            },
            timeout);
        return found ? window : QString();
    }

    // A visible window of a program by its X11 WM_CLASS instance or its Wayland app id;
    // empty when there is none.
    QString appWindow(const QString &name) const
    {
        if (!wayland)
            return run("xdotool", {"search", "--onlyvisible", "--classname", "^" + name + "$"})
                .section('\n', 0, 0);
        for (const QJsonObject &node : views())
            if (node.value("app_id").toString() == name && node.value("visible").toBool())
                return QString::number(qint64(node.value("id").toDouble()));
        return QString();
    }

    // Closes a window as its user would, without the questions a terminal may ask: on
    // X11 its client's connection cut, on Wayland the compositor's close.
    void closeWindow(const QString &window) const
    {
        if (wayland)
            sway(QString("[con_id=%1] kill").arg(window));
        else
            run("xdotool", {"windowkill", window});
    }

    void moveWindow(const QString &window, const QPoint &to) const
    {
        if (wayland)
            sway(QString("[con_id=%1] move position %2 %3").arg(window).arg(to.x()).arg(to.y()));
        else
            run("xdotool",
                {"windowmove", "--sync", window, QString::number(to.x()), QString::number(to.y())});
    }

    // Moves the window of a Windows program under Wine, titled `title`, so that its
    // client area starts at `to`: as Windows' own call moves it (windowprobe move), since
    // Wine 10 keeps a window where it last put it when another X client moves it, and
    // then takes drops and clicks there. Empty, or what went wrong.
    QString moveWineWindow(const QString &title, const QPoint &to) const
    {
        const QString probe = QFileInfo(qEnvironmentVariable("MARVANE_WINDOWS_EXE"))
                                  .dir()
                                  .filePath("tests/windowprobe.exe");
        QProcess move;
        move.setProcessEnvironment(environment);
        move.start(qEnvironmentVariable("WINE_RUN"),
                   {probe, "move", title, QString::number(to.x()), QString::number(to.y())});
        // Its exit status tells a window that Windows would not move from one not there
        // (2), and none a probe that did not end.
        const bool ended = move.waitForFinished(60000);
        if (!ended || move.exitCode() != 0)
            return "windowprobe could not move " + title + ": " +
                   (ended ? QString("exit status %1").arg(move.exitCode())
                          : QString("no end within 60 s")) +
                   "; " + QString::fromUtf8(move.readAll());
        return QString();
    }

    // The compositor's view of a Wayland window: its node in sway's tree.
    QJsonObject windowNode(const QString &window) const
    {
        for (const QJsonObject &node : views())
            if (QString::number(qint64(node.value("id").toDouble())) == window)
                return node;
        return QJsonObject();
    }

    // Tells sway to do something; empty, or its error.
    QString sway(const QString &command) const
    {
        const QJsonArray replies =
            QJsonDocument::fromJson(run("swaymsg", {"--raw", command}).toUtf8()).array();
        for (const QJsonValue &reply : replies)
            if (!reply.toObject().value("success").toBool())
                return reply.toObject().value("error").toString("no reply");
        return replies.isEmpty() ? QString("no reply") : QString();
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
        if (wayland) {
            report += "\n-- the compositor's log:\n" + readFile(compositorDir.filePath("sway.log"));
            report += "\n-- wayvnc's log:\n" + readFile(compositorDir.filePath("wayvnc.log"));
            report += "\n-- windows:\n";
            for (const QJsonObject &node : views())
                report +=
                    QString::fromUtf8(QJsonDocument(node).toJson(QJsonDocument::Compact)) + "\n";
        } else {
            report += "\n-- top-level windows:\n" + run("xwininfo", {"-root", "-tree"});
        }
        if (wine)
            report += "\n-- Wine's processes:\n" + run("pgrep", {"-a", "-f", "wine|\\.exe"});
        return report;
    }

    void click(const QPoint &at) const
    {
        if (wayland)
            vncDo({"move", device(at.x()), device(at.y()), "click", "1", "pause", "0.1"});
        else
            run("xdotool",
                {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // Clicks at each point in turn, then types `text`, all in one go: input that must
    // arrive within a few seconds.
    void clickAllAndType(const QList<QPoint> &points, const QString &text) const
    {
        if (!wayland) {
            for (const QPoint &at : points) {
                click(at);
                QTest::qWait(150);
            }
            type(text);
            return;
        }
        QStringList actions;
        for (const QPoint &at : points)
            actions << "move" << device(at.x()) << device(at.y()) << "click"
                    << "1"
                    << "pause"
                    << "0.15";
        vncDo(actions + QStringList{"type", text, "pause", "0.1"});
    }

    void type(const QString &text) const
    {
        if (wayland)
            vncDo({"type", text, "pause", "0.1"});
        else
            run("xdotool", {"type", "--delay", "20", "--", text});
    }

    // Gives a newly shown window the keyboard focus, as a window manager does; sway does it
    // by itself, Xvfb has no window manager.
    void focusNewWindow(const QString &window) const
    {
        if (!wayland)
            run("xdotool", {"windowfocus", "--sync", window});
    }

    // Presses keys one after another: "Tab", "Shift+Tab", "space".
    void keys(const QStringList &names) const
    {
        if (wayland) {
            QStringList actions;
            for (const QString &name : names) {
                // wayvnc gives a key symbol the modifiers its level needs: Tab comes
                // without Shift, ISO_Left_Tab (0xfe20, which vncdo takes as a character)
                // with it.
                const QString key =
                    name == "Shift+Tab" ? QString("shift-") + QChar(0xfe20) : name.toLower();
                actions << "key" << key << "pause"
                        << "0.15";
            }
            vncDo(actions);
            return;
        }
        run("xdotool", QStringList{"key", "--delay", "150"} + names);
    }

    // Saves what the window shows, in the screen's own pixels.
    void screenshot(const QString &window, const QString &file) const
    {
        if (!wayland) {
            run("import", {"-window", window, file});
            return;
        }
        // The compositor draws the pointer into its output: out of the way.
        vncDo({"move", "0", device(799), "pause", "0.2"});
        const QJsonObject node = windowNode(window);
        const QJsonObject rect = node.value("rect").toObject();
        const QJsonObject geometry = node.value("geometry").toObject();
        const QString region = QString("%1,%2 %3x%4")
                                   .arg(rect.value("x").toInt())
                                   .arg(rect.value("y").toInt())
                                   .arg(geometry.value("width").toInt())
                                   .arg(geometry.value("height").toInt());
        run("grim", {"-g", region, file});
    }

    // The file managers that the drags come from, the session's default first: on X11
    // PCManFM, Thunar, Caja and Dolphin; on Wayland PCManFM-Qt and Thunar.
    QStringList fileManagers() const
    {
        return wayland ? QStringList{"pcmanfm-qt", "thunar"}
                       : QStringList{"pcmanfm", "thunar", "caja", "dolphin"};
    }

    // Opens a file manager (the session's default when none is named) on a folder that
    // holds one file and drags that file, in small steps as a hand would, to a point on
    // the screen. Empty, or what went wrong.
    QString dragFile(const QString &folder, const QPoint &to, QString manager = QString()) const
    {
        if (manager.isEmpty())
            manager = fileManagers().first();
        QProcess fileManager;
        QProcessEnvironment fileManagerEnvironment = environment;
        if (wayland) {
            fileManagerEnvironment.insert("QT_QPA_PLATFORM", "wayland");
            fileManagerEnvironment.insert("GDK_BACKEND", "wayland");
        } else {
            fileManagerEnvironment.insert("QT_QPA_PLATFORM", "xcb");
        }
        fileManager.setProcessEnvironment(fileManagerEnvironment);
        fileManager.setStandardOutputFile(QProcess::nullDevice());
        fileManager.setStandardErrorFile(QProcess::nullDevice());
        // Where the one file stands in the manager's window, 640 x 480 at the top left:
        // in the first place of the folder view. As root, which the tests run as, Thunar
        // and Dolphin show a warning above the view.
        const bool root = geteuid() == 0;
        QPoint from;
        if (manager == "pcmanfm") {
            fileManager.start(manager, {"--no-desktop", folder});
            from = QPoint(205, 100);
        } else if (manager == "pcmanfm-qt") {
            fileManager.start(manager, {folder});
            from = QPoint(198, 140);
        } else if (manager == "thunar") {
            fileManager.start(manager, {folder});
            from = QPoint(211, root ? 150 : 115);
        } else if (manager == "caja") {
            // Caja would draw the desktop too.
            fileManager.start(manager, {"--no-desktop", folder});
            from = QPoint(235, 145);
        } else if (manager == "dolphin") {
            fileManager.start(manager, {"--new-window", folder});
            from = QPoint(320, root ? 170 : 120);
        } else {
            return "no such file manager: " + manager;
        }
        QString managerWindow;
        if (wayland) {
            // sway floats it at the top left, 640 x 480 (see startWayland).
            managerWindow = awaitWindow(".", 15000, fileManager.processId());
            if (managerWindow.isEmpty())
                return manager + " did not open";
        } else {
            // By class: in a C locale GTK leaves a non-ASCII title out of WM_NAME.
            managerWindow =
                run("xdotool", {"search", "--sync", "--onlyvisible", "--classname", manager}, 30000)
                    .trimmed()
                    .split('\n')
                    .last();
            if (managerWindow.isEmpty())
                return manager + " did not open";
            moveWindow(managerWindow, QPoint(0, 0));
            run("xdotool", {"windowsize", "--sync", managerWindow, "640", "480"});
        }
        // Until the folder is shown: on a busy machine Dolphin took longer than any fixed
        // wait, and the hand then grabbed nothing.
        QTest::qWait(manager == "dolphin" ? 2000 : 1000);
        if (!awaitDrawn(managerWindow, wayland ? QPoint() : from))
            return manager + " did not show the folder's file";
        // The hand moves the file to `to` in ten steps.
        QList<QPoint> path;
        for (int step = 1; step <= 10; ++step)
            path << from + (to - from) * step / 10;
        if (wayland) {
            QStringList steps{"move",
                              device(from.x()),
                              device(from.y()),
                              "pause",
                              "0.3",
                              "mousedown",
                              "1",
                              "pause",
                              "0.3"};
            for (const QPoint &at : path)
                steps << "move" << device(at.x()) << device(at.y()) << "pause"
                      << "0.1";
            vncDo(steps + QStringList{"pause", "0.3", "mouseup", "1", "pause", "0.5"});
        } else {
            run("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()),
                            "sleep", "0.3", "mousedown", "1", "sleep", "0.2"});
            for (const QPoint &at : path)
                run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                "sleep", "0.1"});
            run("xdotool", {"sleep", "0.3", "mouseup", "1", "sleep", "0.5"});
        }
        fileManager.terminate();
        if (!fileManager.waitForFinished(5000)) {
            fileManager.kill();
            fileManager.waitForFinished();
        }
        return QString();
    }

    // Until a window looks the same twice, a quarter of a second apart, and, when `at` is
    // given (X11, the window at the top left), something other than the background is
    // drawn there: a file's icon. Whether it came to that within 30 s.
    bool awaitDrawn(const QString &window, const QPoint &at) const
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("look.png");
        QImage last;
        QElapsedTimer waited;
        waited.start();
        while (!waited.hasExpired(30000)) {
            QFile::remove(file);
            screenshot(window, file);
            const QImage look(file);
            if (!look.isNull() && look == last && (at.isNull() || drawnAt(look, at)))
                return true;
            last = look;
            QTest::qWait(250);
        }
        return false;
    }

    const bool wayland;
    const int outputScale;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    // Whether the square of 17 pixels around `at` holds a colour other than that of the
    // point below it, where an empty view shows its background.
    static bool drawnAt(const QImage &look, const QPoint &at)
    {
        const QPoint empty = at + QPoint(0, 150);
        if (!look.rect().contains(empty))
            return true;
        const QRgb background = look.pixel(empty);
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                if (look.rect().contains(at + QPoint(dx, dy)) &&
                    look.pixel(at + QPoint(dx, dy)) != background)
                    return true;
        return false;
    }

    static QString readFile(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QString vncdo() { return qEnvironmentVariable("VNCDO", "vncdo"); }

    QString device(int logical) const { return QString::number(logical * outputScale); }

    void vncDo(const QStringList &actions) const
    {
        run(vncdo(), QStringList{"-s", vncSocket} + actions, 60000);
    }

    QString startX()
    {
        // -displayfd picks a free display number and tells it once the server is ready.
        // -noreset: a server that resets whenever its last client leaves refuses the
        // clients that connect meanwhile, and the xdotool polls come and go. 96 dots per
        // inch, as desktops set for X11 programs (GNOME's Xft.dpi) at the default text
        // size; Xvfb's own 100 would make Qt 5's text, and so the window, larger.
        display.start("setpriv", withUs({"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24",
                                         "-dpi", "96", "-nolisten", "tcp", "-noreset"}));
        if (!display.waitForReadyRead(15000))
            return "Xvfb did not start";
        environment.insert("DISPLAY", ":" + QString::fromLatin1(display.readLine()).trimmed());
        return QString();
    }

    // sway refuses to run as root: as root, it runs as the user that tests/run makes, in a
    // folder of its own. Its clients, ours, run as we do and reach it by absolute paths.
    QString startWayland(const QString &runtime)
    {
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        if (!compositorDir.isValid())
            return "no folder for the compositor";
        const QDir dir(compositorDir.path());
        QFile config(dir.filePath("config"));
        if (!config.open(QIODevice::WriteOnly))
            return "cannot write the compositor's configuration";
        config.write(QString("output HEADLESS-1 resolution %1x%2 position 0 0 scale %3\n"
                             "xwayland disable\n"
                             "default_border none\n"
                             "default_floating_border none\n"
                             "for_window [app_id=\"^(pcmanfm-qt|thunar|Thunar)$\"] floating "
                             "enable, move position 0 0, resize set 640 480\n")
                         .arg(1280 * outputScale)
                         .arg(800 * outputScale)
                         .arg(outputScale)
                         .toUtf8());
        config.close();
        const QStringList variables{"PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                                    "HOME=" + dir.path(),
                                    "XDG_RUNTIME_DIR=" + dir.path(),
                                    "WLR_BACKENDS=headless",
                                    "WLR_RENDERER=pixman",
                                    "WLR_LIBINPUT_NO_DEVICES=1"};
        QStringList command =
            QStringList{"env", "-i"} + variables + QStringList{"sway", "-c", config.fileName()};
        if (geteuid() == 0) {
            const passwd *user = getpwnam(compositorUser);
            if (!user)
                return QString("no user %1 to run the compositor as (tests/run makes it)")
                    .arg(compositorUser);
            if (chown(QFile::encodeName(dir.path()).constData(), user->pw_uid, user->pw_gid) != 0)
                return "cannot hand the compositor its folder";
            // The death signal in the same call: a change of user clears it.
            command = QStringList{"--reuid=" + QString::number(user->pw_uid),
                                  "--regid=" + QString::number(user->pw_gid), "--clear-groups"} +
                      withUs(command);
        } else {
            command = withUs(command);
        }
        command.prepend("setpriv");
        display.setStandardOutputFile(dir.filePath("sway.log"));
        display.setStandardErrorFile(dir.filePath("sway.log"), QIODevice::Append);
        display.start(command.takeFirst(), command);
        QString socket, ipc;
        const bool ready = QTest::qWaitFor(
            [&] {
                for (const QString &name :
                     dir.entryList(QDir::System | QDir::Files | QDir::Hidden)) {
                    if (name.startsWith("wayland-") && !name.endsWith(".lock"))
                        socket = dir.filePath(name);
                    if (name.startsWith("sway-ipc."))
                        ipc = dir.filePath(name);
                }
                return !socket.isEmpty() && !ipc.isEmpty();
            },
            15000);
        if (!ready)
            return "sway did not start:\n" + readFile(dir.filePath("sway.log"));
        environment.insert("WAYLAND_DISPLAY", socket);
        environment.insert("SWAYSOCK", ipc);
        // Started before the clients, wayvnc gives the seat its pointer and keyboard.
        vncSocket = QDir(runtime).filePath("vnc.sock");
        vnc.setProcessEnvironment(environment);
        vnc.setStandardOutputFile(dir.filePath("wayvnc.log"));
        vnc.setStandardErrorFile(dir.filePath("wayvnc.log"), QIODevice::Append);
        vnc.start("setpriv", withUs({"wayvnc", "--unix-socket", vncSocket}));
        vncClient.setStandardOutputFile(dir.filePath("vncdo.log"));
        vncClient.setStandardErrorFile(dir.filePath("vncdo.log"), QIODevice::Append);
        const bool seated = QTest::qWaitFor(
            [&] {
                // Newer wayvnc (Debian 13's 0.9) gives the seat its devices only while a
                // client is connected: one stays for the session, beside vncdo's calls.
                if (vncClient.state() == QProcess::NotRunning && QFileInfo::exists(vncSocket))
                    vncClient.start("setpriv",
                                    withUs({vncdo(), "-s", vncSocket, "pause", "86400"}));
                const QJsonArray seats =
                    QJsonDocument::fromJson(run("swaymsg", {"--raw", "-t", "get_seats"}).toUtf8())
                        .array();
                return !seats.isEmpty() &&
                       seats.first().toObject().value("capabilities").toInt() == 3;
            },
            15000);
        if (!seated)
            return "wayvnc gave the seat no pointer and keyboard:\n" +
                   readFile(dir.filePath("wayvnc.log")) + readFile(dir.filePath("vncdo.log"));
        environment.insert("QT_QPA_PLATFORM", "wayland");
        return QString();
    }

    // Every window in sway's tree, tiled or floating.
    QList<QJsonObject> views() const
    {
        QList<QJsonObject> found;
        const std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
            if (node.contains("app_id"))
                found << node;
            for (const char *children : {"nodes", "floating_nodes"})
                for (const QJsonValue &child : node.value(children).toArray())
                    walk(child.toObject());
        };
        walk(
            QJsonDocument::fromJson(run("swaymsg", {"--raw", "-t", "get_tree"}).toUtf8()).object());
        return found;
    }

    QString findWindow(const QString &title, qint64 pid) const
    {
        if (!wayland) {
            QStringList arguments{"search", "--onlyvisible"};
            if (pid)
                arguments << "--all"
                          << "--pid" << QString::number(pid);
            return run("xdotool", arguments + QStringList{"--name", title}).section('\n', 0, 0);
        }
        const QRegularExpression pattern(title);
        for (const QJsonObject &node : views())
            if (node.value("visible").toBool() &&
                pattern.match(node.value("name").toString()).hasMatch() &&
                (!pid || qint64(node.value("pid").toDouble()) == pid))
                return QString::number(qint64(node.value("id").toDouble()));
        return QString();
    }

    static constexpr const char *compositorUser = "marvane-wayland";
    QProcess display; // Xvfb or sway
    QProcess vnc;
    QProcess vncClient;
    QProcess bus;
    QTemporaryDir compositorDir;
    QString vncSocket;
};

#endif
