#ifndef ENVIRONMENTS_ENVIRONMENTPATHS_H
#define ENVIRONMENTS_ENVIRONMENTPATHS_H

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// Paths and names as the managers compute them, in Python.

// ~ and ~/... as Python's expanduser reads them.
QString expandHome(const QString &path);
// `name` inside `folder`, cleaned, with forward slashes.
QString joined(const QString &folder, const QString &name);
// The folder with its links resolved, as the managers see the folder they run in; by
// its text where it does not exist.
QString realFolder(const QString &folder);
// The first `count` characters as Python counts them: by code point.
QString firstCodePoints(const QString &value, int count);
// Each of `characters` in `value` replaced by _.
QString replaced(QString value, QLatin1String characters);
// urlsafe_b64encode(sha256(text)) (or another digest), cut as each manager cuts it.
QByteArray hashed(const QString &value, int bytes, int characters,
                  QCryptographicHash::Algorithm digest = QCryptographicHash::Sha256);
// PEP 503: runs of -, _ and . become one -, in lower case.
QString normalizedName(const QString &name);
bool isAbsolutePath(const QString &path);

// Each platform's file provides these: the managers' default folders, as the managers
// (through platformdirs) name them.
QString poetryConfigFolder(); // without POETRY_CONFIG_DIR
QString poetryCacheFolder();  // without POETRY_CACHE_DIR and cache-dir
QString pipenvHomeFolder();   // without WORKON_HOME
QString hatchDataFolder();    // without HATCH_DATA_DIR
QString pdmConfigFolder();    // without PDM_CONFIG_FILE
QString pdmDataFolder();      // venv.location's default is its venvs
// The home folder as Python's expanduser reads it: HOME, or USERPROFILE on Windows.
QString userHome();
// A path as Python's os.path.normcase gives it (Poetry's name hash).
QString normalCase(const QString &path);
// A path as Hatch hashes it for its project id.
QString hatchIdText(const QString &path);

#endif
