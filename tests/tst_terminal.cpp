// Which terminal opens the tool's window when the program has none, and how it is told
// what to run: fixture folders on PATH, each program an empty executable file. Then the
// hand-over to the terminal's host, as another local user would meddle with it.
#include "environmentvariables.h"
#include "files.h"
#include "firstrun/firstrun.h"
#include "lacks.h"
#include "run/handover.h"
#include "run/terminalchoice.h"
#include "run/terminalwindow.h"
#include "stranger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

class tst_Terminal : public QObject
{
    Q_OBJECT

private slots:
    void terminalCommand_data();
    void terminalCommand();
    void hostRefuses_data();
    void hostRefuses();
    void lateHost_data();
    void lateHost();
    void workingFolderNotUtf8();
};

// Which terminal opens the tool's window, and the command it is given: the options before
// the command that each takes, checked by hand against each under Xvfb (the command and
// its arguments arrive as arguments of their own, $(z) and spaces unread).
void tst_Terminal::terminalCommand_data()
{
    // Programs in the folder "bin" on PATH ("other/NAME" in a folder off it; "-x NAME"
    // without the execute bit, "./NAME" in a relative PATH entry); $TERMINAL, where
    // {other} stands for that folder; XDG_CURRENT_DESKTOP; the command expected, with the
    // command to run as "CMD", or empty for none.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("expected");

    // Later rows pick their expected command by index, so inserting or reordering entries here
    // changes what those rows expect.
    const QStringList forms[] = {
        {"xdg-terminal-exec", "CMD"},    {"x-terminal-emulator", "-e", "CMD"},
        {"gnome-terminal", "--", "CMD"}, {"kgx", "--", "CMD"},
        {"konsole", "-e", "CMD"},        {"xfce4-terminal", "-x", "CMD"},
        {"mate-terminal", "-x", "CMD"},  {"qterminal", "-e", "CMD"},
        {"lxterminal", "-e", "CMD"},     {"foot", "CMD"},
        {"xterm", "-e", "CMD"}};
    for (const QStringList &form : forms)
        QTest::addRow("%s alone", qPrintable(form.first()))
            << QStringList{form.first()} << QString() << QString() << form;

    QTest::newRow("none") << QStringList() << QString() << QString() << QStringList();
    QTest::newRow("xdg-terminal-exec before all")
        << QStringList{"xterm", "gnome-terminal", "x-terminal-emulator", "xdg-terminal-exec"}
        << "konsole"
        << "KDE" << forms[0];
    QTest::newRow("x-terminal-emulator before the desktops' terminals")
        << QStringList{"xterm", "gnome-terminal", "x-terminal-emulator"} << QString() << QString()
        << forms[1];
    // Installed in exactly the reverse order of forms, yet forms[2] must win, so the order in
    // which the files were created cannot decide the result.
    QTest::newRow("the desktops' terminals in their order")
        << QStringList{"xterm",          "foot",    "lxterminal", "qterminal",     "mate-terminal",
                       "xfce4-terminal", "konsole", "kgx",        "gnome-terminal"}
        << QString() << QString() << forms[2];
    QTest::newRow("foot before xterm")
        << QStringList{"xterm", "foot"} << QString() << QString() << forms[9];
    QTest::newRow("$TERMINAL names a known one")
        << QStringList{"x-terminal-emulator", "gnome-terminal", "konsole"} << "konsole" << QString()
        << forms[4];
    // The path given is kept in the result, and foot still gets its own form, with no option
    // before the command.
    QTest::newRow("$TERMINAL by its path, off PATH")
        << QStringList{"x-terminal-emulator", "other/foot"} << "{other}/foot" << QString()
        << QStringList{"{other}/foot", "CMD"};
    QTest::newRow("$TERMINAL names one not installed")
        << QStringList{"x-terminal-emulator", "xterm"} << "kitty" << QString() << forms[1];
    QTest::newRow("$TERMINAL names a known one not installed")
        << QStringList{"x-terminal-emulator"} << "konsole" << QString() << forms[1];
    // konsole comes after gnome-terminal in forms, so only the desktop's name can bring it
    // forward.
    QTest::newRow("KDE's own terminal first")
        << QStringList{"gnome-terminal", "konsole", "xterm"} << QString() << "KDE" << forms[4];
    QTest::newRow("XFCE's own terminal first")
        << QStringList{"gnome-terminal", "xfce4-terminal"} << QString() << "XFCE" << forms[5];
    QTest::newRow("a desktop of several names")
        << QStringList{"xterm", "kgx"} << QString() << "ubuntu:GNOME" << forms[3];
    QTest::newRow("a desktop without a terminal of its own")
        << QStringList{"xterm", "gnome-terminal"} << QString() << "X-Cinnamon" << forms[2];
    QTest::newRow("not executable: passed over")
        << QStringList{"-x gnome-terminal", "xterm"} << QString() << QString() << forms[10];
    QTest::newRow("a relative PATH entry is not searched")
        << QStringList{"./xterm"} << QString() << QString() << QStringList();
}

