// The packages as users get them: the Windows program's resources; the installer run
// silently under Wine, the program started from its Start-menu entry, and uninstalled;
// the portable zip started from where it was unpacked; the Debian package installed for
// real, started and removed again.
#include "appstream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// What a PE file imports, by DLL (in lower case): the functions' names, "#N" for an
// ordinal. Load-time imports, and delay-loaded ones.
struct PeImports
{
    QMap<QString, QStringList> loadTime;
    QMap<QString, QStringList> delayed;
    QString error;
};

static PeImports peImports(const QByteArray &pe)
{
    PeImports imports;
    bool bad = false;
    const auto read = [&](qint64 at, int size) -> quint64 {
        if (at < 0 || at + size > pe.size()) {
            bad = true;
            return 0;
        }
        return size == 2   ? qFromLittleEndian<quint16>(pe.constData() + at)
               : size == 4 ? qFromLittleEndian<quint32>(pe.constData() + at)
                           : qFromLittleEndian<quint64>(pe.constData() + at);
    };
    const qint64 header = read(0x3c, 4);
    if (read(header, 4) != 0x4550 || read(header + 24, 2) != 0x20b) {
        imports.error = "not a 64-bit PE file";
        return imports;
    }
    const int sections = read(header + 6, 2);
    const qint64 optional = header + 24;
    const qint64 table = optional + read(header + 20, 2);
    const auto offset = [&](quint64 rva) -> qint64 {
        for (int i = 0; i < sections; ++i) {
            const qint64 section = table + 40 * i;
            const quint64 start = read(section + 12, 4);
            const quint64 size = qMax(read(section + 8, 4), read(section + 16, 4));
            if (rva >= start && rva < start + size)
                return read(section + 20, 4) + (rva - start);
        }
        bad = true;
        return -1;
    };
    const auto text = [&](quint64 rva) {
        const qint64 at = offset(rva);
        return at < 0 ? QString() : QString::fromLatin1(pe.constData() + at);
    };
    const auto functions = [&](quint64 namesRva) {
        QStringList list;
        for (qint64 entry = offset(namesRva); !bad && read(entry, 8) != 0; entry += 8) {
            const quint64 thunk = read(entry, 8);
            list << (thunk >> 63 ? "#" + QString::number(thunk & 0xffff) : text(thunk + 2));
        }
        return list;
    };
    // The import directory: descriptors of 20 bytes, the name table first, the DLL's name
    // at 12.
    const quint64 importRva = read(optional + 112 + 8, 4);
    for (qint64 at = importRva ? offset(importRva) : -1; at >= 0 && !bad && read(at + 12, 4);
         at += 20)
        imports.loadTime[text(read(at + 12, 4)).toLower()] = functions(read(at, 4));
    // GNU ld leaves the delay import directory empty, though the descriptors are there and
    // work: found by their shape. 32 bytes: attributes 1 (addresses relative), the DLL's
    // name, its handle, its address and name tables.
    static const QRegularExpression dllName(QStringLiteral("^[A-Za-z0-9_.-]+\\.dll$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto inFile = [&](quint64 rva) {
        const bool wasBad = bad;
        const qint64 at = rva ? offset(rva) : -1;
        bad = wasBad;
        return at >= 0 && at < pe.size();
    };
    for (qint64 at = 0; at + 32 <= pe.size(); at += 4) {
        if (read(at, 4) != 1 || !inFile(read(at + 4, 4)) || !inFile(read(at + 8, 4)) ||
            !inFile(read(at + 12, 4)) || !inFile(read(at + 16, 4)))
            continue;
        const QString name = text(read(at + 4, 4));
        if (dllName.match(name).hasMatch())
            imports.delayed[name.toLower()] = functions(read(at + 16, 4));
    }
    if (bad)
        imports.error = "the import tables run outside the file";
    return imports;
}

// The DLLs that Windows 10 and 11 always load from System32 (their KnownDLLs), and the
// loader's own.
static const QStringList knownDlls{
    "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",    "difxapi.dll",
    "gdi32.dll",    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",
    "msvcrt.dll",   "normaliz.dll", "nsi.dll",      "ole32.dll",    "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "shell32.dll",  "shlwapi.dll",  "user32.dll",
    "wldap32.dll",  "ws2_32.dll",   "ntdll.dll"};

// Loaded from System32 whatever the folders hold: a KnownDLL, or an API set, which the
// loader maps to one without looking at any folder.
static bool systemOnly(const QString &dll)
{
    return knownDlls.contains(dll) || dll.startsWith("api-ms-win-") || dll.startsWith("ext-ms-");
}

class tst_Package : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void versionResource_data();
    void versionResource();
    void fileIcon();
    void installerManifest();
    void installer_data();
    void installer();
    void installersSideBySide();
    void portableZip();
    void importTable();
    void programSize();
    void plantedDlls();
    void debianPackage();
    void checksums();

private:
    QByteArray run(const QString &program, const QStringList &arguments, int timeout = 120000,
                   const QString &directory = QString());
    bool windowShown(const QString &title, QString *window);
    QStringList missingNotices(const QDir &folder);
    QString windowWithIcon(QProcess &program);
    void useFreshPrefix(const QString &name);

    const QDir packages{QStringLiteral(PACKAGES_DIR)};
    const QString exe = QStringLiteral(MARVANE_WINDOWS_EXE);
    QTemporaryDir root;
    QProcess xvfb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

QByteArray tst_Package::run(const QString &program, const QStringList &arguments, int timeout,
                            const QString &directory)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        return "<timed out>";
    }
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// The notices that a folder of the program lacks, for what the Windows build links: the
// static libraries on its link line, and the mingw-w64 runtime that -static brings.
QStringList tst_Package::missingNotices(const QDir &folder)
{
    static const QHash<QString, QStringList> notices{
        {"Qt6Core",
         {"Qt", "double-conversion", "TinyCBOR", "easing", "BLAKE2", "hashes", "Unicode"}},
        {"Qt6Gui", {"Qt", "ICC", "FreeType", "Imlib2", "X-Consortium"}},
        {"Qt6Widgets", {"Qt"}},
        {"Qt6EntryPoint", {"Qt"}},
        {"qwindows", {"Qt"}},
        {"qmodernwindowsstyle", {"Qt"}},
        {"qico", {"Qt"}},
        {"Qt6BundledZLIB", {"zlib"}},
        {"Qt6BundledLibpng", {"libpng"}},
        {"Qt6BundledHarfbuzz", {"HarfBuzz"}},
        {"Qt6BundledPcre2", {"PCRE2"}},
        {"-static", {"mingw-w64-runtime"}},
        {"marvane_window", {}},
    };
    QFile ninja(QFileInfo(exe).dir().filePath("build.ninja"));
    if (!ninja.open(QIODevice::ReadOnly))
        return {"<no build.ninja beside marvane.exe>"};
    // The build statement and its variables, up to the blank line that ends them.
    QString link;
    for (const QByteArray &line : ninja.readAll().split('\n')) {
        if (line.startsWith("build marvane.exe:"))
            link = QString::fromUtf8(line);
        else if (!link.isEmpty() && line.trimmed().isEmpty())
            break;
        else if (!link.isEmpty())
            link += ' ' + QString::fromUtf8(line);
    }
    QStringList missing;
    // The delay-load libraries are made from mingw-w64's import libraries.
    static const QRegularExpression library(
        QStringLiteral("(delayload)?/lib([^/ ]+)\\.a\\b|(-static)\\b"));
    for (auto match = library.globalMatch(link); match.hasNext();) {
        const auto found = match.next();
        const QString name = !found.captured(1).isEmpty()  ? QStringLiteral("-static")
                             : found.captured(2).isEmpty() ? found.captured(3)
                                                           : found.captured(2);
        if (!notices.contains(name)) {
            missing << "no notice known for " + name;
            continue;
        }
        for (const QString &notice : notices.value(name))
            if (QDir(folder.filePath("licenses/" + notice)).isEmpty())
                missing << notice + " (for " + name + ")";
    }
    if (!link.contains("-static"))
        missing << "<no -static on the link line>";
    missing.removeDuplicates();
    return missing;
}

