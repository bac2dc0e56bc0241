// The real packaging tool, started from the real window: each case drops a script
// (and an icon) from a folder with a space and Chinese in its name, clicks "打包生成EXE"
// and runs the executable that the tool wrote. With MARVANE_WINDOWS_EXE set, the same
// road for marvane.exe and the Windows tool under Wine, driven from outside. And a script
// that reads files beside it (and, under Wine, writes to sys.stdout): the executable fails
// at its first run as Marvane foretells, and works once built from the edited spec.
#include "desktop.h"
#include "desktopsetting.h"
#include "drops.h"
#include "environmentvariables.h"
#include "errorcapture.h"
#include "files.h"
#include "lacks.h"
#include "projectmanagers.h"
#include "window/window.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void package_data();
    void package();
    void windowsPackage_data();
    void windowsPackage();
    void besideScript();
    void windowsBesideScript();

private:
    bool wine() const { return !windowsExe.isEmpty(); }
    QString wineRun(const QStringList &arguments, int timeout = 120000);
    QString runBuilt(const QString &built, const QString &ran);
    QString windowsBuild(QProcess &marvane, const QString &built, QString *log);
    QString staysInConsole(const QString &window, const QStringList &expected);

    const QString windowsExe = qEnvironmentVariable("MARVANE_WINDOWS_EXE");
    QTemporaryDir root;
    Desktop desktop;
};

void tst_EndToEnd::initTestCase()
{
    if (wine()) {
        // The Windows tool comes from the Windows Python that tests/run makes.
        const QString toolDir = qEnvironmentVariable("MARVANE_WINDOWS_TOOL_DIR");
        if (!QFileInfo(toolDir + "/pyinstaller.exe").isFile())
            MARVANE_LACKS("no pyinstaller.exe in \"" + toolDir +
                          "\": run tests/run, which makes it with windows/build-python");
        // A new Windows, with nothing built by an earlier run.
        QDir(qEnvironmentVariable("WINEPREFIX")).removeRecursively();
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath("home") && QDir(root.path()).mkpath("run"));
        QFile::setPermissions(root.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString started = desktop.start(root.filePath("home"), root.filePath("run"));
        if (desktop.lacks(started))
            MARVANE_LACKS(started);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // Wine builds the Windows PATH from its registry and this.
        desktop.environment.insert("WINEPATH", QDir::toNativeSeparators("Z:" + toolDir));
        return;
    }
    // The tool comes from a virtual environment that tests/run sets up.
    const QString toolDir = QStringLiteral(PACKAGING_TOOL_DIR);
    if (!QFileInfo(toolDir + "/pyinstaller").isExecutable())
        MARVANE_LACKS("no pyinstaller in \"" + toolDir +
                      "\": run tests/run, which installs it from PyPI");
    qputenv("PATH", QFile::encodeName(toolDir) + ':' + qgetenv("PATH"));
}

// The rows that make a project environment take minutes each: ctest runs them beside the
// rest (MARVANE_ENDTOEND_PART), under Wine each part in a prefix of its own; on Linux the
// rows whose environment a manager makes are a part.
void tst_EndToEnd::init()
{
    const QString part = qEnvironmentVariable("MARVANE_ENDTOEND_PART");
    if (part.isEmpty())
        return;
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    // The row on a module lacking is as short as the .venv's.
    const QString row =
        QByteArray(QTest::currentTestFunction()).endsWith("esideScript")  ? "beside"
        : tag.contains("the script's .venv") || tag.contains("will lack") ? "venv"
        : tag.contains("Poetry's environment")                            ? "poetry"
        : QByteArray(QTest::currentTestFunction()) == "package" && tag.contains("'s environment")
            ? "managers"
            : "rest";
    if (row != part)
        QSKIP(qPrintable("in the part " + row));
}

// A row that failed under Wine may have left its Marvane or the tool's console open: the
// rows after it would meet that window, not their own.
void tst_EndToEnd::cleanup()
{
    if (wine() && QTest::currentTestFailed())
        desktop.run("wineserver", {"-k"});
}

void tst_EndToEnd::cleanupTestCase()
{
    if (wine()) {
        desktop.run("wineserver", {"-k"});
        desktop.stop();
    }
}

// The real tool builds, from a dropped script, an executable that runs: into dist/ or onto the
// desktop, with the icon, from the script's .venv or each manager's environment, or pipx's tool.
void tst_EndToEnd::package_data()
{
    if (wine())
        QSKIP("the Linux tool; this run drives the Windows build");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("icon");
    // The script's folder is a project with an environment, with the tool and six, which
    // the tool on the search path lacks; the script imports six. The project's own .venv,
    // or the one that a project manager made where it keeps them.
    // "pipx": the tool from a real pipx install, in a home of the case's own.
    QTest::addColumn<QString>("environment");
    // Where the tool runs, six is not installed: the script imports it at its start, and
    // a module beside it imports yaml, installed nowhere; an optional import is missing
    // too. Marvane names what the executable will lack, and the executable stops.
    QTest::addColumn<bool>("lacking");

    QTest::newRow("into dist/") << false << false << QString() << false;
    QTest::newRow("onto the desktop") << true << false << QString() << false;
    QTest::newRow("with an icon") << false << true << QString() << false;
    QTest::newRow("with the project's .venv") << false << false << ".venv" << false;
    for (const char *manager : {"poetry", "pipenv", "hatch", "pdm"})
        QTest::newRow(qPrintable(QString("with %1's environment").arg(manager)))
            << false << false << QString(manager) << false;
    // Pipenv's project as its 2027 releases make it: a pyproject.toml, no Pipfile.
    QTest::newRow("with pipenv's environment, no Pipfile")
        << false << false << "pipenv pyproject" << false;
    QTest::newRow("lacking six, with the project's .venv") << false << false << ".venv" << true;
    QTest::newRow("lacking six, the tool from pipx") << false << false << "pipx" << true;
    QTest::newRow("lacking six, with poetry's environment") << false << false << "poetry" << true;
}

