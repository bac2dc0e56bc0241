/*
 * Turns what was found in a script's source into the warning text for a build: files and folders
 * the executable will not find, then, for Windows, uses of the console that a windowed executable
 * lacks. besideScriptLines drives it all; it writes one line per place through placeLine, gathers
 * the remedies as it goes, and puts them after the places. consoleLines does the same for the
 * console and is given a spec path already made fit to show. Nothing is kept between calls.
 */
#include "firstrun/besidescript.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QFileInfo>

// At most this many things of each sort are named; a line counts the rest.
static const int shownMost = 12;

// `text` must be a literal that QT_TRANSLATE_NOOP has marked under the same "marvane" context: the
// macro only lets the translation tools find it, and the lookup happens here at run time.
static QString translated(const char *text)
{
    return QCoreApplication::translate("marvane", text);
}

// The line that names a place: its file and line as the last two arguments of `text`.
static QString placeLine(const char *text, const QString &first, const SourcePlace &place)
{
    // All three go in with one arg() call, so a % sequence in a file's name, such as %2, is not
    // taken for a placeholder, as it would be with chained calls.
    return translated(text).arg(first, shownPath(place.file), QString::number(place.line));
}

static QString moreLine(int more)
{
    return translated(QT_TRANSLATE_NOOP("marvane", "marvane: and %1 more")).arg(more);
}

// Started from Explorer, a windowed executable's sys.stdin, sys.stdout and sys.stderr
// are None.
static QStringList consoleLines(const QList<SourcePlace> &console, const QString &spec)
{
    QStringList lines;
    // The cap here is apart from the one for files and folders, so each sort can have its own 12
    // lines and its own count of the rest.
    for (int i = 0; i < console.size() && i < shownMost; ++i) {
        const SourcePlace &place = console[i];
        // input() has a sentence of its own because it is no attribute of sys that could be None.
        // For the others the first two dotted pieces name the stream: sys.stdin.readline gives
        // sys.stdin as %4.
        if (place.text == QLatin1String("input()"))
            lines << placeLine(QT_TRANSLATE_NOOP("marvane",
                                                 "marvane: started from Explorer, the executable "
                                                 "will stop at %1 in %2 at line %3: a windowed "
                                                 "executable has no console, and input() fails "
                                                 "with \"lost sys.stdin\""),
                               place.text, place);
        else
            lines << translated(QT_TRANSLATE_NOOP("marvane",
                                                  "marvane: started from Explorer, the executable "
                                                  "will stop at %1 in %2 at line %3: a windowed "
                                                  "executable has no console, and %4 is None"))
                         .arg(shownName(place.text), shownPath(place.file),
                              QString::number(place.line),
                              place.text.section(QLatin1Char('.'), 0, 1));
    }
    // With 15 places, 12 are named and this line counts the other 3.
    if (console.size() > shownMost)
        lines << moreLine(console.size() - shownMost);
    // Given once, however many places there are. A single arg() fills both %1 in the sentence.
    if (!console.isEmpty())
        lines << translated(QT_TRANSLATE_NOOP("marvane",
                                              "marvane: to give it a console, set console=True "
                                              "in %1, then drop %1 onto the upper box to build "
                                              "from it"))
                     .arg(spec);
    return lines;
}

QString besideScriptLines(const SourceReads &reads, const BuildPlaces &places, bool windows)
{
    QStringList lines, datas, copies;
    for (const SourcePlace &n : reads.beside) {
        const QString what = shownPath(n.text);
        // Until the loop ends, `lines` holds place lines only, so its size is the number of things
        // named so far. Adding any other line before or within the loop would upset the cap.
        if (lines.size() < shownMost) {
            // The two flags are tested separately, which makes four sentences. Each takes the
            // name, file and line as %1, %2 and %3, so that the one placeLine call below fits them
            // all.
            const char *text =
                n.kind & SourcePlace::WorkingOnly
                    ? n.kind & SourcePlace::Folder
                          ? QT_TRANSLATE_NOOP("marvane",
                                              "marvane: the executable will not find the folder "
                                              "%1, named in %2 at line %3 and found from the "
                                              "working folder only")
                          : QT_TRANSLATE_NOOP("marvane",
                                              "marvane: the executable will not find %1, named "
                                              "in %2 at line %3 and found from the working "
                                              "folder only")
                : n.kind & SourcePlace::Folder
                    ? QT_TRANSLATE_NOOP("marvane", "marvane: the executable will not find the "
                                                   "folder %1, named in %2 at line %3")
                    : QT_TRANSLATE_NOOP("marvane", "marvane: the executable will not find %1, "
                                                   "named in %2 at line %3");
            lines << placeLine(text, what, n);
        }
        // Outside the cap on purpose: with 14 things, 12 get a line, but the remedies below still
        // list all 14. Each thing goes to just one remedy: copied beside the executable if it is
        // found from the working folder only, else added to datas.
        if (n.kind & SourcePlace::WorkingOnly)
            copies << what;
        else
            datas << n.datas;
    }
    if (reads.beside.size() > shownMost)
        lines << moreLine(reads.beside.size() - shownMost);
    const QString spec = shownPath(places.spec);
    if (!datas.isEmpty())
        lines << translated(QT_TRANSLATE_NOOP(
                                "marvane", "marvane: a one-file executable runs from a temporary "
                                           "folder and carries only the files it is told of: add "
                                           "%1 to datas=[...] in %2, then drop %2 onto the upper "
                                           "box to build from it"))
                     .arg(datas.join(QLatin1String(", ")), spec);
    if (!copies.isEmpty())
        lines << translated(QT_TRANSLATE_NOOP(
                                "marvane", "marvane: what the script opens by a relative name is "
                                           "looked for in the folder the executable starts in, its "
                                           "own when it is started from the file manager: copy %1 "
                                           "into %2"))
                     .arg(copies.join(QLatin1String(", ")), shownPath(places.dist));
    // The caller says whether the build is for Windows; otherwise reads.console is ignored.
    if (windows)
        lines += consoleLines(reads.console, spec);
    // An empty result means there is nothing to warn of.
    return lines.join(QLatin1Char('\n'));
}
