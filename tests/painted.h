#ifndef TESTS_PAINTED_H
#define TESTS_PAINTED_H

#include <QCheckBox>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// What the control paints: a check box its indicator and its text, the ink in a box that
// its style makes taller; the others their whole rectangle.
inline QRect painted(QWidget *control)
{
    if (!qobject_cast<QCheckBox *>(control))
        return control->geometry();
    const QImage image = control->grab().toImage();
    // The text starts at the left: the far corner is the background.
    const QRgb background = image.pixel(image.width() - 1, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    const qreal ratio = image.devicePixelRatio();
    return QRectF(ink.x() / ratio, ink.y() / ratio, ink.width() / ratio, ink.height() / ratio)
        .toAlignedRect()
        .translated(control->pos());
}

// A rectangle as a failure names it.
inline QString describe(const QRect &rect)
{
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

#endif
