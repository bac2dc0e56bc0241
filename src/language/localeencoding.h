#ifndef LOCALEENCODING_H
#define LOCALEENCODING_H

#include <QByteArray>
#include <QString>

// Linux: a line as the terminal's locale encodes text (its LC_CTYPE, which must have been
// set with setlocale): UTF-8 in a UTF-8 locale, GB18030 in zh_CN.GB18030. The C locale's
// ASCII gets UTF-8, which terminals show, rather than question marks.
QByteArray localeEncoded(const QString &text);

#endif
