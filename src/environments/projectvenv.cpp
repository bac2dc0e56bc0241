#include "environments/environmentkind.h"
#include "environments/environmentlayout.h"
#include "environments/environmentpaths.h"
#include "environments/smallfile.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Whether uv made the environment: its pyvenv.cfg names uv.
static bool madeByUv(const QString &environment)
{
    const SmallFile config =
        readSmallFile(QDir(environment).filePath(QStringLiteral("pyvenv.cfg")));
    for (const QByteArray &line : config.bytes.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == "uv")
            return true;
    }
    return false;
}

static QString with(const QString &command)
{
    return QCoreApplication::translate("marvane", "with: %1").arg(command);
}

namespace {
// The project's own .venv, else venv, as python -m venv, virtualenv and uv make it (and
// the managers, set to keep it in the project).
class ProjectVenv : public EnvironmentKind
{
public:
    constexpr ProjectVenv() : EnvironmentKind("venv", "") {}
    bool mayHoldProject(const QString &) const override { return true; }
    QStringList environments(const QString &folder, QStringList *) const override
    {
        return {QDir(folder).filePath(QStringLiteral(".venv")),
                QDir(folder).filePath(QStringLiteral("venv"))};
    }
    QString installAdvice(const QString &environment, const QString &,
                          const QStringList &packages) const override
    {
        const QString native = shownPath(environment);
        const QString names = packages.join(QLatin1Char(' '));
        // uv makes environments without pip.
        if (madeByUv(environment)) {
            // A uv project's next `uv sync` removes what `uv add` did not add.
            const QString folder = QFileInfo(environment).absolutePath();
            if (!isToolAlone(packages) &&
                QFileInfo(QDir(folder).filePath(QStringLiteral("pyproject.toml"))).isFile())
                return runningInProject(folder, QLatin1String("uv add ") + names);
            return with(QLatin1String("uv pip install --python \"") + native +
                        QLatin1String("\" ") + names);
        }
        if (!isToolAlone(packages))
            return QString();
        const QString python = shownPath(
            QDir(environment)
                .filePath(environmentProgramFolder() + QLatin1Char('/') + environmentPythonName()));
        return with(QLatin1Char('"') + python + QLatin1String("\" -m pip install pyinstaller"));
    }
};
} // namespace

static const ProjectVenv kind;

const EnvironmentKind *projectVenvKind()
{
    return &kind;
}
