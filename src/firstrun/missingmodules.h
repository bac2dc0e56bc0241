#ifndef FIRSTRUN_MISSINGMODULES_H
#define FIRSTRUN_MISSINGMODULES_H

#include <QList>
#include <QString>
#include <QStringList>

// A module that the tool could not find and that the script's own code imports.
struct MissingModule
{
    QString name;         // as the tool names it: "six", "os.nosuchmod"
    QStringList files;    // the script's files that import it
    bool atStart = false; // imported at top level: the executable stops at its start
    QString kinds;        // otherwise how: "conditional", "delayed", "delayed, conditional"
};

// The modules that the tool's list of modules not found (build/<name>/warn-<name>.txt)
// names as imported by one of `scripts`, exactly as the tool was given them, or by a
// module or package of their folders. Imports inside try/except are left out: the code
// goes on without them. The standard library's and installed packages' imports are
// theirs, not the script's.
QList<MissingModule> missingModules(const QString &list, const QStringList &scripts);

// Whether an import could name `name`: Python's identifiers joined by dots, each part no
// longer than a file's name may be.
bool isModuleName(const QString &name);

#endif
