/*
 * Asks Windows for the user's display languages, as names such as "en-US", and keeps their order;
 * the list is empty when a call fails.
 */
#include "language/language.h"

#include <vector>

#include <windows.h>

QStringList preferredLanguages(const QProcessEnvironment &)
{
    return preferredLanguages();
}

QStringList preferredLanguages()
{
    // The display languages that the user chose, first the one Windows shows.
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::vector<wchar_t> names(size);
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
        return {};
    QStringList languages;
    // Each name ends with a null and an empty name ends the list, so the step is the length plus
    // one.
    for (const wchar_t *name = names.data(); *name; name += wcslen(name) + 1)
        languages << QString::fromWCharArray(name);
    return languages;
}
