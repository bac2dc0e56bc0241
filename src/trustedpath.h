#ifndef TRUSTEDPATH_H
#define TRUSTEDPATH_H

#include <QString>

// Whether a file or folder that the environment lookup found may be run from: like Git's
// safe.directory check, it must belong to the user or to the system, and not everyone
// may write to it. Empty when it may, or when nothing is there; else why not, a clause
// that follows the path, as "belongs to alice, neither you nor the system". Links are
// judged by what they lead to.
QString untrustedReason(const QString &path);

// Who owns a file or folder, as the user knows the account; empty when unknown.
QString ownerName(const QString &path);

#ifdef Q_OS_WIN
#include <windows.h>

// The Windows rule, from an owner and an access list, so that it can be judged apart from
// a file system. `list` is null for a null DACL, which grants everyone everything.
struct AccessVerdict
{
    enum Kind { Trusted, ForeignOwner, WritableByOthers } kind = Trusted;
    PSID sid = nullptr; // the owner, or the group that may write
};
AccessVerdict judgeAccess(PSID owner, PACL list, PSID user, bool administrator);
#endif

#endif
