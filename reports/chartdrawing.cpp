/*
 * Supplies what the chart drawers build on: fill colours looked up by number, value and tick
 * texts, the item list of a window chart, the hit test and the quarter of a label. drawFrame
 * records the canvas size and appends the frame; rect, text and line append further items, and all
 * of them go through add. The item order is thus the order of the calls, and the filtered lists
 * keep it.
 */
#include "reports/chartdrawing.h"

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"

namespace chart {

QColor standardColour(int number)
{
    switch (number) {
    case 1: return QColor(0, 0, 255);
    case 2: return QColor(0, 128, 0);
    case 3: return QColor(0, 255, 255);
    case 4: return QColor(255, 0, 0);
    case 5: return QColor(255, 0, 255);
    case 6: return QColor(255, 255, 0);
    default: return QColor(0, 0, 0);
    }
}

// Only the first six places depend on the argument; the six mixed colours behind them are fixed,
// so the table has twelve entries only when six numbers are passed.
static QList<QColor> twelve(std::initializer_list<int> firstSix)
{
    QList<QColor> out;
    for (int n : firstSix)
        out << standardColour(n);
    out << QColor(153, 102, 51) << QColor(50, 204, 153) << QColor(66, 66, 166)
        << QColor(107, 35, 142) << QColor(255, 0, 192) << QColor(55, 159, 159);
    return out;
}

QList<QColor> windowColours()
{
    // Brush 3 is therefore standard colour 4 (red) and brush 6 is standard colour 3 (cyan).
    return twelve({1, 2, 4, 6, 5, 3});
}

QList<QColor> reportColours()
{
    // The window's order: a series keeps its colour on paper.
    return windowColours();
}

QColor colourOf(const QList<QColor>& table, int n)
{
    // Numbers count from 1, so 0 gives black instead of reading index -1.
    if (n < 1 || n > table.size())
        return QColor(0, 0, 0);
    return table.at(n - 1);
}

QString valueText(double value, bool decimals)
{
    return rt::pictureText(value, decimals ? QStringLiteral("999,999,999.99") : QStringLiteral("999,999,999"));
}

QString tickText(double value, int decimals)
{
    return rt::formatNumber(rt::Round(value, decimals), decimals, false);
}

// The reference points into items and holds only until the next item is added, which may move the
// storage. Callers fill in their fields at once.
Item& Drawing::add(Item::Kind kind, QPointF origin)
{
    Item& i = items.emplaceBack();
    i.kind = kind;
    i.origin = origin;
    return i;
}

void Drawing::rect(QPointF origin, QSizeF size, int brush)
{
    Item& i = add(Item::Rect, origin);
    i.size = size;
    i.brush = brush;
}

void Drawing::text(QPointF origin, const QString& t)
{
    add(Item::Text, origin).text = t;
}

void Drawing::line(QPointF from, QPointF to, Pen pen)
{
    Item& i = add(Item::Line, from);
    i.to = to;
    i.pen = pen;
}

static QList<Item> ofKind(const QList<Item>& items, Item::Kind kind)
{
    QList<Item> out;
    for (const Item& i : items)
        if (i.kind == kind)
            out.append(i);
    return out;
}

QList<Item> Drawing::rects() const { return ofKind(items, Item::Rect); }
QList<Item> Drawing::texts() const { return ofKind(items, Item::Text); }
QList<Item> Drawing::lines() const { return ofKind(items, Item::Line); }

// The pointer leads into items and must not be kept across a later append.
const Item* Drawing::findText(const QString& t) const
{
    for (const Item& i : items)
        if (i.kind == Item::Text && i.text == t)
            return &i;
    return nullptr;
}

void drawFrame(Drawing& d, const Canvas& c)
{
    d.canvas = c.size;
    // A canvas 400 high gives g = 300, and the frame spans y from 1 to 311.
    const double g = c.size.height() - 100;
    d.rect(QPointF(1, 1), QSizeF(c.size.width() - 2, g + 10), 0);
}

int rowAt(const QList<QRectF>& boxes, int rowCount, QPointF point)
{
    for (int i = 0; i < boxes.size(); ++i) {
        // The boxes can be older than the rows, as a chart without rows leaves the window's list
        // in place.
        if (i + 1 > rowCount)
            break;
        // A column below the zero line has a box of negative height; it is turned upright before
        // the test.
        if (boxes.at(i).normalized().contains(point))
            return i + 1;
    }
    return 0;
}

int quarterOfLabel(const QString& label)
{
    // A label that starts with a letter is judged by these month names alone, case-sensitively and
    // by prefix: "Juni" gives 2, an unknown word 0.
    if (!label.isEmpty() && label.at(0).isLetter()) {
        static const QString months[4][3] = {
            {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär")},
            {QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun")},
            {QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep")},
            {QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")}};
        for (int q = 0; q < 4; ++q)
            for (const QString& m : months[q])
                if (label.startsWith(m))
                    return q + 1;
        return 0;
    }
    // Tested from the highest quarter down, so month 8 fails the first test and gives 3.
    const int month = rt::monthOfText(label);
    if (month >= 10)
        return 4;
    if (month >= 7)
        return 3;
    if (month >= 4)
        return 2;
    if (month >= 1)
        return 1;
    return 0;
}

} // namespace chart
