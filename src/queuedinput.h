#ifndef QUEUEDINPUT_H
#define QUEUEDINPUT_H

// Throws away the user's input that waits in the queue: what was given while the event
// loop was held by a run is not to be answered once the run has ended.
void discardQueuedInput();

#endif
