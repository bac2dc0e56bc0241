#ifndef FIRSTRUN_BESIDESCRIPT_H
#define FIRSTRUN_BESIDESCRIPT_H

#include "firstrun/sourcereads.h"

#include <QString>

// Where the run left what it made.
struct BuildPlaces
{
    QString spec; // the spec file that the tool wrote, or that it was given
    QString dist; // the executable's folder
};

// The lines that name what the script's own code reads beside it (files and folders
// that the executable will not carry, with the line to add to the spec's datas) and,
// for a Windows executable, where it reads or writes the console that a windowed one
// lacks (with console=True); empty when there is nothing to name.
QString besideScriptLines(const SourceReads &reads, const BuildPlaces &places, bool windows);

#endif
