#ifndef FIRSTRUN_WORKINGFOLDER_H
#define FIRSTRUN_WORKINGFOLDER_H

#include <QString>

// The working folder as the check names it: its absolute path, or "." when Qt's text of
// its name leads elsewhere (on Linux, a name that is no UTF-8). The tool, the run session
// and the hosts that read the check all run there. Each platform's file.
QString checkWorkingFolder();

#endif
