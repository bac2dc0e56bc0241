#include "run/sessionbus.h"

// Qt for Windows uses no session bus.
void avoidSilentSessionBus(int) {}
