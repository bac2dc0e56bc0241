#include "window/desktopfolder.h"
#include "environments/account.h"

#include <QDir>
#include <QStandardPaths>

// Where the desktop is when the platform names none: Desktop in the profile.
static QString profileDesktop(const QProcessEnvironment &environment)
{
    QString profile = environment.value(QStringLiteral("UserProfile"));
    if (profile.isEmpty()) {
        const QStringList names = environment.keys();
        for (const QString &name : names) {
            if (name.compare(QLatin1String("UserProfile"), Qt::CaseInsensitive) == 0 &&
                !environment.value(name).isEmpty()) {
                profile = environment.value(name);
                break;
            }
        }
    }
    if (profile.isEmpty())
        profile = QDir::homePath();
    if (QDir(profile).isRoot()) {
        const QString account = accountHome();
        if (!account.isEmpty())
            profile = account;
    }
    return profile + QLatin1String("/Desktop");
}

QString desktopDistFolder(const QProcessEnvironment &environment)
{
    // The desktop the user sees: OneDrive or a policy may have moved it on Windows, and
    // xdg-user-dirs names it in the user's language on Linux. Without a home, Qt's
    // answer rests on nothing; a desktop that is the home itself means "none".
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || QDir(home).isRoot() || QDir(desktop) == QDir(home))
        return profileDesktop(environment) + QLatin1String("/dist");
    return QDir::fromNativeSeparators(desktop) + QLatin1String("/dist");
}
