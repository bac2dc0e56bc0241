#ifndef ENVIRONMENTS_REFUSALLINE_H
#define ENVIRONMENTS_REFUSALLINE_H

#include "environments/trustedpath.h"

#include <QString>

// What a refused path was to be: a folder or file that the tool would write in, Pipenv's
// .venv file, a project environment, a spec file that the tool would run.
enum class RefusalOf { ToolFolder, PipenvFile, Environment, SpecFile };

// The line that tells the user why `judged`, which judgePath refused, is not used. It names
// `named`, and says what was refused on the way to it: `named` itself as another's link, a
// link or folder on the way, what a link led to, or the thing itself, then what to do.
// `part` is what judgePath was asked, when a part inside `named` (an environment's tool);
// `owner` is `named`'s owner, when judged before its part, else the refused thing's is said.
QString refusalLine(RefusalOf what, const TrustedPath &judged, const QString &named,
                    const QString &part = QString(), const QString &owner = QString());

#endif
