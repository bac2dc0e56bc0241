/*
 * Turns an ordered list of language tags into at most one translation and puts it in force.
 * translationFor judges the tags by their parts alone, and installTranslation loads the resource
 * of that name into a single translator, which later calls use again.
 */
#include "language/language.h"

#include <QCoreApplication>
#include <QTranslator>

QString translationFor(const QStringList &languages)
{
    for (const QString &language : languages) {
        // "zh_CN.UTF-8@modifier", "zh-Hans-CN": the parts, without codeset or modifier.
        QString tag = language.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        const QStringList parts =
            tag.replace(QLatin1Char('-'), QLatin1Char('_')).toLower().split(QLatin1Char('_'));
        const QString &base = parts.first();
        if (base == QLatin1String("en") || base == QLatin1String("c") ||
            base == QLatin1String("posix"))
            return QString();
        if (base != QLatin1String("zh"))
            continue;
        const bool traditional =
            parts.contains(QLatin1String("hant")) || parts.contains(QLatin1String("tw")) ||
            parts.contains(QLatin1String("hk")) || parts.contains(QLatin1String("mo"));
        // A Traditional tag passes the choice on: {"zh_TW", "zh_CN"} gives "zh_CN", but {"zh_TW",
        // "en"} ends at English.
        if (!traditional)
            return QStringLiteral("zh_CN");
    }
    return QString();
}

bool installTranslation(const QStringList &languages)
{
    // Static because the application keeps only a pointer to it.
    static QTranslator translator;
    // Removed before the choice, so that a change to English drops the earlier translation too.
    QCoreApplication::removeTranslator(&translator);
    const QString translation = translationFor(languages);
    if (translation.isEmpty())
        return false;
    Q_INIT_RESOURCE(translations);
    return translator.load(QLatin1String(":/translations/marvane_") + translation) &&
           QCoreApplication::installTranslator(&translator);
}
