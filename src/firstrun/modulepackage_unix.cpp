/*
 * Looks the module up in a fixed table of apt packages, but only where /etc/debian_version is a
 * file; on other systems the result is empty for every module.
 */
#include "firstrun/modulepackage.h"

#include <QFileInfo>

QString systemPackageCommand(const QString &module)
{
    // Debian's Python, and so the environments made from it, come without these.
    static const struct
    {
        const char *module;
        const char *package;
    } split[] = {{"tkinter", "python3-tk"},
                 {"_tkinter", "python3-tk"},
                 {"distutils", "python3-distutils"},
                 {"lib2to3", "python3-lib2to3"}};
    if (!QFileInfo(QStringLiteral("/etc/debian_version")).isFile())
        return QString();
    // The whole name must match: "tkinter" gives "apt install python3-tk", while "tkinter.ttk"
    // gives an empty string.
    for (const auto &entry : split)
        if (module == QLatin1String(entry.module))
            return QLatin1String("apt install ") + QLatin1String(entry.package);
    return QString();
}
