/*
 * On Windows, creates registry keys under Software\Python from short text entries and removes them
 * again; elsewhere it declares nothing. The constructor notes each key it opens in a list, and the
 * destructor walks that list, so both work on the same hive and registry view.
 */
#ifndef TESTS_PYTHONREGISTRATIONS_H
#define TESTS_PYTHONREGISTRATIONS_H

#include <QDir>
#include <QList>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>

// Registers Pythons as their installers do (PEP 514), until destroyed. Each entry is
// "HIVE COMPANY TAG FOLDER [SYSVERSION]": HIVE is HKCU, HKLM or HKLM32 (the 32-bit view),
// FOLDER the InstallPath, or "-" for none.
class PythonRegistrations
{
public:
    PythonRegistrations(const QStringList &entries, const QDir &root)
    {
        for (const QString &entry : entries) {
            // Fields are split at single spaces, so none may contain one, and the first four must
            // be present. "HKCU PythonCore 3.11 py" gives Software\Python\PythonCore\3.11 with its
            // InstallPath at py under root.
            const QStringList field = entry.split(' ');
            const HKEY hive = field[0] == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
            const REGSAM view = field[0] == "HKLM32" ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
            const QString key = "Software\\Python\\" + field[1] + "\\" + field[2];
            HKEY tag;
            RegCreateKeyExW(hive, wide(key), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &tag,
                            nullptr);
            // The folder goes into the default value of the InstallPath subkey, SysVersion into a
            // named value of the tag key itself.
            if (field[3] != "-")
                setString(tag, L"InstallPath", nullptr,
                          QDir::toNativeSeparators(root.filePath(field[3])) + "\\");
            if (field.size() > 4)
                setString(tag, nullptr, L"SysVersion", field[4]);
            RegCloseKey(tag);
            made.append({hive, view, field[1], field[2]});
        }
    }
    ~PythonRegistrations()
    {
        for (const Made &entry : made) {
            HKEY company;
            if (RegOpenKeyExW(entry.hive, wide("Software\\Python\\" + entry.company), 0,
                              KEY_ALL_ACCESS | entry.view, &company) == ERROR_SUCCESS) {
                // Takes the tag with its subkeys, which RegDeleteKeyExW would refuse. With two
                // tags of one company, the company key outlasts the first pass and goes in the
                // second.
                RegDeleteTreeW(company, wide(entry.tag));
                RegCloseKey(company);
            }
            // Only once empty: what was there before stays.
            RegDeleteKeyExW(entry.hive, wide("Software\\Python\\" + entry.company), entry.view, 0);
            RegDeleteKeyExW(entry.hive, L"Software\\Python", entry.view, 0);
        }
    }
    PythonRegistrations(const PythonRegistrations &) = delete;
    PythonRegistrations &operator=(const PythonRegistrations &) = delete;

private:
    struct Made
    {
        HKEY hive;
        REGSAM view;
        QString company;
        QString tag;
    };
    static const wchar_t *wide(const QString &text)
    {
        // Points into the string's own buffer: use it within the call, never store it.
        return reinterpret_cast<const wchar_t *>(text.utf16());
    }
    static void setString(HKEY key, const wchar_t *subKey, const wchar_t *name,
                          const QString &value)
    {
        // The size is in bytes and counts the terminating null: "3.11" takes (4 + 1) * 2 = 10.
        RegSetKeyValueW(key, subKey, name, REG_SZ, wide(value),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
    QList<Made> made;
};
#endif

#endif
