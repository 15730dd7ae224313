/*
 * Checks how the first year, last year and last month of the bookings are found, and how column
 * sets and number texts are built for the tables. The span tests write bookings through the
 * fixture and then call BUCHUNGSSPANNE(), which works on the shared server goEADB and leaves its
 * order and position changed. The column tests take years or a span as arguments and look at
 * captions, widths and the conversions for list and grid. The last tests hold text, cell and
 * printed list to one spelling of an amount.
 */
#include "values_fixture.h"

#include "analysis/buchungsspanne.h"
#include "analysis/spalten.h"
#include "reports/rptbarray.h"
#include "platform/testing/collect.h"

#include <cmath>

using namespace analysis;

class SpanneTest : public ValuesTest {};

TEST_F(SpanneTest, FirstAndLastBookingWhateverTheEntryOrder)
{
    // Entered by account, not by date: the earliest booking is the third and the latest the
    // second. Taking the first and last rows as entered would give 2019 for NJA and month 1 for
    // NME.
    booking("101", QDate(2019, 3, 1), "1,00");
    booking("101", QDate(2023, 8, 17), "1,00");
    booking("102", QDate(2011, 5, 12), "1,00");
    booking("102", QDate(2023, 1, 2), "1,00");

    const Buchungsspanne s = BUCHUNGSSPANNE();
    EXPECT_EQ(s.NJA, 2011);
    EXPECT_EQ(s.NJE, 2023);
    EXPECT_EQ(s.NME, 8);
    // The shared server stays on the date order at the last booking.
    EXPECT_EQ(goEADB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "EADATUM");
    EXPECT_EQ(goEADB->FIELDGET("Datum").toDate(), QDate(2023, 8, 17));
}

TEST_F(SpanneTest, NoBookingOrNoFirstDateGivesTheClocksYear)
{
    clock.setToday(QDate(2026, 2, 3));
    // With no booking at all both years come from the clock, but the month stays 0 and does not
    // become the clock's 2.
    Buchungsspanne s = BUCHUNGSSPANNE();
    EXPECT_EQ(s.NJA, 2026);
    EXPECT_EQ(s.NJE, 2026);
    EXPECT_EQ(s.NME, 0);

    booking("101", QDate(2023, 8, 17), "1,00");
    // The undated booking leaves the span without a first date, so both years fall back to the
    // clock, even though the last booking is dated 2023. The month is still taken from that
    // booking: 8.
    booking("101", QDate(), "1,00");
    s = BUCHUNGSSPANNE();
    EXPECT_EQ(s.NJA, 2026);
    EXPECT_EQ(s.NJE, 2026);
    EXPECT_EQ(s.NME, 8);
}

namespace {

QStringList captions(const Spalten& s) { return eachOf(s, &Spalte::caption); }

} // namespace

TEST(SpaltenTest, YearColumnsAtMostTwentyWithSums)
{
    // 24 years are asked for and the first 20 are kept, so 2021 to 2024 drop out: 1 account column
    // + 20 years + 2 sums = 23.
    const Spalten s = FILLCOLUMNJAHR(2001, 2024, false);
    ASSERT_EQ(s.size(), 23);
    EXPECT_EQ(s.first().caption, "Sachkonto");
    EXPECT_EQ(s.first().width, 22);
    EXPECT_EQ(s.first().align, Ausrichtung::Links);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(s.at(i).caption, QString::number(2000 + i));
    EXPECT_EQ(captions(s).mid(21), (QStringList{"Summe", "Mittel"}));

    // The last argument switches off Summe and Mittel, which leaves 1 + 20 = 21 columns.
    const Spalten d = FILLCOLUMNJAHR(2001, 2024, true, "Finanzkonto", false);
    ASSERT_EQ(d.size(), 21);
    EXPECT_EQ(d.first().caption, "Finanzkonto");
    EXPECT_EQ(d.at(1).width, 12);
    EXPECT_EQ(d.at(1).align, Ausrichtung::Rechts);
    // Index 21 is the Summe column behind the 20 years; its width depends on the decimals flag.
    EXPECT_EQ(FILLCOLUMNJAHR(2001, 2024, true).at(21).width, 13);
    EXPECT_EQ(FILLCOLUMNJAHR(2001, 2024, false).at(21).width, 11);
}

