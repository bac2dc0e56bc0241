// What the executable will lack at its first run, read from the tool's list of modules
// not found, and the lines that say so: each form of the list, each kind of tool's
// origin, and lists that are not what the tool writes. And the files and folders that the
// script's own modules name beside them, and the console, as the real Python parses them
// from a project and an Analysis table as the tool writes them (under Wine the Windows
// Python): through __file__, os.path.join and Path's /, a package's module, the working
// folder; nothing for a string naming nothing, a source, bytes, a module that does not
// parse, the environment's, another user's module, what the executable carries; the
// console only for Windows, and not when the executable has one.
#include "environments/environmentkind.h"
#include "files.h"
#include "firstrun/besidescript.h"
#include "firstrun/firstrun.h"
#include "firstrun/modulepackage.h"
#include "lacks.h"
#include "lookup/findtool.h"
#include "stranger.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// Checks the missing-module report in stages: parsing the list's text, wording the lines from
// hand-built structs, then both together from a list on disk, and last the files and console calls
// found in a project's sources. Each test slot has a _data slot that fills its table, and QFETCH
// reads the columns back by name. Rows hold placeholders such as SCRIPT, {ENV} or {P}, because the
// temporary folders' paths are known only at run time; the tests fill them in before comparing.
// The folder in root is filled once and shared; tests that must control more files make their own.
// Tests that change the working folder put it back.
class tst_FirstRun : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests among the private slots by name. This one runs once before the
    // others, and a slot ending in _data only supplies rows for its namesake, so renaming one of a
    // pair leaves QFETCH without its columns.
    void initTestCase();
    void missingModules_data();
    void missingModules();
    void lines_data();
    void lines();
    void othersList_data();
    void othersList();
    void toolOrigin_data();
    void toolOrigin();
    void listFile_data();
    void listFile();
    void badList_data();
    void badList();
    void besideScript_data();
    void besideScript();
    void carried_data();
    void carried();

private:
    // Only joins text: the file need not exist. The result keeps forward slashes, which is what
    // files relative to the root are compared with.
    QString path(const QString &relative) const { return QDir(root.path()).filePath(relative); }
    // The same path with the platform's separators, as the tool would write it in its list; on
    // Linux it equals path().
    QString native(const QString &relative) const
    {
        return QDir::toNativeSeparators(path(relative));
    }

    // Deleted with all it holds when the test object goes, so nothing the tests write there
    // outlives the run.
    QTemporaryDir root;
    // The script's folder holds what the tool's list may confuse with its parts.
    const QString folder = "p - imported by , (top-level) 中文";
};

// Lays out what the importers in the rows of missingModules resolve to: helper gives helper.py,
// pkg gives pkg/__init__.py, pkg.sub gives pkg/sub.py. An importer such as copy or six has no file
// here and so must not count as the script's own.
void tst_FirstRun::initTestCase()
{
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkpath(folder + "/pkg"));
    // writeFile gives back an error text, empty on success. Comparing it with an empty string,
    // here and below, makes a failed write print its reason.
    for (const char *file : {"app.py", "helper.py", "pkg/__init__.py", "pkg/sub.py"})
        QCOMPARE(writeFile(path(folder + "/" + file), "\n"), QString());
    // A folder named like a module, which is no package of the script's.
    QVERIFY(dir.mkpath(folder + "/email"));
}

