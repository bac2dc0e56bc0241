/*
 * Turns a run into one string and back, so that another process can be handed it. Encoding appends
 * the fields in a fixed order, and decoding takes them in that same order through a reader whose
 * position and failure flag carry over from field to field. A change to the order or the set of
 * fields therefore has to be made on both sides, and in the comparison too.
 */
#include "run/toolrun.h"

bool operator==(const ToolRun &a, const ToolRun &b)
{
    return a.program == b.program && a.arguments == b.arguments && a.working == b.working &&
           a.notices == b.notices && a.check == b.check && a.environment == b.environment &&
           a.startedIn == b.startedIn;
}

static void addField(QString &text, const QString &field)
{
    // The length counts UTF-16 units, as the reader does: "abc" becomes "3:abc", and an empty
    // field "0:".
    text += QString::number(field.size()) + QLatin1Char(':') + field;
}

static void addList(QString &text, const QStringList &list)
{
    // The count is a field itself: the list "a", "bc" becomes "1:2", "1:a", "2:bc" run together.
    addField(text, QString::number(list.size()));
    for (const QString &item : list)
        addField(text, item);
}

QString encodeToolRun(const ToolRun &run)
{
    QString text;
    addField(text, run.program);
    addField(text, run.working);
    addList(text, run.arguments);
    addList(text, run.notices);
    addList(text, run.check);
    QStringList environment;
    for (const QByteArray &variable : run.environment)
        environment << QString::fromLatin1(variable);
    addList(text, environment);
    addField(text, QString::fromLatin1(run.startedIn));
    return text;
}

namespace {
// Reads the fields of an encoded run, in their order; `ok` false from the first that is
// not whole.
class FieldReader
{
public:
    explicit FieldReader(const QString &text) : text(text) {}

    QString field()
    {
        // The length in digits alone, with no sign or spaces, and within the text.
        qint64 size = 0;
        int i = at;
        // Stopping once the size exceeds the text keeps a long row of digits from overflowing it;
        // the check below then fails.
        for (; ok && i < text.size() && text.at(i) >= QLatin1Char('0') &&
               text.at(i) <= QLatin1Char('9') && size <= text.size();
             ++i)
            size = size * 10 + (text.at(i).unicode() - '0');
        // For "3:abc" read from 0, i is 1 and 5 - 1 - 1 = 3 characters remain, so 3 just fits.
        if (!ok || i == at || i == text.size() || text.at(i) != QLatin1Char(':') ||
            size > text.size() - i - 1) {
            ok = false;
            return QString();
        }
        at = i + 1 + int(size);
        return text.mid(i + 1, int(size));
    }

    QStringList list()
    {
        bool number = false;
        const int count = field().toInt(&number);
        QStringList items;
        // Each item takes two characters at least: a count beyond them is no run.
        if (!number || count < 0 || count > (text.size() - at) / 2) {
            ok = false;
            return items;
        }
        for (int i = 0; i < count && ok; ++i)
            items << field();
        return items;
    }

    bool atEnd() const { return ok && at == text.size(); }

    bool ok = true;

private:
    // Held by reference: the text must outlive the reader.
    const QString &text;
    int at = 0;
};
} // namespace

// Only what encodeToolRun makes of bytes: each character one.
static bool isBytes(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

bool decodeToolRun(const QString &text, ToolRun *run)
{
    FieldReader reader(text);
    ToolRun decoded;
    // No field is checked singly: after a failure the later reads give empty values, and atEnd()
    // refuses the whole.
    decoded.program = reader.field();
    decoded.working = reader.field();
    decoded.arguments = reader.list();
    decoded.notices = reader.list();
    decoded.check = reader.list();
    for (const QString &variable : reader.list()) {
        if (!isBytes(variable))
            return false;
        decoded.environment << variable.toLatin1();
    }
    const QString startedIn = reader.field();
    if (!reader.atEnd() || !isBytes(startedIn))
        return false;
    decoded.startedIn = startedIn.toLatin1();
    *run = decoded;
    return true;
}
