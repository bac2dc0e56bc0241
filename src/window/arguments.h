#ifndef WINDOW_ARGUMENTS_H
#define WINDOW_ARGUMENTS_H

#include <QString>
#include <QStringList>

// The tool's arguments; an empty distFolder means the tool's own default. A spec file
// alone gets no option that only a script takes.
QStringList packagingArguments(const QStringList &icons, const QStringList &scripts,
                               const QString &distFolder);

#endif
