// The real packaging tool, started from the real window: each case drops a script
// (and an icon) from a folder with a space and Chinese in its name, clicks "打包生成EXE"
// and runs the executable that the tool wrote.
#include "support.h"
#include "window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void package_data();
    void package();
};

void tst_EndToEnd::initTestCase()
{
    // The tool comes from a virtual environment that tests/run sets up.
    const QString toolDir = QStringLiteral(PACKAGING_TOOL_DIR);
    if (!QFileInfo(toolDir + "/pyinstaller").isExecutable())
        QFAIL(qPrintable("no pyinstaller in \"" + toolDir +
                         "\": run tests/run, which installs it from PyPI"));
    qputenv("PATH", QFile::encodeName(toolDir) + ':' + qgetenv("PATH"));
}

void tst_EndToEnd::package_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("icon");

    QTest::newRow("into dist/") << false << false;
    QTest::newRow("onto the desktop") << true << false;
    QTest::newRow("with an icon") << false << true;
}

void tst_EndToEnd::package()
{
    QFETCH(bool, desktop);
    QFETCH(bool, icon);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath("work") && dir.mkpath("源 文件") && dir.mkpath("profile"));
    const QString script = dir.filePath("源 文件/问候 a.py");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("print('packaged and running')\n");
    file.close();
    const QString iconFile = dir.filePath("源 文件/图标.ico");
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 200));
    QVERIFY(image.save(iconFile, "ICO"));

    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir.filePath("work"));
    // The desktop as a Chinese-language desktop names it.
    const DesktopSetting desktopSetting(dir.filePath("profile/桌面"));

    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMimeData scriptDrop;
    scriptDrop.setUrls({QUrl::fromLocalFile(script)});
    QVERIFY(dropOnto(window.wenjian, scriptDrop));
    if (icon) {
        QMimeData iconDrop;
        iconDrop.setUrls({QUrl::fromLocalFile(iconFile)});
        QVERIFY(dropOnto(window.ico, iconDrop));
    }
    window.zhuomian->setChecked(desktop);

    QTest::mouseClick(window.anniu, Qt::LeftButton);

    QDir::setCurrent(previousDir);
    const QString built =
        desktop ? dir.filePath("profile/桌面/dist/问候 a") : dir.filePath("work/dist/问候 a");
    QVERIFY2(QFileInfo(built).isExecutable(), qPrintable(built + " was not built"));
    QVERIFY(desktop || !QFile::exists(dir.filePath("profile/桌面")));

    QProcess run;
    run.start(built, QStringList());
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.readAllStandardOutput(), QByteArray("packaged and running\n"));
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
