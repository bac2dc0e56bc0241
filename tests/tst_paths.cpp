// What a press works out before the tool runs: the boxes' paths, the desktop's folder,
// the arguments, the tool's lookup and the script's project environment (each kind with
// its real manager), judged by whose it is; on Windows the access rule and its advice.
#include "environments/projectenvironment.h"
#include "environments/trustedpath.h"
#include "lookup/findtool.h"
#include "run/shownname.h"
#include "run/toolfolders.h"
#include "support.h"
#include "window/arguments.h"
#include "window/boxpaths.h"
#include "window/desktopfolder.h"
#include "window/ownfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include "environments/trustedpath_win.h"

#include <sddl.h>
#include <winioctl.h>

#include <vector>
#endif

static const QString tool = toolFileName();

// Where the manager of that id keeps the environment of the project in `folder`.
static QString managerRule(const QString &manager, const QString &folder)
{
    return environmentKind(manager)->environments(folder).value(0);
}

class tst_Paths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void boxPaths_data();
    void boxPaths();
    void desktopDistFolder_data();
    void desktopDistFolder();
    void packagingArguments_data();
    void packagingArguments();
    void toolBuildName_data();
    void toolBuildName();
    void ownWorkFolder_data();
    void ownWorkFolder();
    void findTool_data();
    void findTool();
    void trustedEnvironment_data();
    void trustedEnvironment();
    void managerEnvironment_data();
    void managerEnvironment();
    void projectFiles_data();
    void projectFiles();
    void strangersProjectFiles_data();
    void strangersProjectFiles();
    void pipenvVenvFile_data();
    void pipenvVenvFile();
    void poetryPythons_data();
    void poetryPythons();
#ifdef Q_OS_WIN
    void judgeAccess_data();
    void judgeAccess();
    void accessFix_data();
    void accessFix();
    void windowsLinks_data();
    void windowsLinks();
#endif

private:
    QByteArray originalPath = qgetenv("PATH");
    QString poetryProject(ScopedVariables &variables);
    QTemporaryDir filesFixture; // projectFiles' projects
    QByteArray poetryRecord;    // the envs.toml that Poetry wrote for its project there
};

// What the manager rows need and this machine lacks, or empty.
static QString missingManagers()
{
    QStringList missing;
#ifdef Q_OS_WIN
    if (QByteArray(WINDOWS_PYTHON).isEmpty())
        missing << "a Windows Python to run the managers with (MARVANE_WINDOWS_PYTHON)";
    if (!QFileInfo(MANAGERS_SITE "/poetry").isDir() || !QFileInfo(MANAGERS_SITE "/pdm").isDir())
        missing << "Poetry, Pipenv, Hatch and PDM in " MANAGERS_DIR;
#else
    for (const char *manager : {"poetry", "pipenv", "hatch", "pdm"})
        if (!QFileInfo(QString(MANAGERS_DIR "/bin/") + manager).isExecutable())
            return "Poetry, Pipenv, Hatch and PDM in " MANAGERS_DIR;
#endif
    return missing.join(", ");
}

void tst_Paths::initTestCase()
{
    // Said once: each row that needs what is missing is skipped.
    QStringList missing;
    if (!missingManagers().isEmpty())
        missing << missingManagers();
#ifndef Q_OS_WIN
    if (geteuid() != 0 || !getpwnam(strangerName().toLocal8Bit().constData()))
        missing << "root and the account " + strangerName();
#endif
    if (!missing.isEmpty()) {
        const QString line = "not here: " + missing.join("; ") +
                             "; tests/run installs them, and the rows that need them are skipped";
        // Where the whole suite runs, nothing may be proved less.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(qPrintable(line));
        qWarning().noquote() << line;
    }
#ifdef Q_OS_LINUX
    // The link rows judge each link themselves, whether the system follows another
    // user's link in a sticky folder or not; this tells which it was.
    QFile setting("/proc/sys/fs/protected_symlinks");
    if (setting.open(QIODevice::ReadOnly))
        qInfo("fs.protected_symlinks = %s", setting.readAll().trimmed().constData());
#endif
}

// ctest runs the table in parts side by side (MARVANE_PATHS_PART): the environments that
// each manager makes, the rows that read the files of Poetry's project, which Poetry
// makes an environment for, and the others.
void tst_Paths::init()
{
    const QString part = qEnvironmentVariable("MARVANE_PATHS_PART");
    if (part.isEmpty())
        return;
    const QByteArray function = QTest::currentTestFunction();
    const QString manager = QString::fromUtf8(QTest::currentDataTag()).section(',', 0, 0);
    QString row = "other";
    if (function == "managerEnvironment")
        row = QString(manager).replace(' ', '-');
    else if (function == "pipenvVenvFile")
        row = "pipenv-files";
    else if (function == "poetryPythons" || (function == "projectFiles" && manager == "poetry"))
        row = "poetry-files";
    if (row != part)
        QSKIP(qPrintable("in the part " + row));
}

// The paths read from a box's text: URLs, plain paths, several, white space.
void tst_Paths::boxPaths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("white space only") << QString(" \t\n  \r\n") << QStringList();
    QTest::newRow("linux url") << QString("file:///home/u/a.py") << QStringList{"/home/u/a.py"};
    QTest::newRow("windows display form")
        << QString("file:///C:/我的 文件/a b.py") << QStringList{drivePath("C:/我的 文件/a b.py")};
    QTest::newRow("windows percent-encoded") << QString("file:///D:/%E6%88%91%20x/a%26b%25.py")
                                             << QStringList{drivePath("D:/我 x/a&b%.py")};
    QTest::newRow("windows drive in lower case")
        << QString("file:///c:/u/a.py") << QStringList{drivePath("c:/u/a.py")};
    QTest::newRow("percent-encoded with CRLF")
        << QString("file:///tmp/%E4%B8%AD%20x/a%20b.py\r\n") << QStringList{"/tmp/中 x/a b.py"};
    QTest::newRow("display form keeps %25 %23 %3F encoded")
        << QString("file:///tmp/x y/a &%25%23'%22中 b%3F.py")
        << QStringList{"/tmp/x y/a &%#'\"中 b?.py"};
    QTest::newRow("fully encoded special characters")
        << QString("file:///tmp/x%20y/a%20%26%25%23'%22%E4%B8%AD%20b%3F.py")
        << QStringList{"/tmp/x y/a &%#'\"中 b?.py"};
    QTest::newRow("scheme in capitals") << QString("FILE:///tmp/a.py") << QStringList{"/tmp/a.py"};
    QTest::newRow("unc host") << QString("file://server/share/a.py")
                              << QStringList{"//server/share/a.py"};
    QTest::newRow("typed path kept whole, spaces included")
        << QString("  /home/u/typed path.py ") << QStringList{"  /home/u/typed path.py "};
    QTest::newRow("typed windows path")
        << QString("C:\\Users\\u\\a b.py") << QStringList{"C:\\Users\\u\\a b.py"};
    QTest::newRow("short typed text") << QString("abc") << QStringList{"abc"};
    QTest::newRow("several dropped at once")
        << QString("file:///a b/1.py\nfile:///x/2.py\n") << QStringList{"/a b/1.py", "/x/2.py"};
    QTest::newRow("two drops run together")
        << QString("file:///a b/1.pyfile:///x/2.pyFile://server/s/3.py")
        << QStringList{"/a b/1.py", "/x/2.py", "//server/s/3.py"};
    QTest::newRow("blank lines between")
        << QString("\n\nfile:///a.py\n   \n/typed.py\n") << QStringList{"/a.py", "/typed.py"};
    QTest::newRow("paragraph separator")
        << QString("/a.py\u2029/b.py") << QStringList{"/a.py", "/b.py"};
    QTest::newRow("url naming no file gives nothing") << QString("file:") << QStringList();
}

void tst_Paths::boxPaths()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QCOMPARE(::boxPaths(text), paths);
}

// The folder of "输出到桌面", from the user's settings, the profile or the home.
void tst_Paths::desktopDistFolder_data()
{
    QTest::addColumn<QString>("setting"); // the desktop the user's settings name, or null
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QByteArray>("home"); // HOME for the case: null leaves it, "-" unsets it
    QTest::addColumn<QString>("folder");

    const QString home = QDir::homePath();
    const QString homeDist = home + "/Desktop/dist";
#ifdef Q_OS_WIN
    // A desktop that is the profile itself counts as none.
    const QString none = "%USERPROFILE%";
    QTest::newRow("moved to OneDrive")
        << "%USERPROFILE%\\OneDrive\\Desktop" << QStringList{"UserProfile=C:\\Users\\u"}
        << QByteArray() << home + "/OneDrive/Desktop/dist";
    QTest::newRow("setting removed")
        << QString() << QStringList{"UserProfile=C:\\Users\\u"} << QByteArray() << homeDist;
#else
    // What xdg-user-dirs writes when the desktop is switched off.
    const QString none = "$HOME/";
    QTest::newRow("xdg, in the user's language")
        << "$HOME/桌面" << QStringList{"UserProfile=/p/u"} << QByteArray() << home + "/桌面/dist";
    QTest::newRow("xdg, absolute with spaces")
        << "/srv/my desk top" << QStringList() << QByteArray() << QString("/srv/my desk top/dist");
    QTest::newRow("xdg, switched off") << none << QStringList() << QByteArray() << homeDist;
    QTest::newRow("xdg, no file") << QString() << QStringList() << QByteArray() << homeDist;
#endif
    // With no desktop named, the profile decides.
    QTest::newRow("windows profile") << none << QStringList{"UserProfile=C:\\Users\\u"}
                                     << QByteArray() << QString("C:\\Users\\u/Desktop/dist");
    QTest::newRow("capitals") << none << QStringList{"USERPROFILE=/p/中 文"} << QByteArray()
                              << QString("/p/中 文/Desktop/dist");
    QTest::newRow("lower case") << none << QStringList{"userprofile=/p/u"} << QByteArray()
                                << QString("/p/u/Desktop/dist");
    QTest::newRow("exact name first")
        << none << QStringList{"USERPROFILE=/other", "UserProfile=/p/u"} << QByteArray()
        << QString("/p/u/Desktop/dist");
    QTest::newRow("empty exact name, other case set")
        << none << QStringList{"UserProfile=", "USERPROFILE=/p/u"} << QByteArray()
        << QString("/p/u/Desktop/dist");
    QTest::newRow("unset") << none << QStringList{"HOMEPATH=/nothere"} << QByteArray() << homeDist;
    QTest::newRow("empty") << none << QStringList{"UserProfile="} << QByteArray() << homeDist;
    QTest::newRow("windows profile, mixed case")
        << none << QStringList{"uSeRpRoFiLe=D:\\Profiles\\我 u"} << QByteArray()
        << QString("D:\\Profiles\\我 u/Desktop/dist");
#ifndef Q_OS_WIN
    // Without HOME, Qt's home is the root: the account's own home stands in.
    const passwd *account = getpwuid(getuid());
    const QString accountDist = QFile::decodeName(account->pw_dir) + "/Desktop/dist";
    QTest::newRow("HOME unset") << QString() << QStringList() << QByteArray("-") << accountDist;
    QTest::newRow("HOME empty") << QString() << QStringList() << QByteArray("") << accountDist;
    QTest::newRow("HOME is the root")
        << QString() << QStringList() << QByteArray("/") << accountDist;
    QTest::newRow("HOME elsewhere")
        << none << QStringList() << QByteArray("/srv/中 u") << QString("/srv/中 u/Desktop/dist");
#endif
}

void tst_Paths::desktopDistFolder()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, variables);
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    const QByteArray previousHome = qgetenv("HOME");
    if (home == "-")
        qunsetenv("HOME");
    else if (!home.isNull())
        qputenv("HOME", home);
    QProcessEnvironment environment;
    for (const QString &variable : variables) {
        const int equals = variable.indexOf('=');
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    QString result;
    {
        const DesktopSetting desktop(setting);
        result = ::desktopDistFolder(environment);
    }
    qputenv("HOME", previousHome);
    QCOMPARE(result, folder);
    QVERIFY(result != "/Desktop/dist" && result != "//Desktop/dist");
}

