#include "analysis/statement/guvgrid.h"

#include "platform/rt/money.h"

#include <algorithm>
#include <functional>

using analysis::Ausrichtung;
using analysis::Spalten;
using analysis::Tabelle;
using analysis::zahlText;

namespace {

bool istSumme(const GuvZeile& z) { return z.art == QLatin1String("S") || z.art == QLatin1String("G"); }

// The sums are added as doubles: amounts that cancel out leave a remainder
// far below a cent, which must not count as an amount or a sign.
Money inCent(const GuvZeile& z) { return Money::fromDouble(z.summe); }

// The rows shown, each turned into its cells by `zeile`; a blank row of
// `breite` cells after every shown sum and total row.
Tabelle zeilen(const GuvTabelle& ergebnis, int breite, const std::function<QStringList(const GuvZeile&)>& zeile)
{
    Tabelle t;
    for (const GuvZeile& z : ergebnis) {
        if (inCent(z).isZero())
            continue;
        t.daten << analysis::textRow(zeile(z));
        if (istSumme(z))
            t.daten << analysis::blankRow(breite);
    }
    return t;
}

// Name, the first `n` values, the sum and the average.
QStringList werteZeile(const GuvZeile& z, int n, int breite, const QString& picture)
{
    QStringList r(breite, QString());
    r[0] = z.name;
    for (int i = 0; i < n && i < z.werte.size(); ++i)
        r[1 + i] = zahlText(z.werte[i], picture);
    r[n + 1] = zahlText(z.summe, picture);
    r[n + 2] = zahlText(z.mittel, picture);
    return r;
}

} // namespace

Spalten FILLCOLUMNSJ1(const QString& basisWE)
{
    return {{QStringLiteral("Wert"), 8, Ausrichtung::Links},
            {analysis::kSachkonto, 32, Ausrichtung::Links},
            {QStringLiteral("Betrag in ") + basisWE, 15, Ausrichtung::Rechts},
            {QStringLiteral("Summen in ") + basisWE, 15, Ausrichtung::Rechts}};
}

Tabelle FILLBBDATENGUVJ1(const GuvTabelle& ergebnis, const QString& basisWE, bool nachkomma)
{
    const QString picture = analysis::zahlPicture(nachkomma);
    Tabelle t = zeilen(ergebnis, 4, [&](const GuvZeile& z) {
        QStringList r{QStringLiteral("."), z.name, QString(), QString()};
        const bool total = z.art == QLatin1String("G");
        if (!total)
            r[2] = zahlText(z.summe, picture);
        if (istSumme(z))
            r[3] = zahlText(z.summe, picture);
        if (z.art == QLatin1String("S"))
            r[0] = QStringLiteral("Summe");
        if (total && z.key.startsWith(QLatin1Char('D'))) {
            // The loss shows as a positive amount under its own word.
            if (inCent(z) > Money()) {
                r[1] = QStringLiteral("GEWINN");
            } else {
                r[1] = QStringLiteral("VERLUST");
                r[3] = zahlText(-z.summe, picture);
            }
        } else if (total) {
            r[0] = QStringLiteral("Summe");
            r[1] = z.name.mid(6);
        }
        return r;
    });
    t.spalten = FILLCOLUMNSJ1(basisWE);
    t.rechts = {{3, 4}};
    return t;
}

Tabelle FILLBBDATENGUVMONAT(const GuvTabelle& ergebnis, bool nachkomma)
{
    const QString picture = analysis::zahlPicture(nachkomma);
    Tabelle t = zeilen(ergebnis, 15, [&](const GuvZeile& z) { return werteZeile(z, 12, 15, picture); });
    t.spalten = analysis::FILLCOLUMNMONAT(nachkomma);
    t.rechts = {{2, 15}};
    return t;
}

Tabelle FILLBBDATENGUVJAHR(const GuvTabelle& ergebnis, int abJahr, int bisJahr, bool nachkomma)
{
    const QString picture = analysis::zahlPicture(nachkomma);
    const int n = std::clamp(bisJahr - abJahr + 1, 1, kGuvJahre);
    Tabelle t = zeilen(ergebnis, 23, [&](const GuvZeile& z) { return werteZeile(z, n, 23, picture); });
    t.spalten = analysis::FILLCOLUMNJAHR(abJahr, bisJahr, nachkomma);
    t.rechts = {{2, 23}};
    return t;
}
