// The vehicles page.
#include "seitenfixture.h"

#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/tab_kfzdaten.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {

// Puts two vehicles with the same group and sub-accounts into the tables: one without a sale date,
// whose value the page has to estimate, and one sold, whose price is stored. Tests open the page
// first and then select a vehicle with pick.
class KfzSeiteTest : public SeitenTest {
protected:
    void SetUp() override
    {
        SeitenTest::SetUp();
        // Today is fixed because the page shows it as the sale date of a vehicle that has none.
        // For the Kombi the span from its registration is then exactly four years, 15 June 2020 to
        // 15 June 2024.
        clock.setToday(QDate(2024, 6, 15));
        add(*goHGDB, {{"BA", "A"}, {"HG", "03"}, {"KA", "H"}, {"Benennung", "Auto"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Benennung", "Tanken"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "02"}, {"Benennung", "Kauf"}});
        kombi = add(*goKfzDB, {{"Benennung", "Kombi"}, {"HG", "03"}, {"UG", "01"}, {"UG2", "02"},
                               {"KFZ_NR", "HH-AB 12"}, {"NeuWert", 20000.0}, {"ZulDatum", QDate(2020, 6, 15)},
                               {"KmEnde", 48000.0}});
        alt = add(*goKfzDB, {{"Benennung", "Altwagen"}, {"HG", "03"}, {"UG", "01"}, {"UG2", "02"},
                             {"NeuWert", 9000.0}, {"ZulDatum", QDate(2010, 1, 1)}, {"VerkDatum", QDate(2019, 5, 1)},
                             {"RestWert", 1500.0}, {"KmEnde", 160000.0}});
    }
    TAB_KFZDATEN* open() { return SeitenTest::open<TAB_KFZDATEN>("OPENSTAMMDATKFZ", "TAB_KFZDATEN"); }
    // Searches the page's rows for the record number in element 8 and moves the grid's server
    // there. The server counts from 1, so the row at index 0 needs GOTO(1). If no row matches, the
    // grid stays where it is.
    static void pick(TAB_KFZDATEN* p, std::uint32_t rec)
    {
        const auto& rows = p->service().aDaten;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].value(8).toUInt() == rec)
                p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(i + 1));
    }

    std::uint32_t kombi = 0, alt = 0;
};

TEST_F(KfzSeiteTest, UnsoldVehicleShowsItsCurrentValueAndTheSoldSwitch)
{
    gcBasisWE = "CHF";
    TAB_KFZDATEN* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->GETCAPTION(), "Stammdaten KFZ Daten");
    for (QLabel* l : {p->FT_WE1, p->FT_WE2, p->FT_WE3})
        EXPECT_EQ(l->text(), "CHF");
    EXPECT_EQ(p->BB_DATEN->COLUMNCOUNT(), 8);

    // Selecting the other vehicle first makes the next pick a real change of row, whichever row
    // the page opened on.
    pick(p, alt);
    pick(p, kombi);
    EXPECT_EQ(p->SE_BENENNUNG->text().trimmed(), "Kombi");
    EXPECT_EQ(p->CB_UG->currentText(), "Tanken");
    EXPECT_EQ(p->CB_ANSCHAFFUNG->currentText(), "Kauf");
    EXPECT_FALSE(p->CHB_VERKAUF->isChecked());
    EXPECT_EQ(p->FT_RESTWERT->text(), "Zeitwert");
    EXPECT_EQ(p->DP_VERKDATUM->date(), QDate(2024, 6, 15));
    // The expected value comes from the service, fed with the Kombi's price, dates and mileage, so
    // this checks what the page passes on and not the formula itself.
    const Zeitwert z = KfzService::zeitwert(20000, QDate(2020, 6, 15), QDate(2024, 6, 15), 48000);
    EXPECT_EQ(p->SE_RESTWERT->text(), z.restWert);
    EXPECT_EQ(p->SE_KMENDE->text(), "48000");
    shot("kfz");

    p->CHB_VERKAUF->click();
    EXPECT_EQ(p->FT_RESTWERT->text(), "Verkaufspreis");
    // This price is typed while the switch says sold; switching back has to replace it with the
    // estimate.
    p->SE_RESTWERT->setText("1");
    p->CHB_VERKAUF->click();
    EXPECT_EQ(p->FT_RESTWERT->text(), "Zeitwert");
    EXPECT_EQ(p->SE_RESTWERT->text(), z.restWert);

    // A new price recomputes when its field is left.
    p->SE_NEUWERT->setText("10000");
    // setText does not move the focus, so the handler is called by hand to stand for leaving the
    // field.
    p->EDITFOCUSCHANGE(p->SE_NEUWERT);
    EXPECT_EQ(p->SE_RESTWERT->text(),
              KfzService::zeitwert(10000, QDate(2020, 6, 15), QDate(2024, 6, 15), 48000).restWert);

    pick(p, alt);
    EXPECT_TRUE(p->CHB_VERKAUF->isChecked());
    EXPECT_EQ(p->FT_RESTWERT->text(), "Verkaufspreis");
    EXPECT_EQ(p->SE_RESTWERT->text(), "1500,00");
    EXPECT_EQ(p->DP_VERKDATUM->date(), QDate(2019, 5, 1));
}

