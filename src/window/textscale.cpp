#include "window/textscale.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

qreal textScale(qreal fontRatio, const QSizeF &base, const QSizeF &available)
{
    if (!(fontRatio > 1))
        return 1;
    qreal ratio = fontRatio;
    // A screen that reports no area sets no bound.
    if (available.width() > 0 && available.height() > 0 && !base.isEmpty())
        ratio =
            std::min({ratio, available.width() / base.width(), available.height() / base.height()});
    return std::max<qreal>(1, ratio);
}

qreal fontScale(const QFont &font)
{
    // The font's own face at the default's size: loaded anew at that size, the font would
    // be matched again by the font database, 2 % of the start-up, for the same height. An
    // engine that cannot resize its face is measured as a font.
    QRawFont face = QRawFont::fromFont(font);
    const qreal height = face.ascent() + face.descent();
    face.setPixelSize(12);
    if (face.isValid() && height > 0 && face.ascent() + face.descent() > 0)
        return height / (face.ascent() + face.descent());
    QFont reference = font;
    reference.setPixelSize(12);
    return QFontMetricsF(font).height() / QFontMetricsF(reference).height();
}

qreal windowTextScale(const QWidget *window, const QSizeF &base)
{
    QSizeF available;
    if (const QScreen *screen = window->screen()) {
        available = screen->availableGeometry().size();
        available.rheight() -= window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    }
    return textScale(fontScale(window->font()), base, available);
}
