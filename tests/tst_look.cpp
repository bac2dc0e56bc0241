#include "window.h"

#include <QCheckBox>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QtTest>

// The window as Windows draws it, run under Wine on the windows platform.
class tst_Look : public QObject
{
    Q_OBJECT

private slots:
    void style_data();
    void style();
    void fits_data();
    void fits();
};

static QString styleName()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 1, 0)
    return QApplication::style()->name();
#else
    return QApplication::style()->objectName();
#endif
}

static bool windows11()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    return QOperatingSystemVersion::current() >= QOperatingSystemVersion::Windows11;
#else
    return false;
#endif
}

void tst_Look::style_data()
{
    QTest::addColumn<bool>("onWindows11");
    QTest::addColumn<QString>("style");

    // Qt 5 draws every Windows with the Vista style.
    const QString newest = QT_VERSION >= QT_VERSION_CHECK(6, 7, 0) ? "windows11" : "windowsvista";
    QTest::newRow("Windows 11") << true << newest;
    QTest::newRow("Windows 10 and before") << false << "windowsvista";
}

void tst_Look::style()
{
    QFETCH(bool, onWindows11);
    QFETCH(QString, style);

    if (QGuiApplication::platformName() != "windows")
        QSKIP("the native style is the windows platform's");
    if (windows11() != onWindows11)
        QSKIP("this Windows reports another version");
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(styleName(), style);
    QCOMPARE(window.anniu->style()->metaObject(), QApplication::style()->metaObject());
}

// What the control paints: a check box its indicator and its text, the ink in a box that
// its style makes taller; the others their whole rectangle.
static QRect painted(QWidget *control)
{
    if (!qobject_cast<QCheckBox *>(control))
        return control->geometry();
    const QImage image = control->grab().toImage();
    // The text starts at the left: the far corner is the background.
    const QRgb background = image.pixel(image.width() - 1, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    const qreal ratio = image.devicePixelRatio();
    return QRectF(ink.x() / ratio, ink.y() / ratio, ink.width() / ratio, ink.height() / ratio)
        .toAlignedRect()
        .translated(control->pos());
}

static QString describe(const QRect &rect)
{
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

void tst_Look::fits_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const QStringList controls{"wenjian", "ico", "anniu", "qingchu", "zhuomian", "tishi"};
    for (int i = 0; i < controls.size(); ++i) {
        QTest::addRow("%s in the window", qPrintable(controls[i])) << controls[i] << QString();
        for (int j = i + 1; j < controls.size(); ++j)
            QTest::addRow("%s beside %s", qPrintable(controls[i]), qPrintable(controls[j]))
                << controls[i] << controls[j];
    }
}

// The style's fonts and paddings decide the size of what takes its natural size: what
// it paints must stay within the window and clear of the others, at any scale.
void tst_Look::fits()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    if (QGuiApplication::platformName() != "windows")
        QSKIP("the look checked here is Windows'");
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QHash<QString, QWidget *> controls{
        {"wenjian", window.wenjian}, {"ico", window.ico},           {"anniu", window.anniu},
        {"qingchu", window.qingchu}, {"zhuomian", window.zhuomian}, {"tishi", window.tishi}};
    const QRect rect = painted(controls.value(first));
    if (second.isEmpty()) {
        QVERIFY2(window.rect().contains(rect), qPrintable(QString("%1 at %2 in a window of %3x%4")
                                                              .arg(first, describe(rect))
                                                              .arg(window.width())
                                                              .arg(window.height())));
        return;
    }
    const QRect other = painted(controls.value(second));
    QVERIFY2(!rect.intersects(other),
             qPrintable(QString("%1 (%2) overlaps %3 (%4) in the %5 style")
                            .arg(first, describe(rect), second, describe(other), styleName())));
}

QTEST_MAIN(tst_Look)
#include "tst_look.moc"