void tst_Terminal::terminalCommand()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, terminal);
    QFETCH(QString, desktop);
    QFETCH(QStringList, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *folder : {"bin", "other", "work"})
        QVERIFY(dir.mkpath(folder));
    // A copy, because the prefixes are stripped step by step: "-x gnome-terminal" becomes
    // bin/gnome-terminal without the execute bit, and "./xterm" becomes work/xterm.
    for (QString name : installed) {
        QString folder = "bin";
        const bool executable = !name.startsWith("-x ");
        name.remove(QRegularExpression("^-x "));
        if (name.startsWith("./"))
            folder = "work";
        if (name.contains('/'))
            name = name.section('/', -1);
        // The folder is found by looking the bare name up in the whole list, so one row cannot put
        // the same program in both bin and other.
        if (installed.contains("other/" + name))
            folder = "other";
        QFile file(dir.filePath(folder + "/" + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }

    QProcessEnvironment environment;
    environment.insert("PATH", dir.filePath("bin") + ":.:/nonexistent");
    // An empty column leaves the variable unset rather than set to an empty string.
    if (!terminal.isEmpty())
        environment.insert("TERMINAL", QString(terminal).replace("{other}", dir.filePath("other")));
    if (!desktop.isEmpty())
        environment.insert("XDG_CURRENT_DESKTOP", desktop);
    // The "." in PATH means the work folder only while that is the current directory. It is
    // restored before the comparison because a failing QCOMPARE returns at once.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.filePath("work"));
    // The space and the $(x) must come through unchanged within one argument, without quoting or
    // splitting.
    const QStringList command{"/usr/bin/marvane", "--marvane-terminal-host", "/run/a b/$(x)"};
    // The leading :: is needed, as the slot of the same name would otherwise hide the function
    // under test.
    const QStringList result = ::terminalCommand(command, environment);
    QDir::setCurrent(previous);

    QStringList wanted;
    // Programs are expected by full path, and CMD grows to three arguments: "gnome-terminal",
    // "--", "CMD" becomes five entries, starting with the path of bin/gnome-terminal.
    for (const QString &part : expected) {
        if (part == "CMD")
            wanted << command;
        else if (part.startsWith('-'))
            wanted << part;
        else if (part.startsWith("{other}"))
            wanted << QString(part).replace("{other}", dir.filePath("other"));
        else
            wanted << dir.filePath("bin/" + part);
    }
    QCOMPARE(result, wanted);
}

// The hand-over's message, as the window sends it: the recorder to run, with its record
// in `record`.
static QByteArray runMessage(const QString &record)
{
    ToolRun run;
    run.program = RECORDER_PATH;
    run.working = "/";
    run.environment = {"RECORDER_OUT=" + QFile::encodeName(record), "PATH=/usr/bin:/bin"};
    return handOverMessage(run);
}

// A window's side of the hand-over, in a process of its own: it listens at `path` (made at
// `made`, then moved to `path`, when given), says so on the pipe `ready`, and hands the
// run to whoever connects.
[[noreturn]] static void serveWindow(const QByteArray &path, const QByteArray &message, int ready,
                                     const QByteArray &made = QByteArray())
{
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray &at = made.isEmpty() ? path : made;
    std::memcpy(address.sun_path, at.constData(),
                qMin(size_t(at.size()), sizeof address.sun_path - 1));
    const char listening =
        bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        listen(listener, 1) == 0;
    (void)!write(ready, &listening, 1);
    if (!listening)
        _exit(1);
    const int connection = accept(listener, nullptr, nullptr);
    (void)!write(connection, message.constData(), size_t(message.size()));
    char status[4];
    (void)!read(connection, status, sizeof status);
    _exit(0);
}

// Whether the window's side listens, as its pipe says.
static bool listening(int ready)
{
    char answer = 0;
    return read(ready, &answer, 1) == 1 && answer;
}

// The host as a terminal starts it, in this terminal's place: what it showed.
static QString runHost(const QString &path)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LANG", "C.UTF-8");
    environment.remove("LANGUAGE");
    host.setProcessEnvironment(environment);
    host.start(MARVANE_PATH, {"--marvane-terminal-host", path});
    if (!host.waitForFinished(15000)) {
        host.kill();
        host.waitForFinished();
        return "the host did not end within 15 s: " + QString::fromUtf8(host.readAll());
    }
    return QString::fromUtf8(host.readAll());
}

