// The income-surplus statement page: its start, the three statement grids,
// the list-type and period switches, what recomputes, printing and export.
#include "analysis/statement/tab_analyseeuerechnung.h"
#include "analysis/statement/guvgrid.h"

#include "analysis/tests/statement_pagefixture.h"
#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

using CountingPage = Counting<TAB_ANALYSEEÜRECHNUNG>;

// A business expense group "Büro", an income group "Honorare", a household
// group and VAT accounts of 19 %; an expense of 119,00 with its VAT in 2023.
class StatementPageTest : public AnalysisPageTest {
protected:
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        euroClientOn(QDate(2024, 1, 15));
        gruppe("A", "10", "F", "Büro", "01", "Material");
        gruppe("A", "30", "H", "Haushalt", "01", "Essen");
        gruppe("E", "20", "F", "Honorare", "01", "Beratung");
        for (const char* ba : {"A", "E"}) {
            addRow(*goSteuerHGDB, {{"BA", ba}, {"HG", "1"}, {"KA", "M"}});
            addRow(*goSteuerUGDB, {{"BA", ba}, {"HG", "1"}, {"UG", "01"}, {"StSatz", 19.0}});
        }
        buchung("A", "1001", QDate(2023, 3, 10), "-119,00", {{"STKZ", "101"}});
        // The page takes the years it offers from the window, so these must be set before page()
        // runs.
        window->NJA = 2021;
        window->NJE = 2023;
        window->NME = 12;
    }
    void gruppe(const char* ba, const char* hg, const char* ka, const char* name, const char* ug, const char* ugName)
    {
        addRow(*goHGDB, {{"BA", ba}, {"HG", hg}, {"KA", ka}, {"Benennung", QString::fromUtf8(name)}});
        addRow(*goUGDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", QString::fromUtf8(ugName)}});
    }
    // Returns the record number, which lets a test delete the booking again.
    quint32 buchung(const char* ba, const char* hgug, QDate datum, const char* betrag, QVariantMap more = {})
    {
        const QString k = QString::fromLatin1(hgug);
        more.insert({{"BA", ba}, {"HG", k.left(2)}, {"UG", k.mid(2)}});
        return booking(QStringLiteral("101"), datum, betrag, more);
    }
    // The page is filled on construction, so bookings must be stored before this call.
    std::unique_ptr<CountingPage> page() { return std::make_unique<CountingPage>(window); }
    static const QStringList kAusgaben;
};

// The expense section for the booking of SetUp, 119 gross as 100 net and 19 of VAT. Accounts have
// their amount in the third cell; group sums repeat it in the fourth, and the section total stands
// there alone. Empty strings are separator rows.
const QStringList StatementPageTest::kAusgaben{".|Material|100",
                                               "Summe|BÜRO|100|100",
                                               "",
                                               "Summe|gezahlte Vorsteuer|19|19",
                                               "",
                                               "Summe|A U S G A B E N||119",
                                               ""};

TEST_F(StatementPageTest, OpensOnTheOneYearStatementOfTheBusinessAccounts)
{
    // 500 net and 95 of VAT bring the income to 595, and 595 - 119 leaves the profit of 476.
    buchung("E", "2001", QDate(2023, 4, 10), "595,00", {{"STKZ", "101"}});
    auto p = page();
    EXPECT_EQ(p->listenArt(), "EÜ");
    EXPECT_EQ(p->kontenArt(), "F");
    EXPECT_EQ(p->zeitraum(), "JB");
    EXPECT_EQ(items(p->CB_JAHR), (QStringList{"2021", "2022", "2023"}));
    EXPECT_EQ(p->CB_JAHR->currentText(), "2023");
    EXPECT_EQ(p->FT_KONTOHG->text(), "Kontenart");
    EXPECT_TRUE(p->RB_HG->isHidden() && p->RB_UG->isHidden() && p->RB_GRAPHIK->isHidden());
    const QStringList einnahmen{".|Beratung|500", "Summe|HONORARE|500|500", "", "Summe|erhaltene Umsatzsteuer|95|95",
                                "", "Summe|E I N N A H M E N||595", "", ".|GEWINN||476", ""};
    EXPECT_EQ(gridRows(p->BB_DATEN), kAusgaben + einnahmen);
    QStringList captions;
    for (const BARRAYCOLUMN& c : gridColumns(p->BB_DATEN))
        captions << c.name + QLatin1Char('/') + QString::number(c.width);
    EXPECT_EQ(captions, (QStringList{"Wert/8", "Sachkonto/32", "Betrag in EUR/15", "Summen in EUR/15"}));
    EXPECT_EQ(p->BB_DATEN->GETCOLUMN(3)->ALIGNMENT(), BALIGN_RIGHT);

    window->SELECTTAB(QStringLiteral("TAB_ANALYSEEÜRECHNUNG"));
    EXPECT_EQ(window->GETCAPTION(), "Analyse EÜ-Rechnung");
}