// The tool's arguments for the scripts, the icon and the desktop's folder.
void tst_Paths::packagingArguments_data()
{
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<QString>("distFolder");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing") << QStringList() << QStringList() << QString()
                             << QStringList{"-F", "-w"};
    QTest::newRow("all") << QStringList{"/i.ico"} << QStringList{"/s.py"} << QString("/d/dist")
                         << QStringList{"-F", "-w", "-i", "/i.ico", "/s.py", "--distpath=/d/dist"};
    QTest::newRow("several of each")
        << QStringList{"/1.ico", "/2.ico"} << QStringList{"/1.py", "/2.py"} << QString("/a b")
        << QStringList{"-F",     "-w",    "-i",    "/1.ico",         "-i",
                       "/2.ico", "/1.py", "/2.py", "--distpath=/a b"};
}

void tst_Paths::packagingArguments()
{
    QFETCH(QStringList, icons);
    QFETCH(QStringList, scripts);
    QFETCH(QString, distFolder);
    QFETCH(QStringList, arguments);
    QCOMPARE(::packagingArguments(icons, scripts, distFolder), arguments);
}

// The name of the tool's folder in build/ for a script.
void tst_Paths::toolBuildName_data()
{
    // The folder in build/ that the tool writes its list in, as its os.path.splitext
    // names it: the press judges that one.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QString("/w/app.py") << QString("app");
    QTest::newRow("dots inside") << QString("/w/my.app.v2.py") << QString("my.app.v2");
    QTest::newRow("no extension") << QString("/w.d/app") << QString("app");
    QTest::newRow("a leading dot") << QString("/w/.app.py") << QString(".app");
    QTest::newRow("only a leading dot") << QString("/w/.app") << QString(".app");
    QTest::newRow("relative, Chinese") << QString("源 码/脚本 b.pyw") << QString("脚本 b");
#ifdef Q_OS_WIN
    QTest::newRow("Windows' separators") << QString("C:\\w.d\\app.py") << QString("app");
#endif
}

void tst_Paths::toolBuildName()
{
    QFETCH(QString, script);
    QFETCH(QString, name);
    QCOMPARE(::toolBuildName(script), name);
}

// The all-users entry's working folder, Marvane in the Documents, made at the first start.
void tst_Paths::ownWorkFolder_data()
{
    // What the Documents folder holds before the first start: "Marvane/" a folder,
    // "Marvane" a file, "Marvane/pussy.ico" the user's own icon; and whether the
    // folder is there to work in after it.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("made");

    QTest::newRow("the first start: made, with the window icon") << QStringList() << true;
    QTest::newRow("no Documents folder yet") << QStringList{"-"} << true;
    QTest::newRow("the user's own icon stays")
        << QStringList{"Marvane/", "Marvane/pussy.ico"} << true;
    QTest::newRow("a file in its place: none") << QStringList{"Marvane"} << false;
}

void tst_Paths::ownWorkFolder()
{
    QFETCH(QStringList, before);
    QFETCH(bool, made);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    const QString documents = dir.filePath("文 档");
    QVERIFY(dir.mkpath("program") && (before.contains("-") || dir.mkpath("文 档")));
    QCOMPARE(writeFile(dir.filePath("program/pussy.ico"), "the program's"), QString());
    for (const QString &entry : before) {
        if (entry.endsWith('/'))
            QVERIFY(QDir(documents).mkpath(entry));
        else if (entry != "-")
            QCOMPARE(writeFile(documents + "/" + entry, "the user's"), QString());
    }
    const DesktopSetting setting(QDir::toNativeSeparators(documents), true);

    const QString folder = ::ownWorkFolder(dir.filePath("program"));

    QCOMPARE(folder.isEmpty(), !made);
    if (!made)
        return;
    QVERIFY2(QFileInfo(folder) == QFileInfo(documents + "/Marvane"), qPrintable(folder));
    QVERIFY(QFileInfo(folder).isDir());
    QFile icon(folder + "/pussy.ico");
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QCOMPARE(icon.readAll(),
             QByteArray(before.contains("Marvane/pussy.ico") ? "the user's" : "the program's"));
}

