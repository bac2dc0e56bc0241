// What follows the tool, wherever it runs: the notices, the tool, the lines after it, and
// when a window of its own stays until Enter; told by a place that notes what it is asked.
#include "run/runsession.h"

#include <QtTest>

class tst_RunSession : public QObject
{
    Q_OBJECT

private slots:
    void session_data();
    void session();
};

namespace {
// A place that notes each call: "write TEXT", "run", "wait".
class NotingPlace : public RunPlace
{
public:
    NotingPlace(bool window, const ToolEnd &end) : window(window), end(end) {}
    void write(const QString &line) override { calls << "write " + line; }
    bool ownWindow() const override { return window; }
    void waitForEnter() override { calls << "wait"; }
    ToolEnd runTool(const ToolRun &) override
    {
        calls << "run";
        return end;
    }

    QStringList calls;

private:
    bool window;
    ToolEnd end;
};
} // namespace

// The lines after the tool: its check's first field, which says what it found.
static QStringList checked;
static QString afterLines(const QStringList &check)
{
    checked << check;
    return check.value(0);
}

void tst_RunSession::session_data()
{
    QTest::addColumn<bool>("window");     // a window of its own, else the program's streams
    QTest::addColumn<QString>("program"); // empty: the notices alone
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("status");        // the tool's, 0 for success
    QTest::addColumn<QString>("lines");     // what the check after it finds
    QTest::addColumn<QStringList>("calls"); // {ended} and {enter} stand for those lines
    QTest::addColumn<int>("exitCode");

    const QString tool = "/usr/bin/pyinstaller";
    const QStringList none;
    QTest::newRow("streams: the tool alone")
        << false << tool << none << 0 << QString() << QStringList{"run"} << 0;
    QTest::newRow("streams: a notice and lines after")
        << false << tool << QStringList{"passed over", "no icon"} << 0 << QString("lacks six")
        << QStringList{"write passed over\nno icon", "run", "write lacks six"} << 0;
    QTest::newRow("streams: a failure says nothing more, checks nothing")
        << false << tool << QStringList{"passed over"} << 2 << QString("lacks six")
        << QStringList{"write passed over", "run"} << 2;
    QTest::newRow("streams: a line alone") << false << QString() << QStringList{"not found"} << 0
                                           << QString() << QStringList{"write not found"} << 0;
    QTest::newRow("window: success with nothing to read goes at once")
        << true << tool << none << 0 << QString() << QStringList{"run"} << 0;
    QTest::newRow("window: a notice keeps it")
        << true << tool << QStringList{"passed over"} << 0 << QString()
        << QStringList{"write passed over", "run", "write {ended}", "wait"} << 0;
    QTest::newRow("window: lines after keep it")
        << true << tool << none << 0 << QString("lacks six")
        << QStringList{"run", "write lacks six", "write {ended}", "wait"} << 0;
    QTest::newRow("window: a failure keeps it with its status, checks nothing")
        << true << tool << QStringList{"passed over"} << 2 << QString("lacks six")
        << QStringList{"write passed over", "run", "write status 2", "wait"} << 2;
    QTest::newRow("window: a line alone")
        << true << QString() << QStringList{"not found"} << 0 << QString()
        << QStringList{"write not found", "write {enter}", "wait"} << 0;
}

void tst_RunSession::session()
{
    QFETCH(bool, window);
    QFETCH(QString, program);
    QFETCH(QStringList, notices);
    QFETCH(int, status);
    QFETCH(QString, lines);
    QFETCH(QStringList, calls);
    QFETCH(int, exitCode);

    ToolEnd end;
    end.succeeded = status == 0;
    end.failure = QString("status %1").arg(status);
    end.exitCode = status;
    NotingPlace place(window, end);
    ToolRun run;
    run.program = program;
    run.notices = notices;
    run.check = QStringList{lines};
    checked.clear();
    QCOMPARE(runSession(place, run, afterLines), exitCode);
    calls.replaceInStrings("{ended}", "marvane: pyinstaller has ended; press Enter to close this "
                                      "window.");
    calls.replaceInStrings("{enter}", "Press Enter to close this window.");
    QCOMPARE(place.calls, calls);
    // The check after the tool is made only when the tool has succeeded.
    QCOMPARE(checked, program.isEmpty() || status ? QStringList() : run.check);
}

QTEST_GUILESS_MAIN(tst_RunSession)
#include "tst_runsession.moc"
