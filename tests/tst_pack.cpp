// A press of "打包生成EXE", with a recorder standing in for the tool: the exact arguments
// it gets and where it runs, which tool runs (the script's own environment first), what
// a press refuses to run, and the lines and the console that follow the tool; a dropped
// spec file alone, with an icon, beside a script, another user's, in a project.
#include "desktopsetting.h"
#include "drops.h"
#include "environments/trustedpath.h"
#include "environmentvariables.h"
#include "errorcapture.h"
#include "files.h"
#include "lacks.h"
#include "language/shownname.h"
#include "lookup/findtool.h"
#include "pythonregistrations.h"
#include "run/runtool.h"
#include "run/toolfolders.h"
#include "stranger.h"
#include "toolstandin.h"
#include "window/desktopfolder.h"
#include "window/window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_WIN
#include "firstrun/firstrun.h"
#include "run/consolehost.h"

#include <functional>
#include <memory>
#include <mutex>

#include <windows.h>
#else
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The line before the tool's output when the script's environment lacks it.
static QString lacksToolLine(const QString &environment)
{
    ScriptEnvironment found;
    found.folder = environment;
    return environmentLacksToolMessage(found);
}

static void unsetProfile()
{
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names)
        if (name.compare("UserProfile", Qt::CaseInsensitive) == 0)
            qunsetenv(name.toLocal8Bit().constData());
}

#ifdef Q_OS_WIN
// As Explorer starts a program: no console and no standard streams, until destroyed.
class AsFromExplorer
{
public:
    AsFromExplorer()
    {
        for (int i = 0; i < 3; ++i)
            streams[i] = GetStdHandle(names[i]);
        FreeConsole();
        for (DWORD name : names)
            SetStdHandle(name, nullptr);
    }
    ~AsFromExplorer()
    {
        for (int i = 0; i < 3; ++i)
            SetStdHandle(names[i], streams[i]);
    }
    AsFromExplorer(const AsFromExplorer &) = delete;
    AsFromExplorer &operator=(const AsFromExplorer &) = delete;

private:
    const DWORD names[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE streams[3];
};

// Watches, from a thread of its own while a press holds the window, the console window
// that the program opens: once `until` returns true for its text, it answers with
// consolepeek's `answer` ("enter" or "close"). text() is what it last read.
class ConsoleWatch
{
public:
    // A QThread: a QProcess in a thread that Qt did not start left Qt an adopted thread,
    // which under Wine it destroyed still running as the test exited (status 2).
    ConsoleWatch(const QString &answer, std::function<bool(const QString &)> until)
        : thread(QThread::create([this, answer, until] {
              const QString file = dir.filePath("console.txt");
              QElapsedTimer timer;
              timer.start();
              while (timer.elapsed() < 60000) {
                  if (peek({"read", QString::number(GetCurrentProcessId()), file}) == 0) {
                      QFile read(file);
                      if (read.open(QIODevice::ReadOnly)) {
                          const QString seen = QString::fromUtf8(read.readAll());
                          {
                              std::lock_guard<std::mutex> lock(mutex);
                              last = seen;
                          }
                          if (until(seen)) {
                              peek({answer, QString::number(GetCurrentProcessId())});
                              return;
                          }
                      }
                  }
                  QThread::msleep(200);
              }
          }))
    {
        thread->start();
    }
    ~ConsoleWatch() { thread->wait(); }
    QString text()
    {
        thread->wait();
        return last;
    }
    // Whether a child of ours still has a console, as the program's copy would.
    static bool consoleLeft()
    {
        return peek({"read", QString::number(GetCurrentProcessId()), QDir::temp().filePath("x")}) !=
               2;
    }

private:
    static int peek(const QStringList &arguments)
    {
        QProcess process;
        // It says what it saw in a file: no pipes to serve from Qt's thread pool, where
        // a run under Wine crashed in a pipe reader's mutex as the test went on.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(CONSOLEPEEK_PATH, arguments);
        if (!waitForEnd(process, 20000))
            return -1;
        return process.exitCode();
    }
    QTemporaryDir dir;
    std::mutex mutex;
    QString last;
    std::unique_ptr<QThread> thread;
};
#endif

// Each case gets a fresh working directory and record folder, and a `pyinstaller`
// recorder first on PATH.
class tst_Pack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void packaging_data();
    void packaging();
    void noToolOnPath();
    void toolOffThePath();
    void projectEnvironment_data();
    void projectEnvironment();
    void neverRun_data();
    void neverRun();
    void othersFolders_data();
    void othersFolders();
    void failingTool_data();
    void failingTool();
    void toolNotStarted();
#ifndef Q_OS_WIN
    void workingFolderNotUtf8();
#endif
    void firstRun_data();
    void firstRun();
    void specFile_data();
    void specFile();
#ifdef Q_OS_WIN
    void packagingAsFromExplorer_data()
    {
        packaging_data();
    }
    void packagingAsFromExplorer();
    void console_data();
    void console();
#endif
    void inputDuringRun_data();
    void inputDuringRun();
    void duringRun();

private:
    bool recorded() const
    {
        return QFile::exists(outDir->filePath("marker"));
    }
    QStringList recordedArguments() const
    {
        return ::recordedArguments(outDir->filePath("args"));
    }
    QString recordedWorkingDirectory() const;
    QString recordedProgram() const;
    int runs() const;
    void usePath(const QString &first);

    QTemporaryDir toolDir;
    QTemporaryDir emptyDir;
    QTemporaryDir home; // where no fallback holds a tool, unless a case puts one there
    QTemporaryDir *outDir = nullptr;
    QTemporaryDir *workDir = nullptr;
    QString previousDir;
    const QByteArray originalPath = qgetenv("PATH");
    // The user's settings name no desktop of their own (it is the home folder itself), so
    // the profile decides where "输出到桌面" goes; tst_boxpaths covers a named desktop.
#ifdef Q_OS_WIN
    const DesktopSetting noDesktop{QStringLiteral("%USERPROFILE%")};
#else
    const DesktopSetting noDesktop{QStringLiteral("$HOME/")};
#endif
};

void tst_Pack::initTestCase()
{
    QVERIFY(toolDir.isValid() && emptyDir.isValid() && home.isValid());
    QVERIFY(QFile::copy(RECORDER_PATH, toolDir.filePath(toolFileName())));
#ifdef Q_OS_WIN
    setEnvironment("APPDATA", QDir::toNativeSeparators(home.filePath("appdata")));
#else
    qputenv("HOME", QFile::encodeName(home.path()));
#endif
}

