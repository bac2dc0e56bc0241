#include "lookup/accounthome.h"

// Windows always sets UserProfile.
QString accountHome()
{
    return QString();
}
