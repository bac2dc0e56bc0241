#include "firstrun/besidescript.h"
#include "run/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// At most this many things of each sort are named; a line counts the rest.
static const int shownMost = 12;

static QString clean(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

static bool within(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const Qt::CaseSensitivity sense =
#ifdef Q_OS_WIN
        Qt::CaseInsensitive;
#else
        Qt::CaseSensitive;
#endif
    return path.compare(folder, sense) == 0 ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'),
                           sense);
}

static bool isPythonSource(const QFileInfo &info)
{
    if (info.isDir())
        return QFileInfo::exists(info.filePath() + QLatin1String("/__init__.py")) ||
               QFileInfo::exists(info.filePath() + QLatin1String("/pyvenv.cfg")) ||
               info.fileName() == QLatin1String("__pycache__");
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("py") || suffix == QLatin1String("pyw") ||
           suffix == QLatin1String("pyc");
}

QString pythonLiteral(const QString &text)
{
    QString literal(QLatin1Char('\''));
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            literal += QLatin1Char('\\') + QString(c);
        else if (u < 0x20 || u == 0x7f)
            literal += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if ((u >= 0x80 && u < 0xa0) || (u >= 0x202a && u <= 0x202e) ||
                 (u >= 0x2066 && u <= 0x2069))
            literal += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            literal += c;
    }
    return literal + QLatin1Char('\'');
}

namespace {
struct Named
{
    QString path; // what is named, clean
    QString dest; // its folder inside the executable, for datas
    bool folder = false;
    bool working = false; // found from the working folder only
    SourcePlace place;
};
} // namespace

