/*
 * Lists the paths where the tool may lie, without testing that it is there. registeredPythons
 * walks the registry's company and tag keys and sorts what it finds, and toolFallbacks turns each
 * Python into its own Scripts folder and its user's, with the profile's folder last. The order
 * counts, because findTool takes the first path that is an executable file. A value missing from
 * the registry or the environment drops a candidate and does not end the search.
 */
#include "lookup/findtool.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVersionNumber>

#include <algorithm>

#include <windows.h>

QString toolInstallCommand()
{
    return QStringLiteral("py -m pip install pyinstaller");
}

// A null `value` reads the key's default value. A value that is missing, or that outgrows the
// buffer between the two calls, gives an empty string.
static QString registryString(HKEY key, const wchar_t *subKey, const wchar_t *value)
{
    DWORD size = 0;
    const DWORD types = RRF_RT_REG_SZ;
    if (RegGetValueW(key, subKey, value, types, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return QString();
    // The size is in bytes and the text in wchar_t of two bytes: 26 bytes give 13 characters, and
    // one more to spare.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = DWORD(text.size() * sizeof(wchar_t));
    if (RegGetValueW(key, subKey, value, types, nullptr, &text[0], &size) != ERROR_SUCCESS)
        return QString();
    // Reading up to the first null leaves out the unused end of the buffer.
    return QString::fromWCharArray(text.c_str());
}

static QStringList subKeys(HKEY key)
{
    QStringList names;
    for (DWORD index = 0;; ++index) {
        // A key's name has at most 255 characters, so it fits with its null.
        wchar_t name[256];
        // Set anew on each turn, because the call replaces the buffer's size with the length of
        // the name.
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names << QString::fromWCharArray(name, int(length));
    }
    return names;
}

namespace {
struct RegisteredPython
{
    QString company;
    QString tag;
    QString sysVersion;
    QString folder;
    QVersionNumber version;
};
} // namespace

// The Pythons that the registry names, newest first, as the py launcher picks them; for
// the same company and tag the user's own before the machine's.
static QList<RegisteredPython> registeredPythons()
{
    // The order decides between equal versions, as the sort below is stable: the user's keys come
    // first.
    const std::pair<HKEY, REGSAM> roots[] = {{HKEY_CURRENT_USER, KEY_WOW64_64KEY},
                                             {HKEY_CURRENT_USER, KEY_WOW64_32KEY},
                                             {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                                             {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
    QList<RegisteredPython> pythons;
    for (const auto &root : roots) {
        HKEY pythonKey;
        if (RegOpenKeyExW(root.first, L"Software\\Python", 0, KEY_READ | root.second, &pythonKey) !=
            ERROR_SUCCESS)
            continue;
        for (const QString &company : subKeys(pythonKey)) {
            HKEY companyKey;
            if (RegOpenKeyExW(pythonKey, reinterpret_cast<const wchar_t *>(company.utf16()), 0,
                              KEY_READ | root.second, &companyKey) != ERROR_SUCCESS)
                continue;
            for (const QString &tag : subKeys(companyKey)) {
                const auto tagName = reinterpret_cast<const wchar_t *>(tag.utf16());
                RegisteredPython python{company, tag, QString(), QString(), QVersionNumber()};
                python.folder = registryString(
                    companyKey, reinterpret_cast<const wchar_t *>((tag + "\\InstallPath").utf16()),
                    nullptr);
                // A registered Python whose folder is gone is left out.
                if (python.folder.isEmpty() || !QFileInfo(python.folder).isDir())
                    continue;
                python.sysVersion = registryString(companyKey, tagName, L"SysVersion");
                QString version = registryString(companyKey, tagName, L"Version");
                // Without both values the tag serves: "3.11-32" is read as 3.11. A tag that begins
                // with no number gives a null version, which sorts last.
                if (version.isEmpty())
                    version = python.sysVersion.isEmpty() ? tag : python.sysVersion;
                python.version = QVersionNumber::fromString(version);
                // HKEY_CURRENT_USER's two views are one key.
                const bool known = std::any_of(pythons.begin(), pythons.end(), [&](const auto &p) {
                    // All three must agree, so the same tag with another folder stays as a second
                    // Python.
                    return p.company == company && p.tag == tag && p.folder == python.folder;
                });
                if (!known)
                    pythons << python;
            }
            RegCloseKey(companyKey);
        }
        RegCloseKey(pythonKey);
    }
    // Versions compare as numbers, so 3.10 goes before 3.9, which a comparison of text would turn
    // round.
    std::stable_sort(pythons.begin(), pythons.end(),
                     [](const auto &a, const auto &b) { return a.version > b.version; });
    return pythons;
}

// A Store Python lies in a package folder; its user's scripts go to the package's data.
static QString storePackageFamily(const QString &folder)
{
    static const QRegularExpression package(
        QStringLiteral("^([^_]+)_(?:[^_]+_[^_]*_[^_]*_)?([a-z0-9]{13})$"));
    // cleanPath takes off a closing slash, with which fileName() would be empty.
    const QRegularExpressionMatch match =
        package.match(QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(folder))).fileName());
    return match.hasMatch() ? match.captured(1) + QLatin1Char('_') + match.captured(2) : QString();
}

QStringList toolFallbacks()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    QStringList candidates;
    for (const RegisteredPython &python : registeredPythons()) {
        candidates << QDir(python.folder).filePath(QStringLiteral("Scripts/pyinstaller.exe"));
        // Python's own name for its per-user folder: sys.winver without the dots.
        QString winver =
            python.company == QLatin1String("PythonCore") ? python.tag : python.sysVersion;
        if (winver.isEmpty())
            continue;
        // The tag "3.11" gives "Python311/Scripts", and "3.11-32" gives "Python311-32/Scripts".
        const QString userScripts =
            QLatin1String("Python") + winver.remove(QLatin1Char('.')) + QLatin1String("/Scripts");
        // QDir of an empty path is the working directory, so an unset variable must add no
        // candidate.
        if (!appData.isEmpty())
            candidates << QDir(appData).filePath(QLatin1String("Python/") + userScripts +
                                                 QLatin1String("/pyinstaller.exe"));
        const QString family = storePackageFamily(python.folder);
        if (!family.isEmpty() && !localAppData.isEmpty())
            candidates << QDir(localAppData)
                              .filePath(QLatin1String("Packages/") + family +
                                        QLatin1String("/LocalCache/local-packages/") + userScripts +
                                        QLatin1String("/pyinstaller.exe"));
    }
    // pipx and uv tool install link or copy the tool here.
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty())
        candidates << QDir(profile).filePath(QStringLiteral(".local/bin/pyinstaller.exe"));
    // One spelling for all comes first, because removeDuplicates compares the paths as text.
    for (QString &candidate : candidates)
        candidate = QDir::toNativeSeparators(QDir::cleanPath(candidate));
    candidates.removeDuplicates();
    return candidates;
}
