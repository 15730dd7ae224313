#pragma once
// Combo boxes of the analysis pages as their tests read and pick them.
#include <QComboBox>
#include <QStringList>

namespace analysistest {

// The item texts in order.
inline QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The item whose value, else whose text, is `what`; -1 when none.
inline int itemIndex(const QComboBox* box, const QString& what)
{
    const int i = box->findData(what);
    return i >= 0 ? i : box->findText(what);
}

} // namespace analysistest