// What `place` names that the executable lacks, if anything.
static bool named(const SourcePlace &place, const OwnModule &module, const SourceReads &reads,
                  const BuildPlaces &places, Named *out)
{
    const QString text = QDir::fromNativeSeparators(place.text);
    if (QDir::isAbsolutePath(text) || text.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return false;
    const QString folder = clean(QFileInfo(module.file).absolutePath());
    const QString working = clean(places.working);
    for (const QString &base : {folder, working}) {
        const QString path = clean(base + QLatin1Char('/') + text);
        const QFileInfo info(path);
        if (path == base || !info.exists() || isPythonSource(info))
            continue;
        // The tool's own: what it made and where.
        if (within(path, clean(places.build)) || within(path, clean(places.dist)) ||
            path.compare(clean(places.spec), Qt::CaseInsensitive) == 0 ||
            within(clean(places.build), path) || within(clean(places.dist), path))
            continue;
        bool carried = false;
        for (const QString &data : reads.datas)
            carried = carried || within(clean(data), path);
        for (const OwnModule &own : reads.modules)
            carried = carried || clean(own.file) == path;
        if (carried)
            return false;
        out->path = path;
        out->folder = info.isDir();
        out->working = base != folder && !within(path, folder);
        const QString root = clean(module.root);
        const QString inside =
            QDir(root).relativeFilePath(out->folder ? path : QFileInfo(path).path());
        out->dest = inside.isEmpty() || inside.startsWith(QLatin1String("..")) ? QStringLiteral(".")
                                                                               : inside;
        out->place = place;
        return true;
    }
    return false;
}

static QString shown(const QString &path)
{
    return shownName(QDir::toNativeSeparators(path));
}

static QString moreLine(int more)
{
    return QCoreApplication::translate("marvane", "marvane: and %1 more").arg(more);
}

QString besideScriptLines(const SourceReads &reads, const BuildPlaces &places, bool windows)
{
    QList<Named> beside;
    for (const SourcePlace &place : reads.strings) {
        const auto module =
            std::find_if(reads.modules.begin(), reads.modules.end(),
                         [&](const OwnModule &own) { return own.file == place.file; });
        Named found;
        if (module == reads.modules.end() || !named(place, *module, reads, places, &found))
            continue;
        if (std::none_of(beside.begin(), beside.end(),
                         [&](const Named &n) { return n.path == found.path; }))
            beside << found;
    }
    // What a folder named holds goes with it.
    for (int i = beside.size() - 1; i >= 0; --i)
        if (std::any_of(beside.begin(), beside.end(), [&](const Named &n) {
                return n.folder && n.path != beside[i].path && within(beside[i].path, n.path);
            }))
            beside.removeAt(i);
    QStringList lines, datas, copies;
    const QString specFolder = clean(QFileInfo(places.spec).absolutePath());
    for (const Named &n : beside) {
        if (lines.size() < shownMost) {
            const QString where = shown(n.place.file);
            const QString line = QString::number(n.place.line);
            lines << (n.working ? n.folder ? QCoreApplication::translate(
                                                 "marvane", "marvane: the executable will not "
                                                            "find the folder %1, named in %2 at "
                                                            "line %3 and found from the working "
                                                            "folder only")
                                           : QCoreApplication::translate(
                                                 "marvane", "marvane: the executable will not "
                                                            "find %1, named in %2 at line %3 "
                                                            "and found from the working folder "
                                                            "only")
                      : n.folder
                          ? QCoreApplication::translate("marvane",
                                                        "marvane: the executable will not find the "
                                                        "folder %1, named in %2 at line %3")
                          : QCoreApplication::translate("marvane",
                                                        "marvane: the executable will not find %1, "
                                                        "named in %2 at line %3"))
                         .arg(shown(n.path), where, line);
        }
        if (n.working) {
            copies << shown(n.path);
            continue;
        }
        const QString source =
            within(n.path, specFolder) ? QDir(specFolder).relativeFilePath(n.path) : n.path;
        datas << QLatin1Char('(') + pythonLiteral(source) + QLatin1String(", ") +
                     pythonLiteral(n.dest) + QLatin1Char(')');
    }
    if (beside.size() > shownMost)
        lines << moreLine(beside.size() - shownMost);
    const QString spec = shown(places.spec);
    if (!datas.isEmpty())
        lines << QCoreApplication::translate(
                     "marvane", "marvane: a one-file executable runs from a temporary folder and "
                                "carries only the files it is told of: add %1 to datas=[...] in "
                                "%2, then drop %2 onto the upper box to build from it")
                     .arg(datas.join(QLatin1String(", ")), spec);
    if (!copies.isEmpty())
        lines << QCoreApplication::translate(
                     "marvane", "marvane: what the script opens by a relative name is looked for "
                                "in the folder the executable starts in, its own when it is "
                                "started from the file manager: copy %1 into %2")
                     .arg(copies.join(QLatin1String(", ")), shown(places.dist));
    if (!windows)
        return lines.join(QLatin1Char('\n'));

    // Started from Explorer, a windowed executable's sys.stdin, sys.stdout and sys.stderr
    // are None.
    int console = 0;
    for (const SourcePlace &place : reads.console) {
        if (++console > shownMost)
            continue;
        const QString where = shown(place.file);
        const QString line = QString::number(place.line);
        if (place.text == QLatin1String("input()"))
            lines << QCoreApplication::translate(
                         "marvane", "marvane: started from Explorer, the executable will stop "
                                    "at input() in %1 at line %2: a windowed executable has no "
                                    "console, and input() fails with \"lost sys.stdin\"")
                         .arg(where, line);
        else
            lines << QCoreApplication::translate(
                         "marvane", "marvane: started from Explorer, the executable will stop "
                                    "at %1 in %2 at line %3: a windowed executable has no "
                                    "console, and %4 is None")
                         .arg(shownName(place.text), where, line,
                              place.text.section(QLatin1Char('.'), 0, 1));
    }
    if (console > shownMost)
        lines << moreLine(console - shownMost);
    if (console > 0)
        lines << QCoreApplication::translate("marvane",
                                             "marvane: to give it a console, set console=True "
                                             "in %1, then drop %1 onto the upper box to build "
                                             "from it")
                     .arg(spec);
    return lines.join(QLatin1Char('\n'));
}
