// The built program on a real desktop, seen and driven from outside, and a real file
// manager dragging files onto it: on X11 with the standard X tools, or with
// MARVANE_SESSION=wayland as a native client of a Wayland compositor (see desktop.h).
// With MARVANE_WINDOWS_EXE set, the same cases drive the Windows build under Wine.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "contrast.h"
#include "desktop.h"
#include "lacks.h"
#include "toolstandin.h"

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowProperties_data();
    void windowProperties();
    void keyboardOnly();
    void fileManagerDropAndClick_data();
    void fileManagerDropAndClick();
    void terminal();
    void settingsAndScreenshot();
    void inputDuringRun();
    void liveDuringRun();
    void resizeRefused();
    void clearAndDropBoth();
    void silentSessionBus();
    void screenReader();
    void darkTheme();
    void largeTextDrop();
    void fromTheMenu_data();
    void fromTheMenu();
    void closeDuringRun();

private:
    QString run(const QString &program, const QStringList &arguments, int timeout = 10000)
    {
        return desktop.run(program, arguments, timeout);
    }
    QPoint at(int dx, int dy) const; // a point of the window on the screen
    void clickAt(int dx, int dy);
    QStringList awaitRecord();
    bool wine() const { return !windowsExe.isEmpty(); }
    // Wine hands Qt the X drag's text besides the Windows file list, and a text box takes
    // the text: the dropped file arrives as the file manager's URL, whose path Windows
    // programs under Wine resolve through drive Z:.
    QString scriptPath() const { return QDir(root.path()).filePath(script); }
    QString iconPath() const { return QDir(root.path()).filePath(icon); }
    QString distArgument() const;
    void setToolSleep(int ms);
    // A window manager's questions to the window, from another client: x11probe.py on
    // X11, windowprobe.exe under Wine.
    QString probe(const QStringList &arguments, int timeout = 20000);

    const QString windowsExe = qEnvironmentVariable("MARVANE_WINDOWS_EXE");
    // Wine's display scaling (LogPixels: 96 is 100 %); the window keeps its 500 x 400
    // device-independent pixels.
    const double scale = qEnvironmentVariableIntValue("WINE_LOGPIXELS") > 0
                             ? qEnvironmentVariableIntValue("WINE_LOGPIXELS") / 96.0
                             : 1.0;
    QString pixels(int logical) const { return QString::number(qRound(logical * scale)); }

    QTemporaryDir root;
    Desktop desktop;
    QProcess marvane;
    QString window;
    const int left = 700;
    const int top = 100;
    const QString script = QString::fromUtf8("中 x/a &%#b.py");
    const QString icon = QString::fromUtf8("图 标 &%#/图标 %20&#.ico");
};

// Where a screenshot of the window shows the hint's yellow.
static QRect hintArea(const QImage &image)
{
    QRect hint;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 235 && c.blue() > 70 && c.blue() < 130)
                hint |= QRect(x, y, 1, 1);
        }
    return hint;
}

QPoint tst_Desktop::at(int dx, int dy) const
{
    return QPoint(left + qRound(dx * scale), top + qRound(dy * scale));
}

void tst_Desktop::clickAt(int dx, int dy)
{
    desktop.click(at(dx, dy));
}

QStringList tst_Desktop::awaitRecord()
{
    const QString marker = root.filePath("record/marker");
    if (!QTest::qWaitFor([&] { return QFile::exists(marker); }, 15000))
        return {"<no record>"};
    QFile::remove(marker);
    // Until the tool has gone (under Wine that takes a while), the window drops input.
    const QString tool = QFileInfo(root.path()).fileName() + ".bin.pyinstaller";
    if (!QTest::qWaitFor([&] { return run("pgrep", {"-f", tool}).isEmpty(); }, 15000))
        return {"<the tool did not end>"};
    QTest::qWait(300);
    return recordedArguments(root.filePath("record/args"));
}

