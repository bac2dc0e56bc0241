#include "firstrun/sourcereads.h"
#include "run/runtool.h"
#include "sourcereads_py.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

static const qint64 answerLimit = 4 << 20;

static QByteArray frame(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size()) + '\n' + bytes;
}

// The helper's next line, as JSON, once it has come.
static QJsonObject answer(QProcess &helper, const QDeadlineTimer &deadline)
{
    while (!helper.canReadLine()) {
        if (helper.bytesAvailable() > answerLimit || deadline.hasExpired() ||
            !helper.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return QJsonObject();
    }
    return QJsonDocument::fromJson(helper.readLine(answerLimit)).object();
}

static QList<SourcePlace> places(const QJsonArray &found, const QList<OwnModule> &modules)
{
    QList<SourcePlace> list;
    for (const QJsonValue &value : found) {
        const QJsonArray place = value.toArray();
        const int module = place.at(0).toInt(-1);
        if (module < 0 || module >= modules.size() || !place.at(2).isString())
            continue;
        list << SourcePlace{modules[module].file, place.at(1).toInt(), place.at(2).toString()};
    }
    return list;
}

static QJsonArray names(const QString &folder)
{
    QJsonArray list;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot))
        list << name;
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
    QJsonArray skipped;
    for (const QString &folder : outside)
        if (!folder.isEmpty())
            skipped << QDir::fromNativeSeparators(QDir::cleanPath(folder));
    helper.write(
        frame(QJsonDocument(QJsonObject{{"outside", skipped}}).toJson(QJsonDocument::Compact)));
    helper.write(frame(table));
    const QJsonObject taken = answer(helper, deadline);
    for (const QJsonValue &value : taken.value(QLatin1String("modules")).toArray()) {
        const QJsonArray module = value.toArray();
        reads.modules << OwnModule{module.at(0).toString(), module.at(1).toString()};
    }
    for (const QJsonValue &value : taken.value(QLatin1String("datas")).toArray())
        reads.datas << value.toString();
    if (reads.modules.isEmpty()) {
        finish();
        return reads;
    }
    // Each folder's names once, then each module's source, or nothing when it is not the
    // user's or the system's.
    QHash<QString, int> folderIndex;
    QJsonArray folders, of;
    for (const OwnModule &module : reads.modules) {
        const QString folder = QFileInfo(module.file).absolutePath();
        auto found = folderIndex.constFind(folder);
        if (found == folderIndex.constEnd()) {
            found = folderIndex.insert(folder, folders.size());
            folders << names(folder);
        }
        of << *found;
    }
    helper.write(frame(
        QJsonDocument(QJsonObject{{"folders", folders}, {"working", names(working)}, {"of", of}})
            .toJson(QJsonDocument::Compact)));
    for (const OwnModule &module : reads.modules) {
        QByteArray source;
        if (!readOwnFile(module.file, 1 << 20, &source))
            source.clear();
        helper.write(frame(source));
    }
    helper.closeWriteChannel();
    const QJsonObject found = answer(helper, deadline);
    reads.strings = places(found.value(QLatin1String("strings")).toArray(), reads.modules);
    reads.console = places(found.value(QLatin1String("console")).toArray(), reads.modules);
    if (helper.state() != QProcess::NotRunning && !deadline.hasExpired())
        waitForEnd(helper, int(qMax<qint64>(1, deadline.remainingTime())));
    finish();
    return reads;
}
