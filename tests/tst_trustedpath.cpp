// Whose what the lookup would run is: another user's environment, one that others may
// change, a link that another made, passed over with the reason; on Windows the access
// rule on its SDDL rows, the advice's command, and the user's own links.
#include "environmentfolder.h"
#include "environments/trustedpath.h"
#include "files.h"
#include "lacks.h"
#include "language/shownname.h"
#include "lookup/findtool.h"
#include "stranger.h"
#include "toolstandin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include "environments/trustedpath_win.h"

#include <sddl.h>
#include <winioctl.h>

#include <vector>
#endif

static const QString tool = toolFileName();

class tst_TrustedPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trustedEnvironment_data();
    void trustedEnvironment();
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
};

void tst_TrustedPath::initTestCase()
{
#ifndef Q_OS_WIN
    // Said once: each row that needs another user is skipped.
    if (geteuid() != 0 || !getpwnam(strangerName().toLocal8Bit().constData())) {
        const QString line = "not here: root and the account " + strangerName() +
                             "; tests/run makes it, and the rows that need it are skipped";
        // Where the whole suite runs, nothing may be proved less.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(qPrintable(line));
        qWarning().noquote() << line;
    }
#endif
#ifdef Q_OS_LINUX
    // The link rows judge each link themselves, whether the system follows another
    // user's link in a sticky folder or not; this tells which it was.
    QFile setting("/proc/sys/fs/protected_symlinks");
    if (setting.open(QIODevice::ReadOnly))
        qInfo("fs.protected_symlinks = %s", setting.readAll().trimmed().constData());
#endif
}

// A row, in a folder of its own: each of `environments` is made with pyvenv.cfg and the
// tool, by the user who runs the test; then each of `changes`, "WHAT PATH", is done:
// "stranger" hands PATH, with all it holds, to another user; "everyone" lets everyone
// write to it; "group" lets the user's group write to it; "link" puts in its place a link
// to a copy of the tool that belongs to the other user. PATH holds "bin" with a tool.
// Then the script, the environment taken (or none) and, for each environment passed over,
// in the walk's order, "ENVIRONMENT PART WHY": the part that it failed on and "owner"
// (someone else's) or "write" (anyone may write). `looker` is who looks: empty for the
// test's own user, else an account that the lookup runs as.
static void row(const char *name, const QStringList &environments, const QStringList &changes,
                const QString &script, const QString &environment = QString(),
                const QStringList &passedOver = QStringList(), const QString &looker = QString())
{
    QTest::newRow(name) << environments << changes << script << environment << passedOver << looker;
}

