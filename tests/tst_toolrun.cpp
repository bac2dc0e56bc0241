// A run as it is handed to a terminal's or console's host: encoded, carried the way each
// platform carries it (on Windows the console copy's command line; on Linux the socket,
// where the terminal's command line names only the socket), and decoded whole, whatever
// its names hold.
#include "run/toolrun.h"
#ifdef Q_OS_WIN
#include "run/consolehost.h"
#include "run/runtool.h"
#include "toolstandin.h"
#else
#include "run/handover.h"
#endif

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(ToolRun)

class tst_ToolRun : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void decodeRefuses_data();
    void decodeRefuses();
#ifdef Q_OS_WIN
    void consoleHostMode();
    void consoleHost_data();
    void consoleHost();
#endif
};

static ToolRun toolRun(const QString &program, const QStringList &arguments,
                       const QString &working = "/w")
{
    ToolRun run;
    run.program = program;
    run.arguments = arguments;
    run.working = working;
    return run;
}

void tst_ToolRun::roundTrip_data()
{
    QTest::addColumn<ToolRun>("run");

    QTest::newRow("a script") << toolRun("/usr/bin/pyinstaller", {"-F", "-w", "/p/a.py"});
    QTest::newRow("nothing at all") << ToolRun();
    QTest::newRow("empty arguments and notices") << [] {
        ToolRun run = toolRun(QString(), {"", "", ""}, QString());
        run.notices = QStringList{"", ""};
        run.check = QStringList{""};
        return run;
    }();
    // Names that look like the encoding's own lengths and colons, and what a shell or
    // Windows' command line would read.
    QTest::newRow("odd names") << toolRun("C:\\Program Files\\py\\pyinstaller.exe",
                                          {"12:34", "3:", ":", "0:", "a\"b", "\\\"", "trailing\\",
                                           "$(rm -rf ~)", "%PATH%", "^&|<>", "  spaced  ", "-"},
                                          "/tmp/1:2/\" \\");
    QTest::newRow("control characters") << [] {
        ToolRun run = toolRun("/p/\x1b[31mred", {"line\nbreak", "tab\there", "cr\rlf", "\x7f\x01"});
        run.notices = QStringList{"marvane: passed over /p/\x1b]0;title\x07", "two\nlines"};
        run.check = QStringList{"/p/build/a/warn-a.txt", QString::fromUtf8("\xc2\x85\xe2\x80\xae")};
        return run;
    }();
    QTest::newRow("non-ASCII") << [] {
        ToolRun run =
            toolRun(QString::fromUtf8("/home/张三/.venv/bin/pyinstaller"),
                    {QString::fromUtf8("/home/张三/桌面/脚本.py"), QString::fromUtf8("café 🐍.py")},
                    QString::fromUtf8("/home/张三/项目"));
        run.notices = QStringList{QString::fromUtf8("marvane: 跳过了环境 /home/张三/.venv")};
        return run;
    }();
    QTest::newRow("many arguments") << [] {
        QStringList arguments;
        for (int i = 0; i < 500; ++i)
            arguments << QString("/p/script %1.py").arg(i);
        return toolRun("/usr/bin/pyinstaller", arguments);
    }();
    QTest::newRow("an environment") << [] {
        ToolRun run = toolRun("/usr/bin/pyinstaller", {"/p/a.py"});
        // As the program got it: bytes of any encoding, values with "=", an empty one.
        run.environment = {"PATH=/usr/bin:/bin", "LANG=zh_CN.GB18030", "EMPTY=",     "A=b=c",
                           "LATIN=caf\xe9",      "BAD=\xff\xfe\x80",   "ZH=\xd5\xd2"};
        return run;
    }();
    QTest::newRow("the window's folder") << [] {
        ToolRun run = toolRun("/usr/bin/pyinstaller", {"/p/a.py"}, QString());
        // As getcwd gives it: bytes that are no UTF-8 too.
        run.startedIn = "/home/w\xff/\xd5\xd2 1:2";
        return run;
    }();
    QTest::newRow("a check") << [] {
        ToolRun run = toolRun("/usr/bin/pyinstaller", {"/p/a.py"});
        run.check = QStringList{"/w/build/a/warn-a.txt",
                                "/usr/bin/pyinstaller",
                                "",
                                "none",
                                "",
                                "1767225600000",
                                "/w/a.spec",
                                "/w",
                                "/w/dist",
                                "/p/a.py"};
        return run;
    }();
}