// Where the tool is looked for, in order, and the line that names where it looked.
void tst_Paths::findTool_data()
{
    // Folders of the fixture: "bin" holds the tool, "other" and "work" hold copies
    // that must be passed over, "dir" a folder named like the tool, "noexec" a tool
    // without the execute bit, "scripts" a pyinstaller.bat and .cmd, "bare" a tool
    // without the .exe. PATH is given in these names; "work" is the working directory.
    // "beside" plants a tool beside the running program as well.
    // Where pip puts the tool off the search path: on Windows, Pythons registered as in
    // PythonRegistrations (Python310, Python311, Python311-machine and Python312 hold
    // Scripts\pyinstaller.exe, Python312-notool and Python39-notool none, "gone" does not
    // exist; APPDATA and LOCALAPPDATA are "appdata" and "localappdata"); then, on both,
    // the home's .local/bin ("home-user" holds the tool; on Linux "home-pipx" a link to one,
    // "home-noexec" one without the execute bit, "home-dangling" a link to nothing,
    // "home-empty" none). "found" is the tool expected, or empty.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("pythons");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("found");
    // The first script path, or empty, and the project environment expected for it.
    // Projects: the folder of each holds .venv (or venv) with pyvenv.cfg and the tool
    // in its program folder, but for: "proj-fake" (a .venv with the tool, but without
    // pyvenv.cfg), "proj-fake-inner" (a true .venv, and in "inner" a fake one),
    // "proj-notool" (a .venv without the tool), "proj-uv" (the same, made by uv),
    // "proj-both" (.venv and venv), "proj-nested" (.venv, and in "inner" a venv),
    // "proj-src" (.venv, the scripts in src/pkg and src/pkg/sub); on Linux "proj-link"
    // (the tool a link to one) and "proj-noexec" (without the execute bit), on Windows
    // "proj-batch" (a pyinstaller.bat and .cmd). The working folder "work" holds a
    // .venv with the tool too.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("environment");

    const QString bin = "bin/" + tool;
    const QString none = "home-empty";
    const QStringList noPython;
    QTest::newRow("on the path") << QStringList{"bin"} << noPython << none << bin << QString()
                                 << QString();
    QTest::newRow("first on the path wins") << QStringList{"other", "bin"} << noPython << none
                                            << QString("other/" + tool) << QString() << QString();
    QTest::newRow("folder skipped")
        << QStringList{"dir", "bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("working directory not searched")
        << QStringList{"empty"} << noPython << none << QString() << QString() << QString();
    QTest::newRow("working directory when the path names it")
        << QStringList{"."} << noPython << none << QString("work/" + tool) << QString()
        << QString();
    QTest::newRow("program's folder not searched") << QStringList{"beside", "empty"} << noPython
                                                   << none << QString() << QString() << QString();
    QTest::newRow("empty path") << QStringList() << noPython << none << QString() << QString()
                                << QString();
    // Each platform's folders, all without the tool: the message names them.
    QTest::newRow("none anywhere")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.12 Python312-notool"} << none
        << QString() << QString() << QString();
    const QString envTool = environmentProgramFolder() + "/" + tool;
    QTest::newRow("environment: .venv beside the script")
        << QStringList{"bin"} << noPython << none << "proj-dot/.venv/" + envTool << "proj-dot/a.py"
        << "proj-dot/.venv";
    QTest::newRow("environment: venv beside the script")
        << QStringList{"bin"} << noPython << none << "proj-plain/venv/" + envTool
        << "proj-plain/a.py"
        << "proj-plain/venv";
    QTest::newRow("environment: .venv two folders up")
        << QStringList{"bin"} << noPython << none << "proj-src/.venv/" + envTool
        << "proj-src/src/pkg/a.py"
        << "proj-src/.venv";
    QTest::newRow("environment: .venv three folders up")
        << QStringList{"bin"} << noPython << none << "proj-src/.venv/" + envTool
        << "proj-src/src/pkg/sub/a.py"
        << "proj-src/.venv";
    QTest::newRow("environment: .venv before venv")
        << QStringList{"bin"} << noPython << none << "proj-both/.venv/" + envTool
        << "proj-both/a.py"
        << "proj-both/.venv";
    QTest::newRow("environment: the nearer before the farther")
        << QStringList{"bin"} << noPython << none << "proj-nested/inner/venv/" + envTool
        << "proj-nested/inner/a.py"
        << "proj-nested/inner/venv";
    QTest::newRow("environment: a .venv without pyvenv.cfg is none")
        << QStringList{"bin"} << noPython << none << bin << "proj-fake/a.py" << QString();
    QTest::newRow("environment: past a .venv without pyvenv.cfg")
        << QStringList{"bin"} << noPython << none << "proj-fake-inner/.venv/" + envTool
        << "proj-fake-inner/inner/a.py"
        << "proj-fake-inner/.venv";
    QTest::newRow("environment without the tool: the path's")
        << QStringList{"bin"} << noPython << none << bin << "proj-notool/a.py"
        << "proj-notool/.venv";
    QTest::newRow("environment without the tool, made by uv")
        << QStringList{"bin"} << noPython << none << bin << "proj-uv/a.py"
        << "proj-uv/.venv";
    QTest::newRow("environment without the tool, none anywhere")
        << QStringList{"empty"} << noPython << none << QString() << "proj-notool/a.py"
        << "proj-notool/.venv";
    QTest::newRow("environment: no script path, the working folder's not taken")
        << QStringList{"bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("environment: a relative script path lies in the working folder")
        << QStringList{"bin"} << noPython << none << "work/.venv/" + envTool << "a.py"
        << "work/.venv";
    QTest::newRow("environment: spaces, &, %, #, ' and Chinese in the folder")
        << QStringList{"bin"} << noPython << none << "项目 a &%#'/.venv/" + envTool
        << "项目 a &%#'/脚本 b.py"
        << "项目 a &%#'/.venv";
    QTest::newRow("environment: a script that does not exist")
        << QStringList{"bin"} << noPython << none << "proj-src/.venv/" + envTool
        << "proj-src/gone/a.py"
        << "proj-src/.venv";
#ifdef Q_OS_WIN
    QTest::newRow("environment: a .bat and .cmd are no tool")
        << QStringList{"bin"} << noPython << none << bin << "proj-batch/a.py"
        << "proj-batch/.venv";
    QTest::newRow("environment: before a registered Python")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.11 Python311"} << none
        << "proj-dot/.venv/" + envTool << "proj-dot/a.py"
        << "proj-dot/.venv";
#else
    // Started where the link leads, as judged: the link is not read again.
    QTest::newRow("environment: the tool a symbolic link")
        << QStringList{"bin"} << noPython << none << "pipx/venvs/pyinstaller/bin/pyinstaller"
        << "proj-link/a.py"
        << "proj-link/.venv";
    QTest::newRow("environment: the tool without the execute bit")
        << QStringList{"bin"} << noPython << none << bin << "proj-noexec/a.py"
        << "proj-noexec/.venv";
    QTest::newRow("environment: before ~/.local/bin")
        << QStringList{"empty"} << noPython << "home-user"
        << "proj-dot/.venv/" + envTool << "proj-dot/a.py"
        << "proj-dot/.venv";
#endif
#ifdef Q_OS_WIN
    // cmd.exe would run a .bat or .cmd and re-read the paths' & and %.
    QTest::newRow("batch files skipped")
        << QStringList{"scripts", "bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("batch files only")
        << QStringList{"scripts"} << noPython << none << QString() << QString() << QString();
    QTest::newRow("name without .exe skipped")
        << QStringList{"bare", "bin"} << noPython << none << bin << QString() << QString();

    const QString tool311 = "Python311/Scripts/" + tool;
    QTest::newRow("the path wins over the registry")
        << QStringList{"bin"} << QStringList{"HKCU PythonCore 3.12 Python312"} << none << bin
        << QString() << QString();
    QTest::newRow("per-user install, in HKEY_CURRENT_USER")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.11 Python311"} << none << tool311
        << QString() << QString();
    QTest::newRow("all-users install, in HKEY_LOCAL_MACHINE")
        << QStringList{"empty"} << QStringList{"HKLM PythonCore 3.11 Python311"} << none << tool311
        << QString() << QString();
    QTest::newRow("32-bit install, in the 32-bit view")
        << QStringList{"empty"} << QStringList{"HKLM32 PythonCore 3.11-32 Python311"} << none
        << tool311 << QString() << QString();
    QTest::newRow("the newer version")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.10 Python310", "HKCU PythonCore 3.12 Python312"} << none
        << QString("Python312/Scripts/" + tool) << QString() << QString();
    QTest::newRow("the older version, where the newer has no tool")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.10 Python310", "HKCU PythonCore 3.12 Python312-notool"}
        << none << QString("Python310/Scripts/" + tool) << QString() << QString();
    QTest::newRow("another company's, by its SysVersion")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.10 Python310", "HKLM ExampleCorp tools-a Python312 3.12"}
        << none << QString("Python312/Scripts/" + tool) << QString() << QString();
    QTest::newRow("same tag: the user's before the machine's")
        << QStringList{"empty"}
        << QStringList{"HKLM PythonCore 3.11 Python311-machine", "HKCU PythonCore 3.11 Python311"}
        << none << tool311 << QString() << QString();
    QTest::newRow("pip install --user")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.9 Python39-notool"} << none
        << QString("appdata/Python/Python39/Scripts/" + tool) << QString() << QString();
    QTest::newRow("Store Python")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.11 "
                       "WindowsApps/PythonSoftwareFoundation.Python.3.11_3.11.2544.0_x64__"
                       "qbz5n2kfra8p0"}
        << none
        << QString("localappdata/Packages/PythonSoftwareFoundation.Python.3.11_qbz5n2kfra8p0/"
                   "LocalCache/local-packages/Python311/Scripts/" +
                   tool)
        << QString() << QString();
    QTest::newRow("folder gone and no InstallPath skipped")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.13 gone", "HKCU PythonCore 3.14 -",
                       "HKCU PythonCore 3.10 Python310"}
        << none << QString("Python310/Scripts/" + tool) << QString() << QString();
    QTest::newRow("only a folder gone and no InstallPath")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.13 gone", "HKCU PythonCore 3.14 -"} << none << QString()
        << QString() << QString();
    QTest::newRow("pipx's or uv's copy in %USERPROFILE%\\.local\\bin")
        << QStringList{"empty"} << noPython << "home-user"
        << QString("home-user/.local/bin/" + tool) << QString() << QString();
    QTest::newRow("a registered Python's before .local\\bin")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.11 Python311"} << "home-user"
        << tool311 << QString() << QString();
#else
    QTest::newRow("not executable skipped")
        << QStringList{"noexec", "bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("the path wins over ~/.local/bin")
        << QStringList{"bin"} << noPython << "home-user" << bin << QString() << QString();
    QTest::newRow("pip install --user, ~/.local/bin")
        << QStringList{"empty"} << noPython << "home-user"
        << QString("home-user/.local/bin/pyinstaller") << QString() << QString();
    QTest::newRow("pipx's link in ~/.local/bin")
        << QStringList{"empty"} << noPython << "home-pipx"
        << QString("home-pipx/.local/bin/pyinstaller") << QString() << QString();
    QTest::newRow("~/.local/bin without the execute bit")
        << QStringList{"empty"} << noPython << "home-noexec" << QString() << QString() << QString();
    QTest::newRow("~/.local/bin, a link to nothing")
        << QStringList{"empty"} << noPython << "home-dangling" << QString() << QString()
        << QString();
#endif
}

// Makes a virtual environment's folder: pyvenv.cfg with `config` unless it is null, and
// the tool in its program folder when `withTool`.
static bool makeEnvironment(const QDir &dir, const QString &environment, const QByteArray &config,
                            bool withTool)
{
    const QString programs = environment + "/" + environmentProgramFolder();
    if (!dir.mkpath(programs))
        return false;
    if (!config.isNull()) {
        QFile file(dir.filePath(environment + "/pyvenv.cfg"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return false;
    }
    return !withTool || QFile::copy(RECORDER_PATH, dir.filePath(programs + "/" + tool));
}

void tst_Paths::findTool()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, pythons);
    QFETCH(QString, home);
    QFETCH(QString, found);
    QFETCH(QString, script);
    QFETCH(QString, environment);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *name : {"bin", "other", "work", "noexec", "scripts", "bare", "empty"})
        QVERIFY(dir.mkpath(name));
    QVERIFY(dir.mkpath("dir/" + tool));
    QStringList tools{"bin", "other", "work", "noexec", "home-user/.local/bin"};
#ifdef Q_OS_WIN
    for (const char *name : {"Python310", "Python311", "Python311-machine", "Python312"})
        tools << QString(name) + "/Scripts";
    tools << "appdata/Python/Python39/Scripts"
          << "localappdata/Packages/PythonSoftwareFoundation.Python.3.11_qbz5n2kfra8p0/"
             "LocalCache/local-packages/Python311/Scripts";
    for (const char *name :
         {"Python312-notool", "Python39-notool",
          "WindowsApps/PythonSoftwareFoundation.Python.3.11_3.11.2544.0_x64__qbz5n2kfra8p0"})
        QVERIFY(dir.mkpath(name));
#else
    tools << "home-noexec/.local/bin"
          << "pipx/venvs/pyinstaller/bin";
    for (const char *name : {"home-pipx/.local/bin", "home-dangling/.local/bin", "home-empty"})
        QVERIFY(dir.mkpath(name));
    // pipx links the tool of its own environment.
    QVERIFY(QFile::link(dir.filePath("pipx/venvs/pyinstaller/bin/pyinstaller"),
                        dir.filePath("home-pipx/.local/bin/pyinstaller")));
    QVERIFY(QFile::link(dir.filePath("pipx/venvs/gone/bin/pyinstaller"),
                        dir.filePath("home-dangling/.local/bin/pyinstaller")));
#endif
    for (const QString &folder : tools) {
        QVERIFY(dir.mkpath(folder));
        QVERIFY(QFile::copy(RECORDER_PATH, dir.filePath(folder + "/" + tool)));
    }
    for (const char *name : {"noexec", "home-noexec/.local/bin"})
        QFile::setPermissions(dir.filePath(name + ("/" + tool)),
                              QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFile::copy(RECORDER_PATH, dir.filePath("bare/pyinstaller")));

    for (const char *name : {"scripts/pyinstaller.bat", "scripts/pyinstaller.cmd"}) {
        QFile script(dir.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("@echo off\r\n");
    }

    // As python -m venv writes it, and as uv does.
    const QByteArray venvConfig = "home = /usr/bin\ninclude-system-site-packages = false\n"
                                  "version = 3.11.2\n";
    const QByteArray uvConfig = "home = /usr/bin\nimplementation = CPython\nuv = 0.9.2\n"
                                "version_info = 3.11.2\ninclude-system-site-packages = false\n";
    for (const char *environment :
         {"proj-dot/.venv", "proj-plain/venv", "proj-src/.venv", "proj-both/.venv",
          "proj-both/venv", "proj-nested/.venv", "proj-nested/inner/venv", "proj-fake-inner/.venv",
          "work/.venv"})
        QVERIFY(makeEnvironment(dir, environment, venvConfig, true));
    QVERIFY(makeEnvironment(dir, "项目 a &%#'/.venv", venvConfig, true));
    for (const char *fake : {"proj-fake/.venv", "proj-fake-inner/inner/.venv"})
        QVERIFY(makeEnvironment(dir, fake, QByteArray(), true));
    QVERIFY(makeEnvironment(dir, "proj-notool/.venv", venvConfig, false));
    QVERIFY(makeEnvironment(dir, "proj-uv/.venv", uvConfig, false));
    QVERIFY(dir.mkpath("proj-src/src/pkg/sub") && dir.mkpath("proj-nested/inner/inner"));
#ifdef Q_OS_WIN
    QVERIFY(makeEnvironment(dir, "proj-batch/.venv", venvConfig, false));
    for (const char *name : {"pyinstaller.bat", "pyinstaller.cmd"})
        QVERIFY(QFile::copy(dir.filePath("scripts/" + QString(name)),
                            dir.filePath("proj-batch/.venv/Scripts/" + QString(name))));
#else
    QVERIFY(makeEnvironment(dir, "proj-link/.venv", venvConfig, false));
    QVERIFY(QFile::link(dir.filePath("pipx/venvs/pyinstaller/bin/pyinstaller"),
                        dir.filePath("proj-link/.venv/bin/pyinstaller")));
    QVERIFY(makeEnvironment(dir, "proj-noexec/.venv", venvConfig, true));
    QFile::setPermissions(dir.filePath("proj-noexec/.venv/bin/pyinstaller"),
                          QFile::ReadOwner | QFile::WriteOwner);
#endif
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(tool);
    if (path.removeAll("beside"))
        QVERIFY(QFile::copy(RECORDER_PATH, beside));

    QStringList entries;
    for (const QString &entry : path)
        entries << (entry == "." ? entry : QDir::toNativeSeparators(dir.filePath(entry)));
    qputenv("PATH", entries.join(QDir::listSeparator()).toLocal8Bit());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.filePath("work"));
#ifdef Q_OS_WIN
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    setEnvironment("APPDATA", QDir::toNativeSeparators(dir.filePath("appdata")));
    setEnvironment("LOCALAPPDATA", QDir::toNativeSeparators(dir.filePath("localappdata")));
    const QString profile = qEnvironmentVariable("USERPROFILE");
    setEnvironment("USERPROFILE", QDir::toNativeSeparators(dir.filePath(home)));
    const PythonRegistrations registered(pythons, dir);
#else
    Q_UNUSED(pythons);
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.filePath(home)));
#endif

    // A script without a folder is given as typed: relative to the working folder.
    const FoundTool result = ::findTool(script.contains('/') ? dir.filePath(script) : script);
    const QStringList fallbacks = toolFallbacks();

#ifdef Q_OS_WIN
    setEnvironment("APPDATA", appData);
    setEnvironment("LOCALAPPDATA", localAppData);
    setEnvironment("USERPROFILE", profile);
#else
    qputenv("HOME", previousHome);
#endif
    QDir::setCurrent(previous);
    qputenv("PATH", originalPath);
    QFile::remove(beside);
    QCOMPARE(QDir::fromNativeSeparators(result.program),
             found.isEmpty() ? QString() : dir.filePath(found));
    QCOMPARE(result.environment.folder,
             environment.isEmpty() ? QString() : dir.filePath(environment));
    // The environment's own tool, or where its link leads.
    const QString ownTool =
        QFileInfo(dir.filePath(environment + "/" + environmentProgramFolder() + "/" + tool))
            .canonicalFilePath();
    QCOMPARE(result.fromEnvironment,
             !environment.isEmpty() && !found.isEmpty() && ownTool == dir.filePath(found));
    if (!environment.isEmpty() && !result.fromEnvironment) {
        // The line before the tool's output, or in the line that finds none: the
        // environment and the command that installs the tool there.
        const QString native = QDir::toNativeSeparators(dir.filePath(environment));
#ifdef Q_OS_WIN
        QString install = "\"" + native + "\\Scripts\\python.exe\" -m pip install pyinstaller";
#else
        QString install = "\"" + native + "/bin/python\" -m pip install pyinstaller";
#endif
        if (environment == "proj-uv/.venv")
            install = "uv pip install --python \"" + native + "\" pyinstaller";
        const QString message = found.isEmpty() ? toolMissingMessage(fallbacks, result.environment)
                                                : environmentLacksToolMessage(result.environment);
        QVERIFY2(message.startsWith("marvane: "), qPrintable(message));
        QVERIFY2(message.contains("environment " + native), qPrintable(message));
        QVERIFY2(message.endsWith(install), qPrintable(message + "\n" + install));
        QVERIFY2(message.contains(found.isEmpty() ? tool + " was not found on PATH"
                                                  : "without its packages"),
                 qPrintable(message));
        QVERIFY(!message.contains('\n'));
    }
    if (QByteArray(QTest::currentDataTag()) == "none anywhere") {
        // The line on standard error tells where to put the tool.
        const QString message = toolMissingMessage(fallbacks);
        QVERIFY(!fallbacks.isEmpty());
        QVERIFY2(message.contains(tool + " was not found on PATH"), qPrintable(message));
        for (const QString &candidate : fallbacks)
            QVERIFY2(message.contains(QDir::toNativeSeparators(QFileInfo(candidate).path())),
                     qPrintable(message));
        QVERIFY2(message.contains("pip"), qPrintable(message));
    }
}