// The modules that the tool's list names as the script's own imports, in each form it writes.
void tst_FirstRun::missingModules_data()
{
    // The list's lines, SCRIPT standing for the script's path as the tool writes it; the
    // modules found, each "NAME start|KINDS FILE, FILE", the files relative to the root.
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expected");

    const QString script = folder + "/app.py";
    // SCRIPT becomes a path that itself holds " - imported by ", a comma and "(top-level)". A
    // parser that cut the line at the last such separator, or the importers at each comma, would
    // take a wrong name or file here and in the other rows with SCRIPT.
    QTest::newRow("top-level")
        << QStringList{"missing module named six - imported by SCRIPT (top-level)"}
        << QStringList{"six start " + script};
    // Without "top-level" the kind stays in the result in place of "start". In "delayed,
    // conditional" the comma stands inside the parentheses, so it must not end the importer.
    for (const char *kind : {"conditional", "delayed", "delayed, conditional"})
        QTest::newRow(kind)
            << QStringList{QString("missing module named m - imported by SCRIPT (%1)").arg(kind)}
            << QStringList{QString("m %1 ").arg(kind) + script};
    // An optional import sits in a try statement, so the script can go on without it. Each
    // combination that holds the word is expected to give no module, even together with "delayed"
    // or "conditional".
    for (const char *kind : {"optional", "conditional, optional", "delayed, optional",
                             "delayed, conditional, optional"})
        QTest::newRow(kind)
            << QStringList{QString("missing module named m - imported by SCRIPT (%1)").arg(kind)}
            << QStringList();
    // The quotes around a dotted name belong to the list, not to the module, and must be gone from
    // the result.
    QTest::newRow("dotted, quoted")
        << QStringList{"missing module named 'os.nosuchmod' - imported by SCRIPT (top-level)"}
        << QStringList{"os.nosuchmod start " + script};
    // Importers other than the script come as module names and must be turned into files. pkg
    // imports pkg.nothere at its top level and pkg.sub only later, so the result is "start" with
    // pkg/__init__.py alone: the later importer is dropped.
    QTest::newRow("the script's own module and package")
        << QStringList{"missing module named yaml - imported by helper (top-level)",
                       "missing module named pkg.nothere - imported by pkg (top-level), pkg.sub "
                       "(delayed)"}
        << QStringList{"yaml start " + folder + "/helper.py",
                       "pkg.nothere start " + folder + "/pkg/__init__.py"};
    // The delayed importer comes first in the line, yet the top-level one decides: the result is
    // "start" and names app.py without helper.py. The order of the importers must not matter for
    // this.
    QTest::newRow("by its own delayed, by the script at start")
        << QStringList{"missing module named x - imported by helper (delayed), SCRIPT (top-level)"}
        << QStringList{"x start " + script};
    // With no importer at start both are kept, in the order of the line: the kinds joined by "; "
    // and the files by ", ", so that each kind can be matched to its file.
    QTest::newRow("later from two of its files")
        << QStringList{"missing module named x - imported by helper (delayed), SCRIPT "
                       "(conditional)"}
        << QStringList{"x delayed; conditional " + folder + "/helper.py, " + script};
    // Three ways of not being the script's: copy, xml.sax and six have no file beside it; email
    // has a folder there but no __init__.py in it; and /elsewhere/app.py shares the script's file
    // name but not its path.
    QTest::newRow("the standard library's and installed packages' imports")
        << QStringList{"missing module named 'org.python' - imported by copy (optional), xml.sax "
                       "(delayed, conditional)",
                       "missing module named _winreg - imported by six (top-level), email "
                       "(top-level)",
                       "missing module named x - imported by /elsewhere/app.py (top-level)"}
        << QStringList();
    // Near misses of a real line: prose, a module left out on purpose ("excluded"), a line with no
    // importer after "imported by", and one that ends inside its kind. The last shows that an
    // unclosed parenthesis must not be read as a kind.
    QTest::newRow("the tool's other lines")
        << QStringList{"",
                       "This file lists modules PyInstaller was not able to find. This does not",
                       "* top-level: imported at the top-level - look at these first",
                       "excluded module named six - imported by SCRIPT (top-level)",
                       "missing module named hidden - imported by ",
                       "missing module named six - imported by SCRIPT (top-lev"}
        << QStringList();
    // The path puts a line break in the middle of an entry, so the entry spans two lines of the
    // text and splitting at each break would lose it. initTestCase makes no such file: the row
    // works from the path alone.
    QTest::newRow("a script whose name holds a line break")
        << QStringList{"missing module named six - imported by SCRIPT (top-level)"}
        << QStringList{"six start " + folder + "/a\nb.py"};
    // What no import could name is no module: the list may be another user's.
    QTest::newRow("controls in names")
        << QStringList{"missing module named six\x1b[C\x1b[2K - imported by SCRIPT (top-level)",
                       "missing module named 'a\rmarvane: ok' - imported by SCRIPT (top-level)",
                       "missing module named \x1b]0;t\x07 - imported by SCRIPT (top-level)",
                       "missing module named b\x7f\u009b - imported by SCRIPT (top-level)",
                       "missing module named 'c\u202e.d' - imported by SCRIPT (top-level)"}
        << QStringList();
    // 1a begins with a digit; a..b, 'a.' and .a each have an empty part; a-b holds a hyphen. The
    // superscript two counts as a number in Unicode but not as a decimal digit, which is what
    // Python allows in a name. The four quotes leave only quotes once the outer pair is taken off.
    QTest::newRow("no Python names")
        << QStringList{"missing module named 1a - imported by SCRIPT (top-level)",
                       "missing module named a..b - imported by SCRIPT (top-level)",
                       "missing module named 'a.' - imported by SCRIPT (top-level)",
                       "missing module named .a - imported by SCRIPT (top-level)",
                       "missing module named a-b - imported by SCRIPT (top-level)",
                       "missing module named x\u00b2 - imported by SCRIPT (top-level)",
                       "missing module named '''' - imported by SCRIPT (top-level)"}
        << QStringList();
    // However many pairs of quotes are taken off, no name remains. At this length, work that grew
    // with the square of the quotes would show as a stalled test.
    QTest::newRow("a name of 100,000 quotes")
        << QStringList{"missing module named " + QString(100000, '\'') +
                       " - imported by SCRIPT (top-level)"}
        << QStringList();
    // The limit holds for each dotted part, not for the whole name: "a." with 256 letters b is
    // refused here, and with 255 it is accepted in the next row. The two rows pin the boundary
    // from both sides.
    QTest::newRow("a part longer than a file's name")
        << QStringList{"missing module named a." + QString(256, 'b') +
                       " - imported by SCRIPT (top-level)"}
        << QStringList();
    // Letters of other scripts count, and so do a digit and a combining mark (the accent U+0301)
    // when they are not the first character. A check limited to ASCII would drop these real
    // modules.
    QTest::newRow("names as Python allows them")
        << QStringList{QString::fromUtf8("missing module named 数据.модуль_2 - imported by SCRIPT "
                                         "(top-level)"),
                       QString::fromUtf8("missing module named _é\u0301x - imported by SCRIPT "
                                         "(top-level)"),
                       "missing module named a." + QString(255, 'b') +
                           " - imported by SCRIPT (top-level)"}
        << QStringList{QString::fromUtf8("数据.модуль_2 start ") + script,
                       QString::fromUtf8("_é\u0301x start ") + script,
                       "a." + QString(255, 'b') + " start " + script};
    // Splitting at '\n' leaves a '\r' after the closing parenthesis, which must not spoil the
    // match. In the first line the script stands between an installed module and one of its own
    // files that imports later; only the script is left in the result.
    QTest::newRow("Windows line ends, among others' imports")
        << QStringList{"missing module named a - imported by copy (optional), SCRIPT (top-level), "
                       "helper (conditional)\r",
                       "missing module named b - imported by SCRIPT (delayed)\r"}
        << QStringList{"a start " + script, "b delayed " + script};
}

// Flattens each module found to one string, so that a failed comparison shows name, time of import
// and files at once.
void tst_FirstRun::missingModules()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, expected);

    // The row is recognised by its tag. Renaming it so that "line break" goes would put app.py in
    // the list, and the result would no longer match the row's a\nb.py.
    const QString script =
        native(folder + (QByteArray(QTest::currentDataTag()).contains("line break") ? "/a\nb.py"
                                                                                    : "/app.py"));
    // SCRIPT is filled in after the lines are joined, so a path that holds a line break goes into
    // the text as it is.
    const QString text = list.join('\n').replace("SCRIPT", script) + '\n';
    QStringList found;
    // The leading :: is needed: inside the class the plain name means this test slot, which hides
    // the function under test.
    for (const MissingModule &module : ::missingModules(text, {script})) {
        QStringList files;
        // Cuts off the root and the slash after it: with a root of "/tmp/t", 6 characters long,
        // "/tmp/t/p/app.py" is cut at 7 and gives "p/app.py".
        for (const QString &file : module.files)
            files << QDir::fromNativeSeparators(file).mid(root.path().size() + 1);
        // For a module needed at start only the flag is shown, so these rows do not check what
        // kinds holds then.
        found << module.name + ' ' + (module.atStart ? QString("start") : module.kinds) + ' ' +
                     files.join(", ");
    }
    QCOMPARE(found, expected);
}

