/*
 * Checks the income and expense lists by month and by year, from bookings in the ledger to the
 * texts of the grid. A computation first turns the bookings into account rows, group subtotals and
 * kind totals for both kinds; a fill function then picks the rows of one kind, and of one group if
 * asked. The divisors behind the averages are tested on their own. The last two tests cancel the
 * progress dialog and check which rows remain and when the warning appears.
 */
#include "values_fixture.h"

#include "analysis/finance/einausgaben.h"
#include "analysis/tests/tabletexts.h"
#include "framework/dlgprogress.h"

#include <QApplication>

using namespace analysis;
using analysistest::texts;
using namespace analysis::finance;

// Both divisors depend on the date of the latest booking, so that an unfinished year does not pull
// the average down.
TEST(AeDivisorTest, MonthsAndYears)
{
    struct MonthCase {
        int jahr;
        QDate letzte;
        int divisor;
    };
    // Within the listed year only completed months count: July 31 gives 7, July 30 gives 6. The
    // result is at least 1, as for January 15. A latest booking in another year, or no date at
    // all, gives the full 12.
    for (const MonthCase& c : {MonthCase{2024, QDate(2024, 7, 31), 7}, MonthCase{2024, QDate(2024, 7, 30), 6},
                               MonthCase{2024, QDate(2024, 1, 15), 1}, MonthCase{2024, QDate(2024, 1, 31), 1},
                               MonthCase{2024, QDate(2024, 2, 29), 2}, MonthCase{2023, QDate(2024, 7, 31), 12},
                               MonthCase{2024, QDate(), 12}})
        EXPECT_EQ(monatsDivisor(c.jahr, c.letzte), c.divisor) << c.letzte.toString().toStdString();

    struct YearCase {
        int ab, bis;
        QDate letzte;
        double divisor;
    };
    // Here the month of the latest booking counts in full: 2018 to 2024 with April 15, 2024 gives
    // 6 whole years and 4/12. A range that ends before the latest booking's year counts whole
    // years. 1990 to 2016 is 27 years but is limited to 20, and January 2024 alone would be 1/12
    // but is raised to 1.
    for (const YearCase& c : {YearCase{2018, 2024, QDate(2024, 4, 15), 6 + 4 / 12.0},
                              YearCase{2018, 2022, QDate(2024, 4, 15), 5}, YearCase{1997, 2016, QDate(2016, 6, 1), 19.5},
                              YearCase{1990, 2016, QDate(2015, 6, 1), 20}, YearCase{2024, 2024, QDate(2024, 0 + 1, 5), 1},
                              YearCase{2024, 2024, QDate(), 1}})
        EXPECT_DOUBLE_EQ(jahresDivisor(c.ab, c.bis, c.letzte), c.divisor) << c.ab << "-" << c.bis;
}

// Group 3 has no accounts, which shows where a subtotal is made without any account row.
class AeTest : public ValuesTest {
protected:
    void SetUp() override
    {
        ValuesTest::SetUp();
        group("1", "Bank");
        group("2", "Kasse");
        group("3", "Leer");
        account("101", "Giro");
        account("102", "Spar");
        account("201", "Bar");
    }
    // A booking of kind `ba` with `betrag` in the base currency.
    void buche(const QString& kto, QDate date, const char* ba, const char* amount)
    {
        // Expenses are passed as negative amounts and come out positive in the lists. The amount
        // is written to both Betrag and Betrag_BW.
        booking(kto, date, "0,00", "EUR",
                {{"BA", ba}, {"Betrag_BW", QVariant::fromValue(betrag(amount))},
                 {"Betrag", QVariant::fromValue(betrag(amount))}});
    }
    // An empty `gruppe` means all groups. The month list reads `jahr`, the year list `abJahr` to
    // `bisJahr`.
    FinanzWahl wahl(const char* art, const char* gruppe = "")
    {
        FinanzWahl w;
        w.listenart = art;
        w.gruppe = gruppe;
        w.jahr = 2024;
        w.abJahr = 2022;
        w.bisJahr = 2024;
        return w;
    }
    // Shows row order and type at once: A and E are account rows, S a group subtotal, G the total
    // of a kind. "S:A1" is the expense subtotal of group 1.
    static QStringList keys(const AeListe& l)
    {
        QStringList k;
        for (const AeZeile& z : l.zeilen)
            k << z.typ + ":" + z.key;
        return k;
    }
};