// Whose an environment is: another user's, or one others may write to, is passed over.
void tst_Paths::trustedEnvironment_data()
{
    // Each of `environments` is made with pyvenv.cfg and the tool, by the user who runs
    // the test; then each of `changes`, "WHAT PATH", is done: "stranger" hands PATH, with
    // all it holds, to another user; "everyone" lets everyone write to it; "group" lets
    // the user's group write to it; "link" puts in its place a link to a copy of the tool
    // that belongs to the other user. `looker` is who looks: empty for the test's own
    // user, else an account that the lookup runs as. PATH holds "bin" with a tool.
    QTest::addColumn<QStringList>("environments");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("looker");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("environment"); // the environment taken, or empty
    // For each environment passed over, in the walk's order: "ENVIRONMENT PART WHY", the
    // part that it failed on and "owner" (someone else's) or "write" (anyone may write).
    QTest::addColumn<QStringList>("passedOver");

    const QString envTool = environmentProgramFolder() + "/" + tool;
    QTest::newRow("another user's .venv in a parent folder: passed over, the path's runs")
        << QStringList{"shared/.venv"} << QStringList{"stranger shared/.venv"} << QString()
        << "shared/proj/a.py" << QString() << QStringList{"shared/.venv shared/.venv owner"};
    QTest::newRow("the user's own nearer: taken")
        << QStringList{"shared/.venv", "shared/proj/.venv"} << QStringList{"stranger shared/.venv"}
        << QString() << "shared/proj/a.py"
        << "shared/proj/.venv" << QStringList();
    QTest::newRow("past another user's, on to the user's own")
        << QStringList{"own/.venv", "own/proj/.venv"} << QStringList{"stranger own/proj/.venv"}
        << QString() << "own/proj/a.py"
        << "own/.venv" << QStringList{"own/proj/.venv own/proj/.venv owner"};
    QTest::newRow("another user's venv beside the user's own .venv")
        << QStringList{"p/.venv", "p/venv"} << QStringList{"stranger p/.venv"} << QString()
        << "p/a.py"
        << "p/venv" << QStringList{"p/.venv p/.venv owner"};
    QTest::newRow("another user's pyvenv.cfg")
        << QStringList{"p/.venv"} << QStringList{"stranger p/.venv/pyvenv.cfg"} << QString()
        << "p/a.py" << QString() << QStringList{"p/.venv p/.venv/pyvenv.cfg owner"};
    QTest::newRow("another user's program folder")
        << QStringList{"p/.venv"} << QStringList{"stranger p/.venv/" + environmentProgramFolder()}
        << QString() << "p/a.py" << QString()
        << QStringList{"p/.venv p/.venv/" + environmentProgramFolder() + " owner"};
    QTest::newRow("another user's tool")
        << QStringList{"p/.venv"} << QStringList{"stranger p/.venv/" + envTool} << QString()
        << "p/a.py" << QString() << QStringList{"p/.venv p/.venv/" + envTool + " owner"};
    QTest::newRow("the environment's folder writable by everyone")
        << QStringList{"p/.venv"} << QStringList{"everyone p/.venv"} << QString() << "p/a.py"
        << QString() << QStringList{"p/.venv p/.venv write"};
    QTest::newRow("the program folder writable by everyone")
        << QStringList{"p/.venv"} << QStringList{"everyone p/.venv/" + environmentProgramFolder()}
        << QString() << "p/a.py" << QString()
        << QStringList{"p/.venv p/.venv/" + environmentProgramFolder() + " write"};
    QTest::newRow("the tool writable by everyone")
        << QStringList{"p/.venv"} << QStringList{"everyone p/.venv/" + envTool} << QString()
        << "p/a.py" << QString() << QStringList{"p/.venv p/.venv/" + envTool + " write"};
    // As the Public Documents, where an all-users install works: nothing is judged where
    // there is no environment, so a press there is as anywhere else.
    QTest::newRow("below a folder that everyone may change, no environment: nothing said")
        << QStringList() << QStringList{"everyone shared"} << QString() << "shared/proj/a.py"
        << QString() << QStringList();
    QTest::newRow("two passed over, in the walk's order")
        << QStringList{"a/.venv", "a/b/.venv"}
        << QStringList{"stranger a/.venv", "everyone a/b/.venv/" + envTool} << QString()
        << "a/b/c/a.py" << QString()
        << QStringList{"a/b/.venv a/b/.venv/" + envTool + " write", "a/.venv a/.venv owner"};
#ifndef Q_OS_WIN
    QTest::newRow("writable by the user's group: still the user's")
        << QStringList{"p/.venv"} << QStringList{"group p/.venv/bin", "group p/.venv/" + envTool}
        << QString() << "p/a.py"
        << "p/.venv" << QStringList();
    QTest::newRow("the tool a symbolic link to another user's file")
        << QStringList{"p/.venv"} << QStringList{"link p/.venv/" + envTool} << QString() << "p/a.py"
        << QString() << QStringList{"p/.venv p/.venv/" + envTool + " owner"};
    // Links, judged as themselves: "strangerlink PATH TARGET" is a link that the other
    // user made, "ownlink PATH TARGET" one of the user's; "open PATH" lets everyone write
    // into a folder, "sticky PATH" too, but only the owner of an entry may rename it.
    // envs/x is an environment of the user's, outside any project.
    QTest::newRow("another user's link to the user's environment, in a sticky folder")
        << QStringList{"envs/x"} << QStringList{"sticky shared", "strangerlink shared/.venv envs/x"}
        << QString() << "shared/proj/a.py" << QString()
        << QStringList{"shared/.venv shared/.venv link"};
    QTest::newRow("the user's own link to it there: taken, run where it leads")
        << QStringList{"envs/x"} << QStringList{"sticky shared", "ownlink shared/.venv envs/x"}
        << QString() << "shared/proj/a.py"
        << "shared/.venv" << QStringList();
    QTest::newRow("another user's link as the tool")
        << QStringList{"envs/x", "p/.venv"}
        << QStringList{"strangerlink p/.venv/bin/" + tool + " envs/x/bin/" + tool} << QString()
        << "p/a.py" << QString() << QStringList{"p/.venv p/.venv/bin/" + tool + " link"};
    QTest::newRow("another user's link as the program folder")
        << QStringList{"envs/x", "p/.venv"} << QStringList{"strangerlink p/.venv/bin envs/x/bin"}
        << QString() << "p/a.py" << QString() << QStringList{"p/.venv p/.venv/bin link"};
    QTest::newRow("the user's link to another user's link")
        << QStringList{"envs/x"}
        << QStringList{"strangerlink envs/y envs/x", "ownlink p/.venv envs/y"} << QString()
        << "p/a.py" << QString() << QStringList{"p/.venv envs/y link"};
    QTest::newRow("a folder on the way writable by everyone, not sticky")
        << QStringList{"open/p/.venv"} << QStringList{"open open"} << QString() << "open/p/a.py"
        << QString() << QStringList{"open/p/.venv open way"};
    QTest::newRow("the same folder sticky, with the user's own entries: taken")
        << QStringList{"open/p/.venv"} << QStringList{"sticky open"} << QString() << "open/p/a.py"
        << "open/p/.venv" << QStringList();
    QTest::newRow("the user's link leading through a folder writable by everyone")
        << QStringList{"open/x"} << QStringList{"open open", "ownlink p/.venv open/x"} << QString()
        << "p/a.py" << QString() << QStringList{"p/.venv open way"};
    // The test runs as root: these look as a user who is not.
    QTest::newRow("root's environment, for another user: the system's, taken")
        << QStringList{"p/.venv"} << QStringList() << "nobody"
        << "p/a.py"
        << "p/.venv" << QStringList();
    QTest::newRow("another user's, for a user who is not root either")
        << QStringList{"p/.venv"} << QStringList{"stranger p/.venv"} << "nobody"
        << "p/a.py" << QString() << QStringList{"p/.venv p/.venv owner"};
#endif
}

void tst_Paths::trustedEnvironment()
{
    QFETCH(QStringList, environments);
    QFETCH(QStringList, changes);
    QFETCH(QString, looker);
    QFETCH(QString, script);
    QFETCH(QString, environment);
    QFETCH(QStringList, passedOver);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath("bin") && QFile::copy(RECORDER_PATH, dir.filePath("bin/" + tool)));
    QVERIFY(QFile::copy(RECORDER_PATH, dir.filePath("stranger's tool")));
    const QByteArray config = "home = /usr/bin\ninclude-system-site-packages = false\n";
    for (const QString &folder : environments)
        QVERIFY(makeEnvironment(dir, folder, config, true));
    QVERIFY(dir.mkpath(QFileInfo(script).path()));
    const bool needsStranger =
        looker == "nobody" || changes.join(' ').contains(QRegularExpression("stranger|\\blink"));
    if (needsStranger && !handToStranger(dir.filePath("stranger's tool")))
        MARVANE_LACKS("needs root, the account marvane-stranger (tests/run makes it), and Linux "
                      "or Wine");
    for (const QString &change : changes) {
        const QString what = change.section(' ', 0, 0);
        const QString path = dir.filePath(change.section(' ', 1));
        if (what == "stranger") {
            QVERIFY2(handToStranger(path), qPrintable(path));
        } else if (what == "everyone") {
            QVERIFY2(letEveryoneWrite(path), qPrintable(path));
        } else if (what == "group") {
            QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteGroup));
        } else if (what == "link") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(dir.filePath("stranger's tool"), path));
        } else if (what == "strangerlink" || what == "ownlink") {
            const QString link = dir.filePath(change.section(' ', 1, 1));
            QVERIFY(QFileInfo(link).isDir() ? QDir(link).removeRecursively()
                                            : !QFileInfo::exists(link) || QFile::remove(link));
            QVERIFY(dir.mkpath(QFileInfo(link).path()));
            QVERIFY(QFile::link(dir.filePath(change.section(' ', 2)), link));
            if (what == "strangerlink")
                QVERIFY2(handToStranger(link), qPrintable(link));
        } else if (what == "open" || what == "sticky") {
            QVERIFY(dir.mkpath(change.section(' ', 1)));
            QVERIFY(letEveryoneWrite(path, what == "sticky"));
        }
    }

    qputenv("PATH", QFile::encodeName(QDir::toNativeSeparators(dir.filePath("bin"))));
    FoundTool result;
#ifdef Q_OS_WIN
    QVERIFY(looker.isEmpty());
    result = ::findTool(dir.filePath(script));
#else
    if (!looker.isEmpty()) {
        // The fixture is root's: others may look into it, not change it. Only the user
        // changes, not the groups: root's group may look too.
        QVERIFY(QFile::setPermissions(root.path(), QFile::permissions(root.path()) |
                                                       QFile::ReadGroup | QFile::ExeGroup |
                                                       QFile::ReadOther | QFile::ExeOther));
        const passwd *account = getpwnam(looker.toLocal8Bit().constData());
        QVERIFY(account && seteuid(account->pw_uid) == 0);
    }
    result = ::findTool(dir.filePath(script));
    if (!looker.isEmpty())
        QVERIFY(seteuid(0) == 0);
#endif
    qputenv("PATH", originalPath);

    QCOMPARE(result.environment.folder,
             environment.isEmpty() ? QString() : dir.filePath(environment));
    // What runs is where the links lead.
    QCOMPARE(
        QDir::fromNativeSeparators(result.program),
        environment.isEmpty()
            ? dir.filePath("bin/" + tool)
            : QFileInfo(dir.filePath(environment + "/" + environmentProgramFolder() + "/" + tool))
                  .canonicalFilePath());
    QCOMPARE(result.passedOver.size(), passedOver.size());
    for (int i = 0; i < passedOver.size(); ++i) {
        // One line: the environment, its owner, the part it failed on and why.
        const QStringList expected = passedOver[i].split(' ');
        const QString line = result.passedOver[i];
        const QString folder = QDir::toNativeSeparators(dir.filePath(expected[0]));
        const QString part = QDir::toNativeSeparators(dir.filePath(expected[1]));
        QVERIFY(!line.contains('\n'));
        if (expected[2] == "link") {
            // Named with the link's owner; the environment's would be read behind it.
            const QString made = "a link made by " + ownerName(dir.filePath("stranger's tool")) +
                                 ", who may point it elsewhere at any time";
            QCOMPARE(line, "marvane: passed over the environment " + folder + ": " +
                               (part == folder ? made : part + " is " + made));
            continue;
        }
        if (expected[2] == "way") {
            QVERIFY2(line.startsWith("marvane: passed over the environment " + folder + ": " +
                                     part + " is writable by everyone and not sticky"),
                     qPrintable(line));
            continue;
        }
        QVERIFY2(line.startsWith("marvane: passed over the environment " + folder + ", owned by " +
                                 ownerName(dir.filePath(expected[0])) + ": "),
                 qPrintable(line));
        QVERIFY2(line.contains(": " + part + " "), qPrintable(line + "\n" + part));
        if (expected[2] == "owner") {
            const QString stranger = ownerName(dir.filePath("stranger's tool"));
            QVERIFY2(line.contains("belongs to " + stranger + ", neither you nor the system"),
                     qPrintable(line + "\n" + stranger));
        } else {
            QVERIFY2(line.contains("is writable by "), qPrintable(line));
        }
        QVERIFY(!line.contains('\n'));
    }
}

