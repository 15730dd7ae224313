/*
 * Draws the header parts shared by subclasses, taking look and colours from the widget's style and
 * palette.
 */
#include "platform/ui/sectionheader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace ui {

void SectionHeader::paintFrame(QPainter* p, const QRect& rect, int logical, QStyle::ControlElement element) const
{
    QStyleOptionHeader opt;
    // Fills in the header's general state only; rectangle and section must follow.
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    style()->drawControl(element, &opt, p, this);
}

void SectionHeader::paintMark(QPainter* p, const QPolygonF& mark) const
{
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(palette().color(QPalette::ButtonText));
    p->setPen(Qt::NoPen);
    p->drawPolygon(mark);
}

} // namespace ui