TEST_F(AeTest, MonthsOfOneYear)
{
    buche("101", QDate(2024, 3, 2), "A", "-80,00");
    buche("101", QDate(2024, 3, 20), "A", "30,00");  // a refund
    buche("101", QDate(2024, 3, 21), "U", "-500,00"); // neither a transfer
    buche("101", QDate(2024, 3, 22), "W", "-70,00");  // nor a change-over counts
    buche("101", QDate(2024, 6, 15), "E", "10,00");
    buche("102", QDate(2024, 1, 5), "A", "-20,00");
    buche("102", QDate(2024, 2, 5), "A", "20,00"); // nets to 0
    // Outside the listed year, so account 201 gets no expense row.
    buche("201", QDate(2023, 12, 31), "A", "-99,00");
    buche("201", QDate(2024, 6, 30), "E", "60,00"); // the latest booking: June

    // Must exist before the computation starts, or its notice would be missed.
    NoticeWatcher notices;
    const AeListe l = BERECHNUNGAEMONAT(wahl("AK"));
    EXPECT_EQ(notices.texts, QStringList{"Berechnung Monatswerte..."});
    EXPECT_EQ(l.jahr, 2024);
    // Both kinds are computed although "AK" was asked for, so one list can serve both views. Spar
    // keeps its row here although its months add up to 0.
    EXPECT_EQ(keys(l), (QStringList{"A:A101", "A:A102", "S:A1", "G:A", "E:E101", "S:E1", "E:E201", "S:E2", "G:E"}));
    const AeZeile& giro = l.zeilen.at(0);
    // March is index 2: -80 and +30 make -50, shown as 50. The transfer and the change-over are
    // left out.
    EXPECT_EQ(giro.werte.at(2), betrag("50,00"));
    EXPECT_EQ(giro.summe, betrag("50,00"));
    EXPECT_DOUBLE_EQ(giro.mittel, 50.0 / 6); // the latest booking ends June
    EXPECT_EQ(l.zeilen.at(2).werte.at(0), betrag("20,00"));
    EXPECT_EQ(l.zeilen.at(2).werte.at(1), betrag("-20,00"));
    // 10 from Giro and 60 from Bar.
    EXPECT_EQ(l.zeilen.at(8).summe, betrag("70,00"));

    // The grid: rows of total 0 are left out, the subtotal still counts them.
    const Tabelle t = FILL_BBDATENAEMONAT(l, wahl("AK"));
    ASSERT_EQ(t.daten.size(), 4);
    EXPECT_EQ(texts(t).at(0).first(), "Giro");
    EXPECT_EQ(texts(t).at(0).at(3), "50");
    EXPECT_EQ(texts(t).at(0).at(13), "50");
    EXPECT_EQ(texts(t).at(1).first(), "Summe Bank");
    EXPECT_EQ(texts(t).at(1).at(1), "20");
    EXPECT_EQ(texts(t).at(2), QStringList(15));
    EXPECT_EQ(texts(t).at(3).first(), "Summe Ausgaben");
    EXPECT_EQ(t.konten, (QStringList{"A101", "A1", "", "A"}));
    // The name, twelve months, the total and the average.
    EXPECT_EQ(t.spalten.size(), 15);
    EXPECT_EQ(t.rechts, (QList<std::pair<int, int>>{{2, 15}}));

    // One group: its accounts and subtotal, not the kind total.
    const Tabelle e = FILL_BBDATENAEMONAT(l, wahl("EK", "2"));
    QStringList namen;
    for (const QStringList& r : texts(e))
        namen << r.first();
    EXPECT_EQ(namen, (QStringList{"Bar", "Summe Kasse", ""}));
}

