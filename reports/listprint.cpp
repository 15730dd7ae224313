/*
 * Converts typed column descriptions into the positional lists the reports read, then builds a
 * report on the caller's rows and runs it.
 */
#include "reports/listprint.h"

#include "reports/rptarraydaten.h"
#include "reports/rptbarray.h"

QList<QVariantList> kontenplanSpalten(const KontenplanDruck& d)
{
    QList<QVariantList> out;
    // The order matters: the report reads the caption at index 0, the width at 1 and the alignment
    // at 2.
    for (const KontenplanSpalte& s : d.columns)
        out.append({s.heading, s.width, s.align});
    return out;
}

QList<QVariantList> arraySpalten(const QList<ArraySpalte>& spalten)
{
    QList<QVariantList> out;
    // RPTBARRAY reads the width at index 2 and the decimals at 3. Its optional alignment at index
    // 5 is not given here, so texts print left-aligned.
    for (const ArraySpalte& s : spalten)
        out.append({s.name, s.type, s.width, s.decimals});
    return out;
}

QList<BARRAYCOLUMN> gridSpalten(const QList<ArraySpalte>& spalten)
{
    QList<BARRAYCOLUMN> out;
    for (const ArraySpalte& s : spalten)
        out.append({s.name, s.type, s.width, s.decimals});
    return out;
}

void druckeKontenplan(QWidget* owner, bool lPreview, const KontenplanDruck& d)
{
    RPTKONTENPLAN report(owner, lPreview, kontenplanSpalten(d), d.rows, d.title, d.landscape);
    report.run();
}

void druckeArray(QWidget* owner, bool lPreview, const ArrayDruck& d)
{
    RPTBARRAY report(owner, lPreview, arraySpalten(d.columns), d.rows, d.title, d.subtitle, d.landscape);
    report.run();
}
