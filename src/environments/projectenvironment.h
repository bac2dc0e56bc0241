#ifndef ENVIRONMENTS_PROJECTENVIRONMENT_H
#define ENVIRONMENTS_PROJECTENVIRONMENT_H

#include "environments/environmentkind.h"

#include <QString>
#include <QStringList>

// The virtual environment that a script belongs to.
struct ScriptEnvironment
{
    QString folder;                                     // empty: none
    const EnvironmentKind *kind = ownEnvironmentKind(); // the project's own, or a manager's
    QString project;                                    // the folder of the project
    QString tool; // its tool, with the links resolved as they were judged; empty: none
};

// From the script's folder up to the root, in each folder: each kind's environments in
// turn (environmentKinds(): .venv, else venv, else the one that Poetry, Pipenv, Hatch or
// PDM keeps for the project of that folder). The first one that holds pyvenv.cfg and that
// someone else could not have put there (see environmentRefusal) ends the walk; each one
// passed over for that adds its line to `passedOver`.
ScriptEnvironment scriptEnvironment(const QString &script, QStringList *passedOver = nullptr);
QString projectEnvironment(const QString &script, QStringList *passedOver = nullptr);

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

#endif
