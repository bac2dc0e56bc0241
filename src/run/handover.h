#ifndef RUN_HANDOVER_H
#define RUN_HANDOVER_H

#include "run/toolrun.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Linux: how the window's process hands a run to the host in a terminal window of its
// own (see terminalwindow.h, terminalhost.h). The window listens on a socket in a folder
// of the user's alone; the terminal's command line names the socket and nothing of the
// run; the host connects only when the folder and the program that listens are the
// user's own, and the window hands the run only to a host of the user's. The host
// answers with the tool's status when the tool has ended.

// The window's side: a folder of the user's alone, with the socket that the host
// connects to. A late host finds the folder gone, or in a shared folder such as /tmp a
// socket that no one listens on: the name is never free for another user to take.
class HandOver
{
public:
    bool open();
    ~HandOver();

    QByteArray socketPath;
    int listener = -1;
    bool hostMayCome = false; // a terminal was started, and its host has not come

private:
    QByteArray folder;
    bool shared = false;
};

// The host's side: connects to the window's socket at `path`, which anyone may read on
// the terminal's command line. Otherwise -1, and `why` says what was not the user's own,
// or is empty when nothing is there (the window is gone).
int connectToWindow(const QByteArray &path, QString *why);

// Whether the process at the other end of `connection` is the user's; `peer` its user.
bool peerIsUser(int connection, uid_t *peer = nullptr);

// The run, as the socket carries it: its encoding (encodeToolRun) in UTF-16, after its
// size in bytes.
QByteArray handOverMessage(const ToolRun &run);
bool sendRun(int connection, const ToolRun &run);
bool receiveRun(int connection, ToolRun *run);

// The tool's status as waitpid gives it, the host's answer.
bool sendStatus(int connection, int status);
bool receiveStatus(int connection, int *status);

#endif