TEST_F(KfzSeiteTest, RegistrationAfterTheSaleIsPutTheDayBefore)
{
    TAB_KFZDATEN* p = open();
    ASSERT_NE(p, nullptr);
    pick(p, kombi);
    dialogs.clear();
    // The sale date shown is today, 15 June, so 1 August is too late and the registration falls
    // back to 14 June with one message.
    p->DP_ZULDATUM->setDate(QDate(2024, 8, 1)); // after the estimate date
    EXPECT_EQ(p->DP_ZULDATUM->date(), QDate(2024, 6, 14));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[0].text,
              "Fehlerhafte Eingabe, das Datum der Zulassung muß vor dem Verafsdatum liegen!");
    // The same rule from the other side: 1 January lies before the corrected registration of 14
    // June, so the sale date becomes the day after it, 15 June.
    p->DP_VERKDATUM->setDate(QDate(2024, 1, 1));
    EXPECT_EQ(p->DP_VERKDATUM->date(), QDate(2024, 6, 15));
}

TEST_F(KfzSeiteTest, PrintingAndNewVehicle)
{
    TAB_KFZDATEN* p = open();
    ASSERT_NE(p, nullptr);
    w->FILEREPORT(true);
    ASSERT_EQ(gedruckt.reports, 1);
    QStringList t;
    for (const QString& s : gedruckt.texts())
        t << s.trimmed();
    for (const char* s : {"KFZ-Daten", "Hauptgruppe_KFZ", "UG_Anschaffung", "Kombi", "Altwagen",
                          "15.06.2020"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(gedruckt.landscape);

    // A new vehicle on the group of another gets a copy and is selected.
    pick(p, kombi);
    p->SE_BENENNUNG->setText("Kleinwagen");
    dialogs.answers = {true};
    p->control<QPushButton>("PB_NEUKFZ")->click();
    EXPECT_EQ(p->service().aDaten.size(), 3);
    EXPECT_EQ(p->SE_BENENNUNG->text().trimmed(), "Kleinwagen");
    // The group "Auto" is copied under the new vehicle's name, while its sub-account names come
    // over unchanged.
    EXPECT_EQ(p->CB_HG->currentText(), "Kleinwagen");
    EXPECT_EQ(p->CB_UG->currentText(), "Tanken");
}

// After a delete the fields show the vehicle the list stands on, so
// "Ändern" does not write the deleted one over it.
TEST_F(KfzSeiteTest, DeletingAVehicleLoadsTheOneTheListStandsOn)
{
    TAB_KFZDATEN* p = open();
    ASSERT_NE(p, nullptr);
    pick(p, alt);
    pick(p, kombi);
    dialogs.answers = {true};
    p->control<QPushButton>("PB_DELETEKFZ")->click();
    ASSERT_EQ(p->service().aDaten.size(), 1);
    EXPECT_EQ(p->SE_BENENNUNG->text().trimmed(), "Altwagen");
    EXPECT_TRUE(p->CHB_VERKAUF->isChecked());

    dialogs.answers = {true};
    p->control<QPushButton>("PB_ANDERSKFZ")->click();
    // Reading the record back by its number shows what the change button wrote: the Altwagen must
    // still have its own name and price, not the Kombi's 20000.
    goKfzDB->GOTO(alt);
    EXPECT_EQ(goKfzDB->FIELDGET("Benennung").toString().trimmed(), "Altwagen");
    EXPECT_DOUBLE_EQ(goKfzDB->FIELDGET("NeuWert").toDouble(), 9000.0);
}

} // namespace
