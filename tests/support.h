#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>
#else
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// What this machine lacks for the test, named: where the whole suite runs (CI) it fails,
// so that nothing passes by being skipped; elsewhere the test is skipped.
#define MARVANE_LACKS(line)                                                                        \
    do {                                                                                           \
        const QString lacks = (line);                                                              \
        if (qEnvironmentVariableIsSet("CI"))                                                       \
            QFAIL(qPrintable(lacks));                                                              \
        QSKIP(qPrintable(lacks));                                                                  \
    } while (false)

// What the program writes on its standard error from construction until stop().
class ErrorCapture
{
public:
    ErrorCapture()
    {
#ifdef Q_OS_WIN
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16);
        previous = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_ERROR_HANDLE, writeEnd);
#else
        std::fflush(stderr);
        previous = dup(2);
        file = std::tmpfile();
        dup2(fileno(file), 2);
#endif
    }
    QString stop()
    {
        return QString::fromUtf8(stopBytes());
    }
    // As written, in whatever encoding.
    QByteArray stopBytes()
    {
        QByteArray text;
        char buffer[4096];
#ifdef Q_OS_WIN
        SetStdHandle(STD_ERROR_HANDLE, previous);
        CloseHandle(writeEnd);
        DWORD size = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &size, nullptr) && size > 0)
            text.append(buffer, int(size));
        CloseHandle(readEnd);
#else
        std::fflush(stderr);
        dup2(previous, 2);
        close(previous);
        std::rewind(file);
        size_t size;
        while ((size = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, int(size));
        std::fclose(file);
#endif
        return text;
    }

private:
#ifdef Q_OS_WIN
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    HANDLE previous = nullptr;
#else
    int previous = -1;
    FILE *file = nullptr;
#endif
};

// QUrl::toLocalFile keeps the slash before a drive letter except on Windows.
inline QString drivePath(const QString &path)
{
#ifdef Q_OS_WIN
    return path;
#else
    return QLatin1Char('/') + path;
#endif
}

// Sets an environment variable as the program will read it: on Windows in UTF-16, where
// qputenv would go through the ANSI code page and lose what it cannot hold.
inline void setEnvironment(const QString &name, const QString &value)
{
#ifdef Q_OS_WIN
    _wputenv_s(reinterpret_cast<const wchar_t *>(name.utf16()),
               reinterpret_cast<const wchar_t *>(value.utf16()));
#else
    qputenv(name.toLocal8Bit().constData(), value.toUtf8());
#endif
}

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

// The account that plays another local user in the ownership tests; tests/run makes it.
inline QString strangerName()
{
    return QStringLiteral("marvane-stranger");
}

