#include "window/readableprompt.h"

#include <cmath>

// A little above the 4.5 : 1 asked: the glyphs' edges and the rounding of the drawn
// colour take some off.
static const double least = 4.6;

static double luminance(const QColor &colour)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

static double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (qMax(first, second) + 0.05) / (qMin(first, second) + 0.05);
}

// `front` laid over `back` as a painter does with its alpha, `back` taken as opaque.
static QColor over(const QColor &front, const QColor &back)
{
    const double a = front.alphaF();
    const auto mix = [a](int f, int b) { return int(std::lround(f * a + b * (1 - a))); };
    return QColor(mix(front.red(), back.red()), mix(front.green(), back.green()),
                  mix(front.blue(), back.blue()));
}

static QColor readablePrompt(const QColor &own, const QColor &text, const QColor &background)
{
    if (contrastRatio(over(own, background), background) >= least)
        return own;
    const QColor ink = over(text, background);
    if (contrastRatio(ink, background) < least)
        return ink;
    // The share of the text's colour, as low as it can be: the contrast grows with it.
    double low = 0;
    double high = 1;
    QColor found = ink;
    for (int step = 0; step < 16; ++step) {
        const double share = (low + high) / 2;
        QColor mixed = text;
        mixed.setAlphaF(share);
        mixed = over(mixed, background);
        if (contrastRatio(mixed, background) >= least) {
            found = mixed;
            high = share;
        } else {
            low = share;
        }
    }
    return found;
}

QPalette withReadablePrompts(QPalette palette)
{
    // A disabled box's prompt may stay faint, as its text does.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor own = palette.color(group, QPalette::PlaceholderText);
        // A see-through base shows the window behind it.
        const QColor background = over(palette.color(group, QPalette::Base),
                                       over(palette.color(group, QPalette::Window), Qt::white));
        const QColor readable =
            readablePrompt(own, palette.color(group, QPalette::Text), background);
        if (readable != own)
            palette.setColor(group, QPalette::PlaceholderText, readable);
    }
    return palette;
}
