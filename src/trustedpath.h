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
#include <QList>

// The Windows rule, from the owner and the access list as string SIDs, so that it can be
// judged apart from a file system.
struct AccessEntry
{
    QString sid;
    unsigned long mask = 0;
    bool allowed = true;      // an allowing entry, else a denying one
    bool inheritOnly = false; // only for what is made inside, not for the object
};

struct AccessVerdict
{
    enum Kind { Trusted, ForeignOwner, WritableByOthers } kind = Trusted;
    QString sid; // the owner, or the group that may write
};

// `accessList` is null for a null DACL, which grants everyone everything.
AccessVerdict judgeAccess(const QString &ownerSid, const QList<AccessEntry> *accessList,
                          const QString &userSid, bool administrator);
#endif

#endif
