// The tool lookup of a press, with the script eight folders deep and no environment
// anywhere, against the lookup without a script, which skips the walk; the walk to the
// user's own environment eight folders up, with the check of whose it is that each
// environment found costs, also for one reached through the user's own link; and the walk
// to the environment that Poetry keeps for a project eight folders up. Medians in microseconds, the
// lookups taken in turn:
//   lookup [ROUNDS]
#include "environments/environmentpaths.h"
#include "environments/projectenvironment.h"
#include "lookup/findtool.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

static double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

static QString deepScript(const QTemporaryDir &root)
{
    const QString folder = root.filePath("1/2/3/4/5/6/7/8");
    QDir().mkpath(folder);
    const QString script = folder + "/a.py";
    QFile(script).open(QIODevice::WriteOnly);
    return script;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2001;
    QTemporaryDir bare;
    const QString script = deepScript(bare);
    // A project with the user's own environment at its top, and the tool in it.
    QTemporaryDir project;
    const QString projectScript = deepScript(project);
    const QString environment = project.filePath(".venv");
    const QString programs = environment + "/" + environmentProgramFolder();
    QDir().mkpath(programs);
    QFile config(environment + "/pyvenv.cfg");
    config.open(QIODevice::WriteOnly);
    config.write("home = /usr/bin\n");
    config.close();
    QFile programFile(programs + "/" + toolExecutableName());
    programFile.open(QIODevice::WriteOnly);
    programFile.setPermissions(programFile.permissions() | QFile::ExeOwner);
    programFile.close();

    // The same environment reached through the user's own links, as a .venv that points
    // at a shared folder of environments: the folder and the tool links of their own.
    QTemporaryDir linked;
    const QString linkedScript = deepScript(linked);
    const QString linkedEnvironment = linked.filePath(".venv");
    QFile::link(environment, linkedEnvironment);

    // A Poetry project at the top, its environment where POETRY_VIRTUALENVS_PATH says,
    // named as Poetry names it.
    QTemporaryDir poetry;
    const QString poetryScript = deepScript(poetry);
    QFile pyproject(poetry.filePath("pyproject.toml"));
    pyproject.open(QIODevice::WriteOnly);
    pyproject.write("[project]\nname = \"bench\"\nversion = \"0.1.0\"\n\n"
                    "[tool.poetry]\npackage-mode = false\n");
    pyproject.close();
    QTemporaryDir poetryEnvironments;
    qputenv("POETRY_VIRTUALENVS_PATH", QFile::encodeName(poetryEnvironments.path()));
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(normalCase(QFileInfo(poetry.path()).canonicalFilePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding)
            .left(8));
    const QString poetryEnvironment = poetryEnvironments.filePath("bench-" + hash + "-py3.11");
    QDir().mkpath(poetryEnvironment);
    QFile poetryConfig(poetryEnvironment + "/pyvenv.cfg");
    poetryConfig.open(QIODevice::WriteOnly);
    poetryConfig.close();

    std::vector<double> walk, withScript, withoutScript, toEnvironment, check, linkCheck, toLinked,
        toPoetry;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        const QString none = projectEnvironment(script);
        walk.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const FoundTool found = findTool(script);
        withScript.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const FoundTool floor = findTool(QString());
        withoutScript.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const QString own = projectEnvironment(projectScript);
        toEnvironment.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const QString refusal = environmentRefusal(environment);
        check.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const QString linkRefusal = environmentRefusal(linkedEnvironment);
        linkCheck.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const ScriptEnvironment throughLink = scriptEnvironment(linkedScript);
        toLinked.push_back(timer.nsecsElapsed() / 1e3);
        timer.start();
        const QString poetrys = projectEnvironment(poetryScript);
        toPoetry.push_back(timer.nsecsElapsed() / 1e3);
        if (!none.isEmpty() || found.program != floor.program || own != environment ||
            !refusal.isEmpty() || !linkRefusal.isEmpty() ||
            throughLink.folder != linkedEnvironment || throughLink.tool.isEmpty() ||
            QDir::cleanPath(poetrys) != QDir::cleanPath(poetryEnvironment)) {
            std::fprintf(stderr, "lookup: unexpected result (%s)\n", qPrintable(poetrys));
            return 1;
        }
    }
    const int levels = QDir::cleanPath(QFileInfo(script).path()).count(QLatin1Char('/')) + 1;
    std::printf("folders walked: %d\n", levels);
    std::printf("walk alone: %.1f us\n", median(walk));
    std::printf("lookup with the script: %.1f us\n", median(withScript));
    std::printf("lookup without a script (floor): %.1f us\n", median(withoutScript));
    std::printf("ratio: %.2f x, difference %+.1f us\n", median(withScript) / median(withoutScript),
                median(withScript) - median(withoutScript));
    std::printf("walk to the user's own environment 9 folders up: %.1f us\n",
                median(toEnvironment));
    std::printf("of which the check of whose it is: %.1f us\n", median(check));
    std::printf("the check of an environment reached through a link: %.1f us\n", median(linkCheck));
    std::printf("walk to that environment 9 folders up, through its link: %.1f us\n",
                median(toLinked));
    std::printf("walk to Poetry's environment of a project 9 folders up: %.1f us\n",
                median(toPoetry));
    return 0;
}
