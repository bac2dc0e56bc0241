#include "firstrun/sourcereads.h"
#include "environments/smallfile.h"
#include "environments/trustedpath.h"
#include "run/runtool.h"
#include "sourcereads_py.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

static const int answerLimit = 1 << 24;

// A file that another user made is not read: the tool's table and the sources come from
// folders that others may share.
static bool readOwnFile(const QString &path, qint64 limit, QByteArray *bytes)
{
    if (judgePath(path).verdict != TrustedPath::Trusted)
        return false;
    const SmallFile file = readSmallFile(path, limit);
    *bytes = file.bytes;
    return file.state == SmallFile::Read;
}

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

// The helper's fields up to the next empty one, once they have come, or false.
static bool fields(QProcess &helper, const QDeadlineTimer &deadline, QByteArray *buffer,
                   QList<QByteArray> *out)
{
    int end;
    while ((end = buffer->startsWith('\0') ? 0 : buffer->indexOf(QByteArray("\0\0", 2))) < 0) {
        if (buffer->size() > answerLimit || deadline.hasExpired() ||
            !helper.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        *buffer += helper.readAllStandardOutput();
    }
    *out = end ? buffer->left(end).split('\0') : QList<QByteArray>();
    buffer->remove(0, end ? end + 2 : 1);
    return true;
}

// Each place its six fields: module, line, path or use, destination, datas, kind.
static bool places(QProcess &helper, const QDeadlineTimer &deadline, QByteArray *buffer,
                   const QStringList &modules, QList<SourcePlace> *out)
{
    QList<QByteArray> found;
    if (!fields(helper, deadline, buffer, &found) || found.size() % 6)
        return false;
    for (int i = 0; i < found.size(); i += 6) {
        const QString module = modules.value(found[i].toInt());
        if (module.isEmpty())
            return false;
        *out << SourcePlace{module,
                            found[i + 1].toInt(),
                            nameOf(found[i + 2]),
                            nameOf(found[i + 3]),
                            nameOf(found[i + 4]),
                            found[i + 5].toInt()};
    }
    return true;
}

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
    // Whether the executable has a console, as its own table says.
    QByteArray executable;
    readOwnFile(QDir(build).filePath(QStringLiteral("EXE-00.toc")), 1 << 20, &executable);
    helper.write(request + frame(bytesOf(spec)) + frame(bytesOf(working)) + frame(table) +
                 frame(executable));
    QByteArray buffer;
    QList<QByteArray> modules;
    bool ok = fields(helper, deadline, &buffer, &modules);
    for (const QByteArray &module : modules)
        reads.modules << nameOf(module);
    if (ok && !reads.modules.isEmpty()) {
        // Each module's source, or nothing when it is not the user's or the system's, or
        // once 32 MiB of them have been read.
        QByteArray sources;
        for (const QString &module : reads.modules) {
            QByteArray source;
            if (sources.size() > (32 << 20) || !readOwnFile(module, 1 << 20, &source))
                source.clear();
            sources += frame(source);
        }
        helper.write(sources);
        helper.closeWriteChannel();
        ok = places(helper, deadline, &buffer, reads.modules, &reads.beside) &&
             places(helper, deadline, &buffer, reads.modules, &reads.console);
    }
    if (!ok)
        reads = SourceReads();
    if (helper.state() != QProcess::NotRunning && !deadline.hasExpired())
        waitForEnd(helper, int(qMax<qint64>(1, deadline.remainingTime())));
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        waitForEnd(helper, 5000);
    }
    return reads;
}
