#include "environments/refusalline.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// What was refused: `named` itself, a link that another may point elsewhere; a link or
// folder on the way; the thing that the links from it led to; the thing itself, or, where
// a line says so apart, the thing itself whose reason names its owner already.
enum Refused { NamedLink, OnTheWay, LeadsElsewhere, Itself, ItselfOthers };
// What fills a line's places, %1 first; End after the last.
enum Fill { End, Named, Link, Step, Reason, Owner, Part, Led, fillCount };
struct Line
{
    RefusalOf of;
    Refused refused;
    const char *text;
    Fill fills[5];
};
} // namespace

static const Line lines[] = {
    {RefusalOf::ToolFolder,
     NamedLink,
     QT_TRANSLATE_NOOP("marvane", "marvane: nothing was run: the tool would write in %1, %2"),
     {Named, Link}},
    {RefusalOf::ToolFolder,
     OnTheWay,
     QT_TRANSLATE_NOOP("marvane",
                       "marvane: nothing was run: the tool would write in %1, but %2 %3"),
     {Named, Step, Reason}},
    {RefusalOf::ToolFolder,
     LeadsElsewhere,
     QT_TRANSLATE_NOOP("marvane", "marvane: nothing was run: the tool would write in %1, which "
                                  "leads to %2, owned by %3, which %4"),
     {Named, Led, Owner, Reason}},
    {RefusalOf::ToolFolder,
     Itself,
     QT_TRANSLATE_NOOP(
         "marvane", "marvane: nothing was run: the tool would write in %1, owned by %2, which %3"),
     {Named, Owner, Reason}},
    {RefusalOf::ToolFolder,
     ItselfOthers,
     QT_TRANSLATE_NOOP("marvane", "marvane: nothing was run: the tool would write in %1, which %2"),
     {Named, Reason}},
    {RefusalOf::PipenvFile,
     NamedLink,
     QT_TRANSLATE_NOOP("marvane", "marvane: passed over Pipenv's .venv file %1: %2"),
     {Named, Link}},
    {RefusalOf::PipenvFile,
     OnTheWay,
     QT_TRANSLATE_NOOP("marvane", "marvane: passed over Pipenv's .venv file %1: %2 %3"),
     {Named, Step, Reason}},
    {RefusalOf::PipenvFile,
     LeadsElsewhere,
     QT_TRANSLATE_NOOP(
         "marvane",
         "marvane: passed over Pipenv's .venv file %1, owned by %2: it leads to %3, which %4"),
     {Named, Owner, Led, Reason}},
    {RefusalOf::PipenvFile,
     Itself,
     QT_TRANSLATE_NOOP("marvane",
                       "marvane: passed over Pipenv's .venv file %1, owned by %2: it %3"),
     {Named, Owner, Reason}},
    {RefusalOf::Environment,
     NamedLink,
     QT_TRANSLATE_NOOP("marvane", "marvane: passed over the environment %1: %2"),
     {Named, Link}},
    {RefusalOf::Environment,
     OnTheWay,
     QT_TRANSLATE_NOOP("marvane", "marvane: passed over the environment %1: %2 %3"),
     {Named, Step, Reason}},
    {RefusalOf::Environment,
     LeadsElsewhere,
     QT_TRANSLATE_NOOP(
         "marvane",
         "marvane: passed over the environment %1, owned by %2: %3 leads to %4, which %5"),
     {Named, Owner, Part, Led, Reason}},
    {RefusalOf::Environment,
     Itself,
     QT_TRANSLATE_NOOP("marvane", "marvane: passed over the environment %1, owned by %2: %3 %4"),
     {Named, Owner, Part, Reason}},
    {RefusalOf::SpecFile,
     OnTheWay,
     QT_TRANSLATE_NOOP(
         "marvane",
         "marvane: refused the spec file %1: %2 %3; a spec file is a program that the tool runs"),
     {Named, Step, Reason}},
};

// The line for that case, or null where `of` tells it not apart.
static const Line *lineOf(RefusalOf of, Refused refused)
{
    for (const Line &line : lines)
        if (line.of == of && line.refused == refused)
            return &line;
    return nullptr;
}

static Refused refused(RefusalOf what, const TrustedPath &judged, const QString &named,
                       const QString &part, const QString &owner)
{
    // A spec file's one line names what was refused, whichever it is.
    if (what == RefusalOf::SpecFile)
        return OnTheWay;
    if (judged.onTheWay)
        return !judged.link.isEmpty() && QDir::cleanPath(judged.step) == QDir::cleanPath(named)
                   ? NamedLink
                   : OnTheWay;
    if (QDir::cleanPath(judged.path) != QDir::cleanPath(part))
        return LeadsElsewhere;
    // Another's: the reason names them.
    if (lineOf(what, ItselfOthers) &&
        judged.reason ==
            QCoreApplication::translate("marvane", "belongs to %1, neither you nor the system")
                .arg(owner))
        return ItselfOthers;
    return Itself;
}

// The line, its places filled at once, so that no name is read as a place.
static QString filled(const Line &line, const QString (&values)[fillCount])
{
    QString fills[5];
    int count = 0;
    while (count < 5 && line.fills[count] != End) {
        fills[count] = values[line.fills[count]];
        ++count;
    }
    const QString text = QCoreApplication::translate("marvane", line.text);
    switch (count) {
    case 2:
        return text.arg(fills[0], fills[1]);
    case 3:
        return text.arg(fills[0], fills[1], fills[2]);
    case 4:
        return text.arg(fills[0], fills[1], fills[2], fills[3]);
    default:
        return text.arg(fills[0], fills[1], fills[2], fills[3], fills[4]);
    }
}

QString refusalLine(RefusalOf what, const TrustedPath &judged, const QString &named,
                    const QString &part, const QString &owner)
{
    const QString asked = part.isEmpty() ? named : part;
    // In Fill's order.
    const QString values[fillCount] = {
        QString(),        shownPath(named),
        judged.link,      shownPath(judged.step),
        judged.reason,    shownName(owner.isEmpty() ? judged.owner : owner),
        shownPath(asked), shownPath(judged.path),
    };
    const QString line =
        filled(*lineOf(what, refused(what, judged, named, asked, values[Owner])), values);
    // Where the tool would write, not the advice, which may be to move an environment: the
    // way to keep the others out of a folder of the user's own, as Windows leaves one made at
    // the top of a drive, else another folder.
    const QString advice = what == RefusalOf::ToolFolder ? judged.fix : judged.advice;
    if (!advice.isEmpty())
        return QCoreApplication::translate("marvane", "%1; %2").arg(line, advice);
    if (what == RefusalOf::ToolFolder)
        return QCoreApplication::translate("marvane", "%1; start Marvane in a folder of your own")
            .arg(line);
    return line;
}
