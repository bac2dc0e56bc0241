// `cmake --install` into a fresh prefix lays out a desktop program.
#include "appstream.h"
#include "lacks.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// The text of the first `name` element, or of its attribute `attribute`, in the
// installed AppStream file; null if there is none.
static QString metainfoValue(const QString &file, const QString &name, const QString &attribute)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&in);
    while (!xml.atEnd()) {
        // The first match in document order wins, so for "release" the answer comes from the entry
        // listed first. A newest release placed lower in the file would fail the version and date
        // rows.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            return attribute.isEmpty() ? xml.readElementText()
                                       : xml.attributes().value(attribute).toString();
    }
    // A parse error ends up here too, since atEnd() turns true on malformed XML. The rows all
    // expect non-empty text, so a null result fails them.
    return QString();
}

// Qt Test runs initTestCase() first and then the other slots in the order declared, each with the
// rows of its _data slot. The install happens once, and the later tests only read its result, so
// they don't depend on each other. windowIcon() is the exception that looks at the source tree
// instead.
class tst_Install : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void files_data();
    void files();
    void desktopEntry_data();
    void desktopEntry();
    void desktopEntryValid();
    void metainfoValid();
    void metainfo_data();
    void metainfo();
    void windowIcon();

private:
    // Deleted with the test object, after the last test has read from it.
    QTemporaryDir prefix;
};

void tst_Install::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the remaining tests, so none of them runs
    // against a missing or partial install.
    QVERIFY(prefix.isValid());
    QProcess install;
    // CMake's error messages go straight to the test's own output, where they explain a non-zero
    // exit code.
    install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    install.start(CMAKE_COMMAND, {"--install", BINARY_DIR, "--prefix", prefix.path()});
    // Also false when cmake could not be started, so the exit code is read only from a run that
    // ended.
    QVERIFY(install.waitForFinished(60000));
    QCOMPARE(install.exitCode(), 0);
}

// Each installed file is where a desktop looks for it, the icons at their sizes.
void tst_Install::files_data()
{
    QTest::addColumn<QString>("file");
    // A default QSize is -1 x -1, for which isValid() is false; files() relies on that to leave
    // out the image checks.
    QTest::addColumn<QSize>("imageSize"); // invalid for files that are no image

    QTest::newRow("program") << "bin/marvane" << QSize();
    QTest::newRow("desktop entry") << "share/applications/org.example.marvane.desktop" << QSize();
    QTest::newRow("software centre listing")
        << "share/metainfo/org.example.marvane.metainfo.xml" << QSize();
    QTest::newRow("manual page") << "share/man/man1/marvane.1.gz" << QSize();
    QTest::newRow("copyright") << "share/doc/marvane/copyright" << QSize();
    // arg() replaces both %1 in the path: 48 gives share/icons/hicolor/48x48/apps/marvane.png,
    // expected to measure 48 x 48.
    for (int size : {32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString("icon %1").arg(size)))
            << QString("share/icons/hicolor/%1x%1/apps/marvane.png").arg(size) << QSize(size, size);
}

void tst_Install::files()
{
    QFETCH(QString, file);
    QFETCH(QSize, imageSize);

    const QFileInfo info(QDir(prefix.path()).filePath(file));
    QVERIFY2(info.isFile(), qPrintable(file));
    if (file.startsWith("bin/"))
        QVERIFY(info.isExecutable());
    if (imageSize.isValid()) {
        const QImage image(info.filePath());
        // An image that can't be decoded has size 0 x 0, so a damaged icon fails here as well as
        // one of the wrong size.
        QCOMPARE(image.size(), imageSize);
        QVERIFY(image.hasAlphaChannel());
    }
}

// The menu entry's keys.
void tst_Install::desktopEntry_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // empty: the key must be absent

    QTest::newRow("type") << "Type"
                          << "Application";
    QTest::newRow("exec") << "Exec"
                          << "marvane";
    QTest::newRow("icon") << "Icon"
                          << "marvane";
    // The tool writes into the working directory, which stays the user's.
    QTest::newRow("no working directory") << "Path" << QString();
    // The window's WM_CLASS, for docks that match windows to their entry.
    QTest::newRow("window class") << "StartupWMClass"
                                  << "marvane";
    // No terminal beside the window: each run opens one of its own for the tool.
    QTest::newRow("no terminal") << "Terminal"
                                 << "false";
}

