// toml++ reads a file's floating-point numbers with std::from_chars, whose code in GCC
// 14's libstdc++ takes 34 KB of marvane.exe's size limit (GCC 12's: 21 KB). Its one call
// is linked here instead (--wrap), to Qt's reader of the C locale's numbers, the
// double-conversion that Qt links anyway: the same correctly rounded double for the
// digits, exponent and point that toml++ has already checked, and out of range where
// they lie beyond a double.
#include <QByteArray>

#include <charconv>
#include <system_error>

extern "C" std::from_chars_result __wrap__ZSt10from_charsPKcS0_RdSt12chars_format(const char *first,
                                                                                  const char *last,
                                                                                  double &value,
                                                                                  std::chars_format)
{
    bool ok = false;
    const double read = QByteArray::fromRawData(first, int(last - first)).toDouble(&ok);
    if (!ok)
        return {first, std::errc::result_out_of_range};
    value = read;
    return {last, std::errc{}};
}
