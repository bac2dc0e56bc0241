// The built program on a real X server, seen and driven from outside with the
// standard X tools, and a real file manager dragging a file onto it. With
// MARVANE_WINDOWS_EXE set, the same cases drive the Windows build under Wine.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "support.h"

class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowProperties_data();
    void windowProperties();
    void fileManagerDropAndClick();
    void terminal();
    void settingsAndScreenshot();
    void inputDuringRun();

private:
    QString x(const QString &program, const QStringList &arguments, int timeout = 10000);
    QString whyNotShown();
    void clickAt(int dx, int dy);
    QStringList awaitRecord();
    bool wine() const { return !windowsExe.isEmpty(); }
    // Wine hands Qt the X drag's text besides the Windows file list, and a text box takes
    // the text: the dropped file arrives as the file manager's URL, whose path Windows
    // programs under Wine resolve through drive Z:.
    QString scriptPath() const { return QDir(root.path()).filePath(script); }
    QString distArgument() const;
    void setToolSleep(int ms);

    const QString windowsExe = qEnvironmentVariable("MARVANE_WINDOWS_EXE");
    // Wine's display scaling (LogPixels: 96 is 100 %); the window keeps its 500 x 400
    // device-independent pixels.
    const double scale = qEnvironmentVariableIntValue("WINE_LOGPIXELS") > 0
                             ? qEnvironmentVariableIntValue("WINE_LOGPIXELS") / 96.0
                             : 1.0;
    QString pixels(int logical) const { return QString::number(qRound(logical * scale)); }

    QTemporaryDir root;
    QProcess xvfb;
    QProcess bus;
    QProcess marvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString window;
    const int left = 700;
    const int top = 100;
    const QString script = QString::fromUtf8("中 x/a &%#b.py");
};

QString tst_Desktop::x(const QString &program, const QStringList &arguments, int timeout)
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

// What there is to see when the window has not appeared.
QString tst_Desktop::whyNotShown()
{
    QString report =
        marvane.state() == QProcess::NotRunning
            ? QString("marvane has ended, exit status %1 (%2)")
                  .arg(marvane.exitCode())
                  .arg(marvane.exitStatus() == QProcess::NormalExit ? "normal" : "crashed")
            : QString("marvane is running");
    report += "\n-- its standard error:\n" + QString::fromLocal8Bit(marvane.readAllStandardError());
    report += "\n-- top-level windows:\n" + x("xwininfo", {"-root", "-tree"});
    if (wine())
        report += "\n-- Wine's processes:\n" + x("pgrep", {"-a", "-f", "wine|\\.exe"});
    return report;
}

void tst_Desktop::clickAt(int dx, int dy)
{
    x("xdotool", {"mousemove", QString::number(left + qRound(dx * scale)),
                  QString::number(top + qRound(dy * scale)), "click", "1"});
}

QStringList tst_Desktop::awaitRecord()
{
    const QString marker = root.filePath("record/marker");
    if (!QTest::qWaitFor([&] { return QFile::exists(marker); }, 15000))
        return {"<no record>"};
    QFile::remove(marker);
    // Until the tool has gone (under Wine that takes a while), the window drops input.
    const QString tool = QFileInfo(root.path()).fileName() + ".bin.pyinstaller";
    if (!QTest::qWaitFor([&] { return x("pgrep", {"-f", tool}).isEmpty(); }, 15000))
        return {"<the tool did not end>"};
    QTest::qWait(300);
    return recordedArguments(root.filePath("record/args"));
}

// Wine gives the program its own profile folder, as Windows does.
QString tst_Desktop::distArgument() const
{
    const QString profile = wine() ? "C:\\users\\" + qEnvironmentVariable("USER", "root")
                                   : QDir(root.path()).filePath("home");
    return "--distpath=" + profile + "/Desktop/dist";
}

// How long the stand-in tool works from its next start on; 0 for its default.
void tst_Desktop::setToolSleep(int ms)
{
    QFile sleep(root.filePath("record/sleep-ms"));
    if (ms == 0) {
        sleep.remove();
        return;
    }
    QVERIFY(sleep.open(QIODevice::WriteOnly));
    sleep.write(QByteArray::number(ms));
}

