/*
 * Draws the program's letter icon once and keeps it; paints the magnifying glass anew on each
 * call.
 */
#include "framework/icons.h"

#include "platform/ui/icons.h"

#include <QPainter>
#include <QPixmap>

QIcon ICONVELKARO::icon()
{
    static const QIcon ic = ui::letterIcon(QLatin1Char('V'), QColor(0, 128, 128));
    return ic;
}

QIcon ICONSUCHEN::icon()
{
    // A QPixmap needs the application object to exist.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pm);
}
