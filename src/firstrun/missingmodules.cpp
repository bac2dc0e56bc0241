#include "firstrun/missingmodules.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

// The tool's words for how a module is imported, as it writes them.
static const char *const importKinds[] = {
    "top-level", "conditional",           "delayed",           "delayed, conditional",
    "optional",  "conditional, optional", "delayed, optional", "delayed, conditional, optional"};

// Where `text` at `at` holds " (kind)" ending the entry (", " or the line's end): the
// kind, or empty.
static QString kindAt(const QString &text, int at)
{
    static const QStringList endings = [] {
        QStringList list;
        for (const char *kind : importKinds)
            list << QLatin1String(" (") + QLatin1String(kind) + QLatin1Char(')');
        return list;
    }();
    const QStringView rest = QStringView(text).mid(at);
    if (!rest.startsWith(QLatin1String(" (")))
        return QString();
    for (const QString &ending : endings) {
        if (rest.startsWith(ending)) {
            const QStringView after = rest.mid(ending.size());
            if (after.isEmpty() || after.startsWith(QLatin1String(", ")))
                return ending.mid(2, ending.size() - 3);
        }
    }
    return QString();
}

namespace {
struct Importer
{
    QString name;
    QString kind;
};
} // namespace

// "A (kinds), B (kinds)": a script is recognised by its path, whatever that holds; any
// other name ends where its kind does.
static bool readImporters(const QString &text, const QStringList &scripts, QList<Importer> *out)
{
    int at = 0;
    while (at < text.size()) {
        Importer importer;
        for (const QString &script : scripts) {
            if (QStringView(text).mid(at).startsWith(script)) {
                importer.kind = kindAt(text, at + script.size());
                if (!importer.kind.isEmpty()) {
                    importer.name = script;
                    break;
                }
            }
        }
        if (importer.name.isEmpty()) {
            int end = at;
            while ((end = text.indexOf(QLatin1String(" ("), end)) >= 0) {
                importer.kind = kindAt(text, end);
                if (!importer.kind.isEmpty())
                    break;
                ++end;
            }
            if (end < 0)
                return false;
            importer.name = text.mid(at, end - at);
        }
        *out << importer;
        at += importer.name.size() + importer.kind.size() + 3;
        if (at < text.size())
            at += 2;
    }
    return true;
}

// Python's identifiers: a letter or underscore, then letters, digits, underscores and
// combining marks, by Unicode's categories as Python reads them.
static bool isIdentifierStart(uint c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_Letter:
        return true;
    default:
        return c == '_';
    }
}

static bool isIdentifierPart(uint c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return isIdentifierStart(c);
    }
}

bool isModuleName(const QString &name)
{
    // Each part is a file's or a folder's name, which file systems hold to 255 characters.
    const auto parts = QStringView(name).split(QLatin1Char('.'));
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > 255)
            return false;
        const auto characters = part.toUcs4();
        if (!isIdentifierStart(characters.first()))
            return false;
        if (!std::all_of(characters.begin() + 1, characters.end(), isIdentifierPart))
            return false;
    }
    return true;
}

// The file of the script's own module or package `name`, in one of `folders`, or empty.
static QString ownModuleFile(const QString &name, const QStringList &folders)
{
    if (!isModuleName(name))
        return QString();
    const QString relative = QString(name).replace(QLatin1Char('.'), QLatin1Char('/'));
    for (const QString &folder : folders) {
        const QString base = QDir(folder).filePath(relative);
        for (const QString &file :
             {base + QLatin1String(".py"), base + QLatin1String("/__init__.py")})
            if (QFileInfo(file).isFile())
                return QDir::toNativeSeparators(file);
    }
    return QString();
}

// A path may hold anything, a line break too: each of `paths` stands in the list as a
// mark of its own, a character for private use, unless the list holds one already.
static QStringList markPaths(const QString &list, const QStringList &paths, QString *marked)
{
    *marked = list;
    QStringList marks;
    for (int i = 0; i < paths.size(); ++i)
        marks << QString(QChar(0xE000 + i));
    if (std::any_of(marks.begin(), marks.end(), [&](const QString &m) { return list.contains(m); }))
        return paths;
    for (int i = 0; i < paths.size(); ++i)
        marked->replace(paths[i], marks[i]);
    return marks;
}

// The script's own top-level modules and packages.
static QStringList ownTopLevelNames(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo &entry :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.isDir() ? QFileInfo(entry.filePath() + QLatin1String("/__init__.py")).isFile()
                              : entry.suffix() == QLatin1String("py"))
                names << entry.completeBaseName();
        }
    }
    return names;
}