// The window once it has settled: a first start under Wine may map it more than once.
bool tst_Package::windowShown(const QString &title, QString *window)
{
    QString previous;
    return QTest::qWaitFor(
        [&] {
            *window = QString::fromUtf8(
                          run("xdotool", {"search", "--onlyvisible", "--name", title}, 10000))
                          .trimmed();
            const bool settled = !window->isEmpty() && !window->contains('\n') &&
                                 !window->startsWith('<') && *window == previous;
            previous = *window;
            if (!settled)
                QTest::qWait(1000);
            return settled;
        },
        90000);
}

void tst_Package::initTestCase()
{
    QVERIFY(root.isValid());
    for (const char *name :
         {"Marvane-0.4-win64.exe", "Marvane-0.4-win64.zip", "marvane_0.4_amd64.deb"})
        QVERIFY2(packages.exists(name),
                 qPrintable(packages.filePath(name) + " is missing: packaging/make makes it"));
    // -noreset: the short-lived xdotool and xprop clients must not make the server reset
    // and refuse a program that connects meanwhile. It ends with the test, however that
    // ends.
    xvfb.start("setpriv", {"--pdeathsig", "TERM", "--", "Xvfb", "-displayfd", "1", "-screen", "0",
                           "1280x800x24", "-nolisten", "tcp", "-noreset"});
    QVERIFY(xvfb.waitForReadyRead(15000));
    environment.insert("DISPLAY", ":" + QString::fromLatin1(xvfb.readLine()).trimmed());
    environment.remove("QT_QPA_PLATFORM");
    // The tools whose output is read (apt, appstreamcli, sha256sum) speak English,
    // whatever the caller's locale.
    environment.insert("LC_ALL", "C.UTF-8");
    environment.remove("LANGUAGE");
    environment.insert("XDG_RUNTIME_DIR", root.path());
    environment.insert("WINEPREFIX", root.filePath("wineprefix"));
    // Debian 13's Wine 10 aborts whenever TMPDIR is set: the programs take the system's,
    // and the test's own folders stay where TMPDIR says.
    environment.remove("TMPDIR");
}

