#ifndef ENVIRONMENTS_TRUSTWALK_H
#define ENVIRONMENTS_TRUSTWALK_H

#include "environments/trustedpath.h"

#include <QList>

// The walk of judgePath, from the root or a folder found Trusted, through the names still
// to do: its decisions are trustedpath.cpp's, written once; each platform gives what it
// stands on (trustedpath_unix.cpp, trustedpath_win.cpp): open a folder, judge it, open a
// part as itself, is it a link, judge the link and read it, judge the thing itself.
class TrustWalk
{
public:
#ifdef Q_OS_WIN
    using Name = QString; // Qt's form, with /
#else
    using Name = QByteArray; // as the system has it, and a link may hold any bytes
#endif
    using Names = QList<Name>;

    struct Held; // what the platform holds open, made by its judgePath

    // `root` is where .. stops (empty on Linux, C: or //server/share on Windows); `done`
    // is the way so far, without links, and `root` when it has just begun.
    TrustWalk(Held &held, const Name &root, const Name &done) : held(held), root(root), done(done)
    {
    }
    TrustWalk(const TrustWalk &) = delete;
    TrustWalk &operator=(const TrustWalk &) = delete;

    TrustedPath walk(Names todo);
    // The names of `path`, without empty ones and `.`.
    static Names parts(const Name &path);

private:
    enum class Reach { Start, Up, AfterLink };
    enum class Found { Part, Missing, Refused };

    bool throughLink(int &links, Names &leadsTo);
    TrustedPath judged();
    TrustedPath refused(const Name &step);
    // A step that does not pass says why with one of these, which return false.
    bool because(const QString &reason);
    bool because(const QString &reason, const QString &advice, const QString &fix);
    bool becauseLink(const QString &what);

    // Each platform's; true when the step passes. The folder at `done` held open: at the
    // start, after .., or after a link (its own folder, or the root that readLink moved
    // `done` to).
    bool openFolder(Reach reach);
    // Whether the folder reached lets others rename or remove what it holds.
    bool judgeFolder();
    // The entry `name` in that folder, `here` on the way, opened as itself, never followed.
    Found openPart(const Name &name, const Name &here);
    bool partIsLink() const;
    // Whether anyone but the user or the system may point the link elsewhere.
    bool judgeLink();
    // The names the link leads to; `done` moves to the root a rooted one starts from.
    bool readLink(Names &leadsTo);
    // The part, not a link, becomes the folder reached.
    void enterPart();
    // The thing itself, the folder or file at `done`: its path and owner as judged.
    bool judgeFile(QString &path, QString &owner);
    static QString text(const Name &step);
    static const int linkLimit;
    static QString tooManyLinks();

    Held &held;
    Name root;
    Name done;
    TrustedPath result; // what the steps found against it, then the verdict
};

#endif