// Installs the tool and six into an environment from the wheels that tests/run fetched,
// checked against their hashes: `python` is the environment's Python as a command, in
// `environment`; the paths as it sees them. Empty, or what went wrong.
static QString installProjectPackages(const QStringList &python, QProcessEnvironment environment,
                                      const QString &wheels, const QString &requirements,
                                      bool withoutSix = false)
{
    // The same pins, six left out.
    QTemporaryDir folder;
    QString pins = requirements;
    if (withoutSix) {
        QFile all(requirements);
        if (!all.open(QIODevice::ReadOnly) || !folder.isValid())
            return "no " + requirements;
        QByteArray kept;
        for (const QByteArray &line : all.readAll().split('\n'))
            if (!line.startsWith("six=="))
                kept += line + '\n';
        pins = folder.filePath("requirements.txt");
        const QString failed = writeFile(pins, kept);
        if (!failed.isEmpty())
            return failed;
    }
    environment.remove("PIP_FIND_LINKS");
    environment.remove("PIP_INDEX_URL");
    environment.remove("PIP_REQUIRE_VIRTUALENV");
    QProcess pip;
    pip.setProcessEnvironment(environment);
    pip.setProcessChannelMode(QProcess::MergedChannels);
    pip.start(python.first(),
              python.mid(1) + QStringList{"-m", "pip", "install", "-q", "--no-index",
                                          "--disable-pip-version-check",
                                          "--no-warn-script-location", "--find-links", wheels,
                                          "--require-hashes", "-r", pins});
    if (!pip.waitForFinished(600000) || pip.exitStatus() != QProcess::NormalExit ||
        pip.exitCode() != 0)
        return "pip failed: " + QString::fromLocal8Bit(pip.readAll());
    return QString();
}

void tst_EndToEnd::package()
{
    QFETCH(bool, desktop);
    QFETCH(bool, icon);
    QFETCH(QString, environment);
    QFETCH(bool, lacking);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath("work") && dir.mkpath("源 文件") && dir.mkpath("profile"));
    const QString script = dir.filePath("源 文件/问候 a.py");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(!environment.isEmpty()
                   ? "import six\nprint('packaged and running with six', six.__version__)\n"
                   : "print('packaged and running')\n");
    if (lacking)
        file.write("import 助手\ntry:\n    import optional_missing\nexcept ImportError:\n"
                   "    pass\n");
    file.close();
    const QString helper = dir.filePath("源 文件/助手.py");
    QCOMPARE(writeFile(helper, "import yaml\n"), QString());
    ScopedVariables variables;
    QString made;
    if (environment == "pipx") {
        // pipx links the tool into ~/.local/bin, where the press looks when PATH has none.
        giveHome(variables, dir.filePath("pipx home"));
        variables.set("PATH", "/usr/bin:/bin");
        variables.set("PIP_NO_INDEX", "1");
        variables.set("PIP_FIND_LINKS", WHEELS_DIR "/linux");
        QProcess pipx;
        pipx.setProcessChannelMode(QProcess::MergedChannels);
        pipx.start(PIPX_PROGRAM, {"install", "pyinstaller==6.22.3"});
        QVERIFY(pipx.waitForFinished(300000));
        QVERIFY2(pipx.exitCode() == 0, pipx.readAll().constData());
        // pipx 1.3 and later keep their home in ~/.local/share/pipx, older ones in ~/.local.
        made = QDir::homePath() + "/.local/share/pipx/venvs/pyinstaller";
        if (!QFileInfo::exists(made))
            made = QDir::homePath() + "/.local/pipx/venvs/pyinstaller";
        QVERIFY2(QFileInfo(made + "/pipx_metadata.json").isFile(), qPrintable(made));
    } else if (!environment.isEmpty()) {
        // The tool on the search path lacks six: without the project's own environment
        // the executable would fail at its first run.
        QProcess global;
        global.start(QStringLiteral(PACKAGING_TOOL_DIR) + "/python", {"-c", "import six"});
        QVERIFY(global.waitForFinished(60000));
        QVERIFY2(global.exitCode() != 0, "the tool on the search path has six");
        made = dir.filePath("源 文件/.venv");
        if (environment == ".venv") {
            QProcess venv;
            venv.setProcessChannelMode(QProcess::MergedChannels);
            venv.start("/usr/bin/python3", {"-m", "venv", made});
            QVERIFY(venv.waitForFinished(120000));
            QVERIFY2(venv.exitCode() == 0, venv.readAll().constData());
        } else {
            // The manager makes it in a home of its own, where the press looks too.
            giveHome(variables, dir.filePath("manager"));
            const QString project = dir.filePath("源 文件");
            const QString manager = environment.section(' ', 0, 0);
            QCOMPARE(writeFile(project + (environment == "pipenv" ? "/Pipfile" : "/pyproject.toml"),
                               environment == "pipenv pyproject"
                                   ? pipenvPyproject("greeting")
                                   : projectFile(environment, "greeting")),
                     QString());
            QVERIFY(makeManagedEnvironment(manager, project, &made));
            QVERIFY2(!made.startsWith(project), qPrintable(made));
        }
        const QString failed = installProjectPackages(
            {made + "/bin/python"}, QProcessEnvironment::systemEnvironment(), WHEELS_DIR "/linux",
            SOURCE_DIR "/tests/project-requirements.txt", lacking);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    const QString iconFile = dir.filePath("源 文件/图标.ico");
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 200));
    QVERIFY(image.save(iconFile, "ICO"));

    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir.filePath("work"));
    // The desktop as a Chinese-language desktop names it.
    const DesktopSetting desktopSetting(dir.filePath("profile/桌面"));

    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMimeData scriptDrop;
    scriptDrop.setUrls({QUrl::fromLocalFile(script)});
    QVERIFY(dropOnto(window.wenjian, scriptDrop));
    if (icon) {
        QMimeData iconDrop;
        iconDrop.setUrls({QUrl::fromLocalFile(iconFile)});
        QVERIFY(dropOnto(window.ico, iconDrop));
    }
    window.zhuomian->setChecked(desktop);

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QString said = errors.stop();

    QDir::setCurrent(previousDir);
    // What Marvane said after the tool: nothing but what the executable will lack.
    QStringList lines = said.split('\n').filter(QRegularExpression("^marvane: "));
    if (!lacking) {
        QVERIFY2(lines.isEmpty(), qPrintable(said.right(3000)));
    } else {
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("marvane: the executable will stop at its start: it lacks "),
                 qPrintable(lines[0]));
        QVERIFY2(lines[0].contains("six (imported by " + script + ")"), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains("yaml (imported by " + helper + ")"), qPrintable(lines[0]));
        QVERIFY2(!lines.join('\n').contains("optional_missing"), qPrintable(lines.join('\n')));
        const QString python = made + "/bin/python";
        const QString install = environment == "pipx"     ? "pipx inject pyinstaller "
                                : environment == "poetry" ? "poetry add "
                                                          : "\"" + python + "\" -m pip install ";
        const QString ran =
            environment == "pipx" ? "marvane: the tool ran in pipx's environment "
                                    "for it, with " +
                                        python
            : environment == "poetry"
                ? "marvane: the tool ran in the script's environment " + made +
                      " (Poetry's), with " + python
                : "marvane: the tool ran in the script's environment " + made + ", with " + python;
        QVERIFY2(lines[1].startsWith(ran + "; install "), qPrintable(lines[1] + "\n" + ran));
        QVERIFY2(lines[1].endsWith(install + "six PyYAML") ||
                     lines[1].endsWith(install + "PyYAML six"),
                 qPrintable(lines[1]));
    }
    const QString built =
        desktop ? dir.filePath("profile/桌面/dist/问候 a") : dir.filePath("work/dist/问候 a");
    QVERIFY2(QFileInfo(built).isExecutable(), qPrintable(built + " was not built"));
    QVERIFY(desktop || !QFile::exists(dir.filePath("profile/桌面")));

    QProcess run;
    run.start(built, QStringList());
    QVERIFY(run.waitForFinished(60000));
    if (lacking) {
        // As foretold, at its first run.
        QVERIFY(run.exitCode() != 0);
        const QByteArray error = run.readAllStandardError();
        QVERIFY2(error.contains("ModuleNotFoundError: No module named 'six'"), error.constData());
        return;
    }
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.readAllStandardOutput(), !environment.isEmpty()
                                              ? QByteArray("packaged and running with six 1.17.0\n")
                                              : QByteArray("packaged and running\n"));
}