void tst_Package::cleanupTestCase()
{
    run("wineserver", {"-k"});
    xvfb.terminate();
    xvfb.waitForFinished();
}

// marvane.exe's version information, as Explorer shows it.
void tst_Package::versionResource_data()
{
    QTest::addColumn<QString>("entry");

    QTest::newRow("product name") << "ProductName Marvane";
    QTest::newRow("product version") << "ProductVersion 0.4";
    QTest::newRow("file version") << "FileVersion 0.4";
    QTest::newRow("description")
        << "FileDescription Marvane: packages a Python script into one executable with "
           "pyinstaller";
    QTest::newRow("file name") << "OriginalFilename marvane.exe";
}

void tst_Package::versionResource()
{
    QFETCH(QString, entry);
    // The version resource holds its keys and values in UTF-16, each ended by NULs.
    const QByteArray raw = run("wrestool", {"-x", "--raw", "--type=16", exe});
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    text.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]+")), QStringLiteral(" "));
    QVERIFY2(text.contains(entry), qPrintable(text));
}

// marvane.exe's file icon is pussy.ico.
void tst_Package::fileIcon()
{
    const QString extracted = root.filePath("icon.ico");
    run("wrestool", {"-x", "--type=14", "-o", extracted, exe});
    const QImage icon(extracted, "ICO");
    const QImage original(QStringLiteral(SOURCE_DIR "/pussy.ico"), "ICO");
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), original.size());
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
             original.convertToFormat(QImage::Format_ARGB32));
}

// Whether the Windows program that `program` started shows its window with the icon
// from the pussy.ico of its working folder: empty if so, else what was seen. Wine is
// stopped afterwards.
QString tst_Package::windowWithIcon(QProcess &program)
{
    QString window;
    QByteArray icon;
    QString seen;
    if (!windowShown("^Marvane-0\\.4$", &window))
        seen = "the window did not appear";
    else if (!QTest::qWaitFor(
                 [&] {
                     icon = run("xprop", {"-id", window, "_NET_WM_ICON"});
                     return icon.contains("Icon (32 x 32)");
                 },
                 10000))
        seen = window + ": " + QString::fromUtf8(icon.left(200));
    run("wineserver", {"-k"});
    if (program.state() != QProcess::NotRunning && !program.waitForFinished(60000))
        seen += " (the program did not end)";
    return seen;
}