static bool privateFolder(const QString &path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_Terminal::hostRefuses_data()
{
    // What the host finds at the path that its command line names, made so by the other
    // user in a shared sticky folder, or by the user: "theirs" their folder with their
    // socket; "link to theirs" their link to that; "link to yours" a link to a folder of
    // the user's with the user's socket; "open" the user's folder that everyone may enter,
    // with their socket; "their listener" the user's own folder, with their socket moved
    // into it. Then the reason that the host gives.
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("reason");

    QTest::newRow("their folder") << "theirs"
                                  << "its folder belongs to " + strangerName();
    QTest::newRow("their link to their folder") << "link to theirs"
                                                << "its folder is a link";
    QTest::newRow("a link to your folder") << "link to yours"
                                           << "its folder is a link";
    QTest::newRow("your folder open to all, their socket") << "open"
                                                           << "others may enter its folder";
    QTest::newRow("your folder, their socket moved into it")
        << "their listener"
        << "a program of " + strangerName() + "'s listens on it";
}

// The host runs nothing that another user's socket hands it, says why, and ends.
void tst_Terminal::hostRefuses()
{
    QFETCH(QString, made);
    QFETCH(QString, reason);
    if (geteuid() != 0 || !getpwnam(strangerName().toLocal8Bit().constData()))
        MARVANE_LACKS("needs root and the account " + strangerName() +
                      " (tests/run makes it), to be another user");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    QVERIFY(dir.mkpath("shared") && dir.mkpath("record") && dir.mkpath("mine"));
    QVERIFY(letEveryoneWrite(dir.filePath("shared"), true));
    const QString theirs = dir.filePath("shared/theirs");
    QVERIFY(dir.mkpath("shared/theirs"));
    QVERIFY(privateFolder(theirs) && handToStranger(theirs));
    QVERIFY(privateFolder(dir.filePath("mine")));

    QString folder = dir.filePath("shared/marvane-x");
    QByteArray made_at;
    bool stranger = true;
    if (made == "theirs") {
        folder = theirs;
    } else if (made == "link to theirs") {
        QVERIFY(QFile::link(theirs, folder));
        QCOMPARE(QProcess::execute("chown", {"-h", strangerName(), folder}), 0);
    } else if (made == "link to yours") {
        QVERIFY(QFile::link(dir.filePath("mine"), folder));
        stranger = false;
    } else if (made == "open") {
        QVERIFY(dir.mkpath("shared/marvane-x"));
        QVERIFY(letEveryoneWrite(folder));
    } else if (made == "their listener") {
        folder = dir.filePath("mine");
        made_at = QFile::encodeName(theirs + "/run");
    }
    const QString path = folder + "/run";
    const QByteArray listenAt = made == "link to yours"
                                    ? QFile::encodeName(dir.filePath("mine/run"))
                                    : QFile::encodeName(path);
    int ready[2];
    QCOMPARE(pipe2(ready, O_CLOEXEC), 0);
    const QByteArray message = runMessage(dir.filePath("record"));
    const auto serve = [&] { serveWindow(listenAt, message, ready[1], made_at); };
    pid_t window = 0;
    if (stranger)
        window = startAsStranger(serve);
    else if ((window = fork()) == 0)
        serve();
    close(ready[1]);
    QVERIFY(window > 0);
    const auto end = qScopeGuard([&] {
        kill(window, SIGKILL);
        waitpid(window, nullptr, 0);
        close(ready[0]);
    });
    QVERIFY2(listening(ready[0]), "the window's side could not listen");
    if (!made_at.isEmpty())
        QVERIFY(QFile::rename(QFile::decodeName(made_at), path));

    const QString shown = runHost(path);
    QVERIFY2(!QFile::exists(dir.filePath("record/runs")),
             qPrintable("the host ran what the other user sent: " + shown));
    QVERIFY2(shown.contains("marvane: the socket " + path +
                            " that this window was to take its run from is not your own (" +
                            reason + "): nothing was run; press Enter to close this window."),
             qPrintable(shown));
}

// A terminal at `path`, as TERMINAL=xterm runs it: it notes its command in `arguments`,
// then starts the host at once, in a folder of its own as a terminal's server would, its
// lines in `shown`; or, `late`, ends in failure as a terminal whose server is to start the
// host later. What went wrong, or nothing.
static QString makeTerminal(const QString &path, bool late, const QString &arguments,
                            const QString &shown)
{
    const QString made =
        writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments.toUtf8() + "'\n" +
                            (late ? QByteArray("exit 1\n")
                                  : "shift\nshift\ncd /\nexec '" MARVANE_PATH "' \"$@\" > '" +
                                        shown.toUtf8() + "' 2>&1 < /dev/null\n"));
    if (!made.isEmpty())
        return made;
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return "no execute bit for " + path;
    return QString();
}

