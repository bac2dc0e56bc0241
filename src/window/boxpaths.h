#ifndef WINDOW_BOXPATHS_H
#define WINDOW_BOXPATHS_H

#include <QString>
#include <QStringList>

// The local paths that a box's text names: one per dropped file URL or typed line.
QStringList boxPaths(const QString &text);

#endif
