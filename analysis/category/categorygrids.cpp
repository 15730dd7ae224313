/*
 * Builds the grids of the category analysis from tables already computed. fillGrid chooses the
 * builder by period code and list type; the builder walks its tables, lets Selection or a test of
 * its own pick the rows, and has Cells turn the amounts into cell values. Grid gathers the result
 * as cell rows with a list of keys beside them, one key per row, empty where a row stands for no
 * account or group. Actual, plan, difference and second-year tables are matched by row index
 * alone, so they must list the same rows in the same order.
 */
#include "analysis/category/categorygrids.h"

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace analysis::category {

namespace {

const QString kSumme = QStringLiteral("Summe");

// "S" marks the sum of a group and "G" the total of a whole kind, whose key is just the kind's
// letter.
bool isGroupOrTotal(const CategoryRow& r) { return r.kind == QLatin1String("S") || r.kind == QLatin1String("G"); }

// The total of one kind, 0 when the client has no group of it.
Money kindTotal(const CategoryTable& table, const QString& kind)
{
    // The key must equal the letter exactly, as the keys of groups and accounts begin with the
    // same letter.
    for (const CategoryRow& r : table)
        if (r.kind == QLatin1String("G") && r.key == kind)
            return r.sum;
    return Money();
}

// Income less expenses: the savings the grids close with. A table's own
// savings row exists only when both kinds do.
Money savingsOf(const CategoryTable& table)
{
    // A missing kind counts as 0: income 3000 and expenses 2400 give 600, expenses of 2400 alone
    // give -2400.
    return kindTotal(table, QStringLiteral("E")) - kindTotal(table, QStringLiteral("A"));
}

// Rule of the family: which rows a view lists, under which label, and
// where a blank row follows.
struct Selection {
    // Only a reference is held, so a Selection must not outlive the choices it was made from.
    const GridChoices& g;

    // `nonZero`: the sum test of the member.
    bool takes(const CategoryRow& r, bool nonZero) const
    {
        if (!nonZero)
            return false;
        // The group view looks at the kind only and ignores `hg`. An empty kind matches both
        // letters, since each string starts with the empty one.
        if (g.nurHG)
            return isGroupOrTotal(r) && r.key.startsWith(g.kind);
        // Kind "A" with group "12" takes the keys that begin with "A12", which covers the group's
        // own sum row as well as its accounts.
        return r.key.startsWith(g.kind + g.hg);
    }
    QString label(const CategoryRow& r) const
    {
        // The word "Summe" is needed only where accounts stand above their group's sum; in the
        // group view the name says enough.
        if (!g.nurHG && r.kind == QLatin1String("S"))
            return QStringLiteral("Summe ") + r.name;
        return r.name;
    }
    bool blankAfter(const CategoryRow& r) const
    {
        // In the group view only a kind's total is set off, and only when both kinds are listed.
        // With accounts shown, the blank row closes each group and each total.
        if (g.nurHG)
            return r.kind == QLatin1String("G") && g.kind.isEmpty();
        return isGroupOrTotal(r);
    }
};

// Collects a Tabelle row by row. Cells and keys are appended together, so index n in `daten` and
// in `konten` means the same row; code that fills `t` directly has to keep that up itself.
class Grid {
public:
    Grid(Spalten spalten, int from, int to)
    {
        t.spalten = std::move(spalten);
        // Columns are counted from 1 and the end is included: 2 to 15 in a month grid runs from
        // the first month to the average.
        t.rechts = {{from, to}};
    }
    void add(const QVariantList& cells, const QString& key)
    {
        t.daten << cells;
        t.konten << key;
    }
    void blank()
    {
        // The blank row takes its width from the columns, which the constructor has set before
        // rows can be added.
        t.daten << blankRow(t.spalten.size());
        t.konten << QString();
    }
    Tabelle t;
};

// Amounts as zahlText through zahlPicture gives them, their texts made when
// they are shown.
struct Cells {
    explicit Cells(bool nachkomma) : nachkomma(nachkomma) {}
    bool nachkomma;
    QVariant operator()(Money m) const { return zahlWert(m, nachkomma); }
    QVariant operator()(double x) const { return zahlWert(x, nachkomma); }

    // Label, the first `count` values in table order, sum, average.
    QVariantList row(const QString& label, const CategoryRow& r, int count) const { return row(label, nullptr, r, count); }
    // The same with the year's cell after the label.
    QVariantList row(const QString& label, const QString& year, const CategoryRow& r, int count) const
    {
        // The year travels as a pointer so that one private function serves both forms; null means
        // no year cell, while an empty text would still make one.
        return row(label, &year, r, count);
    }

private:
    QVariantList row(const QString& label, const QString* year, const CategoryRow& r, int count) const
    {
        QVariantList cells;
        // Room for the longest form: label, year, the values, sum and average.
        cells.reserve(count + 4);
        cells << label;
        if (year)
            cells << *year;
        // Missing values become zeros, so the sum and average stay in their columns: 3 values with
        // `count` 5 give two zero cells before the sum.
        for (int k = 0; k < count; ++k)
            cells << (*this)(k < r.values.size() ? r.values[k] : Money());
        cells << (*this)(r.sum) << (*this)(r.average);
        return cells;
    }
};

const CategoryRow& rowAt(const CategoryTable& t, qsizetype i)
{
    // Static, because a reference to it is returned. A row that the shorter table lacks thus reads
    // as one with zero sums and an empty key; `i` itself must not be negative.
    static const CategoryRow empty;
    return i < t.size() ? t[i] : empty;
}

int lastMonthOf(const GridChoices& g)
{
    // 12 stands for plain calendar order. Only a year text with a slash and a known NME moves the
    // start of the year.
    return g.period.jahr.contains(QLatin1Char('/')) && g.period.NME >= 1 ? g.period.NME : 12;
}

// At least one year is shown even when the span is reversed, and never more than the kYears slots:
// 2018 to 2020 gives 3.
int yearCount(const GridChoices& g) { return std::clamp(g.period.bisJahr - g.period.abJahr + 1, 1, kYears); }

// A month row of one year, the months in the grid's time order.
QVariantList monthRow(const Cells& cells, const QString& label, const CategoryRow& r, int lastMonth)
{
    // Label, twelve months, sum and average. The months are written by position, because their
    // order in the grid can differ from that in the table.
    QVariantList out(15);
    out[0] = label;
    // monthCell() counts columns from 1 and the list from 0, hence the 1 taken off; a month
    // without a value shows zero.
    for (int m = 1; m <= kMonths; ++m)
        out[monthCell(m, lastMonth) - 1] = cells(r.values.value(m - 1));
    out[13] = cells(r.sum);
    out[14] = cells(r.average);
    return out;
}

// The passes of the one-year sums grids: one kind, or expenses then income.
QStringList passes(const GridChoices& g)
{
    // Expenses come first, and the builders rely on that order: the savings row follows the
    // income.
    if (g.kind.isEmpty())
        return {QStringLiteral("A"), QStringLiteral("E")};
    return {g.kind};
}

QString totalName(const QString& letter)
{
    return letter == QLatin1String("A") ? QStringLiteral("AUSGABEN") : QStringLiteral("EINNAHMEN");
}

// Plan against actual in blocks of four rows: actual, plan, difference, blank.
Tabelle comparisonBlocks(Grid grid, const CategoryTable& actual, const CategoryTable& plan,
                         const CategoryTable& diff, const GridChoices& g,
                         const std::function<QVariantList(const QString&, const CategoryRow&)>& row)
{
    const Selection sel{g};
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const CategoryRow& a = actual[i];
        // In the group view a plan value alone is enough to list a row. With accounts shown, the
        // actual sum decides by itself.
        const bool nonZero = !a.sum.isZero() || (g.nurHG && !rowAt(plan, i).sum.isZero());
        if (!sel.takes(a, nonZero))
            continue;
        // Only the actual row carries the key; the plan and difference rows get empty ones, so
        // that the block has a single row tied to the account.
        grid.add(row(sel.label(a), a), a.key);
        grid.add(row(QStringLiteral("Planwert"), rowAt(plan, i)), QString());
        grid.add(row(QStringLiteral("Differenz Plan-Istwert"), rowAt(diff, i)), QString());
        grid.blank();
    }
    return grid.t;
}

// The rows of one list, plan or actual as the choices say, those the
// choices take, each with a blank row after it where they ask for one.
Tabelle selectedRows(Grid grid, const CategoryTable& actual, const CategoryTable& plan, const GridChoices& g,
                     const std::function<QVariantList(const QString&, const CategoryRow&)>& row)
{
    const Selection sel{g};
    // The same list supplies the rows and their zero test, so the plan list shows what has a plan
    // value, whatever was booked.
    for (const CategoryRow& r : g.listenart == QLatin1String("P") ? plan : actual) {
        if (!sel.takes(r, !r.sum.isZero()))
            continue;
        grid.add(row(sel.label(r), r), r.key);
        if (sel.blankAfter(r))
            grid.blank();
    }
    return grid.t;
}

// Each actual row with its plan row, kind by kind as the choices take the
// kinds, a blank row between two kinds.
template <class Each>
void eachWithPlan(const CategoryTables& t, const GridChoices& g, Grid& grid, Each each)
{
    // For each kind the callback sees the whole table and must itself leave out rows of other
    // letters. It may add several rows to `grid`, or none.
    const QStringList kinds = passes(g);
    for (const QString& letter : kinds) {
        if (letter != kinds.first())
            grid.blank();
        for (qsizetype i = 0; i < t.aErgebnis.size(); ++i)
            each(letter, t.aErgebnis[i], rowAt(t.aPlan, i));
    }
}

} // namespace