// The desktop folder as the platform names it: Wine gives the program a profile of its
// own, as Windows does, and the test's home has no user-dirs.dirs.
QString tst_Desktop::distArgument() const
{
    const QString profile = wine() ? "C:/users/" + qEnvironmentVariable("USER", "root")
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

QString tst_Desktop::probe(const QStringList &arguments, int timeout)
{
    if (wine())
        return run(qEnvironmentVariable("WINE_RUN"),
                   QStringList{QFileInfo(windowsExe).dir().filePath("tests/windowprobe.exe")} +
                       arguments,
                   timeout)
            .trimmed();
    return run("/usr/bin/python3", QStringList{SOURCE_DIR "/tests/x11probe.py"} + arguments,
               timeout)
        .trimmed();
}

void tst_Desktop::initTestCase()
{
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *name : {"bin", "record", "work", "home", "run", "中 x", "图 标 &%#"})
        QVERIFY(dir.mkpath(name));
    QFile::setPermissions(dir.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The Windows build keeps its own recorder, a Windows program, in its tests folder.
    const QString recorder =
        wine() ? QFileInfo(windowsExe).dir().filePath("tests/recorder.exe") : RECORDER_PATH;
    QVERIFY(
        QFile::copy(recorder, dir.filePath(wine() ? "bin/pyinstaller.exe" : "bin/pyinstaller")));
    QVERIFY(QFile::copy(SOURCE_DIR "/pussy.ico", dir.filePath("work/pussy.ico")));
    QVERIFY(QFile::copy(SOURCE_DIR "/pussy.ico", dir.filePath(icon)));
    QFile file(dir.filePath(script));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("print('hello')\n");
    file.close();

    const QString started = desktop.start(dir.filePath("home"), dir.filePath("run"));
    if (desktop.lacks(started))
        MARVANE_LACKS(started);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    QProcessEnvironment programEnvironment = desktop.environment;
    programEnvironment.insert("PATH", dir.filePath("bin") + ":" + programEnvironment.value("PATH"));
    // Wine builds the Windows PATH from its registry and this.
    programEnvironment.insert("WINEPATH", QDir::toNativeSeparators("Z:" + dir.filePath("bin")));
    programEnvironment.insert("RECORDER_OUT", dir.filePath("record"));
    programEnvironment.insert("RECORDER_ECHO", "1");
    programEnvironment.insert("RECORDER_DIST", "1");
    marvane.setProcessEnvironment(programEnvironment);
    marvane.setWorkingDirectory(dir.filePath("work"));
    // Polled: a first start under Wine makes its prefix, with windows that come and go.
    // Now and then Wine's first start in a new prefix never brings up its desktop
    // process, and nothing is shown: then Wine is started once more.
    bool shown = false;
    for (int start = 0; start < (wine() ? 2 : 1) && !shown; ++start) {
        if (start > 0) {
            qWarning("no window from Wine's first start; starting again");
            run("wineserver", {"-k"});
            marvane.kill();
            marvane.waitForFinished();
        }
        if (wine())
            marvane.start(qEnvironmentVariable("WINE_RUN"), {windowsExe});
        else
            marvane.start(MARVANE_PATH, QStringList());
        QVERIFY(marvane.waitForStarted());
        window = desktop.awaitWindow("^Marvane-0\\.4$", wine() ? 60000 : 30000);
        shown = !window.isEmpty();
    }
    QVERIFY2(shown,
             qPrintable("the window did not appear\n" + desktop.whyNotShown(marvane, wine())));
    if (wine()) {
        const QString moved = desktop.moveWineWindow("Marvane-0.4", QPoint(left, top));
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
    } else {
        desktop.moveWindow(window, QPoint(left, top));
    }
    QTest::qWait(300);
}

void tst_Desktop::cleanupTestCase()
{
    if (wine())
        run("wineserver", {"-k"});
    marvane.kill();
    marvane.waitForFinished();
    desktop.stop();
}

// The window as the window manager or compositor sees it: title, class or app id, size, hints.
void tst_Desktop::windowProperties_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    if (desktop.wayland) {
        // sway's view of the window: its node in the compositor's tree.
        QTest::newRow("title") << "sway" << QStringList{"name"} << "Marvane-0.4";
        // Compositors match a window to its menu entry by the app id.
        QTest::newRow("app id") << "sway" << QStringList{"app_id"} << "org.example.marvane";
        QTest::newRow("width") << "sway" << QStringList{"geometry", "width"} << "500";
        QTest::newRow("height") << "sway" << QStringList{"geometry", "height"} << "400";
        // A window of fixed size floats, at that size.
        QTest::newRow("floating") << "sway" << QStringList{"type"} << "floating_con";
        QTest::newRow("shown") << "sway" << QStringList{"visible"} << "true";
        return;
    }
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
        // The menu entry's StartupWMClass.
        QTest::newRow("window class")
            << "xprop" << QStringList{"WM_CLASS"} << "WM_CLASS(STRING) = \"marvane\", ";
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

    if (program == "sway") {
        const QJsonObject node = desktop.windowNode(window);
        QJsonValue value = node;
        for (const QString &key : arguments)
            value = value.toObject().value(key);
        QVERIFY2(!value.isUndefined(), qPrintable(QJsonDocument(node).toJson()));
        QCOMPARE(value.toVariant().toString(), expected);
        return;
    }
    const QString output = run(program, QStringList{"-id", window} + arguments);
    QVERIFY2(output.contains(expected), qPrintable(output));
}

// By keys alone from the moment the window opens: both paths, the check box and the press.
void tst_Desktop::keyboardOnly()
{
    // Keys alone from the moment the window opened: the script box has the focus.
    desktop.focusNewWindow(window);
    desktop.type("/tmp/keys/a b.py");
    desktop.keys({"Tab"});
    desktop.type("/tmp/keys/i.ico");
    marvane.write("keys line\n"); // for the stand-in tool to read
    desktop.keys({"Tab", "space", "Tab", "space"});
    QCOMPARE(awaitRecord(), (QStringList{"-F", "-w", "-i", "/tmp/keys/i.ico", "/tmp/keys/a b.py",
                                         distArgument()}));

    // On to "清空", then back along the chain: the pack button, the check box (unticked),
    // the icon box, the script box; then forward to the pack button.
    desktop.keys({"Tab", "space", "Shift+Tab", "Shift+Tab", "space", "Shift+Tab"});
    desktop.type("/tmp/keys/j.ico");
    desktop.keys({"Shift+Tab"});
    desktop.type("/tmp/keys/b.py");
    marvane.write("keys line\n");
    desktop.keys({"Tab", "Tab", "Tab", "space"});
    QCOMPARE(awaitRecord(), (QStringList{"-F", "-w", "-i", "/tmp/keys/j.ico", "/tmp/keys/b.py"}));

    // Both boxes emptied again, and the tool's output read, for the cases that follow.
    desktop.keys({"Tab", "space"});
    QTest::qWait(300);
    marvane.readAllStandardOutput();
    marvane.readAllStandardError();
}

