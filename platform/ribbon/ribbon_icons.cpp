#include "platform/ribbon/ribbon_icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace scribane::ribbon {

namespace {

QChar initialOf(const QString& label)
{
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
    painter.setBrush(colours[letter.unicode() % std::size(colours)]);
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

} // namespace

QIcon FallbackRibbonIcon(const QString& label)
{
    const QChar letter = initialOf(label);
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(tile(letter, size));
    return icon;
}

QIcon RibbonIcon(const QString& iconName, const QString& label)
{
    if (!iconName.isEmpty() && QIcon::hasThemeIcon(iconName))
        return QIcon::fromTheme(iconName);
    return FallbackRibbonIcon(label);
}

} // namespace scribane::ribbon