int monthCell(int m, int lastMonth)
{
    // Column 1 holds the label, so in calendar order January is column 2 and December column 13.
    if (lastMonth >= 12)
        return m + 1;
    // With `lastMonth` 3 the grid runs from April to March: April (4) goes to column 2, December
    // to 10, January to 11 and March to 13.
    return m > lastMonth ? m + 1 - lastMonth : m + 1 + (12 - lastMonth);
}

Tabelle FILL_BBDATENMONAT(const CategoryTables& t, const GridChoices& g)
{
    const int last = lastMonthOf(g);
    const Cells cells(g.nachkomma);
    // The headings start with the month after `last`, as monthCell() places the values: 3 gives
    // April, 12 gives January. Changing one without the other would put amounts under the wrong
    // month.
    return selectedRows(Grid(FILLCOLUMNMONAT(g.nachkomma, last % 12 + 1), 2, 15), t.aErgebnis, t.aPlan, g,
                        [&](const QString& label, const CategoryRow& r) { return monthRow(cells, label, r, last); });
}

Tabelle FILL_BBDATENMONAT2(const CategoryTables& t, const GridChoices& g)
{
    const int last = lastMonthOf(g);
    const Cells cells(g.nachkomma);
    // Start month and cell order come from the same `last` here too, and one row function serves
    // the actual, plan and difference rows, so the three line up column by column.
    return comparisonBlocks(Grid(FILLCOLUMNMONAT(g.nachkomma, last % 12 + 1), 2, 15), t.aErgebnis, t.aPlan,
                            t.aDifferenz, g,
                            [&](const QString& label, const CategoryRow& r) { return monthRow(cells, label, r, last); });
}