// Files dragged from each real file manager onto both boxes reach the tool, names exact.
void tst_Desktop::fileManagerDropAndClick_data()
{
    QTest::addColumn<QString>("manager");

    // Under Wine the drop reaches the program as Wine hands it over, whichever Linux
    // file manager it came from.
    const QStringList managers = wine() ? desktop.fileManagers().mid(0, 1) : desktop.fileManagers();
    for (const QString &manager : managers)
        QTest::newRow(qPrintable(manager)) << manager;
}

void tst_Desktop::fileManagerDropAndClick()
{
    QFETCH(QString, manager);
    // Each manager's drop onto an empty box: "清空" first. The next case reads what the
    // last row's tool wrote.
    clickAt(450, 352);
    marvane.readAllStandardOutput();
    marvane.readAllStandardError();
    const QString dragged =
        desktop.dragFile(QDir(root.path()).filePath("中 x"), at(205, 100), manager);
    QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
    // Taken as a copy: the file manager keeps the file.
    QVERIFY(QFileInfo(scriptPath()).isFile());

    marvane.write("first line\n");
    clickAt(200, 352);
    QCOMPARE(awaitRecord(), (QStringList{"-F", "-w", scriptPath()}));
}

// The tool reads the program's standard input and writes to its standard output and error.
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

// The check box ticked and an icon typed: the screenshot for the README, every control in place.
void tst_Desktop::settingsAndScreenshot()
{
    clickAt(28, 357); // 输出到桌面
    clickAt(200, 280);
    desktop.type("/tmp/icons/pussy.ico");
    QTest::qWait(300);

    // Saved for the README: window.png, window-windows-100.png, window-wayland-100.png...
    const QString shot = QDir::current().filePath(
        !wine() && !desktop.wayland ? QString("window.png")
                                    : QString("window-%1-%2.png")
                                          .arg(wine() ? "windows" : "wayland")
                                          .arg(qRound(100 * scale * desktop.outputScale)));
    desktop.screenshot(window, shot);
    const QImage image(shot);
    const double f = scale * desktop.outputScale; // logical to the screen's pixels
    QCOMPARE(image.size(), QSize(qRound(500 * f), qRound(400 * f)));
    // Every control whole and in place: the yellow hint where it was put, and the boxes
    // white around their middles (Windows 11's style fills them with #fbfbfb), lighter
    // than the window.
    const QRect hint = hintArea(image);
    QVERIFY2(
        qAbs(hint.left() - 10 * f) <= 2 && qAbs(hint.top() - 365 * f) <= 2,
        qPrintable(QString("the hint's background lies at %1, %2").arg(hint.x()).arg(hint.y())));
    QVERIFY2(hint.height() >= 12 * f && hint.bottom() < image.height() - 1 &&
                 hint.width() >= 40 * f,
             qPrintable(
                 QString("the hint's background is %1 x %2").arg(hint.width()).arg(hint.height())));
    for (const QPoint &middle : {QPoint(250, 150), QPoint(250, 300)}) {
        const QColor box = image.pixelColor(qRound(middle.x() * f), qRound(middle.y() * f));
        QVERIFY2(box.red() >= 250 && box.green() >= 250 && box.blue() >= 250,
                 qPrintable("the box's middle is " + box.name()));
    }

    marvane.write("second line\n");
    clickAt(200, 352);
    QCOMPARE(awaitRecord(),
             (QStringList{"-F", "-w", "-i", "/tmp/icons/pussy.ico", scriptPath(), distArgument()}));
}

// Presses, clicks and keys given while the tool runs are dropped.
void tst_Desktop::inputDuringRun()
{
    // What the window holds now, from the case above.
    const QStringList arguments = {"-F",         "-w",          "-i", "/tmp/icons/pussy.ico",
                                   scriptPath(), distArgument()};
    const QString runs = root.filePath("record/runs");
    QFile::remove(runs);
    setToolSleep(3000);

    marvane.write("third line\n");
    // How soon a press starts the tool here and now: the floor for the press below.
    QElapsedTimer first;
    first.start();
    clickAt(200, 352);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(runs); }, 10000));
    const qint64 firstAnswer = first.elapsed();
    // While the tool works: three presses, the check box, a click into the script box
    // and keys.
    desktop.clickAllAndType({at(200, 352), at(200, 352), at(200, 352), at(28, 357), at(200, 100)},
                            "typed");
    QCOMPARE(awaitRecord(), arguments);
    setToolSleep(0);
    // A further run would have started by now.
    QTest::qWait(1500);
    QFile file(runs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("run\n"));

    // A press after the run is answered at once and finds the window as it was. Its
    // time is held to the first press's: on a busy machine a process start under Wine
    // varies by twice, so only a press kept waiting for seconds fails.
    file.close();
    QFile::remove(runs);
    marvane.write("fourth line\n");
    QElapsedTimer timer;
    timer.start();
    clickAt(200, 352);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(runs); }, 10000));
    const qint64 answer = timer.elapsed();
    QCOMPARE(awaitRecord(), arguments);
    QVERIFY2(answer < 3 * firstAnswer + 1000,
             qPrintable(QString("%1 ms, the first press %2 ms").arg(answer).arg(firstAnswer)));
}

