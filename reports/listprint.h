#pragma once
// Hands the rows a page prints to the list reports, which show the preview
// or print after the printer dialog.
#include "reports/accountplanprint.h"
#include "reports/arrayprint.h"
#include "platform/ui/bbrowser.h"

#include <QVariantList>

class QWidget;

// The account-plan columns as the chart-of-accounts report takes them.
QList<QVariantList> kontenplanSpalten(const KontenplanDruck& d);
// The array columns as the array list report takes them.
QList<QVariantList> arraySpalten(const QList<ArraySpalte>& spalten);
// The array columns as an array grid's server takes them.
QList<BARRAYCOLUMN> gridSpalten(const QList<ArraySpalte>& spalten);

void druckeKontenplan(QWidget* owner, bool lPreview, const KontenplanDruck& d);
void druckeArray(QWidget* owner, bool lPreview, const ArrayDruck& d);