// Runs a Windows program, or wine's own, in the test's Wine prefix on the test's desktop;
// its output and errors.
QString tst_EndToEnd::wineRun(const QStringList &arguments, int timeout)
{
    return desktop.run(qEnvironmentVariable("WINE_RUN"), arguments, timeout);
}

// Starts the executable `built` as Explorer does and waits for it to end: empty when it
// wrote `ran`, else why not. Its loader stops at a failure in a message box that waits
// for a click (a full disk, as it unpacks itself into %TEMP%, is one): Wine's trace of
// the box gives its text, and the wait ends there.
QString tst_EndToEnd::runBuilt(const QString &built, const QString &ran)
{
    QProcessEnvironment environment = desktop.environment;
    environment.insert("WINEDEBUG", "-all,+msgbox");
    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(qEnvironmentVariable("WINE_RUN"), {"start", "/wait", "/unix", built});
    QElapsedTimer running;
    running.start();
    QString trace;
    const QRegularExpression box("MSGBOX_OnInit (L\".*\")\n");
    QRegularExpressionMatch shown;
    const bool ended = QTest::qWaitFor(
        [&] {
            trace += QString::fromLocal8Bit(start.readAllStandardError());
            shown = box.match(trace);
            return start.state() == QProcess::NotRunning || shown.hasMatch();
        },
        120000);
    const qint64 waited = running.elapsed();
    if (start.state() != QProcess::NotRunning) {
        start.kill();
        start.waitForFinished();
    }
    if (QFileInfo::exists(ran))
        return QString();
    const QStorageInfo drive(qEnvironmentVariable("WINEPREFIX") + "/drive_c");
    return QString("the executable did not run: %1 after %2 ms; drive C: has %3 MB free; "
                   "its folder holds: %4")
        .arg(shown.hasMatch() ? "it showed the message " + shown.captured(1)
             : ended          ? "its start ended"
                              : "its start had not ended")
        .arg(waited)
        .arg(drive.bytesAvailable() / (1024 * 1024))
        .arg(QDir(QFileInfo(built).path())
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                 .join(", "));
}

// Waits for the tool that a press started to end, then for `built`; empty, or what went
// wrong, with the tool's log.
QString tst_EndToEnd::windowsBuild(QProcess &marvane, const QString &built, QString *log)
{
    // In this test's Wine prefix: another test's beside it is not this one's.
    const QByteArray prefix = "WINEPREFIX=" + qgetenv("WINEPREFIX");
    const auto toolRuns = [&] {
        return !ownProcesses(QRegularExpression("pyinstaller\\.exe"), prefix).isEmpty();
    };
    // Seen from the first poll on, or over before it.
    const bool seen = QTest::qWaitFor(toolRuns, 10000);
    const bool ended = QTest::qWaitFor(
        [&] {
            *log += QString::fromLocal8Bit(marvane.readAllStandardError());
            return !toolRuns();
        },
        300000);
    if (!ended)
        return "the tool did not end\n" + *log;
    if (!QTest::qWaitFor([&] { return QFileInfo(built).isFile(); }, 5000))
        return built + " was not built (the tool was " + (seen ? "" : "not ") + "seen)\n" + *log +
               desktop.run("find", {QFileInfo(built).dir().path() + "/.."});
    return QString();
}

