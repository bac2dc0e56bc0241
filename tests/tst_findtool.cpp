// Where the tool is looked for: the script's project environment, the search path, each
// platform's install folders; and the line that names where it looked.
#include "environmentfolder.h"
#include "environmentvariables.h"
#include "files.h"
#include "lookup/findtool.h"
#include "pythonregistrations.h"
#include "toolstandin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

static const QString tool = toolFileName();

class tst_FindTool : public QObject
{
    Q_OBJECT

private slots:
    void findTool_data();
    void findTool();

private:
    QByteArray originalPath = qgetenv("PATH");
};

// Makes one entry of a row's `made` in the row's folder `dir`: what went wrong, or nothing.
static QString make(const QDir &dir, const QString &entry)
{
    // As python -m venv writes it, and as uv does.
    static const QByteArray venvConfig = "home = /usr/bin\ninclude-system-site-packages = false\n"
                                         "version = 3.11.2\n";
    static const QByteArray uvConfig =
        "home = /usr/bin\nimplementation = CPython\nuv = 0.9.2\n"
        "version_info = 3.11.2\ninclude-system-site-packages = false\n";
    const QString kind = entry.section(' ', 0, 0);
    const QString path = entry.section(' ', 1);
    const auto copyTool = [&](const QString &folder, const QString &name) {
        return dir.mkpath(folder) && QFile::copy(RECORDER_PATH, dir.filePath(folder + "/" + name));
    };
    bool made = false;
    if (kind == "tool") {
        made = copyTool(path, tool);
    } else if (kind == "noexec") {
        made = copyTool(path, tool) && QFile::setPermissions(dir.filePath(path + "/" + tool),
                                                             QFile::ReadOwner | QFile::WriteOwner);
    } else if (kind == "bare") {
        made = copyTool(path, "pyinstaller");
    } else if (kind == "batch") {
        made = dir.mkpath(path);
        for (const char *name : {"/pyinstaller.bat", "/pyinstaller.cmd"})
            made = made && writeFile(dir.filePath(path + name), "@echo off\r\n").isEmpty();
    } else if (kind == "dir") {
        made = dir.mkpath(path);
    } else if (kind == "link") {
        const QString link = path.section(' ', 0, 0);
        made = dir.mkpath(QFileInfo(link).path()) &&
               QFile::link(dir.filePath(path.section(' ', 1)), dir.filePath(link));
    } else if (kind == "venv" || kind == "venv-notool") {
        made = makeEnvironment(dir, path, venvConfig, kind == "venv");
    } else if (kind == "uv") {
        made = makeEnvironment(dir, path, uvConfig, false);
    } else if (kind == "fake") {
        made = makeEnvironment(dir, path, QByteArray(), true);
    } else if (kind == "python" || kind == "beside") {
        made = true; // registered, or put beside the program, by findTool() itself
    }
    return made ? QString() : "could not make " + entry;
}

// A row: what it makes in a folder of its own, an entry each, "WHAT PATH":
//   tool FOLDER          the tool in FOLDER, under the name that the lookup looks for
//   noexec FOLDER        the same without the execute bit
//   bare FOLDER          the tool named pyinstaller, without Windows' .exe
//   batch FOLDER         a pyinstaller.bat and a pyinstaller.cmd
//   dir PATH             an empty folder
//   link PATH TARGET     a symbolic link to TARGET, which need not exist
//   venv FOLDER          an environment as python -m venv makes it, with the tool
//   venv-notool FOLDER   the same without the tool
//   uv FOLDER            one as uv makes it, without the tool
//   fake FOLDER          a folder named like an environment, with the tool, no pyvenv.cfg
//   python HIVE COMPANY TAG FOLDER [SYSVERSION]
//                        a Python registered as its installer does (PythonRegistrations);
//                        on Windows only, and FOLDER is not made
//   beside               the tool beside the running program
// Its folder's "work" is the working folder and "home" the home (%USERPROFILE%), empty
// unless `made` fills them; APPDATA and LOCALAPPDATA are its "appdata" and
// "localappdata". PATH's folders, from the row's folder ("." the working folder), are
// made too. Then the tool found, or none, and for the first script path, or none, the
// project environment found.
static void row(const char *name, const QStringList &made, const QStringList &path,
                const QString &found, const QString &script = QString(),
                const QString &environment = QString())
{
    QTest::newRow(name) << made << path << found << script << environment;
}