// While the tool works the window stays a live window: it answers the window manager and
// draws itself, on each platform as its desktop asks it.
void tst_Desktop::liveDuringRun()
{
    const QStringList arguments = {"-F",         "-w",          "-i", "/tmp/icons/pussy.ico",
                                   scriptPath(), distArgument()};
    const QString runs = root.filePath("record/runs");
    QFile::remove(runs);
    // Windows takes a window for hung once it has taken no message for 5 s. Long enough
    // for the questions below to be asked while it works on a busy machine, where each
    // probe's start takes a second or more.
    const int works = wine() ? 14000 : 10000;
    setToolSleep(works);
    QImage before;
    QString beforeFile = root.filePath("before-run.png");
    if (!wine() && !desktop.wayland) {
        desktop.screenshot(window, beforeFile);
        before.load(beforeFile);
        QVERIFY(!before.isNull());
        // The probe itself works: the idle window answers.
        QVERIFY(probe({"ping", window, "1000"}) != "none");
    }
    marvane.write("live line\n");
    clickAt(200, 352);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(runs); }, 10000));
    QElapsedTimer running;
    running.start();
    if (wine()) {
        QTest::qWait(6500);
        const QString said = probe({"hung", "Marvane-0.4"});
        QVERIFY2(running.elapsed() < works - 500, "the tool ended before the window was asked");
        QVERIFY2(said.startsWith("hung 0 answered "), qPrintable(said));
        qInfo("%.1f s into the run: %s ms", running.elapsed() / 1000.0, qPrintable(said));
    } else if (desktop.wayland) {
        // The output's scale changes during the run: the window draws itself anew for it,
        // as it does when idle, rather than being stretched by the compositor.
        const int scale = desktop.outputScale == 1 ? 2 : 1;
        const auto setScale = [&](int to) {
            return desktop.sway(
                QString("output HEADLESS-1 resolution %1x%2 scale %3").arg(2560).arg(1600).arg(to));
        };
        QCOMPARE(setScale(scale), QString());
        const auto restore = qScopeGuard([&] {
            desktop.sway(QString("output HEADLESS-1 resolution %1x%2 scale %3")
                             .arg(1280 * desktop.outputScale)
                             .arg(800 * desktop.outputScale)
                             .arg(desktop.outputScale));
            QTest::qWait(1000);
        });
        QTest::qWait(2000);
        const QString duringFile = root.filePath("scaled-during-run.png");
        desktop.screenshot(window, duringFile);
        QVERIFY2(running.elapsed() < works - 500, "the tool ended before the window was seen");
        QCOMPARE(awaitRecord(), arguments);
        QTest::qWait(1000);
        const QString afterFile = root.filePath("scaled-after-run.png");
        desktop.screenshot(window, afterFile);
        const QImage during(duringFile), after(afterFile);
        QVERIFY(!during.isNull() && !after.isNull());
        QVERIFY2(during == after, "during the run the window was not drawn for the new scale");
        setToolSleep(0);
        return;
    } else {
        QTest::qWait(1000);
        // Answered at once, as GNOME's and KDE's window managers ask it.
        for (int ask = 0; ask < 2; ++ask) {
            const QString said = probe({"ping", window, "1000"});
            QVERIFY2(said != "none", "_NET_WM_PING went unanswered for 1 s");
            QVERIFY2(said.toInt() < 1000, qPrintable(said));
            qInfo("_NET_WM_PING %.1f s into the run: answered in %s ms", running.elapsed() / 1000.0,
                  qPrintable(said));
            QTest::qWait(500);
        }
        // Another window covers it for a moment: what it covered is drawn anew.
        QCOMPARE(probe({"cover", window, "300"}), QString());
        QTest::qWait(700);
        const QString afterFile = root.filePath("after-cover.png");
        desktop.screenshot(window, afterFile);
        QVERIFY2(running.elapsed() < works - 500, "the tool ended before the window was seen");
        const QImage after(afterFile);
        QVERIFY(!after.isNull());
        int covered = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                covered += after.pixel(x, y) == qRgb(255, 0, 0);
        QVERIFY2(covered == 0, qPrintable(QString("%1 pixels still show the window that covered "
                                                  "it")
                                              .arg(covered)));
        QCOMPARE(hintArea(after), hintArea(before));
    }
    QCOMPARE(awaitRecord(), arguments);
    setToolSleep(0);
    QFile file(runs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("run\n"));
}

// Asked by the compositor to resize, the window keeps its fixed size.
void tst_Desktop::resizeRefused()
{
    if (!desktop.wayland)
        QSKIP("on X11 the size hints above hold the size; Wine keeps it on its side");
    QCOMPARE(desktop.sway(QString("[con_id=%1] resize set 800 600").arg(window)), QString());
    QTest::qWait(500);
    const QJsonObject geometry = desktop.windowNode(window).value("geometry").toObject();
    QCOMPARE(geometry.value("width").toInt(), 500);
    QCOMPARE(geometry.value("height").toInt(), 400);
    // Back as it was, for the cases after this one.
    desktop.sway(QString("[con_id=%1] resize set 500 400").arg(window));
    desktop.moveWindow(window, QPoint(left, top));
    QTest::qWait(300);
}

// "清空" empties both boxes, and drops onto both after it reach the tool.
void tst_Desktop::clearAndDropBoth()
{
    // "清空" empties both boxes; "输出到桌面" stays ticked from the cases above.
    clickAt(450, 352);
    marvane.write("fifth line\n");
    clickAt(200, 352);
    QCOMPARE(awaitRecord(), (QStringList{"-F", "-w", distArgument()}));

    // A script and an icon, each from the file manager onto its box.
    QString dragged = desktop.dragFile(QDir(root.path()).filePath("中 x"), at(205, 100));
    QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
    dragged = desktop.dragFile(QFileInfo(iconPath()).path(), at(200, 280));
    QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
    marvane.write("sixth line\n");
    clickAt(200, 352);
    QCOMPARE(awaitRecord(),
             (QStringList{"-F", "-w", "-i", iconPath(), scriptPath(), distArgument()}));
}