Tabelle FILL_BBDATENMONAT2J(const CategoryTables& t, const GridChoices& g)
{
    const bool plan = g.listenart == QLatin1String("P");
    // List type P compares the plans of two years, any other type the actual values.
    const CategoryTable& first = plan ? t.aPlan : t.aErgebnis;
    const CategoryTable& second = plan ? t.aPlan2J : t.aErgebnis2J;
    const Cells cells(g.nachkomma);
    const Selection sel{g};
    Grid grid(FILLCOLUMNMONAT2J(g.nachkomma), 2, 16);
    for (qsizetype i = 0; i < first.size(); ++i) {
        const CategoryRow& r = first[i];
        const CategoryRow& r2 = rowAt(second, i);
        // An amount in either year lists the account, so one that began or ended between the two
        // years is still shown.
        if (!sel.takes(r, !r.sum.isZero() || !r2.sum.isZero()))
            continue;
        // The group view drops the leading blanks of the names.
        const QString label = g.nurHG ? rt::LTrim(sel.label(r)) : sel.label(r);
        // Both years keep the table's month order, so the same months stand under each other. The
        // second row leaves the label empty and shows its year instead.
        grid.add(cells.row(label, QString::number(g.period.abJahr), r, kMonths), r.key);
        grid.add(cells.row(QString(), QString::number(g.period.bisJahr), r2, kMonths), r2.key);
        if (sel.blankAfter(r))
            grid.blank();
    }
    return grid.t;
}

