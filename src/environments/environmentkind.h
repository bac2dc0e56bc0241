#ifndef ENVIRONMENTS_ENVIRONMENTKIND_H
#define ENVIRONMENTS_ENVIRONMENTKIND_H

#include <QList>
#include <QString>
#include <QStringList>

// A kind of project environment: the project's own .venv or venv, or the one that a
// project manager keeps for the project, wherever it keeps it. Each kind is a file of
// its own, listed once in environmentkinds.cpp (docs/building.md says what else a new one
// needs); the walk asks each in turn, in each folder from the script's up.
class EnvironmentKind
{
public:
    constexpr EnvironmentKind(const char *id, const char *managerName)
        : idText(id), name(managerName)
    {
    }
    // How the kind is named between the program's own processes ("poetry").
    QString id() const { return QLatin1String(idText); }
    // The manager's name as its users write it ("Poetry"); empty for the project's own.
    QString managerName() const { return QLatin1String(name); }
    // Whether `folder` may be its project: one cheap look, before its rule is asked.
    virtual bool mayHoldProject(const QString &folder) const = 0;
    // Where it keeps the environment of the project in `folder`, in the order to look
    // there; none when the folder is no project of it, or when the manager keeps it in
    // the project's .venv (which the project's own kind finds first). The folder may not
    // exist. No manager is run: each rule computes it from the project's files, the
    // manager's settings and the environment variables. A file on the way that someone
    // else could have written is not read, and adds its line to `passedOver`.
    virtual QStringList environments(const QString &folder,
                                     QStringList *passedOver = nullptr) const = 0;
    // How to install `packages` (the tool when it is "pyinstaller" alone) into
    // `environment`, kept for the project in `project`: the words that follow "install
    // the tool there" ("by running in the project's folder …: poetry add …", "with: …").
    // Empty where the pip of the Python that ran the tool serves.
    virtual QString installAdvice(const QString &environment, const QString &project,
                                  const QStringList &packages) const = 0;

protected:
    // Each kind is one object of its file, made before main and never destroyed.
    ~EnvironmentKind() = default;

private:
    const char *idText;
    const char *name;
};

// A manager that keeps one environment a project, where `rule` says, and installs into it
// with a command of its own run in the project's folder: `tool` for the tool alone, else
// `add` followed by the packages. Most kinds are one of these.
class ManagerKind final : public EnvironmentKind
{
public:
    using Rule = QString (*)(const QString &folder);
    constexpr ManagerKind(const char *id, const char *managerName, const char *projectFile,
                          Rule rule, const char *tool, const char *add)
        : EnvironmentKind(id, managerName), projectFile(projectFile), rule(rule), tool(tool),
          add(add)
    {
    }
    bool mayHoldProject(const QString &folder) const override;
    QStringList environments(const QString &folder, QStringList *passedOver) const override;
    QString installAdvice(const QString &environment, const QString &project,
                          const QStringList &packages) const override;

private:
    const char *projectFile;
    Rule rule;
    const char *tool;
    const char *add;
};

// Every kind, in the order the walk asks them: the project's own first.
const QList<const EnvironmentKind *> &environmentKinds();
// The project's own .venv or venv, which no manager keeps.
const EnvironmentKind *ownEnvironmentKind();
// The kind of that id, or null.
const EnvironmentKind *environmentKind(const QString &id);

// "by running in the project's folder FOLDER: COMMAND", as the kinds word it.
QString runningInProject(const QString &project, const QString &command);

// Whether the tool alone is to be installed.
bool isToolAlone(const QStringList &packages);

#endif