// Each manager's environment, where the real manager made it and names it.
void tst_Paths::managerEnvironment_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("folder"); // the project, from the row's folder; link/ leads to real/
    QTest::addColumn<QString>("name");   // the project's name, for Poetry and Hatch
    QTest::addColumn<QString>("setting"); // what the row changes of the managers' defaults
    // The file that makes it a project: empty for the manager's own, else Pipenv's
    // "pyproject.toml" or "pylock.toml" (a standard pyproject.toml with Pipenv's lock).
    QTest::addColumn<QString>("layout");

    const struct
    {
        const char *tag;
        const char *folder;
        const char *name;
    } folders[] = {
        {"capitals and spaces", "My Project", "My_Great.Project"},
        {"chinese", "项目 文件", "xiangmu"},
        {"shell characters", "a&b 'c' #1 %PATH%", "shell-chars"},
        {"through a link", "link/proj", "linked"},
        // Poetry and Pipenv cut names at 42 characters, as Python counts them.
        {"long names", "很长的项目名字很长的项目名字很长的项目名字很长的项目名字很长的项目名字😀😀😀",
         "a-very-long-project-name-well-past-forty-two-characters"},
    };
    // Pipenv's projects as its releases before 2027 made them, with a Pipfile, and as
    // 2027 makes them, without.
    const struct
    {
        const char *tag;
        const char *manager;
        const char *layout;
    } managers[] = {{"poetry", "poetry", ""},
                    {"pipenv", "pipenv", ""},
                    {"pipenv pyproject", "pipenv", "pyproject.toml"},
                    {"hatch", "hatch", ""},
                    {"pdm", "pdm", ""}};
    for (const auto &manager : managers)
        for (const auto &folder : folders) {
#ifdef Q_OS_WIN
            // A Windows link is a shortcut file, which no path goes through.
            if (QByteArray(folder.folder).startsWith("link/"))
                continue;
#endif
            QTest::newRow(qPrintable(QString(manager.tag) + ", " + folder.tag))
                << manager.manager << folder.folder << folder.name << QString() << manager.layout;
        }
    const struct
    {
        const char *tag;
        const char *manager;
        const char *setting;
        const char *layout;
    } settings[] = {
        {"poetry, virtualenvs.path", "poetry", "virtualenvs.path", ""},
        {"poetry, POETRY_VIRTUALENVS_PATH", "poetry", "POETRY_VIRTUALENVS_PATH", ""},
        {"poetry, in the project", "poetry", "in-project", ""},
        {"pipenv, WORKON_HOME", "pipenv", "WORKON_HOME", ""},
        {"pipenv, a .venv file", "pipenv", ".venv file", ""},
        {"pipenv pyproject, WORKON_HOME", "pipenv", "WORKON_HOME", "pyproject.toml"},
        {"pipenv pyproject, marked by Pipenv's pylock.toml alone", "pipenv", "", "pylock.toml"},
        {"hatch, HATCH_DATA_DIR", "hatch", "HATCH_DATA_DIR", ""},
        {"hatch, path in the project", "hatch", "path", ""},
        {"pdm, venv.location", "pdm", "venv.location", ""},
        {"pdm, no .pdm-python", "pdm", "no .pdm-python", ""},
    };
    for (const auto &setting : settings)
        QTest::newRow(setting.tag) << QString(setting.manager) << "proj"
                                   << "proj" << QString(setting.setting) << QString(setting.layout);
}

void tst_Paths::managerEnvironment()
{
    QFETCH(QString, manager);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QFETCH(QString, layout);
    if (!missingManagers().isEmpty())
        QSKIP("needs the project managers, named at the start");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ScopedVariables variables;
    giveHome(variables, root);

    // The project as its user reaches it, and where it lies.
    const QString project = root + '/' + folder;
    QString real = project;
    if (folder.startsWith("link/")) {
        real = root + "/real/" + folder.mid(5);
        QVERIFY(QDir().mkpath(root + "/real"));
        QVERIFY(QFile::link(root + "/real", root + "/link"));
    }
    QVERIFY(QDir().mkpath(real + "/src"));
    if (!layout.isEmpty()) {
        QCOMPARE(
            writeFile(real + "/pyproject.toml", pipenvPyproject(name, layout == "pylock.toml")),
            QString());
        if (layout == "pylock.toml")
            QCOMPARE(writeFile(real + "/pylock.toml", pipenvLock()), QString());
    } else {
        QCOMPARE(writeFile(real + (manager == "pipenv" ? "/Pipfile" : "/pyproject.toml"),
                           projectFile(manager, name) +
                               (setting == "path" ? "path = \".hatch-env\"\n" : "")),
                 QString());
    }

    if (setting == "virtualenvs.path")
        QVERIFY(runManager(manager, project, {"config", "virtualenvs.path", root + "/envs"}));
    else if (setting == "in-project")
        QVERIFY(
            runManager(manager, project, {"config", "virtualenvs.in-project", "true", "--local"}));
    else if (setting == "POETRY_VIRTUALENVS_PATH")
        variables.set(setting, QDir::toNativeSeparators(root + "/poetry envs"));
    else if (setting == "WORKON_HOME")
        variables.set(setting, QDir::toNativeSeparators(root + "/workon home"));
    else if (setting == "HATCH_DATA_DIR")
        variables.set(setting, QDir::toNativeSeparators(root + "/hatch data"));
    else if (setting == ".venv file")
        QCOMPARE(writeFile(real + "/.venv", "named-env\n"), QString());
    else if (setting == "venv.location")
        QVERIFY(
            runManager(manager, project,
                       {"config", "venv.location", QDir::toNativeSeparators(root + "/pdm envs")}));

    // The manager makes the environment, then names it.
    QString named;
    QVERIFY(makeManagedEnvironment(manager, project, &named));
    // One made in the Wine prefix's AppData goes with the row.
    const auto remove = qScopeGuard([&] {
        if (!named.startsWith(root + '/') && named.contains("/AppData/"))
            QDir(named).removeRecursively();
    });
    QVERIFY2(QFileInfo(named + "/pyvenv.cfg").isFile(), qPrintable(named));
    // Without the Python it saved, PDM looks among its environments for the project, in
    // venv.location.
    if (setting == "no .pdm-python" || setting == "venv.location")
        QVERIFY(QFile::remove(real + "/.pdm-python"));

    // The in-project one is the project's .venv, which the walk finds before any rule.
    const bool inProject = setting == "in-project";
    const QString rule = managerRule(manager, project);
    QCOMPARE(rule, inProject ? QString() : named);
    const ScriptEnvironment found = scriptEnvironment(project + "/src/main.py");
    QCOMPARE(found.folder, named);
    const EnvironmentKind *kind = environmentKind(manager);
    QCOMPARE(found.kind, inProject ? ownEnvironmentKind() : kind);
    QCOMPARE(found.project, project);

    // Without the tool there, the line names the manager's command, to run in the project.
    const QString line = environmentLacksToolMessage(found);
    QVERIFY2(line.contains(QDir::toNativeSeparators(named)), qPrintable(line));
    if (!inProject) {
        QVERIFY2(
            line.contains("running in the project's folder " + QDir::toNativeSeparators(project)),
            qPrintable(line));
        // Pipenv 2027 refuses --dev for a pyproject.toml's: its development group is named.
        const char *command = manager == "poetry" ? "poetry add --group dev pyinstaller"
                              : manager == "pipenv"
                                  ? (layout.isEmpty() ? "pipenv install --dev pyinstaller"
                                                      : "pipenv install --group dev pyinstaller")
                              : manager == "pdm" ? "pdm add -d pyinstaller"
                                                 : "hatch run pyinstaller --version";
        QVERIFY2(line.endsWith(command), qPrintable(line));
    }

    // Pipenv names it in the .venv file that it writes into the project, and without that
    // file by its name rule.
    if (manager == "pipenv" && setting != ".venv file") {
        QVERIFY2(QFile::remove(real + "/.venv"), "Pipenv wrote no .venv file");
        QString again;
        QVERIFY(runManager(manager, project, {"--venv"}, &again));
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(again)), named);
        QCOMPARE(managerRule(manager, project), named);
        QCOMPARE(scriptEnvironment(project + "/src/main.py").folder, named);
    }

#ifndef Q_OS_WIN
    // Where the manager keeps it, another user's is passed over as a .venv would be.
    if (geteuid() != 0 || !getpwnam(strangerName().toLocal8Bit().constData()))
        QSKIP("the rest needs root and the account marvane-stranger, named at the start");
    QVERIFY(handToStranger(named));
    QStringList passedOver;
    QCOMPARE(scriptEnvironment(project + "/src/main.py", &passedOver).folder, QString());
    QCOMPARE(passedOver.size(), 1);
    QVERIFY2(passedOver.first().startsWith("marvane: passed over the environment " + named +
                                           ", owned by " + strangerName()),
             qPrintable(passedOver.first()));
#endif
}

// A project file that is broken, huge, deep, binary or no file gives no environment, at once.
void tst_Paths::projectFiles_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("file"); // from the project folder; ~ is the home
    QTest::addColumn<QByteArray>("content");

    QByteArray large = "[project]\nname = \"large\"\n";
    while (large.size() <= 2 << 20)
        large += "# " + QByteArray(78, 'x') + '\n';
    const QByteArray binary = QByteArray::fromHex("7f454c4602010100000000000000000003003e00") +
                              QByteArray(64, '\0') + "\xff\xfe\x80";
    const QByteArray deep = "a = " + QByteArray(100000, '[');
    const struct
    {
        const char *tag;
        QByteArray content;
    } contents[] = {
        {"not TOML", "this is = = not [TOML\n"},
        {"truncated", "[project]\nname = \"proj"},
        {"binary", binary},
        {"very large", large},
        {"nested 100000 deep", deep},
        {"invalid UTF-8", "[project]\nname = \"\xc3\x28\"\n"},
        {"a number beyond a double", "[project]\nname = \"proj\"\n[tool.x]\nbig = 1e999\n"},
    };
    const struct
    {
        const char *manager;
        const char *file;
    } files[] = {
        {"hatch", "pyproject.toml"},  {"hatch", "hatch.toml"},     {"poetry", "pyproject.toml"},
        {"poetry", "poetry.toml"},    {"poetry", "~/config.toml"}, {"poetry", "~/envs.toml"},
        {"pipenv", "pyproject.toml"}, {"pipenv", "pylock.toml"},
    };
    for (const auto &file : files)
        for (const auto &content : contents)
            QTest::newRow(qPrintable(QString(file.manager) + ", " + file.file + ", " + content.tag))
                << file.manager << file.file << content.content;
    QTest::newRow("hatch, pyproject.toml, a folder") << "hatch"
                                                     << "pyproject.toml" << QByteArray("/");
#ifndef Q_OS_WIN
    QTest::newRow("hatch, pyproject.toml, a FIFO") << "hatch"
                                                   << "pyproject.toml" << QByteArray("|");
    QTest::newRow("poetry, ~/config.toml, a FIFO") << "poetry"
                                                   << "~/config.toml" << QByteArray("|");
#endif
}

