#ifndef LANGUAGE_SHOWNNAME_H
#define LANGUAGE_SHOWNNAME_H

#include <QString>

// A name (a path, a name from a project file or the tool's list, an account) as a line
// that Marvane writes shows it: as it is, but that none of its characters acts on the
// terminal or console. C0 controls and DEL become \xHH, C1 controls and the
// bidirectional overrides and isolates (U+202A to U+202E, U+2066 to U+2069) \uHHHH, in
// lowercase hex: no name can start, end, rewrite or hide a line, nor turn the text after
// it around. Right-to-left text stays as it is.
//
// A backslash stays itself, as it is Windows' separator: only the backslashes right before
// what would read as such an escape are doubled, as Windows doubles those before a quote.
// So each shown text stands for one name alone: "a\x1bb" for a, ESC, b; "a\\x1bb" for
// a, a backslash, "x1bb".
QString shownName(const QString &name);

// A path as shownName shows it, with the platform's separators.
QString shownPath(const QString &path);

#endif
