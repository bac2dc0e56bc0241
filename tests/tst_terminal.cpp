/*
 * Each data row describes a machine in shorthand: the programs installed, two environment
 * variables and the expected command line. The test function turns a row into real files under a
 * temporary folder and a private environment, calls the free function terminalCommand() with them,
 * and expands the expected shorthand against the same folder before comparing. Nothing is
 * launched, so empty files are enough. The process's current directory is the one piece of global
 * state it changes, and it is put back before the result is checked.
 */
#include "run/terminalchoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Which terminal opens the tool's window when the program has none, and how it is told
// what to run: fixture folders on PATH, each program an empty executable file.
class tst_Terminal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by name: the one ending in _data fills the table, and the other
    // then runs once for each row.
    void terminalCommand_data();
    void terminalCommand();
};

void tst_Terminal::terminalCommand_data()
{
    // Programs in the folder "bin" on PATH ("other/NAME" in a folder off it; "-x NAME"
    // without the execute bit, "./NAME" in a relative PATH entry); $TERMINAL, where
    // {other} stands for that folder; XDG_CURRENT_DESKTOP; the command expected, with the
    // command to run as "CMD", or empty for none.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("expected");

    // Later rows pick their expected command by index, so inserting or reordering entries here
    // changes what those rows expect.
    const QStringList forms[] = {
        {"xdg-terminal-exec", "CMD"},    {"x-terminal-emulator", "-e", "CMD"},
        {"gnome-terminal", "--", "CMD"}, {"kgx", "--", "CMD"},
        {"konsole", "-e", "CMD"},        {"xfce4-terminal", "-x", "CMD"},
        {"mate-terminal", "-x", "CMD"},  {"qterminal", "-e", "CMD"},
        {"lxterminal", "-e", "CMD"},     {"foot", "CMD"},
        {"xterm", "-e", "CMD"}};
    for (const QStringList &form : forms)
        QTest::addRow("%s alone", qPrintable(form.first()))
            << QStringList{form.first()} << QString() << QString() << form;

    QTest::newRow("none") << QStringList() << QString() << QString() << QStringList();
    QTest::newRow("xdg-terminal-exec before all")
        << QStringList{"xterm", "gnome-terminal", "x-terminal-emulator", "xdg-terminal-exec"}
        << "konsole"
        << "KDE" << forms[0];
    QTest::newRow("x-terminal-emulator before the desktops' terminals")
        << QStringList{"xterm", "gnome-terminal", "x-terminal-emulator"} << QString() << QString()
        << forms[1];
    // Installed in exactly the reverse order of forms, yet forms[2] must win, so the order in
    // which the files were created cannot decide the result.
    QTest::newRow("the desktops' terminals in their order")
        << QStringList{"xterm",          "foot",    "lxterminal", "qterminal",     "mate-terminal",
                       "xfce4-terminal", "konsole", "kgx",        "gnome-terminal"}
        << QString() << QString() << forms[2];
    QTest::newRow("foot before xterm")
        << QStringList{"xterm", "foot"} << QString() << QString() << forms[9];
    QTest::newRow("$TERMINAL names a known one")
        << QStringList{"x-terminal-emulator", "gnome-terminal", "konsole"} << "konsole" << QString()
        << forms[4];
    // The path given is kept in the result, and foot still gets its own form, with no option
    // before the command.
    QTest::newRow("$TERMINAL by its path, off PATH")
        << QStringList{"x-terminal-emulator", "other/foot"} << "{other}/foot" << QString()
        << QStringList{"{other}/foot", "CMD"};
    QTest::newRow("$TERMINAL names one not installed")
        << QStringList{"x-terminal-emulator", "xterm"} << "kitty" << QString() << forms[1];
    QTest::newRow("$TERMINAL names a known one not installed")
        << QStringList{"x-terminal-emulator"} << "konsole" << QString() << forms[1];
    // konsole comes after gnome-terminal in forms, so only the desktop's name can bring it
    // forward.
    QTest::newRow("KDE's own terminal first")
        << QStringList{"gnome-terminal", "konsole", "xterm"} << QString() << "KDE" << forms[4];
    QTest::newRow("XFCE's own terminal first")
        << QStringList{"gnome-terminal", "xfce4-terminal"} << QString() << "XFCE" << forms[5];
    QTest::newRow("a desktop of several names")
        << QStringList{"xterm", "kgx"} << QString() << "ubuntu:GNOME" << forms[3];
    QTest::newRow("a desktop without a terminal of its own")
        << QStringList{"xterm", "gnome-terminal"} << QString() << "X-Cinnamon" << forms[2];
    QTest::newRow("not executable: passed over")
        << QStringList{"-x gnome-terminal", "xterm"} << QString() << QString() << forms[10];
    QTest::newRow("a relative PATH entry is not searched")
        << QStringList{"./xterm"} << QString() << QString() << QStringList();
}

void tst_Terminal::terminalCommand()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, terminal);
    QFETCH(QString, desktop);
    QFETCH(QStringList, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const char *folder : {"bin", "other", "work"})
        QVERIFY(dir.mkpath(folder));
    // A copy, because the prefixes are stripped step by step: "-x gnome-terminal" becomes
    // bin/gnome-terminal without the execute bit, and "./xterm" becomes work/xterm.
    for (QString name : installed) {
        QString folder = "bin";
        const bool executable = !name.startsWith("-x ");
        name.remove(QRegularExpression("^-x "));
        if (name.startsWith("./"))
            folder = "work";
        if (name.contains('/'))
            name = name.section('/', -1);
        // The folder is found by looking the bare name up in the whole list, so one row cannot put
        // the same program in both bin and other.
        if (installed.contains("other/" + name))
            folder = "other";
        QFile file(dir.filePath(folder + "/" + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }

    QProcessEnvironment environment;
    environment.insert("PATH", dir.filePath("bin") + ":.:/nonexistent");
    // An empty column leaves the variable unset rather than set to an empty string.
    if (!terminal.isEmpty())
        environment.insert("TERMINAL", QString(terminal).replace("{other}", dir.filePath("other")));
    if (!desktop.isEmpty())
        environment.insert("XDG_CURRENT_DESKTOP", desktop);
    // The "." in PATH means the work folder only while that is the current directory. It is
    // restored before the comparison because a failing QCOMPARE returns at once.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.filePath("work"));
    // The space and the $(x) must come through unchanged within one argument, without quoting or
    // splitting.
    const QStringList command{"/usr/bin/marvane", "--marvane-terminal-host", "/run/a b/$(x)"};
    // The leading :: is needed, as the slot of the same name would otherwise hide the function
    // under test.
    const QStringList result = ::terminalCommand(command, environment);
    QDir::setCurrent(previous);

    QStringList wanted;
    // Programs are expected by full path, and CMD grows to three arguments: "gnome-terminal",
    // "--", "CMD" becomes five entries, starting with the path of bin/gnome-terminal.
    for (const QString &part : expected) {
        if (part == "CMD")
            wanted << command;
        else if (part.startsWith('-'))
            wanted << part;
        else if (part.startsWith("{other}"))
            wanted << QString(part).replace("{other}", dir.filePath("other"));
        else
            wanted << dir.filePath("bin/" + part);
    }
    QCOMPARE(result, wanted);
}

QTEST_GUILESS_MAIN(tst_Terminal)
#include "tst_terminal.moc"
