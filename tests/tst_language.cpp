// Marvane's own lines in the user's language: chosen as the system chooses it, written
// in the terminal's encoding, shown in the console's, and translated whole.
#include "environments/projectenvironment.h"
#include "errorcapture.h"
#include "files.h"
#include "lacks.h"
#include "language/language.h"
#include "lookup/findtool.h"
#include "run/runtool.h"
#include "window/window.h"
#ifdef Q_OS_WIN
#include "run/consolehost.h"
#else
#include "language/localeencoding.h"
#include "run/terminalwindow.h"
#endif

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QXmlStreamReader>
#include <QtTest>

#include <clocale>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

// Checks which translation is chosen for a user's languages, that the program's messages come out
// in it with the right bytes, and that the translation file is complete. translation() and
// locale() test the choice alone, while lines() and encoding() first put a locale in force through
// useLocale() and then read messages, some of them from a button press with no tool on PATH.
// console() and terminalWindow() run the built program and read the status line its host shows.
// initTestCase() records missing locales, for which dependent tests skip, and cleanup() resets the
// language after each row.
class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void translation_data();
    void translation();
    void locale_data();
    void locale();
    void lines_data();
    void lines();
    void encoding_data();
    void encoding();
    void console();
    void terminalWindow();
    void translationsComplete();

private:
    void useLocale(const QHash<QString, QString> &variables);
    QString missingLocales;
};

using Variables = QHash<QString, QString>;
// Both cleanup() and useLocale() clear this whole list. A variable left out of it could leak from
// the session or an earlier row: a remaining LANGUAGE=zh_CN:en would turn an en_US.UTF-8 row
// Chinese.
static const char *const localeVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

void tst_Language::initTestCase()
{
#ifndef Q_OS_WIN
    QStringList missing;
    for (const char *name : {"zh_CN.UTF-8", "zh_TW.UTF-8", "en_US.UTF-8", "zh_CN.GB18030"}) {
        // newlocale() returns null for a locale that isn't installed, and unlike setlocale() it
        // leaves the process's own locale alone. One that is found must be freed again.
        const locale_t installed = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (installed)
            freelocale(installed);
        else
            missing << name;
    }
    // Stays empty on Windows, where nothing is checked, so tests shared by both platforms don't
    // skip there.
    if (!missing.isEmpty())
        missingLocales =
            "the locales " + missing.join(", ") + " are not installed (tests/run generates them)";
#endif
}

void tst_Language::cleanup()
{
    // Qt Test calls this after every row, failed ones included, so a test may return early without
    // restoring the locale itself. PATH and other variables are not covered; the tests that change
    // those put them back.
    for (const char *name : localeVariables)
        qunsetenv(name);
    qputenv("LANG", "C.UTF-8");
    // An empty name makes setlocale() read the environment, so the variables must be set before
    // this call.
    setlocale(LC_ALL, "");
    installTranslation({});
}

// The locale of the program as a user's session gives it, in force as at its start.
void tst_Language::useLocale(const Variables &variables)
{
    // Clearing comes first, so that just the row's variables count and not those of the session
    // running the tests.
    for (const char *name : localeVariables)
        qunsetenv(name);
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        qputenv(qPrintable(it.key()), it.value().toUtf8());
    // The order matters: the variables, then the C library's locale that follows from them, then
    // the translation. Messages built before this call would still be in the previous language.
    setlocale(LC_ALL, "");
    installTranslation(preferredLanguages());
}

// What a press of the pack button writes on standard error, as it is written, when no
// tool is anywhere.
// In a working folder of the test's own: the build's folder may lie below one that
// Wine shows as open to everyone (a checkout in /tmp), where a press runs nothing.
static QByteArray pressWithoutTool(const QString &script)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    const QString working = QDir::currentPath();
    qputenv("PATH", QFile::encodeName(empty.path()));
    QDir::setCurrent(empty.path());
    WinDow window;
    window.wenjian->setPlainText(script);
    ErrorCapture errors;
    QTest::mouseClick(window.anniu, Qt::LeftButton);
    const QByteArray said = errors.stopBytes();
    QDir::setCurrent(working);
    qputenv("PATH", path);
    return said;
}