void tst_Terminal::lateHost_data()
{
    // Where the session's runtime folder is ("yours", "theirs" as after su, or none), and
    // the home ("yours", or "theirs" as an account without a home of its own); whether the
    // terminal starts the host at once, else only after the window has stopped waiting;
    // where the hand-over's folder is then to be: in the runtime folder, the home's cache,
    // or /tmp.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("late");
    QTest::addColumn<QString>("where");

    QTest::newRow("your runtime folder, late") << "yours"
                                               << "yours" << true << "run";
    QTest::newRow("their runtime folder, late")
        << "theirs"
        << "yours" << true << "home/.cache/marvane/terminal";
    QTest::newRow("their runtime folder, at once")
        << "theirs"
        << "yours" << false << "home/.cache/marvane/terminal";
    QTest::newRow("no runtime folder nor home of yours, late") << "none"
                                                               << "theirs" << true << "/tmp";
    QTest::newRow("no runtime folder nor home of yours, at once") << "none"
                                                                  << "theirs" << false << "/tmp";
}

// The window's hand-over leaves no name that another user could take while a late host
// may still come: a host that comes after the window stopped waiting says that the window
// is gone, whatever the other user made meanwhile, and runs nothing.
void tst_Terminal::lateHost()
{
    QFETCH(QString, runtime);
    QFETCH(QString, home);
    QFETCH(bool, late);
    QFETCH(QString, where);
    if (geteuid() != 0 || !getpwnam(strangerName().toLocal8Bit().constData()))
        MARVANE_LACKS("needs root and the account " + strangerName() +
                      " (tests/run makes it), to be another user");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    for (const char *name : {"bin", "record", "run", "home", "theirs", "shared"})
        QVERIFY(dir.mkpath(name));
    QVERIFY(privateFolder(dir.filePath("run")) && privateFolder(dir.filePath("theirs")));
    QVERIFY(handToStranger(dir.filePath("theirs")));
    // A temporary folder that all share, as /tmp.
    QVERIFY(letEveryoneWrite(dir.filePath("shared"), true));

    const QString arguments = dir.filePath("terminal-arguments");
    QCOMPARE(makeTerminal(dir.filePath("bin/xterm"), late, arguments, dir.filePath("shown")),
             QString());
    const QStringList variables{"PATH",           "TERMINAL", "XDG_RUNTIME_DIR", "HOME",
                                "XDG_CACHE_HOME", "TMPDIR",   "RECORDER_OUT"};
    QHash<QString, QByteArray> saved;
    for (const QString &name : variables)
        saved.insert(name, qgetenv(qPrintable(name)));
    const auto restore = qScopeGuard([&] {
        for (const QString &name : variables)
            if (saved.value(name).isNull())
                qunsetenv(qPrintable(name));
            else
                qputenv(qPrintable(name), saved.value(name));
    });
    qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ":/usr/bin:/bin");
    qputenv("TERMINAL", "xterm");
    if (runtime == "none")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR",
                QFile::encodeName(dir.filePath(runtime == "yours" ? "run" : "theirs")));
    qputenv("HOME", QFile::encodeName(dir.filePath(home == "yours" ? "home" : "theirs")));
    qunsetenv("XDG_CACHE_HOME");
    qputenv("TMPDIR", QFile::encodeName(dir.filePath("shared")));
    qputenv("RECORDER_OUT", QFile::encodeName(dir.filePath("record")));

    ToolRun run;
    run.program = RECORDER_PATH;
    QString why;
    const bool ran = runInTerminalWindow(run, &why);
    QFile given(arguments);
    QVERIFY(given.open(QIODevice::ReadOnly));
    const QString path = QString::fromUtf8(given.readAll()).trimmed().section('\n', -1);
    const QString folder = QFileInfo(path).path();
    const QString base = where.startsWith('/') ? where : dir.filePath(where);
    // A home that is not the user's own gets nothing of the user's.
    if (home == "theirs")
        QVERIFY2(!QFileInfo::exists(dir.filePath("theirs/.cache")),
                 "the window made folders in another user's home");
    if (!late) {
        QVERIFY2(QFileInfo(folder).path() == base, qPrintable(path));
        QVERIFY2(ran, qPrintable(why));
        QVERIFY(QFile::exists(dir.filePath("record/marker")));
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        return;
    }
    QVERIFY(!ran);
    const auto removeKept = qScopeGuard([&] {
        if (where.startsWith('/'))
            QDir(folder).removeRecursively();
    });

    // Where a name was freed, the other user takes it: their folder, their socket.
    const QByteArray folderName = QFile::encodeName(folder);
    int ready[2];
    QCOMPARE(pipe2(ready, O_CLOEXEC), 0);
    const QByteArray message = runMessage(dir.filePath("record"));
    const QByteArray socketName = QFile::encodeName(path);
    const pid_t stranger = startAsStranger([&] {
        mkdir(folderName.constData(), 0700);
        serveWindow(socketName, message, ready[1]);
    });
    close(ready[1]);
    QVERIFY(stranger > 0);
    const auto end = qScopeGuard([&] {
        kill(stranger, SIGKILL);
        waitpid(stranger, nullptr, 0);
        close(ready[0]);
    });
    const bool taken = listening(ready[0]);
    const QString said = runHost(path);
    QVERIFY2(!QFile::exists(dir.filePath("record/runs")),
             qPrintable("the late host ran what the other user sent: " + said));
    QVERIFY2(said.contains("marvane: the window that asked for this run is gone; press Enter "
                           "to close this window."),
             qPrintable(said));
    QVERIFY2(!taken, qPrintable(path + " was free for the other user to take"));
    QVERIFY2(QFileInfo(folder).path() == base, qPrintable(path));
}