void tst_Desktop::initTestCase()
{
    QStringList missing;
    for (const char *tool :
         {"Xvfb", "xdotool", "xprop", "xwininfo", "import", "pcmanfm", "dbus-daemon"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    if (!missing.isEmpty())
        QFAIL(qPrintable("missing: " + missing.join(", ") + " (tests/run installs them)"));

    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *name : {"bin", "record", "work", "home", "run", "中 x"})
        QVERIFY(dir.mkpath(name));
    QFile::setPermissions(dir.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The Windows build keeps its own recorder, a Windows program, in its tests folder.
    const QString recorder =
        wine() ? QFileInfo(windowsExe).dir().filePath("tests/recorder.exe") : RECORDER_PATH;
    QVERIFY(
        QFile::copy(recorder, dir.filePath(wine() ? "bin/pyinstaller.exe" : "bin/pyinstaller")));
    QVERIFY(QFile::copy(SOURCE_DIR "/pussy.ico", dir.filePath("work/pussy.ico")));
    QFile file(dir.filePath(script));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("print('hello')\n");
    file.close();

    // -displayfd picks a free display number and tells it once the server is ready.
    // -noreset: a server that resets whenever its last client leaves refuses the clients
    // that connect meanwhile, and the xdotool polls below come and go.
    xvfb.start("Xvfb",
               {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"});
    QVERIFY(xvfb.waitForReadyRead(15000));
    const QString display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();
    environment.insert("DISPLAY", display);
    // A session bus of our own, as a desktop has: without one, Qt and the file manager
    // would each start a bus that outlives the test.
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    QVERIFY(bus.waitForReadyRead(15000));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(bus.readLine()).trimmed());
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("HOME", dir.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    environment.insert("XDG_RUNTIME_DIR", dir.filePath("run"));

    QProcessEnvironment programEnvironment = environment;
    programEnvironment.insert("PATH", dir.filePath("bin") + ":" + environment.value("PATH"));
    // Wine builds the Windows PATH from its registry and this.
    programEnvironment.insert("WINEPATH", QDir::toNativeSeparators("Z:" + dir.filePath("bin")));
    programEnvironment.insert("RECORDER_OUT", dir.filePath("record"));
    programEnvironment.insert("RECORDER_ECHO", "1");
    marvane.setProcessEnvironment(programEnvironment);
    marvane.setWorkingDirectory(dir.filePath("work"));
    // Polled: a first start under Wine makes its prefix, with windows that come and go.
    // Now and then Wine's first start in a new prefix never brings up its desktop
    // process, and nothing is shown: then Wine is started once more.
    bool shown = false;
    for (int start = 0; start < (wine() ? 2 : 1) && !shown; ++start) {
        if (start > 0) {
            qWarning("no window from Wine's first start; starting again");
            x("wineserver", {"-k"});
            marvane.kill();
            marvane.waitForFinished();
        }
        if (wine())
            marvane.start(qEnvironmentVariable("WINE_RUN"), {windowsExe});
        else
            marvane.start(MARVANE_PATH, QStringList());
        QVERIFY(marvane.waitForStarted());
        shown = QTest::qWaitFor(
            [&] {
                window = x("xdotool", {"search", "--onlyvisible", "--name", "^Marvane-0\\.4$"})
                             .trimmed();
                return !window.isEmpty();
            },
            wine() ? 60000 : 30000);
    }
    QVERIFY2(shown, qPrintable("the window did not appear\n" + whyNotShown()));
    x("xdotool", {"windowmove", "--sync", window, QString::number(left), QString::number(top)});
}

void tst_Desktop::cleanupTestCase()
{
    if (wine())
        x("wineserver", {"-k"});
    marvane.kill();
    marvane.waitForFinished();
    for (QProcess *server : {&bus, &xvfb}) {
        server->terminate();
        server->waitForFinished();
    }
}

void tst_Desktop::windowProperties_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title") << "xprop" << QStringList{"WM_NAME"}
                           << "WM_NAME(STRING) = \"Marvane-0.4\"";
    QTest::newRow("utf-8 title") << "xprop" << QStringList{"_NET_WM_NAME"} << "= \"Marvane-0.4\"";
    if (wine()) {
        // Wine keeps the size on the Windows side and sets no size hints; it offers
        // no maximize button for a window whose size is fixed.
        QTest::newRow("no maximize")
            << "xprop" << QStringList{"_MOTIF_WM_HINTS"} << "= 0x3, 0x2e, 0x3e,";
        QTest::newRow("icon from pussy.ico") << "xprop" << QStringList{"_NET_WM_ICON"}
                                             << "Icon (" + pixels(32) + " x " + pixels(32) + ")";
    } else {
        QTest::newRow("minimum size")
            << "xprop" << QStringList{"WM_NORMAL_HINTS"}
            << "program specified minimum size: " + pixels(500) + " by " + pixels(400);
        QTest::newRow("maximum size")
            << "xprop" << QStringList{"WM_NORMAL_HINTS"}
            << "program specified maximum size: " + pixels(500) + " by " + pixels(400);
        QTest::newRow("icon from pussy.ico")
            << "xprop" << QStringList{"_NET_WM_ICON"} << "Icon (64 x 64)";
    }
    QTest::newRow("mapped") << "xwininfo" << QStringList() << "Map State: IsViewable";
    QTest::newRow("width") << "xwininfo" << QStringList() << "Width: " + pixels(500) + "\n";
    QTest::newRow("height") << "xwininfo" << QStringList() << "Height: " + pixels(400) + "\n";
}

void tst_Desktop::windowProperties()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const QString output = x(program, QStringList{"-id", window} + arguments);
    QVERIFY2(output.contains(expected), qPrintable(output));
}

void tst_Desktop::fileManagerDropAndClick()
{
    QProcess fileManager;
    fileManager.setProcessEnvironment(environment);
    fileManager.start("pcmanfm", {"--no-desktop", QDir(root.path()).filePath("中 x")});
    // By class: in a C locale GTK leaves a non-ASCII title out of WM_NAME.
    const QString managerWindow =
        x("xdotool", {"search", "--sync", "--onlyvisible", "--classname", "pcmanfm"}).trimmed();
    QVERIFY2(!managerWindow.isEmpty(), "the file manager did not open");
    x("xdotool", {"windowmove", "--sync", managerWindow, "0", "0"});
    x("xdotool", {"windowsize", "--sync", managerWindow, "640", "480"});
    QTest::qWait(1000);

    // The one file's icon stands at the top left of the folder view; drag it in small
    // steps, as a hand would, onto the script box.
    x("xdotool", {"mousemove", "205", "100", "sleep", "0.3", "mousedown", "1", "sleep", "0.2"});
    for (int step = 1; step <= 10; ++step)
        x("xdotool", {"mousemove", QString::number(205 + step * 70),
                      QString::number(100 + step * 10), "sleep", "0.1"});
    x("xdotool", {"sleep", "0.3", "mouseup", "1", "sleep", "0.5"});
    fileManager.terminate();
    fileManager.waitForFinished(5000);

    marvane.write("first line\n");
    clickAt(200, 352);
    QCOMPARE(awaitRecord(), (QStringList{"-F", "-w", scriptPath()}));
}

void tst_Desktop::terminal()
{
    // The recorder of the click above echoed the line it read from our standard input,
    // and wrote a line of its own to standard error. Qt may warn on that stream too.
    QString output, errors;
    const bool both = QTest::qWaitFor(
        [&] {
            output += QString::fromUtf8(marvane.readAllStandardOutput());
            errors += QString::fromUtf8(marvane.readAllStandardError());
            return output.endsWith('\n') &&
                   errors.remove('\r').split('\n').contains("tool error line");
        },
        5000);
    // A Windows tool ends its lines with CR LF.
    QCOMPARE(output.replace("\r\n", "\n"), QString("tool read: first line\n"));
    QVERIFY2(both, qPrintable(errors));
}

void tst_Desktop::settingsAndScreenshot()
{
    clickAt(28, 357); // 输出到桌面
    clickAt(200, 280);
    x("xdotool", {"type", "--delay", "20", "/tmp/icons/pussy.ico"});
    QTest::qWait(300);

    const QString shot = QDir::current().filePath(
        !wine() ? QString("window.png") : "window-windows-" + pixels(100) + ".png");
    x("import", {"-window", window, shot});
    const QImage image(shot);
    QCOMPARE(image.size(), QSize(pixels(500).toInt(), pixels(400).toInt()));

    marvane.write("second line\n");
    clickAt(200, 352);
    QCOMPARE(awaitRecord(),
             (QStringList{"-F", "-w", "-i", "/tmp/icons/pussy.ico", scriptPath(), distArgument()}));
}

void tst_Desktop::inputDuringRun()
{
    // What the window holds now, from the case above.
    const QStringList arguments = {"-F",         "-w",          "-i", "/tmp/icons/pussy.ico",
                                   scriptPath(), distArgument()};
    const QString runs = root.filePath("record/runs");
    QFile::remove(runs);
    setToolSleep(3000);

    marvane.write("third line\n");
    clickAt(200, 352);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(runs); }, 10000));
    // While the tool works: three presses, the check box, a click into the script box
    // and keys.
    for (int press = 0; press < 3; ++press) {
        clickAt(200, 352);
        QTest::qWait(150);
    }
    clickAt(28, 357);
    clickAt(200, 100);
    x("xdotool", {"type", "--delay", "20", "typed"});
    QCOMPARE(awaitRecord(), arguments);
    setToolSleep(0);
    // A further run would have started by now.
    QTest::qWait(1500);
    QFile file(runs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("run\n"));

    // A press after the run is answered at once, and finds the window as it was.
    marvane.write("fourth line\n");
    QElapsedTimer timer;
    timer.start();
    clickAt(200, 352);
    QCOMPARE(awaitRecord(), arguments);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(tst_Desktop)
#include "tst_desktop.moc"
