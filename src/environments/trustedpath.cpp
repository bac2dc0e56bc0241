#include "environments/trustwalk.h"

#include <QCoreApplication>

#include <utility>

// Each step opens the entry itself, never following it: a link is judged as the link
// before what it names is read from that same link, so no one can swap it between the
// look and the read; each folder on the way is judged before a name is looked up in it.
TrustedPath TrustWalk::walk(Names todo)
{
    if (!openFolder(Reach::Start))
        return refused(done);
    int links = 0;
    while (!todo.isEmpty()) {
        const Name name = todo.takeFirst();
        if (name == "..") {
            // Up from the folder reached, as the system goes up from a link's target.
            const int slash = done.lastIndexOf('/');
            if (done.size() > root.size() && slash >= root.size())
                done.truncate(slash);
            if (!openFolder(Reach::Up))
                return refused(done);
            continue;
        }
        if (!judgeFolder())
            return refused(done);
        const Name here = done + '/' + name;
        const Found found = openPart(name, here);
        if (found == Found::Missing)
            return TrustedPath();
        if (found == Found::Refused)
            return refused(here);
        if (!partIsLink()) {
            enterPart();
            done = here;
            continue;
        }
        Names leadsTo;
        if (!throughLink(links, leadsTo))
            return refused(here);
        todo = leadsTo + todo;
        // Where the way goes on: the folder the link is in, or the root it leads from.
        if (!openFolder(Reach::AfterLink))
            return refused(done);
    }
    return judged();
}

// A link on the way: whoever may point it elsewhere is judged, then it is counted and read.
bool TrustWalk::throughLink(int &links, Names &leadsTo)
{
    if (!judgeLink())
        return false;
    if (++links > linkLimit)
        return because(tooManyLinks());
    return readLink(leadsTo);
}

// The thing itself, reached.
TrustedPath TrustWalk::judged()
{
    result.verdict =
        judgeFile(result.path, result.owner) ? TrustedPath::Trusted : TrustedPath::Refused;
    result.step = result.path;
    return std::move(result);
}

// A link or folder on the way, refused.
TrustedPath TrustWalk::refused(const Name &step)
{
    result.verdict = TrustedPath::Refused;
    result.step = text(step);
    if (!result.link.isEmpty())
        result.reason = QCoreApplication::translate("marvane", "is %1").arg(result.link);
    result.onTheWay = true;
    return std::move(result);
}

bool TrustWalk::because(const QString &reason)
{
    result.reason = reason;
    return false;
}

bool TrustWalk::because(const QString &reason, const QString &advice, const QString &fix)
{
    result.reason = reason;
    result.advice = advice;
    result.fix = fix;
    return false;
}

bool TrustWalk::becauseLink(const QString &what)
{
    result.link = what;
    return false;
}

TrustWalk::Names TrustWalk::parts(const Name &path)
{
    Names result;
    for (const Name &part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            result << part;
    return result;
}
