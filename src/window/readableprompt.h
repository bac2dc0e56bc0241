#ifndef WINDOW_READABLEPROMPT_H
#define WINDOW_READABLEPROMPT_H

#include <QPalette>

// The palette with the prompt colour of its active and inactive groups made readable
// against their Base: the style's own where it stands at least 4.5 : 1 against the
// box's opaque background (WCAG's level for text), else the faintest mix of the typed
// text's colour and the background that does, so that it still reads as a prompt:
// lighter than the text in a light theme, darker in a dark one.
QPalette withReadablePrompts(QPalette palette);

#endif
