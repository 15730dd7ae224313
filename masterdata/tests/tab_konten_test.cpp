// The category-account and tax-account pages.
#include "seitenfixture.h"

#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/tab_konten.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Fills category and tax accounts of several kinds, so that a page which mixes up kinds or groups
// lists a wrong name. The record numbers kept at the end let a test move a grid's server straight
// to one row.
class KontenSeiteTest : public SeitenTest {
protected:
    void SetUp() override
    {
        SeitenTest::SetUp();
        add(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Haushalt"}});
        // A group of another kind. The page opens on kind A and must list neither this group nor
        // its Girokonto.
        add(*goHGDB, {{"BA", "U"}, {"HG", "A1"}, {"Benennung", "zum Finanzkonto"}});
        firma = add(*goHGDB, {{"BA", "A"}, {"HG", "02"}, {"KA", "F"}, {"Benennung", "Firmenwagen"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}});
        drogerie = add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Drogerie"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "02"}, {"UG", "01"}, {"Benennung", "Benzin"}});
        add(*goUGDB, {{"BA", "U"}, {"HG", "A1"}, {"UG", "01"}, {"Benennung", "Girokonto"}});
        vorsteuer = add(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}, {"Benennung", "Vorsteuer"}});
        werbung = add(*goSteuerHGDB, {{"BA", "A"}, {"HG", "2"}, {"KA", "E"}, {"Benennung", "Werbungskosten"}});
        add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Regelsatz"}, {"StSatz", 19.0}});
        add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "02"}, {"Benennung", "Ermäßigt"}, {"StSatz", 7.0}});
        add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "2"}, {"UG", "01"}, {"Benennung", "Fahrten"}});
    }
    // Runs the menu command and looks up the page in the window it yields; without a window the
    // result is null, which the tests assert on. Each call puts the newest window into w, so a
    // later w->FILEREPORT goes to the page opened last.
    template <class Page>
    Page* open(const char* op, const char* sym)
    {
        w = command(op);
        return w ? page<Page>(w, sym) : nullptr;
    }
    // Selects a value as a user would. Qt emits activated only for a user's choice, not for an
    // index set by the program, so the signal is sent by hand. A failed ASSERT leaves only this
    // helper, not the test that called it.
    static void choose(QComboBox* box, const char* value)
    {
        ASSERT_TRUE(form::selectValue(box, QString::fromLatin1(value)));
        emit box->activated(box->currentIndex());
    }
    // Stands for a click on a column caption. Columns are found by field name without regard to
    // case; GETCOLUMN counts from 1 but header sections from 0, hence i + 1 beside i. An unknown
    // name emits nothing.
    static void click(STDBBROWSER* g, const char* col)
    {
        for (int i = 0; i < g->COLUMNCOUNT(); ++i)
            if (g->GETCOLUMN(i + 1)->NAME().compare(QString::fromLatin1(col), Qt::CaseInsensitive) == 0)
                emit g->horizontalHeader()->sectionClicked(i);
    }

    // A QPointer turns null by itself when the window is destroyed, so a closed window leaves no
    // dangling pointer here.
    QPointer<TABDW_STAMMDAT> w;
    std::uint32_t firma = 0, drogerie = 0, vorsteuer = 0, werbung = 0;
};

TEST_F(KontenSeiteTest, CategoryPageListsOneKindAndKeepsTheFieldsOfAnEmptyKind)
{
    auto* p = open<TAB_SACHKONTO>("OPENSTAMMDATSK", "TAB_SACHKONTO");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->GETCAPTION(), "Stammdaten Sachkonten");
    EXPECT_EQ(p->CB_BA->currentText(), "Ausgaben");
    EXPECT_EQ(p->RB_ART1->text(), "Haushalt");
    EXPECT_EQ(column(p->BB_KONTOHG, 3), QStringList({"Haushalt", "Firmenwagen"}));
    // The first group was reported: its fields and its sub-accounts.
    EXPECT_EQ(p->SE_BENENNUNGHG->text(), "Haushalt");
    EXPECT_EQ(p->GB_UG->title(), "Untergruppe für: Haushalt");
    EXPECT_EQ(column(p->BB_KONTOUG, 4), QStringList({"Lebensmittel", "Drogerie"}));
    // The number is group and sub-account joined: group 01 and sub-account 01 give 0101.
    EXPECT_EQ(p->FT_UGNR->text(), "0101");
    EXPECT_TRUE(p->RB_ART1->isChecked());
    EXPECT_FALSE(p->SE_STSATZ->isVisible());

    // Only the server is moved; the radio buttons and the sub-account list have to follow the new
    // record by themselves.
    p->BB_KONTOHG->SERVER()->GOTO(firma);
    EXPECT_TRUE(p->RB_ART2->isChecked());
    EXPECT_EQ(p->RB_ART2->text(), "Firma");
    EXPECT_EQ(column(p->BB_KONTOUG, 4), QStringList({"Benzin"}));
    shot("sachkonten");

    // There is no group of kind E yet. The group list becomes empty, but the name, the title and
    // the sub-accounts stay on Firmenwagen, the last group shown.
    choose(p->CB_BA, "E");
    EXPECT_EQ(p->BB_KONTOHG->ROWCOUNT(), 0);
    EXPECT_EQ(p->SE_BENENNUNGHG->text(), "Firmenwagen");
    EXPECT_EQ(p->GB_UG->title(), "Untergruppe für: Firmenwagen");
    EXPECT_EQ(column(p->BB_KONTOUG, 4), QStringList({"Benzin"}));

    // The first income group, made on the page, is listed alone.
    p->SE_BENENNUNGHG->setText("Gehalt");
    dialogs.answers = {true};
    p->control<QPushButton>("PB_NEUHG")->click();
    EXPECT_EQ(column(p->BB_KONTOHG, 3), QStringList({"Gehalt"}));
    EXPECT_EQ(column(p->BB_KONTOHG, 1), QStringList({"E"}));
    // The test adds no sub-account for Gehalt, so "Sonstiges" was created together with the group.
    // Benzin must be gone, although it was still listed just before the button was pressed.
    EXPECT_EQ(column(p->BB_KONTOUG, 4), QStringList({"Sonstiges"}));
    choose(p->CB_BA, "A");
    EXPECT_EQ(column(p->BB_KONTOHG, 3), QStringList({"Haushalt", "Firmenwagen"}));
}

