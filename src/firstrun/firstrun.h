#ifndef FIRSTRUN_FIRSTRUN_H
#define FIRSTRUN_FIRSTRUN_H

#include "firstrun/missingmodules.h"
#include "lookup/toolorigin.h"

#include <QString>
#include <QStringList>

// What is needed, after a run of the tool that succeeded, to tell which modules the
// executable lacks: known before the run, and handed on with it to the window or console
// that runs the tool.
struct FirstRunCheck
{
    QString list;                  // the tool's list of modules not found, warn-<name>.txt
    QStringList scripts;           // as the tool was given them
    QString tool;                  // the tool as started
    ScriptEnvironment environment; // the script's; its folder empty unless the tool is
                                   // its own
    qint64 started = 0;            // when the run started, in ms since the epoch: an older list is
                                   // an earlier run's
    QString spec;                  // the spec file that the tool writes, or was given
    QString working;               // the working folder
    QString dist;                  // where the executable goes
};

// For a run of `tool` on `scripts` in the working folder.
// `environment` is the script's, its folder empty unless `tool` is its own.
FirstRunCheck firstRunCheck(const QStringList &scripts, const QString &tool,
                            const ScriptEnvironment &environment = ScriptEnvironment(),
                            const QString &distFolder = QString());

// Whether `scripts` is a spec file alone, which the tool builds as it says.
bool isSpecFile(const QString &path);

// The lines that tell, after the tool succeeded, what the executable will lack at its
// first run and how to mend it: the modules (from the tool's list), the files that the
// script reads beside it and the console (besideScriptLines); empty when it lacks
// nothing that the script needs, or when what tells it cannot be read.
QString firstRunLines(const FirstRunCheck &check);
QString missingModulesLines(const QList<MissingModule> &modules, const ToolOrigin &origin);

// The check as the run carries it to where the tool runs (ToolRun::check), and back.
QStringList checkFields(const FirstRunCheck &check);
FirstRunCheck checkOfFields(const QStringList &fields);
// firstRunLines of the check that the run carried: the run session's AfterRun.
QString afterRunLines(const QStringList &check);

// The list's bytes, when it is a file of at most 1 MiB; false otherwise, at once,
// whatever lies there (a folder, a FIFO, another user's link).
bool readToolList(const QString &path, QByteArray *bytes);

#endif