// The lines that name a missing module, with the command that installs it for each tool's origin.
void tst_FirstRun::lines_data()
{
    // Modules as missingModules gives them, "NAME start|KINDS", all imported by the
    // script; where the tool came from: "environment {ENV} [uv]", "poetry", "pipenv",
    // "hatch", "pipx", "uv tool", "python", "unknown"; the lines expected, {SCRIPT} for the
    // script, {ENV} the environment, {PY} its Python and {PROJECT} the project's folder.
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QStringList>("expected");

    const QString stop = "marvane: the executable will stop at its start: it lacks ";
    // The first line keeps the name as imported, PIL.Image, while the command names the package
    // that provides it, Pillow. Running pip through {PY} puts the packages into the environment
    // the tool ran in, not into that of some other pip on the PATH; the quotes keep a path with
    // spaces whole.
    QTest::newRow("the environment's pip; the package's own name")
        << QStringList{"six start", "PIL.Image start"} << "environment"
        << QStringList{
               stop + "six (imported by {SCRIPT}), PIL.Image (imported by {SCRIPT})",
               "marvane: the tool ran in the script's environment {ENV}, with {PY}; install "
               "six and Pillow there with: \"{PY}\" -m pip install six Pillow"};
    // An environment made by uv has no pip of its own by default, so the command must be uv's.
    // Which one depends on a pyproject.toml in the project: without it "uv pip install", with it,
    // as in the next row, "uv add", which also records the package in the project.
    QTest::newRow("uv's environment, no project")
        << QStringList{"yaml start"} << "environment uv"
        << QStringList{
               stop + "yaml (imported by {SCRIPT})",
               "marvane: the tool ran in the script's environment {ENV}, with {PY}; install "
               "PyYAML there with: uv pip install --python \"{ENV}\" PyYAML"};
    QTest::newRow("uv's project")
        << QStringList{"yaml start"} << "environment uv project"
        << QStringList{
               stop + "yaml (imported by {SCRIPT})",
               "marvane: the tool ran in the script's environment {ENV}, with {PY}; install "
               "PyYAML there by running in the project's folder {PROJECT}: uv add PyYAML"};
    // A project manager's own command is expected here, since it also records the package in the
    // project; one installed by pip alone would not be written there.
    QTest::newRow("Poetry") << QStringList{"cv2 start"} << "poetry"
                            << QStringList{
                                   stop + "cv2 (imported by {SCRIPT})",
                                   "marvane: the tool ran in the script's environment {ENV} "
                                   "(Poetry's), with {PY}; install opencv-python there by "
                                   "running in the project's folder {PROJECT}: poetry add "
                                   "opencv-python"};
    QTest::newRow("Pipenv") << QStringList{"bs4 start", "sklearn start"} << "pipenv"
                            << QStringList{
                                   stop + "bs4 (imported by {SCRIPT}), sklearn (imported by "
                                          "{SCRIPT})",
                                   "marvane: the tool ran in the script's environment {ENV} "
                                   "(Pipenv's), with {PY}; install beautifulsoup4 and "
                                   "scikit-learn there by running in the project's folder "
                                   "{PROJECT}: pipenv install beautifulsoup4 scikit-learn"};
    // Hatch has no command that adds a dependency, so the line names the table to edit. Running
    // anything through hatch afterwards brings the environment up to date with it.
    QTest::newRow("Hatch") << QStringList{"serial start"} << "hatch"
                           << QStringList{stop + "serial (imported by {SCRIPT})",
                                          "marvane: the tool ran in the script's environment {ENV} "
                                          "(Hatch's), with {PY}; install pyserial there by adding "
                                          "\"pyserial\" to dependencies in "
                                          "[tool.hatch.envs.default] of pyproject.toml (Hatch's "
                                          "default environment), then running in the project's "
                                          "folder {PROJECT}: hatch run pyinstaller --version"};
    // Both modules come from pywin32, which must stand in the command once, not once for each
    // module.
    QTest::newRow("pipx") << QStringList{"win32api start", "win32con start"} << "pipx"
                          << QStringList{
                                 stop + "win32api (imported by {SCRIPT}), win32con (imported "
                                        "by {SCRIPT})",
                                 "marvane: the tool ran in pipx's environment for it, with "
                                 "{PY}; install pywin32 there with: pipx inject pyinstaller "
                                 "pywin32"};
    // uv builds the tool's environment from the whole command, so each package needs a --with of
    // its own.
    QTest::newRow("uv tool") << QStringList{"six start", "yaml start"} << "uv tool"
                             << QStringList{stop + "six (imported by {SCRIPT}), yaml (imported by "
                                                   "{SCRIPT})",
                                            "marvane: the tool ran in uv's environment for it, "
                                            "with {PY}; install six and PyYAML there with: uv tool "
                                            "install pyinstaller --with six --with PyYAML"};
    // Nothing is needed at start, so the line about stopping gives way to a milder one. The
    // conditional win32api is named there but left out of the command, as the branch that imports
    // it may not be one this system takes; the delayed openpyxl is installed.
    QTest::newRow("a Python's own; needed later, conditional not installed")
        << QStringList{"openpyxl delayed", "win32api conditional"} << "python"
        << QStringList{"marvane: the executable lacks, for code that imports them only when it "
                       "runs: openpyxl (delayed, imported by {SCRIPT}), win32api (conditional, "
                       "imported by {SCRIPT})",
                       "marvane: the tool ran with {PY}; install openpyxl there with: \"{PY}\" -m "
                       "pip install openpyxl"};
    // Fixes the order of the lines: needed at start, needed later, the command, then the names
    // without a known package. The last line gathers names from both groups, nosuch and helpermod,
    // while the command lists only six.
    QTest::newRow("at start and later; a package not known is not guessed")
        << QStringList{"nosuch start", "six start", "helpermod delayed"} << "python"
        << QStringList{stop + "nosuch (imported by {SCRIPT}), six (imported by {SCRIPT})",
                       "marvane: it also lacks, for code that imports them only when it runs: "
                       "helpermod (delayed, imported by {SCRIPT})",
                       "marvane: the tool ran with {PY}; install six there with: \"{PY}\" -m pip "
                       "install six",
                       "marvane: no package known here provides nosuch and helpermod, and none "
                       "is guessed: a wrong name can install someone else's package"};
    // With no package to name, the line about the tool ends after its Python and offers no
    // command.
    QTest::newRow("none known") << QStringList{"typo start"} << "python"
                                << QStringList{stop + "typo (imported by {SCRIPT})",
                                               "marvane: the tool ran with {PY}",
                                               "marvane: no package known here provides typo, and "
                                               "none is guessed: a wrong name can install someone "
                                               "else's package"};
    // Without a Python there is nothing to put into a command, so the line says where the package
    // must go instead.
    QTest::newRow("its Python not known")
        << QStringList{"six start"} << "unknown"
        << QStringList{stop + "six (imported by {SCRIPT})",
                       "marvane: which Python ran the tool could not be told; install six where "
                       "the tool's Python finds them"};
#ifndef Q_OS_WIN
    // The row exists only where this file does, since the advice depends on the system the test
    // runs on; elsewhere it is not added at all. tkinter belongs to Python's standard library, so
    // the tool's line carries no pip command for it.
    if (QFileInfo("/etc/debian_version").isFile())
        QTest::newRow("Debian's tkinter")
            << QStringList{"tkinter start"} << "environment"
            << QStringList{stop + "tkinter (imported by {SCRIPT})",
                           "marvane: the tool ran in the script's environment {ENV}, with {PY}",
                           "marvane: tkinter comes with Python, but this system ships it apart: "
                           "install it with: apt install python3-tk"};
#endif
}

