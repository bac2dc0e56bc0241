// Where the tool is looked for: the script's project environment, the search path, each
// platform's install folders; and the line that names where it looked.
#include "environmentfolder.h"
#include "environmentvariables.h"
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

// Where the tool is looked for, in order, and the line that names where it looked.
void tst_FindTool::findTool_data()
{
    // Folders of the fixture: "bin" holds the tool, "other" and "work" hold copies
    // that must be passed over, "dir" a folder named like the tool, "noexec" a tool
    // without the execute bit, "scripts" a pyinstaller.bat and .cmd, "bare" a tool
    // without the .exe. PATH is given in these names; "work" is the working directory.
    // "beside" plants a tool beside the running program as well.
    // Where pip puts the tool off the search path: on Windows, Pythons registered as in
    // PythonRegistrations (Python310, Python311, Python311-machine and Python312 hold
    // Scripts\pyinstaller.exe, Python312-notool and Python39-notool none, "gone" does not
    // exist; APPDATA and LOCALAPPDATA are "appdata" and "localappdata"); then, on both,
    // the home's .local/bin ("home-user" holds the tool; on Linux "home-pipx" a link to one,
    // "home-noexec" one without the execute bit, "home-dangling" a link to nothing,
    // "home-empty" none). "found" is the tool expected, or empty.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("pythons");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("found");
    // The first script path, or empty, and the project environment expected for it.
    // Projects: the folder of each holds .venv (or venv) with pyvenv.cfg and the tool
    // in its program folder, but for: "proj-fake" (a .venv with the tool, but without
    // pyvenv.cfg), "proj-fake-inner" (a true .venv, and in "inner" a fake one),
    // "proj-notool" (a .venv without the tool), "proj-uv" (the same, made by uv),
    // "proj-both" (.venv and venv), "proj-nested" (.venv, and in "inner" a venv),
    // "proj-src" (.venv, the scripts in src/pkg and src/pkg/sub); on Linux "proj-link"
    // (the tool a link to one) and "proj-noexec" (without the execute bit), on Windows
    // "proj-batch" (a pyinstaller.bat and .cmd). The working folder "work" holds a
    // .venv with the tool too.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("environment");

    const QString bin = "bin/" + tool;
    const QString none = "home-empty";
    const QStringList noPython;
    QTest::newRow("on the path") << QStringList{"bin"} << noPython << none << bin << QString()
                                 << QString();
    QTest::newRow("first on the path wins") << QStringList{"other", "bin"} << noPython << none
                                            << QString("other/" + tool) << QString() << QString();
    QTest::newRow("folder skipped")
        << QStringList{"dir", "bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("working directory not searched")
        << QStringList{"empty"} << noPython << none << QString() << QString() << QString();
    QTest::newRow("working directory when the path names it")
        << QStringList{"."} << noPython << none << QString("work/" + tool) << QString()
        << QString();
    QTest::newRow("program's folder not searched") << QStringList{"beside", "empty"} << noPython
                                                   << none << QString() << QString() << QString();
    QTest::newRow("empty path") << QStringList() << noPython << none << QString() << QString()
                                << QString();
    // Each platform's folders, all without the tool: the message names them.
    QTest::newRow("none anywhere")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.12 Python312-notool"} << none
        << QString() << QString() << QString();
    const QString envTool = environmentProgramFolder() + "/" + tool;
    QTest::newRow("environment: .venv beside the script")
        << QStringList{"bin"} << noPython << none << "proj-dot/.venv/" + envTool << "proj-dot/a.py"
        << "proj-dot/.venv";
    QTest::newRow("environment: venv beside the script")
        << QStringList{"bin"} << noPython << none << "proj-plain/venv/" + envTool
        << "proj-plain/a.py"
        << "proj-plain/venv";
    QTest::newRow("environment: .venv two folders up")
        << QStringList{"bin"} << noPython << none << "proj-src/.venv/" + envTool
        << "proj-src/src/pkg/a.py"
        << "proj-src/.venv";
    QTest::newRow("environment: .venv three folders up")
        << QStringList{"bin"} << noPython << none << "proj-src/.venv/" + envTool
        << "proj-src/src/pkg/sub/a.py"
        << "proj-src/.venv";
    QTest::newRow("environment: .venv before venv")
        << QStringList{"bin"} << noPython << none << "proj-both/.venv/" + envTool
        << "proj-both/a.py"
        << "proj-both/.venv";
    QTest::newRow("environment: the nearer before the farther")
        << QStringList{"bin"} << noPython << none << "proj-nested/inner/venv/" + envTool
        << "proj-nested/inner/a.py"
        << "proj-nested/inner/venv";
    QTest::newRow("environment: a .venv without pyvenv.cfg is none")
        << QStringList{"bin"} << noPython << none << bin << "proj-fake/a.py" << QString();
    QTest::newRow("environment: past a .venv without pyvenv.cfg")
        << QStringList{"bin"} << noPython << none << "proj-fake-inner/.venv/" + envTool
        << "proj-fake-inner/inner/a.py"
        << "proj-fake-inner/.venv";
    QTest::newRow("environment without the tool: the path's")
        << QStringList{"bin"} << noPython << none << bin << "proj-notool/a.py"
        << "proj-notool/.venv";
    QTest::newRow("environment without the tool, made by uv")
        << QStringList{"bin"} << noPython << none << bin << "proj-uv/a.py"
        << "proj-uv/.venv";
    QTest::newRow("environment without the tool, none anywhere")
        << QStringList{"empty"} << noPython << none << QString() << "proj-notool/a.py"
        << "proj-notool/.venv";
    QTest::newRow("environment: no script path, the working folder's not taken")
        << QStringList{"bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("environment: a relative script path lies in the working folder")
        << QStringList{"bin"} << noPython << none << "work/.venv/" + envTool << "a.py"
        << "work/.venv";
    QTest::newRow("environment: spaces, &, %, #, ' and Chinese in the folder")
        << QStringList{"bin"} << noPython << none << "项目 a &%#'/.venv/" + envTool
        << "项目 a &%#'/脚本 b.py"
        << "项目 a &%#'/.venv";
    QTest::newRow("environment: a script that does not exist")
        << QStringList{"bin"} << noPython << none << "proj-src/.venv/" + envTool
        << "proj-src/gone/a.py"
        << "proj-src/.venv";
#ifdef Q_OS_WIN
    QTest::newRow("environment: a .bat and .cmd are no tool")
        << QStringList{"bin"} << noPython << none << bin << "proj-batch/a.py"
        << "proj-batch/.venv";
    QTest::newRow("environment: before a registered Python")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.11 Python311"} << none
        << "proj-dot/.venv/" + envTool << "proj-dot/a.py"
        << "proj-dot/.venv";
#else
    // Started where the link leads, as judged: the link is not read again.
    QTest::newRow("environment: the tool a symbolic link")
        << QStringList{"bin"} << noPython << none << "pipx/venvs/pyinstaller/bin/pyinstaller"
        << "proj-link/a.py"
        << "proj-link/.venv";
    QTest::newRow("environment: the tool without the execute bit")
        << QStringList{"bin"} << noPython << none << bin << "proj-noexec/a.py"
        << "proj-noexec/.venv";
    QTest::newRow("environment: before ~/.local/bin")
        << QStringList{"empty"} << noPython << "home-user"
        << "proj-dot/.venv/" + envTool << "proj-dot/a.py"
        << "proj-dot/.venv";
#endif
#ifdef Q_OS_WIN
    // cmd.exe would run a .bat or .cmd and re-read the paths' & and %.
    QTest::newRow("batch files skipped")
        << QStringList{"scripts", "bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("batch files only")
        << QStringList{"scripts"} << noPython << none << QString() << QString() << QString();
    QTest::newRow("name without .exe skipped")
        << QStringList{"bare", "bin"} << noPython << none << bin << QString() << QString();

    const QString tool311 = "Python311/Scripts/" + tool;
    QTest::newRow("the path wins over the registry")
        << QStringList{"bin"} << QStringList{"HKCU PythonCore 3.12 Python312"} << none << bin
        << QString() << QString();
    QTest::newRow("per-user install, in HKEY_CURRENT_USER")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.11 Python311"} << none << tool311
        << QString() << QString();
    QTest::newRow("all-users install, in HKEY_LOCAL_MACHINE")
        << QStringList{"empty"} << QStringList{"HKLM PythonCore 3.11 Python311"} << none << tool311
        << QString() << QString();
    QTest::newRow("32-bit install, in the 32-bit view")
        << QStringList{"empty"} << QStringList{"HKLM32 PythonCore 3.11-32 Python311"} << none
        << tool311 << QString() << QString();
    QTest::newRow("the newer version")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.10 Python310", "HKCU PythonCore 3.12 Python312"} << none
        << QString("Python312/Scripts/" + tool) << QString() << QString();
    QTest::newRow("the older version, where the newer has no tool")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.10 Python310", "HKCU PythonCore 3.12 Python312-notool"}
        << none << QString("Python310/Scripts/" + tool) << QString() << QString();
    QTest::newRow("another company's, by its SysVersion")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.10 Python310", "HKLM ExampleCorp tools-a Python312 3.12"}
        << none << QString("Python312/Scripts/" + tool) << QString() << QString();
    QTest::newRow("same tag: the user's before the machine's")
        << QStringList{"empty"}
        << QStringList{"HKLM PythonCore 3.11 Python311-machine", "HKCU PythonCore 3.11 Python311"}
        << none << tool311 << QString() << QString();
    QTest::newRow("pip install --user")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.9 Python39-notool"} << none
        << QString("appdata/Python/Python39/Scripts/" + tool) << QString() << QString();
    QTest::newRow("Store Python")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.11 "
                       "WindowsApps/PythonSoftwareFoundation.Python.3.11_3.11.2544.0_x64__"
                       "qbz5n2kfra8p0"}
        << none
        << QString("localappdata/Packages/PythonSoftwareFoundation.Python.3.11_qbz5n2kfra8p0/"
                   "LocalCache/local-packages/Python311/Scripts/" +
                   tool)
        << QString() << QString();
    QTest::newRow("folder gone and no InstallPath skipped")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.13 gone", "HKCU PythonCore 3.14 -",
                       "HKCU PythonCore 3.10 Python310"}
        << none << QString("Python310/Scripts/" + tool) << QString() << QString();
    QTest::newRow("only a folder gone and no InstallPath")
        << QStringList{"empty"}
        << QStringList{"HKCU PythonCore 3.13 gone", "HKCU PythonCore 3.14 -"} << none << QString()
        << QString() << QString();
    QTest::newRow("pipx's or uv's copy in %USERPROFILE%\\.local\\bin")
        << QStringList{"empty"} << noPython << "home-user"
        << QString("home-user/.local/bin/" + tool) << QString() << QString();
    QTest::newRow("a registered Python's before .local\\bin")
        << QStringList{"empty"} << QStringList{"HKCU PythonCore 3.11 Python311"} << "home-user"
        << tool311 << QString() << QString();
#else
    QTest::newRow("not executable skipped")
        << QStringList{"noexec", "bin"} << noPython << none << bin << QString() << QString();
    QTest::newRow("the path wins over ~/.local/bin")
        << QStringList{"bin"} << noPython << "home-user" << bin << QString() << QString();
    QTest::newRow("pip install --user, ~/.local/bin")
        << QStringList{"empty"} << noPython << "home-user"
        << QString("home-user/.local/bin/pyinstaller") << QString() << QString();
    QTest::newRow("pipx's link in ~/.local/bin")
        << QStringList{"empty"} << noPython << "home-pipx"
        << QString("home-pipx/.local/bin/pyinstaller") << QString() << QString();
    QTest::newRow("~/.local/bin without the execute bit")
        << QStringList{"empty"} << noPython << "home-noexec" << QString() << QString() << QString();
    QTest::newRow("~/.local/bin, a link to nothing")
        << QStringList{"empty"} << noPython << "home-dangling" << QString() << QString()
        << QString();
#endif
}

void tst_FindTool::findTool()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, pythons);
    QFETCH(QString, home);
    QFETCH(QString, found);
    QFETCH(QString, script);
    QFETCH(QString, environment);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *name : {"bin", "other", "work", "noexec", "scripts", "bare", "empty"})
        QVERIFY(dir.mkpath(name));
    QVERIFY(dir.mkpath("dir/" + tool));
    QStringList tools{"bin", "other", "work", "noexec", "home-user/.local/bin"};
