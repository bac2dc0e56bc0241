// The window itself: its layout and icon, drops onto its boxes, the clear button, the
// keyboard, what a screen reader reads, and the hint's contrast.
#include "contrast.h"
#include "drops.h"
#include "window/boxpaths.h"
#include "window/window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// Returns null for a name missing from the table, as QHash::value then gives a default-constructed
// pointer. A new control has to be added here before a row can name it.
static QWidget *control(WinDow &window, const QString &name)
{
    // Built anew on each call, because the pointers belong to the window passed in and each row
    // has another one.
    const QHash<QString, QWidget *> controls{
        {"window", &window},     {"wenjian", window.wenjian}, {"ico", window.ico},
        {"anniu", window.anniu}, {"qingchu", window.qingchu}, {"zhuomian", window.zhuomian},
        {"tishi", window.tishi}};
    return controls.value(name);
}

class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void icon_data();
    void icon();
    void drops_data();
    void drops();
    void clear_data();
    void clear();
    void keyboard_data();
    void keyboard();
    void accessibility_data();
    void accessibility();
    void hintContrast_data();
    void hintContrast();

private:
    // Owned here: made by init and deleted by cleanup. It is a pointer so that each row can have a
    // new directory while the test object lives on.
    QTemporaryDir *workDir = nullptr;
    // The directory to go back to, noted by init before it changes the current one.
    QString previousDir;
};

// Text of the default size, 9 points at 96 dots per inch, as Windows and the desktops
// give it: Qt 5's offscreen platform has 12 points at 100, for which the window grows.
void tst_Window::initTestCase()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
}

// Each case runs in a working directory of its own, as the icon is read from there.
void tst_Window::init()
{
    workDir = new QTemporaryDir;
    QVERIFY(workDir->isValid());
    previousDir = QDir::currentPath();
    QDir::setCurrent(workDir->path());
}

void tst_Window::cleanup()
{
    // Leaves the directory before it is deleted, since some systems refuse to remove a directory
    // that a process is in. Deleting the QTemporaryDir also removes its files, so an icon written
    // by one row is not there for the next.
    QDir::setCurrent(previousDir);
    delete workDir;
}

// The window's controls: their texts, places and sizes.
void tst_Window::layout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // An invalid size stands for the control's natural size: its size hint.
    const QVariant natural = QSize();
    QTest::newRow("title") << "window" << QByteArray("windowTitle")
                           << QVariant(QString("Marvane-0.4"));
    // Minimum, maximum and actual size are the same 500 x 400, which means that the user cannot
    // resize the window and fixed positions are enough for the controls.
    QTest::newRow("minimum size") << "window" << QByteArray("minimumSize")
                                  << QVariant(QSize(500, 400));
    QTest::newRow("maximum size") << "window" << QByteArray("maximumSize")
                                  << QVariant(QSize(500, 400));
    QTest::newRow("size") << "window" << QByteArray("size") << QVariant(QSize(500, 400));
    // With 10 to the left and a width of 480, the box ends at 490 and leaves the same margin of 10
    // on the right of the 500 wide window.
    QTest::newRow("wenjian pos") << "wenjian" << QByteArray("pos") << QVariant(QPoint(10, 10));
    QTest::newRow("wenjian size") << "wenjian" << QByteArray("size") << QVariant(QSize(480, 200));
    QTest::newRow("wenjian placeholder")
        << "wenjian" << QByteArray("placeholderText") << QVariant(QString("请拖动py文件至此："));
    QTest::newRow("wenjian empty") << "wenjian" << QByteArray("plainText") << QVariant(QString());
    QTest::newRow("wenjian accepts drops")
        << "wenjian" << QByteArray("acceptDrops") << QVariant(true);
    // The first box ends at 10 + 200 = 210, so this one starts 20 below it; it ends at 230 + 100 =
    // 330, 10 above the buttons at 340. Changing one height means moving what lies below.
    QTest::newRow("ico pos") << "ico" << QByteArray("pos") << QVariant(QPoint(10, 230));
    QTest::newRow("ico size") << "ico" << QByteArray("size") << QVariant(QSize(480, 100));
    QTest::newRow("ico placeholder")
        << "ico" << QByteArray("placeholderText") << QVariant(QString("请拖动ico文件至此："));
    QTest::newRow("ico accepts drops") << "ico" << QByteArray("acceptDrops") << QVariant(true);
    QTest::newRow("anniu pos") << "anniu" << QByteArray("pos") << QVariant(QPoint(190, 340));
    QTest::newRow("anniu size") << "anniu" << QByteArray("size") << natural;
    QTest::newRow("anniu text") << "anniu" << QByteArray("text")
                                << QVariant(QString("打包生成EXE"));
    QTest::newRow("qingchu pos") << "qingchu" << QByteArray("pos") << QVariant(QPoint(410, 340));
    QTest::newRow("qingchu size") << "qingchu" << QByteArray("size") << natural;
    QTest::newRow("qingchu text") << "qingchu" << QByteArray("text") << QVariant(QString("清空"));
    QTest::newRow("zhuomian pos") << "zhuomian" << QByteArray("pos") << QVariant(QPoint(20, 345));
    QTest::newRow("zhuomian size") << "zhuomian" << QByteArray("size") << natural;
    QTest::newRow("zhuomian text")
        << "zhuomian" << QByteArray("text") << QVariant(QString("输出到桌面"));
    QTest::newRow("zhuomian unchecked") << "zhuomian" << QByteArray("checked") << QVariant(false);
    QTest::newRow("tishi pos") << "tishi" << QByteArray("pos") << QVariant(QPoint(10, 365));
    QTest::newRow("tishi size") << "tishi" << QByteArray("size") << natural;
    QTest::newRow("tishi text") << "tishi" << QByteArray("text") << QVariant(QString("打包到桌面"));
    // Compared character by character, so even a changed space fails. Text and background colour
    // are set together, which keeps the theme's text colour off the yellow; hintContrast measures
    // the outcome.
    QTest::newRow("tishi style") << "tishi" << QByteArray("styleSheet")
                                 << QVariant(QString(
                                        "background-color: rgb(255, 251, 100); color: black"));
    QTest::newRow("tishi visible") << "tishi" << QByteArray("visible") << QVariant(true);
}

