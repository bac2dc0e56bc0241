#ifndef RUN_RUNSESSION_H
#define RUN_RUNSESSION_H

#include "run/toolrun.h"

#include <QString>
#include <QStringList>

// The lines that follow a run that succeeded, from its check (ToolRun::check): what the
// executable will lack at its first run. Given by the part that made the check, so that
// the run part knows nothing of it.
using AfterRun = QString (*)(const QStringList &check);

// How the tool ended, as the place where it ran tells it.
struct ToolEnd
{
    bool succeeded = false;
    QString failure;  // the line that says how it failed, ending with the wait for Enter
    int exitCode = 0; // the status that a host ends with
};

// Where a run's session takes place: the program's own terminal or console, or a window
// of its own, kept for its lines until Enter. Each platform gives only these.
class RunPlace
{
public:
    virtual ~RunPlace() = default;
    virtual void write(const QString &line) = 0;
    // A window of its own, opened for the run, that goes when the run's session ends.
    virtual bool ownWindow() const = 0;
    virtual void waitForEnter() = 0;
    // Starts the tool and waits for its end.
    virtual ToolEnd runTool(const ToolRun &run) = 0;
};

// The whole of a run where it takes place: the notices, then the tool, whose output
// follows; when it has succeeded, the lines of `after`. A window of its own stays until
// Enter when the tool failed, or when it shows a notice or such lines, so that they can
// be read. A run without a program shows its notices alone. The exit status for a host.
int runSession(RunPlace &place, const ToolRun &run, AfterRun after);

#endif
