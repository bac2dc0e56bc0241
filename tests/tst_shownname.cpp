// How a name stands in a line that the program writes: as it is, but that nothing in it
// can act on the terminal or console.
#include "language/shownname.h"

#include <QtTest>

// Checks shownName() against a table of raw names and the exact text expected for each. Qt Test
// calls shownName_data() first, then shownName() once per row, which fetches the columns by the
// names given there. Rows share no state, so one can be added or dropped alone.
class tst_ShownName : public QObject
{
    Q_OBJECT

private slots:
    void shownName_data();
    void shownName();
};

// How a name stands in a line: controls and bidirectional overrides escaped, the rest as it is.
void tst_ShownName::shownName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // Only turns a literal into a QString; it escapes nothing, so the expected text is the literal
    // itself.
    const auto as = [](const QString &name) { return name; };
    QTest::newRow("a path") << "/home/ann/my project/app.py" << as("/home/ann/my project/app.py");
    QTest::newRow("Windows paths, a share's, a drive's root")
        << "C:\\Users\\xavier\\new\\temp\\x86\\u1234 \\\\server\\share C:\\"
        << as("C:\\Users\\xavier\\new\\temp\\x86\\u1234 \\\\server\\share C:\\");
    QTest::newRow("Chinese, right-to-left text and its marks")
        << QString::fromUtf8("项目/שלום/مرحبا\u200f/ok")
        << QString::fromUtf8("项目/שלום/مرحبا\u200f/ok");
    QTest::newRow("quotes, dollars, percent signs") << "a'b\"c$(d)%e%!f" << as("a'b\"c$(d)%e%!f");
    QTest::newRow("a line's end and start") << "a\nb\rc\r\n" << as("a\\x0ab\\x0dc\\x0d\\x0a");
    // NUL is appended as a QChar, since inside the literal it would end the string early.
    QTest::newRow("a tab, NUL, BEL, backspace")
        << QString("t\tn") + QChar(0) + "b\a\b" << as("t\\x09n\\x00b\\x07\\x08");
    QTest::newRow("erasing the line") << "\x1b[2K\rmarvane: ok" << as("\\x1b[2K\\x0dmarvane: ok");
    QTest::newRow("a window title")
        << "\x1b]0;mine\x07 \x1b]2;mine\x1b\\" << as("\\x1b]0;mine\\x07 \\x1b]2;mine\\x1b\\");
    QTest::newRow("hiding what follows, the cursor up")
        << "\x1b[8m\x1b[1A" << as("\\x1b[8m\\x1b[1A");
    QTest::newRow("DEL") << "a\x7f" << as("a\\x7f");
    QTest::newRow("C1: CSI, OSC, NEL, its first and last")
        << QString("a") + QChar(0x9b) + "2K" + QChar(0x9d) + QChar(0x85) + QChar(0x80) + QChar(0x9f)
        << as("a\\u009b2K\\u009d\\u0085\\u0080\\u009f");
    QTest::newRow("a no-break space and Latin-1 letters")
        << QString::fromUtf8("a\u00a0é") << QString::fromUtf8("a\u00a0é");
    QTest::newRow("the bidirectional overrides and isolates")
        << QString::fromUtf8("a\u202ab\u202bc\u202cd\u202de\u202ef\u2066g\u2067h\u2068i\u2069")
        << as("a\\u202ab\\u202bc\\u202cd\\u202de\\u202ef\\u2066g\\u2067h\\u2068i\\u2069");
    // The neighbours of U+202A to U+202E and U+2066 to U+2069, to catch a range that is off by
    // one.
    QTest::newRow("beside them, left as they are")
        << QString::fromUtf8("\u2029\u2065\u206a\u2029\u202f")
        << QString::fromUtf8("\u2029\u2065\u206a\u2029\u202f");
    QTest::newRow("a character beyond the BMP")
        << QString::fromUtf8("a😀b") << QString::fromUtf8("a😀b");
    // A backslash before what reads as an escape is doubled, and only there.
    QTest::newRow("an escape's text in the name") << "a\\x1bb\\u202e" << as("a\\\\x1bb\\\\u202e");
    // Two backslashes double to four, and the escape for ESC adds a fifth.
    QTest::newRow("backslashes before a control") << "a\\\\\x1b" << as("a\\\\\\\\\\x1b");
    // In turn: too few digits, no hex digit, a printable character, upper case, two characters
    // that are not escaped, and a lone backslash at the end.
    QTest::newRow("what reads as no escape")
        << "\\x1\\xz1\\x20\\x1B\\u0041\\u202f\\" << as("\\x1\\xz1\\x20\\x1B\\u0041\\u202f\\");
    QTest::newRow("empty") << QString() << QString();
}

void tst_ShownName::shownName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);

    // The :: is needed: inside the class, the plain name finds this test method.
    QCOMPARE(::shownName(name), shown);
}

QTEST_GUILESS_MAIN(tst_ShownName)
#include "tst_shownname.moc"
