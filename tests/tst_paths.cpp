// The script's project environment of each kind, where its real manager makes it and
// names it, read from the project's files as the manager reads them, judged by whose
// those files are.
#include "environmentfolder.h"
#include "environments/projectenvironment.h"
#include "environments/trustedpath.h"
#include "environmentvariables.h"
#include "files.h"
#include "lacks.h"
#include "lookup/findtool.h"
#include "projectmanagers.h"
#include "stranger.h"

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

// Where the manager of that id keeps the environment of the project in `folder`.
static QString managerRule(const QString &manager, const QString &folder)
{
    // value(0) gives a null string when the list is empty, so callers compare with QString() to
    // say that the manager has no environment for the folder. Only the first entry counts. The
    // result of environmentKind is used directly, so `manager` has to be an id that it knows, such
    // as "poetry".
    return environmentKind(manager)->environments(folder).value(0);
}

class tst_Paths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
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

private:
    QString poetryProject(ScopedVariables &variables);
    QTemporaryDir filesFixture; // Poetry's project, for projectFiles and poetryPythons
    QByteArray poetryRecord;    // the envs.toml that Poetry wrote for its project there
};

// What the manager rows need and this machine lacks, or empty.
static QString missingManagers()
{
    // An empty result is the signal that the manager rows can run. On Windows the Python and the
    // managers are looked for separately, so the text may name both, joined by a comma; elsewhere
    // the first manager without an executable settles the answer.
    QStringList missing;
#ifdef Q_OS_WIN
    // The three macros are string literals fixed when the tests are compiled: the ones below are
    // joined to "/poetry" and "/pdm" by the compiler, which would not work with a variable.
    // Whether the folders exist is still asked at run time.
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
    // Both are needed together: only root can give files to another account and switch its
    // effective user, and the account has to exist to receive them. With either one missing the
    // rows that use a stranger's files cannot be set up, so one message covers both.
    if (geteuid() != 0 || !getpwnam(strangerName().toLocal8Bit().constData()))
        missing << "root and the account " + strangerName();
#endif
    if (!missing.isEmpty()) {
        // The two groups of missing things are separated by semicolons because the managers' part
        // can itself contain commas. The outcome below depends on CI being present at all, even
        // with an empty value: there the line is a failure, and a failed initTestCase keeps Qt
        // Test from running the test functions. Elsewhere it is a warning and the run goes on.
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
    // Purely informative. A kernel without this setting, or a container that hides it, makes the
    // open fail, and the run continues without the line.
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
    // Settings and environments share one folder, so config.toml, envs.toml and the environments
    // all lie in config/. The variables belong to the caller's object, and the lookup must run
    // while that object still exists.
    variables.set("POETRY_CONFIG_DIR", QDir::toNativeSeparators(root + "/config"));
    variables.set("POETRY_VIRTUALENVS_PATH", QDir::toNativeSeparators(root + "/config"));
    const QString project = root + "/poetry";
    // What a row of projectFiles left there, sound or broken, goes.
    for (const QString &left : {project + "/poetry.toml", root + "/config/config.toml"}) {
        if (QFileInfo(left).isDir())
            QDir(left).removeRecursively();
        QFile::remove(left);
    }
    // pyproject.toml is written anew on each call, since a row may have broken it. The failures in
    // this function all give a null string, which callers compare with the project's path or test
    // for emptiness.
    if (!QDir().mkpath(project) || !QDir().mkpath(root + "/config") ||
        !writeFile(project + "/pyproject.toml", projectFile("poetry", "proj")).isEmpty())
        return QString();
    // Runs once per process. "env use" with the tests' Python makes the environment and the record
    // in envs.toml, which is read straight away, before any row can damage it.
    if (poetryRecord.isEmpty()) {
        if (!runManager("poetry", project, {"env", "use", managedPython()}))
            return QString();
        QFile record(root + "/config/envs.toml");
        if (!record.open(QIODevice::ReadOnly))
            return QString();
        poetryRecord = record.readAll();
    }
    // The file is removed and not just overwritten, as a row may have replaced or emptied it.
    // Writing the saved bytes back makes the existing environment valid again without starting
    // Poetry a second time.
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
    // A folder of the row's own, but for Poetry's rows: they share the project that Poetry
    // makes its environment for once (poetryProject).
    QTemporaryDir own;
    QVERIFY(own.isValid() && filesFixture.isValid());
    const QString root =
        QFileInfo(manager == "poetry" ? filesFixture.path() : own.path()).canonicalFilePath();
    ScopedVariables variables;
    giveHome(variables, root);
    const QString project = root + '/' + manager;
    QVERIFY(QDir().mkpath(project));
    QVERIFY(QDir().mkpath(root + "/config"));
    const QString path =
        file.startsWith("~/") ? root + "/config/" + file.mid(2) : project + '/' + file;

    // Sound files first, which give the environment; what the Poetry row before left goes.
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
    // The record decides even against a newer environment that exists, and in the last row against
    // both others. Only when it is missing does the version order count.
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

// Creates a QCoreApplication without any GUI, so the suite runs without a display, and
// applicationDirPath in findTool has the application object it needs. The moc file is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_Paths)
#include "tst_paths.moc"