// Where the tool is looked for, in order, and the line that names where it looked.
void tst_FindTool::findTool_data()
{
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("environment");

    const QString bin = "bin/" + tool;
    row("on the path", {"tool bin"}, {"bin"}, bin);
    row("first on the path wins", {"tool other", "tool bin"}, {"other", "bin"}, "other/" + tool);
    row("folder skipped", {"dir dir/" + tool, "tool bin"}, {"dir", "bin"}, bin);
    row("working directory not searched", {"tool work"}, {"empty"}, QString());
    row("working directory when the path names it", {"tool work"}, {"."}, "work/" + tool);
    row("program's folder not searched", {"beside"}, {"empty"}, QString());
    row("empty path", {"tool work"}, {}, QString());
    // A Python folder that no registration names, with the tool: never taken.
    const QString unregistered = "tool Python312/Scripts";
    // Each platform's folders, all without the tool: the message names them.
    row("none anywhere",
        {"python HKCU PythonCore 3.12 Python312-notool", "dir Python312-notool", unregistered},
        {"empty"}, QString());

    const QString envTool = environmentProgramFolder() + "/" + tool;
    row("environment: .venv beside the script", {"venv proj/.venv", "tool bin"}, {"bin"},
        "proj/.venv/" + envTool, "proj/a.py", "proj/.venv");
    row("environment: venv beside the script", {"venv proj/venv", "tool bin"}, {"bin"},
        "proj/venv/" + envTool, "proj/a.py", "proj/venv");
    row("environment: .venv two folders up", {"venv proj/.venv", "dir proj/src/pkg", "tool bin"},
        {"bin"}, "proj/.venv/" + envTool, "proj/src/pkg/a.py", "proj/.venv");
    row("environment: .venv three folders up",
        {"venv proj/.venv", "dir proj/src/pkg/sub", "tool bin"}, {"bin"}, "proj/.venv/" + envTool,
        "proj/src/pkg/sub/a.py", "proj/.venv");
    row("environment: .venv before venv", {"venv proj/.venv", "venv proj/venv", "tool bin"},
        {"bin"}, "proj/.venv/" + envTool, "proj/a.py", "proj/.venv");
    row("environment: the nearer before the farther",
        {"venv proj/.venv", "venv proj/inner/venv", "tool bin"}, {"bin"},
        "proj/inner/venv/" + envTool, "proj/inner/a.py", "proj/inner/venv");
    // The working folder's environment, with the tool, is not the script's: where the
    // script's has none, or lacks the tool, the lookup goes on without it.
    const QString workVenv = "venv work/.venv";
    row("environment: a .venv without pyvenv.cfg is none",
        {"fake proj/.venv", workVenv, "tool bin"}, {"bin"}, bin, "proj/a.py");
    row("environment: past a .venv without pyvenv.cfg",
        {"venv proj/.venv", "fake proj/inner/.venv", "tool bin"}, {"bin"}, "proj/.venv/" + envTool,
        "proj/inner/a.py", "proj/.venv");
    row("environment without the tool: the path's",
        {"venv-notool proj/.venv", workVenv, "tool bin"}, {"bin"}, bin, "proj/a.py", "proj/.venv");
    row("environment without the tool, made by uv", {"uv proj/.venv", workVenv, "tool bin"},
        {"bin"}, bin, "proj/a.py", "proj/.venv");
    row("environment without the tool, none anywhere", {"venv-notool proj/.venv", workVenv},
        {"empty"}, QString(), "proj/a.py", "proj/.venv");
    row("environment: no script path, the working folder's not taken",
        {"venv work/.venv", "tool bin"}, {"bin"}, bin);
    row("environment: a relative script path lies in the working folder",
        {"venv work/.venv", "tool bin"}, {"bin"}, "work/.venv/" + envTool, "a.py", "work/.venv");
    row("environment: spaces, &, %, #, ' and Chinese in the folder",
        {"venv 项目 a &%#'/.venv", "tool bin"}, {"bin"}, "项目 a &%#'/.venv/" + envTool,
        "项目 a &%#'/脚本 b.py", "项目 a &%#'/.venv");
    row("environment: a script that does not exist", {"venv proj/.venv", "tool bin"}, {"bin"},
        "proj/.venv/" + envTool, "proj/gone/a.py", "proj/.venv");
#ifdef Q_OS_WIN
    row("environment: a .bat and .cmd are no tool",
        {"venv-notool proj/.venv", "batch proj/.venv/Scripts", workVenv, "tool bin"}, {"bin"}, bin,
        "proj/a.py", "proj/.venv");
    row("environment: before a registered Python",
        {"venv proj/.venv", "python HKCU PythonCore 3.11 Python311", "tool Python311/Scripts"},
        {"empty"}, "proj/.venv/" + envTool, "proj/a.py", "proj/.venv");
#else
    // Started where the link leads, as judged: the link is not read again.
    row("environment: the tool a symbolic link",
        {"venv-notool proj/.venv", "tool pipx/venvs/pyinstaller/bin",
         "link proj/.venv/bin/pyinstaller pipx/venvs/pyinstaller/bin/pyinstaller", "tool bin"},
        {"bin"}, "pipx/venvs/pyinstaller/bin/pyinstaller", "proj/a.py", "proj/.venv");
    row("environment: the tool without the execute bit",
        {"venv-notool proj/.venv", "noexec proj/.venv/bin", workVenv, "tool bin"}, {"bin"}, bin,
        "proj/a.py", "proj/.venv");
    row("environment: before ~/.local/bin", {"venv proj/.venv", "tool home/.local/bin"}, {"empty"},
        "proj/.venv/" + envTool, "proj/a.py", "proj/.venv");
#endif
#ifdef Q_OS_WIN
    // cmd.exe would run a .bat or .cmd and re-read the paths' & and %.
    row("batch files skipped", {"batch scripts", "tool bin"}, {"scripts", "bin"}, bin);
    row("batch files only", {"batch scripts"}, {"scripts"}, QString());
    row("name without .exe skipped", {"bare bare", "tool bin"}, {"bare", "bin"}, bin);

    const QString python311 = "python HKCU PythonCore 3.11 Python311";
    const QString tool311 = "Python311/Scripts/" + tool;
    row("the path wins over the registry",
        {"tool bin", "python HKCU PythonCore 3.12 Python312", "tool Python312/Scripts"}, {"bin"},
        bin);
    row("per-user install, in HKEY_CURRENT_USER", {python311, "tool Python311/Scripts"}, {"empty"},
        tool311);
    row("all-users install, in HKEY_LOCAL_MACHINE",
        {"python HKLM PythonCore 3.11 Python311", "tool Python311/Scripts"}, {"empty"}, tool311);
    row("32-bit install, in the 32-bit view",
        {"python HKLM32 PythonCore 3.11-32 Python311", "tool Python311/Scripts"}, {"empty"},
        tool311);
    row("the newer version",
        {"python HKCU PythonCore 3.10 Python310", "tool Python310/Scripts",
         "python HKCU PythonCore 3.12 Python312", "tool Python312/Scripts"},
        {"empty"}, "Python312/Scripts/" + tool);
    row("the older version, where the newer has no tool",
        {"python HKCU PythonCore 3.10 Python310", "tool Python310/Scripts",
         "python HKCU PythonCore 3.12 Python312-notool", "dir Python312-notool", unregistered},
        {"empty"}, "Python310/Scripts/" + tool);
    row("another company's, by its SysVersion",
        {"python HKCU PythonCore 3.10 Python310", "tool Python310/Scripts",
         "python HKLM ExampleCorp tools-a Python312 3.12", "tool Python312/Scripts"},
        {"empty"}, "Python312/Scripts/" + tool);
    row("same tag: the user's before the machine's",
        {"python HKLM PythonCore 3.11 Python311-machine", "tool Python311-machine/Scripts",
         python311, "tool Python311/Scripts"},
        {"empty"}, tool311);
    row("pip install --user",
        {"python HKCU PythonCore 3.9 Python39-notool", "dir Python39-notool",
         "tool appdata/Python/Python39/Scripts", unregistered},
        {"empty"}, "appdata/Python/Python39/Scripts/" + tool);
    const QString store =
        "WindowsApps/PythonSoftwareFoundation.Python.3.11_3.11.2544.0_x64__qbz5n2kfra8p0";
    const QString storeScripts = "localappdata/Packages/"
                                 "PythonSoftwareFoundation.Python.3.11_qbz5n2kfra8p0/"
                                 "LocalCache/local-packages/Python311/Scripts";
    row("Store Python",
        {"python HKCU PythonCore 3.11 " + store, "dir " + store, "tool " + storeScripts}, {"empty"},
        storeScripts + "/" + tool);
    row("folder gone and no InstallPath skipped",
        {"python HKCU PythonCore 3.13 gone", "python HKCU PythonCore 3.14 -",
         "python HKCU PythonCore 3.10 Python310", "tool Python310/Scripts", unregistered},
        {"empty"}, "Python310/Scripts/" + tool);
    row("only a folder gone and no InstallPath",
        {"python HKCU PythonCore 3.13 gone", "python HKCU PythonCore 3.14 -", unregistered},
        {"empty"}, QString());
    row("pipx's or uv's copy in %USERPROFILE%\\.local\\bin", {"tool home/.local/bin"}, {"empty"},
        "home/.local/bin/" + tool);
    row("a registered Python's before .local\\bin",
        {python311, "tool Python311/Scripts", "tool home/.local/bin"}, {"empty"}, tool311);
#else
    row("not executable skipped", {"noexec noexec", "tool bin"}, {"noexec", "bin"}, bin);
    row("the path wins over ~/.local/bin", {"tool bin", "tool home/.local/bin"}, {"bin"}, bin);
    row("pip install --user, ~/.local/bin", {"tool home/.local/bin"}, {"empty"},
        "home/.local/bin/pyinstaller");
    // pipx links the tool of its own environment.
    row("pipx's link in ~/.local/bin",
        {"tool pipx/venvs/pyinstaller/bin",
         "link home/.local/bin/pyinstaller pipx/venvs/pyinstaller/bin/pyinstaller"},
        {"empty"}, "home/.local/bin/pyinstaller");
    row("~/.local/bin without the execute bit", {"noexec home/.local/bin"}, {"empty"}, QString());
    row("~/.local/bin, a link to nothing",
        {"link home/.local/bin/pyinstaller pipx/venvs/gone/bin/pyinstaller"}, {"empty"}, QString());
#endif
}

void tst_FindTool::findTool()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, path);
    QFETCH(QString, found);
    QFETCH(QString, script);
    QFETCH(QString, environment);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath("work") && dir.mkpath("home"));
    for (const QString &entry : path)
        QVERIFY(dir.mkpath(entry));
    QStringList pythons;
    for (const QString &entry : made) {
        const QString failed = make(dir, entry);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        if (entry.startsWith("python "))
            pythons << entry.section(' ', 1);
    }
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(tool);
    if (made.contains("beside"))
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
    setEnvironment("USERPROFILE", QDir::toNativeSeparators(dir.filePath("home")));
    const PythonRegistrations registered(pythons, dir);
#else
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.filePath("home")));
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
        if (made.contains("uv " + environment))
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

QTEST_GUILESS_MAIN(tst_FindTool)
#include "tst_findtool.moc"
