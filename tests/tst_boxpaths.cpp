// What a press reads from the window before the tool runs: the boxes' paths, the
// desktop's folder, the tool's arguments, its folder in build/ and the all-users entry's
// working folder.
#include "desktopsetting.h"
#include "drops.h"
#include "files.h"
#include "run/toolfolders.h"
#include "window/arguments.h"
#include "window/boxpaths.h"
#include "window/desktopfolder.h"
#include "window/ownfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

// Checks, without a window, the functions that turn the boxes' text, the user's settings and the
// environment into paths, names and tool arguments. Each slot ending in _data fills a table, and
// Qt Test runs the slot of the same name once for each row, which fetches its columns by name,
// calls one function and compares. A new case is therefore usually just a new row. Two of the
// slots also prepare surroundings for a row: desktopDistFolder changes HOME and puts it back, and
// ownWorkFolder builds a temporary folder tree.
class tst_BoxPaths : public QObject
{
    Q_OBJECT

private slots:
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
};

// The paths read from a box's text: URLs, plain paths, several, white space.
void tst_BoxPaths::boxPaths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("empty") << QString() << QStringList();
    // White space decides only whether a line counts at all; the row for a typed path with outer
    // spaces shows that such a line is not trimmed.
    QTest::newRow("white space only") << QString(" \t\n  \r\n") << QStringList();
    QTest::newRow("linux url") << QString("file:///home/u/a.py") << QStringList{"/home/u/a.py"};
    QTest::newRow("windows display form")
        << QString("file:///C:/我的 文件/a b.py") << QStringList{drivePath("C:/我的 文件/a b.py")};
    // The percent codes are UTF-8 bytes: %E6%88%91 becomes 我, %20 a space, %26 an ampersand and
    // %25 a percent sign, which gives D:/我 x/a&b%.py.
    QTest::newRow("windows percent-encoded") << QString("file:///D:/%E6%88%91%20x/a%26b%25.py")
                                             << QStringList{drivePath("D:/我 x/a&b%.py")};
    // The drive letter keeps the case it came in.
    QTest::newRow("windows drive in lower case")
        << QString("file:///c:/u/a.py") << QStringList{drivePath("c:/u/a.py")};
    QTest::newRow("percent-encoded with CRLF")
        << QString("file:///tmp/%E4%B8%AD%20x/a%20b.py\r\n") << QStringList{"/tmp/中 x/a b.py"};
    // Raw spaces and Chinese characters stand beside percent codes in one URL. The codes must
    // still be decoded, and %23 and %3F must end up as characters of the name, not as the start of
    // a fragment or query.
    QTest::newRow("display form keeps %25 %23 %3F encoded")
        << QString("file:///tmp/x y/a &%25%23'%22中 b%3F.py")
        << QStringList{"/tmp/x y/a &%#'\"中 b?.py"};
    // The same file as in the row before, spelled with more codes, must give the same path.
    QTest::newRow("fully encoded special characters")
        << QString("file:///tmp/x%20y/a%20%26%25%23'%22%E4%B8%AD%20b%3F.py")
        << QStringList{"/tmp/x y/a &%#'\"中 b?.py"};
    QTest::newRow("scheme in capitals") << QString("FILE:///tmp/a.py") << QStringList{"/tmp/a.py"};
    QTest::newRow("unc host") << QString("file://server/share/a.py")
                              << QStringList{"//server/share/a.py"};
    // A file name may begin or end with spaces, so typed text is handed on unchanged.
    QTest::newRow("typed path kept whole, spaces included")
        << QString("  /home/u/typed path.py ") << QStringList{"  /home/u/typed path.py "};
    QTest::newRow("typed windows path")
        << QString("C:\\Users\\u\\a b.py") << QStringList{"C:\\Users\\u\\a b.py"};
    QTest::newRow("short typed text") << QString("abc") << QStringList{"abc"};
    // The line break at the end must not add an empty third path.
    QTest::newRow("several dropped at once")
        << QString("file:///a b/1.py\nfile:///x/2.py\n") << QStringList{"/a b/1.py", "/x/2.py"};
    // With no line break between drops, a new path begins wherever the scheme appears, in either
    // case: this one line is cut into three paths.
    QTest::newRow("two drops run together")
        << QString("file:///a b/1.pyfile:///x/2.pyFile://server/s/3.py")
        << QStringList{"/a b/1.py", "/x/2.py", "//server/s/3.py"};
    // URLs and typed paths may be mixed; the blank lines vanish and the order stays.
    QTest::newRow("blank lines between")
        << QString("\n\nfile:///a.py\n   \n/typed.py\n") << QStringList{"/a.py", "/typed.py"};
    // U+2029 is what Qt's text cursor puts between paragraphs in selected text, so it has to
    // separate lines as a newline does.
    QTest::newRow("paragraph separator")
        << QString("/a.py\u2029/b.py") << QStringList{"/a.py", "/b.py"};
    // An empty path here would otherwise reach the tool as a script without a name.
    QTest::newRow("url naming no file gives nothing") << QString("file:") << QStringList();
}

