#include "platform/ui/sharedstyle.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOptionSlider>

namespace ui {

namespace {

// Qt's raster engine hands a fill of many spans (a line or gradient taller
// than about 96 rows, a pixmap drawn with smooth transformation) to its
// GUI thread pool and waits for it. On a busy or virtual machine waking the
// pool costs more than the fill, and a scroll bar or tab frame is such a
// fill at every repaint of a grid. So scroll bars are drawn once per look
// into a pixmap and then copied 1:1, and a tall tab frame is drawn in bands
// short enough to stay on the GUI thread. The pixels stay the style's.
class SharedStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // The title-bar icons take no option and no widget into account, so one
    // copy serves every frame; the style reads them from image files each
    // time.
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const override
    {
        if (option || sp < SP_TitleBarMenuButton || sp > SP_TitleBarContextHelpButton)
            return QProxyStyle::standardIcon(sp, option, widget);
        auto it = m_icons.constFind(sp);
        if (it == m_icons.cend())
            it = m_icons.insert(sp, QProxyStyle::standardIcon(sp, nullptr, widget));
        return *it;
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(opt);
        // A transient scroll bar fades by animation, which a pixmap would stop.
        if (cc != CC_ScrollBar || !bar || opt->rect.isEmpty() || styleHint(SH_ScrollBar_Transient, opt, w)) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        const qreal dpr = p->device()->devicePixelRatio();
        QPixmap pm;
        const QString key = scrollBarKey(*bar, dpr);
        if (!QPixmapCache::find(key, &pm)) {
            pm = QPixmap(opt->rect.size() * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(Qt::transparent);
            QStyleOptionSlider atOrigin(*bar);
            atOrigin.rect.moveTo(0, 0);
            QPainter onPixmap(&pm);
            QProxyStyle::drawComplexControl(cc, &atOrigin, &onPixmap, w);
            onPixmap.end();
            QPixmapCache::insert(key, pm);
        }
        // Copied pixel for pixel: smoothing would only send it to the pool.
        const bool smooth = p->testRenderHint(QPainter::SmoothPixmapTransform);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->drawPixmap(opt->rect.topLeft(), pm);
        p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        if (pe != PE_FrameTabWidget || opt->rect.height() <= Band) {
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            return;
        }
        for (int y = opt->rect.top(); y <= opt->rect.bottom(); y += Band) {
            p->save();
            p->setClipRect(QRect(opt->rect.left(), y, opt->rect.width(), Band), Qt::IntersectClip);
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            p->restore();
        }
    }

private:
    // Rows per band: a vertical line over a band stays well under the
    // engine's threshold for the pool.
    static constexpr int Band = 48;

    // Everything of the option the look of a scroll bar depends on.
    static QString scrollBarKey(const QStyleOptionSlider& o, qreal dpr)
    {
        QString key = QStringLiteral("ui-scrollbar");
        for (qint64 v : {qint64(o.rect.width()), qint64(o.rect.height()), qint64(o.state), qint64(o.direction),
                         qint64(o.palette.cacheKey()), qint64(o.subControls), qint64(o.activeSubControls),
                         qint64(o.orientation), qint64(o.minimum), qint64(o.maximum), qint64(o.sliderPosition),
                         qint64(o.sliderValue), qint64(o.singleStep), qint64(o.pageStep), qint64(o.upsideDown)})
            key += QLatin1Char('-') + QString::number(v);
        return key + QLatin1Char('@') + QString::number(dpr);
    }

    mutable QHash<int, QIcon> m_icons;
};

} // namespace

void useSharedStyle()
{
    if (dynamic_cast<SharedStyle*>(QApplication::style()))
        return;
    // The proxy takes the current style over; the application owns the proxy.
    QApplication::setStyle(new SharedStyle(QApplication::style()));
}

} // namespace ui
