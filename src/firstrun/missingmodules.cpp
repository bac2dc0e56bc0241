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

QList<MissingModule> missingModules(const QString &list, const QStringList &scripts)
{
    QStringList folders;
    for (const QString &script : scripts)
        folders << QFileInfo(script).absolutePath();
    folders.removeDuplicates();
    // Longest first, so that a script whose path begins another's is not taken for it.
    QStringList paths = scripts;
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // A path may hold anything, a line break too: each stands in the list as a mark of
    // its own, a character for private use, unless the list holds one already.
    QString marked = list;
    QStringList marks;
    for (int i = 0; i < paths.size(); ++i)
        marks << QString(QChar(0xE000 + i));
    if (std::any_of(marks.begin(), marks.end(), [&](const QString &m) { return list.contains(m); }))
        marks = paths;
    else
        for (int i = 0; i < paths.size(); ++i)
            marked.replace(paths[i], marks[i]);

    const QString head = QStringLiteral("missing module named ");
    const QString by = QStringLiteral(" - imported by ");
    // The script's own top-level modules and packages: a line that names neither them
    // nor a script is none of the script's, and is passed over unread.
    QStringList ownNames;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo &entry :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.isDir() ? QFileInfo(entry.filePath() + QLatin1String("/__init__.py")).isFile()
                              : entry.suffix() == QLatin1String("py"))
                ownNames << entry.completeBaseName();
        }
    }
    QList<MissingModule> found;
    QHash<QString, QString> ownFiles;
    for (const QStringView line : QStringView(marked).split(QLatin1Char('\n'))) {
        const auto mentions = [&](const QString &name) { return line.contains(name); };
        if (!line.startsWith(head) || (std::none_of(marks.begin(), marks.end(), mentions) &&
                                       std::none_of(ownNames.begin(), ownNames.end(), mentions)))
            continue;
        const QString text = (line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line).toString();
        // A dotted name may come quoted. Anything else the line holds is no module's name.
        const int nameEnd = text.indexOf(by, head.size());
        if (nameEnd < 0)
            continue;
        QString name = text.mid(head.size(), nameEnd - head.size());
        if (name.size() > 2 && name.startsWith(QLatin1Char('\'')) &&
            name.endsWith(QLatin1Char('\'')))
            name = name.mid(1, name.size() - 2);
        if (!isModuleName(name))
            continue;
        QList<Importer> importers;
        if (!readImporters(text.mid(nameEnd + by.size()), marks, &importers))
            continue;
        MissingModule module{name, {}, false, QString()};
        QStringList startFiles, laterFiles, laterKinds;
        for (const Importer &importer : importers) {
            if (importer.kind.contains(QLatin1String("optional")))
                continue;
            const int script = marks.indexOf(importer.name);
            // The same modules import many: each is looked up once.
            auto own = ownFiles.find(importer.name);
            if (script < 0 && own == ownFiles.end())
                own = ownFiles.insert(importer.name, ownModuleFile(importer.name, folders));
            const QString file = script >= 0 ? paths[script] : own.value();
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
        if (module.files.isEmpty())
            continue;
        if (!module.atStart)
            module.kinds = laterKinds.join(QLatin1String("; "));
        found << module;
    }
    return found;
}