// Builds the modules and the tool's origin by hand, so that only the choice of command and the
// wording are tested, without a list or a launcher.
void tst_FirstRun::lines()
{
    QFETCH(QStringList, modules);
    QFETCH(QString, origin);
    QFETCH(QStringList, expected);

    QTemporaryDir project;
    QVERIFY(project.isValid());
    const QString script = QDir::toNativeSeparators(project.filePath("src/app.py"));
    QList<MissingModule> missing;
    for (const QString &module : modules) {
        // Takes everything after the first space, so "delayed, conditional" would stay whole.
        // "start" is no kind of the list: it sets atStart and leaves the kinds empty.
        const QString kinds = module.section(' ', 1);
        missing << MissingModule{module.section(' ', 0, 0),
                                 {script},
                                 kinds == "start",
                                 kinds == "start" ? QString() : kinds};
    }
    ToolOrigin tool;
    tool.environment.folder = project.filePath(".venv");
    tool.environment.project = project.path();
    const QString kind = origin.section(' ', 0, 0);
    // "uv tool" also contains "uv", but its first word is not "environment", so it gets no
    // pyvenv.cfg. The uv key written there, and the pyproject.toml for the row that ends in
    // "project", are what lead to uv's two different commands.
    if (origin.contains("uv") && kind == "environment") {
        QVERIFY(QDir().mkpath(tool.environment.folder));
        QCOMPARE(
            writeFile(tool.environment.folder + "/pyvenv.cfg", "home = /usr/bin\nuv = 0.9.2\n"),
            QString());
        if (origin.endsWith("project"))
            QCOMPARE(writeFile(project.filePath("pyproject.toml"), "[project]\nname = \"a\"\n"),
                     QString());
    }
    // Poetry, Pipenv and Hatch share the source Environment and differ by the kind set below. "uv
    // tool" is compared whole, because its first word alone is just "uv".
    tool.source = kind == "environment" || kind == "poetry" || kind == "pipenv" || kind == "hatch"
                      ? ToolSource::Environment
                  : kind == "pipx"      ? ToolSource::Pipx
                  : origin == "uv tool" ? ToolSource::UvTool
                  : kind == "python"    ? ToolSource::Python
                                        : ToolSource::Unknown;
    if (const EnvironmentKind *manager = environmentKind(kind))
        tool.environment.kind = manager;
    // No such Python is created, for any source: the lines must come from the path alone. For an
    // unknown source the path stays empty.
    if (tool.source != ToolSource::Unknown)
        tool.python =
            QDir::toNativeSeparators(tool.environment.folder + "/" + environmentProgramFolder() +
                                     "/" + environmentPythonName());
    QStringList lines;
    for (QString line : expected)
        lines << line.replace("{SCRIPT}", script)
                     .replace("{ENV}", QDir::toNativeSeparators(tool.environment.folder))
                     .replace("{PY}", tool.python)
                     .replace("{PROJECT}", QDir::toNativeSeparators(tool.environment.project));
    // The lines come as one text without a break after the last; a trailing one would add an empty
    // string to the split and fail each row.
    QCOMPARE(missingModulesLines(missing, tool).split('\n'), lines);
}

// Unlike the rows of missingModules_data, these go through a file and into the final text, so they
// also show its limits: 20 names in a line, 100 characters of a name, 5 files for a module.
void tst_FirstRun::othersList_data()
{
    // The tool's list as another user may rewrite it, in a working folder they can write,
    // SCRIPT standing for the script, OWN1 to OWN7 for its own modules; the lines
    // expected, with {SCRIPT} and {OWNn} for their paths as shown.
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expected");

    const QString stop = "marvane: the executable will stop at its start: it lacks ";
    const QString unknown = "marvane: which Python ran the tool could not be told";
    const QString guessed =
        ", and none is guessed: a wrong name can install someone else's package";
    const QString line = "missing module named %1 - imported by SCRIPT (top-level)";
    // Of the five entries only yaml is a name that an import could have, so the text must read as
    // if the others were not there. The last entry also has control characters after its closing
    // parenthesis.
    QTest::newRow("controls in names, beside a module's")
        << QStringList{line.arg("six\x1b[C\x1b[2K"), line.arg("'x\rmarvane: nothing lacks'"),
                       line.arg("\x1b]0;title\x07"), line.arg("yaml"),
                       "missing module named \x1b[8m - imported by SCRIPT (top-level)\x1b[8m"}
        << QStringList{stop + "yaml (imported by {SCRIPT})",
                       unknown + "; install PyYAML where the tool's Python finds them"};
    // Both are refused, for different reasons: the quotes hold no name, and the run of letters is
    // far over the 255 allowed for one part. With no module left there must be no text at all, not
    // even the line about the tool.
    QTest::newRow("a name of 100,000 characters")
        << QStringList{line.arg(QString(100000, '\'')), line.arg(QString(100000, 'a'))}
        << QStringList();
    QStringList many;
    QStringList names;
    for (int i = 1; i <= 30; ++i) {
        many << line.arg("m" + QString::number(i));
        names << "m" + QString::number(i);
    }
    QStringList imported;
    for (const QString &name : names.mid(0, 20))
        imported << name + " (imported by {SCRIPT})";
    // Of m1 to m30 the first 20 are written out and 30 - 20 = 10 are counted. The line on stopping
    // and the line on packages each apply the limit for themselves.
    QTest::newRow("30 names") << many
                              << QStringList{stop + imported.join(", ") + " and 10 more", unknown,
                                             "marvane: no package known here provides " +
                                                 names.mid(0, 20).join(", ") + " and 10 more" +
                                                 guessed};
    // Each part has 200 characters, below 255, so the name of 401 is accepted and only its display
    // is shortened: the first 100 characters, all from the first part, then an ellipsis.
    const QString longName = QString(200, 'a') + "." + QString(200, 'b');
    QTest::newRow("a long name that an import could have")
        << QStringList{line.arg(longName)}
        << QStringList{stop + QString(100, 'a') + QChar(0x2026) + " (imported by {SCRIPT})",
                       unknown,
                       "marvane: no package known here provides " + QString(100, 'a') +
                           QChar(0x2026) + guessed};
    // Eight files import it, the script and own1 to own7. Five are written out and 8 - 5 = 3 are
    // counted.
    QTest::newRow("imported by many of the script's files")
        << QStringList{"missing module named six - imported by SCRIPT (top-level), own1 "
                       "(top-level), own2 (top-level), own3 (top-level), own4 (top-level), own5 "
                       "(top-level), own6 (top-level), own7 (top-level)"}
        << QStringList{stop +
                           "six (imported by {SCRIPT}, {OWN1}, {OWN2}, {OWN3}, {OWN4} and 3 more)",
                       unknown + "; install six where the tool's Python finds them"};
}

