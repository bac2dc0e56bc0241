/*
 * Turns folders and names into the exact text from which the lookups build their paths. The
 * functions work on strings, except that realFolder asks the disk and expandHome takes the home
 * folder from the platform's userHome. Callers chain them: a folder goes through realFolder before
 * hashed, and a name is normalized or replaced before it is cut.
 */
#include "environments/environmentpaths.h"

#include <QDir>
#include <QFileInfo>

QString expandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return userHome();
    if (path.startsWith(QLatin1String("~/")) || path.startsWith(QLatin1String("~\\")))
        return userHome() + path.mid(1);
    return path;
}

QString joined(const QString &folder, const QString &name)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder) + QLatin1Char('/') + name);
}

QString realFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

QString firstCodePoints(const QString &value, int count)
{
    const auto points = value.toUcs4();
    // A character outside the basic plane takes two QChars, so cutting `value` itself could split
    // one in half.
    return points.size() <= count
               ? value
               : QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), count);
}

QString replaced(QString value, QLatin1String characters)
{
    for (QChar &c : value)
        if (QString(characters).contains(c))
            c = QLatin1Char('_');
    return value;
}

QByteArray hashed(const QString &value, int bytes, int characters,
                  QCryptographicHash::Algorithm digest)
{
    // Base64 makes 4 characters of 3 bytes: 6 bytes give exactly 8, while 32 give 44, cut here to
    // `characters`.
    return QCryptographicHash::hash(value.toUtf8(), digest)
        .left(bytes)
        .toBase64(QByteArray::Base64UrlEncoding)
        .left(characters);
}

QString normalizedName(const QString &name)
{
    QString result;
    for (const QChar c : name) {
        const bool separator =
            c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        // "Foo._-Bar" becomes "foo-bar"; a separator at either end stays, as one hyphen.
        if (!separator)
            result += c;
        else if (!result.endsWith(QLatin1Char('-')))
            result += QLatin1Char('-');
    }
    return result.toLower();
}

bool isAbsolutePath(const QString &path)
{
    return QDir::isAbsolutePath(QDir::fromNativeSeparators(path));
}
