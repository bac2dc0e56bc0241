#ifndef RUN_SESSIONBUS_H
#define RUN_SESSIONBUS_H

// Leaves a session bus that does not answer out of this process, before Qt asks it
// anything: Qt's accessibility waits up to 25 s for each of its first calls, so a bus
// that takes connections but never answers would hold the window back for a minute.
void avoidSilentSessionBus(int timeoutMs = 1000);

#endif
