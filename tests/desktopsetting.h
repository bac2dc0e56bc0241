#ifndef TESTS_DESKTOPSETTING_H
#define TESTS_DESKTOPSETTING_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

// Names the desktop folder as the user's settings do, until destroyed: on Windows the
// Desktop value of the shell folders in the registry (REG_EXPAND_SZ), on Linux the
// XDG_DESKTOP_DIR line of user-dirs.dirs in an XDG config folder of its own. A null
// setting names none: the value removed, or no such file. With `documents`, the
// Documents folder instead: the Personal value, XDG_DOCUMENTS_DIR.
class DesktopSetting
{
public:
    explicit DesktopSetting(const QString &setting, bool documents = false)
#ifdef Q_OS_WIN
        : valueName(documents ? L"Personal" : L"Desktop")
#endif
    {
#ifdef Q_OS_WIN
        RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        DWORD size = 0;
        if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            previous.resize(size);
            RegQueryValueExW(key, valueName, nullptr, &type,
                             reinterpret_cast<BYTE *>(previous.data()), &size);
            hadValue = true;
        }
        set(setting.isNull() ? nullptr : &setting, REG_EXPAND_SZ);
#else
        previous = qgetenv("XDG_CONFIG_HOME");
        hadValue = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        if (!setting.isNull()) {
            QFile dirs(config.filePath("user-dirs.dirs"));
            dirs.open(QIODevice::WriteOnly);
            dirs.write(QByteArray("# written by the test\n") +
                       (documents ? "XDG_DOCUMENTS_DIR" : "XDG_DESKTOP_DIR") + "=\"" +
                       setting.toUtf8() + "\"\n");
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
#endif
    }
    ~DesktopSetting()
    {
#ifdef Q_OS_WIN
        if (hadValue) {
            const QString value =
                QString::fromWCharArray(reinterpret_cast<const wchar_t *>(previous.constData()));
            set(&value, type);
        } else {
            set(nullptr, 0);
        }
        RegCloseKey(key);
#else
        if (hadValue)
            qputenv("XDG_CONFIG_HOME", previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
#endif
    }
    DesktopSetting(const DesktopSetting &) = delete;
    DesktopSetting &operator=(const DesktopSetting &) = delete;

private:
#ifdef Q_OS_WIN
    void set(const QString *value, DWORD valueType)
    {
        if (!value) {
            RegDeleteValueW(key, valueName);
            return;
        }
        const std::wstring text = value->toStdWString();
        RegSetValueExW(key, valueName, 0, valueType, reinterpret_cast<const BYTE *>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
    }

    static constexpr const wchar_t *keyName =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const wchar_t *valueName;
    HKEY key = nullptr;
    DWORD type = 0;
#else
    QTemporaryDir config;
#endif
    QByteArray previous;
    bool hadValue = false;
};

#endif