TEST_F(AeTest, YearsOfARange)
{
    buche("101", QDate(2021, 12, 31), "A", "-1000,00");
    buche("101", QDate(2022, 1, 1), "A", "-100,00");
    buche("101", QDate(2024, 2, 1), "A", "-200,00");
    buche("201", QDate(2023, 5, 1), "E", "300,00");
    buche("201", QDate(2025, 3, 31), "E", "300,00"); // the latest booking

    FinanzWahl w = wahl("EK");
    w.bisJahr = 2025;
    const AeListe l = BERECHNUNGAEJAHR(w);
    EXPECT_EQ(l.abJahr, 2022);
    EXPECT_EQ(l.bisJahr, 2025);
    EXPECT_FALSE(l.abgebrochen);
    // Every group gets its subtotal, even without account rows.
    EXPECT_EQ(keys(l), (QStringList{"A:A101", "S:A1", "S:A2", "S:A3", "G:A", "S:E1", "E:E201", "S:E2", "S:E3", "G:E"}));
    // One value per year from 2022 to 2025. The booking of December 31, 2021 falls just outside.
    EXPECT_EQ(l.zeilen.at(0).werte, (QList<Money>{betrag("100,00"), {}, betrag("200,00"), {}}));
    EXPECT_EQ(l.zeilen.at(6).summe, betrag("600,00"));
    // Three whole years and January to March of 2025 make 3.25, so the average is about 184.6,
    // which the grid shows as 185.
    EXPECT_DOUBLE_EQ(l.zeilen.at(6).mittel, 600 / (3 + 3 / 12.0));

    const Tabelle t = FILL_BBDATENAEJAHR(l, w);
    EXPECT_EQ(t.spalten.size(), 7);
    EXPECT_EQ(t.spalten.at(4).caption, "2025");
    ASSERT_EQ(t.daten.size(), 4);
    EXPECT_EQ(texts(t).at(0), (QStringList{"Bar", "0", "300", "0", "300", "600", "185"}));
    EXPECT_EQ(texts(t).at(3).first(), "Summe Einnahmen");
    EXPECT_EQ(t.rechts, (QList<std::pair<int, int>>{{2, 23}}));
}

namespace {

// Cancels every progress dialog as soon as it shows, and notes how many
// boxes had been shown when it closed.
class Canceller : public QObject {
public:
    // Installed on the application, the filter sees the events of every widget, so it reaches a
    // dialog the test has no pointer to.
    explicit Canceller(ui::RecordingDialogs& d) : dialogs(d) { qApp->installEventFilter(this); }
    ~Canceller() override { qApp->removeEventFilter(this); }
    ui::RecordingDialogs& dialogs;
    QList<qsizetype> boxesAtClose;
    // The COUNT of each dialog at the moment it shows.
    QList<quint32> counts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (auto* dlg = qobject_cast<DLGPROGRESS*>(o)) {
            if (e->type() == QEvent::Show) {
                counts << dlg->COUNT();
                // The flag is set while the dialog is only just appearing, so the computation
                // meets it at its earliest chance.
                dlg->ABBRUCH(true);
            } else if (e->type() == QEvent::Hide) {
                boxesAtClose << dialogs.shown.size();
            }
        }
        // Nothing is swallowed; the dialog still handles its own show and hide events.
        return false;
    }
};

} // namespace

TEST_F(AeTest, CancelKeepsTheRowsComputedSoFar)
{
    buche("101", QDate(2023, 1, 1), "A", "-10,00");
    buche("101", QDate(2023, 2, 1), "A", "-20,00");
    buche("102", QDate(2023, 1, 1), "A", "-40,00");
    buche("201", QDate(2023, 1, 1), "E", "50,00");

    Canceller canceller(dialogs);
    const AeListe l = BERECHNUNGAEJAHR(wahl("AK"));
    EXPECT_TRUE(l.abgebrochen);
    // One dialog, set to the four bookings entered above.
    EXPECT_EQ(canceller.counts, QList<quint32>{4});
    // The account in progress is closed properly, with its subtotal and kind total. Spar and the
    // income side are missing.
    EXPECT_EQ(keys(l), (QStringList{"A:A101", "S:A1", "G:A"}));
    EXPECT_EQ(l.zeilen.last().name, "Summe Ausgaben");
    // The box comes after the dialog has closed.
    EXPECT_EQ(canceller.boxesAtClose, QList<qsizetype>{0});
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().title, "A C H T U N G");
    EXPECT_EQ(dialogs.shown.first().text, "Die Berechnung wurde abgebrochen,\r\nDie Werte sind unvollständig!");
}

// The row an early cancel leaves holds the account's first booking by date,
// not the first one entered.
TEST_F(AeTest, CancelKeepsTheEarliestBooking)
{
    // Entered first but dated later, so entry order and date order differ.
    buche("101", QDate(2024, 1, 1), "A", "-20,00");
    buche("101", QDate(2023, 1, 1), "A", "-10,00");

    Canceller canceller(dialogs);
    const AeListe l = BERECHNUNGAEJAHR(wahl("AK"));
    ASSERT_TRUE(l.abgebrochen);
    ASSERT_EQ(keys(l).first(), "A:A101");
    // The years are 2022 to 2024. Only the 10,00 of 2023 was counted before the cancel took
    // effect.
    EXPECT_EQ(l.zeilen.first().werte, (QList<Money>{Money(), betrag("10,00"), Money()}));
}