void tst_Window::layout()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    WinDow window;
    // The window has to be on screen first: a child widget reports visible as true only once its
    // window is shown.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The fetched column is also called control and hides the function, hence the leading colons.
    QWidget *widget = ::control(window, control);
    QVERIFY(widget);
    // The controls are direct children of the window, so the positions in the table are the
    // window's own coordinates. The window itself has no parent.
    QCOMPARE(widget->parentWidget(), control == "window" ? nullptr : &window);
    // QSize() is -1 x -1, which no real widget has, so it can serve as a marker. The size hint
    // depends on font and style and could not be written into the table as a number.
    if (value == QVariant(QSize()))
        value = widget->sizeHint();
    // The property is looked up by name at run time. A misspelt name compiles, and gives an
    // invalid QVariant here.
    QCOMPARE(widget->property(property), value);
}

// The window's icon, from pussy.ico in the working folder; none for a missing or broken file.
void tst_Window::icon_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("hasIcon");

    QTest::newRow("real icon") << QByteArray("ico") << true;
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("not an image") << QByteArray("not an icon") << false;
}

void tst_Window::icon()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, hasIcon);

    // The file is written before the window is built, so that it is there when the window looks
    // for its icon.
    if (file == "ico") {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(200, 120, 40));
        // Qt writes ICO through an image format plugin. Where that is missing, save() returns
        // false and the row stops here instead of blaming the window.
        QVERIFY(image.save("pussy.ico", "ICO"));
    } else if (!file.isEmpty()) {
        // Closed by its destructor at the end of this block, so the bytes are on disk before the
        // window is made.
        QFile garbage("pussy.ico");
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(file);
    }
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A QIcon made from a missing file is not null, but it has no picture.
    QCOMPARE(!window.windowIcon().pixmap(32, 32).isNull(), hasIcon);
    if (hasIcon)
        QVERIFY(!window.windowIcon().isNull());
    // Hidden top-level widgets count too, so 1 means that a missing or broken icon led to no
    // message box or other extra window.
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

// Drop data as X11 hands over a drag that offers text/uri-list alone, as Thunar's does:
// asked for a text format that the drag lacks, it answers an empty string, not nothing,
// so that Qt never falls back to the URLs' text.
class UriListOnlyDrop : public QMimeData
{
protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 changed the type of the second parameter; with the wrong one, override would not
    // compile.
    QVariant retrieveData(const QString &format, QMetaType type) const override
#else
    QVariant retrieveData(const QString &format, QVariant::Type type) const override
#endif
    {
        // Matching the start also catches text/plain with a charset after it, which Qt may ask for
        // as well. The result is a valid QVariant that holds an empty string, and Qt takes that as
        // an answer; an invalid one would count as none.
        if (format.startsWith("text/plain") && !formats().contains(format))
            return QVariant(QString());
        return QMimeData::retrieveData(format, type);
    }
};

