#ifndef LANGUAGE_LANGUAGE_H
#define LANGUAGE_LANGUAGE_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Marvane's own lines (not the window's, which are Chinese everywhere) are written in
// English and translated by Qt's translation files, built into the program.

// The languages that the user asked for, the most wanted first, as language tags
// ("zh_CN", "zh-Hans-CN", "en"). Linux: the locale, in gettext's order (LANGUAGE, unless
// the locale is C; then LC_ALL, LC_MESSAGES, LANG), read from the program's environment
// or from `environment`, a locale that is not installed counting as C. Windows: the
// user's display languages.
QStringList preferredLanguages();
QStringList preferredLanguages(const QProcessEnvironment &environment);

// The translation that `languages` ask for, the first that has one: "zh_CN", Simplified
// Chinese (zh, zh_CN, zh_SG, zh-Hans), or empty for English, which is also what a
// language without a translation gets. Traditional Chinese has none.
QString translationFor(const QStringList &languages);

// Puts that translation in force for the program's lines, in place of one before;
// QCoreApplication must exist.
// True when one is in force.
bool installTranslation(const QStringList &languages = preferredLanguages());

#endif