// The console window that stays after the tool: that it holds each of `expected`, and
// that Enter closes it and gives the window back. Empty, or what went wrong.
QString tst_EndToEnd::staysInConsole(const QString &window, const QStringList &expected)
{
    // consolepeek, a Windows program, reads and answers the console of marvane.exe's copy.
    const QString peek = QFileInfo(windowsExe).dir().filePath("tests/consolepeek.exe");
    QTemporaryDir dir;
    const QString file = dir.filePath("console.txt");
    QString text;
    const bool stays = QTest::qWaitFor(
        [&] {
            wineRun({peek, "read", "marvane.exe", QDir::toNativeSeparators("Z:" + file)});
            QFile read(file);
            text = read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
            return text.contains("Enter to close this window");
        },
        300000);
    if (!stays)
        return "no console window stayed with the tool's end:\n" + text;
    // A row that the console wrapped at a space is read as two lines without it: compared
    // without white space, a long line is found whole.
    const auto squeezed = [](QString text) { return text.remove(QRegularExpression("\\s")); };
    for (const QString &line : expected)
        if (!squeezed(text).contains(squeezed(line))) {
            // More than a failure's message holds.
            qWarning().noquote() << "the console's last lines:\n" + text.right(3000);
            return QString("the console lacks \"%1\"").arg(line);
        }
    const QByteArray prefix = "WINEPREFIX=" + qgetenv("WINEPREFIX");
    const auto hostRuns = [&] {
        return !ownProcesses(QRegularExpression("marvane-console"), prefix).isEmpty();
    };
    if (!hostRuns())
        return "the console's process is not marvane.exe's copy";
    wineRun({peek, "enter", "marvane.exe"});
    if (!QTest::qWaitFor([&] { return !hostRuns(); }, 15000))
        return "Enter did not close the console window:\n" + text;
    if (desktop.awaitWindow("^Marvane-0\\.4$", 5000) != window)
        return "the window is gone";
    return QString();
}

// The same with marvane.exe and the Windows tool under Wine: onto the desktop moved to
// OneDrive, into dist\, from the installed Start-menu entry, a per-user Python, a .venv,
// Poetry.
void tst_EndToEnd::windowsPackage_data()
{
    if (!wine())
        QSKIP("no MARVANE_WINDOWS_EXE: the Windows road runs in its own ctest entry");
    // How marvane.exe is started: "pipe" by a program that hands it its output, as a
    // console would; "start menu" from the installer's Start-menu entry, through the
    // shell, as Explorer starts it: without standard handles.
    // Where the tool is: "path" on the Windows PATH (WINEPATH), "lacking" there too with a
    // script that imports six, which it lacks, or "registered": in the
    // Scripts folder of a Python put where its installer puts a per-user install by
    // default, registered as it registers one, and not on PATH; or "environment": the
    // tool and six in the script's project .venv, made from that registered Python as
    // its -m venv makes one, where the registered Python's tool lacks six.
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("ticked"); // 输出到桌面
    QTest::addColumn<QString>("tool");
    // The icon's format: "png" is one the tool refuses without Pillow, so that it fails.
    QTest::addColumn<QString>("iconType");

    QTest::newRow("onto a desktop moved to OneDrive, output handed over")
        << "pipe" << true << "path"
        << "ico";
    QTest::newRow("into dist of the working folder") << "pipe" << false << "path"
                                                     << "ico";
    QTest::newRow("installed, from the Start menu") << "start menu" << false << "path"
                                                    << "ico";
    QTest::newRow("the tool of a per-user Python off PATH") << "pipe" << false << "registered"
                                                            << "ico";
    QTest::newRow("installed, from the Start menu, the script's .venv")
        << "start menu" << false << "environment"
        << "ico";
    // "poetry": the script's folder is a Poetry project, whose environment the real
    // Poetry, run by the registered Python, makes where it keeps them on Windows.
    QTest::newRow("installed, from the Start menu, Poetry's environment")
        << "start menu" << false << "poetry"
        << "ico";
    // Its message stays in its console window, until Enter.
    QTest::newRow("installed, from the Start menu, the tool fails")
        << "start menu" << false << "path"
        << "png";
    // The script imports six, which the tool's Python lacks: what the executable will
    // lack stays in the console, until Enter.
    QTest::newRow("installed, from the Start menu, the executable will lack six")
        << "start menu" << false << "lacking"
        << "ico";
}

// The top folder of a Linux path made on drive C: a link to the Linux one, so that the
// path without a drive names the same file there.
static bool linkOnC(const QDir &c, const QString &path)
{
    const QString top = path.section('/', 1, 1);
    return QFileInfo(c.filePath(top)).isSymLink() || QFile::link("/" + top, c.filePath(top));
}

