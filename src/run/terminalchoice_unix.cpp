#include "run/terminalchoice.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// How a terminal takes the command to run: the options before it.
struct Terminal
{
    const char *name;
    QStringList options;
    const char *desktop; // the XDG_CURRENT_DESKTOP that ships it
};
} // namespace

static const QList<Terminal> &terminals()
{
    static const QList<Terminal> list{
        {"gnome-terminal", {QStringLiteral("--")}, "GNOME"},
        {"kgx", {QStringLiteral("--")}, "GNOME"},
        {"konsole", {QStringLiteral("-e")}, "KDE"},
        {"xfce4-terminal", {QStringLiteral("-x")}, "XFCE"},
        {"mate-terminal", {QStringLiteral("-x")}, "MATE"},
        {"qterminal", {QStringLiteral("-e")}, "LXQt"},
        {"lxterminal", {QStringLiteral("-e")}, "LXDE"},
        {"foot", {}, ""},
        {"xterm", {QStringLiteral("-e")}, ""},
    };
    return list;
}

QStringList knownTerminals()
{
    QStringList names{QStringLiteral("xdg-terminal-exec"), QStringLiteral("x-terminal-emulator")};
    for (const Terminal &terminal : terminals())
        names << QLatin1String(terminal.name);
    return names;
}

QStringList terminalCommand(const QStringList &command, const QProcessEnvironment &environment)
{
    // Only absolute folders: a relative one would be the working folder's.
    QStringList folders;
    for (const QString &folder :
         environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    const auto find = [&folders](const QString &name) {
        return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(name, folders);
    };
    const auto form = [&command](const QString &program, const QStringList &options) {
        return QStringList(program) + options + command;
    };

    // The freedesktop proposal's launcher, which follows the user's and the desktop's choice.
    const QString launcher = find(QStringLiteral("xdg-terminal-exec"));
    if (!launcher.isEmpty())
        return form(launcher, {});
    // Window managers' convention; its command-line form is known only for those below.
    const QString named = environment.value(QStringLiteral("TERMINAL")).trimmed();
    if (!named.isEmpty()) {
        const QString name = QFileInfo(named).fileName();
        for (const Terminal &terminal : terminals()) {
            if (name != QLatin1String(terminal.name))
                continue;
            const QString program =
                QDir::isAbsolutePath(named) && QFileInfo(named).isExecutable() ? named : find(name);
            if (!program.isEmpty())
                return form(program, terminal.options);
        }
    }
    // Debian's alternatives name the desktop's terminal; each takes -e with the command
    // and its arguments as arguments of their own.
    const QString alternative = find(QStringLiteral("x-terminal-emulator"));
    if (!alternative.isEmpty())
        return form(alternative, {QStringLiteral("-e")});
    const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The desktop's own terminal first, then the others in their order.
    QList<const Terminal *> ordered;
    for (const Terminal &terminal : terminals())
        if (*terminal.desktop &&
            desktops.contains(QLatin1String(terminal.desktop), Qt::CaseInsensitive))
            ordered << &terminal;
    for (const Terminal &terminal : terminals())
        if (!ordered.contains(&terminal))
            ordered << &terminal;
    for (const Terminal *terminal : ordered) {
        const QString program = find(QLatin1String(terminal->name));
        if (!program.isEmpty())
            return form(program, terminal->options);
    }
    return {};
}