// Each run comes back as it went, from its text, from a command line as the console's
// copy gets it, and on Linux from the socket.
void tst_ToolRun::roundTrip()
{
    QFETCH(ToolRun, run);
    const QString text = encodeToolRun(run);
    const auto compare = [&run](const ToolRun &decoded) {
        QCOMPARE(decoded.program, run.program);
        QCOMPARE(decoded.arguments, run.arguments);
        QCOMPARE(decoded.working, run.working);
        QCOMPARE(decoded.notices, run.notices);
        QCOMPARE(decoded.check, run.check);
        QCOMPARE(decoded.environment, run.environment);
        QCOMPARE(decoded.startedIn, run.startedIn);
        QVERIFY(decoded == run);
    };
    ToolRun decoded;
    QVERIFY(decodeToolRun(text, &decoded));
    compare(decoded);
    if (QTest::currentTestFailed())
        return;

    // As one argument of a command line: Windows' quoting of quotes, backslashes and
    // spaces, read back as the recorder got it.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QFile sleep(out.filePath("sleep-ms"));
    QVERIFY(sleep.open(QIODevice::WriteOnly) && sleep.write("0") == 1);
    sleep.close();
    QProcess recorder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("RECORDER_OUT", out.path());
    recorder.setProcessEnvironment(environment);
    recorder.start(RECORDER_PATH, {text});
    QVERIFY(recorder.waitForFinished(20000));
    QFile args(out.filePath("args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QByteArray given = args.readAll();
    QVERIFY(given.endsWith('\0'));
    ToolRun carried;
    QVERIFY(decodeToolRun(QString::fromUtf8(given.chopped(1)), &carried));
    compare(carried);
    if (QTest::currentTestFailed())
        return;

#ifndef Q_OS_WIN
    int ends[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    std::thread sender([&] {
        sendRun(ends[0], run);
        close(ends[0]);
    });
    ToolRun received;
    const bool whole = receiveRun(ends[1], &received);
    sender.join();
    close(ends[1]);
    QVERIFY(whole);
    compare(received);
#endif
}

void tst_ToolRun::decodeRefuses_data()
{
    QTest::addColumn<QString>("text");

    // "4:/p/t" and then the rest: the program's field first.
    const QString whole = encodeToolRun(toolRun("/p/t", {"a"}));
    const QString rest = whole.mid(6);
    QTest::newRow("empty") << QString();
    QTest::newRow("cut short") << whole.chopped(1);
    QTest::newRow("more after it") << whole + "0:";
    QTest::newRow("a length past the end") << "99:/p/t" + rest;
    QTest::newRow("a signed length") << "+4:/p/t" + rest;
    QTest::newRow("no length") << ":/p/t" + rest;
    QTest::newRow("a count past the end") << QString("4:/p/t2:/w4:9999");
    QTest::newRow("an environment beyond bytes")
        << QString("0:0:1:01:01:01:1") + QString::fromUtf8("2:张=") + "0:";
    QTest::newRow("a folder beyond bytes")
        << QString("0:0:1:01:01:01:0") + QString::fromUtf8("2:/张");
}

// What is not a whole run, as a message cut short or garbled would be, decodes to nothing.
void tst_ToolRun::decodeRefuses()
{
    QFETCH(QString, text);
    ToolRun run = toolRun("untouched", {});
    QVERIFY(!decodeToolRun(text, &run));
    QCOMPARE(run.program, QString("untouched"));
}

#ifdef Q_OS_WIN
// The copy knows its mode by its flag, however the C runtime split the rest of its command
// line: main's argv is parsed from the command line in the ANSI code page, where Windows'
// best fit turns a fullwidth quotation mark (U+FF02, as in "Anna＂s game.py") into '"',
// so that the one argument of the run comes in two or more; the run itself is read from
// the command line in UTF-16.
void tst_ToolRun::consoleHostMode()
{
    char program[] = "marvane.exe", flag[] = "--marvane-console-host", first[] = "12:C:/p/Anna",
         rest[] = "s game.py1:0";
    char *split[] = {program, flag, first, rest, nullptr};
    QVERIFY(isConsoleHost(4, split));
    char whole[] = "12:C:/p/Anna\"s game.py1:0";
    char *one[] = {program, flag, whole, nullptr};
    QVERIFY(isConsoleHost(3, one));
    char *none[] = {program, nullptr};
    QVERIFY(!isConsoleHost(1, none));
}

// consolepeek's answer, with what it saw in a file: no pipes for Qt's thread pool to
// serve under Wine.
static int peek(const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(CONSOLEPEEK_PATH, arguments);
    return waitForEnd(process, 20000) ? process.exitCode() : -1;
}

void tst_ToolRun::consoleHost_data()
{
    // The copy's arguments after the program ("RUN" for the run of a recorder given a
    // script's name); whether the run is carried out, else the console says why.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runs");

    // Under Wine, whose code page has no best fit for it, the run comes whole all the same.
    QTest::newRow("a fullwidth quotation mark in a name")
        << QStringList{"--marvane-console-host", "RUN"} << true;
    QTest::newRow("a run that is not whole")
        << QStringList{"--marvane-console-host", "12:C:/p/a"} << false;
    QTest::newRow("the run and more")
        << QStringList{"--marvane-console-host", "RUN", "more"} << false;
}

// The copy, as the window starts it in a console of its own, carries out its run
// whatever its names hold; given what is no whole run, it says so in its console and
// waits for Enter, rather than vanishing.
void tst_ToolRun::consoleHost()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runs);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString script = QString::fromUtf8("C:/p/Anna\xef\xbc\x82s game.py");
    ToolRun run = toolRun(RECORDER_PATH, {script}, QString());
    run.check.clear();
    arguments.replaceInStrings("RUN", encodeToolRun(run));
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("RECORDER_OUT", out.path());
    copy.setProcessEnvironment(environment);
    inConsoleOfItsOwn(copy);
    copy.start(MARVANE_PATH, arguments);
    QVERIFY(copy.waitForStarted(20000));
    const auto end = qScopeGuard([&] {
        if (copy.state() != QProcess::NotRunning)
            copy.kill();
        waitForEnd(copy, 20000);
    });

    if (runs) {
        QVERIFY(waitForEnd(copy, 60000));
        QCOMPARE(copy.exitCode(), 0);
        QCOMPARE(recordedArguments(out.filePath("args")), QStringList{script});
        return;
    }
    // Its console, as consolepeek reads it, until the line is there; then Enter.
    const QString file = out.filePath("console.txt");
    const QString parent = QString::number(GetCurrentProcessId());
    QString shown;
    QElapsedTimer waited;
    waited.start();
    while (!shown.contains("Enter to close this window") && waited.elapsed() < 60000) {
        QThread::msleep(200);
        if (peek({"read", parent, file}) != 0)
            continue;
        QFile read(file);
        if (read.open(QIODevice::ReadOnly))
            shown = QString::fromUtf8(read.readAll());
    }
    QVERIFY2(shown.contains("marvane: the run that this window was given is not whole: nothing "
                            "was run; press Enter to close this window."),
             qPrintable(shown));
    QVERIFY(copy.state() != QProcess::NotRunning);
    QCOMPARE(peek({"enter", parent}), 0);
    QVERIFY(waitForEnd(copy, 20000));
    QCOMPARE(copy.exitCode(), 1);
    QVERIFY(!QFile::exists(out.filePath("marker")));
}
#endif

QTEST_GUILESS_MAIN(tst_ToolRun)
#include "tst_toolrun.moc"
