#include "window/boxpaths.h"

#include <QRegularExpression>
#include <QUrl>

static QStringList splitUrls(const QString &line)
{
    // Two drops onto one box run together on one line. A path from a file
    // manager never holds "//", so each "file://" begins a URL of its own.
    static const QRegularExpression nextUrl(QStringLiteral("(?<=.)(?=file://)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return line.split(nextUrl);
}

QStringList boxPaths(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    QStringList paths;
    for (const QString &line : text.split(lineBreak)) {
        if (line.trimmed().isEmpty())
            continue;
        if (!line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            paths << line;
            continue;
        }
        for (const QString &url : splitUrls(line)) {
            const QString path = QUrl(url).toLocalFile();
            if (!path.isEmpty())
                paths << path;
        }
    }
    return paths;
}
