#ifndef FIRSTRUN_SOURCEREADS_H
#define FIRSTRUN_SOURCEREADS_H

#include <QList>
#include <QString>
#include <QStringList>

// A place in the script's own code: what it names beside it that the executable will not
// carry, or a use of the console ("input()", "sys.stdout.write()").
struct SourcePlace
{
    QString file;
    int line = 0;
    QString text;  // the path named, or the use
    QString dest;  // where datas puts it in the executable
    QString datas; // its entry in the spec's datas, as Python writes it
    int kind = 0;  // Folder | WorkingOnly
    enum { Folder = 1, WorkingOnly = 2 };
};

// What the script's own modules read, as the tool's own Python parses them, never
// running them: the scripts and the modules that the tool took from the scripts' folders
// (its Analysis table in `build`, build/<name>/Analysis-00.toc), outside `outside` (the
// environment, the tool's own folders), and what they name in their folders or the
// `working` folder that is no Python source, no output of the tool, and not among what
// the executable carries (a folder once, not what it holds); and where they use the
// console, unless the executable has one (build/<name>/EXE-00.toc).
struct SourceReads
{
    QStringList modules;
    QList<SourcePlace> beside;
    QList<SourcePlace> console;
};

// `python` runs an embedded script, isolated (-I -S), for at most `limitMs`; the table
// and the sources are read here, each only when judgePath takes it (the user's own or
// the system's, on a way that nobody else may change), and handed to it. Empty when anything fails:
// a module that does not parse is passed over.
SourceReads readSources(const QString &python, const QString &build, const QStringList &outside,
                        const QString &spec, const QString &working, int limitMs = 10000);

#endif
