// The window as its platform draws it: Windows' under Wine on the windows platform, and
// the readability of its texts in the palettes that themes give, on every platform.
#include "contrast.h"
#include "painted.h"
#include "window/window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QPushButton>
#include <QStyle>
#include <QStyleHints>
#include <QTextEdit>
#include <QtTest>
#ifdef Q_OS_WIN
#include <private/qfont_p.h>
#include <private/qfontengine_p.h>
#endif

class tst_Look : public QObject
{
    Q_OBJECT

private slots:
    void style_data();
    void style();
    void fits_data();
    void fits();
    void readable_data();
    void readable();
#ifdef Q_OS_WIN
    void textEngine();
#endif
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

// The style that Qt takes on each version of Windows.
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

static QHash<QString, QWidget *> controlsOf(const WinDow &window)
{
    return {{"wenjian", window.wenjian}, {"ico", window.ico},           {"anniu", window.anniu},
            {"qingchu", window.qingchu}, {"zhuomian", window.zhuomian}, {"tishi", window.tishi}};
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
    const QHash<QString, QWidget *> controls = controlsOf(window);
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

static bool darkScheme()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
#else
    return false;
#endif
}

// Palettes as themes give them, the prompt at half the text's strength as Qt derives it:
// "dark" as qt5ct's "darker", "mid-grey" a base on which that prompt falls far below
// 4.5 : 1 while the text stays above it.
static QPalette themePalette(const QString &name)
{
    QPalette palette = QApplication::palette();
    if (name == "dark") {
        for (auto role : {QPalette::Window, QPalette::Button})
            palette.setColor(role, QColor(0x30, 0x30, 0x30));
        palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, QColor(0xe0, 0xe0, 0xe0));
    } else if (name == "mid-grey") {
        palette.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
        palette.setColor(QPalette::Text, Qt::black);
    }
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        QColor prompt = palette.color(group, QPalette::Text);
        prompt.setAlpha(128);
        palette.setColor(group, QPalette::PlaceholderText, prompt);
    }
    return palette;
}

void tst_Look::readable_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("palette"); // the platform's own where empty
    QTest::addColumn<bool>("afterShown"); // the palette changes once the window is shown

    // WCAG's 4.5 : 1 for text, the boxes' prompts included.
    for (const char *control : {"wenjian", "ico", "anniu", "qingchu", "zhuomian", "tishi"})
        QTest::newRow(control) << control << QString() << false;
    // A theme's palette, as a desktop's settings give it before the window opens or while
    // it is open. Windows' own are those of the Wine prefixes.
    for (const char *control : {"wenjian", "ico"}) {
        for (const char *palette : {"dark", "mid-grey"}) {
            QTest::addRow("%s, %s", control, palette) << control << palette << false;
            QTest::addRow("%s, %s after shown", control, palette) << control << palette << true;
        }
    }
}

// The text that a control shows: a box its placeholder, the others their own.
static QString shownText(QWidget *control)
{
    if (auto box = qobject_cast<QTextEdit *>(control))
        return box->placeholderText();
    if (auto button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    return qobject_cast<QLabel *>(control)->text();
}

static void setShownText(QWidget *control, const QString &text)
{
    if (auto box = qobject_cast<QTextEdit *>(control))
        box->setPlaceholderText(text);
    else if (auto button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else
        qobject_cast<QLabel *>(control)->setText(text);
}

// The strongest contrast between the control's text and what its style paints behind it:
// the control is drawn with and without its text, and the pixels that differ compared.
static double inkContrast(QWidget *control)
{
    const QImage with = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString text = shownText(control);
    setShownText(control, QString());
    const QImage without = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    setShownText(control, text);
    double best = 1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const double ink = luminance(with.pixelColor(x, y));
            const double back = luminance(without.pixelColor(x, y));
            best = qMax(best, (qMax(ink, back) + 0.05) / (qMin(ink, back) + 0.05));
        }
    }
    return best;
}

// Each control's text against what its style paints behind it, in the light and the dark
// scheme that Windows' settings choose (the dark one must darken the window too), and in
// the palettes of themes.
void tst_Look::readable()
{
    QFETCH(QString, control);
    QFETCH(QString, palette);
    QFETCH(bool, afterShown);

    const bool windows = QGuiApplication::platformName() == "windows";
    if (windows && !palette.isEmpty())
        QSKIP("Windows' palettes are its settings', in the prefixes of their own");
    const QPalette original = QApplication::palette();
    if (!palette.isEmpty() && !afterShown)
        QApplication::setPalette(themePalette(palette));
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (afterShown) {
        QApplication::setPalette(themePalette(palette));
        QCoreApplication::processEvents();
    }
    // No blinking text cursor in the pictures.
    window.anniu->setFocus();
    const QHash<QString, QWidget *> controls = controlsOf(window);
    const QImage shot = window.grab().toImage();
    const QColor corner = shot.pixelColor(2, shot.height() - 3);
    const bool dark = palette.isEmpty() ? darkScheme() : palette == "dark";
    const bool darkWindow = luminance(corner) < 0.1;
    const double contrast = inkContrast(controls.value(control));
    QApplication::setPalette(original);
    if (windows || !palette.isEmpty())
        QVERIFY2(darkWindow == dark, qPrintable(QString("the window is %1 in the %2 scheme")
                                                    .arg(corner.name(), dark ? "dark" : "light")));
    QVERIFY2(
        contrast >= 4.5,
        qPrintable(
            QString("contrast %1 : 1 in the %2 style").arg(contrast, 0, 'f', 2).arg(styleName())));
}

#ifdef Q_OS_WIN
// Qt draws the text with DirectWrite: since Qt 6.8 at any scale, before only on a scaled
// display. A Qt built without Direct2D leaves DirectWrite out for GDI, whose text comes
// out lighter and thinner at 150 %.
void tst_Look::textEngine()
{
    if (QGuiApplication::platformName() != "windows")
        QSKIP("the font engines checked here are Windows'");
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (QT_VERSION < QT_VERSION_CHECK(6, 8, 0) && window.devicePixelRatioF() == 1)
        QSKIP("this Qt draws unscaled text with GDI");
    QFontEngine *engine =
        QFontPrivate::get(window.anniu->font())->engineForScript(QChar::Script_Han);
    QVERIFY(engine);
    if (engine->type() == QFontEngine::Multi)
        engine = static_cast<QFontEngineMulti *>(engine)->engine(0);
    QCOMPARE(int(engine->type()), int(QFontEngine::DirectWrite));
}
#endif

QTEST_MAIN(tst_Look)
#include "tst_look.moc"
