#include "packaging.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

static const QString tool = toolFileName();

class tst_Paths : public QObject
{
    Q_OBJECT

private slots:
    void boxPaths_data();
    void boxPaths();
    void desktopDistFolder_data();
    void desktopDistFolder();
    void packagingArguments_data();
    void packagingArguments();
    void findTool_data();
    void findTool();

private:
    QByteArray originalPath = qgetenv("PATH");
};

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

void tst_Paths::findTool_data()
{
    // Folders of the fixture: "bin" holds the tool, "other" and "work" hold copies
    // that must be passed over, "dir" a folder named like the tool, "noexec" a tool
    // without the execute bit, "scripts" a pyinstaller.bat and .cmd, "bare" a tool
    // without the .exe. PATH is given in these names; "work" is the working directory.
    // "beside" plants a tool beside the running program as well.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("found");

    QTest::newRow("on the path") << QStringList{"bin"} << QString("bin");
    QTest::newRow("first on the path wins") << QStringList{"other", "bin"} << QString("other");
    QTest::newRow("folder skipped") << QStringList{"dir", "bin"} << QString("bin");
    QTest::newRow("working directory not searched") << QStringList{"empty"} << QString();
    QTest::newRow("working directory when the path names it")
        << QStringList{"."} << QString("work");
    QTest::newRow("program's folder not searched") << QStringList{"beside", "empty"} << QString();
    QTest::newRow("empty path") << QStringList() << QString();
#ifdef Q_OS_WIN
    // cmd.exe would run a .bat or .cmd and re-read the paths' & and %.
    QTest::newRow("batch files skipped") << QStringList{"scripts", "bin"} << QString("bin");
    QTest::newRow("batch files only") << QStringList{"scripts"} << QString();
    QTest::newRow("name without .exe skipped") << QStringList{"bare", "bin"} << QString("bin");
#else
    QTest::newRow("not executable skipped") << QStringList{"noexec", "bin"} << QString("bin");
#endif
}

void tst_Paths::findTool()
{
    QFETCH(QStringList, path);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *name : {"bin", "other", "work", "noexec", "scripts", "bare", "empty"})
        QVERIFY(dir.mkpath(name));
    QVERIFY(dir.mkpath("dir/" + tool));
    for (const char *name : {"bin", "other", "work", "noexec"})
        QVERIFY(QFile::copy(RECORDER_PATH, dir.filePath(name + ("/" + tool))));
    QFile::setPermissions(dir.filePath("noexec/" + tool), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFile::copy(RECORDER_PATH, dir.filePath("bare/pyinstaller")));
    for (const char *name : {"scripts/pyinstaller.bat", "scripts/pyinstaller.cmd"}) {
        QFile script(dir.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("@echo off\r\n");
    }
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(tool);
    if (path.removeAll("beside"))
        QVERIFY(QFile::copy(RECORDER_PATH, beside));

    QStringList entries;
    for (const QString &entry : path)
        entries << (entry == "." ? entry : QDir::toNativeSeparators(dir.filePath(entry)));
    qputenv("PATH", entries.join(QDir::listSeparator()).toLocal8Bit());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.filePath("work"));

    const QString result = ::findTool();

    QDir::setCurrent(previous);
    qputenv("PATH", originalPath);
    QFile::remove(beside);
    QCOMPARE(result, found.isEmpty() ? QString() : dir.filePath(found + "/" + tool));
}

QTEST_GUILESS_MAIN(tst_Paths)
#include "tst_paths.moc"
