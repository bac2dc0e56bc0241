#include "firstrun/sourcereads.h"
#include "run/runtool.h"
#include "sourcereads_py.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>

static const int answerLimit = 1 << 24;

// Names as the helper's Python holds them: on Linux the file system's bytes.
static QByteArray bytesOf(const QString &name)
{
#ifdef Q_OS_WIN
    return name.toUtf8();
#else
    return QFile::encodeName(name);
#endif
}

static QString nameOf(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

static QByteArray frame(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size()) + '\n' + bytes;
}

static QByteArray frame(int number)
{
    return frame(QByteArray::number(number));
}

namespace {
// The helper's answers, a frame at a time, while the deadline allows.
class Answers
{
public:
    Answers(QProcess &helper, const QDeadlineTimer &deadline) : helper(helper), deadline(deadline)
    {
    }
    bool take(QByteArray *bytes)
    {
        if (!ok || !wait([&] { return helper.canReadLine(); }))
            return ok = false;
        bool number = false;
        const int size = helper.readLine(16).trimmed().toInt(&number);
        if (!number || size < 0 || size > answerLimit ||
            !wait([&] { return helper.bytesAvailable() >= size; }))
            return ok = false;
        *bytes = helper.read(size);
        return true;
    }
    int number()
    {
        QByteArray bytes;
        bool isNumber = false;
        const int value = take(&bytes) ? bytes.toInt(&isNumber) : 0;
        ok = ok && isNumber && value >= 0;
        return ok ? value : 0;
    }
    QString name()
    {
        QByteArray bytes;
        return take(&bytes) ? nameOf(bytes) : QString();
    }
    QList<SourcePlace> places(const QList<OwnModule> &modules)
    {
        QList<SourcePlace> list;
        for (int count = number(), i = 0; ok && i < count; ++i) {
            const int module = number();
            const int line = number();
            QByteArray text;
            if (take(&text) && module < modules.size())
                list << SourcePlace{modules[module].file, line, QString::fromUtf8(text)};
        }
        return list;
    }
    bool ok = true;

private:
    template <typename Ready> bool wait(Ready ready)
    {
        while (!ready()) {
            if (deadline.hasExpired() ||
                !helper.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
        }
        return true;
    }
    QProcess &helper;
    const QDeadlineTimer &deadline;
};
} // namespace

static QByteArray names(const QString &folder)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    QByteArray list = frame(entries.size());
    for (const QString &name : entries)
        list += frame(bytesOf(name));
    return list;
}

SourceReads readSources(const QString &python, const QString &build, const QStringList &outside,
                        const QString &working, int limitMs)
{
    SourceReads reads;
    QByteArray table;
    if (python.isEmpty() ||
        !readOwnFile(QDir(build).filePath(QStringLiteral("Analysis-00.toc")), 16 << 20, &table))
        return reads;
    const QDeadlineTimer deadline(limitMs);
    QProcess helper;
    helper.setProgram(python);
    helper.setArguments({QStringLiteral("-I"), QStringLiteral("-S"), QStringLiteral("-c"),
                         QString::fromUtf8(sourceReadsScript)});
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start();
    const auto finish = [&] {
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            waitForEnd(helper, 5000);
        }
    };
    if (!helper.waitForStarted(int(qMax<qint64>(1, deadline.remainingTime())))) {
        finish();
        return reads;
    }
    QStringList skipped;
    for (const QString &folder : outside)
        if (!folder.isEmpty())
            skipped << QDir::fromNativeSeparators(QDir::cleanPath(folder));
    QByteArray request = frame(skipped.size());
    for (const QString &folder : skipped)
        request += frame(bytesOf(folder));
    helper.write(request + frame(table));
    Answers answers(helper, deadline);
    for (int count = answers.number(), i = 0; answers.ok && i < count; ++i) {
        const QString file = answers.name();
        const QString root = answers.name();
        reads.modules << OwnModule{file, root};
    }
    for (int count = answers.number(), i = 0; answers.ok && i < count; ++i)
        reads.datas << answers.name();
    if (!answers.ok || reads.modules.isEmpty()) {
        reads = SourceReads();
        finish();
        return reads;
    }
    // Each folder's names once, then each module's source, or nothing when it is not the
    // user's or the system's.
    QHash<QString, int> folderIndex;
    QByteArray folders;
    QList<int> of;
    for (const OwnModule &module : reads.modules) {
        const QString folder = QFileInfo(module.file).absolutePath();
        auto found = folderIndex.constFind(folder);
        if (found == folderIndex.constEnd()) {
            found = folderIndex.insert(folder, folderIndex.size());
            folders += names(folder);
        }
        of << *found;
    }
    helper.write(frame(folderIndex.size()) + folders + names(working));
    for (int i = 0; i < reads.modules.size(); ++i) {
        QByteArray source;
        if (!readOwnFile(reads.modules[i].file, 1 << 20, &source))
            source.clear();
        helper.write(frame(of[i]) + frame(source));
    }
    helper.closeWriteChannel();
    reads.strings = answers.places(reads.modules);
    reads.console = answers.places(reads.modules);
    if (!answers.ok) {
        reads.strings.clear();
        reads.console.clear();
    }
    if (helper.state() != QProcess::NotRunning && !deadline.hasExpired())
        waitForEnd(helper, int(qMax<qint64>(1, deadline.remainingTime())));
    finish();
    return reads;
}