TEST(SpaltenTest, MonthColumnsFollowTheRollingYear)
{
    // The last booked month is September (9), so the rolling year starts in October. A last month
    // of 12 has to wrap round to January, as checked below.
    Buchungsspanne span{2019, 2024, 9};
    const Spalten rollend = FILLCOLUMNMONAT(false, rollingFirstMonth(span));
    EXPECT_EQ(captions(rollend).mid(1, 12), (QStringList{"Okt", "Nov", "Dez", "Jan", "Feb", "März", "April", "Mai",
                                                        "Juni", "Juli", "Aug", "Sep"}));
    span.NME = 12;
    EXPECT_EQ(captions(FILLCOLUMNMONAT(false, rollingFirstMonth(span))).at(1), "Jan");
    EXPECT_EQ(captions(FILLCOLUMNMONAT(false)).at(12), "Dez");
    EXPECT_EQ(FILLCOLUMNMONAT(true).size(), 15);

    // The Jahr column pushes the months back by one, so January is at index 2, and without sums 2
    // + 12 columns remain.
    const Spalten zwei = FILLCOLUMNMONAT2J(true, "Konto", false);
    EXPECT_EQ(captions(zwei).mid(0, 3), (QStringList{"Konto", "Jahr", "Jan"}));
    EXPECT_EQ(zwei.size(), 14);
    EXPECT_EQ(zwei.at(2).width, 12);

    EXPECT_EQ(captions(FILLCOLUMNJAHR2J(2015, 2016, false)),
              (QStringList{"Sachkonto", "2015", "2016", "Summe", "Mittel"}));
}

TEST(SpaltenTest, ConversionsForTheListAndTheGrid)
{
    const Spalten s = FILLCOLUMNJEJAHR(true);
    const QList<QVariantList> rpt = rptColumns(s);
    ASSERT_EQ(rpt.size(), 6);
    // The first three carry no alignment of their own.
    EXPECT_EQ(rpt.at(1), (QVariantList{"Sachkonto", "C", 24, 0}));
    // A column with an alignment has six fields, with the width at index 2 and the alignment code
    // at index 5, where 2 means right.
    EXPECT_EQ(rpt.at(3).size(), 6);
    EXPECT_EQ(rpt.at(3).at(2).toInt(), 17);
    EXPECT_EQ(rpt.at(3).at(5).toInt(), 2);
    EXPECT_EQ(rpt.at(5).at(0).toString(), "Differenz Plan-Ist");
    // The list report prints code 0 left.
    EXPECT_EQ(rptColumns(FILLCOLUMNMONAT(false)).first().at(5).toInt(), 0);

    const QList<BARRAYCOLUMN> grid = barrayColumns(s);
    ASSERT_EQ(grid.size(), 6);
    EXPECT_EQ(grid.at(4).name, "Ist-Werte");
    // The amount column goes to the grid as text with 0 decimals, since the cells already read as
    // finished number texts.
    EXPECT_EQ(grid.at(4).type, "C");
    EXPECT_EQ(grid.at(4).width, 17);
    EXPECT_EQ(grid.at(4).decimals, 0);
}

TEST(SpaltenTest, RowColours)
{
    struct Case {
        const char* cell;
        bool summe;
        bool differenz;
    };
    // The match is on the start of the cell, with case and leading blanks counting: a longer text
    // after "Summe" still matches, "  Summe" and "summe" do not.
    for (const Case& c : {Case{"Summe", true, false}, Case{"Summe SPARBETRAG", true, false},
                          Case{"  Summe SPARBETRAG", false, false}, Case{"summe", false, false},
                          Case{"Differenz Plan-Ist", false, true}, Case{" Differenz", false, false},
                          Case{"", false, false}}) {
        EXPECT_EQ(isSummenzeile(c.cell), c.summe) << c.cell;
        EXPECT_EQ(isDifferenzzeile(c.cell), c.differenz) << c.cell;
    }
}