void tst_BoxPaths::boxPaths()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    // The leading :: is needed, because inside the class the slot's own name hides the function
    // under test.
    QCOMPARE(::boxPaths(text), paths);
}

// The folder of "输出到桌面", from the user's settings, the profile or the home.
void tst_BoxPaths::desktopDistFolder_data()
{
    QTest::addColumn<QString>("setting"); // the desktop the user's settings name, or null
    // Each entry is NAME=value, taken apart in the test below.
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QByteArray>("home"); // HOME for the case: null leaves it, "-" unsets it
    QTest::addColumn<QString>("folder");

    // Qt Test fills the whole table before the first row runs, so this is the home before any row
    // changes HOME.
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
    // On Windows QProcessEnvironment ignores the case of names, so the second entry replaces the
    // first; elsewhere both remain and the exact spelling has to win. The order of the two entries
    // makes one expected value right on both.
    QTest::newRow("exact name first")
        << none << QStringList{"USERPROFILE=/other", "UserProfile=/p/u"} << QByteArray()
        << QString("/p/u/Desktop/dist");
    // An empty value counts as unset, so the search goes on to the other spelling. The filled
    // entry comes last for the same reason as in the row above.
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
    // An empty QByteArray is not a null one, so this row really sets HOME to nothing instead of
    // leaving it alone.
    QTest::newRow("HOME empty") << QString() << QStringList() << QByteArray("") << accountDist;
    QTest::newRow("HOME is the root")
        << QString() << QStringList() << QByteArray("/") << accountDist;
    QTest::newRow("HOME elsewhere")
        << none << QStringList() << QByteArray("/srv/中 u") << QString("/srv/中 u/Desktop/dist");
#endif
}

void tst_BoxPaths::desktopDistFolder()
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
        // Only the first equals sign separates: "UserProfile=" gives the name and an empty value.
        const int equals = variable.indexOf('=');
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    QString result;
    {
        // The inner block ends this object's life before HOME is put back and before a failing
        // comparison can leave the function.
        const DesktopSetting desktop(setting);
        result = ::desktopDistFolder(environment);
    }
    // This comes before the comparison, since a failing QCOMPARE returns at once and would leave
    // the changed HOME to the rows after it.
    qputenv("HOME", previousHome);
    QCOMPARE(result, folder);
    // These are the results of an empty home and of "/" as home. They fail even where the expected
    // value was built from the same wrong home.
    QVERIFY(result != "/Desktop/dist" && result != "//Desktop/dist");
}

// The tool's arguments for the scripts, the icon and the desktop's folder.
void tst_BoxPaths::packagingArguments_data()
{
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<QString>("distFolder");
    QTest::addColumn<QStringList>("arguments");

    // An empty folder leaves out --distpath altogether.
    QTest::newRow("nothing") << QStringList() << QStringList() << QString()
                             << QStringList{"-F", "-w"};
    QTest::newRow("all") << QStringList{"/i.ico"} << QStringList{"/s.py"} << QString("/d/dist")
                         << QStringList{"-F", "-w", "-i", "/i.ico", "/s.py", "--distpath=/d/dist"};
    // Each icon gets an -i of its own, the scripts follow the icons, and a space in the folder
    // needs no quotes because each argument is a separate list entry.
    QTest::newRow("several of each")
        << QStringList{"/1.ico", "/2.ico"} << QStringList{"/1.py", "/2.py"} << QString("/a b")
        << QStringList{"-F",     "-w",    "-i",    "/1.ico",         "-i",
                       "/2.ico", "/1.py", "/2.py", "--distpath=/a b"};
}

