/*
 * Settles on one locale from the environment, tests whether the C library can open it, and only
 * then lets the list in LANGUAGE replace it. The result is never empty, as "C" stands in when
 * nothing usable is set.
 */
#include "language/language.h"

#include <clocale>

QStringList preferredLanguages(const QProcessEnvironment &environment)
{
    QString locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QLatin1String(name));
        if (!locale.isEmpty())
            break;
    }
    // As gettext: a locale that the system lacks is C, and C ignores LANGUAGE (C.UTF-8
    // does not).
    if (!locale.isEmpty()) {
        // Opening the locale tests it without changing the one that the process runs in.
        const locale_t installed = newlocale(LC_MESSAGES_MASK, locale.toLocal8Bit().constData(),
                                             static_cast<locale_t>(nullptr));
        if (installed)
            freelocale(installed);
        else
            locale.clear();
    }
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {QStringLiteral("C")};
    const QStringList languages =
        environment.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return languages.isEmpty() ? QStringList(locale) : languages;
}
