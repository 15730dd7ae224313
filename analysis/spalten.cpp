/*
 * Builds the column layouts of the analysis grids and turns layouts, rows and amounts into the
 * forms that the grid, the printed list and the export take. A FILLCOLUMN function yields a
 * Spalten list, which rptColumns and barrayColumns translate for their receivers. Amount cells
 * come from zahlWert and stay numbers until their text is needed, and rowTexts makes the display
 * texts of whole rows. The functions keep no state between calls, so a caller has to pass the same
 * layout and the same nachkomma choice to the steps that belong together.
 */
#include "analysis/spalten.h"

#include "analysis/buchungsspanne.h"
#include "core/monat.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "reports/rptbarray.h"

#include <algorithm>
#include <optional>

namespace analysis {

namespace {

// Decimals widen an amount column by two characters, so a month column of 10 becomes 12.
int extra(bool nachkomma) { return nachkomma ? 2 : 0; }

Spalte titel(const QString& title) { return {title, 22, Ausrichtung::Links}; }

Spalte betrag(const QString& caption, int width, bool nachkomma)
{
    return {caption, width + extra(nachkomma), Ausrichtung::Rechts};
}

void monate(Spalten& s, int firstMonth, bool nachkomma)
{
    // The remainder wraps the year: from firstMonth 11, i = 0 gives 11, i = 1 gives 12 and i = 2
    // gives 1.
    for (int i = 0; i < 12; ++i)
        s << betrag(MONATKURZNAME((firstMonth - 1 + i) % 12 + 1), 10, nachkomma);
}

void summen(Spalten& s, bool nachkomma, bool withSums)
{
    if (withSums)
        s << betrag(QStringLiteral("Summe"), 11, nachkomma) << betrag(QStringLiteral("Mittel"), 10, nachkomma);
}

QString jahr(int y) { return rt::Str(y, 4); }

} // namespace

Spalten FILLCOLUMNMONAT(bool nachkomma, int firstMonth, const QString& title, bool withSums)
{
    Spalten s{titel(title)};
    // A month outside 1 to 12 falls back to January.
    monate(s, (firstMonth >= 1 && firstMonth <= 12) ? firstMonth : 1, nachkomma);
    summen(s, nachkomma, withSums);
    return s;
}

Spalten FILLCOLUMNJAHR(int first, int last, bool nachkomma, const QString& title, bool withSums)
{
    Spalten s{titel(title)};
    // 2019 to 2022 gives 4 columns; a span of 30 years shows its first 20. When last lies before
    // first, n is not positive and no year column is added, only the title and the sums.
    const int n = std::min(20, last - first + 1);
    for (int i = 1; i <= n; ++i)
        s << betrag(jahr(first - 1 + i), 10, nachkomma);
    summen(s, nachkomma, withSums);
    return s;
}

Spalten FILLCOLUMNJEJAHR(bool nachkomma, const QString& title)
{
    // The first three columns carry no alignment, so rptColumns gives them four entries, while the
    // amounts get six.
    return {{QString(), 9},
            {title, 24},
            {QStringLiteral("Konto"), 12},
            betrag(QStringLiteral("Plan-Werte"), 15, nachkomma),
            betrag(QStringLiteral("Ist-Werte"), 15, nachkomma),
            betrag(QStringLiteral("Differenz Plan-Ist"), 16, nachkomma)};
}

Spalten FILLCOLUMNMONAT2J(bool nachkomma, const QString& title, bool withSums)
{
    Spalten s{titel(title), {QStringLiteral("Jahr"), 5, Ausrichtung::Rechts}};
    monate(s, 1, nachkomma);
    summen(s, nachkomma, withSums);
    return s;
}

// The years appear in the order given and need not be adjacent.
Spalten FILLCOLUMNJAHR2J(int first, int second, bool nachkomma, const QString& title, bool withSums)
{
    Spalten s{titel(title), betrag(jahr(first), 10, nachkomma), betrag(jahr(second), 10, nachkomma)};
    summen(s, nachkomma, withSums);
    return s;
}

// With NME = 5 this gives 6, and FILLCOLUMNMONAT then runs from June to May.
int rollingFirstMonth(const Buchungsspanne& span)
{
    // The month after the last booking's, a year earlier; after December
    // (or without bookings) that is January.
    return span.NME % 12 + 1;
}

QList<QVariantList> rptColumns(const Spalten& spalten)
{
    QList<QVariantList> list;
    list.reserve(spalten.size());
    for (const Spalte& s : spalten) {
        // The alignment is the sixth entry, so an empty fifth one has to hold its place: a
        // right-aligned "Summe" becomes caption, "C", 11, 0, empty, 2.
        QVariantList c{s.caption, s.type, s.width, s.decimals};
        // The list report codes left as 0 and right as 2.
        if (s.align != Ausrichtung::Keine)
            c << QVariant() << (s.align == Ausrichtung::Rechts ? 2 : 0);
        list << c;
    }
    return list;
}

// Alignment and the date mark are dropped here. A date column therefore keeps its type "C", and an
// export creates a character field for it.
QList<BARRAYCOLUMN> barrayColumns(const Spalten& spalten)
{
    QList<BARRAYCOLUMN> list;
    list.reserve(spalten.size());
    for (const Spalte& s : spalten)
        list << BARRAYCOLUMN{s.caption, s.type, s.width, s.decimals};
    return list;
}

ArrayRows rowValues(const ArrayRows& daten, const Spalten& spalten)
{
    QList<qsizetype> dates;
    for (qsizetype i = 0; i < spalten.size(); ++i)
        if (spalten[i].datum)
            dates << i;
    if (dates.isEmpty())
        return daten;
    // The function is called after this one has returned, so it holds copies of the rows and of
    // the column indexes, not references.
    return ArrayRows(daten.size(), [daten, dates](qsizetype n) {
        QVariantList r = daten.at(n);
        for (qsizetype i : dates)
            if (i < r.size() && r.at(i).metaType().id() == QMetaType::QString)
                if (const QDate d = rt::CTOD(r.at(i).toString()); d.isValid())
                    r[i] = d;
        return r;
    });
}

QVariantList textRow(const QStringList& texts)
{
    QVariantList v;
    v.reserve(texts.size());
    for (const QString& t : texts)
        v << t;
    return v;
}

// The cells are empty texts, not invalid values; writeGridExport sees the second one as blank and
// skips the row.
QVariantList blankRow(qsizetype columns) { return QVariantList(columns, QString()); }

QList<QVariantList> textRows(const QList<QStringList>& texts)
{
    QList<QVariantList> rows;
    rows.reserve(texts.size());
    for (const QStringList& t : texts)
        rows << textRow(t);
    return rows;
}

QList<QStringList> rowTexts(const QList<QVariantList>& rows, const Spalten& spalten)
{
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const QVariantList& r : rows) {
        QStringList t;
        t.reserve(r.size());
        for (qsizetype i = 0; i < r.size(); ++i)
            t << RPTBARRAY::cellText(r[i], i < spalten.size() ? spalten[i].decimals : 0);
        texts << t;
    }
    return texts;
}