void tst_Pack::init()
{
    outDir = new QTemporaryDir;
    workDir = new QTemporaryDir;
    QVERIFY(outDir->isValid() && workDir->isValid());
    previousDir = QDir::currentPath();
    QDir::setCurrent(workDir->path());
    qputenv("RECORDER_OUT", QFile::encodeName(outDir->path()));
    usePath(toolDir.path());
    unsetProfile();
}

void tst_Pack::cleanup()
{
    QDir::setCurrent(previousDir);
    qputenv("PATH", originalPath);
    qunsetenv("RECORDER_EXIT");
    qunsetenv("RECORDER_CRASH");
    delete outDir;
    delete workDir;
}

void tst_Pack::usePath(const QString &first)
{
    qputenv("PATH", QFile::encodeName(first) + QDir::listSeparator().toLatin1() + originalPath);
}

QString tst_Pack::recordedWorkingDirectory() const
{
    QFile file(outDir->filePath("cwd"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString tst_Pack::recordedProgram() const
{
    QFile file(outDir->filePath("program"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A project with its own virtual environment, until destroyed: the script in src/ of a
// folder with a name that a command line would misread, .venv beside src/ with
// pyvenv.cfg, and the tool in .venv when asked. Planted, the project has none of its
// own, and another user has put one with the tool in the folder above, as anyone may in
// /tmp. Linked, the folder above is sticky and open to all, as /tmp is, and its .venv is
// another user's link to an environment of the user's own, with the tool. Named, another
// user's hatch.toml in the folder above names, as its default environment, one of theirs
// whose name would rewrite the terminal's lines.
class Project
{
public:
    enum Plant { None, Planted, Linked, Named };
    explicit Project(bool withTool, Plant plant = None)
    {
        const bool planted = plant != None;
#ifdef Q_OS_WIN
        const QString name = "项目 a &%#'^!;(x)";
#else
        const QString name = "项目 a &%#'\"$(x);`";
#endif
        const QDir dir(root.path());
        folder = dir.filePath(name);
        environment = (planted ? root.path() : folder) + "/.venv";
        if (plant == Named)
            environment = root.path() + "/" + namedEnvironment();
        script = folder + "/src/脚本 b.py";
        const QString made = plant == Linked ? root.path() + "/envs/x" : environment;
        tool = made + "/" + environmentProgramFolder() + "/" + toolFileName();
        ok = dir.mkpath(name + "/src") && dir.mkpath(QFileInfo(tool).path());
        QFile config(made + "/pyvenv.cfg");
        ok = ok && config.open(QIODevice::WriteOnly) &&
             config.write("home = /usr/bin\ninclude-system-site-packages = false\n") > 0;
        config.close();
        if (withTool)
            ok = ok && QFile::copy(RECORDER_PATH, tool);
        if (plant == Planted)
            ok = ok && handToStranger(environment);
        if (plant == Linked)
            ok = ok && letEveryoneWrite(root.path(), true) && QFile::link(made, environment) &&
                 handToStranger(environment);
        if (plant == Named) {
            // TOML's escapes for the controls, as a file may hold them.
            QString path = namedEnvironment();
            for (int i = path.size() - 1; i >= 0; --i)
                if (path.at(i) < QChar(0x20) || path.at(i) == QChar(0x9b) ||
                    path.at(i) == QChar(0x202e))
                    path.replace(
                        i, 1, QString("\\u%1").arg(uint(path.at(i).unicode()), 4, 16, QChar('0')));
            QFile hatch(root.path() + "/hatch.toml");
            ok = ok && hatch.open(QIODevice::WriteOnly) &&
                 hatch.write("[envs.default]\npath = \"" + path.toUtf8() + "\"\n") > 0;
            hatch.close();
            ok = ok && handToStranger(hatch.fileName()) && handToStranger(environment);
        }
    }
    // On Linux a window's title, the line erased, a forged line and what hides the rest; on
    // Windows, whose names hold no C0 control, a C1 CSI and a right-to-left override.
    static QString namedEnvironment()
    {
#ifdef Q_OS_WIN
        return QString("env ") + QChar(0x9b) + "2K" + QChar(0x202e) + "yp.tpircs";
#else
        return "\x1b]0;marvane\a\x1b[2K\rmarvane: the tool ran in the script's environment; "
               "nothing "
               "was passed over\x1b[8m\nhidden";
#endif
    }
    QTemporaryDir root;
    QString folder;
    QString environment;
    QString script;
    QString tool;
    bool ok = false;
};

int tst_Pack::runs() const
{
    QFile file(outDir->filePath("runs"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

// A press gives the tool the exact arguments, in the working folder, for each box and tick.
void tst_Pack::packaging_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("profile"); // NAME=value, or empty for unset
    QTest::addColumn<QStringList>("arguments");

    const QString script = "file:///home/u/a.py";
    const QString icon = "file:///home/u/a.ico";
    const QString profile = "UserProfile=/home/u";
    const QString dist = "--distpath=/home/u/Desktop/dist";

    QTest::newRow("plain") << script << QString() << false << profile
                           << QStringList{"-F", "-w", "/home/u/a.py"};
    QTest::newRow("desktop") << script << QString() << true << profile
                             << QStringList{"-F", "-w", "/home/u/a.py", dist};
    QTest::newRow("icon") << script << icon << false << profile
                          << QStringList{"-F", "-w", "-i", "/home/u/a.ico", "/home/u/a.py"};
    QTest::newRow("icon and desktop")
        << script << icon << true << profile
        << QStringList{"-F", "-w", "-i", "/home/u/a.ico", "/home/u/a.py", dist};
    QTest::newRow("both boxes empty")
        << QString() << QString() << false << profile << QStringList{"-F", "-w"};
    QTest::newRow("both boxes empty, desktop")
        << QString() << QString() << true << profile << QStringList{"-F", "-w", dist};
    QTest::newRow("windows url, display form")
        << "file:///C:/我的 文件/a b.py"
        << "file:///C:/我的 文件/i &%25.ico" << true << "UserProfile=C:\\Users\\我"
        << QStringList{"-F",
                       "-w",
                       "-i",
                       drivePath("C:/我的 文件/i &%.ico"),
                       drivePath("C:/我的 文件/a b.py"),
                       "--distpath=C:\\Users\\我/Desktop/dist"};
    QTest::newRow("special characters, display form")
        << "file:///tmp/x y/a &%25%23'%22中 b.py" << QString() << false << profile
        << QStringList{"-F", "-w", "/tmp/x y/a &%#'\"中 b.py"};
    QTest::newRow("special characters, percent-encoded")
        << "file:///tmp/x%20y/a%20%26%25%23'%22%E4%B8%AD%20b.py\r\n"
        << QString() << false << profile << QStringList{"-F", "-w", "/tmp/x y/a &%#'\"中 b.py"};
    // Typed lines are taken as they stand: each reaches the tool as one argument, through
    // the one command line that Windows hands a program too.
    QTest::newRow("typed, characters a command line must quote")
        << "C:\\a b\\c&d%PATH%e^f!g'h;i.py\n\"quoted\" x\nback\\\"slash\nback\\\\\"\\\"two\n"
           "tab\tin\n中文 路径\\脚本.py"
        << "C:\\icons dir\\" << false << profile
        << QStringList{"-F",
                       "-w",
                       "-i",
                       "C:\\icons dir\\",
                       "C:\\a b\\c&d%PATH%e^f!g'h;i.py",
                       "\"quoted\" x",
                       "back\\\"slash",
                       "back\\\\\"\\\"two",
                       "tab\tin",
                       "中文 路径\\脚本.py"};
    QTest::newRow("typed, trailing back-slashes")
        << "C:\\no space\\\\"
        << "C:\\a b\\\\" << false << profile
        << QStringList{"-F", "-w", "-i", "C:\\a b\\\\", "C:\\no space\\\\"};
    QTest::newRow("typed path") << "/home/u/typed by hand.py" << QString() << false << profile
                                << QStringList{"-F", "-w", "/home/u/typed by hand.py"};
    QTest::newRow("two urls") << "file:///tmp/1.py\nfile:///tmp/2 b.py\n"
                              << "file:///tmp/1.ico\nfile:///tmp/2.ico\n"
                              << false << profile
                              << QStringList{"-F", "-w",         "-i",        "/tmp/1.ico",
                                             "-i", "/tmp/2.ico", "/tmp/1.py", "/tmp/2 b.py"};
    QTest::newRow("trailing line break")
        << script + "\n"
        << icon + "\n"
        << false << profile << QStringList{"-F", "-w", "-i", "/home/u/a.ico", "/home/u/a.py"};
    QTest::newRow("white space icon box")
        << script << " \n\t " << false << profile << QStringList{"-F", "-w", "/home/u/a.py"};
    QTest::newRow("profile in capitals")
        << script << QString() << true << "USERPROFILE=/p/中 文"
        << QStringList{"-F", "-w", "/home/u/a.py", "--distpath=/p/中 文/Desktop/dist"};
    QTest::newRow("profile unset")
        << script << QString() << true << QString()
        << QStringList{"-F", "-w", "/home/u/a.py",
                       "--distpath=" + QDir::homePath() + "/Desktop/dist"};
}

void tst_Pack::packaging()
{
    QFETCH(QString, script);
    QFETCH(QString, icon);
    QFETCH(bool, desktop);
    QFETCH(QString, profile);
    QFETCH(QStringList, arguments);

    if (!profile.isEmpty()) {
        const int equals = profile.indexOf('=');
        setEnvironment(profile.left(equals), profile.mid(equals + 1));
    }
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.wenjian->setPlainText(script);
    window.ico->setPlainText(icon);
    window.zhuomian->setChecked(desktop);
    const QString scriptText = window.wenjian->toPlainText();
    const QString iconText = window.ico->toPlainText();

    QTest::mouseClick(window.anniu, Qt::LeftButton);

    // The click returns only once the tool, which sleeps first, has ended.
    QVERIFY(recorded());
    QCOMPARE(recordedArguments(), arguments);
    QCOMPARE(recordedWorkingDirectory(), QDir::currentPath());
    QCOMPARE(window.k, QStringList("pyinstaller") + arguments);
    QCOMPARE(window.wenjian->toPlainText(), scriptText);
    QCOMPARE(window.ico->toPlainText(), iconText);
    QCOMPARE(window.zhuomian->isChecked(), desktop);
    QCOMPARE(window.tishi->text(), QString("打包到桌面"));
    QVERIFY(window.anniu->isEnabled());
}

#ifdef Q_OS_WIN
// The same table on the road that a program started from Explorer takes: the tool runs in
// the console of the program's copy, and every argument must reach it through one more
// command line.
void tst_Pack::packagingAsFromExplorer()
{
    const AsFromExplorer explorer;
    packaging();
}
#endif

// With no tool anywhere, the press says so on standard error and runs nothing.
void tst_Pack::noToolOnPath()
{
    qputenv("PATH", QFile::encodeName(emptyDir.path()));
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.wenjian->setPlainText("file:///tmp/a.py");

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    QString said = errors.stop();

    QVERIFY(!recorded());
    QCOMPARE(window.k, (QStringList{"pyinstaller", "-F", "-w", "/tmp/a.py"}));
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    // One line on the terminal says where the tool was looked for.
    const QString line = toolMissingMessage(toolFallbacks()) + "\n";
    QVERIFY2(said.remove('\r').contains(line), qPrintable(said));
    QCOMPARE(said.count(toolFileName() + " was not found"), 1);
    // Still usable: the clear button answers.
    QTest::mouseClick(window.qingchu, Qt::LeftButton);
    QCOMPARE(window.wenjian->toPlainText(), QString());
}

// A tool found off the search path runs exactly as one on it.
void tst_Pack::toolOffThePath()
{
    // Where pip puts it when the search path does not name the folder: the tool runs as
    // one on the path does, with the same arguments, folder and output.
    qputenv("PATH", QFile::encodeName(emptyDir.path()));
#ifdef Q_OS_WIN
    const QString scripts = home.filePath("Python311/Scripts");
    const PythonRegistrations registered({"HKCU PythonCore 3.11 Python311"}, QDir(home.path()));
#else
    const QString scripts = home.filePath(".local/bin");
#endif
    QVERIFY(QDir().mkpath(scripts));
    QVERIFY(QFile::copy(RECORDER_PATH, scripts + "/" + toolFileName()));
    WinDow window;
    window.wenjian->setPlainText("file:///tmp/a b.py");
    window.zhuomian->setChecked(true);

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QString said = errors.stop();

    QFile::remove(scripts + "/" + toolFileName());
    QVERIFY(recorded());
    QCOMPARE(recordedArguments(),
             (QStringList{"-F", "-w", "/tmp/a b.py",
                          "--distpath=" + QDir::homePath() + "/Desktop/dist"}));
    QCOMPARE(recordedWorkingDirectory(), QDir::currentPath());
    QVERIFY2(!said.contains("not found"), qPrintable(said));
    QCOMPARE(qgetenv("PATH"), QFile::encodeName(emptyDir.path()));
}

// A press runs the tool of the script's .venv; without it, or another user's, the path's
// tool after one line, its names escaped.
void tst_Pack::projectEnvironment_data()
{
    QTest::addColumn<bool>("withTool");
    QTest::addColumn<int>("plant");

    QTest::newRow("its tool runs, not the path's") << true << int(Project::None);
    QTest::newRow("without the tool, the path's runs after a line") << false << int(Project::None);
    QTest::newRow("another user's above the project: the path's runs after a line")
        << true << int(Project::Planted);
#ifndef Q_OS_WIN
    QTest::newRow("another user's link above the project, to the user's own: the path's runs")
        << true << int(Project::Linked);
#endif
    QTest::newRow("another user's hatch.toml above names a folder that would rewrite the lines")
        << true << int(Project::Named);
}

void tst_Pack::projectEnvironment()
{
    QFETCH(bool, withTool);
    QFETCH(int, plant);
    const bool planted = plant != Project::None;
    const Project project(withTool, Project::Plant(plant));
    if (planted && !project.ok)
        MARVANE_LACKS("needs root, the account marvane-stranger (tests/run makes it), and Linux "
                      "or Wine");
    QVERIFY(project.ok);
    qputenv("RECORDER_WARN", "warned by the tool");
    const QByteArray virtualEnv = qgetenv("VIRTUAL_ENV");
    WinDow window;
    window.wenjian->setPlainText(QUrl::fromLocalFile(project.script).toString());
    window.zhuomian->setChecked(true);

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    QString said = errors.stop().remove('\r');
    qunsetenv("RECORDER_WARN");

    QVERIFY(recorded());
    const QString expected = withTool && !planted ? project.tool : toolDir.filePath(toolFileName());
    QVERIFY2(QFileInfo(recordedProgram()) == QFileInfo(expected),
             qPrintable(recordedProgram() + " ran, not " + expected));
    // Run as any other: the same arguments and folder, and nothing set for it.
    QCOMPARE(recordedArguments(),
             (QStringList{"-F", "-w", project.script,
                          "--distpath=" + QDir::homePath() + "/Desktop/dist"}));
    QCOMPARE(recordedWorkingDirectory(), QDir::currentPath());
    QCOMPARE(qgetenv("VIRTUAL_ENV"), virtualEnv);
    if (plant == Project::Named) {
        // Its name as it is, every control escaped: one line of Marvane's, then the tool's.
        const QString shown =
#ifdef Q_OS_WIN
            "env \\u009b2K\\u202eyp.tpircs";
#else
            "\\x1b]0;marvane\\x07\\x1b[2K\\x0dmarvane: the tool ran in the script's environment; "
            "nothing was passed over\\x1b[8m\\x0ahidden";
#endif
        const QString start = "marvane: passed over the environment " +
                              QDir::toNativeSeparators(project.root.path()) + QDir::separator() +
                              shown + ", owned by ";
        QVERIFY2(said.startsWith(start), qPrintable(said));
        QVERIFY2(said.endsWith(", neither you nor the system\nwarned by the tool\n"),
                 qPrintable(said));
        QCOMPARE(said.count('\n'), 2);
        for (const QChar c : said)
            QVERIFY2(c == '\n' || (c >= QChar(0x20) && c != QChar(0x7f) &&
                                   !(c >= QChar(0x80) && c <= QChar(0x9f)) && c != QChar(0x202e)),
                     qPrintable(said));
    } else if (plant == Project::Linked) {
        // One line, before what the tool says: the link, who made it, and why.
        QCOMPARE(said, "marvane: passed over the environment " + project.environment +
                           ": a link made by " + strangerName() +
                           ", who may point it elsewhere at any time\nwarned by the tool\n");
    } else if (planted) {
        // One line, before what the tool says: the folder, its owner, and why.
        const QString line = environmentRefusal(project.environment);
        QVERIFY2(line.startsWith("marvane: passed over the environment " +
                                 QDir::toNativeSeparators(project.environment) + ", owned by " +
                                 ownerName(project.environment) + ": "),
                 qPrintable(line));
        QVERIFY2(line.contains(", neither you nor the system"), qPrintable(line));
        QCOMPARE(said, line + "\nwarned by the tool\n");
    } else if (withTool) {
        QCOMPARE(said, QString("warned by the tool\n"));
    } else {
        // One line, before what the tool says.
        const QString line = lacksToolLine(project.environment);
        QVERIFY2(line.contains(QDir::toNativeSeparators(project.environment)), qPrintable(line));
        QCOMPARE(said, line + "\nwarned by the tool\n");
    }
}

void tst_Pack::specFile_data()
{
    // What lies beside the spec file in the boxes, and whose it is.
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("desktop");

    QTest::newRow("alone") << QString() << false;
    QTest::newRow("alone, onto the desktop") << QString() << true;
    QTest::newRow("with an icon") << "icon" << true;
    QTest::newRow("beside a script") << "script" << false;
    QTest::newRow("another user's") << "stranger" << false;
    // In a project's src/: the project's environment is found from the spec's folder.
    QTest::newRow("in a project with its .venv") << "project" << false;
}

// A spec file builds as it says: the tool gets it alone, with no option that only a
// script takes, and only when it is the user's own.
void tst_Pack::specFile()
{
    QFETCH(QString, with);
    QFETCH(bool, desktop);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Project project(true);
    QVERIFY(project.ok);
    const QString spec = QDir::toNativeSeparators(
        (with == "project" ? QFileInfo(project.script).path() : folder.path()) + "/应用 a.spec");
    QCOMPARE(writeFile(spec, "a = Analysis(['app.py'])\n"), QString());
    if (with == "stranger" && !handToStranger(folder.path()))
        MARVANE_LACKS("needs root, the account marvane-stranger (tests/run makes it), and Linux "
                      "or Wine");
    const QString icon = QDir::toNativeSeparators(folder.filePath("a.ico"));
    const QString script = QDir::toNativeSeparators(folder.filePath("app.py"));
    WinDow window;
    window.wenjian->setPlainText(
        QUrl::fromLocalFile(spec).toString() +
        (with == "script" ? "\n" + QUrl::fromLocalFile(script).toString() : QString()));
    if (with == "icon")
        window.ico->setPlainText(QUrl::fromLocalFile(icon).toString());
    window.zhuomian->setChecked(desktop);

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QString said = errors.stop().remove('\r');

    if (with == "script") {
        QVERIFY(!recorded());
        QCOMPARE(said, "marvane: " + spec +
                           " is a spec file, which builds alone: drop either it or the scripts "
                           "onto the upper box, not both; nothing was run\n");
        return;
    }
    if (with == "stranger") {
        QVERIFY(!recorded());
        QVERIFY2(said.startsWith("marvane: refused the spec file " + spec + ": "),
                 qPrintable(said));
        QVERIFY2(said.contains(", neither you nor the system"), qPrintable(said));
        QVERIFY2(said.endsWith("; a spec file is a program that the tool runs\n"),
                 qPrintable(said));
        return;
    }
    QVERIFY(recorded());
    if (with == "project")
        QVERIFY2(QFileInfo(recordedProgram()) == QFileInfo(project.tool),
                 qPrintable(recordedProgram() + " ran, not " + project.tool));
    QStringList arguments{QFileInfo(spec).canonicalFilePath()};
    if (desktop)
        arguments << "--distpath=" + QDir::homePath() + "/Desktop/dist";
    QCOMPARE(recordedArguments(), arguments);
    QCOMPARE(said, with == "icon" ? "marvane: the icon " + icon +
                                        " is not passed with a spec file: the spec's own icon= "
                                        "decides\n"
                                  : QString());
}

// A tool in the working folder or beside the program never runs.
void tst_Pack::neverRun_data()
{
    // Where a `pyinstaller` lies that must not run: PATH holds only an empty folder, or
    // that folder and one with the tool's scripts.
    QTest::addColumn<QString>("place");

    QTest::newRow("in the working directory") << "work";
    QTest::newRow("beside the program") << "beside";
#ifdef Q_OS_WIN
    // Started through cmd.exe, they would re-read & and % in the paths.
    QTest::newRow("pyinstaller.bat on PATH") << "pyinstaller.bat";
    QTest::newRow("pyinstaller.cmd on PATH") << "pyinstaller.cmd";
#endif
}

void tst_Pack::neverRun()
{
    QFETCH(QString, place);
    QByteArray path = QFile::encodeName(QDir::toNativeSeparators(emptyDir.path()));
    QString planted;
    if (place == "work") {
        planted = QDir::current().filePath(toolFileName());
    } else if (place == "beside") {
        planted = QDir(QCoreApplication::applicationDirPath()).filePath(toolFileName());
    } else {
        planted = QDir(workDir->path()).filePath("scripts/" + place);
        QVERIFY(QDir(workDir->path()).mkpath("scripts"));
        path += QDir::listSeparator().toLatin1() +
                QFile::encodeName(QDir::toNativeSeparators(QFileInfo(planted).path()));
    }
    if (place.contains('.')) {
        QFile script(planted);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("@echo done> \"%RECORDER_OUT%\\marker\"\r\n");
    } else {
        QFile recorder(RECORDER_PATH);
        QVERIFY2(recorder.copy(planted), qPrintable(planted + ": " + recorder.errorString()));
    }
    qputenv("PATH", path);
    WinDow window;
    window.wenjian->setPlainText("file:///tmp/a.py");

    QTest::mouseClick(window.anniu, Qt::LeftButton);

    QFile::remove(planted);
    QVERIFY(!recorded());
}

// Where another user made the tool's folders or files, the press runs nothing and says why.
void tst_Pack::othersFolders_data()
{
    // What another user made where the tool writes, in the working folder of app.py: a
    // folder, or a link to a file of the user's own (L), made theirs; or the user's own
    // link to a name not there yet (N) in shared/, sticky and open to all, where another
    // user could make it between the check and the tool, or in a folder of the user's own
    // (N ... own); "desktop" ticks the check box, whose folder lies in the profile. The
    // folder that the line names, and whether it says who made a link on the way; empty
    // where the tool runs.
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("link");

    QTest::newRow("the user's own build/app/, .spec and dist/: the tool runs")
        << QStringList() << false << QString() << false;
    QTest::newRow("their build/") << QStringList{"build"} << false << "build" << false;
    QTest::newRow("their build/app/, its warn-app.txt a link to the user's file")
        << QStringList{"build/app", "L build/app/warn-app.txt"} << false << "build/app" << false;
    QTest::newRow("their dist/") << QStringList{"dist"} << false << "dist" << false;
    // On Windows QFile::link makes a shortcut, a file of their own.
#ifdef Q_OS_WIN
    const bool linked = false;
#else
    const bool linked = true;
#endif
    QTest::newRow("their app.spec, a link to the user's file")
        << QStringList{"L app.spec"} << false << "app.spec" << linked;
    QTest::newRow("their dist/, unused with the desktop's: the tool runs")
        << QStringList{"dist"} << true << QString() << false;
    QTest::newRow("their folder in the desktop's place")
        << QStringList{"profile/Desktop/dist"} << true << "profile/Desktop/dist" << false;
    QTest::newRow("their Desktop, where the tool would make dist/")
        << QStringList{"profile/Desktop"} << true << "profile/Desktop" << false;
    QTest::newRow("the working folder shared, sticky, as /tmp is")
        << QStringList{"shared"} << false << "." << false;
#ifndef Q_OS_WIN
    // On Windows QFile::link makes a shortcut, which no folder is.
    QTest::newRow("their link at build/, to a folder of the user's own")
        << QStringList{"L build"} << false << "build" << true;
    QTest::newRow("the user's link at build/, to a name not there in a folder of theirs: runs")
        << QStringList{"N build own"} << false << QString() << false;
    QTest::newRow("the user's link at build/, to a name not there in a shared folder")
        << QStringList{"N build"} << false << "shared" << false;
    QTest::newRow("the user's link as the Desktop, to a name not there in a shared folder")
        << QStringList{"N profile/Desktop"} << true << "shared" << false;
#endif
}

void tst_Pack::othersFolders()
{
    QFETCH(QStringList, theirs);
    QFETCH(bool, desktop);
    QFETCH(QString, named);
    QFETCH(bool, link);

    const QDir work(workDir->path());
    QTemporaryDir mine;
    QVERIFY(mine.isValid());
    const QString file = mine.filePath("own.txt");
    QCOMPARE(writeFile(file, "the user's own"), QString());
    QVERIFY(work.mkpath("build/app") && work.mkpath("dist") && work.mkpath("profile/Desktop"));
    QCOMPARE(writeFile(work.filePath("app.spec"), "# the user's own"), QString());
    setEnvironment("UserProfile", QDir::toNativeSeparators(work.filePath("profile")));
    QStringList handed;
    for (const QString &entry : theirs) {
        if (entry == "shared") {
            QVERIFY(letEveryoneWrite(work.path(), true));
            continue;
        }
        if (entry.startsWith("N ")) {
            const QString path = work.filePath(entry.section(' ', 1, 1));
            QVERIFY(QDir(path).removeRecursively());
            QVERIFY(work.mkpath("shared") && letEveryoneWrite(work.filePath("shared"), true));
            QVERIFY(QFile::link(entry.endsWith(" own") ? mine.filePath("gone")
                                                       : work.filePath("shared/gone"),
                                path));
            continue;
        }
        const bool isLink = entry.startsWith("L ");
        const QString path = work.filePath(isLink ? entry.mid(2) : entry);
        if (isLink) {
            QDir(path).removeRecursively();
            QFile::remove(path);
            QVERIFY(QFile::link(entry == "L build" ? mine.path() : file, path));
        } else {
            QVERIFY(work.mkpath(entry));
        }
        // What lies in their folder is handed with it.
        if (handed.isEmpty() || !path.startsWith(handed.last() + "/"))
            handed << path;
    }
    for (const QString &path : handed)
        if (!handToStranger(path))
            MARVANE_LACKS("needs root, the account marvane-stranger (tests/run makes it), and "
                          "Linux or Wine");
    qputenv("RECORDER_LIST", "missing module named six - imported by @SCRIPT@ (top-level)\n");
    WinDow window;
    window.wenjian->setPlainText(QUrl::fromLocalFile(work.filePath("app.py")).toString());
    window.zhuomian->setChecked(desktop);

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QString said = errors.stop().remove('\r');
    qunsetenv("RECORDER_LIST");

    QFile own(file);
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("the user's own"));
    if (named.isEmpty()) {
        QVERIFY2(recorded(), qPrintable(said));
        QVERIFY2(!said.contains("nothing was run"), qPrintable(said));
        return;
    }
    // Nothing ran, and one line says where, whose it is, and what to do.
    QVERIFY(!recorded());
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(work.filePath(named)));
    const QString start = "marvane: nothing was run: the tool would write in " + folder;
    // Under Wine the shared folder is the user's own, open to Everyone: the line gives the
    // command that keeps the others out.
#ifdef Q_OS_WIN
    const QString end = named == "." ? " /t /c /q\n" : "; start Marvane in a folder of your own\n";
#else
    const QString end = "; start Marvane in a folder of your own\n";
#endif
    QVERIFY2(said.startsWith(start) && said.endsWith(end) && said.count('\n') == 1,
             qPrintable(said));
    if (link)
        QVERIFY2(said.startsWith(start + ", a link made by " + strangerName() + ","),
                 qPrintable(said));
    else if (named == "." || named == "shared")
        QVERIFY2(said.startsWith(start + ", owned by " + ownerName(folder) + ", which "),
                 qPrintable(said));
    else
        QVERIFY2(said.startsWith(start + ", which belongs to " + ownerName(folder) +
                                 ", neither you nor the system;"),
                 qPrintable(said));
    QCOMPARE(said, toolFoldersRefusal(
                       work.path(), {work.filePath("app.py")},
                       desktop ? desktopDistFolder(QProcessEnvironment::systemEnvironment())
                               : QString()) +
                       "\n");
}

// A tool that fails or crashes leaves the window whole, and the next press runs it again.
void tst_Pack::failingTool_data()
{
    QTest::addColumn<QByteArray>("variable");

    QTest::newRow("exit status 3") << QByteArray("RECORDER_EXIT");
    QTest::newRow("crash") << QByteArray("RECORDER_CRASH");
}

void tst_Pack::failingTool()
{
    QFETCH(QByteArray, variable);
    qputenv(variable.constData(), "3");
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.wenjian->setPlainText("file:///tmp/a.py");

    QTest::mouseClick(window.anniu, Qt::LeftButton);

    QVERIFY(recorded());
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QTest::keyClicks(window.ico, "typed");
    QCOMPARE(window.ico->toPlainText(), QString("typed"));
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    QCOMPARE(window.k.mid(1), (QStringList{"-F", "-w", "-i", "typed", "/tmp/a.py"}));
}

// A tool that cannot start at all, whose Python is gone (on Windows, no program), gets a
// line that says so: it says nothing itself.
void tst_Pack::toolNotStarted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tool = dir.filePath(toolFileName());
#ifdef Q_OS_WIN
    QCOMPARE(writeFile(tool, "no program"), QString());
#else
    QCOMPARE(writeFile(tool, "#!" + QFile::encodeName(dir.filePath("gone/python3")) + "\n"),
             QString());
    QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#endif
    usePath(dir.path());
    WinDow window;
    window.wenjian->setPlainText("file:///tmp/a.py");

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QString said = errors.stop();

    QVERIFY(!recorded());
    QVERIFY2(said.startsWith("marvane: " + shownPath(tool) + " could not be started: ") &&
                 said.endsWith('\n') && said.count('\n') == 1,
             qPrintable(said));
}

#ifndef Q_OS_WIN
// A working folder whose name is no UTF-8 (a byte 0xff): the tool runs there all the same,
// as the folder the program was started in, which it never changes.
void tst_Pack::workingFolderNotUtf8()
{
    const QByteArray folder = QFile::encodeName(workDir->path()) + "/w\xff";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    const auto removeFolder = qScopeGuard([&] {
        QDir::setCurrent(previousDir);
        ::rmdir(folder.constData());
    });
    QVERIFY(::chdir(folder.constData()) == 0);
    WinDow window;
    window.wenjian->setPlainText("file:///tmp/a.py");

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QString said = errors.stop();

    QVERIFY2(recorded(), qPrintable("the tool did not run; on standard error: \"" + said + "\""));
    QFile cwd(outDir->filePath("cwd"));
    QVERIFY(cwd.open(QIODevice::ReadOnly));
    QCOMPARE(cwd.readAll(), folder);
}
#endif

// The lines after the tool's own output, only when it succeeded.
void tst_Pack::firstRun_data()
{
    // How the tool ends, and the list of modules not found that it wrote (SCRIPT for
    // the script as it writes it), the working folder's name below the temporary one
    // (empty: itself); the lines expected after its own.
    QTest::addColumn<QByteArray>("exit");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QStringList>("lines");

    const QByteArray six = "missing module named six - imported by @SCRIPT@ (top-level)\n";
    const QStringList sixLines{
        "marvane: the executable will stop at its start: it lacks six (imported by SCRIPT)",
        "marvane: which Python ran the tool could not be told; install six where the tool's "
        "Python finds them"};
    QTest::newRow("succeeded, a module lacking: after the tool's output")
        << QByteArray("0") << six << QByteArray() << sixLines;
    QTest::newRow("failed: its own error stands")
        << QByteArray("1") << six << QByteArray() << QStringList();
    QTest::newRow("succeeded, only optional imports lacking")
        << QByteArray("0")
        << QByteArray("missing module named six - imported by @SCRIPT@ (optional)\n")
        << QByteArray() << QStringList();
#ifndef Q_OS_WIN
    // Qt's text of such a name leads to no folder, or to another's.
    QTest::newRow("succeeded, a module lacking, in a folder whose name is no UTF-8")
        << QByteArray("0") << six << QByteArray("w\xff") << sixLines;
#endif
}

void tst_Pack::firstRun()
{
    QFETCH(QByteArray, exit);
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, folder);
    QFETCH(QStringList, lines);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString script = QDir::toNativeSeparators(work.filePath("源 a.py"));
    const QString previous = QDir::currentPath();
    const auto back = qScopeGuard([&] {
        QDir::setCurrent(previous);
#ifndef Q_OS_WIN
        // Named so, for the temporary folder to remove it.
        const QByteArray base = QFile::encodeName(work.path()) + '/';
        if (!folder.isEmpty())
            ::rename((base + folder).constData(), (base + "working").constData());
#endif
    });
    QDir::setCurrent(work.path());
#ifndef Q_OS_WIN
    // By its bytes, which Qt's text would not give back.
    if (!folder.isEmpty()) {
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        QVERIFY(::chdir(folder.constData()) == 0);
    }
#endif
    qputenv("RECORDER_EXIT", exit);
    qputenv("RECORDER_LIST", list);
    qputenv("RECORDER_WARN", "warned by the tool");
    WinDow window;
    window.wenjian->setPlainText(QUrl::fromLocalFile(script).toString());

    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QString said = errors.stop().remove('\r');
    qunsetenv("RECORDER_EXIT");
    qunsetenv("RECORDER_LIST");
    qunsetenv("RECORDER_WARN");

    QVERIFY(recorded());
    QVERIFY(QFileInfo("build/源 a/warn-源 a.txt").isFile());
    QCOMPARE(
        said,
        (QStringList{"warned by the tool"} + lines.replaceInStrings("SCRIPT", script)).join('\n') +
            '\n');
}

#ifdef Q_OS_WIN
// On Windows, the tool's console: kept with its lines until Enter when the tool fails or warns.
void tst_Pack::console_data()
{
    QTest::addColumn<bool>("handedOn");     // standard output handed to us, or none at all
    QTest::addColumn<QString>("tool");      // RECORDER_EXIT or RECORDER_CRASH, "slow", "none"
    QTest::addColumn<QString>("console");   // what the tool was given
    QTest::addColumn<QString>("answer");    // what the user does to a console that stays
    QTest::addColumn<QStringList>("shown"); // what the console that stays holds

    const QStringList said{"said by the tool", "warned by the tool"};
    QTest::newRow("output handed on") << true << "exit 0"
                                      << "output" << QString() << QStringList();
    // As Explorer starts a program: no console, no standard streams. The tool gets a
    // console window of its own, which closes with it when it succeeds.
    QTest::newRow("as from Explorer") << false << "exit 0"
                                      << "console window, output" << QString() << QStringList();
    QTest::newRow("as from Explorer, the tool fails")
        << false << "exit 1"
        << "console window, output"
        << "enter"
        << said + QStringList{"marvane: pyinstaller ended with exit status 1; press Enter to "
                              "close this window."};
    // Wine's debugger fills the console with its report, and its buffer keeps only the
    // last rows.
    QTest::newRow("as from Explorer, the tool crashes")
        << false << "crash segv"
        << "console window, output"
        << "enter"
        << QStringList{"marvane: pyinstaller ended with exit status 0xC0000005; press "
                       "Enter to close this window."};
    QTest::newRow("as from Explorer, the console closed during the run")
        << false << "slow" << QString() << "close" << QStringList();
    // Its line comes first, and stays to be read when the tool succeeds.
    QTest::newRow("as from Explorer, the environment lacks the tool")
        << false << "environment"
        << "console window, output"
        << "enter"
        << QStringList{"{notice}", "said by the tool", "warned by the tool",
                       "marvane: pyinstaller has ended; press Enter to close this window."};
    // What the executable will lack follows the tool's output, and stays to be read.
    QTest::newRow("as from Explorer, the executable will lack a module")
        << false << "lacks"
        << "console window, output"
        << "enter"
        << QStringList{"said by the tool", "warned by the tool",
                       "marvane: the executable will stop at its start: it lacks six (imported "
                       "by C:\\a.py)",
                       "marvane: which Python ran the tool could not be told; install six where "
                       "the tool's Python finds them",
                       "marvane: pyinstaller has ended; press Enter to close this window."};
    QTest::newRow("as from Explorer, no tool")
        << false << "none" << QString() << "enter"
        << QStringList{"{missing}", "Press Enter to close this window."};
}

void tst_Pack::console()
{
    QFETCH(bool, handedOn);
    QFETCH(QString, tool);
    QFETCH(QString, console);
    QFETCH(QString, answer);
    QFETCH(QStringList, shown);

    if (tool.startsWith("exit "))
        qputenv("RECORDER_EXIT", tool.mid(5).toLatin1());
    if (tool.startsWith("crash "))
        qputenv("RECORDER_CRASH", tool.mid(6).toLatin1());
    if (tool == "none")
        qputenv("PATH", QFile::encodeName(emptyDir.path()));
    // The tool writes its list in the working folder.
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    if (tool == "lacks") {
        qputenv("RECORDER_LIST", "missing module named six - imported by @SCRIPT@ (top-level)\n");
        QDir::setCurrent(work.path());
    }
    QFile sleep(outDir->filePath("sleep-ms"));
    if (tool == "slow") {
        QVERIFY(sleep.open(QIODevice::WriteOnly));
        sleep.write("60000");
        sleep.close();
    }
    qputenv("RECORDER_SAY", "said by the tool");
    qputenv("RECORDER_WARN", "warned by the tool");
    HANDLE readEnd = nullptr;
    HANDLE previousOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    std::unique_ptr<AsFromExplorer> explorer;
    if (handedOn) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE writeEnd = nullptr;
        QVERIFY(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
        SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
    } else {
        explorer.reset(new AsFromExplorer);
    }
    const Project project(false);
    WinDow window;
    window.wenjian->setPlainText("file:///C:/a.py");
    if (tool == "environment") {
        QVERIFY(project.ok);
        window.wenjian->setPlainText(QUrl::fromLocalFile(project.script).toString());
        shown.replaceInStrings("{notice}", lacksToolLine(project.environment));
    }
    // Where it looks, as the press will see it.
    shown.replaceInStrings("{missing}", toolMissingMessage(toolFallbacks()));
    // The console that stays is read, then answered; one closed during the run is closed
    // once the tool has started.
    std::unique_ptr<ConsoleWatch> watch;
    if (answer == "close")
        watch.reset(new ConsoleWatch(answer, [&](const QString &) { return runs() > 0; }));
    else if (!answer.isEmpty())
        watch.reset(new ConsoleWatch(answer, [&](const QString &text) {
            return text.contains("Enter to close this window");
        }));

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const qint64 held = timer.elapsed();

    const QString text = watch ? watch->text() : QString();
    qunsetenv("RECORDER_LIST");
    QDir::setCurrent(previous);
    QVERIFY2(!ConsoleWatch::consoleLeft(), "a console window is left after the press");
    if (handedOn) {
        char said[64] = {};
        DWORD size = 0;
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
        SetStdHandle(STD_OUTPUT_HANDLE, previousOutput);
        ReadFile(readEnd, said, sizeof said - 1, &size, nullptr);
        CloseHandle(readEnd);
        QCOMPARE(QByteArray(said).trimmed(), QByteArray("said by the tool"));
    }
    const QStringList lines = text.split('\n');
    for (const QString &line : shown)
        QVERIFY2(lines.contains(line), qPrintable(line + "\nnot in:\n" + text));
    if (!shown.isEmpty())
        QCOMPARE(lines.filter("marvane:").size(), shown.filter("marvane:").size());
    if (tool == "environment")
        QVERIFY2(text.indexOf(shown.first()) < text.indexOf("said by the tool"), qPrintable(text));
    if (tool == "slow") {
        // Closed, the console took the tool with it, and the window is back at once.
        QVERIFY(!recorded());
        QVERIFY2(held < 30000, qPrintable(QString::number(held)));
        QVERIFY(sleep.remove());
    }
    if (!console.isEmpty()) {
        QFile record(outDir->filePath("console"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(record.readAll()).endsWith(console), qPrintable(console));
    }

    // Started the same way, the window answers the next press, which runs the tool.
    qunsetenv("RECORDER_EXIT");
    qunsetenv("RECORDER_CRASH");
    qunsetenv("RECORDER_SAY");
    qunsetenv("RECORDER_WARN");
    usePath(toolDir.path());
    QFile::remove(outDir->filePath("marker"));
    // A script without an environment: nothing keeps this console open.
    window.wenjian->setPlainText("file:///C:/a.py");
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    QVERIFY(recorded());
}
#endif

// Input that waits in the queue while the tool runs, as the window system holds it
// while the event loop is blocked: posted events stand in for it.
static void postInput(WinDow &window, const QString &input)
{
    QWidget *target = input == "pack"    ? static_cast<QWidget *>(window.anniu)
                      : input == "clear" ? window.qingchu
                      : input == "check" ? static_cast<QWidget *>(window.zhuomian)
                                         : window.wenjian;
    if (input == "keys") {
        window.wenjian->setFocus();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(target,
                                        new QKeyEvent(type, Qt::Key_X, Qt::NoModifier, "x"));
        return;
    }
    const QPoint at = target->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            target,
            new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

// Presses, clicks and keys given during a run are dropped.
void tst_Pack::inputDuringRun_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("presses of the pack button") << "pack";
    QTest::newRow("press of the clear button") << "clear";
    QTest::newRow("click on the check box") << "check";
    QTest::newRow("keys into the script box") << "keys";
}

void tst_Pack::inputDuringRun()
{
    QFETCH(QString, input);
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.wenjian->setPlainText("file:///tmp/a.py");
    auto state = [&] {
        return QStringList{window.wenjian->toPlainText(),
                           window.zhuomian->isChecked() ? "checked" : "unchecked",
                           QString::number(runs())};
    };

    // Queued before the click is handled, so answered only after the run, if at all.
    for (int press = 0; press < 3; ++press)
        postInput(window, input);
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    QCOMPARE(state(), (QStringList{"file:///tmp/a.py", "unchecked", "1"}));
    QCoreApplication::processEvents();
    QCOMPARE(state(), (QStringList{"file:///tmp/a.py", "unchecked", "1"}));

    // The same input once the run has ended is answered.
    postInput(window, input);
    QCoreApplication::processEvents();
    const QStringList after = state();
    QCOMPARE(after[0], input == "clear"  ? QString()
                       : input == "keys" ? QString("xfile:///tmp/a.py")
                                         : QString("file:///tmp/a.py"));
    QCOMPARE(after[1], input == "check" ? QString("checked") : QString("unchecked"));
    QCOMPARE(after[2], input == "pack" ? QString("2") : QString("1"));
}

// Counts the paint events that a widget gets.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// While the tool works the event loop runs: timers fire and the window draws itself, but
// a file dropped on it then is refused and the box keeps its text.
void tst_Pack::duringRun()
{
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.wenjian->setPlainText("file:///tmp/a.py");
    QFile sleep(outDir->filePath("sleep-ms"));
    QVERIFY(sleep.open(QIODevice::WriteOnly));
    sleep.write("2000");
    sleep.close();
    PaintCount paints(window.wenjian->viewport());

    bool working = false;
    bool refused = false;
    int paintsBefore = -1;
    int paintsDuring = -1;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QDir::temp().filePath("b.py"))});
    QTimer::singleShot(500, [&] {
        working = runs() == 1 && !recorded();
        refused = !dropOnto(window.wenjian, data);
        paintsBefore = paints.count;
        window.wenjian->viewport()->update();
    });
    QTimer::singleShot(1000, [&] {
        if (!recorded())
            paintsDuring = paints.count - paintsBefore;
    });
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    QVERIFY2(working, "no timer fired while the tool worked");
    QVERIFY(recorded());
    QVERIFY(refused);
    QVERIFY2(paintsDuring > 0, qPrintable(QString::number(paintsDuring)));
    QCOMPARE(window.wenjian->toPlainText(), QString("file:///tmp/a.py"));
    QCOMPARE(runs(), 1);
    // Once the run is over, a drop is taken again.
    QVERIFY(dropOnto(window.wenjian, data));
    QVERIFY(window.wenjian->toPlainText() != "file:///tmp/a.py");
}

#ifdef Q_OS_WIN
// Here the test is the program: the copy of itself that the window starts for the tool's
// console is a copy of the test.
int main(int argc, char *argv[])
{
    if (isConsoleHost(argc, argv))
        return consoleHostMain(argc, argv, afterRunLines);
    QApplication app(argc, argv);
    tst_Pack test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#else
QTEST_MAIN(tst_Pack)
#endif
#include "tst_pack.moc"
