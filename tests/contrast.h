#ifndef TESTS_CONTRAST_H
#define TESTS_CONTRAST_H

#include <QColor>
#include <QHash>
#include <QImage>

#include <cmath>

// WCAG's relative luminance of an sRGB colour.
inline double luminance(const QColor &colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

// The contrast of a picture of text: its commonest colour is taken for the background,
// and the pixel that stands out most from it for the text.
inline double textContrast(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    const double back = luminance(QColor(background));
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double text = luminance(QColor(it.key()));
        best = qMax(best, (qMax(back, text) + 0.05) / (qMin(back, text) + 0.05));
    }
    return best;
}

#endif
