#include "environments/account.h"

// Windows always sets UserProfile.
QString accountHome()
{
    return QString();
}
