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

// The folders that the lookups start from, made once.
struct Projects
{
    Projects();
    QTemporaryDir bare;
    QString script;
    // A project with the user's own environment at its top, and the tool in it.
    QTemporaryDir project;
    QString projectScript;
    QString environment;
    // The same environment reached through the user's own links, as a .venv that points
    // at a shared folder of environments: the folder and the tool links of their own.
    QTemporaryDir linked;
    QString linkedScript;
    QString linkedEnvironment;
    // A Poetry project at the top, its environment where POETRY_VIRTUALENVS_PATH says,
    // named as Poetry names it.
    QTemporaryDir poetry;
    QTemporaryDir poetryEnvironments;
    QString poetryScript;
    QString poetryEnvironment;
};

Projects::Projects()
{
    script = deepScript(bare);
    projectScript = deepScript(project);
    environment = project.filePath(".venv");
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

    linkedScript = deepScript(linked);
    linkedEnvironment = linked.filePath(".venv");
    QFile::link(environment, linkedEnvironment);

    poetryScript = deepScript(poetry);
    QFile pyproject(poetry.filePath("pyproject.toml"));
    pyproject.open(QIODevice::WriteOnly);
    pyproject.write("[project]\nname = \"bench\"\nversion = \"0.1.0\"\n\n"
                    "[tool.poetry]\npackage-mode = false\n");
    pyproject.close();
    qputenv("POETRY_VIRTUALENVS_PATH", QFile::encodeName(poetryEnvironments.path()));
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(normalCase(QFileInfo(poetry.path()).canonicalFilePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding)
            .left(8));
    poetryEnvironment = poetryEnvironments.filePath("bench-" + hash + "-py3.11");
    QDir().mkpath(poetryEnvironment);
    QFile poetryConfig(poetryEnvironment + "/pyvenv.cfg");
    poetryConfig.open(QIODevice::WriteOnly);
    poetryConfig.close();
}

struct Times
{
    std::vector<double> walk, withScript, withoutScript, toEnvironment, check, linkCheck, toLinked,
        toPoetry;
};

// `lookup` run once, its time added to `times`.
template <typename Lookup> static auto timed(std::vector<double> &times, Lookup lookup)
{
    QElapsedTimer timer;
    timer.start();
    const auto result = lookup();
    times.push_back(timer.nsecsElapsed() / 1e3);
    return result;
}

// Each lookup once, in turn; false when one found what it should not.
static bool measureRound(const Projects &projects, Times &times)
{
    const QString none = timed(times.walk, [&] { return projectEnvironment(projects.script); });
    const FoundTool found = timed(times.withScript, [&] { return findTool(projects.script); });
    const FoundTool floor = timed(times.withoutScript, [] { return findTool(QString()); });
    const QString own =
        timed(times.toEnvironment, [&] { return projectEnvironment(projects.projectScript); });
    const QString refusal =
        timed(times.check, [&] { return environmentRefusal(projects.environment); });
    const QString linkRefusal =
        timed(times.linkCheck, [&] { return environmentRefusal(projects.linkedEnvironment); });
    const ScriptEnvironment throughLink =
        timed(times.toLinked, [&] { return scriptEnvironment(projects.linkedScript); });
    const QString poetrys =
        timed(times.toPoetry, [&] { return projectEnvironment(projects.poetryScript); });
    if (!none.isEmpty() || found.program != floor.program || own != projects.environment ||
        !refusal.isEmpty() || !linkRefusal.isEmpty() ||
        throughLink.folder != projects.linkedEnvironment || throughLink.tool.isEmpty() ||
        QDir::cleanPath(poetrys) != QDir::cleanPath(projects.poetryEnvironment)) {
        std::fprintf(stderr, "lookup: unexpected result (%s)\n", qPrintable(poetrys));
        return false;
    }
    return true;
}

static void printTimes(const Projects &projects, const Times &times)
{
    const int levels =
        QDir::cleanPath(QFileInfo(projects.script).path()).count(QLatin1Char('/')) + 1;
    std::printf("folders walked: %d\n", levels);
    std::printf("walk alone: %.1f us\n", median(times.walk));
    std::printf("lookup with the script: %.1f us\n", median(times.withScript));
    std::printf("lookup without a script (floor): %.1f us\n", median(times.withoutScript));
    std::printf("ratio: %.2f x, difference %+.1f us\n",
                median(times.withScript) / median(times.withoutScript),
                median(times.withScript) - median(times.withoutScript));
    std::printf("walk to the user's own environment 9 folders up: %.1f us\n",
                median(times.toEnvironment));
    std::printf("of which the check of whose it is: %.1f us\n", median(times.check));
    std::printf("the check of an environment reached through a link: %.1f us\n",
                median(times.linkCheck));
    std::printf("walk to that environment 9 folders up, through its link: %.1f us\n",
                median(times.toLinked));
    std::printf("walk to Poetry's environment of a project 9 folders up: %.1f us\n",
                median(times.toPoetry));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2001;
    const Projects projects;
    Times times;
    for (int i = 0; i < rounds; ++i)
        if (!measureRound(projects, times))
            return 1;
    printTimes(projects, times);
    return 0;
}