TEST_F(StatementPageTest, TheResultRowShowsProfitLossOrNothing)
{
    // A second expense account keeps the cancelling amounts apart from Material, whose 100 must
    // stay.
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "10"}, {"UG", "02"}, {"Benennung", "Porto"}});
    struct Buchung {
        const char* ba;
        const char* hgug;
        QDate datum;
        const char* betrag;
    };
    // Income equal to the 119 of expenses: the section ends with its sum, and no profit or loss
    // row follows.
    const QStringList ausgeglichen{".|Beratung|119", "Summe|HONORARE|119|119", "", "Summe|E I N N A H M E N||119", ""};
    // A loss of 39 - 119 appears as a positive 80 under its own name. The cent cases matter
    // because 10.10 + 20.20 as doubles falls just short of 30.30, which can leave a tiny rest: a
    // refunded Porto must then have no row, and equal totals no result. In the last case both
    // sides come to 149.30, shown without decimals.
    struct Fall {
        const char* what;
        QList<Buchung> buchungen;
        QStringList zeilen;
    } const faelle[] = {
        {"loss",
         {{"E", "2001", QDate(2023, 4, 10), "39,00"}},
         kAusgaben + QStringList{".|Beratung|39", "Summe|HONORARE|39|39", "", "Summe|E I N N A H M E N||39", "",
                                 ".|VERLUST||80", ""}},
        {"even", {{"E", "2001", QDate(2023, 4, 10), "119,00"}}, kAusgaben + ausgeglichen},
        // Cent amounts that cancel out leave no row of 0 and no result.
        {"a refund cancels the expenses",
         {{"A", "1002", QDate(2023, 1, 10), "-10,10"},
          {"A", "1002", QDate(2023, 1, 20), "-20,20"},
          {"A", "1002", QDate(2023, 2, 10), "30,30"},
          {"E", "2001", QDate(2023, 4, 10), "119,00"}},
         kAusgaben + ausgeglichen},
        {"income cancels the expenses",
         {{"A", "1002", QDate(2023, 1, 10), "-10,10"},
          {"A", "1002", QDate(2023, 1, 20), "-20,20"},
          {"E", "2001", QDate(2023, 1, 15), "30,30"},
          {"E", "2001", QDate(2023, 3, 10), "119,00"}},
         {".|Material|100", ".|Porto|30", "Summe|BÜRO|130|130", "", "Summe|gezahlte Vorsteuer|19|19", "",
          "Summe|A U S G A B E N||149", "", ".|Beratung|149", "Summe|HONORARE|149|149", "",
          "Summe|E I N N A H M E N||149", ""}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        QList<quint32> recnos;
        for (const Buchung& b : f.buchungen)
            recnos << buchung(b.ba, b.hgug, b.datum, b.betrag);
        // A new page per case, so that its first calculation sees the bookings of this case.
        auto p = page();
        EXPECT_EQ(gridRows(p->BB_DATEN), f.zeilen);
        // DELETE works on the record that GOTO has made current. Without this loop the next case
        // would start with these bookings besides the one from SetUp.
        for (quint32 recno : recnos) {
            goEADB->GOTO(recno);
            goEADB->DELETE();
        }
    }
}

