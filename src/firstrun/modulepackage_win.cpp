#include "firstrun/modulepackage.h"

QString systemPackageCommand(const QString &)
{
    // Python's Windows installer brings its whole library.
    return QString();
}
