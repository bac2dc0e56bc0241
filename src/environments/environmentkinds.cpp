/*
 * Gathers the kinds, each made in a file of its own, into one ordered list, and holds the code
 * they share. Lookup by id and the project's own kind both go through that list. ManagerKind
 * answers from the strings and the rule given to its constructor.
 */
#include "environments/environmentkind.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

const EnvironmentKind *projectVenvKind();
const EnvironmentKind *poetryKind();
const EnvironmentKind *pipenvKind();
const EnvironmentKind *hatchKind();
const EnvironmentKind *pdmKind();

const QList<const EnvironmentKind *> &environmentKinds()
{
    // A new kind is a file of its own and a line here, with its default folders in
    // environmentpaths_unix.cpp and _win.cpp and its tests: see docs/building.md.
    static const QList<const EnvironmentKind *> kinds{
        projectVenvKind(), poetryKind(), pipenvKind(), hatchKind(), pdmKind(),
    };
    return kinds;
}

const EnvironmentKind *ownEnvironmentKind()
{
    // Holds only while projectVenvKind() stays first in the list.
    return environmentKinds().first();
}

const EnvironmentKind *environmentKind(const QString &id)
{
    for (const EnvironmentKind *kind : environmentKinds())
        if (kind->id() == id)
            return kind;
    return nullptr;
}

QString runningInProject(const QString &project, const QString &command)
{
    // One arg() call fills both places, so a %2 in the folder's name is not taken for the
    // command's.
    return QCoreApplication::translate("marvane", "by running in the project's folder %1: %2")
        .arg(shownPath(project), command);
}

bool isToolAlone(const QStringList &packages)
{
    return packages.size() == 1 && packages.first() == QLatin1String("pyinstaller");
}

bool ManagerKind::mayHoldProject(const QString &folder) const
{
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(projectFile)));
}

// An empty path from the rule becomes an empty list, so callers never see an empty entry.
QStringList ManagerKind::environments(const QString &folder, QStringList *) const
{
    const QString environment = rule(folder);
    return environment.isEmpty() ? QStringList() : QStringList(environment);
}

QString ManagerKind::installAdvice(const QString &, const QString &project,
                                   const QStringList &packages) const
{
    // The text in add must end in a space: "poetry add " with two packages gives "poetry add numpy
    // pyinstaller".
    return runningInProject(project, isToolAlone(packages)
                                         ? QLatin1String(tool)
                                         : QLatin1String(add) + packages.join(QLatin1Char(' ')));
}
