/*
 * Turns the category tables in memory into chart rows and derives the titles and page layout of
 * the printout. FILL_DATA reads the period code and the list type and hands one or two tables to
 * DATACOLUMN, which makes a series over months or years, or to DATABAR, which makes one bar per
 * row. Two tables are paired by row index, so they must hold the same rows in the same order.
 * printRules works from the same choices and, in the chart view, also looks at the finished chart.
 */
#include "analysis/category/categorycharts.h"

#include "core/monat.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

#include <algorithm>

namespace analysis::category {

namespace {

double rounded(Money m) { return rt::Round(m.toDouble(), 2); }

bool startsWith(const QString& code, const char* prefix) { return code.startsWith(QLatin1String(prefix)); }

// The calendar month of a single-month period item ("MB3"), 0 for any other.
int singleMonth(const QString& zeitraum)
{
    // A bare "MB" has no month number and counts as no single month.
    if (!startsWith(zeitraum, "MB") || zeitraum.size() <= 2)
        return 0;
    // toInt() gives 0 for text that is no number, so "MBx" and "MB13" both end as 0 and DATABAR
    // then takes the row's sum.
    const int m = zeitraum.mid(2).toInt();
    return m >= 1 && m <= 12 ? m : 0;
}

void sortLargestFirst(QList<ChartRow>& rows)
{
    // The stable sort keeps rows of equal value in table order.
    std::stable_sort(rows.begin(), rows.end(), [](const ChartRow& a, const ChartRow& b) { return a.value > b.value; });
}

} // namespace

CategoryChart DATACOLUMN(const CategoryTable& first, const CategoryTable* second, const ChartChoices& c)
{
    const GridChoices& g = c.view;
    const QString& z = g.period.zeitraum;
    CategoryChart out;
    out.type = 11;
    out.column = true;
    const bool two = second != nullptr;
    // Here the second table is only a sign that expenses and income are both wanted: its values
    // are not read, and both series come from `first`. For list type V and for M2 periods it is a
    // real second series instead.
    const bool both = two && g.listenart != QLatin1String("V") && !startsWith(z, "M2");
    const bool years = startsWith(z, "J");

    // Labels and value positions of the series, in time order.
    QList<QPair<int, QString>> columns;
    if (years) {
        // The years 2015 to 2018 give four columns for slots 0 to 3; more than kYears are cut off,
        // and a reversed span gives none.
        const int n = std::min(kYears, g.period.bisJahr - g.period.abJahr + 1);
        for (int j = 0; j < n; ++j)
            columns.append({j, QString::number(g.period.abJahr + j)});
    } else {
        int firstMonth = 1;
        // A year text with a slash starts the axis after month NME: NME 3 starts in April, NME 12
        // in January.
        if (g.period.jahr.contains(QLatin1Char('/')) && !startsWith(z, "M2") && g.period.NME >= 1)
            firstMonth = g.period.NME % 12 + 1;
        for (int j = 0; j < kMonths; ++j) {
            const int m = (firstMonth - 1 + j) % 12 + 1;
            // Only the axis is turned; slot m - 1 still counts calendar months, as the table's
            // values do. With April first, the first column reads slot 3.
            columns.append({m - 1, MONATKURZNAME(m)});
        }
    }

    auto pass = [&](const QString& letter, QList<ChartRow>& rows, QList<double>* seconds) {
        // A chosen group narrows the series to that group's "S" row; with both kinds in one chart
        // the choice is ignored and the "G" totals are taken.
        const bool group = c.hgText != QLatin1String("alle") && !both;
        const QString key = group ? letter + g.hg : letter;
        const QString kind = group ? QStringLiteral("S") : QStringLiteral("G");
        for (qsizetype i = 0; i < first.size(); ++i) {
            const CategoryRow& r = first[i];
            if (!r.key.startsWith(key) || r.kind != kind)
                continue;
            for (const auto& [slot, label] : columns) {
                rows.append({rounded(r.values.value(slot)), label, std::nullopt});
                // The second value is taken in step with the first, so position n in both lists
                // means the same column.
                if (seconds && i < second->size())
                    seconds->append(rounded(second->at(i).values.value(slot)));
            }
        }
    };

    QList<ChartRow> income;
    if (both) {
        // Income becomes the second series, but its rows are kept because their labels are needed
        // when there are no expenses.
        pass(QStringLiteral("E"), income, nullptr);
        for (const ChartRow& r : income)
            out.aGraphik2 << r.value;
        pass(QStringLiteral("A"), out.aGraphik, nullptr);
    } else {
        pass(g.kind, out.aGraphik, two ? &out.aGraphik2 : nullptr);
    }

    const bool leer = out.aGraphik.isEmpty();
    if (leer) {
        if (!income.isEmpty()) {
            // No expense total: zero expenses under the income's own columns,
            // so that the income keeps its months or years.
            for (const ChartRow& r : std::as_const(income))
                out.aGraphik.append({0, r.label, std::nullopt});
        } else if (years) {
            // The loop starts at 1, so it makes one year fewer than there are items: 5 items and
            // NJA 2015 give 2015 to 2018.
            for (int i = 1; i < c.jahrItems; ++i)
                out.aGraphik.append({0, QString::number(c.NJA + i - 1), std::nullopt});
        } else {
            for (int m = 1; m <= kMonths; ++m)
                out.aGraphik.append({0, MONATKURZNAME(m), std::nullopt});
        }
    }
    out.zwei = both || two;
    // A missing side shows zeros, as both series of an empty chart do.
    if (out.zwei || leer)
        while (out.aGraphik2.size() < out.aGraphik.size())
            out.aGraphik2 << 0;
    return out;
}

CategoryChart DATABAR(CategoryTable& first, const CategoryTable* second, const ChartChoices& c)
{
    const GridChoices& g = c.view;
    CategoryChart out;
    const bool two = second != nullptr;
    const bool both = g.kind.isEmpty();
    out.zwei = two;
    out.type = both ? 5 : 1;
    const bool group = c.hgText != QLatin1String("alle");
    const QString key = group ? g.kind + g.hg : g.kind;
    // Without a chosen group the bars are the "S" rows; with one they are the rows whose kind is
    // the letter itself and whose key begins with letter and group.
    const QString kind = group ? g.kind : QStringLiteral("S");
    const int month = singleMonth(g.period.zeitraum);
    // "MB3" reads slot 2, the third month; other periods read the row's sum.
    auto valueOf = [month](const CategoryRow& r) { return month > 0 ? r.values.value(month - 1) : r.sum; };

    QList<ChartRow> income, expenses;
    for (qsizetype i = 0; i < first.size(); ++i) {
        CategoryRow& r = first[i];
        if (!r.key.startsWith(key) || r.kind != kind)
            continue;
        if (r.name.isEmpty())
            r.name = QStringLiteral("Sonstiges");
        const Money v = valueOf(r);
        const Money v2 = two && i < second->size() ? valueOf(second->at(i)) : Money();
        // With two tables a row is dropped only when both sides are zero, so an amount found on
        // one side alone still gets its bar.
        if (v.isZero() && (!two || v2.isZero()))
            continue;
        const ChartRow row{rounded(v), r.name, two ? std::optional<double>(rounded(v2)) : std::nullopt};
        if (!both)
            out.aGraphik << row;
        else
            (r.key.startsWith(QLatin1Char('A')) ? expenses : income) << row;
    }

    if (!both) {
        sortLargestFirst(out.aGraphik);
        out.mode = 1;
        out.rest = QStringLiteral("Restliche Konten");
        return out;
    }
    sortLargestFirst(income);
    sortLargestFirst(expenses);
    // The totals add the rounded bar values, so the closing difference agrees with the bars.
    double in = 0, in2 = 0, ex = 0, ex2 = 0;
    for (const ChartRow& r : income) {
        in += r.value;
        in2 += r.value2.value_or(0);
    }
    for (const ChartRow& r : expenses) {
        ex += r.value;
        ex2 += r.value2.value_or(0);
    }
    out.aGraphik = income + expenses;
    // The difference is appended after sorting and so stays last: income 3000 and expenses 2400
    // give 600.
    out.aGraphik << ChartRow{in - ex, QStringLiteral("EINNAHMEN-AUSGABEN"), two ? in2 - ex2 : 0.0};
    out.mode = 5;
    out.rest = QStringLiteral("Restliche Ausgaben");
    return out;
}

CategoryChart FILL_DATA(CategoryTables& t, const ChartChoices& c)
{
    const QString& z = c.view.period.zeitraum;
    const QString& l = c.view.listenart;
    const bool plan = l == QLatin1String("P");
    const bool v = l == QLatin1String("V");
    const bool both = c.view.kind.isEmpty();
    const CategoryTable& months = plan ? t.aPlan : t.aErgebnis;
    if (startsWith(z, "MC")) {
        if (v)
            return both ? CategoryChart{} : DATACOLUMN(t.aErgebnis, &t.aPlan, c);
        // Passing the same table twice is how DATACOLUMN learns that both kinds are wanted.
        return DATACOLUMN(months, both ? &months : nullptr, c);
    }
    if (startsWith(z, "M2"))
        return v ? CategoryChart{} : DATACOLUMN(months, plan ? &t.aPlan2J : &t.aErgebnis2J, c);
    if (startsWith(z, "MB")) {
        if (v)
            return DATABAR(t.aErgebnis, &t.aPlan, c);
        return DATABAR(plan ? t.aPlan : t.aErgebnis, nullptr, c);
    }
    if (startsWith(z, "J2")) {
        if (v)
            return {};
        return plan ? DATABAR(t.aPlan, &t.aPlan2J, c) : DATABAR(t.aErgebnis, &t.aErgebnis2J, c);
    }
    if (startsWith(z, "JC")) {
        const CategoryTable& years = plan ? t.aPlanJahr : t.aErgebnisJahr;
        if (v)
            return both ? CategoryChart{} : DATACOLUMN(t.aErgebnisJahr, &t.aPlanJahr, c);
        return DATACOLUMN(years, both ? &years : nullptr, c);
    }
    // Other periods, such as MJ, have no chart and get type 0.
    return {};
}

PrintRules printRules(const GridChoices& g, const PrintTexts& texts, const CategoryChart* chart)
{
    const QString& z = g.period.zeitraum;
    PrintRules out;
    out.title = rt::AllTrim(texts.listenart)
                + (g.kind == QLatin1String("A")   ? QStringLiteral(" Ausgaben")
                   : g.kind == QLatin1String("E") ? QStringLiteral(" Einnahmen")
                                                  : QStringLiteral(" Ausgaben und Einnahmen"));
    QString account = rt::AllTrim(texts.kontoHG);
    if (account == QLatin1String("alle"))
        account = QStringLiteral("alle Konten");
    QString period = texts.zeitraum + QLatin1Char(' ');
    // The year texts form a range here and a pair for M2 and J2. Other periods get the single
    // year, unless the period text already ends in a number such as 2020.
    if (startsWith(z, "JC") || startsWith(z, "MJ"))
        period += texts.abJahr + QStringLiteral(" bis ") + texts.bisJahr;
    else if (startsWith(z, "M2") || startsWith(z, "J2"))
        period += texts.abJahr + QStringLiteral(" und ") + texts.bisJahr;
    else if (rt::Val(texts.zeitraum.right(4)) == 0)
        period += texts.jahr;
    out.subtitle = account + QStringLiteral(" für ") + period;

    const bool v = g.listenart == QLatin1String("V");
    if (chart) {
        if (chart->column) {
            out.secondSeries = g.kind.isEmpty() || startsWith(z, "M2") || v;
            out.landscape = true;
        } else {
            // Bars with two series go to portrait from 16 rows on; a single series is always
            // landscape.
            out.secondSeries = v || startsWith(z, "J2");
            out.landscape = !out.secondSeries || chart->aGraphik.size() < 16;
        }
        return out;
    }
    // Landscape serves the grids with a column per month or year, and the plan list with accounts,
    // which has eleven columns instead of four.
    out.landscape = startsWith(z, "MC") || startsWith(z, "M2") || startsWith(z, "MJ") || startsWith(z, "JC")
                    || (g.listenart == QLatin1String("P") && !g.nurHG);
    return out;
}

} // namespace analysis::category
