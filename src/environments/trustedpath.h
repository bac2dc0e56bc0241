#ifndef ENVIRONMENTS_TRUSTEDPATH_H
#define ENVIRONMENTS_TRUSTEDPATH_H

#include <QString>

// A file or folder that the environment lookup found, judged on the way to it and as
// itself. On the way from the root, each link is judged as the link itself: it must be
// the user's or the system's, since its owner may point it elsewhere at any time; and no
// folder may let everyone rename or remove what it holds (Linux: writable by others and
// not sticky). What the links lead to is read once, so `path` is what was judged, and
// what is to be run. Like Git's safe.directory check, the thing itself must then belong
// to the user or to the system, and not everyone may write to it.
// `path` has every link resolved, set when Trusted and when the thing itself is refused;
// `step` is what was refused (a link or folder on the way, or the thing itself), and
// `reason` why, a clause that follows it, as "belongs to alice, neither you nor the
// system"; `owner` is the thing's owner, read as it was judged.
struct TrustedPath
{
    enum Verdict { Trusted, Missing, Refused } verdict = Missing;
    QString path;
    QString step;
    QString reason;
    QString owner;
    QString link;          // for a link refused, what `reason` says it is: "a link made by …"
    bool onTheWay = false; // `step` is a link or folder on the way, not the thing itself
    // For a step refused because the broad groups may change it: what the user can do,
    // a command that keeps the others out where the step is the user's own, else where to
    // move the environment. Windows only, where Windows' own defaults lead there.
    QString advice;
    // Windows, where `advice` gives a command: how to keep the others out, in words for
    // any folder, not only an environment.
    QString fix;
};
TrustedPath judgePath(const QString &path);
// `name`, relative, inside a folder that judgePath has found Trusted: the way to the
// folder is not judged again, and its links are not read again.
TrustedPath judgePath(const TrustedPath &folder, const QString &name);

// Who owns a file or folder, as the user knows the account; empty when unknown.
QString ownerName(const QString &path);

#endif
