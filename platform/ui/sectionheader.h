#pragma once
// What the grids' and list views' header views draw alike: a section's frame
// as the style draws it, and the filled marks (sort order, current row).
#include <QHeaderView>
#include <QPolygonF>
#include <QStyle>

namespace ui {

class SectionHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    // The style's `element` for section `logical` in `rect`.
    void paintFrame(QPainter* p, const QRect& rect, int logical, QStyle::ControlElement element) const;
    // A filled, smoothed mark in the header's text colour.
    void paintMark(QPainter* p, const QPolygonF& mark) const;
};

} // namespace ui