void tst_EndToEnd::windowsPackage()
{
    QFETCH(QString, start);
    QFETCH(bool, ticked);
    QFETCH(QString, tool);
    QFETCH(QString, iconType);

    QTemporaryDir caseRoot;
    QVERIFY(caseRoot.isValid());
    const QDir dir(caseRoot.path());
    // A Poetry project's script lies in its src/, the walk going up to the project: the
    // file manager shows the dragged file alone in its folder.
    const QString scripts = tool == "poetry" ? "源 文件 &%#/src" : "源 文件 &%#";
    QVERIFY(dir.mkpath("work") && dir.mkpath(scripts) && dir.mkpath("icon"));
    QFile file(dir.filePath(scripts + "/问候 a.py"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The executable writes its line beside itself: a windowed one has no output.
    const bool withSix = tool == "environment" || tool == "poetry";
    const bool lacking = tool == "lacking";
    const QByteArray said =
        withSix ? "'packaged and running with six ' + six.__version__" : "'packaged and running'";
    file.write((withSix || lacking ? "import os, sys, six\n" : "import os, sys\n") +
               QByteArray("with open(os.path.join(os.path.dirname(sys.executable), 'ran.txt'), "
                          "'w') as f:\n    f.write(") +
               said + ")\n");
    file.close();
    const QString icon = dir.filePath("icon/图标." + iconType);
    if (iconType == "png")
        QVERIFY(QImage(SOURCE_DIR "/pussy.ico").save(icon, "PNG"));
    else
        QVERIFY(QFile::copy(SOURCE_DIR "/pussy.ico", icon));

    const QDir c(qEnvironmentVariable("WINEPREFIX") + "/drive_c");
    const QString profile = c.filePath("users/" + qEnvironmentVariable("USER", "root"));
    const QString shellFolders =
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    QString work = dir.filePath("work");
    QProcess marvane;
    marvane.setProcessEnvironment(desktop.environment);
    const QString pythonKey = "HKCU\\Software\\Python\\PythonCore\\3.11";
    const QString python = profile + "/AppData/Local/Programs/Python/Python311";
    // What the row sets in the prefix is undone however it ends: a row that failed left the
    // desktop moved, or a Python registered, for the rows after it.
    bool undone = false;
    const auto undo = [&] {
        if (undone)
            return;
        undone = true;
        if (start == "pipe" && ticked)
            wineRun({"reg", "delete", shellFolders, "/v", "Desktop", "/f"});
        if (tool == "registered" || withSix) {
            wineRun({"reg", "delete", "HKCU\\Software\\Python", "/f"});
            QFile::remove(python);
        }
    };
    const auto undoAtEnd = qScopeGuard(undo);
    if (tool == "registered" || withSix) {
        QProcessEnvironment environment = desktop.environment;
        environment.remove("WINEPATH");
        marvane.setProcessEnvironment(environment);
        const QString folder = "C:\\users\\" + QFileInfo(profile).fileName() +
                               "\\AppData\\Local\\Programs\\Python\\Python311\\";
        const QString escaped = QString(folder).replace("\\", "\\\\");
        const QString entries = "Windows Registry Editor Version 5.00\r\n\r\n[" + pythonKey +
                                "]\r\n\"DisplayName\"=\"Python 3.11 (64-bit)\"\r\n"
                                "\"SupportUrl\"=\"https://www.python.org/\"\r\n"
                                "\"SysArchitecture\"=\"64bit\"\r\n\"SysVersion\"=\"3.11\"\r\n"
                                "\"Version\"=\"3.11.3\"\r\n\r\n[" +
                                pythonKey + "\\InstallPath]\r\n@=\"" + escaped +
                                "\"\r\n\"ExecutablePath\"=\"" + escaped +
                                "python.exe\"\r\n\"WindowedExecutablePath\"=\"" + escaped +
                                "pythonw.exe\"\r\n\r\n[" + pythonKey + "\\PythonPath]\r\n@=\"" +
                                escaped + "Lib\\\\;" + escaped + "DLLs\\\\\"\r\n";
        QFile registration(dir.filePath("python.reg"));
        QVERIFY(registration.open(QIODevice::WriteOnly));
        registration.write("\xff\xfe");
        registration.write(reinterpret_cast<const char *>(entries.utf16()), entries.size() * 2);
        registration.close();
        const QString imported =
            wineRun({"reg", "import", QDir::toNativeSeparators("Z:" + registration.fileName())});
        const QString registered = wineRun({"reg", "query", pythonKey + "\\InstallPath"});
        QVERIFY2(registered.contains(folder),
                 qPrintable("the Python was not registered; reg import said: " + imported +
                            "\nreg query said: " + registered));
        QVERIFY(QDir().mkpath(QFileInfo(python).path()));
        QVERIFY(QFile::link(
            QFileInfo(qEnvironmentVariable("MARVANE_WINDOWS_TOOL_DIR")).absolutePath(), python));
    }
    QStringList envPython;
    if (tool == "poetry") {
        // The project as the press sees it: on drive C:, where the drop lands.
        const QString project = dir.filePath("源 文件 &%#");
        QFile pyproject(project + "/pyproject.toml");
        QVERIFY(pyproject.open(QIODevice::WriteOnly));
        pyproject.write("[project]\nname = \"greeting\"\nversion = \"0.1.0\"\n"
                        "requires-python = \">=3.11\"\n\n[tool.poetry]\npackage-mode = false\n");
        pyproject.close();
        // Reached from C: through a link to the Linux folder at the top of the case's own.
        QVERIFY(linkOnC(c, dir.path()));
        const QString registered = "C:\\users\\" + QFileInfo(profile).fileName() +
                                   "\\AppData\\Local\\Programs\\Python\\Python311\\python.exe";
        const QString onC = "C:" + QDir::toNativeSeparators(project);
        auto poetry = [&](const QStringList &arguments) {
            QProcessEnvironment environment = desktop.environment;
            environment.insert("PYTHONUTF8", "1");
            environment.insert("NO_COLOR", "1");
            QProcess run;
            run.setProcessEnvironment(environment);
            run.start(qEnvironmentVariable("WINE_RUN"),
                      QStringList{registered,
                                  QDir::toNativeSeparators("Z:" SOURCE_DIR "/tests/manager.py"),
                                  QDir::toNativeSeparators("Z:" MANAGERS_SITE), onC, "poetry"} +
                          arguments);
            run.waitForFinished(300000);
            const QString output = QString::fromUtf8(run.readAllStandardOutput()).trimmed();
            if (run.exitCode() != 0)
                qWarning().noquote() << "poetry" << arguments << "failed:" << output
                                     << QString::fromUtf8(run.readAllStandardError());
            return run.exitCode() == 0 ? output.split('\n').last().trimmed() : QString();
        };
        QVERIFY(!poetry({"env", "use", registered}).isEmpty());
        const QString made = poetry({"env", "info", "-p"});
        QVERIFY2(made.startsWith("C:\\users\\") &&
                     made.contains("\\pypoetry\\Cache\\virtualenvs\\greeting-"),
                 qPrintable(made));
        // This Python has no venv launcher for virtualenv to copy: its programs and DLLs
        // go into Scripts as the .venv row lays them out.
        const QString programs = c.filePath(
            QString(made.mid(3)).replace(QLatin1Char('\\'), QLatin1Char('/')) + "/Scripts");
        const QDir base(python);
        for (const QString &name : base.entryList({"*.exe", "*.dll"}, QDir::Files))
            QVERIFY(QFile::exists(programs + '/' + name) ||
                    QFile::copy(base.filePath(name), programs + '/' + name));
        envPython = QStringList{qEnvironmentVariable("WINE_RUN"), made + "\\Scripts\\python.exe"};
    }
    if (tool == "environment") {
        // What a Windows Python's -m venv makes: pyvenv.cfg naming the Python's folder, the
        // Python with its DLLs in Scripts, then pip. (This Python's own venv takes its
        // folder for a source build and fails.)
        const QString environment = dir.filePath("源 文件 &%#/.venv");
        QVERIFY(QDir().mkpath(environment + "/Scripts"));
        const QDir base(python);
        for (const QString &name : base.entryList({"*.exe", "*.dll"}, QDir::Files))
            QVERIFY(QFile::copy(base.filePath(name), environment + "/Scripts/" + name));
        QFile config(environment + "/pyvenv.cfg");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("home = C:\\users\\" + QFileInfo(profile).fileName().toUtf8() +
                     "\\AppData\\Local\\Programs\\Python\\Python311\r\n"
                     "include-system-site-packages = false\r\nversion = 3.11.3\r\n");
        config.close();
        envPython =
            QStringList{qEnvironmentVariable("WINE_RUN"),
                        QDir::toNativeSeparators("Z:" + environment + "/Scripts/python.exe")};
        QProcess ensurepip;
        ensurepip.setProcessEnvironment(desktop.environment);
        ensurepip.setProcessChannelMode(QProcess::MergedChannels);
        ensurepip.start(envPython.first(), envPython.mid(1) + QStringList{"-m", "ensurepip"});
        QVERIFY(ensurepip.waitForFinished(300000));
        QVERIFY2(ensurepip.exitCode() == 0, ensurepip.readAll().constData());
    }
    if (withSix) {
        const QString failed = installProjectPackages(
            envPython, desktop.environment, QDir::toNativeSeparators("Z:" WHEELS_DIR "/windows"),
            QDir::toNativeSeparators("Z:" SOURCE_DIR "/tests/project-requirements.txt"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The registered Python's tool, which would run without the environment, lacks six.
        QProcess global;
        global.setProcessEnvironment(desktop.environment);
        global.start(qEnvironmentVariable("WINE_RUN"),
                     {QDir::toNativeSeparators("Z:" + python + "/python.exe"), "-c", "import six"});
        QVERIFY(global.waitForFinished(120000));
        QVERIFY2(global.exitCode() != 0, "the registered Python has six");
    }
    if (start == "pipe") {
        if (ticked)
            wineRun({"reg", "add", shellFolders, "/v", "Desktop", "/t", "REG_EXPAND_SZ", "/d",
                     "%USERPROFILE%\\OneDrive\\Desktop", "/f"});
        marvane.setWorkingDirectory(work);
        marvane.start(qEnvironmentVariable("WINE_RUN"), {windowsExe});
    } else {
        const QString installer =
            qEnvironmentVariable("MARVANE_PACKAGES_DIR") + "/Marvane-0.4-win64.exe";
        QVERIFY2(QFile::exists(installer), qPrintable(installer + ": packaging/make makes it"));
        // As a user without administrator rights installs it: for the current user.
        wineRun({installer, "/S"});
        work = profile + "/Documents/Marvane";
        // The installed program works on drive C:, where the drive-less Linux path of a
        // drop from the Linux file manager lands: the top folder of the case's own (/tmp,
        // or where TMPDIR says) is made on C: the Linux one, once.
        QVERIFY(linkOnC(c, dir.path()));
        marvane.start("wine", {"start", "C:\\users\\" + QFileInfo(profile).fileName() +
                                            "\\AppData\\Roaming\\Microsoft\\Windows\\Start "
                                            "Menu\\Programs\\Marvane\\Marvane.lnk"});
    }
    const QString window = desktop.awaitWindow("^Marvane-0\\.4$", 90000);
    QVERIFY2(!window.isEmpty(),
             qPrintable("the window did not appear\n" + desktop.whyNotShown(marvane, true)));
    const int left = 700, top = 100;
    const QString moved = desktop.moveWineWindow("Marvane-0.4", QPoint(left, top));
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
    // Wine hands the program a drag from Linux as the file's URL: the tool gets the Linux
    // path, which it opens on the current drive.
    QString dragged = desktop.dragFile(dir.filePath(scripts), QPoint(left + 205, top + 100));
    QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
    dragged = desktop.dragFile(dir.filePath("icon"), QPoint(left + 200, top + 280));
    QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
    if (ticked)
        desktop.click(QPoint(left + 28, top + 357)); // 输出到桌面
    desktop.click(QPoint(left + 200, top + 352));    // 打包生成EXE

    const QString built =
        ticked ? profile + "/OneDrive/Desktop/dist/问候 a.exe" : work + "/dist/问候 a.exe";
    if (iconType == "png") {
        // The tool's own word on the icon, then ours.
        const QString failed =
            staysInConsole(window, {"which exists but is not in the correct format",
                                    "marvane: pyinstaller ended with exit status 1; press Enter"});
        desktop.run("wineserver", {"-k"});
        marvane.waitForFinished(30000);
        // The tool leaves a partial executable behind: it sets the icon on the copy of
        // its loader in dist.
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        return;
    }
    if (lacking) {
        // The console stays after the tool, its copy of marvane.exe naming the tool on its
        // command line. The script as the tool got it, on the drive that Wine gives the
        // drop, and the tool's own Python.
        const QString script = dir.filePath(scripts + "/问候 a.py").replace('/', '\\');
        const QString stays = staysInConsole(
            window,
            {"marvane: the executable will stop at its start: it lacks six (imported by ",
             ":" + script + ")", "marvane: the tool ran with ", "python.exe\" -m pip install six",
             "marvane: pyinstaller has ended; press Enter to close this window."});
        const bool made = QFileInfo(built).isFile();
        desktop.run("wineserver", {"-k"});
        marvane.waitForFinished(30000);
        QVERIFY2(stays.isEmpty(), qPrintable(stays));
        QVERIFY2(made, qPrintable(built + " was not built"));
        return;
    }
    QString log;
    const QString failed = windowsBuild(marvane, built, &log);
    undo();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(QFile::exists(work + "/问候 a.spec") && QFileInfo(work + "/build").isDir());
    // The tool writes its log to standard error: handed over, it reaches our pipe.
    if (start == "pipe")
        QVERIFY2(log.contains("completed successfully"), qPrintable(log));

    // A windowed program: the GUI subsystem in its PE header.
    QFile exe(built);
    QVERIFY(exe.open(QIODevice::ReadOnly));
    const QByteArray header = exe.read(4096);
    const quint32 pe = qFromLittleEndian<quint32>(header.constData() + 0x3c);
    QCOMPARE(qFromLittleEndian<quint16>(header.constData() + pe + 0x5c), quint16(2));
    exe.close();
    // Its icon is the dropped one.
    const QString extracted = dir.filePath("extracted.ico");
    desktop.run("wrestool", {"-x", "--type=14", "-o", extracted, built});
    const QImage builtIcon(extracted, "ICO");
    const QImage dropped(icon, "ICO");
    QVERIFY(!builtIcon.isNull());
    QCOMPARE(builtIcon.convertToFormat(QImage::Format_ARGB32),
             dropped.convertToFormat(QImage::Format_ARGB32));

    QFile ran(QFileInfo(built).dir().filePath("ran.txt"));
    const QString notRun = runBuilt(built, ran.fileName());
    QVERIFY2(notRun.isEmpty(), qPrintable(notRun));
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll(), withSix ? QByteArray("packaged and running with six 1.17.0")
                                    : QByteArray("packaged and running"));

    desktop.run("wineserver", {"-k"});
    marvane.waitForFinished(30000);
}

// Drops `path` onto the upper box alone, presses the button, and gives what Marvane said
// after the tool.
static QStringList packed(const QString &path, QString *said)
{
    WinDow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {"no window"};
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(path)});
    if (!dropOnto(window.wenjian, drop))
        return {"no drop"};
    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    *said = errors.stop();
    return said->split('\n').filter(QRegularExpression("^marvane: "));
}

// A script and its own module read files beside them through __file__, as works when
// the script is run: the executable fails at its first run, as Marvane foretells, and
// works once built from the spec with the datas that Marvane named.
void tst_EndToEnd::besideScript()
{
    if (wine())
        QSKIP("the Linux tool; this run drives the Windows build");
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QDir dir(top.path());
    QVERIFY(dir.mkpath("work") && dir.mkpath("项目 a/assets"));
    const QString project = dir.filePath("项目 a");
    QCOMPARE(writeFile(project + "/app.py",
                       "import os\nimport levels\n"
                       "here = os.path.dirname(os.path.abspath(__file__))\n"
                       "with open(os.path.join(here, 'config.json')) as f:\n"
                       "    print(f.read().strip(), levels.player(), 'nothing.txt')\n"),
             QString());
    QCOMPARE(
        writeFile(project + "/levels.py",
                  "from pathlib import Path\n\ndef player():\n"
                  "    return (Path(__file__).parent / 'assets/player.txt').read_text().strip()\n"),
        QString());
    QCOMPARE(writeFile(project + "/config.json", "{\"level\": 1}\n"), QString());
    QCOMPARE(writeFile(project + "/assets/player.txt", "player one\n"), QString());

    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir.filePath("work"));
    QString said;
    const QStringList lines = packed(project + "/app.py", &said);
    QDir::setCurrent(previousDir);
    const QString spec = dir.filePath("work/app.spec");
    const QString datas =
        "('" + project + "/config.json', '.'), ('" + project + "/assets/player.txt', 'assets')";
    QCOMPARE(lines,
             (QStringList{"marvane: the executable will not find " + project +
                              "/config.json, named in " + project + "/app.py at line 4",
                          "marvane: the executable will not find " + project +
                              "/assets/player.txt, named in " + project + "/levels.py at line 4",
                          "marvane: a one-file executable runs from a temporary folder and carries "
                          "only the files it is told of: add " +
                              datas + " to datas=[...] in " + spec + ", then drop " + spec +
                              " onto the upper box to build from it"}));
    const QString built = dir.filePath("work/dist/app");
    QProcess run;
    run.start(built, QStringList());
    QVERIFY(run.waitForFinished(60000));
    QVERIFY(run.exitCode() != 0);
    QVERIFY2(run.readAllStandardError().contains("FileNotFoundError"), qPrintable(built));

    // The road, as a user takes it: the line into the spec, the spec onto the box.
    QFile file(spec);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.contains("datas=[],"));
    text.replace("datas=[],", "datas=[" + datas.toUtf8() + "],");
    QCOMPARE(writeFile(spec, text), QString());
    QDir::setCurrent(dir.filePath("work"));
    const QStringList again = packed(spec, &said);
    QDir::setCurrent(previousDir);
    QVERIFY2(again.isEmpty(), qPrintable(said.right(3000)));
    run.start(built, QStringList());
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.readAllStandardOutput(), QByteArray("{\"level\": 1} player one nothing.txt\n"));
    QCOMPARE(run.exitCode(), 0);
}