#ifdef Q_OS_WIN
    for (const char *name : {"Python310", "Python311", "Python311-machine", "Python312"})
        tools << QString(name) + "/Scripts";
    tools << "appdata/Python/Python39/Scripts"
          << "localappdata/Packages/PythonSoftwareFoundation.Python.3.11_qbz5n2kfra8p0/"
             "LocalCache/local-packages/Python311/Scripts";
    for (const char *name :
         {"Python312-notool", "Python39-notool",
          "WindowsApps/PythonSoftwareFoundation.Python.3.11_3.11.2544.0_x64__qbz5n2kfra8p0"})
        QVERIFY(dir.mkpath(name));
#else
    tools << "home-noexec/.local/bin"
          << "pipx/venvs/pyinstaller/bin";
    for (const char *name : {"home-pipx/.local/bin", "home-dangling/.local/bin", "home-empty"})
        QVERIFY(dir.mkpath(name));
    // pipx links the tool of its own environment.
    QVERIFY(QFile::link(dir.filePath("pipx/venvs/pyinstaller/bin/pyinstaller"),
                        dir.filePath("home-pipx/.local/bin/pyinstaller")));
    QVERIFY(QFile::link(dir.filePath("pipx/venvs/gone/bin/pyinstaller"),
                        dir.filePath("home-dangling/.local/bin/pyinstaller")));
