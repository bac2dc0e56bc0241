#ifndef WINDOW_TEXTSCALE_H
#define WINDOW_TEXTSCALE_H

#include <QSizeF>

class QFont;
class QWidget;

// The controls' positions are made for text of 9 points at 96 dots per inch (12 px), the
// default of Windows and of Qt without a desktop theme. Larger text needs them all
// larger by as much: by `fontRatio`, the text's height against that default's, never
// less than 1, and never more than lets a window of `base` fit in `available`.
qreal textScale(qreal fontRatio, const QSizeF &base, const QSizeF &available);

// The font's height against its own height at the default size, both measured.
qreal fontScale(const QFont &font);

// That ratio for the window of `base`, within the available area of its screen, what
// its title bar takes left out.
qreal windowTextScale(const QWidget *window, const QSizeF &base);

#endif
