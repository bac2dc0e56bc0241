#ifndef WINDOW_DESKTOPFOLDER_H
#define WINDOW_DESKTOPFOLDER_H

#include <QProcessEnvironment>
#include <QString>

// Where "输出到桌面" sends the executable: dist in the desktop folder that the platform
// names, else in Desktop under the profile (UserProfile, else the home folder).
QString desktopDistFolder(const QProcessEnvironment &environment);

#endif
