#pragma once
// Light-blue shading of every second row of a list view. Velkaro's pages
// shade the even rows (2, 4, 6, ... counted from 1); the calculator shades the
// odd ones, so the parity is a parameter. Depends on Qt only.
#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

enum class ShadedRows { Even, Odd };

class RowShadingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowShadingDelegate(ShadedRows rows, QObject* parent = nullptr);
    static QColor shade() { return QColor(215, 240, 250); }
    // Whether the row of zero-based index `row` is drawn on the shade.
    bool isShaded(int row) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ShadedRows m_rows;
};

// Installs the shading on a list view (its item delegate is replaced).
void installRowShading(QAbstractItemView* view, ShadedRows rows);