namespace {
// How the tool's lines of a module not found begin, and what comes before the importers.
struct ListWords
{
    const QString head = QStringLiteral("missing module named ");
    const QString by = QStringLiteral(" - imported by ");
};
} // namespace

// Whether `line` tells of a missing module and names a script (by its mark) or one of the
// script's own modules: any other line is none of the script's, and is passed over unread.
static bool isScriptsLine(QStringView line, const ListWords &words, const QStringList &marks,
                          const QStringList &ownNames)
{
    const auto mentions = [&](const QString &word) { return line.contains(word); };
    return line.startsWith(words.head) && (std::any_of(marks.begin(), marks.end(), mentions) ||
                                           std::any_of(ownNames.begin(), ownNames.end(), mentions));
}

// "missing module named NAME - imported by A (kinds), B (kinds)": the module's name and
// its importers, or false.
static bool readMissingLine(QStringView line, const ListWords &words, const QStringList &marks,
                            QString *name, QList<Importer> *importers)
{
    const QString text = (line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line).toString();
    // A dotted name may come quoted. Anything else the line holds is no module's name.
    const int nameEnd = text.indexOf(words.by, words.head.size());
    if (nameEnd < 0)
        return false;
    *name = text.mid(words.head.size(), nameEnd - words.head.size());
    if (name->size() > 2 && name->startsWith(QLatin1Char('\'')) &&
        name->endsWith(QLatin1Char('\'')))
        *name = name->mid(1, name->size() - 2);
    return isModuleName(*name) &&
           readImporters(text.mid(nameEnd + words.by.size()), marks, importers);
}

namespace {
// Where the list's names lead: the scripts by their marks, and the script's own modules
// by their files, each looked up once, since the same modules import many.
struct ScriptFiles
{
    QStringList marks;
    QStringList paths;
    QStringList folders;
    QHash<QString, QString> ownFiles;

    QString fileOf(const QString &importer)
    {
        const int script = marks.indexOf(importer);
        if (script >= 0)
            return paths[script];
        auto own = ownFiles.find(importer);
        if (own == ownFiles.end())
            own = ownFiles.insert(importer, ownModuleFile(importer, folders));
        return own.value();
    }
};
} // namespace

// The script's files that import `module`: those that import it at the start, else the
// others, with how they do; false when none of its importers is the script's.
static bool placeImporters(MissingModule &module, const QList<Importer> &importers,
                           ScriptFiles &scriptFiles)
{
    QStringList startFiles, laterFiles, laterKinds;
    for (const Importer &importer : importers) {
        if (importer.kind.contains(QLatin1String("optional")))
            continue;
        const QString file = scriptFiles.fileOf(importer.name);
        if (file.isEmpty())
            continue;
        const bool atStart = importer.kind == QLatin1String("top-level");
        QStringList &files = atStart ? startFiles : laterFiles;
        if (!files.contains(file))
            files << file;
        if (!atStart && !laterKinds.contains(importer.kind))
            laterKinds << importer.kind;
    }
    module.atStart = !startFiles.isEmpty();
    module.files = module.atStart ? startFiles : laterFiles;
    if (!module.atStart)
        module.kinds = laterKinds.join(QLatin1String("; "));
    return !module.files.isEmpty();
}

QList<MissingModule> missingModules(const QString &list, const QStringList &scripts)
{
    ScriptFiles scriptFiles;
    for (const QString &script : scripts)
        scriptFiles.folders << QFileInfo(script).absolutePath();
    scriptFiles.folders.removeDuplicates();
    // Longest first, so that a script whose path begins another's is not taken for it.
    scriptFiles.paths = scripts;
    std::sort(scriptFiles.paths.begin(), scriptFiles.paths.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString marked;
    scriptFiles.marks = markPaths(list, scriptFiles.paths, &marked);
    const QStringList ownNames = ownTopLevelNames(scriptFiles.folders);
    const ListWords words;
    QList<MissingModule> found;
    for (const QStringView line : QStringView(marked).split(QLatin1Char('\n'))) {
        if (!isScriptsLine(line, words, scriptFiles.marks, ownNames))
            continue;
        QString name;
        QList<Importer> importers;
        if (!readMissingLine(line, words, scriptFiles.marks, &name, &importers))
            continue;
        MissingModule module{name, {}, false, QString()};
        if (placeImporters(module, importers, scriptFiles))
            found << module;
    }
    return found;
}