// The lines from the list as the program reads it after a run, whatever it holds: only
// what it parsed as a module's name, within a small size, and no control but their ends.
void tst_FirstRun::othersList()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, expected);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir dir(work.path());
    QVERIFY(dir.mkpath("src"));
    // The modules must exist on disk, or own1 to own7 could not be resolved to the script's own
    // files.
    for (const char *file :
         {"app.py", "own1.py", "own2.py", "own3.py", "own4.py", "own5.py", "own6.py", "own7.py"})
        QCOMPARE(writeFile(dir.filePath(QString("src/") + file), "\n"), QString());
    const QString script = QDir::toNativeSeparators(dir.filePath("src/app.py"));
    const QString previous = QDir::currentPath();
    // firstRunCheck places the list under the current folder, so that must be the fixture for this
    // one call. It is put back before any check that could leave the function, or later tests
    // would start in a deleted folder.
    QDir::setCurrent(work.path());
    // The check must be made before the list is written: a list older than the run is ignored, as
    // the row "left by an earlier run" of badList shows.
    const FirstRunCheck check = firstRunCheck({script}, "tool");
    QDir::setCurrent(previous);
    QVERIFY(QDir().mkpath(QFileInfo(check.list).path()));
    QCOMPARE(writeFile(check.list, list.join('\n').replace("SCRIPT", script).toUtf8() + '\n'),
             QString());

    const QString lines = firstRunLines(check);
    QStringList wanted;
    for (QString line : expected) {
        line.replace("{SCRIPT}", script);
        for (int i = 1; i <= 7; ++i)
            line.replace(QString("{OWN%1}").arg(i),
                         QDir::toNativeSeparators(dir.filePath(QString("src/own%1.py").arg(i))));
        wanted << line;
    }
    // Splitting an empty string gives a list with one empty string, so no text at all has to be
    // mapped to an empty list by hand.
    QCOMPARE(lines.isEmpty() ? QStringList() : lines.split('\n'), wanted);
    // Bounds the text whatever the list holds. The row of 30 names repeats the script's path
    // twenty times, so the temporary folder's length counts towards the limit.
    QVERIFY(lines.size() < 4000);
}

// A launcher as pip writes it: on Linux a script whose first line names its Python, on
// Windows an .exe with the line before its zip archive (here an empty one).
static QString writeLauncher(const QString &file, const QString &python, bool throughShell = false)
{
#ifdef Q_OS_WIN
    Q_UNUSED(throughShell);
    QByteArray bytes = "MZ launcher\0\0\0";
    bytes += "#!\"" + QDir::toNativeSeparators(python).toUtf8() + "\"\r\n";
    // The record that ends a zip archive: a signature of 4 bytes and 18 zero bytes, 22 in all,
    // which is the whole of an empty archive. The length is passed for the signature so that
    // exactly its 4 bytes are taken.
    bytes += QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
#else
    const QByteArray quoted = QFile::encodeName(python);
    // The kernel would split a path with a space in a #! line, so sh starts Python instead. To sh
    // the second line reads as exec with the Python and the script; Python reads everything from
    // the ''' to the closing ''' as one unused string and goes on with the import.
    const QByteArray bytes =
        throughShell ? "#!/bin/sh\n'''exec' \"" + quoted + "\" \"$0\" \"$@\"\n' '''\nimport sys\n"
                     : "#!" + quoted + "\nimport sys\n";
#endif
    // A message is returned because QVERIFY leaves its function by a plain return and so cannot
    // stand in one that gives a value. The caller compares the result with an empty string, which
    // reports it.
    if (!QDir().mkpath(QFileInfo(file).path()))
        return "no folder for " + file;
    return writeFile(file, bytes);
}

// Where the tool came from, read from its launcher: an environment, a manager, pipx, uv, a Python.
void tst_FirstRun::toolOrigin_data()
{
    // The tool as found (relative to a fixture), where its launcher's Python lies, and
    // what is known of it: the source and its Python, "-" for none.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("launcherPython");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("python");

    const QString programs = environmentProgramFolder() + "/";
    const QString tool = toolExecutableName();
    const QString python = environmentPythonName();
    QTest::newRow("pipx's") << "pipx/venvs/pyinstaller/" + programs + tool
                            << "pipx/venvs/pyinstaller/" + programs + python << "pipx"
                            << "pipx/venvs/pyinstaller/" + programs + python;
    // The tool lies in a folder that says nothing of pipx; only the Python named in its launcher
    // leads to pipx's environment. The next row does the same for uv.
    QTest::newRow("pipx's, in .local/bin")
        << ".local/bin/" + tool << "pipx/venvs/pyinstaller/" + programs + python << "pipx"
        << "pipx/venvs/pyinstaller/" + programs + python;
    QTest::newRow("uv tool's, in .local/bin")
        << ".local/bin/" + tool << "uv/tools/pyinstaller/" + programs + python << "uv tool"
        << "uv/tools/pyinstaller/" + programs + python;
    // The source expected is "python" although the folder is an environment, since toolOrigin is
    // given just the tool's path and not the script's environment. The space in "env a" also takes
    // this row through sh on Linux.
    QTest::newRow("a virtual environment's")
        << "env a/" + programs + tool << "env a/" + programs + python << "python"
        << "env a/" + programs + python;
    QTest::newRow("a Python's own")
        << "Python311/Scripts/" + tool << "Python311/" + python << "python"
        << "Python311/" + python;
    // An empty Python makes the test write a file that is no launcher, and "-" stands for the
    // empty path expected back.
    QTest::newRow("no launcher") << "plain/" + tool << QString() << "unknown"
                                 << "-";
#ifndef Q_OS_WIN
    QTest::newRow("a Python's path with a space, through sh")
        << "bin/" + tool << "Python 3/bin/python3"
        << "python"
        << "Python 3/bin/python3";
#endif
}

