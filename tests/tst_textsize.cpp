// Larger text, as the desktop's settings give it: the window grows with it, and nothing
// in it covers or cuts anything else; at the default size it stays exactly as it was.
#include "files.h"
#include "lacks.h"
#include "painted.h"
#include "window/textscale.h"
#include "window/window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

class tst_TextSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scale_data();
    void scale();
    void layout_data();
    void layout();
    void fontChange();
    void source_data();
    void source();

private:
    QFont defaultFont;
};

#ifndef Q_OS_WIN
// An X server of our own, as large as a desktop's screen and at 96 dots per inch, that
// ends with the test at the latest; its display, or empty.
static QByteArray startX(const char *screen, pid_t *server = nullptr)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QByteArray();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(fds[0]);
        const QByteArray fd = QByteArray::number(fds[1]);
        freopen("/dev/null", "w", stderr);
        // -noreset: a server that resets when its last client (xrdb) leaves refuses the
        // program that connects meanwhile.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen, "-dpi", "96",
               "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t length = pid > 0 ? read(fds[0], number, sizeof number - 1) : -1;
    close(fds[0]);
    if (length <= 0)
        return QByteArray();
    if (server)
        *server = pid;
    return ':' + QByteArray(number, int(length)).trimmed();
}

static bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}
#endif

void tst_TextSize::initTestCase()
{
#ifndef Q_OS_WIN
    if (QGuiApplication::platformName() != "xcb")
        MARVANE_LACKS("Xvfb is not installed (tests/run installs it)");
#endif
    defaultFont = QApplication::font();
}

// How much larger the window grows for a larger text, within the screen.
void tst_TextSize::scale_data()
{
    QTest::addColumn<qreal>("fontRatio");
    QTest::addColumn<QSizeF>("available");
    QTest::addColumn<qreal>("expected");

    const QSizeF desktop(1920, 1050);
    QTest::newRow("default text") << 1.0 << desktop << 1.0;
    QTest::newRow("smaller text keeps the places") << 0.9 << desktop << 1.0;
    QTest::newRow("125 %") << 1.25 << desktop << 1.25;
    QTest::newRow("200 %") << 2.0 << desktop << 2.0;
    QTest::newRow("a narrow screen stops it") << 2.0 << QSizeF(800, 1050) << 1.6;
    QTest::newRow("a low screen stops it") << 2.0 << QSizeF(1920, 600) << 1.5;
    QTest::newRow("a screen smaller than the window keeps the places")
        << 1.5 << QSizeF(400, 300) << 1.0;
    QTest::newRow("no screen sets no bound") << 2.0 << QSizeF() << 2.0;
    QTest::newRow("no font measured") << qQNaN() << desktop << 1.0;
}

void tst_TextSize::scale()
{
    QFETCH(qreal, fontRatio);
    QFETCH(QSizeF, available);
    QFETCH(qreal, expected);

    QCOMPARE(textScale(fontRatio, QSizeF(500, 400), available), expected);
}

static QHash<QString, QWidget *> controlsOf(const WinDow &window)
{
    return {{"wenjian", window.wenjian}, {"ico", window.ico},           {"anniu", window.anniu},
            {"qingchu", window.qingchu}, {"zhuomian", window.zhuomian}, {"tishi", window.tishi}};
}

