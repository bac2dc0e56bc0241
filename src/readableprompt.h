#ifndef READABLEPROMPT_H
#define READABLEPROMPT_H

#include <QColor>
#include <QPalette>

// The colour that a box's prompt is drawn in: the style's own where it stands at least
// 4.5 : 1 against the box's opaque background (WCAG's level for text), else the faintest
// mix of the typed text's colour and the background that does, so that it still reads
// as a prompt: lighter than the text in a light theme, darker in a dark one.
QColor readablePrompt(const QColor &own, const QColor &text, const QColor &background);

// The palette with the prompt colour of its active and inactive groups made readable
// against their Base; `changed` tells whether any was.
QPalette withReadablePrompts(QPalette palette, bool *changed = nullptr);

// WCAG's contrast ratio of two opaque colours.
double contrastRatio(const QColor &a, const QColor &b);

#endif