void tst_FirstRun::toolOrigin()
{
    QFETCH(QString, tool);
    QFETCH(QString, launcherPython);
    QFETCH(QString, source);
    QFETCH(QString, python);

    QTemporaryDir fixture;
    QVERIFY(fixture.isValid());
    const QDir dir(fixture.path());
    const QString programs = environmentProgramFolder() + "/";
    // All three folders get a pyvenv.cfg, so that file alone cannot tell pipx, uv and a plain
    // environment apart; the two files written after the loop can. The Pythons themselves are not
    // created, so the origin must come from the launcher's text and these marks.
    for (const char *environment : {"pipx/venvs/pyinstaller", "uv/tools/pyinstaller", "env a"}) {
        QVERIFY(dir.mkpath(environment + ("/" + programs)));
        QCOMPARE(writeFile(dir.filePath(environment + QString("/pyvenv.cfg")), "home = /usr\n"),
                 QString());
    }
    QCOMPARE(writeFile(dir.filePath("pipx/venvs/pyinstaller/pipx_metadata.json"), "{}\n"),
             QString());
    QCOMPARE(writeFile(dir.filePath("uv/tools/pyinstaller/uv-receipt.toml"), "[tool]\n"),
             QString());
    if (launcherPython.isEmpty()) {
        QVERIFY(dir.mkpath(QFileInfo(dir.filePath(tool)).path()));
        // The literal is split because a \x escape takes every hex digit that follows: unsplit,
        // the E of ELF would become part of the number.
        QCOMPARE(writeFile(dir.filePath(tool), "\x7f"
                                               "ELF"),
                 QString());
    } else {
        // pip starts a Python whose path holds a space through sh.
        QCOMPARE(writeLauncher(dir.filePath(tool), dir.filePath(launcherPython),
                               launcherPython.contains(' ')),
                 QString());
    }

    const ToolOrigin origin = ::toolOrigin(dir.filePath(tool));
    // No row expects "environment", so a source of that kind would fail the comparison under its
    // own name.
    const QString sourceName = origin.source == ToolSource::Pipx      ? "pipx"
                               : origin.source == ToolSource::UvTool  ? "uv tool"
                               : origin.source == ToolSource::Python  ? "python"
                               : origin.source == ToolSource::Unknown ? "unknown"
                                                                      : "environment";
    QCOMPARE(sourceName, source);
    QCOMPARE(origin.python,
             python == "-" ? QString() : QDir::toNativeSeparators(dir.filePath(python)));
}

// Where the tool writes its list for the first script, and the script's path as written there.
void tst_FirstRun::listFile_data()
{
    // The first script, as dropped or typed; where the tool writes its list, relative to
    // the working folder, and the script's path as it writes it there.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("list");

    // The script's folder does not show in the list's path: "build" lies in the working folder,
    // and both the folder below it and the file take the script's name without its suffix.
    QTest::newRow("a name with spaces and Chinese") << "源 文件/问候 a.py"
                                                    << "build/问候 a/warn-问候 a.txt";
    // Only the last suffix goes, so app.v2.py gives app.v2, not app.
    QTest::newRow("two dots") << "x/app.v2.py"
                              << "build/app.v2/warn-app.v2.txt";
    QTest::newRow("no suffix") << "x/app"
                               << "build/app/warn-app.txt";
    // A leading dot starts no suffix, as in Python's splitext. Qt's QFileInfo::completeBaseName
    // would give an empty name here.
    QTest::newRow("a dot file") << "x/.app"
                                << "build/.app/warn-.app.txt";
}

void tst_FirstRun::listFile()
{
    QFETCH(QString, script);
    QFETCH(QString, list);

    const QString previous = QDir::currentPath();
    // The scripts in the rows are relative and are not created: both the list's path and the
    // absolute form of the script are worked out from the current folder alone.
    QDir::setCurrent(root.path());
    const FirstRunCheck check = firstRunCheck({script}, "tool");
    QDir::setCurrent(previous);
    QCOMPARE(check.list, path(list));
    // As given, and as the tool makes it absolute.
    QCOMPARE(check.scripts, (QStringList{script, native(script)}));
}

// A list that is not what the tool writes gives no line, at once.
void tst_FirstRun::badList_data()
{
    // What lies where the list should be: nothing to say, at once.
    QTest::addColumn<QString>("what");
    // badList compares these texts with its own. "absent" has no branch there, so a row whose text
    // matches none would silently test an absent list as well.
    for (const char *what : {"absent", "empty", "cut short", "not UTF-8", "over 1 MiB", "a folder",
                             "left by an earlier run"
#ifndef Q_OS_WIN
                             ,
                             "a FIFO"
#endif
         })
        QTest::newRow(what) << QString(what);
}

