/*
 * Turns grid rows into chart rows and lists the series on offer. The series code picked from
 * kfzReihen selects the grid column to read: DATABAR2 does this for the cost overview,
 * DATACOLUMNBV for the fuel log, where it also sets the first row. The variables element and erste
 * count from 1, hence the "- 1" where they become an index. No state is kept between calls.
 */
#include "analysis/vehicle/kfzgraphik.h"

#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"

#include <algorithm>
#include <cmath>

QList<KfzReihe> kfzReihen(const QString& listenArt)
{
    if (listenArt == QLatin1String("K"))
        return {{QStringLiteral("Kostenarten Summe"), QStringLiteral("KS")},
                {QStringLiteral("Kostenarten pro Monat"), QStringLiteral("KM")},
                {QStringLiteral("Kostenarten pro Jahr"), QStringLiteral("KJ")},
                {QStringLiteral("Kostenarten je 100 km"), QStringLiteral("K100")}};
    if (listenArt == QLatin1String("B"))
        return {{QStringLiteral("Benzinverbrauch (2x)"), QStringLiteral("B2")},
                {QStringLiteral("Benzinverbrauch (3x)"), QStringLiteral("B3")},
                {QStringLiteral("Benzinverbrauch (4x)"), QStringLiteral("B4")},
                {QStringLiteral("Benzinverbrauch (alle)"), QStringLiteral("B1")},
                {QStringLiteral("Benzinpreis je Liter"), QStringLiteral("BP")},
                {QStringLiteral("km je Tag (bei 2x getankt)"), QStringLiteral("B5")},
                {QStringLiteral("km je Tag (bei 3x getankt)"), QStringLiteral("B6")},
                {QStringLiteral("km je Tag (bei 4x getankt)"), QStringLiteral("B7")},
                {QStringLiteral("km je Tag (bei alle)"), QStringLiteral("B8")}};
    return {};
}

double kfzBetrag(const QString& zelle)
{
    // The thousands points go; Val takes the decimal comma and stops at the
    // first character of a text that is no number.
    return rt::Val(QString(zelle).remove(rt::settings().thousandSep));
}

QList<ChartRow> DATABAR2(const QList<QStringList>& kosten, const QString& code)
{
    // Column 2, the total amount, serves "KS" and also any code not matched below.
    int element = 2;
    if (code == QLatin1String("KM"))
        element = 4;
    else if (code == QLatin1String("KJ"))
        element = 5;
    else if (code == QLatin1String("K100"))
        element = 6;
    QList<ChartRow> rows;
    for (const QStringList& z : kosten) {
        const QString name = z.value(0);
        // The yearly cell (index 4) decides for each cost series, whichever column is drawn.
        // Separator and text rows drop out here too, as kfzBetrag finds no number in that cell.
        if (name.contains(QLatin1String("Summe")) || name.contains(QLatin1String("Wertverlust"))
            || kfzBetrag(z.value(4)) <= 0)
            continue;
        rows << ChartRow{kfzBetrag(z.value(element - 1)), name, std::nullopt};
    }
    // Sorted by size without regard to sign; being stable, the sort leaves equal amounts in grid
    // order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ChartRow& a, const ChartRow& b) { return std::abs(a.value) > std::abs(b.value); });
    return rows;
}

QList<ChartRow> DATACOLUMNBV(const QList<QVariantList>& benzin, const QString& code)
{
    // Only the last character counts. "BP" ends in no digit and an empty code gives a null
    // character, so both leave d at 0, the price series.
    const QChar last = code.isEmpty() ? QChar() : code.back();
    const int d = last.isDigit() ? last.digitValue() : 0;
    // A figure over three fill-ups first exists in row 3, one over four in row 4; the price is
    // there from row 1.
    int erste = 2;
    if (d == 0)
        erste = 1;
    else if (d == 3 || d == 6)
        erste = 3;
    else if (d == 4 || d == 7)
        erste = 4;
    // "B3" gives 3 + 10 = 13, the litres per 100 km over three fill-ups; "B6" gives 6 + 3 = 9, the
    // km per day over three.
    int element = 4;
    if (d == 1)
        element = 15;
    else if (d >= 2 && d <= 4)
        element = d + 10;
    else if (d >= 5 && d <= 8)
        element = d + 3;
    QList<ChartRow> rows;
    // Six rows and "B3" reserve 6 - 3 = 3 places, for rows 3 to 5. A shorter log would make the
    // difference negative, hence the lower bound.
    rows.reserve(std::max<qsizetype>(benzin.size() - erste, 0));
    // Rows erste to the second-last: the last is the summary row.
    for (qsizetype i = erste; i < benzin.size(); ++i) {
        const QVariantList& z = benzin.at(i - 1);
        ChartRow& row = rows.emplaceBack();
        // A row too short for the column still yields a point, with value 0.
        row.value = rt::Round(element <= z.size() ? z.at(element - 1).toDouble() : 0.0, 2);
        if (!z.isEmpty())
            row.label = z.at(0).toString();
    }
    return rows;
}