// The Wine prefix of the cases that follow: a new Windows, with nothing installed yet,
// and a home of its own, which Wine links the user's Documents and Desktop to.
void tst_Package::useFreshPrefix(const QString &name)
{
    // The last prefix's programs gone with its server, and a folder never used before:
    // on a busy machine one of them still wrote into a new prefix of the same name.
    run("wineserver", {"-k"});
    run("wineserver", {"-w"});
    static int made = 0;
    const QString prefix = root.filePath(name + "-" + QString::number(++made));
    QDir(prefix).removeRecursively();
    QDir(prefix + "-home").removeRecursively();
    QVERIFY(QDir().mkpath(prefix + "-home"));
    environment.insert("WINEPREFIX", prefix);
    environment.insert("HOME", prefix + "-home");
}

// The installer asks for no rights: Windows elevates only a program whose manifest
// asks for it.
void tst_Package::installerManifest()
{
    const QByteArray manifest =
        run("wrestool", {"-x", "--raw", "--type=24", packages.filePath("Marvane-0.4-win64.exe")});
    QVERIFY2(manifest.contains("requestedExecutionLevel level=\"asInvoker\""),
             manifest.constData());
}

// Where each mode puts the program, its Start-menu entry, its working folder and its
// uninstall entry, as seen from Linux in the prefix (C: is drive_c) and from Windows.
struct InstallMode
{
    QStringList arguments;
    QString folder;   // under drive_c
    QString menu;     // under drive_c
    QString work;     // under drive_c
    bool madeAtStart; // the working folder, which the program makes, or the installer
    QString hive;     // of the uninstall entry
    QString windowsFolder;
    QString windowsMenu;
};
Q_DECLARE_METATYPE(InstallMode)

static InstallMode installMode(const QString &mode)
{
    const QString user = qEnvironmentVariable("USER", "root");
    if (mode == "all users")
        return {{"/S", "/ALLUSERS"},
                "Program Files/Marvane",
                "ProgramData/Microsoft/Windows/Start Menu/Programs/Marvane",
                "users/" + user + "/Documents/Marvane",
                true,
                "HKLM",
                "C:\\Program Files\\Marvane",
                "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Marvane"};
    return {{"/S"},
            "users/" + user + "/AppData/Local/Programs/Marvane",
            "users/" + user + "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Marvane",
            "users/" + user + "/Documents/Marvane",
            false,
            "HKCU",
            "C:\\users\\" + user + "\\AppData\\Local\\Programs\\Marvane",
            "C:\\users\\" + user +
                "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Marvane"};
}

static const QString uninstallKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Marvane";

// The installer, silent, for the current user and for all users: files, Start-menu entry,
// working folder, the program started from its entry, and an uninstall that leaves nothing.
void tst_Package::installer_data()
{
    QTest::addColumn<InstallMode>("mode");
    QTest::addColumn<InstallMode>("other"); // where this mode must write nothing

    // The default: no administrator rights needed.
    QTest::newRow("for the current user")
        << installMode("current user") << installMode("all users");
    QTest::newRow("for all users, /ALLUSERS")
        << installMode("all users") << installMode("current user");
}

