#ifndef TRUSTEDPATH_WIN_H
#define TRUSTEDPATH_WIN_H

#include "environments/trustedpath.h"

#include <windows.h>

// The Windows rule, from an owner and an access list, so that it can be judged apart from
// a file system. `list` is null for a null DACL, which grants everyone everything. A
// Part is the thing itself or a link on the way (a junction or symbolic link, whose
// target anyone who may write to it can change): it must be the user's or the
// system's, and the broad groups may not write to it. A Folder on the way only may not
// let the broad groups delete or rename it or what it holds; its owner is not judged.
struct AccessVerdict
{
    enum Kind { Trusted, ForeignOwner, WritableByOthers, RenamableByOthers } kind = Trusted;
    PSID sid = nullptr; // the owner, or the group that may write
};
enum class AccessRole { Part, Folder };
AccessVerdict judgeAccess(PSID owner, PACL list, PSID user, bool administrator,
                          AccessRole role = AccessRole::Part);

// `path` as one argument for cmd.exe, typed or pasted, whatever its name holds: in
// double quotes, each % outside them.
QString cmdArgument(const QString &path);

// One cmd.exe line that keeps the broad groups out of `path` and all it holds while the
// user (`userSid`), SYSTEM and Administrators keep their rights: the inherited entries
// copied, the user's own grant of what Authenticated Users gave, the broad groups' grants
// removed down the tree.
QString accessFixCommand(const QString &path, bool folder, const QString &userSid);

#endif
