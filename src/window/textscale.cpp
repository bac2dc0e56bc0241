#include "window/textscale.h"

#include <QFontMetricsF>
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
