#include "language/localeencoding.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

void useUtf8ForTheCLocale()
{
    const char *all = std::getenv("LC_ALL");
    if (all && *all)
        return;
    const char *current = std::setlocale(LC_CTYPE, "");
    if (!current || (std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0))
        return;
    // Without C.UTF-8 on the system, Qt's own words say what happens.
    if (std::setlocale(LC_CTYPE, "C.UTF-8"))
        setenv("LC_CTYPE", "C.UTF-8", 1);
}

QByteArray localeEncoded(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray codeset = nl_langinfo(CODESET);
    if (codeset.isEmpty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968")
        return utf8;
    // What the encoding cannot hold becomes its nearest, or a question mark.
    const iconv_t converter = iconv_open((codeset + "//TRANSLIT").constData(), "UTF-8");
    if (converter == iconv_t(-1))
        return utf8;
    QByteArray out(utf8.size() * 2 + 16, '\0');
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    size_t done = 0;
    while (inLeft > 0) {
        char *to = out.data() + done;
        size_t outLeft = size_t(out.size()) - done;
        const size_t result = iconv(converter, &in, &inLeft, &to, &outLeft);
        done = size_t(out.size()) - outLeft;
        if (result != size_t(-1))
            break;
        const int error = errno;
        if (done == size_t(out.size()) || error == E2BIG)
            out.resize(out.size() * 2);
        if (error != E2BIG) {
            // Not UTF-8 after all (a file name's stray byte): it goes as it is.
            out[int(done++)] = *in++;
            --inLeft;
        }
    }
    iconv_close(converter);
    out.resize(int(done));
    return out;
}