TEST(SpaltenTest, NumberTexts)
{
    EXPECT_EQ(zahlText(betrag("-1234,56"), zahlPicture(true)), "-1.234,56");
    EXPECT_EQ(zahlText(betrag("1234567,49"), zahlPicture(false)), "1.234.567");
    EXPECT_EQ(zahlText(0.0, zahlPicture(true)), "0,00");
    // Sums beyond the picture (nine places, the sign among them) come out
    // whole, in the text and in the cell alike; what fits stays as it was.
    struct Case {
        const char* amount;
        bool nachkomma;
        const char* text;
    };
    // The sign takes one of the nine places: -99999999,99 has eight digits and fits, -150000000
    // has nine and does not. The last case grows only by rounding, from nine digits to ten.
    for (const Case& c : {Case{"999999999,99", true, "999.999.999,99"}, Case{"-99999999,99", true, "-99.999.999,99"},
                          Case{"1100000000", true, "1.100.000.000,00"}, Case{"1100000000", false, "1.100.000.000"},
                          Case{"-150000000", true, "-150.000.000,00"}, Case{"-150000000", false, "-150.000.000"},
                          Case{"999999999,50", false, "1.000.000.000"}}) {
        const Money m = betrag(c.amount);
        EXPECT_EQ(zahlText(m, zahlPicture(c.nachkomma)), c.text) << c.amount;
        EXPECT_EQ(zahlText(m.toDouble(), zahlPicture(c.nachkomma)), c.text) << c.amount;
        EXPECT_EQ(zahlWert(m, c.nachkomma).toString(), c.text) << c.amount;
        EXPECT_EQ(zahlWert(m.toDouble(), c.nachkomma).toString(), c.text) << c.amount;
    }
    // Another picture than the grids' two.
    EXPECT_EQ(zahlText(-1234567.0, QStringLiteral("9,999,999.99")), "-1.234.567,00");
}

// An amount cell keeps its number; the grid, the printed list and the rows'
// texts read the same text zahlText makes.
TEST(SpaltenTest, AmountCellsReadAsTheirNumberText)
{
    const Spalten s{{"Betrag", 12, Ausrichtung::Rechts}};
    for (bool nachkomma : {false, true}) {
        const QString picture = zahlPicture(nachkomma);
        for (const char* amount : {"0", "-0,50", "0,50", "-1234,56", "1234567,49", "999999999,49", "-99999999,50"}) {
            const QVariant cell = zahlWert(betrag(amount), nachkomma);
            // The expected text comes from zahlText itself, so this loop checks agreement between
            // the routes; the literal texts are pinned in NumberTexts.
            const QString want = zahlText(betrag(amount), picture);
            EXPECT_EQ(cell.toString(), want) << amount;
            EXPECT_EQ(RPTBARRAY::cellText(cell, 0), want) << amount;
            EXPECT_EQ(rowTexts({{cell}}, s), QList<QStringList>{{want}}) << amount;
        }
        // 0.125 and -2.5 are exact halves at two and at no decimals; NaN and infinity must take
        // the same path in both functions.
        for (double x : {0.125, -2.5, 1e12, std::nan(""), HUGE_VAL})
            EXPECT_EQ(zahlWert(x, nachkomma).toString(), zahlText(x, picture)) << x;
    }
    // Cells compare equal whether made from Money or double, but the decimals flag is part of the
    // comparison.
    EXPECT_EQ(zahlWert(betrag("1,25"), true), zahlWert(1.25, true));
    EXPECT_NE(zahlWert(betrag("1,25"), true), zahlWert(betrag("1,25"), false));
}