// Hands a file or folder, with all that it holds, to that account, as if that user had
// made it; false where that cannot be done here: not as root, without the account, or on
// a Windows that is not Wine, where it would take a second Windows account.
inline bool handToStranger(const QString &path)
{
#ifdef Q_OS_WIN
    // Wine's files are Linux's, and Wine runs a Linux program as it is: the file's Linux
    // owner is what Wine reports.
    using UnixFileName = char *(CDECL *)(const wchar_t *);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName)
        return false;
    char *name =
        unixFileName(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    if (!name)
        return false;
    const QString unixPath = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    // Wine neither waits for a Linux program nor gives its exit status: what it has done
    // shows in the owners, which Wine reports of another Linux user's files as Anonymous
    // Logon's.
    const std::wstring command =
        (QStringLiteral("chown -R -h ") + strangerName() + " \"" + unixPath + "\"").toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = command;
    // The handles that it reports are not closed: Wine makes no Windows process for a Linux
    // program and hands back what its stack held. Closed, they were handles of this
    // process: the thread pool's own event, after which no process's end was ever
    // reported, or the event that wakes a thread of Qt's pool at the test's end.
    if (!CreateProcessW(L"Z:\\bin\\chown", line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    QStringList entries{path};
    QDirIterator inside(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (inside.hasNext())
        entries << inside.next();
    const auto handed = [](const QString &entry) {
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (GetNamedSecurityInfoW(
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(entry).utf16()),
                SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                &descriptor) != ERROR_SUCCESS)
            return false;
        const bool anonymous = IsWellKnownSid(owner, WinAnonymousSid);
        LocalFree(descriptor);
        return anonymous;
    };
    QElapsedTimer waited;
    waited.start();
    while (!std::all_of(entries.cbegin(), entries.cend(), handed)) {
        if (waited.hasExpired(10000))
            return false;
        Sleep(5);
    }
    return true;
#else
    return QProcess::execute("chown", {"-R", "-h", strangerName(), path}) == 0;
#endif
}

#ifndef Q_OS_WIN
// Runs `body` in a process of that account's, as that user would, and returns its pid
// (0 where it cannot be, as handToStranger). `body` runs after a fork: system calls only.
template <typename Body> pid_t startAsStranger(Body body)
{
    const passwd *account = getpwnam(strangerName().toLocal8Bit().constData());
    if (geteuid() != 0 || !account)
        return 0;
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(127);
        body();
        _exit(0);
    }
    return child < 0 ? 0 : child;
}
#endif

// Lets everyone write to a file or folder: on Windows an entry for Everyone in its access
// list (which Wine keeps as the Linux write bit for others), on Linux that bit. Sticky, on
// Linux, as /tmp is: only an entry's owner may rename or remove it.
inline bool letEveryoneWrite(const QString &path, bool sticky = false)
{
#ifdef Q_OS_WIN
    Q_UNUSED(sticky);
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof everyone;
    CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size);
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = FILE_GENERIC_WRITE | FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
    PACL changed = nullptr;
    bool done = SetEntriesInAclW(1, &entry, list, &changed) == ERROR_SUCCESS &&
                SetNamedSecurityInfoW(const_cast<wchar_t *>(native.c_str()), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION, nullptr, nullptr, changed,
                                      nullptr) == ERROR_SUCCESS;
    LocalFree(changed);
    LocalFree(descriptor);
    return done;
#else
    struct stat status;
    return stat(QFile::encodeName(path).constData(), &status) == 0 &&
           chmod(QFile::encodeName(path).constData(),
                 (status.st_mode & 07777) | S_IWOTH | (sticky ? S_ISVTX : 0)) == 0;
#endif
}

// The file name under which the program looks for the tool.
inline QString toolFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("pyinstaller.exe");
#else
    return QStringLiteral("pyinstaller");
#endif
}

// Drags data onto a box as another program's drag arrives: enter, move, drop, all
// below the text, so that the drop lands at its end. True when all three were taken.
// With Shift held, as for a move, the drag proposes to move what it carries; `taken` is
// then the action that the box answered.
inline bool dropOnto(QTextEdit *box, QMimeData &data, Qt::DropActions actions = Qt::CopyAction,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     Qt::DropAction *taken = nullptr)
{
    QWidget *viewport = box->viewport();
    const QPoint at = viewport->rect().bottomRight() - QPoint(10, 10);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &drop);
    if (taken)
        *taken = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

