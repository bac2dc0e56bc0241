#ifndef RUN_TOOLFOLDERS_H
#define RUN_TOOLFOLDERS_H

#include <QString>
#include <QStringList>

// Where a press has the tool write: the working folder, its build/ and build/<name>/,
// the <name>.spec file, and dist/ or the desktop's folder given by --distpath. Each must
// pass judgePath (see trustedpath.h), as an environment must: the user's or the
// system's, not writable by everyone, and no link on the way another user's; else
// another user could have the tool write through their link, or replace the executable
// it makes. One that does not exist yet passes when the folder it would be made in
// does, the nearest that exists, where a link of the user's that leads nowhere yet goes. Returns
// the line that tells the user why nothing runs, or empty when the tool may run.
QString toolFoldersRefusal(const QString &workFolder, const QStringList &scripts,
                           const QString &distFolder);

// The name that the tool gives a script's build folder, .spec file and executable: its
// file name without the extension, as Python's os.path.splitext takes it.
QString toolBuildName(const QString &script);

#endif