// Unlike in the one-year list, the result row has one fixed name here and carries its sign: -119
// in March, 39 in April and -80 as the sum.
TEST_F(StatementPageTest, MonthGridKeepsTheSignedResultAndWidensWithDecimals)
{
    buchung("E", "2001", QDate(2023, 4, 10), "39,00");
    auto p = page();
    // This is the one calculation counted below; the click on the decimals must add none.
    choose(p->CB_ZEITRAUM, QStringLiteral("Monate"));
    const QStringList rows = gridRows(p->BB_DATEN);
    ASSERT_FALSE(rows.isEmpty());
    // The average divides by the three complete months up to the last booking.
    EXPECT_EQ(rows.at(rows.size() - 2), "GEWINN / VERLUST|0|0|-119|39|0|0|0|0|0|0|0|0|-80|-27");
    // 100 / 3 = 33.33 is shown as 33, and -80 / 3 in the row above as -27.
    EXPECT_EQ(rows.first(), "Material|0|0|100|0|0|0|0|0|0|0|0|0|100|33");

    p->CHB_NACHKOMMA->click();
    EXPECT_EQ(p->berechnet, 1);
    const QList<BARRAYCOLUMN> monat = gridColumns(p->BB_DATEN);
    // Cell 0 is the name, 1 to 12 are the months, 13 is the sum and 14 the average; with decimals
    // the sum is one wider than the months.
    ASSERT_EQ(monat.size(), 15);
    EXPECT_EQ((QList<int>{monat[1].width, monat[12].width, monat[13].width, monat[14].width}),
              (QList<int>{12, 12, 13, 12}));
    EXPECT_TRUE(gridRows(p->BB_DATEN).contains(
        "GEWINN / VERLUST|0,00|0,00|-119,00|39,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|-80,00|-26,67"));

    // The decimals stay on across the change of period, and the one-year columns keep their width
    // of 15.
    choose(p->CB_ZEITRAUM, QStringLiteral("für das Jahr"));
    QList<int> breiten;
    for (const BARRAYCOLUMN& c : gridColumns(p->BB_DATEN))
        breiten << c.width;
    EXPECT_EQ(breiten, (QList<int>{8, 32, 15, 15}));
    EXPECT_TRUE(gridRows(p->BB_DATEN).contains(".|VERLUST||80,00"));
}

TEST_F(StatementPageTest, TwentyYearsEndWithSumAndAverage)
{
    // 24 years are on offer, but the grid holds the last twenty, 2004 to 2023: name, twenty years,
    // sum and average make 23 columns.
    window->NJA = 2000;
    window->NJE = 2023;
    auto p = page();
    choose(p->CB_ZEITRAUM, QStringLiteral("Jahre"));
    EXPECT_TRUE(p->CB_JAHR->isHidden());
    EXPECT_FALSE(p->CB_ABJAHR->isHidden() || p->CB_BISJAHR->isHidden());
    const QList<BARRAYCOLUMN> c = gridColumns(p->BB_DATEN);
    ASSERT_EQ(c.size(), 23);
    EXPECT_EQ(c[1].name, "2004");
    EXPECT_EQ(c[20].name, "2023");
    EXPECT_EQ(c[21].name, "Summe");
    EXPECT_EQ(c[22].name, "Mittel");
    // Nineteen zeros for 2004 to 2022, then 2023, the sum and the average: 100 / 12 = 8.33, shown
    // as 8.
    const QStringList material = QStringList{"Material"} + QStringList(19, "0") + QStringList{"100", "100", "8"};
    EXPECT_EQ(gridRows(p->BB_DATEN).first(), material.join(QLatin1Char('|')));
}

TEST_F(StatementPageTest, ListTypeSwitchesPeriodsAndOptions)
{
    auto p = page();
    // Starts from a period that the depreciation list lacks, so the switch has to fall back to the
    // single year.
    choose(p->CB_ZEITRAUM, QStringLiteral("Jahre"));
    choose(p->CB_LISTENART, QStringLiteral("Abschreibung"));
    EXPECT_EQ(items(p->CB_ZEITRAUM), QStringList{"für das Jahr"});
    EXPECT_FALSE(p->CB_JAHR->isHidden() || p->FT_JAHR->isHidden());
    EXPECT_TRUE(p->CB_ABJAHR->isHidden() && p->CB_BISJAHR->isHidden());
    EXPECT_FALSE(p->RB_HG->isHidden() || p->RB_UG->isHidden());
    EXPECT_EQ(gridColumns(p->BB_DATEN).value(6).name, "Jahr2023");

    choose(p->CB_LISTENART, QStringLiteral("EÜ-Rechnung"));
    EXPECT_EQ(items(p->CB_ZEITRAUM), (QStringList{"für das Jahr", "Monate", "Jahre"}));
    // The earlier choice of Jahre isn't restored; the statement returns to its first period.
    EXPECT_EQ(p->zeitraum(), "JB");
    EXPECT_TRUE(p->RB_HG->isHidden() && p->RB_UG->isHidden());
    // One calculation for Jahre and one for each of the two changes of list type; the page's first
    // one isn't counted.
    EXPECT_EQ(p->berechnet, 3);
}