// What is wrong with the window's geometry at its scale: a control outside the window,
// one that covers what another paints by more than the 3 px at which the given places
// let them touch, or a text larger than its control; empty when all is well.
static QString geometryFaults(const WinDow &window)
{
    QStringList faults;
    const QHash<QString, QWidget *> controls = controlsOf(window);
    const QStringList names{"wenjian", "ico", "anniu", "qingchu", "zhuomian", "tishi"};
    for (int i = 0; i < names.size(); ++i) {
        const QWidget *control = controls.value(names[i]);
        const QRect rect = control->geometry();
        if (!window.rect().contains(rect))
            faults << QString("%1 (%2) leaves the window (%3x%4)")
                          .arg(names[i], describe(rect))
                          .arg(window.width())
                          .arg(window.height());
        for (int j = i + 1; j < names.size(); ++j) {
            const QRect first = painted(controls.value(names[i]));
            const QRect second = painted(controls.value(names[j]));
            const QRect overlap = first.intersected(second);
            if (!overlap.isEmpty() && qMin(overlap.width(), overlap.height()) > 3)
                faults << QString("%1 (%2) covers %3 (%4)")
                              .arg(names[i], describe(first), names[j], describe(second));
        }
        QSize needed = control->sizeHint();
        if (const auto *box = qobject_cast<const QTextEdit *>(control)) {
            // A box needs room for its prompt's line, not the size Qt suggests for one.
            const QSize prompt = box->fontMetrics().size(0, box->placeholderText());
            needed = prompt + QSize(2 * box->frameWidth() + 8, 2 * box->frameWidth() + 8);
        }
        if (needed.width() > rect.width() || needed.height() > rect.height())
            faults << QString("%1 is %2x%3, its text needs %4x%5")
                          .arg(names[i])
                          .arg(rect.width())
                          .arg(rect.height())
                          .arg(needed.width())
                          .arg(needed.height());
    }
    return faults.join("; ");
}

// At each text size the window is larger in proportion, and nothing covers or cuts anything.
void tst_TextSize::layout_data()
{
    QTest::addColumn<int>("percent");

    for (int percent : {100, 125, 150, 200})
        QTest::addRow("%d %%", percent) << percent;
}

// The text of the application's font, as a desktop's text size sets it: 12 px is the
// default, 9 points at 96 dots per inch.
static void setTextSize(const QFont &font, int percent)
{
    QFont larger = font;
    larger.setPixelSize(12 * percent / 100);
    QApplication::setFont(larger);
}

void tst_TextSize::layout()
{
    QFETCH(int, percent);

    setTextSize(defaultFont, percent);
    const auto restore = qScopeGuard([this] { QApplication::setFont(defaultFont); });
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal expected = percent / 100.0;
    QVERIFY2(qAbs(window.scale - expected) < 0.1 * expected,
             qPrintable(QString("scale %1 for text of %2 %").arg(window.scale).arg(percent)));
    QCOMPARE(window.size(), QSize(qRound(500 * window.scale), qRound(400 * window.scale)));
    QCOMPARE(window.minimumSize(), window.size());
    QCOMPARE(window.maximumSize(), window.size());
    const QString faults = geometryFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    qInfo("scale %.3f: check box %s, hint %s", window.scale,
          qPrintable(describe(window.zhuomian->geometry())),
          qPrintable(describe(window.tishi->geometry())));
    if (percent != 100)
        return;
    // The default: every place and size as it has always been.
    QCOMPARE(window.scale, 1.0);
    QCOMPARE(window.wenjian->geometry(), QRect(10, 10, 480, 200));
    QCOMPARE(window.ico->geometry(), QRect(10, 230, 480, 100));
    QCOMPARE(window.anniu->geometry(), QRect(QPoint(190, 340), window.anniu->sizeHint()));
    QCOMPARE(window.qingchu->geometry(), QRect(QPoint(410, 340), window.qingchu->sizeHint()));
    QCOMPARE(window.zhuomian->geometry(), QRect(QPoint(20, 345), window.zhuomian->sizeHint()));
    QCOMPARE(window.tishi->geometry(), QRect(QPoint(10, 365), window.tishi->sizeHint()));
}