// With a session bus that never answers, the window still appears within 10 s.
void tst_Desktop::silentSessionBus()
{
    if (wine())
        QSKIP("Qt for Windows uses no session bus");
    // A bus that takes connections and never answers, as a hung one does; Qt would wait
    // 25 s for each of its first calls.
    const QByteArray path = QFile::encodeName(root.filePath("run/silent-bus"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(bind(silent, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0);
    QVERIFY(listen(silent, 16) == 0);
    QProcessEnvironment environment = marvane.processEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::decodeName(path));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QDir(root.path()).filePath("work"));
    QElapsedTimer timer;
    timer.start();
    second.start(MARVANE_PATH, QStringList());
    QVERIFY(second.waitForStarted());
    const bool shown = !desktop.awaitWindow("^Marvane-0\\.4$", 30000, second.processId()).isEmpty();
    const qint64 elapsed = timer.elapsed();
    second.kill();
    second.waitForFinished();
    close(silent);
    QVERIFY2(shown, "the window did not appear");
    QVERIFY2(elapsed < 10000, qPrintable(QString("the window took %1 ms").arg(elapsed)));
}

// Starts a second window of the program on this desktop, with `variables` added to its
// environment, and waits for it; empty, or what went wrong.
static QString startSecond(QProcess &second, const QProcessEnvironment &base,
                           const QStringList &variables, const Desktop &desktop, QString *window)
{
    QProcessEnvironment environment = base;
    for (const QString &variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    second.setProcessEnvironment(environment);
    second.start(MARVANE_PATH, QStringList());
    if (!second.waitForStarted())
        return "the program did not start";
    *window = desktop.awaitWindow("^Marvane-0\\.4$", 30000, second.processId());
    return window->isEmpty() ? "the window did not appear\n" + desktop.whyNotShown(second, false)
                             : QString();
}

// What a screen reader reads over the AT-SPI bus: roles, names, descriptions and the focus.
void tst_Desktop::screenReader()
{
    if (wine() || desktop.wayland)
        QSKIP("read on X11; Wine carries no UI Automation over to the accessibility bus");
    // As a screen reader does: it turns accessibility on for the session, then reads the
    // application's tree over the accessibility bus (at-spi2-core, pyatspi).
    for (const char *property : {"string:IsEnabled", "string:ScreenReaderEnabled"})
        run("dbus-send", {"--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                          "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", property,
                          "variant:boolean:true"});
    QProcess second;
    second.setWorkingDirectory(QDir(root.path()).filePath("work"));
    QString secondWindow;
    const QString started =
        startSecond(second, marvane.processEnvironment(), {}, desktop, &secondWindow);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    desktop.focusNewWindow(secondWindow);
    const QString pid = QString::number(second.processId());
    QString problems;
    const auto tree = [&] {
        QProcess reader;
        reader.setProcessEnvironment(desktop.environment);
        reader.start("/usr/bin/python3", {SOURCE_DIR "/tests/atspi_tree.py", pid});
        if (!reader.waitForFinished(30000))
            reader.kill();
        problems = QString::fromUtf8(reader.readAllStandardError());
        return QString::fromUtf8(reader.readAllStandardOutput());
    };
    QString controls;
    const bool read = QTest::qWaitFor(
        [&] {
            controls = tree();
            return controls.contains("push button");
        },
        20000);
    QVERIFY2(read, qPrintable("no button read over the accessibility bus; read:\n" + controls +
                              problems));
    const QStringList expected{
        "text|要打包的py文件|请拖动py文件至此，或输入其路径，每行一个|focused",
        "text|exe的ico图标|可以不填。请拖动ico文件至此，或输入其路径|",
        "push button|打包生成EXE||",
        "push button|清空||",
        "check box|输出到桌面||",
        "label|打包到桌面||",
    };
    QCOMPARE(controls.split('\n', Qt::SkipEmptyParts), expected);

    // The focus as the screen reader follows it, Tab after Tab.
    QStringList order;
    for (int tab = 0; tab < 5; ++tab) {
        desktop.keys({"Tab"});
        QTest::qWait(300);
        for (const QString &line : tree().split('\n'))
            if (line.endsWith("|focused"))
                order << line.section('|', 1, 1);
    }
    second.kill();
    second.waitForFinished();
    QCOMPARE(order,
             (QStringList{"exe的ico图标", "输出到桌面", "打包生成EXE", "清空", "要打包的py文件"}));
}

// Twice the text: the window twice as large, and a file manager's drop lands on each
// box where it now is.
void tst_Desktop::largeTextDrop()
{
    if (wine())
        QSKIP("on Linux's desktops; Windows' Text size is tst_textsize's");
    QProcess second;
    second.setWorkingDirectory(QDir(root.path()).filePath("work"));
    QString secondWindow;
    const QString started = startSecond(second, marvane.processEnvironment(), {"QT_FONT_DPI=192"},
                                        desktop, &secondWindow);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const auto end = qScopeGuard([&] {
        second.kill();
        second.waitForFinished();
    });
    // Clear of the file manager's window, on the left.
    const QPoint origin(800, 60);
    desktop.moveWindow(secondWindow, origin);
    desktop.focusNewWindow(secondWindow);
    QTest::qWait(500);
    const QString geometry =
        desktop.wayland
            ? QString::fromUtf8(QJsonDocument(desktop.windowNode(secondWindow)).toJson())
            : run("xdotool", {"getwindowgeometry", "--shell", secondWindow});
    const int width =
        desktop.wayland
            ? desktop.windowNode(secondWindow).value("rect").toObject().value("width").toInt()
            : QRegularExpression("WIDTH=(\\d+)").match(geometry).captured(1).toInt();
    // Qt 5 makes the text larger, Qt 6 the whole window: either way about twice the size.
    QVERIFY2(width > 900, qPrintable(geometry));
    const qreal ratio = width / 500.0;
    const auto point = [&](int dx, int dy) {
        return origin + QPoint(qRound(dx * ratio), qRound(dy * ratio));
    };
    QString dragged = desktop.dragFile(QDir(root.path()).filePath("中 x"), point(205, 100));
    QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
    dragged = desktop.dragFile(QFileInfo(iconPath()).path(), point(200, 280));
    QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
    second.write("large text line\n");
    desktop.click(point(200, 352));
    QCOMPARE(awaitRecord(), (QStringList{"-F", "-w", "-i", iconPath(), scriptPath()}));
}

// In a dark colour scheme the hint stays readable (at least 4.5 : 1).
void tst_Desktop::darkTheme()
{
    if (wine() || desktop.wayland)
        QSKIP("once, on X11");
    // qt5ct's (or qt6ct's) dark colour scheme, as a desktop's settings hand it to Qt.
    const QString theme = QT_VERSION_MAJOR == 5 ? "qt5ct" : "qt6ct";
    const QString colours = QString("/usr/share/%1/colors/darker.conf").arg(theme);
    if (!QFile::exists(colours))
        MARVANE_LACKS(theme + " is not installed (tests/run installs it)");
    const QDir config(root.filePath("dark-config"));
    QVERIFY(config.mkpath(theme));
    QFile settings(config.filePath(theme + "/" + theme + ".conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QString("[Appearance]\ncolor_scheme_path=/usr/share/%1/colors/darker.conf\n"
                           "custom_palette=true\nstyle=Fusion\n")
                       .arg(theme)
                       .toUtf8());
    settings.close();
    QProcess second;
    second.setWorkingDirectory(QDir(root.path()).filePath("work"));
    QString secondWindow;
    const QString started =
        startSecond(second, marvane.processEnvironment(),
                    {"QT_QPA_PLATFORMTHEME=" + theme, "XDG_CONFIG_HOME=" + config.path()}, desktop,
                    &secondWindow);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    desktop.moveWindow(secondWindow, QPoint(100, 100));
    QTest::qWait(500);
    // Saved for the README as window-dark.png.
    const QString shot = QDir::current().filePath("window-dark.png");
    desktop.screenshot(secondWindow, shot);
    second.kill();
    second.waitForFinished();

    const QImage image(shot);
    QVERIFY(!image.isNull());
    // The theme is in force: the window's own background is dark.
    QVERIFY2(luminance(image.pixelColor(5, 395)) < 0.1,
             qPrintable(image.pixelColor(5, 395).name()));
    const QRect hint = hintArea(image);
    QVERIFY2(
        hint.width() >= 40 && hint.height() >= 12,
        qPrintable(QString("the hint's yellow is %1 x %2").arg(hint.width()).arg(hint.height())));
    const double contrast = textContrast(image.copy(hint));
    QVERIFY2(contrast >= 4.5, qPrintable(QString("contrast %1 : 1").arg(contrast, 0, 'f', 2)));
}

void tst_Desktop::fromTheMenu_data()
{
    // The terminal that $TERMINAL picks, the name of its windows (X11's WM_CLASS instance,
    // Wayland's app id), and what the tool does: "fail" (exit status 1), "succeed",
    // "closed" (the terminal closed while the tool works), "missing" (no tool anywhere),
    // "lacking" (it succeeds, and its list names a module that the script imports at
    // its start); or "none": no terminal on PATH.
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("tool");

    // The window's class as a pattern: GNOME Terminal 3.56 (Debian 13) names its windows
    // by its application id.
    const QList<QPair<QString, QString>> terminals{
        {"xterm", "xterm"},
        {"gnome-terminal", "(gnome-terminal-server|org\\.gnome\\.Terminal)"},
        {"konsole", "konsole"},
        {"xfce4-terminal", "xfce4-terminal"},
        {"foot", "foot"}};
    for (const auto &terminal : terminals)
        for (const char *tool : {"fail", "succeed", "closed"})
            QTest::addRow("%s, %s", qPrintable(terminal.first), tool)
                << terminal.first << terminal.second << tool;
    QTest::newRow("xterm, no tool anywhere") << "xterm"
                                             << "xterm"
                                             << "missing";
    QTest::newRow("foot, no tool anywhere") << "foot"
                                            << "foot"
                                            << "missing";
    QTest::newRow("xterm, the executable will lack a module") << "xterm"
                                                              << "xterm"
                                                              << "lacking";
    QTest::newRow("foot, the executable will lack a module") << "foot"
                                                             << "foot"
                                                             << "lacking";
    QTest::newRow("no terminal at all") << QString() << QString() << "none";
}

static QString readAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Started as a desktop's menu starts it (GLib's launch of the installed menu entry, with
// no controlling terminal), the program opens a terminal window for each run alone.
void tst_Desktop::fromTheMenu()
{
    QFETCH(QString, terminal);
    QFETCH(QString, windows);
    QFETCH(QString, tool);

    if (wine())
        QSKIP("Windows gives the tool a console of its own");
    if (!terminal.isEmpty() && desktop.wayland != (terminal == "foot"))
        QSKIP("foot on Wayland, the others on X11");
    if (terminal.isEmpty() && desktop.wayland)
        QSKIP("once, on X11");
    QStringList programs{"gio", "setsid"};
    if (!terminal.isEmpty())
        programs << terminal;
    for (const QString &program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            MARVANE_LACKS(program + " is not installed (tests/run installs it)");
    const QDir dir(root.path());
    // The program, and in "bin" the stand-in tool.
    QVERIFY(dir.mkpath("menu/record") && dir.mkpath("menu/bin") && dir.mkpath("menu/program"));
    QFile::link(MARVANE_PATH, dir.filePath("menu/program/marvane"));
    QFile::copy(RECORDER_PATH, dir.filePath("menu/bin/pyinstaller"));
    const QString record = dir.filePath("menu/record");
    for (const QString &name : QDir(record).entryList(QDir::Files))
        QFile::remove(record + "/" + name);
    // Long enough for its terminal to be seen, or to be closed during the run.
    QFile sleep(record + "/sleep-ms");
    QVERIFY(sleep.open(QIODevice::WriteOnly));
    sleep.write(tool == "closed" ? "60000" : "1500");
    sleep.close();

    QProcessEnvironment environment = desktop.environment;
    // Without a terminal, PATH holds only the program and the tool.
    QString path = dir.filePath("menu/program");
    if (tool != "missing")
        path += ":" + dir.filePath("menu/bin");
    if (tool != "none")
        path += ":" + environment.value("PATH");
    environment.insert("PATH", path);
    environment.insert("RECORDER_OUT", record);
    environment.insert("RECORDER_SAY", "said by the tool");
    if (tool == "fail")
        environment.insert("RECORDER_EXIT", "1");
    if (tool == "lacking")
        environment.insert("RECORDER_LIST",
                           "missing module named six - imported by @SCRIPT@ (top-level)\n");
    environment.remove("TERMINAL");
    if (!terminal.isEmpty())
        environment.insert("TERMINAL", terminal);
    // GNOME's terminal refuses a locale that is not UTF-8, as a desktop session's is.
    environment.insert("LANG", "C.UTF-8");
    // This run's own: a host's hand-over socket lies in the desktop's runtime folder, and
    // the program has the tool's record folder in its environment.
    const QString hostPattern =
        "--marvane-terminal-host " + QRegularExpression::escape(dir.filePath("run") + "/");
    const auto hosts = [&] {
        QStringList found;
        for (const qint64 host : ownProcesses(QRegularExpression(hostPattern), QByteArray()))
            found << QString::number(host);
        return found.join('\n');
    };
    const auto terminalWindow = [&] {
        return windows.isEmpty() ? QString() : desktop.appWindow(windows);
    };

    QProcess launch;
    launch.setProcessEnvironment(environment);
    launch.setWorkingDirectory(dir.filePath("work"));
    // What the program writes goes where a session's does (a closed pipe would end it).
    const QString log = dir.filePath("menu/marvane.log");
    QFile::remove(log);
    launch.setStandardOutputFile(log, QIODevice::Append);
    launch.setStandardErrorFile(log, QIODevice::Append);
    launch.start(QStandardPaths::findExecutable("setsid"),
                 {QStandardPaths::findExecutable("gio"), "launch",
                  SOURCE_DIR "/data/org.example.marvane.desktop"});
    QVERIFY(launch.waitForFinished(15000));
    QCOMPARE(launch.exitCode(), 0);
    qint64 pid = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<qint64> started = ownProcesses(QRegularExpression("(^|/)marvane$"),
                                                       "RECORDER_OUT=" + record.toLocal8Bit());
            pid = started.isEmpty() ? 0 : started.first();
            return pid != 0;
        },
        15000));
    const QString tools = QFileInfo(root.path()).fileName() + "/menu/bin/pyinstaller";
    const auto stop = qScopeGuard([&] {
        kill(pid_t(pid), SIGKILL);
        for (const QString &host : hosts().split('\n', Qt::SkipEmptyParts))
            kill(pid_t(host.toLongLong()), SIGKILL);
        run("pkill", {"-f", tools});
    });
    const QString second = desktop.awaitWindow("^Marvane-0\\.4$", 30000, pid);
    QVERIFY2(!second.isEmpty(), "the window did not appear");
    const QPoint corner(50, 50);
    desktop.moveWindow(second, corner);
    // Where it was put before the first click: sway moves it when it gets to the command.
    if (desktop.wayland)
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QJsonObject rect = desktop.windowNode(second).value("rect").toObject();
                return qAbs(rect.value("x").toInt() - corner.x()) <= 4 &&
                       qAbs(rect.value("y").toInt() - corner.y()) <= 4;
            },
            10000));
    desktop.focusNewWindow(second);
    QTest::qWait(500);
    // No terminal beside the window until a press.
    QCOMPARE(terminalWindow(), QString());
    QCOMPARE(hosts(), QString());

    // A name that a shell or a terminal's command line would misread, as a dropped URL
    // holds it, and a typed one that looks like an option.
    const QString hostile = dir.filePath("menu/a b &%#'\"$(id)`id`中\nz.py");
    desktop.click(corner + QPoint(200, 100));
    desktop.type(QUrl::fromLocalFile(hostile).toString(QUrl::FullyEncoded));
    desktop.keys({"Return"});
    desktop.type("-lead.py");
    desktop.click(corner + QPoint(200, 352));

    if (tool == "none") {
        // The tool runs as from a terminal, after the one line that says why.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(record + "/marker"); }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return readAll(log).contains("said by the tool"); }, 5000));
        const QString said = readAll(log);
        QVERIFY2(said.contains("marvane: no terminal was found for the tool's output"),
                 qPrintable(said));
        QCOMPARE(said.count("marvane: "), 1);
        QCOMPARE(recordedArguments(record + "/args"),
                 (QStringList{"-F", "-w", hostile, "-lead.py"}));
        QCOMPARE(hosts(), QString());
        return;
    }
    QString shown;
    // Longer than the program gives a terminal to start its host: on a busy machine
    // Konsole ran the tool in its window (the tool's record was whole) and showed that
    // window only after 35 s, and GNOME's server took more than 20 s.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     shown = terminalWindow();
                     return !shown.isEmpty();
                 },
                 120000),
             qPrintable("no terminal window for the run; the tool's record: " +
                        QDir(record).entryList(QDir::Files).join(' ') + "\nthe program's log:\n" +
                        readAll(log)));
    if (tool == "closed") {
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(record + "/runs"); }, 15000));
        // Presses while the tool works are dropped, as ever.
        desktop.click(corner + QPoint(200, 352));
        desktop.click(corner + QPoint(200, 352));
        QTest::qWait(500);
        desktop.closeWindow(shown);
        // The tool ends with its terminal; the window lives on and answers.
        QVERIFY2(QTest::qWaitFor([&] { return hosts().isEmpty(); }, 15000),
                 "the host outlived its terminal");
        QVERIFY(QTest::qWaitFor([&] { return run("pgrep", {"-f", tools}).isEmpty(); }, 15000));
        QVERIFY(!QFile::exists(record + "/marker"));
        QCOMPARE(kill(pid_t(pid), 0), 0);
        QFile::remove(record + "/sleep-ms");
        QTest::qWait(1000);
        shown.clear();
        desktop.click(corner + QPoint(200, 352));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(record + "/marker"); }, 20000),
                 "the next press was not answered");
        QFile runs(record + "/runs");
        QVERIFY(runs.open(QIODevice::ReadOnly));
        QCOMPARE(runs.readAll(), QByteArray("run\nrun\n"));
    }
    if (tool != "missing") {
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(record + "/marker"); }, 20000));
        const QStringList arguments = recordedArguments(record + "/args");
        QVERIFY2(arguments == (QStringList{"-F", "-w", hostile, "-lead.py"}),
                 qPrintable(arguments.join('|')));
    }
    if (tool == "fail" || tool == "missing" || tool == "lacking") {
        // Kept, with its last line, until Enter.
        QTest::qWait(1500);
        QVERIFY2(!terminalWindow().isEmpty(), "the terminal closed by itself");
        QVERIFY(!hosts().isEmpty());
        desktop.screenshot(shown,
                           QDir::current().filePath("terminal-" + terminal + "-" + tool + ".png"));
        if (!desktop.wayland)
            desktop.focusNewWindow(shown);
        desktop.keys({"Return"});
    }
    // Closed by itself after a success, and by Enter after a failure.
    QVERIFY2(
        QTest::qWaitFor([&] { return terminalWindow().isEmpty() && hosts().isEmpty(); }, 15000),
        "the terminal stayed");
    QCOMPARE(kill(pid_t(pid), 0), 0);
}

