// The packages as users get them: the Windows program's resources; the installer run
// silently under Wine, the program started from its Start-menu entry, and uninstalled;
// the portable zip started from where it was unpacked; the Debian package installed for
// real, started and removed again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_Package : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void versionResource_data();
    void versionResource();
    void fileIcon();
    void installer();
    void portableZip();
    void debianPackage();

private:
    QByteArray run(const QString &program, const QStringList &arguments, int timeout = 120000,
                   const QString &directory = QString());
    bool windowShown(const QString &title, QString *window);
    QStringList missingNotices(const QDir &folder);
    QString windowWithIcon(QProcess &program);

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
        {"Qt6Core", {"Qt", "double-conversion", "TinyCBOR", "easing", "BLAKE2", "hashes"}},
        {"Qt6Gui", {"Qt", "MD4C", "ICC"}},
        {"Qt6Widgets", {"Qt"}},
        {"Qt6EntryPoint", {"Qt"}},
        {"qwindows", {"Qt"}},
        {"qwindowsvistastyle", {"Qt"}},
        {"qico", {"Qt"}},
        {"qgif", {"Qt"}},
        {"qjpeg", {"Qt"}},
        {"Qt6BundledZLIB", {"zlib"}},
        {"Qt6BundledLibpng", {"libpng"}},
        {"Qt6BundledLibjpeg", {"libjpeg-turbo"}},
        {"Qt6BundledFreetype", {"FreeType"}},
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
    static const QRegularExpression library(QStringLiteral("/lib([^/ ]+)\\.a\\b|(-static)\\b"));
    for (auto match = library.globalMatch(link); match.hasNext();) {
        const auto found = match.next();
        const QString name = found.captured(1).isEmpty() ? found.captured(2) : found.captured(1);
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
    // and refuse a program that connects meanwhile.
    xvfb.start("Xvfb",
               {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
    QVERIFY(xvfb.waitForReadyRead(15000));
    environment.insert("DISPLAY", ":" + QString::fromLatin1(xvfb.readLine()).trimmed());
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("XDG_RUNTIME_DIR", root.path());
    environment.insert("WINEPREFIX", root.filePath("wineprefix"));
}

void tst_Package::cleanupTestCase()
{
    run("wineserver", {"-k"});
    xvfb.terminate();
    xvfb.waitForFinished();
}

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

void tst_Package::installer()
{
    const QDir c(root.filePath("wineprefix/drive_c"));
    const QString folder = c.filePath("Program Files/Marvane");
    const QString menu = c.filePath("ProgramData/Microsoft/Windows/Start Menu/Programs/Marvane");
    const QString work = c.filePath("users/Public/Documents/Marvane");
    const QString key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Marvane";

    run(QStringLiteral(WINE_RUN), {packages.filePath("Marvane-0.4-win64.exe"), "/S"});
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"README.txt", "Uninstall.exe", "marvane.exe", "pussy.ico"}));
    QVERIFY(QFile::exists(folder + "/licenses/THIRD-PARTY.md"));
    QVERIFY(QFile::exists(menu + "/Marvane.lnk"));
    const QStringList missing = missingNotices(QDir(folder));
    QVERIFY2(missing.isEmpty(), qPrintable("notices missing: " + missing.join(", ")));
    QVERIFY(QFile::exists(work + "/pussy.ico"));
    const QByteArray entry = run("wine", {"reg", "query", key});
    QVERIFY2(entry.contains("DisplayIcon    REG_SZ    C:\\Program Files\\Marvane\\marvane.exe"),
             entry.constData());
    QVERIFY(entry.contains("DisplayName    REG_SZ    Marvane 0.4"));

    // Started from the Start menu: it works in its folder, where it finds its icon.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start("wine", {"start", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
                                    "Marvane\\Marvane.lnk"});
    const QString shown = windowWithIcon(program);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // The uninstaller runs from a copy of itself; everything goes.
    run("wine", {"C:\\Program Files\\Marvane\\Uninstall.exe", "/S"});
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(folder), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(menu), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(work), 10000);
    QVERIFY(!run("wine", {"reg", "query", key}).contains("DisplayName"));
    run("wineserver", {"-k"});
}

void tst_Package::portableZip()
{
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

void tst_Package::debianPackage()
{
    const QString deb = packages.filePath("marvane_0.4_amd64.deb");
    const QByteArray lint = run("lintian", {deb});
    QVERIFY2(!lint.contains("\nE: ") && !lint.startsWith("E: "), lint.constData());

    const QByteArray installed = run("apt-get", {"install", "-y", "-q", deb});
    QVERIFY2(QFileInfo("/usr/bin/marvane").isExecutable(), installed.constData());
    for (const char *file :
         {"/usr/share/applications/marvane.desktop", "/usr/share/man/man1/marvane.1.gz",
          "/usr/share/doc/marvane/copyright", "/usr/share/icons/hicolor/256x256/apps/marvane.png"})
        QVERIFY2(QFile::exists(file), file);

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
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