void tst_Install::desktopEntry()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QFile file(QDir(prefix.path()).filePath("share/applications/org.example.marvane.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString found;
    bool present = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        // The "=" ends the key, so "Icon" matches neither a longer key nor a localised
        // "Icon[...]=". For "Type=Application" the value starts at index 5. Group headers are not
        // looked at, and the last match in the file counts.
        if (line.startsWith(key + "=")) {
            present = true;
            found = line.mid(key.size() + 1);
        }
    }
    // Presence is compared apart from the value because "Path=" with nothing after it would also
    // leave `found` empty, yet the key would be there.
    QCOMPARE(present, !value.isEmpty());
    QCOMPARE(found, value);
}

// desktop-file-validate finds nothing in the menu entry.
void tst_Install::desktopEntryValid()
{
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        MARVANE_LACKS("desktop-file-validate is not installed (tests/run installs it)");
    QProcess validate;
    validate.start(
        "desktop-file-validate",
        {QDir(prefix.path()).filePath("share/applications/org.example.marvane.desktop")});
    QVERIFY2(validate.waitForFinished(10000),
             "desktop-file-validate missing (tests/run installs it)");
    QCOMPARE(validate.exitCode(), 0);
    QCOMPARE(validate.readAll(), QByteArray());
}

// appstreamcli validate finds nothing in the listing but what the owner has yet to decide.
void tst_Install::metainfoValid()
{
    if (QStandardPaths::findExecutable("appstreamcli").isEmpty())
        MARVANE_LACKS("appstreamcli is not installed (tests/run installs it)");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(
        "appstreamcli",
        {"validate", "--no-net", "--no-color",
         QDir(prefix.path()).filePath("share/metainfo/org.example.marvane.metainfo.xml")});
    QVERIFY2(validate.waitForFinished(30000), "appstreamcli missing (tests/run installs it)");
    const QString output = QString::fromUtf8(validate.readAll());
    // Neither errors nor warnings: software centres skip or flag such listings. Only the
    // homepage, which is not ours to name, is let through; appstreamcli 1.0 then fails.
    bool homepageMissing = false;
    QVERIFY2(appstreamFindings(output, &homepageMissing).isEmpty(), qPrintable(output));
    QVERIFY2(validate.exitCode() == 0 || homepageMissing, qPrintable(output));
    if (homepageMissing)
        qInfo("%s", homepageUndecided);
}

// The listing names the program as software centres join it to its menu entry, and its release.
void tst_Install::metainfo_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("expected");

    // GNOME Software and Discover join the listing and the menu entry by these names.
    QTest::newRow("id") << "id" << QString() << "org.example.marvane";
    QTest::newRow("launchable") << "launchable" << QString() << "org.example.marvane.desktop";

    // The newest release is the one the Debian changelog names, on the same day.
    QFile changelog(QStringLiteral(SOURCE_DIR "/packaging/changelog"));
    QVERIFY(changelog.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(changelog.readAll());
    // Without the multiline option ^ matches only at the start of the text, so this is the top
    // entry: "marvane (1.2) ..." would capture "1.2".
    const QRegularExpressionMatch version =
        QRegularExpression("^marvane \\(([^)]+)\\)").match(text);
    // The first trailer line belongs to that same top entry. The date is what follows the two
    // spaces after the closing ">".
    const QRegularExpressionMatch date =
        QRegularExpression("\\n -- [^\\n]*>  ([^\\n]+)").match(text);
    QVERIFY(version.hasMatch() && date.hasMatch());
    const QDateTime released = QDateTime::fromString(date.captured(1), Qt::RFC2822Date);
    QVERIFY2(released.isValid(), qPrintable(date.captured(1)));
    QTest::newRow("release version") << "release"
                                     << "version" << version.captured(1);
    // The day is taken in UTC: an entry signed at 00:30 +0100 is 23:30 UTC, so the listing must
    // carry the day before.
    QTest::newRow("release date") << "release"
                                  << "date" << released.toUTC().date().toString(Qt::ISODate);
}

void tst_Install::metainfo()
{
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(QString, expected);

    const QDir share(QDir(prefix.path()).filePath("share"));
    QCOMPARE(metainfoValue(share.filePath("metainfo/org.example.marvane.metainfo.xml"), element,
                           attribute),
             expected);
    // A matching name is not enough: the desktop file it refers to must be installed under
    // share/applications.
    if (element == "launchable")
        QVERIFY(QFile::exists(share.filePath("applications/" + expected)));
}

// pussy.ico, the window's icon, reads as an image of at least 32 pixels.
void tst_Install::windowIcon()
{
    // The repository's pussy.ico, read as the window reads it.
    const QImage image(QStringLiteral(SOURCE_DIR "/pussy.ico"), "ICO");
    // The format is named explicitly, so the image is null if Qt has no ICO reader as well as when
    // the file is missing or damaged.
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 32);
}

// No display is needed: the tests use files, processes and QImage, none of which requires a GUI
// application object.
QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