// Closed during a run, the window goes at once; the tool finishes its build, and then the
// program ends.
void tst_Desktop::closeDuringRun()
{
    const QString record = root.filePath("record");
    for (const char *name : {"runs", "marker", "args"})
        QFile::remove(record + "/" + name);
    const QString dist = root.filePath("work/dist");
    QDir(dist).removeRecursively();
    // Long enough for the close to be asked and seen while it works on a busy machine.
    setToolSleep(wine() ? 12000 : 8000);
    marvane.write("last line\n");
    clickAt(200, 352);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(record + "/runs"); }, 10000));
    QTest::qWait(500);
    if (desktop.wayland)
        QCOMPARE(desktop.sway(QString("[con_id=%1] kill").arg(window)), QString());
    else if (wine())
        QCOMPARE(probe({"close", "Marvane-0.4"}), QString());
    else
        QCOMPARE(probe({"close", window}), QString());
    QVERIFY2(
        QTest::qWaitFor([&] { return desktop.awaitWindow("^Marvane-0\\.4$", 0).isEmpty(); }, 3000),
        "the window stayed");
    QVERIFY2(!QFile::exists(record + "/marker"), "the tool had ended before the close");
    QCOMPARE(marvane.state(), QProcess::Running);
    // The tool's record is whole and its executable there; then the program has ended.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(record + "/marker"); }, 20000));
    const QStringList arguments = recordedArguments(record + "/args");
    QVERIFY2(arguments.contains(scriptPath()), qPrintable(arguments.join('|')));
    const QString built =
        dist + "/" + QFileInfo(script).completeBaseName() + (wine() ? ".exe" : "");
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(built).isFile(); }, 5000), qPrintable(built));
    // It may have ended already, seen while the waits above ran the event loop.
    QVERIFY2(QTest::qWaitFor([&] { return marvane.state() == QProcess::NotRunning; },
                             wine() ? 30000 : 10000),
             "the program did not end");
    QCOMPARE(marvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(marvane.exitCode(), 0);
    QFile runs(record + "/runs");
    QVERIFY(runs.open(QIODevice::ReadOnly));
    QCOMPARE(runs.readAll(), QByteArray("run\n"));
}

QTEST_GUILESS_MAIN(tst_Desktop)
#include "tst_desktop.moc"