Tabelle FILL_BBDATENMONATXJ(const CategoryTables& t, const GridChoices& g)
{
    // Up to 20 rows per account: only the row plan is made here, each row's
    // cells when the row is first read (shown, printed, exported).
    struct Line {
        qsizetype account; // -1: a blank row
        int year;
    };
    // One table per year, the first for `abJahr`; P reads the plan tables.
    const CategoryTableSlots& years = g.listenart == QLatin1String("P") ? t.aPlanXJ : t.aErgebnisXJ;
    const int n = yearCount(g);
    const Selection sel{g};
    Grid grid(FILLCOLUMNMONAT2J(g.nachkomma), 2, 16);
    auto lines = std::make_shared<std::vector<Line>>();
    // Each account needs at most `n` year rows and one blank row.
    lines->reserve(std::size_t(years[0].size()) * std::size_t(n + 1));
    grid.t.konten.reserve(years[0].size() * (n + 1));
    for (qsizetype i = 0; i < years[0].size(); ++i) {
        // The first year's table supplies the row list and the labels for all the years.
        const CategoryRow& r = years[0][i];
        bool nonZero = false;
        // The search stops at the first year with an amount; one such year lists the account with
        // all its years, zero rows included.
        for (int j = 0; j < n && !nonZero; ++j)
            nonZero = !rowAt(years[size_t(j)], i).sum.isZero();
        if (!sel.takes(r, nonZero))
            continue;
        for (int j = 0; j < n; ++j) {
            // Keys are stored at once and cells only planned, but in the same order, so `lines`
            // and `konten` keep matching indexes.
            lines->push_back({i, j});
            grid.t.konten << rowAt(years[size_t(j)], i).key;
        }
        if (sel.blankAfter(r)) {
            lines->push_back({-1, 0});
            grid.t.konten << QString();
        }
    }
    QStringList yearTexts;
    for (int j = 0; j < n; ++j)
        yearTexts << QString::number(g.period.abJahr + j);
    const qsizetype width = grid.t.spalten.size();
    // Everything is captured by value, since rows are read after this function has returned.
    // `years` is a reference, yet capturing it this way copies the tables it refers to, and the
    // shared `lines` live as long as the row function.
    grid.t.daten = ArrayRows(qsizetype(lines->size()), [years, g, lines, yearTexts, width](qsizetype k) {
        const Line& l = (*lines)[std::size_t(k)];
        // This test must come first, as the -1 of a blank row is no index into the tables.
        if (l.account < 0)
            return blankRow(width);
        // A new Selection on the captured choices; the outer `sel` refers to the caller's `g`,
        // which may be gone by now.
        const Selection sel{g};
        const CategoryRow& r = years[0][l.account];
        // Only the first year's row names the account, the others leave the label empty.
        const QString label = l.year > 0 ? QString() : g.nurHG ? rt::LTrim(sel.label(r)) : sel.label(r);
        return Cells(g.nachkomma).row(label, yearTexts[l.year], rowAt(years[size_t(l.year)], l.account), kMonths);
    });
    return grid.t;
}

Tabelle FILL_BBDATENJAHR(const CategoryTables& t, const GridChoices& g)
{
    const int n = yearCount(g);
    const Cells cells(g.nachkomma);
    // The value slots are years here, slot 0 being `abJahr`; the row gets `n` of them before sum
    // and average.
    return selectedRows(Grid(FILLCOLUMNJAHR(g.period.abJahr, g.period.bisJahr, g.nachkomma), 2, 23), t.aErgebnisJahr,
                        t.aPlanJahr, g,
                        [&](const QString& label, const CategoryRow& r) { return cells.row(label, r, n); });
}

Tabelle FILL_BBDATENJAHR2(const CategoryTables& t, const GridChoices& g)
{
    const int n = yearCount(g);
    const Cells cells(g.nachkomma);
    // The difference comes from its own table and is not worked out from the two rows above it.
    return comparisonBlocks(Grid(FILLCOLUMNJAHR(g.period.abJahr, g.period.bisJahr, g.nachkomma), 2, 23),
                            t.aErgebnisJahr, t.aPlanJahr, t.aDifferenzJahr, g,
                            [&](const QString& label, const CategoryRow& r) { return cells.row(label, r, n); });
}