TEST_F(KontenSeiteTest, TaxPageShowsTheRateOnlyForVat)
{
    auto* p = open<TAB_STEUERKONTO>("OPENSTAMMDATSTK", "TAB_STEUERKONTO");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->GETCAPTION(), "Stammdaten Steuerkonten");
    EXPECT_FALSE(p->control<QWidget>("PB_KOPIEHG")->isVisible());
    EXPECT_EQ(p->BB_KONTOUG->GETCOLUMN("KTO"), nullptr); // no such field, no column
    ASSERT_NE(p->BB_KONTOUG->GETCOLUMN("StSatz"), nullptr);

    // Vorsteuer has kind M, the one that carries a rate. The edit shows the 19 of its first
    // sub-account, with a decimal comma, and can be changed.
    p->BB_KONTOHG->SERVER()->GOTO(vorsteuer);
    EXPECT_TRUE(p->RB_ART2->isChecked());
    // The casts give the list one element type; from a mix of label and edit pointers the compiler
    // could not deduce it.
    for (QWidget* c : {static_cast<QWidget*>(p->FT_STEUERSATZ), static_cast<QWidget*>(p->SE_STSATZ),
                       static_cast<QWidget*>(p->FT_ME), static_cast<QWidget*>(p->FT_HINWEIS)})
        EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
    EXPECT_FALSE(p->SE_STSATZ->isReadOnly());
    EXPECT_EQ(p->SE_STSATZ->text(), "19,00");
    shot("steuerkonten");

    p->BB_KONTOHG->SERVER()->GOTO(werbung);
    EXPECT_TRUE(p->RB_ART1->isChecked());
    EXPECT_FALSE(p->SE_STSATZ->isVisible());
    EXPECT_FALSE(p->FT_HINWEIS->isVisible());
    EXPECT_TRUE(p->SE_STSATZ->isReadOnly());

    // Choosing the kind by hand on Werbungskosten, a record of kind E, shows the rate fields but
    // does not unlock the edit. Showing and unlocking are therefore separate states, and both are
    // checked after each click.
    p->RB_ART2->click();
    EXPECT_TRUE(p->SE_STSATZ->isVisible());
    EXPECT_TRUE(p->FT_ME->isVisible());
    EXPECT_TRUE(p->SE_STSATZ->isReadOnly());
    p->RB_ART1->click();
    EXPECT_FALSE(p->SE_STSATZ->isVisible());
    EXPECT_TRUE(p->SE_STSATZ->isReadOnly());
}

TEST_F(KontenSeiteTest, CaptionClicksSortAndRefuseTheKindColumns)
{
    auto* p = open<TAB_SACHKONTO>("OPENSTAMMDATSK", "TAB_SACHKONTO");
    ASSERT_NE(p, nullptr);
    // The list starts in ascending HG order, so the first click on that caption already reverses
    // it to 02, 01, and the second restores 01, 02.
    click(p->BB_KONTOHG, "HG");
    EXPECT_EQ(column(p->BB_KONTOHG, 2), QStringList({"02", "01"}));
    click(p->BB_KONTOHG, "HG");
    EXPECT_EQ(column(p->BB_KONTOHG, 2), QStringList({"01", "02"}));
    click(p->BB_KONTOHG, "KA");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Nach diesem Feld kann nicht sortiert werden!");
    EXPECT_EQ(column(p->BB_KONTOHG, 2), QStringList({"01", "02"}));

    // Drogerie stands second by number but first by name. After sorting, the server must still be
    // on the same record, so the number shown stays 0102 although its row has changed.
    p->BB_KONTOUG->SERVER()->GOTO(drogerie);
    click(p->BB_KONTOUG, "Benennung");
    EXPECT_EQ(column(p->BB_KONTOUG, 4), QStringList({"Drogerie", "Lebensmittel"}));
    EXPECT_EQ(p->BB_KONTOUG->SERVER()->RECNO(), drogerie);
    EXPECT_EQ(p->FT_UGNR->text(), "0102");

    auto* t = open<TAB_STEUERKONTO>("OPENSTAMMDATSTK", "TAB_STEUERKONTO");
    ASSERT_NE(t, nullptr);
    // Drops the message from the KA click above, so that the count below covers the rate column
    // alone.
    dialogs.clear();
    click(t->BB_KONTOUG, "StSatz");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Nach diesem Feld kann nicht sortiert werden!");
    EXPECT_EQ(t->symSortUG(), "UG");
}