// Which translation a list of languages asks for, in Linux's and Windows' tags.
void tst_Language::translation_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("translation");

    QTest::newRow("zh_CN") << QStringList{"zh_CN.UTF-8"} << "zh_CN";
    // The territory decides and the encoding after the dot is ignored, so GB2312 here leads to the
    // same translation as UTF-8 above.
    QTest::newRow("zh_SG") << QStringList{"zh_SG.GB2312"} << "zh_CN";
    QTest::newRow("plain zh") << QStringList{"zh"} << "zh_CN";
    QTest::newRow("Windows' zh-CN") << QStringList{"zh-CN"} << "zh_CN";
    QTest::newRow("Windows' zh-Hans-SG") << QStringList{"zh-Hans-SG"} << "zh_CN";
    QTest::newRow("with a modifier") << QStringList{"zh_CN.UTF-8@pinyin"} << "zh_CN";
    // An empty translation stands for the English of the sources. Traditional Chinese gets that
    // and not the simplified text.
    QTest::newRow("zh_TW") << QStringList{"zh_TW.UTF-8"} << "";
    QTest::newRow("zh_HK") << QStringList{"zh_HK"} << "";
    QTest::newRow("Windows' zh-Hant-TW") << QStringList{"zh-Hant-TW"} << "";
    QTest::newRow("Windows' zh-MO") << QStringList{"zh-MO"} << "";
    QTest::newRow("en_US") << QStringList{"en_US.UTF-8"} << "";
    QTest::newRow("C") << QStringList{"C"} << "";
    QTest::newRow("none") << QStringList{} << "";
    // The first with a translation wins, English being one.
    QTest::newRow("fr, then zh_CN") << QStringList{"fr_FR", "zh_CN"} << "zh_CN";
    QTest::newRow("zh_TW, then zh_CN") << QStringList{"zh_TW", "zh_CN"} << "zh_CN";
    // Compare the row above: zh_TW has no translation, so the search goes on to zh_CN. English
    // needs none, so it ends the search with an empty result even though zh_CN follows.
    QTest::newRow("en, then zh_CN") << QStringList{"en", "zh_CN"} << "";
}

void tst_Language::translation()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, translation);
    QCOMPARE(translationFor(languages), translation);
}