// The text size changed while the window is open: it follows, both ways.
void tst_TextSize::fontChange()
{
    setTextSize(defaultFont, 100);
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QHash<QString, QWidget *> controls = controlsOf(window);
    QHash<QString, QRect> before;
    for (auto it = controls.begin(); it != controls.end(); ++it)
        before.insert(it.key(), it.value()->geometry());

    setTextSize(defaultFont, 200);
    QTRY_VERIFY2(window.width() > 900, qPrintable(QString::number(window.width())));
    QString faults = geometryFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // Every control's text grows with it, the hint's too.
    for (auto it = controls.begin(); it != controls.end(); ++it)
        QVERIFY2(
            it.value()->fontInfo().pixelSize() >= 23,
            qPrintable(QString("%1: %2 px").arg(it.key()).arg(it.value()->fontInfo().pixelSize())));

    setTextSize(defaultFont, 100);
    QTRY_COMPARE(window.size(), QSize(500, 400));
    for (auto it = controls.begin(); it != controls.end(); ++it)
        QCOMPARE(it.value()->geometry(), before.value(it.key()));
    QApplication::setFont(defaultFont);
}

void tst_TextSize::source_data()
{
    // Variables for the program; a setting of the desktop's, written before it starts;
    // the text's size in per cent (0: none given, the screen bounds the window).
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("percent");

#ifdef Q_OS_WIN
    // Windows' Text size: Windows keeps the percentage as TextScaleFactor and hands
    // programs its system fonts that much larger, the message font among them (Qt's
    // application font). Wine keeps no text scale of its own: the prefix gets the
    // message font as Windows then gives it.
    QTest::newRow("Text size 100 %") << QStringList() << "text size" << 100;
    QTest::newRow("Text size 125 %") << QStringList() << "text size" << 125;
    QTest::newRow("Text size 150 %") << QStringList() << "text size" << 150;
    QTest::newRow("Text size 200 %") << QStringList() << "text size" << 200;
#else
    // Qt 5 takes a font DPI as larger text only; Qt 6 as a scale of the whole window,
    // unless its scaling is off.
    for (int percent : {100, 125, 150, 200})
        QTest::addRow("QT_FONT_DPI %d", 96 * percent / 100)
            << QStringList{"QT_FONT_DPI=" + QString::number(96 * percent / 100)} << QString()
            << percent;
    QTest::newRow("QT_FONT_DPI 144, Qt's scaling off")
        << QStringList{"QT_FONT_DPI=144", "QT_ENABLE_HIGHDPI_SCALING=0"} << QString() << 150;
    // What GNOME's Large Text sets for X11 programs.
    QTest::newRow("Xft.dpi 120") << QStringList() << "Xft.dpi: 120" << 125;
    QTest::newRow("Xft.dpi 192") << QStringList() << "Xft.dpi: 192" << 200;
    // A larger font chosen in the platform theme's settings.
    const QString theme = QT_VERSION_MAJOR == 5 ? "qt5ct" : "qt6ct";
    QTest::addRow("%s font 13.5 pt", qPrintable(theme))
        << QStringList{"QT_QPA_PLATFORMTHEME=" + theme} << theme + " 13.5" << 150;
    QTest::addRow("%s font 18 pt", qPrintable(theme))
        << QStringList{"QT_QPA_PLATFORMTHEME=" + theme} << theme + " 18" << 200;
    // Text only: Qt 6 would otherwise scale the whole window, which no screen smaller than
    // it holds.
    QTest::newRow("200 % on a screen of 800 x 600")
        << QStringList{"QT_FONT_DPI=192", "QT_ENABLE_HIGHDPI_SCALING=0"} << "screen 800x600x24"
        << 0;
#endif
}