// Drops onto the boxes: the formats file managers hand over, and copy or move.
void tst_Window::drops_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QList<QByteArray>>("drops");
    // "copy": the drag offers only a copy; "copy or move": it offers both and, with
    // Shift held, proposes the move; "move": only the move.
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");

    // "urls" drops carry local files as QUrls, the way Qt delivers them on Windows and
    // from its own drags; "text/plain" drops carry what a Linux file manager sends;
    // "uri-list only" drops carry text/uri-list alone, as X11 hands over Thunar's.
    const QList<QByteArray> oneFile{"/tmp/中 x/a b.py"};
    QTest::newRow("url onto wenjian")
        << "wenjian" << QByteArray("urls") << oneFile << QString("copy")
        << QString("file:///tmp/中 x/a b.py") << QStringList{"/tmp/中 x/a b.py"};
    // In the box, % and # stay encoded as %25 and %23 while & does not: a bare # would start a
    // URL's fragment and cut the path short. Spaces and Chinese characters, as in the row before,
    // are shown decoded.
    QTest::newRow("url onto ico") << "ico" << QByteArray("urls")
                                  << QList<QByteArray>{"/tmp/i&%#.ico"} << QString("copy")
                                  << QString("file:///tmp/i&%25%23.ico")
                                  << QStringList{"/tmp/i&%#.ico"};
    // Tab moves the focus, but a tab in a dropped file's name stays in its path.
    QTest::newRow("url with a tab")
        << "wenjian" << QByteArray("urls") << QList<QByteArray>{"/tmp/a\tb.py"} << QString("copy")
        << QString("file:///tmp/a%09b.py") << QStringList{"/tmp/a\tb.py"};
    QTest::newRow("file manager text with a tab")
        << "wenjian" << QByteArray("text/plain") << QList<QByteArray>{"file:///tmp/a%09b.py\r\n"}
        << QString("copy") << QString("file:///tmp/a%09b.py\n") << QStringList{"/tmp/a\tb.py"};
    QTest::newRow("second drop adds")
        << "wenjian" << QByteArray("urls") << QList<QByteArray>{"/tmp/1.py", "/tmp/2.py"}
        << QString("copy") << QString("file:///tmp/1.pyfile:///tmp/2.py")
        << QStringList{"/tmp/1.py", "/tmp/2.py"};
    // The newline splits this single entry into two QUrls of one drop. With several files each URL
    // is followed by a newline, while a single one, as in the first row, has none.
    QTest::newRow("several files in one drop")
        << "wenjian" << QByteArray("urls") << QList<QByteArray>{"/tmp/1.py\n/tmp/2.py"}
        << QString("copy") << QString("file:///tmp/1.py\nfile:///tmp/2.py\n")
        << QStringList{"/tmp/1.py", "/tmp/2.py"};
    // Text sent as text/plain goes in as it was encoded, with \r\n turned into one \n. Only
    // boxPaths decodes it: %20 becomes the space in the path.
    QTest::newRow("file manager text")
        << "wenjian" << QByteArray("text/plain")
        << QList<QByteArray>{"file:///tmp/%E4%B8%AD%20x/a%20b.py\r\n"} << QString("copy")
        << QString("file:///tmp/%E4%B8%AD%20x/a%20b.py\n") << QStringList{"/tmp/中 x/a b.py"};
    QTest::newRow("file manager text twice")
        << "ico" << QByteArray("text/plain")
        << QList<QByteArray>{"file:///tmp/a.ico\r\n", "file:///tmp/b%23.ico\r\n"} << QString("copy")
        << QString("file:///tmp/a.ico\nfile:///tmp/b%23.ico\n")
        << QStringList{"/tmp/a.ico", "/tmp/b#.ico"};

    // Thunar's drag: the box takes the URLs' text all the same, and a drop that proposes a
    // move is taken as a copy, so that the file manager keeps the file.
    // Encoded as GLib encodes a file name: & and ' stay as they are.
    const QByteArray hostile = "file:///tmp/%E6%BA%90%20a%20&%25%23'/%E8%84%9A%20b.py\r\n";
    // Each kind of drop runs with both offers and must give the same text, so the proposed action
    // may not influence what lands in the box.
    for (const char *actions : {"copy", "copy or move"}) {
        QTest::addRow("uri-list only, one file, %s", actions)
            << "wenjian" << QByteArray("uri-list only")
            << QList<QByteArray>{"file:///tmp/a%20b.py\r\n"} << QString(actions)
            << QString("file:///tmp/a b.py") << QStringList{"/tmp/a b.py"};
        QTest::addRow("uri-list only, three files, %s", actions)
            << "wenjian" << QByteArray("uri-list only")
            << QList<QByteArray>{"file:///tmp/1.py\r\nfile:///tmp/2.py\r\nfile:///tmp/3%20c.py\r\n"}
            << QString(actions)
            << QString("file:///tmp/1.py\nfile:///tmp/2.py\nfile:///tmp/3 c.py\n")
            << QStringList{"/tmp/1.py", "/tmp/2.py", "/tmp/3 c.py"};
        // addRow takes a printf format, so %% is needed to get a single % in the row's name.
        QTest::addRow("uri-list only, spaces, &, %%, #, ' and Chinese, %s", actions)
            << "ico" << QByteArray("uri-list only") << QList<QByteArray>{hostile}
            << QString(actions) << QString("file:///tmp/源 a &%25%23'/脚 b.py")
            << QStringList{"/tmp/源 a &%#'/脚 b.py"};
        QTest::addRow("urls, %s", actions)
            << "wenjian" << QByteArray("urls") << QList<QByteArray>{"/tmp/中 x/a b.py"}
            << QString(actions) << QString("file:///tmp/中 x/a b.py")
            << QStringList{"/tmp/中 x/a b.py"};
    }
    QTest::newRow("uri-list only, then a second drop adds")
        << "wenjian" << QByteArray("uri-list only")
        << QList<QByteArray>{"file:///tmp/1.py\r\n", hostile} << QString("copy")
        << QString("file:///tmp/1.pyfile:///tmp/源 a &%25%23'/脚 b.py")
        << QStringList{"/tmp/1.py", "/tmp/源 a &%#'/脚 b.py"};
    // Nothing may move the file away: a drag that offers only that is turned down.
    QTest::newRow("uri-list only, only a move offered")
        << "wenjian" << QByteArray("uri-list only") << QList<QByteArray>{hostile} << QString("move")
        << QString() << QStringList();
    // Text that is no file stays Qt's to handle, a move included.
    QTest::newRow("plain text, copy or move")
        << "wenjian" << QByteArray("text/plain") << QList<QByteArray>{"typed elsewhere"}
        << QString("copy or move") << QString("typed elsewhere") << QStringList{"typed elsewhere"};
}