Tabelle FILL_BBDATENJAHR2J(const CategoryTables& t, const GridChoices& g)
{
    const bool plan = g.listenart == QLatin1String("P");
    const CategoryTable& first = plan ? t.aPlan : t.aErgebnis;
    const CategoryTable& second = plan ? t.aPlan2J : t.aErgebnis2J;
    const Cells cells(g.nachkomma);
    const int w = g.nachkomma ? 2 : 0;
    Grid grid({{QString(), 9, Ausrichtung::Keine},
               {QStringLiteral("Benennung"), 24, Ausrichtung::Keine},
               {QStringLiteral("Konto"), 8, Ausrichtung::Keine},
               {QStringLiteral("Summen ") + QString::number(g.period.abJahr), 18 + w, Ausrichtung::Rechts},
               {QStringLiteral("Summen ") + QString::number(g.period.bisJahr), 18 + w, Ausrichtung::Rechts}},
              4, 5);
    for (const QString& letter : passes(g)) {
        const QString prefix = g.nurHG ? letter : letter + g.hg;
        for (qsizetype i = 0; i < first.size(); ++i) {
            const CategoryRow& r = first[i];
            const CategoryRow& r2 = rowAt(second, i);
            const bool nonZero = !r.sum.isZero() || !r2.sum.isZero();
            // The group view tests the kind of the row as well as the letter; with accounts shown,
            // letter and group decide alone.
            const bool takes = g.nurHG ? isGroupOrTotal(r) && r.key.startsWith(letter) : r.key.startsWith(prefix);
            if (nonZero && takes) {
                const bool total = r.kind == QLatin1String("G");
                const bool group = r.kind == QLatin1String("S");
                // A group is marked as a sum only where its accounts are listed too.
                const QString label = total || (group && !g.nurHG) ? kSumme : QString();
                grid.add({label, total ? totalName(letter) : r.name, r.key, cells(r.sum), cells(r2.sum)}, r.key);
                if (group && !g.nurHG)
                    grid.blank();
            }
            // The key test stands outside the row test, so the gap after a kind appears even when
            // its total is zero and not listed.
            if (g.kind.isEmpty() && r.key == letter)
                grid.blank();
        }
    }
    // Each year's savings come from its own table, listed or not.
    if (g.kind.isEmpty())
        grid.add({kSumme, QStringLiteral("SPARBETRAG"), QString(), cells(savingsOf(first)), cells(savingsOf(second))},
                 QString());
    return grid.t;
}

Tabelle FILL_BBDATENIST(const CategoryTables& t, const GridChoices& g)
{
    const Cells cells(g.nachkomma);
    Grid grid({{QString(), 9, Ausrichtung::Keine},
               {QStringLiteral("Benennung"), 24, Ausrichtung::Keine},
               {QStringLiteral("Konto"), 8, Ausrichtung::Keine},
               {QStringLiteral("Betrag je Jahr"), g.nachkomma ? 16 : 14, Ausrichtung::Rechts}},
              4, 5);
    for (const QString& letter : passes(g)) {
        for (const CategoryRow& r : t.aErgebnis) {
            const bool total = r.kind == QLatin1String("G");
            const bool takes = g.nurHG ? isGroupOrTotal(r) && r.key.startsWith(letter)
                                       : r.key.startsWith(letter + g.hg);
            // Rows with a zero sum are left out, totals included.
            if (!r.sum.isZero() && takes) {
                if (total) {
                    grid.add({kSumme, totalName(letter), r.key, cells(r.sum)}, r.key);
                } else if (r.kind == QLatin1String("S") && !g.nurHG) {
                    // With accounts shown, the group's sum closes its block. In the group view the
                    // same row falls to the last branch, without label or blank row.
                    grid.add({kSumme, r.name, r.key, cells(r.sum)}, r.key);
                    grid.blank();
                } else {
                    grid.add({QString(), r.name, r.key, cells(r.sum)}, r.key);
                }
            }
            // As in FILL_BBDATENJAHR2J, the gap between the kinds does not depend on the total
            // being listed.
            if (g.kind.isEmpty() && r.key == letter)
                grid.blank();
        }
    }
    if (g.kind.isEmpty())
        grid.add({kSumme, QStringLiteral("SPARBETRAG"), QString(), cells(savingsOf(t.aErgebnis))}, QString());
    return grid.t;
}

