#include "firstrun/sourcereads.h"
#include "run/runtool.h"
#include "sourcereads_py.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
    QByteArray take()
    {
        bool number = false;
        const int size = ok && ready(-1) ? helper.readLine(16).trimmed().toInt(&number) : -1;
        ok = number && size >= 0 && size <= answerLimit && ready(size);
        return ok ? helper.read(size) : QByteArray();
    }
    int number()
    {
        bool isNumber = false;
        const int value = take().toInt(&isNumber);
        ok = ok && isNumber && value >= 0;
        return ok ? value : 0;
    }
    QString name() { return nameOf(take()); }
    QList<SourcePlace> places(const QStringList &modules)
    {
        QList<SourcePlace> list;
        for (int count = number(), i = 0; ok && i < count; ++i) {
            const int module = number();
            SourcePlace place{modules.value(module), number(), name()};
            place.dest = name();
            place.datas = name();
            place.kind = number();
            if (ok && module < modules.size())
                list << place;
        }
        return list;
    }
    bool ok = true;

private:
    // A line has come (size -1), or `size` bytes.
    bool ready(int size)
    {
        while (size < 0 ? !helper.canReadLine() : helper.bytesAvailable() < size) {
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

SourceReads readSources(const QString &python, const QString &build, const QStringList &outside,
                        const QString &spec, const QString &working, int limitMs)
{
    SourceReads reads;
    QByteArray table;
    if (python.isEmpty() ||
        !readOwnFile(QDir(build).filePath(QStringLiteral("Analysis-00.toc")), 16 << 20, &table))
        return reads;
    const QDeadlineTimer deadline(limitMs);
    QProcess helper;
    helper.setProgram(python);
    // It comes deflated, first on its input.
    helper.setArguments({QStringLiteral("-I"), QStringLiteral("-S"), QStringLiteral("-c"),
                         QStringLiteral("import sys,zlib;i=sys.stdin.buffer;"
                                        "exec(zlib.decompress(i.read(int(i.readline())),-15))")});
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start();
    QByteArray request =
        frame(QByteArray::fromRawData(sourceReadsScript, sizeof sourceReadsScript));
    QStringList skipped = outside;
    skipped.removeAll(QString());
    request += frame(skipped.size());
    for (const QString &folder : skipped)
        request += frame(bytesOf(QDir::cleanPath(folder)));
    helper.write(request + frame(bytesOf(spec)) + frame(bytesOf(working)) + frame(table));
    Answers answers(helper, deadline);
    for (int count = answers.number(), i = 0; answers.ok && i < count; ++i)
        reads.modules << answers.name();
    if (answers.ok && !reads.modules.isEmpty()) {
        // Each module's source, or nothing when it is not the user's or the system's.
        QByteArray sources;
        for (const QString &module : reads.modules) {
            QByteArray source;
            if (!readOwnFile(module, 1 << 20, &source))
                source.clear();
            sources += frame(source);
        }
        helper.write(sources);
        helper.closeWriteChannel();
        reads.beside = answers.places(reads.modules);
        reads.console = answers.places(reads.modules);
    }
    if (!answers.ok)
        reads = SourceReads();
    if (helper.state() != QProcess::NotRunning && !deadline.hasExpired())
        waitForEnd(helper, int(qMax<qint64>(1, deadline.remainingTime())));
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        waitForEnd(helper, 5000);
    }
    return reads;
}