// The locale's variables, in gettext's order, and a locale not installed counting as C.
void tst_Language::locale_data()
{
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<QString>("translation");

    using V = Variables;
    QTest::newRow("zh_CN.UTF-8") << V{{"LANG", "zh_CN.UTF-8"}} << "zh_CN";
    QTest::newRow("zh_TW.UTF-8") << V{{"LANG", "zh_TW.UTF-8"}} << "";
    QTest::newRow("en_US.UTF-8") << V{{"LANG", "en_US.UTF-8"}} << "";
    QTest::newRow("C") << V{{"LANG", "C"}} << "";
    QTest::newRow("nothing set") << V{} << "";
    // LANGUAGE is a colon-separated list in order of preference, and it goes before LANG: zh_CN is
    // tried first here, and en first in the next row.
    QTest::newRow("LANGUAGE=zh_CN:en")
        << V{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN:en"}} << "zh_CN";
    QTest::newRow("LANGUAGE=en:zh_CN")
        << V{{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "en:zh_CN"}} << "";
    // gettext ignores LANGUAGE in the C locale, not in C.UTF-8.
    QTest::newRow("LANGUAGE in C") << V{{"LANG", "C"}, {"LANGUAGE", "zh_CN"}} << "";
    QTest::newRow("LANGUAGE in C.UTF-8")
        << V{{"LANG", "C.UTF-8"}, {"LANGUAGE", "zh_CN"}} << "zh_CN";
    // The precedence is LC_ALL, then LC_MESSAGES, then LANG; this row and the next each set two of
    // them to opposite answers.
    QTest::newRow("LC_ALL over LANG")
        << V{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}} << "";
    QTest::newRow("LC_MESSAGES over LANG")
        << V{{"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}} << "zh_CN";
    // A locale that the system lacks is C to gettext: its programs speak English.
    QTest::newRow("not installed") << V{{"LANG", "zh_SG.UTF-8"}, {"LANGUAGE", "zh_CN"}} << "";
}

void tst_Language::locale()
{
    QFETCH(Variables, variables);
    QFETCH(QString, translation);
#ifdef Q_OS_WIN
    QSKIP("Windows has a display language, not a locale's variables");
#endif
    if (!missingLocales.isEmpty())
        MARVANE_LACKS(missingLocales);
    QProcessEnvironment environment;
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        environment.insert(it.key(), it.value());
    QCOMPARE(translationFor(preferredLanguages(environment)), translation);
}

void tst_Language::lines_data()
{
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<bool>("chinese");

    using V = Variables;
#ifdef Q_OS_WIN
    // Wine's display language is its locale's: tst_language_zh runs in a Chinese one.
    QTest::newRow("display language") << V{} << (qgetenv("MARVANE_TEST_LANGUAGE") == "zh_CN");
#else
    QTest::newRow("zh_CN.UTF-8") << V{{"LANG", "zh_CN.UTF-8"}} << true;
    QTest::newRow("zh_TW.UTF-8") << V{{"LANG", "zh_TW.UTF-8"}} << false;
    QTest::newRow("en_US.UTF-8") << V{{"LANG", "en_US.UTF-8"}} << false;
    QTest::newRow("C") << V{{"LANG", "C"}} << false;
    QTest::newRow("LANGUAGE=zh_CN:en")
        << V{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN:en"}} << true;
#endif
}

// The lines that the user reads: where the tool was looked for, an environment passed
// over, and the status kept until Enter; paths, commands and names exact in both.
void tst_Language::lines()
{
    QFETCH(Variables, variables);
    QFETCH(bool, chinese);
    if (!missingLocales.isEmpty())
        MARVANE_LACKS(missingLocales);
    useLocale(variables);

    // A folder whose name a format would misread.
    const QString folder =
        QDir::toNativeSeparators(QDir::cleanPath(QDir::tempPath()) + "/%1 50% %2/.local/bin");
    const QString missing = toolMissingMessage({folder + "/" + toolExecutableName()});
    QCOMPARE(missing, chinese ? QString("marvane: 在 PATH 和 %1 中都找不到 %2；安装命令：%3")
                                    .arg(folder, toolExecutableName(), toolInstallCommand())
                              : QString("marvane: %2 was not found on PATH nor in %1; install "
                                        "it with: %3")
                                    .arg(folder, toolExecutableName(), toolInstallCommand()));

    QCOMPARE(toolEndedLine("1"),
             chinese ? QString("marvane: pyinstaller 以退出状态 1 结束；按 Enter 键关闭此窗口。")
                     : QString("marvane: pyinstaller ended with exit status 1; press Enter to "
                               "close this window."));

#ifndef Q_OS_WIN
    // An environment below a folder that everyone may write into.
    QTemporaryDir root;
    const QString open = root.filePath("open%1");
    const QString environment = open + "/p/.venv";
    QVERIFY(QDir().mkpath(environment));
    QCOMPARE(writeFile(environment + "/pyvenv.cfg", "home = /usr/bin\n"), QString());
    QCOMPARE(chmod(QFile::encodeName(open).constData(), 0777), 0);
    QCOMPARE(checkEnvironment(environment).refusal,
             chinese ? QString("marvane: 跳过了环境 %1：%2 "
                               "人人可写且没有粘滞位，所以任何人都能改名或删除其中的内容")
                           .arg(environment, open)
                     : QString("marvane: passed over the environment %1: %2 is writable by "
                               "everyone and not sticky, so anyone may rename or remove what "
                               "it holds")
                           .arg(environment, open));
#endif

    // And what a press writes, the whole way.
    const QString said = QString::fromUtf8(pressWithoutTool("file:///tmp/a.py"));
    QVERIFY2(said.contains(chinese ? "中都找不到 " + toolExecutableName()
                                   : toolExecutableName() + " was not found on PATH"),
             qPrintable(said));
}

void tst_Language::encoding_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("expected");

    // "找不到" as each locale encodes it.
    QTest::newRow("UTF-8") << "zh_CN.UTF-8" << QByteArray("\xe6\x89\xbe\xe4\xb8\x8d\xe5\x88\xb0");
    QTest::newRow("GB18030") << "zh_CN.GB18030" << QByteArray("\xd5\xd2\xb2\xbb\xb5\xbd");
}

// On a terminal, in the terminal's encoding, as a press writes it.
void tst_Language::encoding()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, expected);
#ifdef Q_OS_WIN
    QSKIP("Windows' consoles take UTF-16");
#else
    if (!missingLocales.isEmpty())
        MARVANE_LACKS(missingLocales);
    useLocale({{"LANG", locale}});
    const QByteArray said = pressWithoutTool("/tmp/a.py");
    QVERIFY2(said.contains(expected), said.toHex(' ').constData());
    QVERIFY(said.startsWith("marvane: "));
#endif
}