void tst_Window::drops()
{
    QFETCH(QString, box);
    QFETCH(QByteArray, format);
    QFETCH(QList<QByteArray>, drops);
    QFETCH(QString, actions);
    QFETCH(QString, text);
    QFETCH(QStringList, paths);

    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The cast checks nothing, so the box column may name only wenjian or ico.
    auto *edit = static_cast<QTextEdit *>(control(window, box));
    // The explicit conversions give the branches one common type, without which the conditional
    // would not compile.
    const Qt::DropActions offered = actions == "copy"   ? Qt::DropActions(Qt::CopyAction)
                                    : actions == "move" ? Qt::DropActions(Qt::MoveAction)
                                                        : Qt::CopyAction | Qt::MoveAction;
    // Shift is held in both cases that offer a move, including the one that offers nothing else.
    const Qt::KeyboardModifiers modifiers =
        actions == "copy" ? Qt::NoModifier : Qt::KeyboardModifiers(Qt::ShiftModifier);
    // The box is not emptied between drops, so the text checked after the loop is the sum of them
    // all.
    for (const QByteArray &drop : drops) {
        // Every drop gets its own data object, freed at the end of the round; deleting through the
        // base pointer works because QMimeData's destructor is virtual.
        std::unique_ptr<QMimeData> dropped(format == "uri-list only" ? new UriListOnlyDrop
                                                                     : new QMimeData);
        QMimeData &data = *dropped;
        if (format == "urls") {
            QList<QUrl> urls;
            for (const QString &file : QString::fromUtf8(drop).split('\n'))
                urls << QUrl::fromLocalFile(file);
            data.setUrls(urls);
        } else {
            // "uri-list only" is this table's own label and no MIME type, so it is swapped for the
            // real one. The other formats are used as given.
            data.setData(format == "uri-list only" ? QByteArray("text/uri-list") : format, drop);
        }
        if (format == "uri-list only") {
            QVERIFY(data.hasUrls() && data.hasText());
            QCOMPARE(data.text(), QString()); // as X11 hands it over
        }
        Qt::DropAction taken = Qt::IgnoreAction;
        // dropOnto's result must be true exactly when the row expects text. This holds for each
        // drop in turn, so one row cannot mix accepted and refused drops.
        QCOMPARE(dropOnto(edit, data, offered, modifiers, &taken), !text.isEmpty());
        // Only when both actions are offered is there a choice to check. A source that is told its
        // data was moved may delete the original, so files must report a copy; plain text keeps
        // the proposed move.
        if (actions == "copy or move")
            QCOMPARE(taken, format == "text/plain" ? Qt::MoveAction : Qt::CopyAction);
    }
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(boxPaths(edit->toPlainText()), paths);
}