// What the control paints: a check box its indicator and its text, the ink in a box that
// its style makes taller; the others their whole rectangle.
inline QRect painted(QWidget *control)
{
    if (!qobject_cast<QCheckBox *>(control))
        return control->geometry();
    const QImage image = control->grab().toImage();
    // The text starts at the left: the far corner is the background.
    const QRgb background = image.pixel(image.width() - 1, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    const qreal ratio = image.devicePixelRatio();
    return QRectF(ink.x() / ratio, ink.y() / ratio, ink.width() / ratio, ink.height() / ratio)
        .toAlignedRect()
        .translated(control->pos());
}

inline QString describe(const QRect &rect)
{
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// WCAG's relative luminance of an sRGB colour.
inline double luminance(const QColor &colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

// The contrast of a picture of text: its commonest colour is taken for the background,
// and the pixel that stands out most from it for the text.
inline double textContrast(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    const double back = luminance(QColor(background));
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double text = luminance(QColor(it.key()));
        best = qMax(best, (qMax(back, text) + 0.05) / (qMin(back, text) + 0.05));
    }
    return best;
}

// The arguments that the recorder standing in for the tool wrote, a NUL after each.
inline QStringList recordedArguments(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {"<no record>"};
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast();
    return arguments;
}

inline QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return file.errorString();
    return QString();
}

// The errors and warnings that appstreamcli's validation printed, a line each, but one:
// the listing names no homepage. Marvane has none yet, and which it gets is its owner's
// decision, as its licence is; `homepageMissing` says whether that one was among them.
inline QStringList appstreamFindings(const QString &output, bool *homepageMissing)
{
    static const QRegularExpression finding(QStringLiteral("^\\s*[EW]: \\S+ ([a-z0-9-]+).*$"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    *homepageMissing = false;
    for (auto match = finding.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        if (line.captured(1) == QLatin1String("url-homepage-missing"))
            *homepageMissing = true;
        else
            found << line.captured(0).trimmed();
    }
    return found;
}

// What a test says of that one finding instead of failing.
static const char *const homepageUndecided =
    "url-homepage-missing: Marvane has no homepage yet; which it gets is the owner's decision, "
    "as its licence is (README.md, Licences)";

#ifdef MANAGERS_DIR
// The real project managers, for the tests that compare the environment lookup with them.

// Sets environment variables until destroyed, then gives each its old value back.
class ScopedVariables
{
public:
    ~ScopedVariables()
    {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            if (it.value().first)
                setEnvironment(it.key(), it.value().second);
            else
                qunsetenv(qPrintable(it.key()));
    }
    void set(const QString &name, const QString &value)
    {
        save(name);
        setEnvironment(name, value);
    }
    void unset(const QString &name)
    {
        save(name);
        qunsetenv(qPrintable(name));
    }

private:
    void save(const QString &name)
    {
        if (!saved.contains(name))
            saved.insert(name, {qEnvironmentVariableIsSet(qPrintable(name)),
                                qEnvironmentVariable(qPrintable(name))});
    }
    QHash<QString, QPair<bool, QString>> saved;
};

// What would point the managers elsewhere than where a row puts them.
static const char *const managerVariables[] = {"XDG_CACHE_HOME",
                                               "XDG_CONFIG_HOME",
                                               "XDG_DATA_HOME",
                                               "POETRY_CONFIG_DIR",
                                               "POETRY_CACHE_DIR",
                                               "POETRY_VIRTUALENVS_PATH",
                                               "POETRY_VIRTUALENVS_IN_PROJECT",
                                               "WORKON_HOME",
                                               "PIPENV_CUSTOM_VENV_NAME",
                                               "PIPENV_VENV_IN_PROJECT",
                                               "PIPENV_PIPFILE",
                                               "VIRTUAL_ENV",
                                               "HATCH_DATA_DIR",
                                               "HATCH_CONFIG",
                                               "HATCH_ENV_TYPE_VIRTUAL_PATH",
                                               "HATCH_ENV",
                                               "PDM_PYTHON",
                                               "PDM_CONFIG_FILE",
                                               "PDM_VENV_IN_PROJECT"};

// A home of its own for the managers and the lookup alike.
inline void giveHome(ScopedVariables &variables, const QString &root)
{
    for (const char *name : managerVariables)
        variables.unset(name);
    QDir().mkpath(root + "/home");
#ifdef Q_OS_WIN
    // AppData is the shell's known folder, which the test's own Wine prefix holds.
    variables.set("USERPROFILE", QDir::toNativeSeparators(root + "/home"));
    // Pipenv starts the Windows Python anew, for virtualenv.
    variables.set("PYTHONPATH", QStringLiteral(MANAGERS_SITE));
    variables.set("PYTHONUTF8", "1");
#else
    variables.set("HOME", root + "/home");
#endif
    variables.set("NO_COLOR", "1");
    // PDM's settings of the row's own: on Windows it keeps them in the shell's AppData,
    // which the rows of a Wine prefix share.
    variables.set("PDM_CONFIG_FILE", QDir::toNativeSeparators(root + "/home/pdm-config.toml"));
    variables.set("PIPENV_YES", "1");
    variables.set("PIPENV_NOSPIN", "1");
    variables.set("PIPENV_IGNORE_VIRTUALENVS", "1");
}

// The Python that the managers make environments with.
inline QString managedPython()
{
#ifdef Q_OS_WIN
    return QStringLiteral(WINDOWS_PYTHON);
#else
    return QStringLiteral("/usr/bin/python3");
#endif
}

// The version of that Python, as X.Y: the system's, which need not be Debian 12's 3.11.
inline QString managedPythonVersion()
{
    static const QString version = [] {
        QProcess python;
        python.start(managedPython(), {"-c", "import sys; print('%d.%d' % sys.version_info[:2])"});
        python.waitForFinished(60000);
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }();
    return version;
}

// Runs the real manager in a project folder, as its user would there; whether it
// succeeded, and its last line of output.
inline bool runManager(const QString &manager, const QString &folder, const QStringList &arguments,
                       QString *lastLine = nullptr, QString *said = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.setWorkingDirectory(folder);
#ifdef Q_OS_WIN
    // The Windows Python has no managers of its own: the tests' ones are pure Python.
    process.start(managedPython(),
                  QStringList{QDir::toNativeSeparators(SOURCE_DIR "/tests/manager.py"),
                              QStringLiteral(MANAGERS_SITE), QDir::toNativeSeparators(folder),
                              manager} +
                      arguments);
#else
    process.start(QStringLiteral(MANAGERS_DIR "/bin/") + manager, arguments);
#endif
    const bool ended = process.waitForFinished(300000);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (said)
        *said = output + errors;
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << manager << arguments << "failed:" << output << errors;
        return false;
    }
    if (lastLine)
        *lastLine = output.trimmed().split('\n').last().trimmed();
    return true;
}

// Has the real manager make its environment for the project in `folder`, then name it,
// as `poetry env info -p`, `pipenv --venv` and `hatch env find` do.
inline bool makeManagedEnvironment(const QString &manager, const QString &folder,
                                   QString *environment)
{
    const QStringList make = manager == "poetry"   ? QStringList{"env", "use", managedPython()}
                             : manager == "pipenv" ? QStringList{"--python", managedPython()}
                             : manager == "pdm"    ? QStringList{"use", "-f", managedPython()}
                                                   : QStringList{"env", "create"};
    const QStringList ask = manager == "poetry"   ? QStringList{"env", "info", "-p"}
                            : manager == "pipenv" ? QStringList{"--venv"}
                            : manager == "pdm"    ? QStringList{"info", "--python"}
                                                  : QStringList{"env", "find"};
    // PDM keeps it in the project's .venv unless told otherwise, in its user settings; with
    // pip, for the end-to-end rows to install into it.
    if (manager == "pdm" && !(runManager(manager, folder, {"config", "venv.in_project", "false"}) &&
                              runManager(manager, folder, {"config", "venv.with_pip", "true"})))
        return false;
#ifdef Q_OS_WIN
    if (manager == "pdm") {
        // The Windows Python of the tests passes for a source build, which neither
        // virtualenv nor venv makes environments of whole: PDM makes it where it keeps
        // them, with no Python in Scripts; the test puts it there, as -m venv would, and
        // records it in .pdm-python as PDM's `use` does (UTF-8, the path as_posix): a
        // copied Python does not start from a folder whose name the code page lacks.
        QString said;
        runManager(manager, folder, {"venv", "create", managedPython()}, nullptr, &said);
        const QRegularExpressionMatch made =
            QRegularExpression("Virtualenv (.+?) is created successfully").match(said);
        if (!made.hasMatch()) {
            qWarning().noquote() << "PDM made no environment:" << said;
            return false;
        }
        // Its console output may have lost what the code page lacks: the folder is the
        // one there that ends with the same hash and version.
        const QFileInfo named(QDir::cleanPath(QDir::fromNativeSeparators(made.captured(1))));
        const QString tail = named.fileName().section('-', -2);
        const QStringList found =
            QDir(named.path()).entryList({"*-" + tail}, QDir::Dirs | QDir::NoDotAndDotDot);
        if (found.size() != 1) {
            qWarning().noquote() << "no single environment ending with" << tail << "in"
                                 << named.path();
            return false;
        }
        *environment = named.path() + "/" + found.first();
        const QDir base = QFileInfo(managedPython()).dir();
        for (const QString &name : base.entryList({"*.exe", "*.dll"}, QDir::Files))
            QFile::copy(base.filePath(name), *environment + "/Scripts/" + name);
        return writeFile(folder + "/.pdm-python", (*environment + "/Scripts/python.exe").toUtf8())
            .isEmpty();
    }
#endif
    bool made = runManager(manager, folder, make);
#ifdef Q_OS_WIN
    // Under Wine, Pipenv now and then fails in a step after it has made the environment
    // and recorded the project there (a Python subprocess whose temporary folder Wine
    // cannot remove): whether it made it, its own --venv tells.
    made = made || manager == "pipenv";
#endif
    if (!made || !runManager(manager, folder, ask, environment))
        return false;
    *environment = QDir::cleanPath(QDir::fromNativeSeparators(*environment));
    // PDM names the environment's Python.
    if (manager == "pdm")
        *environment = QFileInfo(QFileInfo(*environment).path()).path();
    return true;
}

// Pipenv's project without a Pipfile, as `pipenv install` writes it: [project],
// [dependency-groups] and [tool.pipenv]; or, with `lockOnly`, the first two alone, which
// only the pylock.toml that Pipenv locked it into (pipenvLock) marks as Pipenv's.
inline QByteArray pipenvPyproject(const QString &name, bool lockOnly = false)
{
    const QByteArray version = managedPythonVersion().toUtf8();
    const QByteArray standard = "[project]\nname = \"" + name.toUtf8() +
                                "\"\nversion = \"0.1.0\"\nrequires-python = \">=" + version +
                                "\"\ndependencies = []\n\n[dependency-groups]\ndev = []\n";
    if (lockOnly)
        return standard;
    return standard +
           "\n[[tool.pipenv.source]]\nurl = \"https://pypi.org/simple\"\n"
           "verify_ssl = true\nname = \"pypi\"\n\n[tool.pipenv.requires]\n"
           "python_version = \"" +
           version + "\"\n";
}

// The pylock.toml that Pipenv writes for a project with no packages.
inline QByteArray pipenvLock()
{
    return "lock-version = \"1.0\"\nrequires-python = \">=" + managedPythonVersion().toUtf8() +
           "\"\ndependency-groups = [\"dev\"]\ndefault-groups = [\"default\"]\n"
           "created-by = \"pipenv\"\npackages = []\n\n[tool.pipenv]\n"
           "generated_from = \"pyproject.toml\"\n";
}

inline QByteArray projectFile(const QString &manager, const QString &name)
{
    if (manager == "pipenv")
        return "[packages]\n\n[requires]\npython_version = \"" + managedPythonVersion().toUtf8() +
               "\"\n";
    QByteArray text = "[project]\nname = \"" + name.toUtf8() + "\"\nversion = \"0.1.0\"\n";
    if (manager == "pdm")
        return text + "requires-python = \">=" + managedPythonVersion().toUtf8() +
               "\"\n\n[tool.pdm]\ndistribution = false\n";
    if (manager == "poetry")
        return text + "requires-python = \">=" + managedPythonVersion().toUtf8() +
               "\"\n\n[tool.poetry]\npackage-mode = false\n";
    return text +
           "\n[build-system]\nrequires = [\"hatchling\"]\nbuild-backend = \"hatchling.build\"\n"
           "\n[tool.hatch.envs.default]\nskip-install = true\n"
           // A number, read on Windows by the program's own float reader.
           "\n[tool.check]\nratio = 2.5e-1\n";
}
#endif

#endif
