#include "language/language.h"

#include <clocale>

// `variable` gives the value of the variable it is named.
template <typename Variable> static QStringList languagesOf(const Variable &variable)
{
    QString locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(name);
        if (!locale.isEmpty())
            break;
    }
    // As gettext: a locale that the system lacks is C, and C ignores LANGUAGE (C.UTF-8
    // does not).
    if (!locale.isEmpty()) {
        const locale_t installed = newlocale(LC_MESSAGES_MASK, locale.toLocal8Bit().constData(),
                                             static_cast<locale_t>(nullptr));
        if (installed)
            freelocale(installed);
        else
            locale.clear();
    }
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {QStringLiteral("C")};
    const QStringList languages = variable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return languages.isEmpty() ? QStringList(locale) : languages;
}

// Read as each is needed: a copy of the whole environment would bring in QProcess's
// code at every start.
QStringList preferredLanguages()
{
    return languagesOf([](const char *name) { return qEnvironmentVariable(name); });
}

QStringList preferredLanguages(const QProcessEnvironment &environment)
{
    return languagesOf(
        [&environment](const char *name) { return environment.value(QLatin1String(name)); });
}