// "清空" empties both boxes, whatever they and the check box held.
void tst_Window::clear_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("desktop");

    QTest::newRow("both filled, desktop") << "file:///tmp/a.py"
                                          << "file:///tmp/a.ico" << true;
    QTest::newRow("script only") << "file:///tmp/a.py" << QString() << false;
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("both empty, desktop") << QString() << QString() << true;
}

// Fills everything first, clicks, and then checks both sides: the two boxes are empty, and the
// check box, k and the hint are as before.
void tst_Window::clear()
{
    QFETCH(QString, script);
    QFETCH(QString, icon);
    QFETCH(bool, desktop);

    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.wenjian->setPlainText(script);
    window.ico->setPlainText(icon);
    window.zhuomian->setChecked(desktop);
    const QStringList command{"pyinstaller", "-F", "-w", "/tmp/before.py"};
    // Given a value beforehand, so that a click that changed it would be noticed.
    window.k = command;

    // Clicks the button as a user would, so the connection from the button to its handler is
    // tested too.
    QTest::mouseClick(window.qingchu, Qt::LeftButton);

    QCOMPARE(window.wenjian->toPlainText(), QString());
    QCOMPARE(window.ico->toPlainText(), QString());
    QCOMPARE(window.zhuomian->isChecked(), desktop);
    QCOMPARE(window.k, command);
    QCOMPARE(window.tishi->text(), QString("打包到桌面"));
}

// Tab and Shift+Tab walk the controls in reading order; no tab is typed into a box.
void tst_Window::keyboard_data()
{
    // Keys pressed one after another from the moment the window opens, and the control
    // that has the focus after each: Tab, Backtab (Shift+Tab), Ctrl+Tab, or text typed.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("focus");

    // Five presses go once round all five controls and end where they began, at wenjian. The next
    // row walks the same ring backwards.
    QTest::newRow("tab forward") << QStringList{"Tab", "Tab", "Tab", "Tab", "Tab"}
                                 << QStringList{"ico", "zhuomian", "anniu", "qingchu", "wenjian"};
    QTest::newRow("shift+tab back")
        << QStringList{"Backtab", "Backtab", "Backtab", "Backtab", "Backtab"}
        << QStringList{"qingchu", "anniu", "zhuomian", "ico", "wenjian"};
    // Ctrl+Tab leaves the focus alone: it stays on wenjian, Tab moves it to ico, and the second
    // Ctrl+Tab leaves it there.
    QTest::newRow("ctrl+tab types no tab")
        << QStringList{"Ctrl+Tab", "Tab", "Ctrl+Tab"} << QStringList{"wenjian", "ico", "ico"};
    // An entry that is not one of the three key names is typed as text. Here wenjian ends up with
    // "a.py" and ico with "b.ico".
    QTest::newRow("typing stays in the box") << QStringList{"a.py", "Tab", "b.ico", "Backtab"}
                                             << QStringList{"wenjian", "ico", "ico", "wenjian"};
}

void tst_Window::keyboard()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, focus);

    WinDow window;
    window.show();
    // Waits for the window to be active, not merely exposed as elsewhere, since the application
    // has no focus widget until one of its windows is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.wenjian);
    // Gathers the text in the order typed. The last check joins wenjian's text and then ico's, so
    // a row must finish typing in wenjian before it types in ico.
    QString typed;
    for (int i = 0; i < keys.size(); ++i) {
        // Asked for again at each step, so a key goes to whatever has the focus now, as it would
        // from a real keyboard.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        if (keys[i] == "Tab" || keys[i] == "Backtab") {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, so that is what is sent.
            QTest::keyClick(target, keys[i] == "Tab" ? Qt::Key_Tab : Qt::Key_Backtab);
        } else if (keys[i] == "Ctrl+Tab") {
            QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
        } else {
            QTest::keyClicks(target, keys[i]);
            typed += keys[i];
        }
        // keys and focus run in parallel, so both lists of a row need the same length.
        QCOMPARE(QApplication::focusWidget(), control(window, focus[i]));
    }
    // What was typed, and no tab.
    QCOMPARE(window.wenjian->toPlainText() + window.ico->toPlainText(), typed);
}

