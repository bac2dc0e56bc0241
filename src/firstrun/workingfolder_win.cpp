#include "firstrun/workingfolder.h"

#include <QDir>

// Its name is UTF-16, as Qt's text.
QString checkWorkingFolder()
{
    return QDir::currentPath();
}