void tst_BoxPaths::packagingArguments()
{
    QFETCH(QStringList, icons);
    QFETCH(QStringList, scripts);
    QFETCH(QString, distFolder);
    QFETCH(QStringList, arguments);
    QCOMPARE(::packagingArguments(icons, scripts, distFolder), arguments);
}

// The name of the tool's folder in build/ for a script.
void tst_BoxPaths::toolBuildName_data()
{
    // The folder in build/ that the tool writes its list in, as its os.path.splitext
    // names it: the press judges that one.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QString("/w/app.py") << QString("app");
    QTest::newRow("dots inside") << QString("/w/my.app.v2.py") << QString("my.app.v2");
    // The dot in the folder's name must not be taken for the start of an extension.
    QTest::newRow("no extension") << QString("/w.d/app") << QString("app");
    QTest::newRow("a leading dot") << QString("/w/.app.py") << QString(".app");
    // A leading dot starts no extension, so the name stays whole; QFileInfo::completeBaseName
    // would return an empty name here.
    QTest::newRow("only a leading dot") << QString("/w/.app") << QString(".app");
    QTest::newRow("relative, Chinese") << QString("源 码/脚本 b.pyw") << QString("脚本 b");
#ifdef Q_OS_WIN
    QTest::newRow("Windows' separators") << QString("C:\\w.d\\app.py") << QString("app");
#endif
}

void tst_BoxPaths::toolBuildName()
{
    QFETCH(QString, script);
    QFETCH(QString, name);
    QCOMPARE(::toolBuildName(script), name);
}

// The all-users entry's working folder, Marvane in the Documents, made at the first start.
void tst_BoxPaths::ownWorkFolder_data()
{
    // What the Documents folder holds before the first start: "Marvane/" a folder,
    // "Marvane" a file, "Marvane/pussy.ico" the user's own icon; and whether the
    // folder is there to work in after it.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("made");

    QTest::newRow("the first start: made, with the window icon") << QStringList() << true;
    QTest::newRow("no Documents folder yet") << QStringList{"-"} << true;
    // The folder has to be listed before the file in it, as the entries are created in this order.
    QTest::newRow("the user's own icon stays")
        << QStringList{"Marvane/", "Marvane/pussy.ico"} << true;
    QTest::newRow("a file in its place: none") << QStringList{"Marvane"} << false;
}

void tst_BoxPaths::ownWorkFolder()
{
    QFETCH(QStringList, before);
    QFETCH(bool, made);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    const QString documents = dir.filePath("文 档");
    // The entry "-" skips making the Documents folder, so the function meets a path that does not
    // exist yet.
    QVERIFY(dir.mkpath("program") && (before.contains("-") || dir.mkpath("文 档")));
    // The two icons differ in content, which later tells whose icon ended up in the folder.
    QCOMPARE(writeFile(dir.filePath("program/pussy.ico"), "the program's"), QString());
    for (const QString &entry : before) {
        if (entry.endsWith('/'))
            QVERIFY(QDir(documents).mkpath(entry));
        else if (entry != "-")
            QCOMPARE(writeFile(documents + "/" + entry, "the user's"), QString());
    }
    const DesktopSetting setting(QDir::toNativeSeparators(documents), true);

    const QString folder = ::ownWorkFolder(dir.filePath("program"));

    // An empty result is how the function reports that there is no folder to work in.
    QCOMPARE(folder.isEmpty(), !made);
    if (!made)
        return;
    // Comparing as QFileInfo accepts another spelling of the same path; the next check makes sure
    // that a folder is really there.
    QVERIFY2(QFileInfo(folder) == QFileInfo(documents + "/Marvane"), qPrintable(folder));
    QVERIFY(QFileInfo(folder).isDir());
    QFile icon(folder + "/pussy.ico");
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QCOMPARE(icon.readAll(),
             QByteArray(before.contains("Marvane/pussy.ico") ? "the user's" : "the program's"));
}

// No display is needed, as this main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(tst_BoxPaths)
#include "tst_boxpaths.moc"