// The role, name and description that assistive technology reads of each control.
void tst_Window::accessibility_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("window") << "window" << int(QAccessible::Client) << "Marvane-0.4" << QString();
    // A text box has no caption that a screen reader could use, so both boxes need a name and a
    // description of their own. The buttons, the check box and the hint go by the text they show.
    QTest::newRow("script box") << "wenjian" << int(QAccessible::EditableText) << "要打包的py文件"
                                << "请拖动py文件至此，或输入其路径，每行一个";
    QTest::newRow("icon box") << "ico" << int(QAccessible::EditableText) << "exe的ico图标"
                              << "可以不填。请拖动ico文件至此，或输入其路径";
    QTest::newRow("check box") << "zhuomian" << int(QAccessible::CheckBox) << "输出到桌面"
                               << QString();
    QTest::newRow("pack button") << "anniu" << int(QAccessible::Button) << "打包生成EXE"
                                 << QString();
    QTest::newRow("clear button") << "qingchu" << int(QAccessible::Button) << "清空" << QString();
    QTest::newRow("hint") << "tishi" << int(QAccessible::StaticText) << "打包到桌面" << QString();
}

void tst_Window::accessibility()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *accessible =
        QAccessible::queryAccessibleInterface(::control(window, control));
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    // Nothing changes on screen: the placeholders stay as they were.
    QCOMPARE(window.wenjian->placeholderText(), QString("请拖动py文件至此："));
}

// Palettes that the desktop's platform theme hands the program.
static QPalette themePalette(const QString &name)
{
    // Every theme starts from the style's own palette, so "default" gets it unchanged and the
    // other two keep its colours for the roles they do not set.
    QPalette palette = QApplication::style()->standardPalette();
    if (name == "dark") {
        // The colours of a common dark scheme (qt5ct's "darker", KDE's Breeze Dark).
        palette.setColor(QPalette::Window, QColor(49, 54, 59));
        palette.setColor(QPalette::WindowText, QColor(239, 240, 241));
        palette.setColor(QPalette::Base, QColor(35, 38, 41));
        palette.setColor(QPalette::Text, QColor(239, 240, 241));
        palette.setColor(QPalette::Button, QColor(49, 54, 59));
        palette.setColor(QPalette::ButtonText, QColor(239, 240, 241));
    } else if (name == "high contrast") {
        // Windows' "High Contrast Black".
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, Qt::black);
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    return palette;
}

// The hint's contrast, at least 4.5 : 1, in a default, a dark and a high-contrast palette.
void tst_Window::hintContrast_data()
{
    QTest::addColumn<QString>("theme");

    QTest::newRow("default") << "default";
    QTest::newRow("dark") << "dark";
    QTest::newRow("high contrast") << "high contrast";
}

void tst_Window::hintContrast()
{
    QFETCH(QString, theme);
    // The palette belongs to the whole application and would outlast this row's window, so the old
    // one is kept to be put back.
    const QPalette previous = QApplication::palette();
    // Set before the window is built, as a desktop's theme would be, so the controls have these
    // colours from the start.
    QApplication::setPalette(themePalette(theme));
    WinDow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Takes the pixels as painted, style sheet included, so the contrast is that of the colours
    // really shown and not of those the palette names.
    const QImage hint = window.tishi->grab().toImage();
    // The rest keeps the theme's colours.
    const QColor checkBoxText = window.zhuomian->palette().color(QPalette::WindowText);
    // Comes after the check box's colour is read, because the change reaches the open window too,
    // and before the comparisons, because a failing one returns at once and would leave this
    // palette to the next row.
    QApplication::setPalette(previous);

    const double contrast = textContrast(hint);
    // Exactly 4.5 still passes. On failure the message gives the ratio with two decimals: 3.217
    // becomes "contrast 3.22 : 1".
    QVERIFY2(contrast >= 4.5, qPrintable(QString("contrast %1 : 1").arg(contrast, 0, 'f', 2)));
    QCOMPARE(checkBoxText, themePalette(theme).color(QPalette::WindowText));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because a class with Q_OBJECT is defined in a .cpp here and not in a header.
QTEST_MAIN(tst_Window)
#include "tst_window.moc"
