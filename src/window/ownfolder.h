#ifndef WINDOW_OWNFOLDER_H
#define WINDOW_OWNFOLDER_H

#include <QString>

// The argument with which the all-users install's Start-menu entry starts the program:
// one working folder for all would let each user change what the others' runs write.
inline const char *ownFolderArgument()
{
    return "--marvane-own-folder";
}

// The user's own working folder, Marvane in their Documents, made if missing, with a
// copy of the window icon from `iconFolder` unless it holds one already; empty when it
// cannot be made.
QString ownWorkFolder(const QString &iconFolder);

#endif
