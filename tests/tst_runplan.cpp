// What a press plans from the boxes, the tick and the lookup's answer: the tool's
// arguments, the lines before it or instead of it, and what is checked after it.
#include "window/runplan.h"
#include "window/specfile.h"

#include <QtTest>

// Drives the free function planRun through a table of presses and compares the whole request it
// returns. Qt Test calls the _data slot first, then the test slot once per row, which builds a
// PressInput from the row's first columns and holds the result against the rest. Placeholders in
// the expected texts are filled by the program's own message functions, so the rows fix which line
// appears and where, not its wording. Refused rows stop once the empty program is confirmed; the
// others go on to the arguments and the later check.
class tst_RunPlan : public QObject
{
    Q_OBJECT

private slots:
    void planRun_data();
    void planRun();
};

// Each row: the press's input, and the seed, the refusal or the notices and the
// environment whose terms the check after the tool uses. In the texts, {spec with
// scripts}, {icon}, {lacks} and {missing} stand for the lines of those names.
void tst_RunPlan::planRun_data()
{
    // Rows stream their values in the order of these calls and with exactly these types, so a new
    // column needs a value at the same place in every row.
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QString>("dist");
    QTest::addColumn<QString>("judged"); // the spec's judged path, or its refusal
    QTest::addColumn<QString>("folderRefusal");
    QTest::addColumn<QString>("program"); // the lookup's answer
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("fromEnvironment");
    QTest::addColumn<QStringList>("seed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("checked"); // the check's environment

    const QString tool = "/usr/bin/pyinstaller";
    const QString own = "/p/.venv/bin/pyinstaller";
    const QString no;
    const QStringList a{"/p/a.py"};
    const QStringList none;
    const QStringList passed{"passed over"};
    // Splits at every space, so no path in a row's command may contain one: "pyinstaller -F -w
    // /p/a.py" gives four items.
    const auto seed = [](const QString &line) { return line.split(' '); };
    QTest::newRow("a script") << a << none << no << no << no << tool << no << false
                              << seed("pyinstaller -F -w /p/a.py") << no << passed << no;
    QTest::newRow("a script and an icon")
        << a << QStringList{"/p/i.ico"} << no << no << no << tool << no << false
        << seed("pyinstaller -F -w -i /p/i.ico /p/a.py") << no << passed << no;
    QTest::newRow("to the desktop")
        << a << none << QString("/home/ann/Desktop/dist") << no << no << tool << no << false
        << seed("pyinstaller -F -w /p/a.py --distpath=/home/ann/Desktop/dist") << no << passed
        << no;
    QTest::newRow("two scripts, two icons, to the desktop")
        << QStringList{"/p/a.py", "/p/b.py"} << QStringList{"/p/i.ico", "/p/j.ico"}
        << QString("/d/dist") << no << no << tool << no << false
        << seed("pyinstaller -F -w -i /p/i.ico -i /p/j.ico /p/a.py /p/b.py --distpath=/d/dist")
        << no << passed << no;
    // The script as given is /link/app.spec, but the command must carry the judged path, and
    // without -F and -w.
    QTest::newRow("a spec file alone, handed over as judged")
        << QStringList{"/link/app.spec"} << none << no << QString("/p/app.spec") << no << tool << no
        << false << seed("pyinstaller /p/app.spec") << no << passed << no;
    QTest::newRow("a spec file and an icon: the icon is not passed, a line says so")
        << QStringList{"/p/app.spec"} << QStringList{"/p/i.ico"} << QString("/d/dist")
        << QString("/p/app.spec") << no << tool << no << false
        << seed("pyinstaller /p/app.spec --distpath=/d/dist") << no
        << QStringList{"passed over", "{icon}"} << no;
    // The expected seed is empty here, while the refusals for the working folder and for a missing
    // tool still carry the full command.
    QTest::newRow("a spec file refused: nothing runs, the seed stays")
        << QStringList{"/p/app.spec"} << none << no << QString("refused: the spec") << no << tool
        << no << false << none << QString("refused: the spec") << none << no;
    // Nothing is judged in this row: the refusal has to come from the mix in the script list
    // itself.
    QTest::newRow("a spec file beside scripts: nothing runs")
        << QStringList{"/p/a.py", "/p/app.spec"} << none << no << no << no << tool << no << false
        << none << QString("{spec with scripts}") << none << no;
    // A refusal leaves the notices empty, even though the lookup did pass something over.
    QTest::newRow("the working folder refused")
        << a << none << no << no << QString("refused: the folder") << tool << no << false
        << seed("pyinstaller -F -w /p/a.py") << QString("refused: the folder") << none << no;
    // With no tool to run, the passed-over line moves out of the notices and becomes the first
    // line of the refusal.
    QTest::newRow("no tool found")
        << a << none << no << no << no << no << no << false << seed("pyinstaller -F -w /p/a.py")
        << QString("passed over\n{missing}") << none << no;
    QTest::newRow("no tool found, nor in the environment")
        << a << none << no << no << no << no << QString("/p/.venv") << false
        << seed("pyinstaller -F -w /p/a.py") << QString("passed over\n{missing}") << none << no;
    QTest::newRow("the environment's own tool")
        << a << none << no << no << no << own << QString("/p/.venv") << true
        << seed("pyinstaller -F -w /p/a.py") << no << passed << QString("/p/.venv");
    QTest::newRow("an environment without the tool: checked as the tool's own")
        << a << none << no << no << no << tool << QString("/p/.venv") << false
        << seed("pyinstaller -F -w /p/a.py") << no << QStringList{"passed over", "{lacks}"} << no;
}

void tst_RunPlan::planRun()
{
    QFETCH(QStringList, scripts);
    QFETCH(QStringList, icons);
    QFETCH(QString, dist);
    // The leading slash decides which field this fills: a path goes to judgedSpec, anything else,
    // null included, to specRefusal. A refusal text in a row must therefore not start with a
    // slash.
    QFETCH(QString, judged);
    QFETCH(QString, folderRefusal);
    QFETCH(QString, program);
    QFETCH(QString, environment);
    QFETCH(bool, fromEnvironment);

    PressInput input;
    input.scripts = scripts;
    input.icons = icons;
    input.distFolder = dist;
    // The same in every row. The expected dist below is built from the current directory, not from
    // this folder.
    input.working = "/w";
    (judged.startsWith('/') ? input.judgedSpec : input.specRefusal) = judged;
    input.folderRefusal = folderRefusal;
    input.tool.program = program;
    input.tool.environment.folder = environment;
    input.tool.environment.project = "/p";
    input.tool.fromEnvironment = fromEnvironment;
    input.tool.passedOver = QStringList{"passed over"};
    // The :: is needed because the slot of the same name hides the free function here.
    const RunRequest request = ::planRun(input);

    // Takes its list by value, since replaceInStrings changes the list in place.
    const auto lines = [&](QStringList texts) {
        const ScriptEnvironment &found = input.tool.environment;
        for (const QString &spec : scripts)
            if (spec.endsWith(".spec"))
                texts.replaceInStrings("{spec with scripts}", specWithScriptsLine(spec));
        // Runs for every row, so specIconLine is also called with an empty list.
        texts.replaceInStrings("{icon}", specIconLine(icons));
        texts.replaceInStrings("{lacks}", environmentLacksToolMessage(found));
        return texts.replaceInStrings("{missing}", toolMissingMessage(toolFallbacks(), found));
    };
    QFETCH(QStringList, seed);
    QCOMPARE(request.seed, seed);
    QFETCH(QString, refusal);
    QCOMPARE(request.refusal, lines({refusal}).first());
    QFETCH(QStringList, notices);
    QCOMPARE(request.notices, lines(notices));
    // The tool runs where the window is, not in a folder named by its text.
    QVERIFY(toolRun(request).working.isEmpty());
    if (!refusal.isEmpty()) {
        // Holds even where the lookup found a tool, as in the row with the refused folder.
        QVERIFY(request.program.isEmpty());
        return;
    }
    // The tool runs with the arguments that the seed shows, and is checked as it ran.
    QCOMPARE(request.program, program);
    // The seed begins with the tool's name, which the arguments leave out: -F, -w and /p/a.py for
    // the first row.
    QCOMPARE(QStringList("pyinstaller") + request.arguments, seed);
    QCOMPARE(request.check.tool, program);
    QFETCH(QString, checked);
    // Empty unless the tool came from the environment, while the project below is kept either way.
    QCOMPARE(request.check.environment.folder, checked);
    QCOMPARE(request.check.environment.project, QString("/p"));
    // The executable's folder, absolute: on Windows on the working folder's drive.
    QCOMPARE(request.check.dist,
             QDir::cleanPath(QDir::current().absoluteFilePath(dist.isEmpty() ? "dist" : dist)));
    // For /link/app.spec judged as /p/app.spec the check must name the latter; without a judged
    // path, the first script as given.
    const QString given = judged.startsWith('/') ? judged : scripts.first();
    QCOMPARE(request.check.scripts.first(), given);
}

QTEST_GUILESS_MAIN(tst_RunPlan)
#include "tst_runplan.moc"
