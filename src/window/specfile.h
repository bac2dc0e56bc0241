#ifndef WINDOW_SPECFILE_H
#define WINDOW_SPECFILE_H

#include <QString>
#include <QStringList>

// A spec file dropped onto the upper box is a program that the tool runs: it builds alone,
// as it says, and only when the user or the system made it, on a way that nobody else may
// change (judgePath). The path to hand the tool (every link resolved), or empty with the
// line that says why not in `refusal`.
QString judgedSpec(const QString &spec, QString *refusal);

// The line when a spec file comes with other scripts: nothing runs.
QString specWithScriptsLine(const QString &spec);

// The line when an icon comes with a spec file: it is not passed.
QString specIconLine(const QStringList &icons);

#endif
