#ifndef LOOKUP_ACCOUNTHOME_H
#define LOOKUP_ACCOUNTHOME_H

#include <QString>

// The home folder that the user's account names, for when the environment names none
// (HOME unset makes Qt's home the root); empty where the platform always has one.
QString accountHome();

#endif