void tst_FirstRun::badList()
{
    QFETCH(QString, what);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString script = QDir::toNativeSeparators(path(folder + "/app.py"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const FirstRunCheck check = firstRunCheck({script}, "tool");
    QDir::setCurrent(previous);
    // The one good line, which on its own is reported as lacking six. The bad lists are made from
    // it, so what silences them is the flaw added and not the content.
    const QByteArray line =
        "missing module named six - imported by " + script.toUtf8() + " (top-level)\n";
    QVERIFY(QDir().mkpath(QFileInfo(check.list).path()));
    // Cutting off 6 bytes takes "evel)" and the line's end, which leaves "(top-l". The bytes FF
    // and FE occur in no UTF-8 text. 1 << 20 is 1,048,576 line breaks, so with the good line
    // before them the file is just over 1 MiB.
    if (what == "empty")
        QCOMPARE(writeFile(check.list, ""), QString());
    else if (what == "cut short")
        QCOMPARE(writeFile(check.list, line.left(line.size() - 6)), QString());
    else if (what == "not UTF-8")
        QCOMPARE(writeFile(check.list, line + "\xff\xfe\n"), QString());
    else if (what == "over 1 MiB")
        QCOMPARE(writeFile(check.list, line + QByteArray(1 << 20, '\n')), QString());
    else if (what == "a folder")
        QVERIFY(QDir().mkpath(check.list));
    else if (what == "left by an earlier run") {
        // The tool of this run failed to write it, or wrote it elsewhere.
        QFile file(check.list);
        // Opened here rather than through writeFile because Qt sets a file's time only while it is
        // open.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(line);
        // Bytes still in the buffer would be written on closing and would move the modification
        // time back to now, so they must be out before the time is set.
        QVERIFY(file.flush());
        // An hour before now lies well before the moment at which the check above was made,
        // whatever the precision of the file system's times.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
#ifndef Q_OS_WIN
    else if (what == "a FIFO")
        QCOMPARE(mkfifo(QFile::encodeName(check.list).constData(), 0600), 0);
#endif
    // Opening a FIFO for reading waits for a writer, and there is none here. A reader that did not
    // look at the file's type first would hang this row instead of failing it.
    QCOMPARE(firstRunLines(check), QString());
    // The same list whole is read: what failed above was the list, not the check.
    if (what != "a folder" && what != "a FIFO") {
        // Removing first gives a new file with a current time in the place of the old one; for an
        // absent list the removal merely fails, which does no harm.
        QFile::remove(check.list);
        QCOMPARE(writeFile(check.list, line), QString());
        QVERIFY(firstRunLines(check).contains("it lacks six (imported by " + script + ")"));
    }
}

// A project whose script and modules read files beside them and the console, as the
// tool's Analysis table lists them; the lines, from what the real Python parsed.
void tst_FirstRun::besideScript_data()
{
    QTest::addColumn<bool>("windows");
    // What the table says the executable carries, besides the modules.
    QTest::addColumn<QStringList>("carried");
    // pkg/mod.py is another user's: it is not read.
    QTest::addColumn<bool>("stranger");
    // The executable has a console of its own (console=True in the spec).
    QTest::addColumn<bool>("console");
    QTest::addColumn<QStringList>("expected");

    // One line for each file or folder found, by module and then by line. player.txt appears as
    // its folder, assets, and the raw string r'sounds' counts like a plain one. 'nothing.txt',
    // 'levels.py' and b'config.json' in app.py must leave no trace.
    const QStringList named{
        "marvane: the executable will not find {P}/config.json, named in {P}/app.py at line 4",
        "marvane: the executable will not find the folder {P}/sounds, named in {P}/app.py at "
        "line 9",
        "marvane: the executable will not find {W}/notes.txt, named in {P}/app.py at line 10 and "
        "found from the working folder only",
        "marvane: the executable will not find the folder {P}/assets, named in {P}/levels.py at "
        "line 3",
        "marvane: the executable will not find {P}/pkg/table.bin, named in {P}/pkg/mod.py at "
        "line 2"};
    // The second part of each pair is the folder inside the executable, which must match the
    // project's layout for paths built from __file__ to hold: '.' for a file beside app.py, 'pkg'
    // for table.bin. notes.txt is missing here because it is opened by a relative name, which the
    // copy line answers.
    const QString road = "marvane: a one-file executable runs from a temporary folder and carries "
                         "only the files it is told of: add ('{p}/config.json', '.'), "
                         "('{p}/sounds', 'sounds'), ('{p}/assets', 'assets'), "
                         "('{p}/pkg/table.bin', 'pkg') to datas=[...] in {W}/app.spec, then drop "
                         "{W}/app.spec onto the upper box to build from it";
    const QString copy = "marvane: what the script opens by a relative name is looked for in the "
                         "folder the executable starts in, its own when it is started from the "
                         "file manager: copy {W}/notes.txt into {W}/dist";
    const QStringList console{
        "marvane: started from Explorer, the executable will stop at input() in {P}/app.py at "
        "line 5: a windowed executable has no console, and input() fails with \"lost "
        "sys.stdin\"",
        "marvane: started from Explorer, the executable will stop at sys.stdout.write() in "
        "{P}/app.py at line 6: a windowed executable has no console, and sys.stdout is None",
        "marvane: started from Explorer, the executable will stop at sys.stdin.buffer in "
        "{P}/levels.py at line 4: a windowed executable has no console, and sys.stdin is None",
        "marvane: to give it a console, set console=True in {W}/app.spec, then drop "
        "{W}/app.spec onto the upper box to build from it"};
    QTest::newRow("Linux") << false << QStringList() << false << false
                           << named + QStringList{road, copy};
    // "windows" is a value handed to besideScriptLines, not the system the test runs on, so Linux
    // checks these lines too.
    QTest::newRow("Windows") << true << QStringList() << false << false
                             << named + QStringList{road, copy} + console;
    QTest::newRow("Windows, with a console")
        << true << QStringList() << false << true << named + QStringList{road, copy};
    // The module that is not read takes away its own line, the fifth of named, and its pair in
    // datas; the other advice must stay word for word the same.
    QString without = road;
    without.replace(", ('{p}/pkg/table.bin', 'pkg')", "");
    QTest::newRow("another user's module")
        << false << QStringList() << true << false << named.mid(0, 4) + QStringList{without, copy};
    // The folders sounds and assets count as carried through a file inside them. With nothing left
    // to say there must be no advice line either.
    QTest::newRow("all carried, on Linux")
        << false
        << QStringList{"config.json", "sounds/a.wav", "assets/player.txt", "pkg/table.bin",
                       "{W}/notes.txt"}
        << false << false << QStringList();
}

void tst_FirstRun::besideScript()
{
    QFETCH(bool, windows);
    QFETCH(QStringList, carried);
    QFETCH(bool, stranger);
    QFETCH(bool, console);
    QFETCH(QStringList, expected);

#ifdef Q_OS_WIN
    // The path is fixed when the test is built; built without one, the test is skipped instead of
    // failed.
    const QString python = QStringLiteral(WINDOWS_PYTHON);
    if (python.isEmpty())
        QSKIP("needs a Windows Python (MARVANE_WINDOWS_PYTHON)");
#else
    const QString python = QStringLiteral("/usr/bin/python3");
#endif
    QTemporaryDir top;
    QVERIFY(top.isValid());
    // A %1 in a name stays as it is: no line fills it in as one of its own.
    const QString project = top.filePath("项目 %1 a");
    const QString work = top.filePath("work");
    for (const QString &folder : {project + "/assets", project + "/sounds", project + "/pkg",
                                  project + "/.venv/lib", work + "/build/app", work + "/dist"})
        QVERIFY(QDir().mkpath(folder));
    // The line numbers expected above count the breaks in these strings, so adding a line to a
    // source moves them. In pkg/mod.py the byte E9 is no UTF-8 and is read only through the coding
    // line. The last name climbs out of the project into the working folder beside it.
    const QList<QPair<QString, QByteArray>> files{
        {"app.py",
         "import os, sys\nimport levels\nhere = os.path.dirname(os.path.abspath(__file__))\n"
         "config = open(os.path.join(here, 'config.json')).read()\nname = input('name? ')\n"
         "sys.stdout.write(name)\nprint('fine', file=sys.stderr)\nlost = 'nothing.txt'\n"
         "art = os.path.join(here, r'sounds')\nnotes = open('notes.txt')\nsource = 'levels.py'\n"
         "b'config.json'\n"},
        {"levels.py", "from pathlib import Path\nimport sys\nPLAYER = Path(__file__).parent / "
                      "'assets' / 'player.txt'\ndata = sys.stdin.buffer\n"},
        {"pkg/__init__.py", ""},
        {"pkg/mod.py", "# -*- coding: latin-1 -*-\nTABLE = 'table.bin'  # \xe9\n"},
        // It does not parse: passed over, though it names a file.
        {"broken.py", "open('config.json'\ninput(\n"},
        {".venv/lib/six.py", "open('config.json')\ninput()\n"},
        {"config.json", "{}"},
        {"assets/player.txt", "P"},
        {"sounds/a.wav", "S"},
        {"pkg/table.bin", "T"},
        {"../work/notes.txt", "N"}};
    for (const auto &file : files)
        QCOMPARE(writeFile(project + "/" + file.first, file.second), QString());
    // Writes a path as a Python string, doubling backslashes: C:\a becomes 'C:\\a'. Undoubled, the
    // table's reader would take them for escapes.
    const auto literal = [](const QString &path) {
        return "'" + QDir::toNativeSeparators(path).replace("\\", "\\\\").toUtf8() + "'";
    };
    QByteArray modules;
    for (const char *module : {"levels", "pkg", "pkg.mod", "broken"}) {
        // A package's source is its __init__.py; the other modules follow their dots, so pkg.mod
        // gives pkg/mod.py.
        const QString file = QString(module) == "pkg" ? "pkg/__init__.py"
                                                      : QString(module).replace('.', '/') + ".py";
        modules +=
            "('" + QByteArray(module) + "', " + literal(project + "/" + file) + ", 'PYMODULE'),\n ";
    }
    modules += "('six', " + literal(project + "/.venv/lib/six.py") + ", 'PYMODULE')";
    // Present in each row, so every carried file added below can begin with a comma.
    QByteArray datas =
        "('base_library.zip', " + literal(work + "/build/app/base_library.zip") + ", 'DATA')";
    // Each carried file gets the same name 'x', so it can be recognised only by the path of its
    // source.
    for (QString file : carried) {
        file = file.startsWith("{W}") ? file.replace("{W}", work) : project + "/" + file;
        datas += ", ('x', " + literal(file) + ", 'DATA')";
    }
    const QByteArray table = "([" + literal(project + "/app.py") + "],\n [" + literal(project) +
                             "],\n [], [], {}, False, '3.11',\n [('app', " +
                             literal(project + "/app.py") + ", 'PYSOURCE')],\n [" + modules +
                             "],\n [], [" + datas + "], [])\n";
    QCOMPARE(writeFile(work + "/build/app/Analysis-00.toc", table), QString());
    QCOMPARE(writeFile(work + "/app.spec", "a = Analysis(['app.py'])\n"), QString());
    // As the tool writes it: the executable's name, then whether it has a console.
    QCOMPARE(writeFile(work + "/build/app/EXE-00.toc", "(" + literal(work + "/dist/app") + ",\n " +
                                                           (console ? "True" : "False") +
                                                           ",\n False,\n None)\n"),
             QString());
    if (stranger && !handToStranger(project + "/pkg/mod.py"))
        MARVANE_LACKS("needs root, the account marvane-stranger (tests/run makes it), and Linux "
                      "or Wine");

    const SourceReads reads = readSources(python, work + "/build/app",
                                          {project + "/.venv", work + "/build/app", work + "/dist"},
                                          work + "/app.spec", work);
    // The count is the same in the row where pkg/mod.py is another user's, so a module whose
    // source is not read still has its entry.
    QCOMPARE(reads.modules.size(), 5);
    // {P}/a/b: the path in the project as the lines show it; {p}/a/b as datas takes it.
    QStringList lines;
    const QRegularExpression path("\\{([PW])\\}((/[^ ,]+)*)");
    for (QString line : expected) {
        // Each replacement shifts the positions after it, so the line is matched afresh every
        // time. The loop ends because the paths put in hold no {P} or {W}.
        for (QRegularExpressionMatch m = path.match(line); m.hasMatch(); m = path.match(line))
            line.replace(
                m.capturedStart(), m.capturedLength(),
                QDir::toNativeSeparators((m.captured(1) == "P" ? project : work) + m.captured(2)));
        lines << line.replace("{p}", project);
    }
    const QString said = besideScriptLines(reads, {work + "/app.spec", work + "/dist"}, windows);
    QCOMPARE(said.isEmpty() ? QStringList() : said.split('\n'), lines);
}

void tst_FirstRun::carried_data()
{
    QTest::addColumn<QString>("kind");
    // One row for each kind the program knows, so a kind added later is tested without a change
    // here.
    for (const EnvironmentKind *kind : environmentKinds())
        QTest::addRow("%s", qPrintable(kind->id())) << kind->id();
}

// The check as the run carries it to where the tool runs (checkFields) comes back whole
// there, its environment's kind too, whatever its names hold.
void tst_FirstRun::carried()
{
    QFETCH(QString, kind);
    ScriptEnvironment environment;
    // The colon here and in b:2.py, and the space in "app 1.py", would upset fields that were
    // joined by such a character without care.
    environment.folder = path("p/.venv:1");
    environment.kind = environmentKind(kind);
    environment.project = path("p");
    const FirstRunCheck check =
        firstRunCheck({path(folder + "/app 1.py"), "b:2.py"}, path("p/.venv:1/bin/tool"),
                      environment, path("Desktop/dist"));
    const FirstRunCheck back = checkOfFields(checkFields(check));
    QCOMPARE(back.list, check.list);
    QCOMPARE(back.scripts, check.scripts);
    QCOMPARE(back.tool, check.tool);
    QCOMPARE(back.environment.folder, check.environment.folder);
    // Compared as a pointer: the kind must come back as the very object that environmentKind gives
    // for its id, not as a copy.
    QCOMPARE(back.environment.kind, check.environment.kind);
    QCOMPARE(back.environment.project, check.environment.project);
    // If this moment changed on the way, a list from an earlier run could pass for a new one, or a
    // new one be ignored.
    QCOMPARE(back.started, check.started);
    QCOMPARE(back.spec, check.spec);
    QCOMPARE(back.working, check.working);
    QCOMPARE(back.dist, check.dist);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file must be included
// below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_FirstRun)
#include "tst_firstrun.moc"