// The console of a run started from Explorer, as Windows shows it, in a Chinese display
// language: the host's status line read back from the console itself.
void tst_Language::console()
{
#ifndef Q_OS_WIN
    QSKIP("a Windows console");
#else
    if (qgetenv("MARVANE_TEST_LANGUAGE") != "zh_CN")
        QSKIP("in a Chinese display language (tst_language_zh)");
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("RECORDER_EXIT", "1");
    host.setProcessEnvironment(environment);
    host.setProgram(MARVANE_PATH);
    host.setStandardInputFile(QProcess::nullDevice());
    host.setStandardOutputFile(QProcess::nullDevice());
    host.setStandardErrorFile(QProcess::nullDevice());
    ToolRun run;
    run.program = RECORDER_PATH;
    run.arguments = QStringList{"a.py"};
    host.setArguments(consoleHostArguments(run));
    host.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags &= ~CREATE_NO_WINDOW;
        args->flags |= CREATE_NEW_CONSOLE;
        args->startupInfo->dwFlags &= ~STARTF_USESTDHANDLES;
    });
    host.start();
    QVERIFY(host.waitForStarted());
    const QString expected = "marvane: pyinstaller 以退出状态 1 结束；按 Enter 键关闭此窗口。";
    QTemporaryDir dir;
    const QString file = dir.filePath("console.txt");
    QString seen;
    const auto peek = [](const QStringList &arguments) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(CONSOLEPEEK_PATH, arguments);
        return waitForEnd(process, 20000) ? process.exitCode() : -1;
    };
    const bool shown = QTest::qWaitFor(
        [&] {
            if (peek({"read", QString::number(GetCurrentProcessId()), file}) != 0)
                return false;
            QFile read(file);
            seen = read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
            return seen.contains(expected);
        },
        60000);
    peek({"enter", QString::number(GetCurrentProcessId())});
    QVERIFY(waitForEnd(host, 20000));
    QVERIFY2(shown && seen.split('\n').contains(expected), qPrintable(seen));
    QCOMPARE(host.exitCode(), 1);
#endif
}

// From a menu, the terminal window's lines are in the language of the program that asked
// for the run, whatever the terminal was started with (a terminal server's own).
void tst_Language::terminalWindow()
{
#ifdef Q_OS_WIN
    QSKIP("a Linux terminal window");
#else
    if (!missingLocales.isEmpty())
        MARVANE_LACKS(missingLocales);
    useLocale({{"LANG", "zh_CN.UTF-8"}});
    // A terminal that runs the program's host, in the C locale, with no one to answer.
    QTemporaryDir dir;
    const QString shown = dir.filePath("shown");
    QCOMPARE(writeFile(dir.filePath("xterm"), "#!/bin/sh\nshift\nshift\nLANG=C exec '" MARVANE_PATH
                                              "' \"$@\" > '" +
                                                  shown.toUtf8() + "' 2>&1 < /dev/null\n"),
             QString());
    QVERIFY(QFile::setPermissions(dir.filePath("xterm"), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ":/usr/bin:/bin");
    qputenv("TERMINAL", "xterm");
    qputenv("RECORDER_EXIT", "1");
    ToolRun run;
    run.program = RECORDER_PATH;
    QString why;
    const bool ran = runInTerminalWindow(run, &why);
    qputenv("PATH", path);
    qunsetenv("TERMINAL");
    qunsetenv("RECORDER_EXIT");
    QVERIFY2(ran, qPrintable(why));
    // The host writes its line whole, then waits for an Enter that never comes.
    QByteArray text;
    QVERIFY(QTest::qWaitFor(
        [&] {
            QFile file(shown);
            text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return text.endsWith('\n');
        },
        10000));
    QCOMPARE(QString::fromUtf8(text).trimmed(),
             QString("marvane: pyinstaller 以退出状态 1 结束；按 Enter 键关闭此窗口。"));
#endif
}

// Every line that the program can write has its translation, and none is left over: what
// lupdate finds in the sources now is what the .ts holds, each with the same placeholders.
void tst_Language::translationsComplete()
{
#ifdef Q_OS_WIN
    QSKIP("checked on Linux, where Qt's lupdate runs");
#else
    if (!QFileInfo(LUPDATE_PATH).isExecutable())
        MARVANE_LACKS(LUPDATE_PATH " is not installed (tests/run installs qt6-l10n-tools)");
    QTemporaryDir dir;
    const QString ts = dir.filePath("marvane_zh_CN.ts");
    QVERIFY(QFile::copy(SOURCE_DIR "/src/language/translations/marvane_zh_CN.ts", ts));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(LUPDATE_PATH, {"-locations", "none", "-source-language", "en", "-target-language",
                                 "zh_CN", SOURCE_DIR "/src", "-ts", ts});
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

    QFile file(ts);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList problems;
    int messages = 0;
    QString source;
    static const QRegularExpression placeholder("%\\d+");
    const auto placeholders = [](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found << it.next().captured();
        found.sort();
        found.removeDuplicates();
        return found;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const QString type = xml.attributes().value("type").toString();
            const QString translation = xml.readElementText();
            if (!type.isEmpty())
                problems << type + ": " + source;
            else if (translation.isEmpty())
                problems << "empty: " + source;
            else if (placeholders(translation) != placeholders(source))
                problems << "placeholders differ: " + source;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 0);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
#endif
}

// A full application object is needed here, since some tests build the window and click its
// button.
QTEST_MAIN(tst_Language)
#include "tst_language.moc"
