#include "platform/ui/sharedstyle.h"

#include "platform/ui/keptormade.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QIcon>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>

#include <cmath>
#include <initializer_list>
#include <map>
#include <tuple>
#include <unordered_map>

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
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
            cc == CC_GroupBox && box && (box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty()
            && titleOutsidePaint(box, p, w)) {
            // A field on the box repaints the box behind it, and the title
            // would be shaped again only to be clipped away.
            QStyleOptionGroupBox rest(*box);
            rest.subControls &= ~SC_GroupBoxLabel;
            QProxyStyle::drawComplexControl(cc, &rest, p, w);
            return;
        }
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(opt);
        // A transient scroll bar fades by animation, which a pixmap would stop.
        if (cc != CC_ScrollBar || !bar || opt->rect.isEmpty() || styleHint(SH_ScrollBar_Transient, opt, w)) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        const qreal dpr = p->device()->devicePixelRatio();
        drawKept(p, opt->rect, scrollBarKey(*bar, dpr), dpr, [&](QPainter* onPixmap) {
            QStyleOptionSlider atOrigin(*bar);
            atOrigin.rect.moveTo(0, 0);
            QProxyStyle::drawComplexControl(cc, &atOrigin, onPixmap, w);
        });
    }

    // A group box's title, frame and check box are placed by the title's
    // width, which the style measures by shaping the title again at every
    // paint of the box (each time a field on it repaints). The places hang
    // only on the option's values below, the box's font and the style.
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box || !w || !(opt->fontMetrics == w->fontMetrics()))
            return QProxyStyle::subControlRect(cc, opt, sc, w);
        const GroupBoxKey key{baseStyle(), w->metaObject(), w->font(),
                              opt->fontMetrics.fontDpi(), int(sc), opt->rect,
                              box->text, int(box->textAlignment), int(box->subControls),
                              int(box->features), box->lineWidth, box->midLineWidth,
                              int(opt->direction), int(opt->state)};
        return keptOrMade(m_groupBoxRects, key, 256, [&] { return QProxyStyle::subControlRect(cc, opt, sc, w); });
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        if ((pe == PE_PanelItemViewItem || pe == PE_PanelItemViewRow) && !panelPaints(pe, opt, p, w))
            return;
        if (pe == PE_FrameGroupBox && drawGroupBoxFrame(opt, p, w))
            return;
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
    // Most styles paint the panel of a cell or row only when it is selected,
    // alternate or has a background brush, yet work out their colours at
    // every call, once per cell of a grid. Whether a panel paints anything
    // is found out once per look by painting it on a clear image, with every
    // colour of the palette opaque so that no colour of it hides a fill (a
    // cell's own colours detach its palette, so the palette is left out of
    // the key).
    bool panelPaints(PrimitiveElement pe, const QStyleOption* opt, const QPainter* p, const QWidget* w) const
    {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(opt);
        if (!item || item->backgroundBrush.style() != Qt::NoBrush
            || p->compositionMode() != QPainter::CompositionMode_SourceOver)
            return true;
        const PanelKey key{baseStyle(),
                           w ? w->metaObject() : nullptr,
                           int(pe),
                           int(item->state),
                           int(item->features),
                           int(item->viewItemPosition),
                           int(item->direction),
                           item->showDecorationSelected};
        return keptOrMade(m_panels, key, 256, [&] {
            QImage probe(8, 8, QImage::Format_ARGB32_Premultiplied);
            probe.fill(Qt::transparent);
            QStyleOptionViewItem small(*item);
            small.rect = probe.rect();
            for (int g = 0; g < QPalette::NColorGroups; ++g)
                for (int r = 0; r < QPalette::NColorRoles; ++r)
                    small.palette.setColor(QPalette::ColorGroup(g), QPalette::ColorRole(r), Qt::black);
            {
                QPainter onProbe(&probe);
                QProxyStyle::drawPrimitive(pe, &small, &onProbe, w);
            }
            QImage clear(probe.size(), probe.format());
            clear.fill(Qt::transparent);
            return probe != clear;
        });
    }

    struct GroupBoxKey {
        const QStyle* style;
        const QMetaObject* widget;
        QFont font;
        qreal dpi;
        int control;
        QRect rect;
        QString text;
        int alignment, subControls, features, lineWidth, midLineWidth, direction, state;
        bool operator==(const GroupBoxKey&) const = default;
    };
    struct GroupBoxKeyHash {
        size_t operator()(const GroupBoxKey& k) const
        {
            return qHashMulti(0, k.style, k.widget, k.font, k.dpi, k.control, k.rect.x(), k.rect.y(),
                              k.rect.width(), k.rect.height(), k.text, k.alignment, k.subControls, k.features,
                              k.lineWidth, k.midLineWidth, k.direction, k.state);
        }
    };
    mutable std::unordered_map<GroupBoxKey, QRect, GroupBoxKeyHash> m_groupBoxRects;

    using PanelKey = std::tuple<const QStyle*, const QMetaObject*, int, int, int, int, int, bool>;
    mutable std::map<PanelKey, bool> m_panels;

    // Whether a group box's title, with its focus frame and a line's height
    // to spare on every side, lies wholly outside what this paint may change.
    bool titleOutsidePaint(const QStyleOptionGroupBox* box, const QPainter* p, const QWidget* w) const
    {
        const QPaintEngine* engine = p->paintEngine();
        if (!engine)
            return false;
        const QRegion painted = engine->systemClip();
        if (painted.isEmpty())
            return false;
        const int spare = box->fontMetrics.height();
        const QRect title =
            subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, w).adjusted(-spare, -spare, spare, spare);
        return !painted.intersects(p->deviceTransform().mapRect(QRectF(title)).toAlignedRect());
    }

    // Draws with `draw`, which paints at the origin, into a pixmap kept
    // under `key` and copies that to `rect`.
    template <class Draw>
    static void drawKept(QPainter* p, const QRect& rect, const QString& key, qreal dpr, Draw draw)
    {
        QPixmap pm;
        if (!QPixmapCache::find(key, &pm)) {
            pm = QPixmap(rect.size() * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(Qt::transparent);
            QPainter onPixmap(&pm);
            draw(&onPixmap);
            onPixmap.end();
            QPixmapCache::insert(key, pm);
        }
        // Copied pixel for pixel: smoothing would only send it to the pool.
        const bool smooth = p->testRenderHint(QPainter::SmoothPixmapTransform);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->drawPixmap(rect.topLeft(), pm);
        p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }

    // A group box's frame, kept as a pixmap: the style loads its frame
    // image at every paint. Only where a copy lands on the same pixels.
    bool drawGroupBoxFrame(const QStyleOption* opt, QPainter* p, const QWidget* w) const
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
        const QTransform& t = p->deviceTransform();
        if (!frame || opt->rect.isEmpty() || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx())
            || t.dy() != std::floor(t.dy()) || p->compositionMode() != QPainter::CompositionMode_SourceOver
            || p->opacity() != 1.0)
            return false;
        const qreal dpr = p->device()->devicePixelRatio();
        const QFontMetrics& fm = opt->fontMetrics;
        // The style may ask the box itself whether it has a title or a check box.
        QString box;
        if (const auto* b = qobject_cast<const QGroupBox*>(w))
            box = QStringLiteral("%1-%2-%3-%4-%5")
                      .arg(int(b->isCheckable()))
                      .arg(int(b->isChecked()))
                      .arg(int(b->isFlat()))
                      .arg(int(b->alignment()))
                      .arg(b->title());
        const QString key = pixmapKey(
            "ui-groupbox",
            {qint64(opt->rect.width()), qint64(opt->rect.height()), qint64(opt->state), qint64(opt->direction),
             qint64(opt->palette.cacheKey()), qint64(fm.height()), qint64(fm.ascent()), qint64(fm.descent()),
             qint64(fm.leading()), qint64(frame->lineWidth), qint64(frame->midLineWidth), qint64(frame->features),
             qint64(frame->frameShape), qint64(p->renderHints()), qint64(quintptr(baseStyle())),
             qint64(quintptr(w ? w->metaObject() : nullptr))},
            box, dpr);
        drawKept(p, opt->rect, key, dpr, [&](QPainter* onPixmap) {
            onPixmap->setRenderHints(p->renderHints());
            QStyleOptionFrame atOrigin(*frame);
            atOrigin.rect.moveTo(0, 0);
            QProxyStyle::drawPrimitive(PE_FrameGroupBox, &atOrigin, onPixmap, w);
        });
        return true;
    }

    // Rows per band: a vertical line over a band stays well under the
    // engine's threshold for the pool.
    static constexpr int Band = 48;

    // The key of a kept pixmap: what it shows, everything its look depends
    // on, and the device pixel ratio.
    static QString pixmapKey(const char* what, std::initializer_list<qint64> values, const QString& more, qreal dpr)
    {
        QString key = QLatin1String(what);
        for (qint64 v : values)
            key += QLatin1Char('-') + QString::number(v);
        if (!more.isEmpty())
            key += QLatin1Char('-') + more;
        return key + QLatin1Char('@') + QString::number(dpr);
    }

    // Everything of the option the look of a scroll bar depends on.
    static QString scrollBarKey(const QStyleOptionSlider& o, qreal dpr)
    {
        return pixmapKey("ui-scrollbar",
                         {qint64(o.rect.width()), qint64(o.rect.height()), qint64(o.state), qint64(o.direction),
                          qint64(o.palette.cacheKey()), qint64(o.subControls), qint64(o.activeSubControls),
                          qint64(o.orientation), qint64(o.minimum), qint64(o.maximum), qint64(o.sliderPosition),
                          qint64(o.sliderValue), qint64(o.singleStep), qint64(o.pageStep), qint64(o.upsideDown)},
                         {}, dpr);
    }

    mutable QHash<int, QIcon> m_icons;
};

} // namespace

QStyle* sharedStyleOver(QStyle* base)
{
    return new SharedStyle(base);
}

void useSharedStyle()
{
    if (dynamic_cast<SharedStyle*>(QApplication::style()))
        return;
    // The proxy takes the current style over; the application owns the proxy.
    QApplication::setStyle(sharedStyleOver(QApplication::style()));
}

} // namespace ui
