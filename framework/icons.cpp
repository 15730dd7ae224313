#include "framework/icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

QIcon ICONVELKARO::icon()
{
    static const QIcon ic = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 128));
        p.drawRoundedRect(1, 1, 30, 30, 5, 5);
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(24);
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("V"));
        return QIcon(pm);
    }();
    return ic;
}
