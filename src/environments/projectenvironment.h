#ifndef PROJECTENVIRONMENT_H
#define PROJECTENVIRONMENT_H

#include <QString>
#include <QStringList>

// The project managers whose environments lie outside the project by default.
enum class ProjectManager { None, Poetry, Pipenv, Hatch };

// The virtual environment that a script belongs to.
struct ScriptEnvironment
{
    QString folder;                                // empty: none
    ProjectManager manager = ProjectManager::None; // None: the project's own .venv or venv
    QString project;                               // the folder of the manager's project
    QString tool; // its tool, with the links resolved as they were judged; empty: none
};

// From the script's folder up to the root, in each folder: .venv, else venv, else the
// environment that Poetry, Pipenv or Hatch made for the project of that folder. The
// first one that holds pyvenv.cfg and that someone else could not have put there (see
// environmentRefusal) ends the walk; each one passed over for that adds its line to
// `passedOver`. No manager is run: each rule computes where its manager keeps the
// environment, from the project's files, the manager's settings and the environment
// variables.
ScriptEnvironment scriptEnvironment(const QString &script, QStringList *passedOver = nullptr);
QString projectEnvironment(const QString &script, QStringList *passedOver = nullptr);

// Each manager's rule for the project in `folder`: where it keeps the project's
// environment, or empty when the folder is no project of it or it keeps it in the
// project's .venv (found before the rules are asked). The folder may not exist.
QString poetryEnvironment(const QString &folder);
QString pipenvEnvironment(const QString &folder);
QString hatchEnvironment(const QString &folder);

// Why an environment must not run, as the line that tells the user so, or empty when it
// may: its folder, pyvenv.cfg, program folder and tool, and every link and folder on the
// way to each, must pass judgePath (see trustedpath.h). When it may, `tool` is its tool as
// judged, every link resolved, or empty when it has none: what is judged is what runs.
struct EnvironmentCheck
{
    QString refusal;
    bool found = false; // it is an environment: it holds pyvenv.cfg
    QString tool;
};
EnvironmentCheck checkEnvironment(const QString &environment);
QString environmentRefusal(const QString &environment);

// The manager's name as its users write it.
QString managerName(ProjectManager manager);

// How to install `packages` (the tool unless given) into the environment of a manager's
// project, as the words that follow "install the tool there": the manager's command, run
// in the project's folder. Empty for None.
QString managerInstallAdvice(ProjectManager manager, const QString &project,
                             const QStringList &packages = {QStringLiteral("pyinstaller")});

// Each platform's file provides these: the managers' default folders, as the managers
// (through platformdirs) name them.
QString poetryConfigFolder(); // without POETRY_CONFIG_DIR
QString poetryCacheFolder();  // without POETRY_CACHE_DIR and cache-dir
QString pipenvHomeFolder();   // without WORKON_HOME
QString hatchDataFolder();    // without HATCH_DATA_DIR
// The home folder as Python's expanduser reads it: HOME, or USERPROFILE on Windows.
QString userHome();
// A path as Python's os.path.normcase gives it (Poetry's name hash).
QString normalCase(const QString &path);
// A path as Hatch hashes it for its project id.
QString hatchIdText(const QString &path);

#endif
