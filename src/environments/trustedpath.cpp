#include "environments/trustwalk.h"

#include <QCoreApplication>

// Each step opens the entry itself, never following it: a link is judged as the link
// before what it names is read from that same link, so no one can swap it between the
// look and the read; each folder on the way is judged before a name is looked up in it.
TrustedPath TrustWalk::walk(Names todo)
{
    Objection objection = openFolder(Reach::Start);
    if (!objection.isNull())
        return refused(done, objection);
    int links = 0;
    while (!todo.isEmpty()) {
        const Name name = todo.takeFirst();
        if (name == "..") {
            // Up from the folder reached, as the system goes up from a link's target.
            const int slash = done.lastIndexOf('/');
            if (done.size() > root.size() && slash >= root.size())
                done.truncate(slash);
            objection = openFolder(Reach::Up);
            if (!objection.isNull())
                return refused(done, objection);
            continue;
        }
        objection = judgeFolder();
        if (!objection.isNull())
            return refused(done, objection);
        const Name here = done + '/' + name;
        const Found found = openPart(name, objection);
        if (found == Found::Missing)
            return TrustedPath();
        if (found == Found::Refused)
            return refused(here, objection);
        if (!partIsLink()) {
            enterPart();
            done = here;
            continue;
        }
        Names leadsTo;
        objection = throughLink(links, leadsTo);
        if (!objection.isNull())
            return refused(here, objection);
        todo = leadsTo + todo;
        // Where the way goes on: the folder the link is in, or the root it leads from.
        objection = openFolder(Reach::AfterLink);
        if (!objection.isNull())
            return refused(done, objection);
    }
    return judged();
}

// A link on the way: whoever may point it elsewhere is judged, then it is counted and read.
Objection TrustWalk::throughLink(int &links, Names &leadsTo)
{
    const Objection objection = judgeLink();
    if (!objection.isNull())
        return objection;
    if (++links > linkLimit)
        return {tooManyLinks()};
    return readLink(leadsTo);
}

// The thing itself, reached.
TrustedPath TrustWalk::judged() const
{
    TrustedPath result;
    const Objection objection = judgeFile(result.path, result.owner);
    result.step = result.path;
    result.verdict = objection.isNull() ? TrustedPath::Trusted : TrustedPath::Refused;
    result.reason = objection.reason;
    result.advice = objection.advice;
    result.fix = objection.fix;
    return result;
}

// A link or folder on the way, refused.
TrustedPath TrustWalk::refused(const Name &step, const Objection &objection) const
{
    TrustedPath result;
    result.verdict = TrustedPath::Refused;
    result.step = text(step);
    result.link = objection.link;
    result.reason = objection.link.isEmpty()
                        ? objection.reason
                        : QCoreApplication::translate("marvane", "is %1").arg(objection.link);
    result.advice = objection.advice;
    result.fix = objection.fix;
    result.onTheWay = true;
    return result;
}

TrustWalk::Names TrustWalk::parts(const Name &path)
{
    Names result;
    for (const Name &part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            result << part;
    return result;
}
