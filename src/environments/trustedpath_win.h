#ifndef ENVIRONMENTS_TRUSTEDPATH_WIN_H
#define ENVIRONMENTS_TRUSTEDPATH_WIN_H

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

// `path` as Windows' file functions take it exactly as named: with \\?\, which turns
// the path rules off, if absolute.
QString exactPath(const QString &path);

// `path` as one argument for cmd.exe, typed or pasted, whatever its name holds: in
// double quotes, each % outside them.
QString cmdArgument(const QString &path);

// One cmd.exe line that keeps the broad groups out of `path` and all it holds while the
// user (`userSid`), SYSTEM and Administrators keep their rights: the inherited entries
// copied, the user's own grant of what Authenticated Users gave, the broad groups' grants
// removed down the tree. A name that ends in a dot or a space is given with \\?\, as
// Windows' path rules would take them off.
QString accessFixCommand(const QString &path, bool folder, const QString &userSid);

// The words that tell how to keep the broad groups out of `path`, the user's own: the
// command, run in a cmd with delayed expansion off when the path holds a ! (which no
// quoting keeps under both settings), or, for a name that a console cannot show as it
// is, where to do it in Explorer. With `environment`, they say that the environment is
// then taken.
QString accessFixAdvice(const QString &path, bool folder, const QString &userSid,
                        bool environment = true);

#endif
