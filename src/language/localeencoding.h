#ifndef LANGUAGE_LOCALEENCODING_H
#define LANGUAGE_LOCALEENCODING_H

#include <QByteArray>
#include <QString>

// Linux: a line as the terminal's locale encodes text (its LC_CTYPE, which must have been
// set with setlocale): UTF-8 in a UTF-8 locale, GB18030 in zh_CN.GB18030. The C locale's
// ASCII gets UTF-8, which terminals show, rather than question marks.
QByteArray localeEncoded(const QString &text);

// Linux: the C locale (no LANG, as a minimal install's shell and some services have it)
// becomes C.UTF-8 for text, for us and what we start, as Python does at its start. Qt
// needs UTF-8 and would switch on its own, but say so in four lines in every terminal
// window a run opens. An LC_ALL that the user set stays.
void useUtf8ForTheCLocale();

#endif
