/*
 * Makes command icons, preferring the desktop theme's icon and otherwise returning a lazily
 * painted letter tile. The tile engine paints rounded squares with the label's first letter or
 * digit, at four sizes, on the first request for a picture. It caches them in a QIcon and leaves
 * choosing and scaling a size to that QIcon.
 */
#include "platform/ribbon/ribbon_icons.h"

#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace scribane::ribbon {

namespace {

QChar initialOf(const QString& label)
{
    // Returns the first letter or digit, uppercased: "&open" gives 'O', while an empty or
    // all-punctuation label gives '?'.
    for (const QChar c : label)
        if (c.isLetterOrNumber())
            return c.toUpper();
    return QLatin1Char('?');
}

QPixmap tile(QChar letter, int size)
{
    static const QColor colours[] = {QColor(0x2b, 0x57, 0x9a), QColor(0x21, 0x73, 0x46), QColor(0xb0, 0x56, 0x00),
                                     QColor(0x6b, 0x3f, 0xa0), QColor(0x9a, 0x2b, 0x4f), QColor(0x1e, 0x6f, 0x8a)};
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is the code point modulo 6. For example 'A' (65) gives 65 % 6 = 5, the last
    // colour, so a given letter always gets the same colour.
    painter.setBrush(colours[letter.unicode() % std::size(colours)]);
    // Geometry scales with size. At 32 px the margin is 2, the square is 28×28 with corners of
    // about 5.3, and the text is 20 px.
    const qreal margin = size / 16.0;
    painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0, size / 6.0);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size * 5 / 8);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(letter));
    return pixmap;
}

// The tile of one letter at each of its sizes, painted the first time
// anything draws the icon or asks for a picture of it: a ribbon built and
// never shown (a run without a display) paints none. Once painted it is
// the icon of those pictures, drawn and scaled as any icon of pixmaps.
class TTileIconEngine : public QIconEngine {
public:
    explicit TTileIconEngine(QChar letter) : FLetter(letter) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        // The tile is asked for in device pixels, so a 16×16 rect at ratio 2 asks for 32×32. The
        // application's ratio is used when the painter has no device.
        const qreal ratio = device ? device->devicePixelRatio() : qGuiApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Ratio 1.0 is used because the caller already gives the size in device pixels.
        return tiles().pixmap(size, 1.0, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Asking the size paints the tiles too, since it goes through pixmap().
        return pixmap(size, mode, state).size();
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return tiles().availableSizes(mode, state);
    }

    // Reports non-null even before any tile exists, so the icon counts as present.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("scribaneRibbonTile"); }
    // The copy keeps the letter and any tiles already painted.
    QIconEngine* clone() const override { return new TTileIconEngine(*this); }

private:
    const QIcon& tiles()
    {
        // The first request paints all four sizes at once; later requests reuse them.
        if (FTiles.isNull())
            for (int size : {16, 24, 32, 48})
                FTiles.addPixmap(tile(FLetter, size));
        return FTiles;
    }

    QChar FLetter;
    QIcon FTiles;
};

} // namespace

QIcon FallbackRibbonIcon(const QString& label)
{
    return QIcon(new TTileIconEngine(initialOf(label)));
}

QIcon RibbonIcon(const QString& iconName, const QString& label)
{
    if (!iconName.isEmpty() && QIcon::hasThemeIcon(iconName))
        return QIcon::fromTheme(iconName);
    return FallbackRibbonIcon(label);
}

} // namespace scribane::ribbon