Tabelle FILL_BBDATENVERGLEICHHG(const CategoryTables& t, const GridChoices& g)
{
    const Cells cells(g.nachkomma);
    Grid grid(FILLCOLUMNJEJAHR(g.nachkomma), 4, 6);
    eachWithPlan(t, g, grid, [&](const QString& letter, const CategoryRow& a, const CategoryRow& p) {
        // Plan or actual alone lists the row; it is dropped only when both are zero.
        if (!isGroupOrTotal(a) || !a.key.startsWith(letter) || (a.sum.isZero() && p.sum.isZero()))
            return;
        const bool total = a.kind == QLatin1String("G");
        // The difference is plan less actual: 500 planned and 450 booked give 50, a negative value
        // means more was booked than planned.
        grid.add({total ? kSumme : QString(), a.name, a.key, cells(p.sum), cells(a.sum), cells(p.sum - a.sum)},
                 a.key);
        // The savings hang on the income total, the last total of the second pass, and so appear
        // only when that row is listed.
        if (total && letter == QLatin1String("E") && g.kind.isEmpty()) {
            const Money plan = savingsOf(t.aPlan);
            const Money actual = savingsOf(t.aErgebnis);
            grid.blank();
            grid.add({kSumme, QStringLiteral("SPARBETRAG"), QString(), cells(plan), cells(actual),
                      cells(plan - actual)},
                     QString());
        }
    });
    return grid.t;
}

Tabelle FILL_BBDATENVERGLEICHUG(const CategoryTables& t, const GridChoices& g)
{
    const Cells cells(g.nachkomma);
    Grid grid(FILLCOLUMNJEJAHR(g.nachkomma), 4, 6);
    auto line = [&](const QString& label, const QString& name, const QString& key, const CategoryRow& a,
                    const CategoryRow& p) {
        return QVariantList{label, name, key, cells(p.sum), cells(a.sum), cells(p.sum - a.sum)};
    };
    eachWithPlan(t, g, grid, [&](const QString& letter, const CategoryRow& a, const CategoryRow& p) {
        // The letter and the group form one prefix, so with no group chosen the whole kind passes.
        if (!a.key.startsWith(letter + g.hg) || (a.sum.isZero() && p.sum.isZero()))
            return;
        const QString label = a.kind == QLatin1String("S")   ? kSumme
                              : a.kind == QLatin1String("G") ? QStringLiteral("Gesamt")
                                                             : QString();
        grid.add(line(label, a.name, a.key, a, p), a.key);
        // The gap depends on the length of the key and not on the row's kind.
        if (a.key.size() == 3)
            grid.blank();
    });
    // Without tables there is no row to close with.
    if (g.kind.isEmpty() && !t.aErgebnis.isEmpty()) {
        // Two makeshift rows let `line` build the closing row with the same columns and the same
        // difference; only their sums are read.
        CategoryRow actual, plan;
        actual.sum = savingsOf(t.aErgebnis);
        plan.sum = savingsOf(t.aPlan);
        grid.blank();
        grid.add(line(QStringLiteral("Differenz"), QStringLiteral("EINNAHMEN-AUSGABEN"), QString(), actual, plan),
                 QString());
    }
    return grid.t;
}

