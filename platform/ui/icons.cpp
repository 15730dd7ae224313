/*
 * Paints one white bold letter on a rounded, coloured square at 16, 32 and 48 pixels and gathers
 * the pixmaps in one icon, for Qt to choose from by size.
 */
#include "platform/ui/icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace ui {

QIcon letterIcon(QChar letter, const QColor& background)
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
        QFont f(QStringLiteral("Liberation Serif"));
        // Three quarters of the square: 12, 24 and 36 pixels.
        f.setPixelSize(size * 3 / 4);
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(letter));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace ui