// Whose an environment is: another user's, or one others may write to, is passed over.
void tst_TrustedPath::trustedEnvironment_data()
{
    QTest::addColumn<QStringList>("environments");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("passedOver");
    QTest::addColumn<QString>("looker");

    const QString envTool = environmentProgramFolder() + "/" + tool;
    row("another user's .venv in a parent folder: passed over, the path's runs", {"shared/.venv"},
        {"stranger shared/.venv"}, "shared/proj/a.py", QString(),
        {"shared/.venv shared/.venv owner"});
    row("the user's own nearer: taken", {"shared/.venv", "shared/proj/.venv"},
        {"stranger shared/.venv"}, "shared/proj/a.py", "shared/proj/.venv");
    row("past another user's, on to the user's own", {"own/.venv", "own/proj/.venv"},
        {"stranger own/proj/.venv"}, "own/proj/a.py", "own/.venv",
        {"own/proj/.venv own/proj/.venv owner"});
    row("another user's venv beside the user's own .venv", {"p/.venv", "p/venv"},
        {"stranger p/.venv"}, "p/a.py", "p/venv", {"p/.venv p/.venv owner"});
    row("another user's pyvenv.cfg", {"p/.venv"}, {"stranger p/.venv/pyvenv.cfg"}, "p/a.py",
        QString(), {"p/.venv p/.venv/pyvenv.cfg owner"});
    row("another user's program folder", {"p/.venv"},
        {"stranger p/.venv/" + environmentProgramFolder()}, "p/a.py", QString(),
        {"p/.venv p/.venv/" + environmentProgramFolder() + " owner"});
    row("another user's tool", {"p/.venv"}, {"stranger p/.venv/" + envTool}, "p/a.py", QString(),
        {"p/.venv p/.venv/" + envTool + " owner"});
    row("the environment's folder writable by everyone", {"p/.venv"}, {"everyone p/.venv"},
        "p/a.py", QString(), {"p/.venv p/.venv write"});
    row("the program folder writable by everyone", {"p/.venv"},
        {"everyone p/.venv/" + environmentProgramFolder()}, "p/a.py", QString(),
        {"p/.venv p/.venv/" + environmentProgramFolder() + " write"});
    row("the tool writable by everyone", {"p/.venv"}, {"everyone p/.venv/" + envTool}, "p/a.py",
        QString(), {"p/.venv p/.venv/" + envTool + " write"});
    // As the Public Documents, where an all-users install works: nothing is judged where
    // there is no environment, so a press there is as anywhere else.
    row("below a folder that everyone may change, no environment: nothing said", {},
        {"everyone shared"}, "shared/proj/a.py");
    row("two passed over, in the walk's order", {"a/.venv", "a/b/.venv"},
        {"stranger a/.venv", "everyone a/b/.venv/" + envTool}, "a/b/c/a.py", QString(),
        {"a/b/.venv a/b/.venv/" + envTool + " write", "a/.venv a/.venv owner"});
#ifndef Q_OS_WIN
    row("writable by the user's group: still the user's", {"p/.venv"},
        {"group p/.venv/bin", "group p/.venv/" + envTool}, "p/a.py", "p/.venv");
    row("the tool a symbolic link to another user's file", {"p/.venv"}, {"link p/.venv/" + envTool},
        "p/a.py", QString(), {"p/.venv p/.venv/" + envTool + " owner"});
    // Links, judged as themselves: "strangerlink PATH TARGET" is a link that the other
    // user made, "ownlink PATH TARGET" one of the user's; "open PATH" lets everyone write
    // into a folder, "sticky PATH" too, but only the owner of an entry may rename it.
    // envs/x is an environment of the user's, outside any project.
    row("another user's link to the user's environment, in a sticky folder", {"envs/x"},
        {"sticky shared", "strangerlink shared/.venv envs/x"}, "shared/proj/a.py", QString(),
        {"shared/.venv shared/.venv link"});
    row("the user's own link to it there: taken, run where it leads", {"envs/x"},
        {"sticky shared", "ownlink shared/.venv envs/x"}, "shared/proj/a.py", "shared/.venv");
    row("another user's link as the tool", {"envs/x", "p/.venv"},
        {"strangerlink p/.venv/bin/" + tool + " envs/x/bin/" + tool}, "p/a.py", QString(),
        {"p/.venv p/.venv/bin/" + tool + " link"});
    row("another user's link as the program folder", {"envs/x", "p/.venv"},
        {"strangerlink p/.venv/bin envs/x/bin"}, "p/a.py", QString(), {"p/.venv p/.venv/bin link"});
    row("the user's link to another user's link", {"envs/x"},
        {"strangerlink envs/y envs/x", "ownlink p/.venv envs/y"}, "p/a.py", QString(),
        {"p/.venv envs/y link"});
    row("a folder on the way writable by everyone, not sticky", {"open/p/.venv"}, {"open open"},
        "open/p/a.py", QString(), {"open/p/.venv open way"});
    row("the same folder sticky, with the user's own entries: taken", {"open/p/.venv"},
        {"sticky open"}, "open/p/a.py", "open/p/.venv");
    row("the user's link leading through a folder writable by everyone", {"open/x"},
        {"open open", "ownlink p/.venv open/x"}, "p/a.py", QString(), {"p/.venv open way"});
    // The test runs as root: these look as a user who is not.
    row("root's environment, for another user: the system's, taken", {"p/.venv"}, {}, "p/a.py",
        "p/.venv", {}, "nobody");
    row("another user's, for a user who is not root either", {"p/.venv"}, {"stranger p/.venv"},
        "p/a.py", QString(), {"p/.venv p/.venv owner"}, "nobody");
#endif
}

void tst_TrustedPath::trustedEnvironment()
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

#ifdef Q_OS_WIN
// The Windows access rule on access lists given in SDDL: who besides the user may change it.
void tst_TrustedPath::judgeAccess_data()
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

void tst_TrustedPath::accessFix_data()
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
void tst_TrustedPath::accessFix()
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

void tst_TrustedPath::judgeAccess()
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
void tst_TrustedPath::windowsLinks_data()
{
    // The user's own link as the project's .venv, to an environment of the user's
    // elsewhere: taken, and its tool started where the link leads.
    QTest::addColumn<bool>("junction"); // else a directory symbolic link

    QTest::newRow("a junction") << true;
    QTest::newRow("a symbolic link") << false;
}

void tst_TrustedPath::windowsLinks()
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

QTEST_GUILESS_MAIN(tst_TrustedPath)
#include "tst_trustedpath.moc"