void tst_Package::installer()
{
    QFETCH(InstallMode, mode);
    QFETCH(InstallMode, other);
    useFreshPrefix("wineprefix-installer");
    const QDir c(environment.value("WINEPREFIX") + "/drive_c");
    const QString folder = c.filePath(mode.folder);
    const QString menu = c.filePath(mode.menu);
    const QString work = c.filePath(mode.work);
    const QString key = mode.hive + uninstallKey;

    // Twice: a second install in the same mode replaces the first.
    for (int install = 0; install < 2; ++install)
        run(QStringLiteral(WINE_RUN),
            QStringList{packages.filePath("Marvane-0.4-win64.exe")} + mode.arguments);
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"README.txt", "Uninstall.exe", "marvane.exe", "pussy.ico"}));
    QVERIFY(QFile::exists(folder + "/licenses/THIRD-PARTY.md"));
    QCOMPARE(QDir(menu).entryList(QDir::Files), QStringList{"Marvane.lnk"});
    const QStringList missing = missingNotices(QDir(folder));
    QVERIFY2(missing.isEmpty(), qPrintable("notices missing: " + missing.join(", ")));
    // For all users, each user's own, made at the first start: none that all share.
    QCOMPARE(QFile::exists(work + "/pussy.ico"), !mode.madeAtStart);
    const QString shared = c.filePath("users/Public/Documents/Marvane");
    QVERIFY(!QFile::exists(shared));
    const QString entry = QString::fromUtf8(run("wine", {"reg", "query", key}));
    for (const QString &value : QStringList{
             "DisplayName    REG_SZ    Marvane 0.4", "DisplayVersion    REG_SZ    0.4",
             "Publisher    REG_SZ    Marvane developers",
             "DisplayIcon    REG_SZ    " + mode.windowsFolder + "\\marvane.exe",
             "InstallLocation    REG_SZ    " + mode.windowsFolder,
             "UninstallString    REG_SZ    \"" + mode.windowsFolder + "\\Uninstall.exe\"",
             QString("NoModify    REG_DWORD    0x1"), QString("NoRepair    REG_DWORD    0x1"),
             QString("EstimatedSize    REG_DWORD    0x")})
        QVERIFY2(entry.contains(value), qPrintable(value + " not in:\n" + entry));
    // Nothing in the other mode's places.
    QVERIFY(!QFile::exists(c.filePath(other.folder)));
    QVERIFY(!QFile::exists(c.filePath(other.menu)));
    if (other.work != mode.work)
        QVERIFY(!QFile::exists(c.filePath(other.work)));
    QVERIFY(!run("wine", {"reg", "query", other.hive + uninstallKey}).contains("DisplayName"));

    // Started from the Start menu: it works in its folder, where it finds its icon.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start("wine", {"start", mode.windowsMenu + "\\Marvane.lnk"});
    const QString shown = windowWithIcon(program);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QVERIFY(QFile::exists(work + "/pussy.ico"));
    QVERIFY(!QFile::exists(shared));

    // The uninstaller runs from a copy of itself; everything of its mode goes, but for
    // what the user made in the working folder.
    QFile made(work + "/mine.py");
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    run("wine", {mode.windowsFolder + "\\Uninstall.exe", "/S"});
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(folder), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(menu), 10000);
    // Each user's own folder of an all-users install is theirs alone, and stays whole.
    const QStringList kept =
        mode.madeAtStart ? QStringList{"mine.py", "pussy.ico"} : QStringList{"mine.py"};
    QTRY_COMPARE_WITH_TIMEOUT(QDir(work).entryList(QDir::Files, QDir::Name), kept, 10000);
    QVERIFY(!run("wine", {"reg", "query", key}).contains("DisplayName"));
    run("wineserver", {"-k"});
}