#endif
    for (const QString &folder : tools) {
        QVERIFY(dir.mkpath(folder));
        QVERIFY(QFile::copy(RECORDER_PATH, dir.filePath(folder + "/" + tool)));
    }
    for (const char *name : {"noexec", "home-noexec/.local/bin"})
        QFile::setPermissions(dir.filePath(name + ("/" + tool)),
                              QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFile::copy(RECORDER_PATH, dir.filePath("bare/pyinstaller")));

    for (const char *name : {"scripts/pyinstaller.bat", "scripts/pyinstaller.cmd"}) {
        QFile script(dir.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("@echo off\r\n");
    }

    // As python -m venv writes it, and as uv does.
    const QByteArray venvConfig = "home = /usr/bin\ninclude-system-site-packages = false\n"
                                  "version = 3.11.2\n";
    const QByteArray uvConfig = "home = /usr/bin\nimplementation = CPython\nuv = 0.9.2\n"
                                "version_info = 3.11.2\ninclude-system-site-packages = false\n";
    for (const char *environment :
         {"proj-dot/.venv", "proj-plain/venv", "proj-src/.venv", "proj-both/.venv",
          "proj-both/venv", "proj-nested/.venv", "proj-nested/inner/venv", "proj-fake-inner/.venv",
          "work/.venv"})
        QVERIFY(makeEnvironment(dir, environment, venvConfig, true));
    QVERIFY(makeEnvironment(dir, "项目 a &%#'/.venv", venvConfig, true));
    for (const char *fake : {"proj-fake/.venv", "proj-fake-inner/inner/.venv"})
        QVERIFY(makeEnvironment(dir, fake, QByteArray(), true));
    QVERIFY(makeEnvironment(dir, "proj-notool/.venv", venvConfig, false));
    QVERIFY(makeEnvironment(dir, "proj-uv/.venv", uvConfig, false));
    QVERIFY(dir.mkpath("proj-src/src/pkg/sub") && dir.mkpath("proj-nested/inner/inner"));
#ifdef Q_OS_WIN
    QVERIFY(makeEnvironment(dir, "proj-batch/.venv", venvConfig, false));
    for (const char *name : {"pyinstaller.bat", "pyinstaller.cmd"})
        QVERIFY(QFile::copy(dir.filePath("scripts/" + QString(name)),
                            dir.filePath("proj-batch/.venv/Scripts/" + QString(name))));
#else
    QVERIFY(makeEnvironment(dir, "proj-link/.venv", venvConfig, false));
    QVERIFY(QFile::link(dir.filePath("pipx/venvs/pyinstaller/bin/pyinstaller"),
                        dir.filePath("proj-link/.venv/bin/pyinstaller")));
    QVERIFY(makeEnvironment(dir, "proj-noexec/.venv", venvConfig, true));
    QFile::setPermissions(dir.filePath("proj-noexec/.venv/bin/pyinstaller"),
                          QFile::ReadOwner | QFile::WriteOwner);
#endif
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(tool);
    if (path.removeAll("beside"))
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
    setEnvironment("USERPROFILE", QDir::toNativeSeparators(dir.filePath(home)));
    const PythonRegistrations registered(pythons, dir);
#else
    Q_UNUSED(pythons);
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.filePath(home)));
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
        if (environment == "proj-uv/.venv")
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