#ifdef Q_OS_WIN
// The size of the client area of process `pid`'s visible window, once it has one.
static QSize windowSizeOf(qint64 pid)
{
    struct Search
    {
        DWORD pid;
        HWND found;
    } search{DWORD(pid), nullptr};
    (void)QTest::qWaitFor(
        [&] {
            EnumWindows(
                [](HWND window, LPARAM parameter) -> BOOL {
                    auto *search = reinterpret_cast<Search *>(parameter);
                    DWORD owner = 0;
                    GetWindowThreadProcessId(window, &owner);
                    if (owner != search->pid || !IsWindowVisible(window))
                        return TRUE;
                    search->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        30000);
    RECT client{};
    if (!search.found || !GetClientRect(search.found, &client))
        return QSize();
    return QSize(client.right, client.bottom);
}

// Runs reg.exe in this test's own prefix; whether it did.
static bool reg(const QStringList &arguments)
{
    QProcess process;
    process.start("reg", arguments);
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

// Windows' Text size, as its settings store it, until destroyed.
class TextSizeSetting
{
public:
    explicit TextSizeSetting(int percent)
    {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
        LOGFONTW font = metrics.lfMessageFont;
        // Windows' message font is 9 points at 100 %: 12 px at 96 dots per inch.
        font.lfHeight = -12 * percent / 100;
        const QByteArray bytes(reinterpret_cast<const char *>(&font), sizeof font);
        set = reg({"add", metrics_key, "/v", "MessageFont", "/t", "REG_BINARY", "/d",
                   QString::fromLatin1(bytes.toHex()), "/f"}) &&
              reg({"add", accessibility_key, "/v", "TextScaleFactor", "/t", "REG_DWORD", "/d",
                   QString::number(percent), "/f"});
    }
    ~TextSizeSetting()
    {
        reg({"delete", metrics_key, "/v", "MessageFont", "/f"});
        reg({"delete", accessibility_key, "/v", "TextScaleFactor", "/f"});
    }
    bool set = false;

private:
    const QString metrics_key = "HKCU\\Control Panel\\Desktop\\WindowMetrics";
    const QString accessibility_key = "HKCU\\Software\\Microsoft\\Accessibility";
};
#else
// The size of process `pid`'s visible window on `display`, once it has one.
static QSize windowSizeOf(qint64 pid, const QProcessEnvironment &environment)
{
    QSize size;
    (void)QTest::qWaitFor(
        [&] {
            QProcess xdotool;
            xdotool.setProcessEnvironment(environment);
            xdotool.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid),
                                      "--name", "^Marvane-0\\.4$", "getwindowgeometry", "--shell"});
            xdotool.waitForFinished(10000);
            const QString output = QString::fromUtf8(xdotool.readAllStandardOutput());
            const QRegularExpressionMatch width = QRegularExpression("WIDTH=(\\d+)").match(output);
            const QRegularExpressionMatch height =
                QRegularExpression("HEIGHT=(\\d+)").match(output);
            if (width.hasMatch() && height.hasMatch())
                size = QSize(width.captured(1).toInt(), height.captured(1).toInt());
            return size.isValid();
        },
        30000);
    return size;
}
#endif

// The program itself, started with the larger text as a desktop's setting gives it:
// its window grows with the text, on screen, by as much.
void tst_TextSize::source()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, setting);
    QFETCH(int, percent);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    for (const QString &variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QSize available(0, 0);
#ifdef Q_OS_WIN
    // Windows' display scaling, as the prefix has it: 96 dots per inch are 100 %.
    const qreal display = qEnvironmentVariableIntValue("WINE_LOGPIXELS") > 0
                              ? qEnvironmentVariableIntValue("WINE_LOGPIXELS") / 96.0
                              : 1.0;
    std::unique_ptr<TextSizeSetting> textSize;
    if (setting == "text size") {
        textSize.reset(new TextSizeSetting(percent));
        QVERIFY(textSize->set);
    }
#else
    const qreal display = 1;
    pid_t smallScreen = 0;
    const auto endSmallScreen = qScopeGuard([&] {
        if (smallScreen > 0) {
            kill(smallScreen, SIGTERM);
            waitpid(smallScreen, nullptr, 0);
        }
    });
    for (const char *program : {"xdotool", "xrdb"}) {
        if (!haveProgram(program)) {
            MARVANE_LACKS(QString::fromLatin1(program) +
                          " is not installed (tests/run installs it)");
        }
    }
    environment.insert("LANG", "C.UTF-8");
    environment.remove("LC_ALL");
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    if (setting.startsWith("qt")) {
        const QString theme = setting.section(' ', 0, 0);
        if (!QFile::exists(QString("/usr/share/%1").arg(theme)) &&
            QStandardPaths::findExecutable(theme).isEmpty()) {
            MARVANE_LACKS(theme + " is not installed (tests/run installs it)");
        }
        QVERIFY(QDir(home.path()).mkpath("config/" + theme));
        writeFile(home.filePath(QString("config/%1/%1.conf").arg(theme)),
                  QString("[Fonts]\ngeneral=\"Sans Serif,%1,-1,5,50,0,0,0,0,0\"\n")
                      .arg(setting.section(' ', 1))
                      .toUtf8());
    }
    if (setting.startsWith("screen ")) {
        pid_t server = 0;
        const QByteArray display = startX(qPrintable(setting.section(' ', 1)), &server);
        QVERIFY2(!display.isEmpty(), "the second X server did not start");
        smallScreen = server;
        environment.insert("DISPLAY", QString::fromLatin1(display));
        available = QSize(800, 600);
    }
    QProcess xrdb;
    xrdb.setProcessEnvironment(environment);
    xrdb.start("xrdb", {"-merge"});
    xrdb.write(setting.startsWith("Xft.dpi") ? setting.toUtf8() + "\n" : QByteArray("\n"));
    xrdb.closeWriteChannel();
    QVERIFY(xrdb.waitForFinished(10000));
    const auto clearResources = qScopeGuard([&] {
        QProcess::execute("env", {"DISPLAY=" + environment.value("DISPLAY"), "xrdb", "-remove"});
    });
#endif
    QProcess marvane;
    marvane.setProcessEnvironment(environment);
    marvane.setWorkingDirectory(home.path());
    marvane.start(MARVANE_PATH, QStringList());
    QVERIFY(marvane.waitForStarted());
    const auto end = qScopeGuard([&] {
        marvane.kill();
        marvane.waitForFinished();
    });
#ifdef Q_OS_WIN
    const QSize size = windowSizeOf(marvane.processId());
#else
    const QSize size = windowSizeOf(marvane.processId(), environment);
#endif
    QVERIFY2(size.isValid(),
             qPrintable("the window did not appear on " + environment.value("DISPLAY") +
                        (marvane.state() == QProcess::NotRunning
                             ? ", the program ended with " + QString::number(marvane.exitCode())
                             : QString(", the program still running")) +
                        ": " + QString::fromLocal8Bit(marvane.readAllStandardError())));
    qInfo("the window: %dx%d on screen", size.width(), size.height());
    if (percent == 0) {
        QVERIFY2(size.width() <= available.width() && size.height() <= available.height(),
                 qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY2(size.width() > 600, qPrintable(QString::number(size.width())));
        return;
    }
    // Fonts come in whole pixels and their heights hinted: within a tenth of the text's.
    const QSize expected(qRound(500 * display * percent / 100),
                         qRound(400 * display * percent / 100));
    QVERIFY2(qAbs(size.width() - expected.width()) <= expected.width() / 10 &&
                 qAbs(size.height() - expected.height()) <= expected.height() / 10,
             qPrintable(QString("%1x%2 on screen for text of %3 %")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(percent)));
    if (percent == 100)
        QCOMPARE(size, expected);
}

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // Offscreen's screen is 800 x 600: too small for twice the text.
    if (haveProgram("Xvfb")) {
        const QByteArray display = startX("2560x1600x24");
        if (!display.isEmpty()) {
            qputenv("DISPLAY", display);
            qputenv("QT_QPA_PLATFORM", "xcb");
            qunsetenv("WAYLAND_DISPLAY");
            qunsetenv("QT_FONT_DPI");
        }
    }
#endif
    QApplication app(argc, argv);
    tst_TextSize test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textsize.moc"