TEST_F(StatementPageTest, OnlyAChangedYearRecomputes)
{
    auto p = page();
    // Brings up the two range boxes. CB_JAHR is hidden now, yet a change of it must still
    // recalculate.
    choose(p->CB_ZEITRAUM, QStringLiteral("Jahre"));
    struct Fall {
        CMBSTANDARD* box;
        const char* anderes;
    } const faelle[] = {{p->CB_JAHR, "2022"}, {p->CB_ABJAHR, "2022"}, {p->CB_BISJAHR, "2022"}};
    // CB_ABJAHR moves to 2022 before CB_BISJAHR does, so the range doesn't run backwards in
    // between.
    for (const Fall& f : faelle) {
        p->berechnet = 0;
        // Choosing the entry already shown must not count as a change.
        choose(f.box, f.box->currentText());
        EXPECT_EQ(p->berechnet, 0) << f.box->objectName().toStdString();
        choose(f.box, QString::fromLatin1(f.anderes));
        EXPECT_EQ(p->berechnet, 1) << f.box->objectName().toStdString();
    }
    // The display options refill from the tables already computed.
    choose(p->CB_LISTENART, QStringLiteral("Inventarliste"));
    p->berechnet = 0;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{p->RB_UG, p->RB_HG, p->CHB_NACHKOMMA})
        b->click();
    EXPECT_EQ(p->berechnet, 0);
    EXPECT_EQ(gridColumns(p->BB_DATEN).value(4).width, 13);
}

TEST_F(StatementPageTest, PrintsTheGridAsShownAndProposesTheExportName)
{
    auto p = page();
    struct Fall {
        const char* liste;
        const char* zeitraum;
        bool quer;
        const char* untertitel;
    } const faelle[] = {
        {"EÜ-Rechnung", "für das Jahr", false, "Firmenkonten für das Jahr 2023"},
        {"EÜ-Rechnung", "Monate", true, "Firmenkonten Monate 2023"},
        {"EÜ-Rechnung", "Jahre", true, "Firmenkonten Jahre 2021 bis 2023"},
        {"Abschreibung", "für das Jahr", false, "Firmenkonten für das Jahr 2023"},
        {"Inventarliste", "für das Jahr", false, "Firmenkonten für das Jahr 2023"},
    };
    // The list type comes first, because it decides which periods can be chosen.
    for (const Fall& f : faelle) {
        choose(p->CB_LISTENART, QString::fromUtf8(f.liste));
        choose(p->CB_ZEITRAUM, QString::fromUtf8(f.zeitraum));
        // Reset after the choices, which can calculate themselves, so that the count covers
        // printing alone.
        p->berechnet = 0;
        printed.clear();
        // Printing must use the grid as it stands: one job and no new calculation.
        p->FILEREPORT(true);
        ASSERT_EQ(printed.size(), 1) << f.zeitraum;
        EXPECT_EQ(printed[0].landscape, f.quer) << f.liste << " " << f.zeitraum;
        EXPECT_TRUE(printed[0].texts.contains("Velkaro " + QString::fromUtf8(f.liste))) << printed[0].texts.join(" / ").toStdString();
        EXPECT_TRUE(printed[0].texts.contains(QString::fromUtf8(f.untertitel))) << printed[0].texts.join(" / ").toStdString();
        EXPECT_EQ(p->berechnet, 0);
    }

    // The loop ends on Inventarliste, so the file name joins that list with the new account kind.
    choose(p->CB_KONTOHG, QStringLiteral("Haushaltskonten"));
    // The qualified name reaches the button of the base class, whatever a derived class declares
    // under the same name.
    p->TAB_ANALYSE_FRM::PB_EXPORT->click();
    EXPECT_EQ(dialogs.proposed, QStringList{gcExportPfad + "Inventarliste Haushaltskonten.dbf"});
}

TEST_F(StatementPageTest, Screenshot)
{
    // Runs on request: without the variable the test is skipped, and with it the checks go no
    // further than the pictures being saved.
    const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELKARO_SCREENSHOT to a folder to get the pictures";
    buchung("E", "2001", QDate(2023, 4, 10), "595,00", {{"STKZ", "101"}});
    auto p = page();
    p->resize(1000, 520);
    p->show();
    // Lets pending layout and paint events run before the page is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("euerechnung-jahr.png")));
    choose(p->CB_ZEITRAUM, QStringLiteral("Monate"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("euerechnung-monate.png")));
    // Comes before both reports, first the months and then the single year.
    printToPdf(folder, QStringLiteral("euerechnung-"));
    p->FILEREPORT(false);
    choose(p->CB_ZEITRAUM, QStringLiteral("für das Jahr"));
    p->FILEREPORT(false);
}

} // namespace
