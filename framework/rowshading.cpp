/*
 * Shades alternate rows by setting the background brush in a delegate's style option, just before
 * each item is painted.
 */
#include "framework/rowshading.h"

#include <QAbstractItemView>

RowShadingDelegate::RowShadingDelegate(ShadedRows rows, QObject* parent)
    : QStyledItemDelegate(parent), m_rows(rows)
{
}

bool RowShadingDelegate::isShaded(int row) const
{
    // Index 1 is row 2, so Even shades it.
    const int number = row + 1; // rows count from 1
    return m_rows == ShadedRows::Even ? number % 2 == 0 : number % 2 == 1;
}

void RowShadingDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.isValid() && isShaded(index.row()))
        option->backgroundBrush = shade();
}

void installRowShading(QAbstractItemView* view, ShadedRows rows)
{
    // A second call changes nothing, even with the other parity.
    if (!view || qobject_cast<RowShadingDelegate*>(view->itemDelegate()))
        return;
    view->setItemDelegate(new RowShadingDelegate(rows, view));
}