Tabelle FILL_BBDATENPLAN(const CategoryTables& t, const GridChoices& g)
{
    const Cells cells(g.nachkomma);
    const int w = g.nachkomma ? 2 : 0;
    const bool mitUG = !g.nurHG;
    Tabelle out;
    // The column list and the row function chosen below belong together: `full` makes eleven
    // cells, `shortRow` four, in the order of these headings.
    if (mitUG) {
        out.spalten = {{QString(), 10, Ausrichtung::Keine},
                       {QStringLiteral("Benennung"), 24, Ausrichtung::Keine},
                       {QStringLiteral("Konto"), 8, Ausrichtung::Keine},
                       {QStringLiteral("Beginn"), 10, Ausrichtung::Keine},
                       {QStringLiteral("Ende"), 10, Ausrichtung::Keine},
                       {QStringLiteral("Häufigkeit"), 12, Ausrichtung::Keine},
                       {QStringLiteral("Anzahl"), 7, Ausrichtung::Keine},
                       {QStringLiteral("Betrag"), 12 + w, Ausrichtung::Rechts},
                       {QStringLiteral("Betrag je Jahr"), 14 + w, Ausrichtung::Rechts},
                       {QStringLiteral("Autobuch"), 10, Ausrichtung::Keine},
                       {QStringLiteral("Bemerkung"), 24, Ausrichtung::Keine}};
        // Counted from 1, these are the columns Betrag and Betrag je Jahr.
        out.rechts = {{8, 9}};
    } else {
        out.spalten = {{QString(), 10, Ausrichtung::Keine},
                       {QStringLiteral("Benennung"), 24, Ausrichtung::Keine},
                       {QStringLiteral("Konto"), 8, Ausrichtung::Keine},
                       {QStringLiteral("Betrag je Jahr"), 14 + w, Ausrichtung::Rechts}};
        out.rechts = {{4, 5}};
    }
    const qsizetype width = out.spalten.size();
    // An invalid start date and a missing plan amount become empty cells, so `planBetrag` is read
    // only when it is set.
    auto full = [&](const BudgetPlanRow& r) {
        return QVariantList{r.label,
                           r.name,
                           r.key,
                           r.beginn.isValid() ? rt::DTOC(r.beginn) : QString(),
                           r.ende,
                           r.haeufigkeit,
                           r.anzahl,
                           r.planBetrag ? cells(*r.planBetrag) : QString(),
                           cells(r.betrag),
                           r.autobuch,
                           r.bemerkung};
    };
    // Only a one-letter key, the total of a kind, keeps its label.
    auto shortRow = [&](const BudgetPlanRow& r) {
        return QVariantList{r.key.size() > 1 ? QString() : r.label, r.name, r.key, cells(r.betrag)};
    };
    const bool both = g.kind.isEmpty();
    for (const QString& letter : passes(g)) {
        for (const BudgetPlanRow& r : t.aBudgetPlan) {
            // Held back in both passes, since this row belongs to neither kind and has to stand
            // last.
            if (r.label == QLatin1String("Differenz"))
                continue;
            if (mitUG) {
                if (!r.key.startsWith(letter + g.hg))
                    continue;
                out.daten << full(r);
                // A row with a label closes a block, so the gap follows it; rows without one stay
                // together.
                if (!r.label.isEmpty())
                    out.daten << blankRow(width);
            } else if (!r.label.isEmpty() && r.key.startsWith(letter)) {
                out.daten << shortRow(r);
                // The gap after a kind's total is needed only when the other kind or the
                // difference follows.
                if (both && r.key.size() == 1)
                    out.daten << blankRow(width);
            }
        }
    }
    // With a single kind chosen there is nothing to subtract, and the difference row is left out.
    if (both)
        for (const BudgetPlanRow& r : t.aBudgetPlan)
            if (r.label == QLatin1String("Differenz"))
                out.daten << (mitUG ? full(r) : shortRow(r));
    return out;
}

Tabelle fillGrid(const CategoryTables& t, const GridChoices& g)
{
    const QString& z = g.period.zeitraum;
    const bool v = g.listenart == QLatin1String("V");
    // The codes are compared whole, so a period like "MB3" matches none of them and goes on to the
    // one-period grids at the end.
    if (z == QLatin1String("MC"))
        return v ? FILL_BBDATENMONAT2(t, g) : FILL_BBDATENMONAT(t, g);
    if (z == QLatin1String("M2"))
        return FILL_BBDATENMONAT2J(t, g);
    if (z == QLatin1String("MJ"))
        return FILL_BBDATENMONATXJ(t, g);
    if (z == QLatin1String("JC"))
        return v ? FILL_BBDATENJAHR2(t, g) : FILL_BBDATENJAHR(t, g);
    if (z == QLatin1String("J2"))
        return FILL_BBDATENJAHR2J(t, g);
    // The remaining periods show one sum per row and are told apart by list type: plan,
    // comparison, and otherwise the actual values.
    if (g.listenart == QLatin1String("P"))
        return FILL_BBDATENPLAN(t, g);
    if (v)
        return g.nurHG ? FILL_BBDATENVERGLEICHHG(t, g) : FILL_BBDATENVERGLEICHUG(t, g);
    return FILL_BBDATENIST(t, g);
}

} // namespace analysis::category
