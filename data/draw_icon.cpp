// Draws the program's icon: a cat's head on a parcel. Run from the source root, it
// rewrites data/icons/marvane-<size>.png (installed) and pussy.ico (the window icon).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

// The right half of the face is the left half seen in a mirror.
static QPainterPath mirrored(const QPainterPath &path)
{
    return QTransform(-1, 0, 0, 1, 64, 0).map(path);
}

static QImage draw(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // The parcel.
    p.setPen(QPen(QColor(110, 70, 30), 1.5));
    p.setBrush(QColor(214, 160, 90));
    p.drawRoundedRect(QRectF(6, 34, 52, 26), 3, 3);
    p.setPen(QPen(QColor(150, 100, 45), 3));
    p.drawLine(QPointF(32, 35), QPointF(32, 59));

    // The head, with its ears.
    const QColor fur(245, 150, 40);
    const QColor dark(60, 40, 30);
    p.setPen(QPen(dark, 1.5));
    p.setBrush(fur);
    QPainterPath ear;
    ear.moveTo(13, 24);
    ear.lineTo(15, 4);
    ear.lineTo(28, 14);
    p.drawPath(ear + mirrored(ear));
    p.drawEllipse(QRectF(10, 9, 44, 34));
    p.setBrush(QColor(255, 190, 190));
    p.setPen(Qt::NoPen);
    QPainterPath inner;
    inner.moveTo(17, 17);
    inner.lineTo(18, 9);
    inner.lineTo(24, 14);
    p.drawPath(inner + mirrored(inner));

    // Face.
    p.setBrush(dark);
    p.drawEllipse(QRectF(21, 21, 6, 8));
    p.drawEllipse(QRectF(37, 21, 6, 8));
    p.setBrush(QColor(230, 90, 110));
    QPainterPath nose;
    nose.moveTo(29.5, 31);
    nose.lineTo(34.5, 31);
    nose.lineTo(32, 34);
    p.drawPath(nose);
    p.setPen(QPen(dark, 1.2));
    QPainterPath whiskers;
    whiskers.moveTo(8, 30);
    whiskers.lineTo(22, 32);
    whiskers.moveTo(8, 36);
    whiskers.lineTo(22, 34);
    p.setBrush(Qt::NoBrush);
    p.drawPath(whiskers + mirrored(whiskers));
    return image;
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    bool saved = true;
    for (int size : {32, 48, 64, 128, 256})
        saved &= draw(size).save(QStringLiteral("data/icons/marvane-%1.png").arg(size));
    saved &= draw(64).save(QStringLiteral("pussy.ico"), "ICO");
    return saved ? 0 : 1;
}
