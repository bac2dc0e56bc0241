#ifndef WINDOW_RUNPLAN_H
#define WINDOW_RUNPLAN_H

#include "firstrun/firstrun.h"
#include "lookup/findtool.h"
#include "run/toolrun.h"

#include <QString>
#include <QStringList>

// What a press found before anything runs: the boxes' paths, the desktop's folder when
// ticked, and what was judged or looked up on the disk for them. gatherPress fills it in
// this order and stops at the first refusal, so that nothing more is judged.
struct PressInput
{
    QStringList scripts;   // the upper box's paths, as typed or dropped
    QStringList icons;     // the lower box's
    QString distFolder;    // the desktop's folder when ticked, else empty
    QString working;       // the working folder
    QString judgedSpec;    // a spec file alone: the path to hand the tool, or empty
    QString specRefusal;   // or the line that says why it is not
    QString folderRefusal; // the line that refuses where the tool would write, or empty
    FoundTool tool;        // the lookup's answer
};

// One press, planned: either the lines that say why nothing runs, or the tool to run.
struct RunRequest
{
    QString refusal; // not empty: tell it, and nothing runs
    QString program; // the tool, by its absolute path
    QStringList arguments;
    ScriptEnvironment environment; // the script's environment, as looked up
    QStringList notices;           // the lines written before the tool's output
    FirstRunCheck check;           // what is checked when it has succeeded
    QStringList seed;              // the command as the window shows it; empty: unchanged
};

// The scripts that the tool is given: the judged spec in place of a spec file alone.
// Empty when a spec file comes with scripts or was refused: nothing runs.
QStringList toolScripts(const PressInput &input);

RunRequest planRun(const PressInput &input);

// The run of a request that runs the tool, as the run part carries it out, in the
// window's working folder; its check goes as checkFields, for afterRunLines.
ToolRun toolRun(const RunRequest &request);

#endif
