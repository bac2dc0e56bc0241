#ifndef ENVIRONMENTS_TRUSTWALK_H
#define ENVIRONMENTS_TRUSTWALK_H

#include "environments/trustedpath.h"

#include <QList>

#include <memory>

// What a step holds against being trusted; nothing when it passes.
struct Objection
{
    Objection() = default;
    Objection(const QString &reason, const QString &advice = QString(),
              const QString &fix = QString())
        : reason(reason), advice(advice), fix(fix)
    {
    }
    // A link that others may point elsewhere: `what` it is, "a link made by …".
    static Objection ofLink(const QString &what)
    {
        Objection objection;
        objection.link = what;
        return objection;
    }
    bool isNull() const { return reason.isEmpty() && link.isEmpty(); }

    QString reason;
    QString advice; // as TrustedPath's `advice` and `fix`
    QString fix;
    QString link;
};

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

    // `root` is where .. stops (empty on Linux, C: or //server/share on Windows); `done`
    // is the way so far, without links, and `root` when it has just begun.
    TrustWalk(const Name &root, const Name &done);
    ~TrustWalk();
    TrustWalk(const TrustWalk &) = delete;
    TrustWalk &operator=(const TrustWalk &) = delete;

    TrustedPath walk(Names todo);
    // The names of `path`, without empty ones and `.`.
    static Names parts(const Name &path);

private:
    enum class Reach { Start, Up, AfterLink };
    enum class Found { Part, Missing, Refused };

    Objection throughLink(int &links, Names &leadsTo);
    TrustedPath judged() const;
    TrustedPath refused(const Name &step, const Objection &objection) const;

    // Each platform's. The folder at `done` held open: at the start, after .., or after a
    // link (its own folder, or the root that readLink moved `done` to).
    Objection openFolder(Reach reach);
    // Whether the folder reached lets others rename or remove what it holds.
    Objection judgeFolder() const;
    // The entry `name` in that folder, opened as itself, never followed.
    Found openPart(const Name &name, Objection &objection);
    bool partIsLink() const;
    // Whether anyone but the user or the system may point the link elsewhere.
    Objection judgeLink() const;
    // The names the link leads to; `done` moves to the root a rooted one starts from.
    Objection readLink(Names &leadsTo);
    // The part, not a link, becomes the folder reached.
    void enterPart();
    // The thing itself, the folder or file at `done`: its path and owner as judged.
    Objection judgeFile(QString &path, QString &owner) const;
    static QString text(const Name &step);
    static const int linkLimit;
    static QString tooManyLinks();

    struct Held; // what the platform holds open
    std::unique_ptr<Held> held;
    Name root;
    Name done;
};

#endif