// The same road under Wine, with the Windows tool, and the console: a script that reads
// config.json beside it and writes to sys.stdout. Built as Marvane builds it, the
// executable started as Explorer starts it stops at the file; built from the spec with
// the datas line and console=True, it runs to its end.
void tst_EndToEnd::windowsBesideScript()
{
    if (!wine())
        QSKIP("no MARVANE_WINDOWS_EXE: the Windows road runs in its own ctest entry");
    QTemporaryDir caseRoot;
    QVERIFY(caseRoot.isValid());
    const QDir dir(caseRoot.path());
    QVERIFY(dir.mkpath("work") && dir.mkpath("project") && dir.mkpath("road"));
    // The executable writes beside itself how far it came.
    QCOMPARE(writeFile(dir.filePath("project/app.py"),
                       "import os, sys\n"
                       "ran = os.path.join(os.path.dirname(sys.executable), 'ran.txt')\n"
                       "open(ran, 'w').write('started\\n')\n"
                       "here = os.path.dirname(os.path.abspath(__file__))\n"
                       "config = open(os.path.join(here, 'config.json')).read().strip()\n"
                       "sys.stdout.write(config + '\\n')\n"
                       "open(ran, 'a').write(config + '\\n')\n"),
             QString());
    QCOMPARE(writeFile(dir.filePath("project/config.json"), "{\"level\": 1}\n"), QString());
    const QString work = dir.filePath("work");
    const QString built = work + "/dist/app.exe";
    const QString ran = work + "/dist/ran.txt";
    // Marvane started with its output handed over, a file dragged from PCManFM onto the
    // upper box, the button clicked; what it said after the tool.
    const auto pack = [&](const QString &folder, QString *log) -> QString {
        QProcess marvane;
        marvane.setProcessEnvironment(desktop.environment);
        marvane.setWorkingDirectory(work);
        marvane.start(qEnvironmentVariable("WINE_RUN"), {windowsExe});
        const QString window = desktop.awaitWindow("^Marvane-0\\.4$", 90000);
        if (window.isEmpty())
            return "the window did not appear\n" + desktop.whyNotShown(marvane, true);
        const int left = 700, top = 100;
        const QString moved = desktop.moveWineWindow("Marvane-0.4", QPoint(left, top));
        if (!moved.isEmpty())
            return moved;
        const QString dragged = desktop.dragFile(folder, QPoint(left + 205, top + 100));
        if (!dragged.isEmpty())
            return dragged;
        QFile::remove(built);
        desktop.click(QPoint(left + 200, top + 352)); // 打包生成EXE
        const QString failed = windowsBuild(marvane, built, log);
        // Marvane's lines follow the tool's end.
        QTest::qWait(3000);
        *log += QString::fromLocal8Bit(marvane.readAllStandardError());
        desktop.run("wineserver", {"-k"});
        marvane.waitForFinished(30000);
        return failed;
    };
    QString log;
    QString failed = pack(dir.filePath("project"), &log);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // As Windows shows it: on drive Z:, which Wine gives the Linux root.
    const QString spec = "Z:" + QString(work + "/app.spec").replace('/', '\\');
    for (const QString &line :
         {QString("config.json, named in "), QString("app.py at line 5"),
          QString("config.json', '.') to datas=[...] in "),
          QString("marvane: started from Explorer, the executable will stop at "
                  "sys.stdout.write() in "),
          QString("a windowed executable has no console, and sys.stdout is None"),
          QString("set console=True in ")})
        QVERIFY2(log.contains(line), qPrintable(line + " is not in:\n" + log.right(3000)));

    const QString lines = log.split('\n').filter("marvane: ").join('\n');
    if (!lines.contains("set console=True in " + spec + ", then drop"))
        qWarning().noquote() << "Marvane said:\n" + lines;
    QVERIFY(lines.contains("set console=True in " + spec + ", then drop"));

    // As Explorer starts it: it stops at the file, its window of the traceback left open.
    wineRun({"start", "/unix", built});
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(ran); }, 60000),
             "the executable did not start");
    QTest::qWait(5000);
    QFile first(ran);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll().replace('\r', ""), QByteArray("started\n"));
    first.close();
    desktop.run("wineserver", {"-k"});

    // The road: the datas line and console=True in the spec, the spec dropped alone.
    QFile file(work + "/app.spec");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const int at = log.indexOf("add (");
    const int end = log.indexOf(" to datas=[...]", at);
    QVERIFY(at >= 0 && end > at);
    const QByteArray datas = log.mid(at + 4, end - at - 4).toUtf8();
    QVERIFY(text.contains("datas=[],") && text.contains("console=False,"));
    text.replace("datas=[],", "datas=[" + datas + "],").replace("console=False,", "console=True,");
    QCOMPARE(writeFile(dir.filePath("road/app.spec"), text), QString());
    QFile::remove(ran);
    log.clear();
    failed = pack(dir.filePath("road"), &log);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(!log.contains("marvane: "), qPrintable(log.right(3000)));
    const QString notRun = runBuilt(built, ran);
    QVERIFY2(notRun.isEmpty(), qPrintable(notRun));
    QFile second(ran);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll().replace('\r', ""), QByteArray("started\n{\"level\": 1}\n"));
    desktop.run("wineserver", {"-k"});
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
