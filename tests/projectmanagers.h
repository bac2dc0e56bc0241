#ifndef TESTS_PROJECTMANAGERS_H
#define TESTS_PROJECTMANAGERS_H

#include "environmentvariables.h"
#include "files.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The real project managers, for the tests that compare the environment lookup with them:
// tests/CMakeLists.txt says where they lie (MANAGERS_DIR, MANAGERS_SITE, WINDOWS_PYTHON).
#ifndef MANAGERS_DIR
#error "MANAGERS_DIR: the test needs the managers' definitions in tests/CMakeLists.txt"
#endif

// What would point the managers elsewhere than where a row puts them.
static const char *const managerVariables[] = {"XDG_CACHE_HOME",
                                               "XDG_CONFIG_HOME",
                                               "XDG_DATA_HOME",
                                               "POETRY_CONFIG_DIR",
                                               "POETRY_CACHE_DIR",
                                               "POETRY_VIRTUALENVS_PATH",
                                               "POETRY_VIRTUALENVS_IN_PROJECT",
                                               "WORKON_HOME",
                                               "PIPENV_CUSTOM_VENV_NAME",
                                               "PIPENV_VENV_IN_PROJECT",
                                               "PIPENV_PIPFILE",
                                               "VIRTUAL_ENV",
                                               "HATCH_DATA_DIR",
                                               "HATCH_CONFIG",
                                               "HATCH_ENV_TYPE_VIRTUAL_PATH",
                                               "HATCH_ENV",
                                               "PDM_PYTHON",
                                               "PDM_CONFIG_FILE",
                                               "PDM_VENV_IN_PROJECT"};

// A home of its own for the managers and the lookup alike.
inline void giveHome(ScopedVariables &variables, const QString &root)
{
    for (const char *name : managerVariables)
        variables.unset(name);
    QDir().mkpath(root + "/home");
#ifdef Q_OS_WIN
    // AppData is the shell's known folder, which the test's own Wine prefix holds.
    variables.set("USERPROFILE", QDir::toNativeSeparators(root + "/home"));
    // Pipenv starts the Windows Python anew, for virtualenv.
    variables.set("PYTHONPATH", QStringLiteral(MANAGERS_SITE));
    variables.set("PYTHONUTF8", "1");
#else
    variables.set("HOME", root + "/home");
#endif
    variables.set("NO_COLOR", "1");
    // PDM's settings of the row's own: on Windows it keeps them in the shell's AppData,
    // which the rows of a Wine prefix share.
    variables.set("PDM_CONFIG_FILE", QDir::toNativeSeparators(root + "/home/pdm-config.toml"));
    variables.set("PIPENV_YES", "1");
    variables.set("PIPENV_NOSPIN", "1");
    variables.set("PIPENV_IGNORE_VIRTUALENVS", "1");
    // virtualenv, which Pipenv, Hatch and PDM make environments with, leaves a process
    // behind that refreshes its wheels in the home's cache: it outlived the row and made
    // the row's folder anew once the row had removed it.
    variables.set("VIRTUALENV_NO_PERIODIC_UPDATE", "1");
}

// The Python that the managers make environments with.
inline QString managedPython()
{
#ifdef Q_OS_WIN
    return QStringLiteral(WINDOWS_PYTHON);
#else
    return QStringLiteral("/usr/bin/python3");
#endif
}

// The version of that Python, as X.Y: the system's, which need not be Debian 12's 3.11.
inline QString managedPythonVersion()
{
    static const QString version = [] {
        QProcess python;
        python.start(managedPython(), {"-c", "import sys; print('%d.%d' % sys.version_info[:2])"});
        python.waitForFinished(60000);
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }();
    return version;
}

// Runs the real manager in a project folder, as its user would there; whether it
// succeeded, and its last line of output.
inline bool runManager(const QString &manager, const QString &folder, const QStringList &arguments,
                       QString *lastLine = nullptr, QString *said = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.setWorkingDirectory(folder);
#ifdef Q_OS_WIN
    // The Windows Python has no managers of its own: the tests' ones are pure Python.
    process.start(managedPython(),
                  QStringList{QDir::toNativeSeparators(SOURCE_DIR "/tests/manager.py"),
                              QStringLiteral(MANAGERS_SITE), QDir::toNativeSeparators(folder),
                              manager} +
                      arguments);
#else
    process.start(QStringLiteral(MANAGERS_DIR "/bin/") + manager, arguments);
#endif
    const bool ended = process.waitForFinished(300000);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (said)
        *said = output + errors;
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << manager << arguments << "failed:" << output << errors;
        return false;
    }
    if (lastLine)
        *lastLine = output.trimmed().split('\n').last().trimmed();
    return true;
}