// Started from a menu in a folder whose name is no UTF-8 (a byte 0xff), the tool runs in
// its terminal's window there all the same, whatever folder the terminal starts its host in,
// and the host reads the tool's list there.
void tst_Terminal::workingFolderNotUtf8()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *name : {"bin", "record", "run"})
        QVERIFY(dir.mkpath(name));
    QVERIFY(privateFolder(dir.filePath("run")));
    QCOMPARE(makeTerminal(dir.filePath("bin/xterm"), false, dir.filePath("terminal-arguments"),
                          dir.filePath("shown")),
             QString());
    ScopedVariables variables;
    variables.set("PATH", dir.filePath("bin") + ":/usr/bin:/bin");
    variables.set("TERMINAL", "xterm");
    variables.set("XDG_RUNTIME_DIR", dir.filePath("run"));
    variables.set("RECORDER_OUT", dir.filePath("record"));
    variables.set("RECORDER_LIST", "missing module named six - imported by @SCRIPT@ (top-level)\n");
    const QByteArray folder = QFile::encodeName(root.path()) + "/w\xff";
    QVERIFY(mkdir(folder.constData(), 0700) == 0);
    const QString previous = QDir::currentPath();
    QVERIFY(chdir(folder.constData()) == 0);
    const auto back = qScopeGuard([&] {
        QDir::setCurrent(previous);
        // Named so, for the temporary folder to remove it with the tool's list.
        rename(folder.constData(), QFile::encodeName(dir.filePath("working")).constData());
    });

    ToolRun run;
    run.program = RECORDER_PATH;
    run.arguments = QStringList{dir.filePath("a.py")};
    run.check = checkFields(firstRunCheck(run.arguments, run.program));
    QString why;
    QVERIFY2(runInTerminalWindow(run, &why), qPrintable(why));
    QFile shown(dir.filePath("shown"));
    QVERIFY(shown.open(QIODevice::ReadOnly));
    QFile cwd(dir.filePath("record/cwd"));
    QVERIFY2(cwd.open(QIODevice::ReadOnly),
             qPrintable("the tool did not run; the terminal showed: " + shown.readAll()));
    QCOMPARE(cwd.readAll(), folder);
    // The host's lines follow the status that the window waited for.
    const QString lacks = "marvane: the executable will stop at its start: it lacks six "
                          "(imported by " +
                          dir.filePath("a.py") + ")";
    QString text;
    for (int i = 0; i < 100 && !text.contains(lacks); ++i) {
        QTest::qWait(100);
        shown.seek(0);
        text = QString::fromUtf8(shown.readAll());
    }
    QVERIFY2(text.contains(lacks), qPrintable("the terminal showed: " + text));
}

QTEST_GUILESS_MAIN(tst_Terminal)
#include "tst_terminal.moc"