bool isSummenzeile(const QString& firstCell) { return firstCell.startsWith(QLatin1String("Summe")); }

bool isDifferenzzeile(const QString& firstCell) { return firstCell.startsWith(QLatin1String("Differenz")); }

QString zahlPicture(bool nachkomma)
{
    return nachkomma ? QStringLiteral("999,999,999.99") : QStringLiteral("999,999,999");
}

namespace {

// The decimals of one of the two grid pictures, else empty.
std::optional<int> pictureDecimals(const QString& picture)
{
    // Recognised by comparing with zahlPicture itself, so a change of the pictures there is
    // followed here; the 9 passed on by the callers has to match their nine places before the
    // point.
    if (picture == zahlPicture(false))
        return 0;
    if (picture == zahlPicture(true))
        return 2;
    return std::nullopt;
}

} // namespace

QString zahlText(double value, const QString& picture)
{
    if (const auto decimals = pictureDecimals(picture))
        return rt::groupedText(value, *decimals, 9);
    return rt::pictureText(value, picture);
}

QString zahlText(Money value, const QString& picture)
{
    // Both grid pictures are served from the Money value directly; only another picture takes the
    // way through double.
    if (const auto decimals = pictureDecimals(picture))
        return value.toGroupedText(*decimals, 9);
    return zahlText(value.toDouble(), picture);
}

QVariant zahlWert(Money value, bool nachkomma)
{
    const int decimals = nachkomma ? 2 : 0;
    // The amount is held as a scaled number with its decimals: 1234.50 with nachkomma becomes
    // 123450 and 2.
    return rt::groupedValue({value.scaled(decimals), decimals, 9});
}

QVariant zahlWert(double value, bool nachkomma)
{
    const int decimals = nachkomma ? 2 : 0;
    // When no scaled number can be had from the double, the cell is the finished text instead, so
    // callers must expect either kind; the export writes both as text.
    if (const auto scaled = rt::roundScaled(value, decimals))
        return rt::groupedValue({*scaled, decimals, 9});
    return zahlText(value, zahlPicture(nachkomma));
}

} // namespace analysis
