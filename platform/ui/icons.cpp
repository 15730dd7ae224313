#include "platform/ui/icons.h"

#include <QFont>
#include <QPainter>
#include <QApplication>
#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

namespace ui {

namespace {

// The base style's title-bar icons, each made once. They take no option
// and no widget into account, so one copy serves every frame.
class TitleBarIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const override
    {
        if (option || sp < SP_TitleBarMenuButton || sp > SP_TitleBarContextHelpButton)
            return QProxyStyle::standardIcon(sp, option, widget);
        auto it = m_icons.constFind(sp);
        if (it == m_icons.cend())
            it = m_icons.insert(sp, QProxyStyle::standardIcon(sp, nullptr, widget));
        return *it;
    }

private:
    mutable QHash<int, QIcon> m_icons;
};

} // namespace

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

void shareTitleBarIcons()
{
    if (dynamic_cast<TitleBarIconStyle*>(QApplication::style()))
        return;
    // The proxy takes the current style over; the application owns the proxy.
    QApplication::setStyle(new TitleBarIconStyle(QApplication::style()));
}

} // namespace ui
