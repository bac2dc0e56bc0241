/*
 * Plays a run's session through the RunPlace interface alone, so notices, tool, closing lines and
 * the wait for Enter keep one order on a shared terminal and in a window opened for the run.
 */
#include "run/runsession.h"

#include <QCoreApplication>

static int showNotices(RunPlace &place, const QString &notice)
{
    place.write(notice);
    if (!place.ownWindow())
        return 0;
    place.write(QCoreApplication::translate("marvane", "Press Enter to close this window."));
    place.waitForEnter();
    return 0;
}

int runSession(RunPlace &place, const ToolRun &run, AfterRun after)
{
    const QString notice = run.notices.join(QLatin1Char('\n'));
    if (run.program.isEmpty())
        return showNotices(place, notice);
    if (!notice.isEmpty())
        place.write(notice);
    const ToolEnd end = place.runTool(run);
    // A failed tool or a null `after` leaves `lines` empty.
    const QString lines = end.succeeded && after ? after(run.check) : QString();
    if (!lines.isEmpty())
        place.write(lines);
    // OwnStreams returns here, its `failure` unset: it has already written its own line if the
    // tool could not start.
    if (!place.ownWindow())
        return end.exitCode;
    if (!end.succeeded)
        place.write(end.failure);
    else if (!notice.isEmpty() || !lines.isEmpty())
        // The notice would go with the window: it stays until read.
        place.write(QCoreApplication::translate(
            "marvane", "marvane: pyinstaller has ended; press Enter to close this window."));
    else
        return 0;
    place.waitForEnter();
    return end.exitCode;
}