TEST_F(KontenSeiteTest, PrintingHandsThePlanOfTheChosenKind)
{
    // This income group has the same number 01 as Haushalt, and its sub-account the same 01 as
    // Lebensmittel. Only the kind tells them apart, which is why Lebensmittel in the printout
    // would mean that the filter by kind failed. The full number E0101 is kind, group and
    // sub-account joined.
    add(*goHGDB, {{"BA", "E"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Gehalt"}});
    add(*goUGDB, {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lohn"}});
    auto* p = open<TAB_SACHKONTO>("OPENSTAMMDATSK", "TAB_SACHKONTO");
    ASSERT_NE(p, nullptr);
    choose(p->CB_BA, "E");
    w->FILEREPORT(true);
    ASSERT_EQ(gedruckt.reports, 1);
    QStringList t = gedruckt.texts();
    EXPECT_TRUE(t.contains("Sachkonten Einnahmen"));
    for (const char* h : {"Hauptgruppe", "Kontenart", "Untergruppe", "Konto", "Gehalt", "Lohn", "E0101"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(h))) << h;
    EXPECT_FALSE(t.contains("Lebensmittel")); // no expense category
    EXPECT_FALSE(gedruckt.landscape);

    auto* s = open<TAB_STEUERKONTO>("OPENSTAMMDATSTK", "TAB_STEUERKONTO");
    ASSERT_NE(s, nullptr);
    // Empties the print record, so that the count of 1 and the texts below belong to the tax
    // report and not to the one before.
    gedruckt = {};
    w->FILEREPORT(false);
    ASSERT_EQ(gedruckt.reports, 1);
    t = gedruckt.texts();
    EXPECT_TRUE(t.contains("Steuerkonten Ausgaben"));
    EXPECT_TRUE(t.contains("Steuersatz"));
    // Either decimal separator is accepted, since the test is about the rate being printed and not
    // about its format.
    EXPECT_TRUE(t.contains("19.00") || t.contains("19,00"));
}

TEST_F(KontenSeiteTest, ZoomAppliesTheWindowFontToControlsAndGrids)
{
    glFontAnpass = true;
    auto* p = open<TAB_SACHKONTO>("OPENSTAMMDATSK", "TAB_SACHKONTO");
    ASSERT_NE(p, nullptr);
    const QFont before = p->SE_BENENNUNGUG->font();
    // Taken before the first resize, as the base for both the unchanged width and the one scaled
    // by 11/8.
    const double width = p->BB_KONTOUG->GETCOLUMN("Benennung")->WIDTH();
    // A size that still zooms to 8 changes nothing.
    w->frame()->resize(w->designSize().width() + 10, w->designSize().height());
    EXPECT_EQ(w->NEFONT, 8);
    EXPECT_EQ(p->SE_BENENNUNGUG->font(), before);
    EXPECT_EQ(p->BB_KONTOUG->GETCOLUMN("Benennung")->WIDTH(), width);

    // The division drops the fraction, so one pixel is added to reach the full ratio. A design
    // width of 801 would give 1101 where 1101.375 is needed; with the extra pixel it is 1102.
    w->frame()->resize(w->designSize().width() * 11 / 8 + 1, w->designSize().height());
    EXPECT_EQ(w->NEFONT, 11);
    for (const char* n : {"SE_BENENNUNGUG", "CB_BA", "FT_HINWEIS", "PB_KOPIEHG"}) {
        EXPECT_EQ(ctl(p, n)->font().family(), "Microsoft Sans Serif") << n;
        EXPECT_EQ(ctl(p, n)->font().pointSize(), 11) << n;
    }
    EXPECT_TRUE(p->GB_UG->font().bold());
    // The column grows from the width measured at size 8, and the small tolerance covers rounding
    // in floating-point arithmetic.
    EXPECT_NEAR(p->BB_KONTOUG->GETCOLUMN("Benennung")->WIDTH(), width * 11 / 8, 0.01);
    EXPECT_EQ(p->BB_KONTOUG->font().pointSize(), 11);
    shot("sachkonten-zoom");
}

} // namespace