void tst_Paths::strangersProjectFiles_data()
{
    // A project's file that another user has made, in a folder of theirs where the user's
    // script lies: "swapped" when they keep exchanging it with a FIFO, as fast as the
    // system lets them (renameat2's RENAME_EXCHANGE); "link" when it is their link to a
    // sound file of the user's; "own link" the user's own link, in the user's folder.
    // Whether the manager's environment is found.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("trick");
    QTest::addColumn<bool>("found");

    QTest::newRow("hatch, pyproject.toml swapped with a FIFO") << "pyproject.toml"
                                                               << "swapped" << false;
    QTest::newRow("pdm, .pdm-python swapped with a FIFO") << ".pdm-python"
                                                          << "swapped" << false;
    QTest::newRow("pipenv, .venv swapped with a FIFO") << ".venv"
                                                       << "swapped" << false;
    QTest::newRow("hatch, pyproject.toml their link to yours") << "pyproject.toml"
                                                               << "link" << false;
    QTest::newRow("pdm, .pdm-python their link to yours") << ".pdm-python"
                                                          << "link" << false;
    QTest::newRow("hatch, pyproject.toml your own link") << "pyproject.toml"
                                                         << "own link" << true;
    QTest::newRow("pipenv, .venv your own link") << ".venv"
                                                 << "own link" << true;
}

// Reading a project's file neither blocks nor follows a link that was not judged.
void tst_Paths::strangersProjectFiles()
{
#ifdef Q_OS_WIN
    // Wine opens a FIFO without blocking, as a pipe whose read ends at once, and Wine 8
    // shows a Linux link as what it leads to: neither hole is there to show.
    QSKIP("Linux: under Wine a FIFO never blocks, and a Linux link is no link");
#else
    QFETCH(QString, file);
    QFETCH(QString, trick);
    QFETCH(bool, found);
    const QString manager = QString::fromUtf8(QTest::currentDataTag()).section(',', 0, 0);
    if (geteuid() != 0 || !getpwnam(strangerName().toLocal8Bit().constData()))
        MARVANE_LACKS("needs root and the account " + strangerName() + ", named at the start");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    // The other user may go through the test's folder.
    QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther));
    ScopedVariables variables;
    giveHome(variables, root);
    const QString project = root + "/p";
    QVERIFY(QDir().mkpath(project) && QDir().mkpath(root + "/mine"));
    QCOMPARE(writeFile(project + "/main.py", "print(1)\n"), QString());
    if (manager == "pipenv")
        QCOMPARE(writeFile(project + "/Pipfile", projectFile("pipenv", "proj")), QString());
    const QByteArray sound = file == ".pdm-python" ? (root + "/envs/x/bin/python\n").toUtf8()
                             : file == ".venv"     ? (root + "/envs/y\n").toUtf8()
                                                   : projectFile(manager, "proj");
    const QString path = project + '/' + file;
    const QString fifo = path + ".fifo";
    if (trick == "swapped") {
        QCOMPARE(writeFile(path, sound), QString());
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    } else {
        QCOMPARE(writeFile(root + "/mine/" + file, sound), QString());
        QVERIFY(QFile::link(root + "/mine/" + file, path));
    }
    if (trick != "own link")
        QVERIFY(handToStranger(project));
    const auto rule = [&] { return managerRule(manager, project); };
    if (trick != "swapped") {
        QCOMPARE(!rule().isEmpty(), found);
        return;
    }

    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(fifo);
    const pid_t swapper = startAsStranger([&] {
        for (;;)
            renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
    });
    QVERIFY(swapper > 0);
    QAtomicInt lookups = 0;
    QScopedPointer<QThread> looker(QThread::create([&] {
        QElapsedTimer timer;
        timer.start();
        while (!timer.hasExpired(1500)) {
            rule();
            lookups.ref();
        }
    }));
    looker->start();
    const bool ended = looker->wait(15000);
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    if (!ended) {
        // A writer lets the open that waits for one go on, so that the thread can end.
        for (const QByteArray &name : {from, to}) {
            const int writer = open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                close(writer);
        }
        looker->wait();
    }
    QVERIFY2(ended, qPrintable("a lookup still waited in open() after 15 s, " +
                               QString::number(lookups.loadRelaxed()) + " done before"));
    QVERIFY(lookups.loadRelaxed() > 0);
    Q_UNUSED(found);
#endif
}

// The Poetry project of the fixture, whose environment the real Poetry makes once, with
// Poetry's settings and record in config/; the variables set for it.
QString tst_Paths::poetryProject(ScopedVariables &variables)
{
    const QString root = QFileInfo(filesFixture.path()).canonicalFilePath();
    variables.set("POETRY_CONFIG_DIR", QDir::toNativeSeparators(root + "/config"));
    variables.set("POETRY_VIRTUALENVS_PATH", QDir::toNativeSeparators(root + "/config"));
    const QString project = root + "/poetry";
    // What a row of projectFiles left there, sound or broken, goes.
    for (const QString &left : {project + "/poetry.toml", root + "/config/config.toml"}) {
        if (QFileInfo(left).isDir())
            QDir(left).removeRecursively();
        QFile::remove(left);
    }
    if (!QDir().mkpath(project) || !QDir().mkpath(root + "/config") ||
        !writeFile(project + "/pyproject.toml", projectFile("poetry", "proj")).isEmpty())
        return QString();
    if (poetryRecord.isEmpty()) {
        if (!runManager("poetry", project, {"env", "use", managedPython()}))
            return QString();
        QFile record(root + "/config/envs.toml");
        if (!record.open(QIODevice::ReadOnly))
            return QString();
        poetryRecord = record.readAll();
    }
    QFile::remove(root + "/config/envs.toml");
    return writeFile(root + "/config/envs.toml", poetryRecord).isEmpty() ? project : QString();
}

void tst_Paths::projectFiles()
{
    QFETCH(QString, manager);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    if (manager == "poetry" && !missingManagers().isEmpty())
        QSKIP("needs Poetry, named at the start");
    // The projects stay from row to row: Poetry makes its environment once.
    QVERIFY(filesFixture.isValid());
    const QString root = QFileInfo(filesFixture.path()).canonicalFilePath();
    ScopedVariables variables;
    giveHome(variables, root);
    const QString project = root + '/' + manager;
    QVERIFY(QDir().mkpath(project));
    QVERIFY(QDir().mkpath(root + "/config"));
    const QString path =
        file.startsWith("~/") ? root + "/config/" + file.mid(2) : project + '/' + file;

    // Sound files first, which give the environment.
    for (const QString &left :
         {project + "/pyproject.toml", project + "/hatch.toml", project + "/poetry.toml",
          root + "/config/config.toml", project + "/pylock.toml"}) {
        if (QFileInfo(left).isDir())
            QVERIFY(QDir(left).removeRecursively());
        QFile::remove(left);
    }
    if (manager == "pipenv") {
        // Pipenv's pyproject.toml, or a standard one with Pipenv's lock, and the .venv file
        // that names its environment.
        const bool lock = file == "pylock.toml";
        QCOMPARE(writeFile(project + "/pyproject.toml", pipenvPyproject("proj", lock)), QString());
        if (lock)
            QCOMPARE(writeFile(project + "/pylock.toml", pipenvLock()), QString());
        QFile::remove(project + "/.venv");
        QCOMPARE(writeFile(project + "/.venv", (root + "/envs/proj\n").toUtf8()), QString());
    } else {
        QCOMPARE(writeFile(project + "/pyproject.toml", projectFile(manager, "proj")), QString());
    }
    if (manager == "poetry")
        QCOMPARE(poetryProject(variables), project);
    auto rule = [&] { return managerRule(manager, project); };
    QVERIFY2(!rule().isEmpty(), "the project has an environment while its files are sound");

    if (content == "/") {
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
    } else if (content == "|") {
#ifndef Q_OS_WIN
        QFile::remove(path);
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else {
        QFile::remove(path);
        QCOMPARE(writeFile(path, content), QString());
    }
    // Nothing from a broken file, at once: no crash, no hang.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(rule(), QString());
    QCOMPARE(scriptEnvironment(project + "/main.py").folder, QString());
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed()) + " ms"));
}

void tst_Paths::pipenvVenvFile_data()
{
    // The project's .venv file, with {root} for the row's folder; what it is: "file", or
    // "link" (a link to a file of that content in other/), "stranger" (a file of another
    // user's), "strangerlink" (another user's link to a file of the user's), "fifo".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // The environment that it names, from the row's folder, or none; other/x,
    // proj/envs/a, proj/local and workon/named (WORKON_HOME's) are environments.
    QTest::addColumn<QString>("environment");
    // The line that refuses the file, {file} its path, {owner} its owner.
    QTest::addColumn<QString>("passedOver");

    const QByteArray absolute = "{root}/other/x";
    QTest::newRow("a path and a line break, as Pipenv writes it") << "file" << absolute + "\n"
                                                                  << "other/x" << QString();
    QTest::newRow("no line break") << "file" << absolute << "other/x" << QString();
    QTest::newRow("a Windows line break") << "file" << absolute + "\r\n"
                                          << "other/x" << QString();
    QTest::newRow("a path from the project")
        << "file" << QByteArray("envs/a\n") << "proj/envs/a" << QString();
    QTest::newRow("a bare name: in Pipenv's home")
        << "file" << QByteArray("named\n") << "workon/named" << QString();
    QTest::newRow("a bare name of an environment in the project")
        << "file" << QByteArray("local\n") << "proj/local" << QString();
    // Pipenv refuses these, and makes no environment of its own instead.
    QTest::newRow("empty") << "file" << QByteArray() << QString() << QString();
    QTest::newRow("a line break alone") << "file" << QByteArray("\n") << QString() << QString();
    QTest::newRow("spaces alone") << "file" << QByteArray("   \n") << QString() << QString();
    QTest::newRow("two lines") << "file" << absolute + "\n" + absolute + "\n"
                               << QString() << QString();
    QTest::newRow("a byte-order mark") << "file"
                                       << "\xef\xbb\xbf" + absolute + "\n"
                                       << QString() << QString();
    QTest::newRow("not UTF-8") << "file" << QByteArray("{root}/other/\xff\n") << QString()
                               << QString();
    QTest::newRow("a NUL") << "file" << absolute + QByteArray(1, '\0') + "\n"
                           << QString() << QString();
    QTest::newRow("another user's file")
        << "stranger" << absolute + "\n"
        << QString()
        << "marvane: passed over Pipenv's .venv file {file}, owned by {owner}: it belongs to "
           "{owner}, neither you nor the system";
#ifndef Q_OS_WIN
    // Read from the folder of the file that it leads to, as Pipenv reads it.
    QTest::newRow("the user's link to a file elsewhere")
        << "link" << QByteArray("x\n") << "other/x" << QString();
    // The walk judges a .venv link as the project's own environment, and says so once.
    QTest::newRow("another user's link to a file of the user's")
        << "strangerlink" << absolute + "\n"
        << QString()
        << "marvane: passed over the environment {file}: a link made by " + strangerName() +
               ", who may point it elsewhere at any time";
    QTest::newRow("a FIFO") << "fifo" << QByteArray() << QString() << QString();
#endif
}

// The .venv file of a Pipenv project as the real Pipenv reads it, and as the user's own
// or not.
void tst_Paths::pipenvVenvFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, environment);
    QFETCH(QString, passedOver);
    if (!missingManagers().isEmpty())
        QSKIP("needs the project managers, named at the start");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ScopedVariables variables;
    giveHome(variables, root);
    variables.set("WORKON_HOME", QDir::toNativeSeparators(root + "/workon"));
    const QString project = root + "/proj";
    QVERIFY(QDir().mkpath(project));
    QCOMPARE(writeFile(project + "/pyproject.toml", pipenvPyproject("proj")), QString());
    // Environments as Pipenv knows them: pyvenv.cfg and the activation script.
    const QDir top(root);
    const QString activate = environmentProgramFolder() == "Scripts" ? "activate.bat" : "activate";
    for (const char *made : {"other/x", "proj/envs/a", "proj/local", "workon/named"}) {
        QVERIFY(makeEnvironment(top, made, "home = /usr/bin\n", false));
        QCOMPARE(writeFile(top.filePath(QString(made) + "/" + environmentProgramFolder() + "/" +
                                        activate),
                           ""),
                 QString());
    }

    content.replace("{root}", QDir::toNativeSeparators(root).toUtf8());
    const QString file = project + "/.venv";
    if (kind == "fifo") {
#ifndef Q_OS_WIN
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
    } else if (kind == "link" || kind == "strangerlink") {
        QCOMPARE(writeFile(root + "/other/redirect", content), QString());
        QVERIFY(QFile::link(root + "/other/redirect", file));
    } else {
        QCOMPARE(writeFile(file, content), QString());
    }
    if ((kind == "stranger" || kind == "strangerlink") && !handToStranger(file))
        MARVANE_LACKS("needs root, the account marvane-stranger (tests/run makes it), and Linux "
                      "or Wine");

    QElapsedTimer timer;
    timer.start();
    const QString expected = environment.isEmpty() ? QString() : root + "/" + environment;
    QCOMPARE(managerRule("pipenv", project), expected);
    QStringList lines;
    QCOMPARE(scriptEnvironment(project + "/main.py", &lines).folder, expected);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed()) + " ms"));
    if (passedOver.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join("\n")));
    } else {
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first(), passedOver.replace("{file}", QDir::toNativeSeparators(file))
                                    .replace("{owner}", ownerName(file)));
    }

    // The real Pipenv names the same environment, or refuses the file too; it would read
    // another user's, and wait on a FIFO.
    if (kind == "file" || kind == "link") {
        QString named;
        const bool named_ = runManager("pipenv", project, {"--venv"}, &named);
        QCOMPARE(named_ ? QDir::cleanPath(QDir::fromNativeSeparators(named)) : QString(), expected);
    }
}

