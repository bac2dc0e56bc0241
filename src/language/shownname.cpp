/*
 * Rewrites a name one UTF-16 unit at a time, turning controls and bidirectional marks into visible
 * escapes. Backslashes are taken a whole run at a time, and doubled only when the next character
 * will be escaped or the text after them already reads as an escape. A path gets its native
 * separators first, so that separators which become backslashes are counted in those runs.
 */
#include "language/shownname.h"

#include <QDir>

static bool isC0OrDelete(uint c)
{
    return c < 0x20 || c == 0x7f;
}

static bool isC1OrBidirectional(uint c)
{
    return (c >= 0x80 && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The value of `digits` lowercase hex digits at the start of `text`, or -1.
static int hexValue(QStringView text, int digits)
{
    if (text.size() < digits)
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const char16_t c = text.at(i).unicode();
        const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                   : -1;
        // Uppercase digits fail too, as the escapes written below are lowercase: "1b" gives 1 * 16
        // + 11 = 27, "1B" gives -1.
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Whether `text`, after a backslash, would read as an escape.
static bool readsAsEscape(QStringView text)
{
    if (text.startsWith(u'x')) {
        const int value = hexValue(text.mid(1), 2);
        // Only values that shownName writes in this form count: "x1b" is 27 and does, "x41" is 65
        // and does not.
        return value >= 0 && isC0OrDelete(uint(value));
    }
    if (text.startsWith(u'u')) {
        const int value = hexValue(text.mid(1), 4);
        return value >= 0 && isC1OrBidirectional(uint(value));
    }
    return false;
}

QString shownName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (int i = 0; i < name.size();) {
        const char16_t c = name.at(i).unicode();
        if (c == u'\\') {
            int end = i;
            while (end < name.size() && name.at(end) == QLatin1Char('\\'))
                ++end;
            const bool beforeEscape =
                end < name.size() && (isC0OrDelete(name.at(end).unicode()) ||
                                      isC1OrBidirectional(name.at(end).unicode()) ||
                                      readsAsEscape(QStringView(name).mid(end)));
            // For a backslash before a real ESC this adds two, and the next round adds \x1b; a
            // lone backslash before "temp" stays one.
            shown += QString((end - i) * (beforeEscape ? 2 : 1), QLatin1Char('\\'));
            i = end;
            continue;
        }
        if (isC0OrDelete(c))
            shown +=
                QLatin1String("\\x") + QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
        else if (isC1OrBidirectional(c))
            shown +=
                QLatin1String("\\u") + QString::number(c, 16).rightJustified(4, QLatin1Char('0'));
        else
            shown += QChar(c);
        ++i;
    }
    return shown;
}

QString shownPath(const QString &path)
{
    return shownName(QDir::toNativeSeparators(path));
}