// Both modes in one Windows; one removed, the other still works.
void tst_Package::installersSideBySide()
{
    useFreshPrefix("wineprefix-both");
    const InstallMode mine = installMode("current user");
    const InstallMode all = installMode("all users");
    const QDir c(environment.value("WINEPREFIX") + "/drive_c");
    for (const InstallMode &mode : {mine, all})
        run(QStringLiteral(WINE_RUN),
            QStringList{packages.filePath("Marvane-0.4-win64.exe")} + mode.arguments);
    for (const InstallMode &mode : {mine, all})
        QVERIFY2(QFile::exists(c.filePath(mode.folder + "/marvane.exe")), qPrintable(mode.folder));

    run("wine", {mine.windowsFolder + "\\Uninstall.exe", "/S"});
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(c.filePath(mine.folder)), 60000);
    QVERIFY(!run("wine", {"reg", "query", mine.hive + uninstallKey}).contains("DisplayName"));
    QVERIFY(QFile::exists(c.filePath(all.folder + "/marvane.exe")));
    QVERIFY(QFile::exists(c.filePath(all.menu + "/Marvane.lnk")));
    QVERIFY(run("wine", {"reg", "query", all.hive + uninstallKey}).contains("DisplayName"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start("wine", {"start", all.windowsMenu + "\\Marvane.lnk"});
    const QString shown = windowWithIcon(program);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// The zip, unpacked, holds the program and starts it.
void tst_Package::portableZip()
{
    useFreshPrefix("wineprefix");
    const QString folder = root.filePath("unpacked");
    run("unzip", {"-q", packages.filePath("Marvane-0.4-win64.zip"), "-d", folder});
    const QDir unpacked(folder + "/Marvane-0.4-win64");
    QCOMPARE(unpacked.entryList(QDir::Files, QDir::Name),
             (QStringList{"README.txt", "marvane.exe", "pussy.ico"}));
    QVERIFY(QFile(unpacked.filePath("README.txt")).size() > 0);
    const QStringList missing = missingNotices(unpacked);
    QVERIFY2(missing.isEmpty(), qPrintable("notices missing: " + missing.join(", ")));

    // Started from where it was unpacked, in a fresh Windows, as Explorer would.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(unpacked.path());
    program.start(QStringLiteral(WINE_RUN), {"marvane.exe"});
    // pussy.ico beside the program, its working folder, gives the window its icon.
    const QString shown = windowWithIcon(program);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// marvane.exe loads only KnownDLLs and API sets at its start, the rest delay-loaded.
void tst_Package::importTable()
{
    QFile file(exe);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PeImports imports = peImports(file.readAll());
    QVERIFY2(imports.error.isEmpty(), qPrintable(imports.error));
    QStringList unknown;
    for (auto dll = imports.loadTime.cbegin(); dll != imports.loadTime.cend(); ++dll)
        if (!systemOnly(dll.key()))
            unknown << dll.key();
    QVERIFY2(unknown.isEmpty(),
             qPrintable("imported at load time from the program's folder first: " +
                        unknown.join(", ") + " (delay-load them: marvane_delay_load)"));
    QVERIFY(!imports.delayed.isEmpty());
    // Before anything is delay-loaded, System32 becomes the only place to load from.
    QVERIFY(imports.loadTime.value("kernel32.dll").contains("SetDefaultDllDirectories"));
}

// marvane.exe is at most 10 MB (10,000,000 bytes).
void tst_Package::programSize()
{
    // Downloaded on its own too, and read whole by a virus scanner at its first start: the
    // Qt it links is built for size (windows/build-qt), and a Qt feature switched back on
    // shows here.
    const qint64 size = QFileInfo(packages.filePath("marvane.exe")).size();
    QVERIFY2(size > 0 && size <= 10'000'000,
             qPrintable(QString("marvane.exe has %1 bytes, more than 10 MB").arg(size)));
}

// No DLL planted beside the program or in its working folder is loaded.
void tst_Package::plantedDlls()
{
    // The portable zip unpacked into Downloads, where a web page has left DLLs named after
    // those that marvane.exe imports, and marvane.exe started from another folder that
    // holds them too.
    const QDir planted(root.filePath("planted"));
    QVERIFY(planted.mkpath("Downloads") && planted.mkpath("work") && planted.mkpath("markers") &&
            planted.mkpath("src") && planted.mkpath("bin") && planted.mkpath("record"));
    run("unzip",
        {"-q", packages.filePath("Marvane-0.4-win64.zip"), "-d", planted.filePath("Downloads")});
    const QDir unpacked(planted.filePath("Downloads/Marvane-0.4-win64"));
    QFile file(unpacked.filePath("marvane.exe"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    PeImports imports = peImports(file.readAll());
    QVERIFY2(imports.error.isEmpty(), qPrintable(imports.error));
    // Wine's own DLLs load these from the program's folder while the process starts, before
    // the program's first instruction (WINEDEBUG=+loaddll,+relay shows the loads ahead of
    // SetDefaultDllDirectories): winex11.drv pulls in version.dll, shlwapi shcore.dll, and
    // user32 loads uxtheme.dll. Windows takes a KnownDLL's dependents from System32.
    static const QStringList pulledByWine{"version.dll", "shcore.dll", "uxtheme.dll"};
    QMap<QString, QStringList> dlls = imports.loadTime;
    dlls.insert(imports.delayed);
    QStringList names;
    for (auto dll = dlls.cbegin(); dll != dlls.cend(); ++dll) {
        if (systemOnly(dll.key()) || pulledByWine.contains(dll.key()))
            continue;
        names << dll.key();
        QString def = "LIBRARY " + dll.key() + "\nEXPORTS\n";
        for (const QString &function : dll.value())
            def += function.startsWith('#')
                       ? "ordinal" + function.mid(1) + "=stub @" + function.mid(1) + " NONAME\n"
                       : function + "=stub\n";
        QFile defFile(planted.filePath("src/" + dll.key() + ".def"));
        QVERIFY(defFile.open(QIODevice::WriteOnly));
        defFile.write(def.toLatin1());
        defFile.close();
        QFile source(planted.filePath("src/" + dll.key() + ".c"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(R"(#include <windows.h>
int stub(void) { return 0; }
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    wchar_t marker[MAX_PATH + 64], loaded[MAX_PATH];
    DWORD size = GetEnvironmentVariableW(L"PLANTED_MARKERS", marker, MAX_PATH);
    if (reason == DLL_PROCESS_ATTACH && size > 0 && size < MAX_PATH) {
        lstrcatW(marker, L"\\" NAME);
        HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        DWORD length = GetModuleFileNameW(self, loaded, MAX_PATH), written;
        WriteFile(file, loaded, length * sizeof(wchar_t), &written, NULL);
        CloseHandle(file);
    }
    return TRUE;
}
)");
        source.close();
        const QString built = planted.filePath("src/" + dll.key());
        const QByteArray compiled =
            run("x86_64-w64-mingw32-gcc", {"-shared", "-municode", "-DNAME=L\"" + dll.key() + "\"",
                                           "-o", built, source.fileName(), defFile.fileName()});
        QVERIFY2(QFile::exists(built), compiled.constData());
        QVERIFY(QFile::copy(built, unpacked.filePath(dll.key())));
        QVERIFY(QFile::copy(built, planted.filePath("work/" + dll.key())));
    }
    QVERIFY2(!names.isEmpty(), "nothing to plant");
    qInfo("planted: %s", qPrintable(names.join(' ')));

    // Wine loads a DLL found beside the program only when told to, as Windows always does.
    QStringList overrides = names;
    overrides.replaceInStrings(".dll", "");
    QProcessEnvironment plantedEnvironment = environment;
    plantedEnvironment.insert("WINEDLLOVERRIDES", overrides.join(',') + "=n,b;mscoree,mshtml=");
    plantedEnvironment.insert("PLANTED_MARKERS",
                              "Z:" + QDir::toNativeSeparators(planted.filePath("markers")));
    QVERIFY(QFile::copy(QFileInfo(exe).dir().filePath("tests/recorder.exe"),
                        planted.filePath("bin/pyinstaller.exe")));
    plantedEnvironment.insert("WINEPATH", "Z:" + QDir::toNativeSeparators(planted.filePath("bin")));
    plantedEnvironment.insert("RECORDER_OUT", planted.filePath("record"));

    QProcess program;
    program.setProcessEnvironment(plantedEnvironment);
    program.setWorkingDirectory(planted.filePath("work"));
    program.start(QStringLiteral(WINE_RUN), {unpacked.filePath("marvane.exe")});
    QString window;
    const bool shown = windowShown("^Marvane-0\\.4$", &window);
    if (shown) {
        // As Windows moves it: Wine 10 keeps a window that another X client moved where
        // it was, and takes clicks there.
        run(QStringLiteral(WINE_RUN), {QFileInfo(exe).dir().filePath("tests/windowprobe.exe"),
                                       "move", "Marvane-0.4", "0", "0"});
        run("xdotool", {"mousemove", "200", "352", "click", "1"});
    }
    const bool ran =
        shown &&
        QTest::qWaitFor([&] { return QFile::exists(planted.filePath("record/marker")); }, 30000);
    run("wineserver", {"-k"});
    program.waitForFinished(60000);
    QVERIFY2(shown, "the window did not appear");
    QVERIFY2(ran, "a press did not run the tool");
    QStringList loaded;
    for (const QFileInfo &marker : QDir(planted.filePath("markers")).entryInfoList(QDir::Files)) {
        QFile text(marker.filePath());
        text.open(QIODevice::ReadOnly);
        const QByteArray path = text.readAll();
        loaded << QString::fromUtf16(reinterpret_cast<const char16_t *>(path.constData()),
                                     path.size() / 2);
    }
    QVERIFY2(loaded.isEmpty(), qPrintable("planted DLLs loaded: " + loaded.join(", ")));
}

// The Debian package: lintian finds nothing, apt installs it, it starts, and purge removes it.
void tst_Package::debianPackage()
{
    const QString deb = packages.filePath("marvane_0.4_amd64.deb");
    const QString lint = QString::fromUtf8(run("lintian", {deb}));
    static const QRegularExpression problem(QStringLiteral("^[EW]: .*$"),
                                            QRegularExpression::MultilineOption);
    // lintian fails the listing on any warning of appstreamcli's, the missing homepage
    // among them: the listing's own findings then decide, as in tst_install.
    QStringList problems;
    bool listingFailed = false;
    for (auto match = problem.globalMatch(lint); match.hasNext();) {
        const QString line = match.next().captured(0);
        if (line.startsWith("W: marvane: appstream-metadata-validation-failed"))
            listingFailed = true;
        else
            problems << line;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(lint));
    if (listingFailed) {
        QTemporaryDir tree;
        run("dpkg-deb", {"-x", deb, tree.path()});
        const QString output = QString::fromUtf8(
            run("appstreamcli", {"validate-tree", "--no-net", "--no-color", tree.path()}));
        bool homepageMissing = false;
        QVERIFY2(appstreamFindings(output, &homepageMissing).isEmpty() && homepageMissing,
                 qPrintable(output));
        qInfo("%s", homepageUndecided);
    }

    const QByteArray installed = run("apt-get", {"install", "-y", "-q", deb});
    QVERIFY2(QFileInfo("/usr/bin/marvane").isExecutable(), installed.constData());
    for (const char *file : {"/usr/share/applications/org.example.marvane.desktop",
                             "/usr/share/metainfo/org.example.marvane.metainfo.xml",
                             "/usr/share/man/man1/marvane.1.gz", "/usr/share/doc/marvane/copyright",
                             "/usr/share/icons/hicolor/256x256/apps/marvane.png"})
        QVERIFY2(QFile::exists(file), file);
    // What software centres read: the installed listing, joined to its menu entry.
    const QByteArray listed = run("appstreamcli", {"get", "org.example.marvane"});
    QVERIFY2(listed.contains("Identifier: org.example.marvane [desktop-application]") &&
                 listed.contains("Icon: marvane"),
             listed.constData());

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(root.path());
    program.start("/usr/bin/marvane", QStringList());
    QString window;
    const bool shown = windowShown("^Marvane-0\\.4$", &window);
    program.kill();
    program.waitForFinished();

    const QByteArray removed = run("apt-get", {"purge", "-y", "-q", "marvane"});
    QVERIFY(shown);
    QVERIFY2(!QFile::exists("/usr/bin/marvane"), removed.constData());
    QVERIFY(!QFile::exists("/usr/share/doc/marvane"));
    QVERIFY(!run("appstreamcli", {"get", "org.example.marvane"}).contains("Identifier:"));
}

// SHA256SUMS checks every file that is handed out.
void tst_Package::checksums()
{
    // One line for each file that is handed out, in the form `sha256sum -c` checks.
    const QByteArray checked = run("sha256sum", {"-c", "SHA256SUMS"}, 120000, packages.path());
    QStringList lines = QString::fromUtf8(checked).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    QCOMPARE(lines, QStringList({"Marvane-0.4-win64.exe: OK", "Marvane-0.4-win64.zip: OK",
                                 "marvane.exe: OK", "marvane_0.4_amd64.deb: OK"}));

    // The program on its own is the one that the zip holds and that the tests ran.
    QFile alone(packages.filePath("marvane.exe"));
    QFile built(exe);
    QVERIFY(alone.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
    const QByteArray program = alone.readAll();
    QVERIFY(program == built.readAll());
    QVERIFY(program == run("unzip", {"-p", packages.filePath("Marvane-0.4-win64.zip"),
                                     "Marvane-0.4-win64/marvane.exe"}));
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