// Which of a Poetry project's environments for several Pythons is taken: the recorded one,
// else the newest by number.
void tst_Paths::poetryPythons_data()
{
    QTest::addColumn<QStringList>("others"); // environments of other Pythons beside Poetry's own
    QTest::addColumn<QString>("recorded");   // the minor version in envs.toml, or none
    QTest::addColumn<QString>("expected");

    // Poetry's own is for the tests' Python, "own"; "older" is 3.9, "newer" the minor
    // version after the own: 3.9 sorts after 3.1x as text, not as a number.
    QTest::newRow("the newest, by number") << QStringList{"older", "newer"} << QString() << "newer";
    QTest::newRow("the newest of an older") << QStringList{"older"} << QString() << "own";
    QTest::newRow("the recorded one over a newer") << QStringList{"newer"} << "own"
                                                   << "own";
    QTest::newRow("the recorded older one") << QStringList{"older", "newer"} << "older"
                                            << "older";
}

void tst_Paths::poetryPythons()
{
    QFETCH(QStringList, others);
    QFETCH(QString, recorded);
    QFETCH(QString, expected);
    if (!missingManagers().isEmpty())
        QSKIP("needs the project managers, named at the start");
    const QString version = managedPythonVersion();
    const QString newer = "3." + QString::number(version.section('.', 1).toInt() + 1);
    const auto minor = [&](const QString &name) {
        return name == "own" ? version : name == "newer" ? newer : name == "older" ? "3.9" : name;
    };
    for (QString &other : others)
        other = minor(other);
    recorded = minor(recorded);
    expected = minor(expected);
    QVERIFY(filesFixture.isValid());
    const QString root = QFileInfo(filesFixture.path()).canonicalFilePath();
    ScopedVariables variables;
    giveHome(variables, root);
    const QString project = poetryProject(variables);
    QVERIFY(!project.isEmpty());
    const QString own = managerRule("poetry", project);
    QVERIFY2(own.endsWith("-py" + version), qPrintable(own));
    const QString base = own.chopped(version.size());
    const auto remove = qScopeGuard([&] {
        for (const QString &other : others)
            QDir(base + other).removeRecursively();
    });
    for (const QString &other : others)
        QVERIFY(QDir().mkpath(base + other));
    QFile::remove(root + "/config/envs.toml");
    if (!recorded.isEmpty())
        QCOMPARE(writeFile(root + "/config/envs.toml",
                           "[" + QFileInfo(base).fileName().chopped(3).toUtf8() + "]\nminor = \"" +
                               recorded.toUtf8() + "\"\npatch = \"" + recorded.toUtf8() + ".0\"\n"),
                 QString());
    QCOMPARE(managerRule("poetry", project), base + expected);
}

#ifdef Q_OS_WIN
// The Windows access rule on access lists given in SDDL: who besides the user may change it.
void tst_Paths::judgeAccess_data()
{
    // An owner and an access list in SDDL, as icacls and PowerShell show them; SY is
    // SYSTEM, BA Administrators, BU Users, WD Everyone, AU Authenticated Users. "user" is
    // the user who runs the program, "other" another user.
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<bool>("administrator"); // the user's token holds Administrators
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("sid"); // the owner or the group that the verdict names
    // A part of the environment or a link on the way (a junction or symbolic link, judged
    // as the reparse point itself), or a folder on the way.
    QTest::addColumn<int>("role");

    const QString installer = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    // A folder in the user's profile.
    const QString profile = "D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;user)";
    const QString modify = "0x1301bf"; // read, write, run, delete
    const int trusted = AccessVerdict::Trusted;
    const int foreign = AccessVerdict::ForeignOwner;
    const int writable = AccessVerdict::WritableByOthers;
    const int renamable = AccessVerdict::RenamableByOthers;
    const int part = int(AccessRole::Part);
    const int way = int(AccessRole::Folder);
    QTest::newRow("the user's, in the profile")
        << "O:user" + profile << false << trusted << "" << part;
    QTest::newRow("the user's, Everyone may read and run")
        << "O:user" + profile + "(A;;0x1200a9;;;WD)" << false << trusted << "" << part;
    QTest::newRow("another user's") << "O:other" + profile << false << foreign << "other" << part;
    QTest::newRow("another user's, for an administrator")
        << "O:other" + profile << true << foreign << "other" << part;
    QTest::newRow("SYSTEM's") << "O:SY" + profile << false << trusted << "" << part;
    QTest::newRow("TrustedInstaller's, as in Program Files")
        << "O:" + installer + "D:(A;;FA;;;" + installer + ")(A;;" + modify + ";;;SY)(A;;" + modify +
               ";;;BA)(A;;0x1200a9;;;BU)"
        << false << trusted << "" << part;
    QTest::newRow("Administrators', the user elevated")
        << "O:BA" + profile << true << trusted << "" << part;
    QTest::newRow("Administrators', the user not a member or not elevated")
        << "O:BA" + profile << false << foreign << "S-1-5-32-544" << part;
    QTest::newRow("Everyone may write")
        << "O:user" + profile + "(A;;FA;;;WD)" << false << writable << "S-1-1-0" << part;
    // What a folder that a standard user makes in C:\ inherits.
    QTest::newRow("Authenticated Users may modify")
        << "O:user" + profile + "(A;;" + modify + ";;;AU)" << false << writable << "S-1-5-11"
        << part;
    QTest::newRow("Users may add folders")
        << "O:user" + profile + "(A;;0x1200ad;;;BU)" << false << writable << "S-1-5-32-545" << part;
    QTest::newRow("Users may change its access list")
        << "O:user" + profile + "(A;;0x1600a9;;;BU)" << false << writable << "S-1-5-32-545" << part;
    QTest::newRow("Everyone's generic write")
        << "O:user" + profile + "(A;;GW;;;WD)" << false << writable << "S-1-1-0" << part;
    // C:\'s own entry for Authenticated Users, for what is made inside it.
    QTest::newRow("an entry only for what is made inside")
        << "O:user" + profile + "(A;OICIIO;" + modify + ";;;AU)" << false << trusted << "" << part;
    QTest::newRow("write denied to Everyone before Users are granted it")
        << "O:userD:(D;;0x116;;;WD)(A;;FA;;;SY)(A;;FA;;;user)(A;;0x1201bf;;;BU)" << false << trusted
        << "" << part;
    QTest::newRow("another user may write: only the broad groups count")
        << "O:user" + profile + "(A;;FA;;;other)" << false << trusted << "" << part;
    QTest::newRow("no access list at all") << "O:user" << false << writable << "" << part;
    QTest::newRow("another user's, with no access list")
        << "O:other" << false << foreign << "other" << part;
    // Links: a junction or symbolic link is judged by its own owner and access list, not
    // by its target's.
    QTest::newRow("a junction of another account")
        << "O:other" + profile << false << foreign << "other" << part;
    QTest::newRow("a symbolic link of the user's")
        << "O:user" + profile << false << trusted << "" << part;
    QTest::newRow("a junction of SYSTEM's") << "O:SY" + profile << false << trusted << "" << part;
    QTest::newRow("a junction of the user's that Users may change")
        << "O:user" + profile + "(A;;0x1201bf;;;BU)" << false << writable << "S-1-5-32-545" << part;
    QTest::newRow("a part that every signed-in user may write to")
        << "O:user" + profile + "(A;;0x1201bf;;;IU)" << false << writable << "S-1-5-4" << part;
    // Folders on the way: whoever owns them, the broad groups may not delete or rename
    // them or what they hold.
    QTest::newRow("a folder on the way where Users may delete children")
        << "O:user" + profile + "(A;;0x1200e9;;;BU)" << false << renamable << "S-1-5-32-545" << way;
    QTest::newRow("a folder on the way that Authenticated Users may delete")
        << "O:user" + profile + "(A;;0x1301bf;;;AU)" << false << renamable << "S-1-5-11" << way;
    QTest::newRow("a folder on the way whose list every signed-in user may change")
        << "O:user" + profile + "(A;;0x1600a9;;;IU)" << false << renamable << "S-1-5-4" << way;
    QTest::newRow("C:\\, where Authenticated Users may only add folders")
        << "O:" + installer + "D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;;0x4;;;AU)" +
               "(A;OICIIO;" + modify + ";;;AU)"
        << false << trusted << "" << way;
    QTest::newRow("a folder on the way of another account's, where others only read")
        << "O:other" + profile + "(A;;0x1200a9;;;BU)" << false << trusted << "" << way;
    QTest::newRow("a folder on the way with no access list")
        << "O:user" << false << renamable << "" << way;

    // The folders where projects are kept, as Windows 10 and 11 leave them: each entry
    // that icacls lists, the inherited ones (ID) too, as Get-Acl's Sddl gives them. C:\
    // (Windows Setup's), and the root of a data drive that Windows formatted, give
    // Authenticated Users Modify over what is made inside them (OICIIO: SDGXGWGR, the
    // generic form of Modify) and the right to add folders (LC, 0x4) to the root itself.
    const QString users = "(A;OICI;0x1200a9;;;BU)";
    const QString root =
        "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)" + users + "(A;OICIIO;SDGXGWGR;;;AU)(A;;LC;;;AU)";
    // What a folder made inside such a root inherits: Modify for Authenticated Users on the
    // folder itself (0x1301bf), and again for all it holds.
    const QString made = "D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)"
                         "(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)";
    // A file inside: the entries for files, without the folders' flags.
    const QString madeFile =
        "D:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)";
    QTest::newRow("Windows: C:\\ itself, on the way")
        << "O:" + installer + "G:" + installer + root << false << trusted << "" << way;
    QTest::newRow("Windows: C:\\dev, made by the user, on the way")
        << "O:user" + made << false << renamable << "S-1-5-11" << way;
    QTest::newRow("Windows: C:\\dev\\app, on the way")
        << "O:user" + made << false << renamable << "S-1-5-11" << way;
    QTest::newRow("Windows: C:\\dev\\app\\.venv itself")
        << "O:user" + made << false << writable << "S-1-5-11" << part;
    QTest::newRow("Windows: C:\\dev\\app\\.venv\\Scripts\\python.exe")
        << "O:user" + madeFile << false << writable << "S-1-5-11" << part;
    QTest::newRow("Windows: D:\\, formatted by Windows, on the way")
        << "O:BAG:SY" + root << false << trusted << "" << way;
    QTest::newRow("Windows: D:\\projects, made by the user, on the way")
        << "O:user" + made << false << renamable << "S-1-5-11" << way;
    // The profile: the user's alone, with SYSTEM and Administrators, protected from C:\
    // Users' entries; what is made in it (Documents, OneDrive's folder) inherits that.
    QTest::newRow("Windows: C:\\Users\\name, on the way")
        << "O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;user)" << false << trusted << ""
        << way;
    const QString inProfile = "D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;user)";
    QTest::newRow("Windows: a project in Documents, on the way")
        << "O:user" + inProfile << false << trusted << "" << way;
    QTest::newRow("Windows: its .venv") << "O:user" + inProfile << false << trusted << "" << part;
    QTest::newRow("Windows: a project in the profile's OneDrive, on the way")
        << "O:user" + inProfile << false << trusted << "" << way;
    QTest::newRow("Windows: its .venv, in OneDrive")
        << "O:user" + inProfile << false << trusted << "" << part;
    // Public Documents: every signed-in user (INTERACTIVE) and services and batch jobs may
    // change what it holds, and the maker of a file gets Full control of it.
    QTest::newRow("Windows: C:\\Users\\Public\\Documents, on the way")
        << "O:SYD:PAI(A;OICIIO;FA;;;CO)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;IU)"
           "(A;OICI;0x1301bf;;;SU)(A;OICI;0x1301bf;;;S-1-5-3)"
        << false << renamable << "S-1-5-4" << way;
    // The same folders after the one command that the refusal gives: the inherited entries
    // copied (P: no longer inherited), the user's own Modify granted, the broad groups'
    // grants removed; below, the same entries inherited.
    const QString fixed = "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;user)";
    const QString belowFixed = "D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1301bf;;;user)";
    QTest::newRow("Windows: C:\\dev after the command, on the way")
        << "O:user" + fixed << false << trusted << "" << way;
    QTest::newRow("Windows: C:\\dev\\app after it, on the way")
        << "O:user" + belowFixed << false << trusted << "" << way;
    QTest::newRow("Windows: C:\\dev\\app\\.venv after it")
        << "O:user" + belowFixed << false << trusted << "" << part;
    QTest::newRow("Windows: python.exe after it")
        << "O:userD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;user)" << false << trusted << ""
        << part;
    QTest::newRow("Windows: D:\\projects after the command, on the way")
        << "O:user" + fixed << false << trusted << "" << way;
}