// Has the real manager make its environment for the project in `folder`, then name it,
// as `poetry env info -p`, `pipenv --venv` and `hatch env find` do.
inline bool makeManagedEnvironment(const QString &manager, const QString &folder,
                                   QString *environment)
{
    const QStringList make = manager == "poetry"   ? QStringList{"env", "use", managedPython()}
                             : manager == "pipenv" ? QStringList{"--python", managedPython()}
                             : manager == "pdm"    ? QStringList{"use", "-f", managedPython()}
                                                   : QStringList{"env", "create"};
    const QStringList ask = manager == "poetry"   ? QStringList{"env", "info", "-p"}
                            : manager == "pipenv" ? QStringList{"--venv"}
                            : manager == "pdm"    ? QStringList{"info", "--python"}
                                                  : QStringList{"env", "find"};
    // PDM keeps it in the project's .venv unless told otherwise, in its user settings; with
    // pip, for the end-to-end rows to install into it.
    if (manager == "pdm" && !(runManager(manager, folder, {"config", "venv.in_project", "false"}) &&
                              runManager(manager, folder, {"config", "venv.with_pip", "true"})))
        return false;
#ifdef Q_OS_WIN
    if (manager == "pdm") {
        // The Windows Python of the tests passes for a source build, which neither
        // virtualenv nor venv makes environments of whole: PDM makes it where it keeps
        // them, with no Python in Scripts; the test puts it there, as -m venv would, and
        // records it in .pdm-python as PDM's `use` does (UTF-8, the path as_posix): a
        // copied Python does not start from a folder whose name the code page lacks.
        QString said;
        runManager(manager, folder, {"venv", "create", managedPython()}, nullptr, &said);
        const QRegularExpressionMatch made =
            QRegularExpression("Virtualenv (.+?) is created successfully").match(said);
        if (!made.hasMatch()) {
            qWarning().noquote() << "PDM made no environment:" << said;
            return false;
        }
        // Its console output may have lost what the code page lacks: the folder is the
        // one there that ends with the same hash and version.
        const QFileInfo named(QDir::cleanPath(QDir::fromNativeSeparators(made.captured(1))));
        const QString tail = named.fileName().section('-', -2);
        const QStringList found =
            QDir(named.path()).entryList({"*-" + tail}, QDir::Dirs | QDir::NoDotAndDotDot);
        if (found.size() != 1) {
            qWarning().noquote() << "no single environment ending with" << tail << "in"
                                 << named.path();
            return false;
        }
        *environment = named.path() + "/" + found.first();
        const QDir base = QFileInfo(managedPython()).dir();
        for (const QString &name : base.entryList({"*.exe", "*.dll"}, QDir::Files))
            QFile::copy(base.filePath(name), *environment + "/Scripts/" + name);
        return writeFile(folder + "/.pdm-python", (*environment + "/Scripts/python.exe").toUtf8())
            .isEmpty();
    }
#endif
    bool made = runManager(manager, folder, make);
#ifdef Q_OS_WIN
    // Under Wine, Pipenv now and then fails in a step after it has made the environment
    // and recorded the project there (a Python subprocess whose temporary folder Wine
    // cannot remove): whether it made it, its own --venv tells.
    made = made || manager == "pipenv";
#endif
    if (!made || !runManager(manager, folder, ask, environment))
        return false;
    *environment = QDir::cleanPath(QDir::fromNativeSeparators(*environment));
    // PDM names the environment's Python.
    if (manager == "pdm")
        *environment = QFileInfo(QFileInfo(*environment).path()).path();
    return true;
}

// Pipenv's project without a Pipfile, as `pipenv install` writes it: [project],
// [dependency-groups] and [tool.pipenv]; or, with `lockOnly`, the first two alone, which
// only the pylock.toml that Pipenv locked it into (pipenvLock) marks as Pipenv's.
inline QByteArray pipenvPyproject(const QString &name, bool lockOnly = false)
{
    const QByteArray version = managedPythonVersion().toUtf8();
    const QByteArray standard = "[project]\nname = \"" + name.toUtf8() +
                                "\"\nversion = \"0.1.0\"\nrequires-python = \">=" + version +
                                "\"\ndependencies = []\n\n[dependency-groups]\ndev = []\n";
    if (lockOnly)
        return standard;
    return standard +
           "\n[[tool.pipenv.source]]\nurl = \"https://pypi.org/simple\"\n"
           "verify_ssl = true\nname = \"pypi\"\n\n[tool.pipenv.requires]\n"
           "python_version = \"" +
           version + "\"\n";
}

// The pylock.toml that Pipenv writes for a project with no packages.
inline QByteArray pipenvLock()
{
    return "lock-version = \"1.0\"\nrequires-python = \">=" + managedPythonVersion().toUtf8() +
           "\"\ndependency-groups = [\"dev\"]\ndefault-groups = [\"default\"]\n"
           "created-by = \"pipenv\"\npackages = []\n\n[tool.pipenv]\n"
           "generated_from = \"pyproject.toml\"\n";
}

inline QByteArray projectFile(const QString &manager, const QString &name)
{
    if (manager == "pipenv")
        return "[packages]\n\n[requires]\npython_version = \"" + managedPythonVersion().toUtf8() +
               "\"\n";
    QByteArray text = "[project]\nname = \"" + name.toUtf8() + "\"\nversion = \"0.1.0\"\n";
    if (manager == "pdm")
        return text + "requires-python = \">=" + managedPythonVersion().toUtf8() +
               "\"\n\n[tool.pdm]\ndistribution = false\n";
    if (manager == "poetry")
        return text + "requires-python = \">=" + managedPythonVersion().toUtf8() +
               "\"\n\n[tool.poetry]\npackage-mode = false\n";
    return text +
           "\n[build-system]\nrequires = [\"hatchling\"]\nbuild-backend = \"hatchling.build\"\n"
           "\n[tool.hatch.envs.default]\nskip-install = true\n"
           // A number, read on Windows by the program's own float reader.
           "\n[tool.check]\nratio = 2.5e-1\n";
}

#endif
