#ifndef ARGUMENTS_H
#define ARGUMENTS_H

#include <QString>
#include <QStringList>

// The tool's arguments; an empty distFolder means the tool's own default.
QStringList packagingArguments(const QStringList &icons, const QStringList &scripts,
                               const QString &distFolder);

#endif