void tst_Paths::accessFix_data()
{
    // The folder's name; how the line has it done: "console" for the command in any cmd,
    // "cmd /v:off" for it in a cmd with delayed expansion off, "Explorer" for no command;
    // whether the command names it with \\?\.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("exact");

    QTest::newRow("plain") << "dev"
                           << "console" << false;
    QTest::newRow("spaces") << "my projects"
                            << "console" << false;
    QTest::newRow("ampersand and parentheses") << "R&D (old)"
                                               << "console" << false;
    QTest::newRow("a percent sign") << "100%"
                                    << "console" << false;
    QTest::newRow("a variable's name between percent signs") << "%PATH%"
                                                             << "console" << false;
    QTest::newRow("caret, semicolon, comma") << "a^b;d,e=f"
                                             << "console" << false;
    QTest::newRow("Chinese") << QString::fromUtf8("项目 文件") << "console" << false;
    QTest::newRow("all of them") << QString::fromUtf8("项目 & %USERNAME% ^(1)") << "console"
                                 << false;
    // With delayed expansion on, cmd would read !OS! as the variable's value, even in quotes.
    QTest::newRow("a bang") << "a^b!c;d,e=f"
                            << "cmd /v:off" << false;
    QTest::newRow("a variable's name between bangs") << "x !OS! ^& %OS%"
                                                     << "cmd /v:off" << false;
    // Windows' path rules would take the space off, and name the folder "dev" beside it.
    QTest::newRow("a space at the end") << "dev "
                                        << "console" << true;
    QTest::newRow("a space at the end and a bang") << "a!b "
                                                   << "cmd /v:off" << true;
    // A console shows neither as it is.
    QTest::newRow("a right-to-left override") << QString::fromUtf8("dev\u202eyp.") + "x"
                                              << "Explorer" << false;
    QTest::newRow("a C1 control") << QString("dev") + QChar(0x9b) + "2K"
                                  << "Explorer" << false;
}

// The folder that a path names under Windows' rules, by its file index, or 0.
static quint64 fileIndex(const QString &path)
{
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                                      FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return known ? (quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow) : 0;
}

// A project below a folder that the broad groups may change, made by the user: the line
// gives the command for that folder and nothing above it, and cmd hands the folder to
// icacls exactly as it is named, whatever its name holds and whether cmd expands !NAME!.
void tst_Paths::accessFix()
{
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(bool, exact);

    QTemporaryDir root;
    const QString folder = root.filePath(name);
    const QString native = QDir::toNativeSeparators(folder);
    // The folder by its exact name, and one named as Windows' rules would make it.
    QVERIFY(
        CreateDirectoryW(reinterpret_cast<const wchar_t *>(("\\\\?\\" + native).utf16()), nullptr));
    QVERIFY(QDir().mkpath(root.filePath("dev")));
    const QString environment = folder + "/app/.venv";
    QVERIFY(QDir().mkpath(environment));
    QCOMPARE(writeFile(environment + "/pyvenv.cfg", "home = C:\\Python311\r\n"), QString());
    QVERIFY(letEveryoneWrite("\\\\?\\" + native));
    const QString line = checkEnvironment(environment).refusal;
    const QString shown = shownPath(folder);
    const QString start = "marvane: passed over the environment " + shownPath(environment) + ": " +
                          shown + " lets Everyone delete or rename it or what it holds" +
                          "; to keep the other accounts out of it and have the environment taken, ";
    QVERIFY2(line.startsWith(start), qPrintable(line));
    if (form == "Explorer") {
        QVERIFY2(!line.contains("icacls"), qPrintable(line));
        QVERIFY2(line.endsWith("open its Properties in Explorer, then Security, Advanced: disable "
                               "inheritance, keeping the entries, give yourself Modify and remove "
                               "Everyone, Authenticated Users, Users and INTERACTIVE (no command "
                               "typed in a console can name it)"),
                 qPrintable(line));
        return;
    }
    const QString asked = form == "console" ? "run in a console: "
                                            : "start cmd /d /v:off in a console and run there: ";
    QVERIFY2(line.mid(start.size()).startsWith(asked), qPrintable(line));
    const QString command = line.mid(start.size() + asked.size());
    QVERIFY(!command.contains('\n'));
    QCOMPARE(command.count("icacls "), 3);

    // Each icacls of the line run by cmd as typed, the recorder in its place: with delayed
    // expansion off, and, for a command meant for any cmd, on (as the registry's
    // DelayedExpansion or cmd /v:on set it; Wine's cmd reads only the latter).
    const QString recorder = QDir::toNativeSeparators(RECORDER_PATH);
    QString typed = command;
    typed.replace("icacls ", "\"" + recorder + "\" ");
    const QString target = exact ? "\\\\?\\" + native : native;
    for (const char *expansion : {"/v:off", "/v:on"}) {
        if (form != "console" && expansion == QLatin1String("/v:on"))
            continue;
        QTemporaryDir out;
        qputenv("RECORDER_OUT", QFile::encodeName(out.path()));
        QProcess cmd;
        cmd.setProgram("cmd.exe");
        cmd.setNativeArguments(QString("/d %1 /s /c \"").arg(expansion) + typed + "\"");
        cmd.start();
        QVERIFY(cmd.waitForFinished(60000));
        qunsetenv("RECORDER_OUT");
        QFile runs(out.filePath("runs"));
        QVERIFY(runs.open(QIODevice::ReadOnly));
        QCOMPARE(runs.readAll().count('\n'), 3);
        // The last of them, as icacls would have read it.
        const QStringList expected{
            target,     "/remove:g", "*S-1-1-0", "*S-1-5-11", "*S-1-5-32-545",
            "*S-1-5-4", "/t",        "/c",       "/q"};
        const QStringList recorded = ::recordedArguments(out.filePath("args"));
        QCOMPARE(recorded, expected);
        // That names the folder itself, not the one that Windows' rules make of its name.
        QCOMPARE(fileIndex(recorded.first()), fileIndex("\\\\?\\" + native));
        if (exact)
            QVERIFY(fileIndex(recorded.first()) != fileIndex(native));
    }
}

void tst_Paths::judgeAccess()
{
    QFETCH(QString, descriptor);
    QFETCH(bool, administrator);
    QFETCH(int, verdict);
    QFETCH(QString, sid);
    QFETCH(int, role);

    const QString user = "S-1-5-21-1004336348-1177238915-682003330-1001";
    const QString other = "S-1-5-21-1004336348-1177238915-682003330-1002";
    descriptor.replace("user", user).replace("other", other);
    sid.replace("other", other);
    PSECURITY_DESCRIPTOR security = nullptr;
    QVERIFY2(ConvertStringSecurityDescriptorToSecurityDescriptorW(
                 reinterpret_cast<const wchar_t *>(descriptor.utf16()), SDDL_REVISION_1, &security,
                 nullptr),
             qPrintable(descriptor));
    PSID owner = nullptr;
    PACL list = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    QVERIFY(GetSecurityDescriptorOwner(security, &owner, &defaulted));
    QVERIFY(GetSecurityDescriptorDacl(security, &present, &list, &defaulted));
    PSID userSid = nullptr;
    QVERIFY(ConvertStringSidToSidW(reinterpret_cast<const wchar_t *>(user.utf16()), &userSid));

    const AccessVerdict result =
        ::judgeAccess(owner, present ? list : nullptr, userSid, administrator, AccessRole(role));

    QString named;
    wchar_t *text = nullptr;
    if (result.sid && ConvertSidToStringSidW(result.sid, &text)) {
        named = QString::fromWCharArray(text);
        LocalFree(text);
    }
    LocalFree(userSid);
    LocalFree(security);
    QCOMPARE(int(result.kind), verdict);
    QCOMPARE(named, sid);
}
#endif

#ifdef Q_OS_WIN
// A junction from `link` to `target`, as mklink /J makes it.
static bool makeJunction(const QString &link, const QString &target)
{
    const std::wstring native = QDir::toNativeSeparators(link).toStdWString();
    if (!CreateDirectoryW(native.c_str(), nullptr))
        return false;
    const std::wstring print = QDir::toNativeSeparators(target).toStdWString();
    const std::wstring substitute = L"\\??\\" + print;
    const WORD substituteSize = WORD(substitute.size() * sizeof(wchar_t));
    const WORD printSize = WORD(print.size() * sizeof(wchar_t));
    std::vector<BYTE> buffer(8 + 8 + substituteSize + printSize + 2 * sizeof(wchar_t));
    auto words = reinterpret_cast<WORD *>(buffer.data() + 8);
    *reinterpret_cast<DWORD *>(buffer.data()) = IO_REPARSE_TAG_MOUNT_POINT;
    reinterpret_cast<WORD *>(buffer.data())[2] = WORD(buffer.size() - 8);
    words[0] = 0;
    words[1] = substituteSize;
    words[2] = substituteSize + sizeof(wchar_t);
    words[3] = printSize;
    memcpy(buffer.data() + 16, substitute.c_str(), substituteSize + sizeof(wchar_t));
    memcpy(buffer.data() + 16 + words[2], print.c_str(), printSize + sizeof(wchar_t));
    const HANDLE handle =
        CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                      DWORD(buffer.size()), nullptr, 0, &done, nullptr);
    CloseHandle(handle);
    return made;
}

// The user's own junction or symbolic link as .venv: taken, its tool started where it leads.
void tst_Paths::windowsLinks_data()
{
    // The user's own link as the project's .venv, to an environment of the user's
    // elsewhere: taken, and its tool started where the link leads.
    QTest::addColumn<bool>("junction"); // else a directory symbolic link

    QTest::newRow("a junction") << true;
    QTest::newRow("a symbolic link") << false;
}

void tst_Paths::windowsLinks()
{
    QFETCH(bool, junction);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(makeEnvironment(dir, "envs/x", "home = C:\\Python311\n", true));
    QVERIFY(dir.mkpath("p"));
    const QString link = dir.filePath("p/.venv");
    const QString target = dir.filePath("envs/x");
    if (junction)
        makeJunction(link, target);
    else
        CreateSymbolicLinkW(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()),
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()));
    // Wine 8 answers both calls without making anything, and shows a Linux link as the
    // folder that it leads to: there is no reparse point to judge.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        QSKIP("this system made no reparse point (Wine 8 makes neither junctions nor symbolic "
              "links)");
    const FoundTool result = ::findTool(dir.filePath("p/a.py"));
    QCOMPARE(result.passedOver, QStringList());
    QCOMPARE(result.environment.folder, link);
    QCOMPARE(QDir::fromNativeSeparators(result.program),
             target + "/" + environmentProgramFolder() + "/" + tool);
}
#endif

QTEST_GUILESS_MAIN(tst_Paths)
#include "tst_paths.moc"
