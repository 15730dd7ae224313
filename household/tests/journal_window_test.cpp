// The journal page's posting and printing and the household-book window.
#include "household/tests/entryformfixture.h"

namespace {

class RecordingJournalPrinter : public JournalReportPrinter {
public:
    void RPTRECHERCHE(const JournalReportRequest& r) override { requests.append(r); }
    QList<JournalReportRequest> requests;
};

} // namespace

TEST_F(EntryFormTest, PostingAnExpenseMovesTheGridAndMarksItPosted)
{
    booking("101", today.addDays(-1), "-5,00", {{"HG", "06"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    p.CHOOSE(p.oDCCB_KONTOUG, "101");
    p.oDCSE_BETRAG->setText("(7+3)*2,5");
    p.PB_BUCHEN();
    ASSERT_EQ(goEADB->LASTREC(), 2u) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(p.gridServer()->RECNO(), 2u);
    EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Gebucht!");
    EXPECT_FALSE(p.oCCPB_BUCHEN->isEnabled());
    EXPECT_FALSE(p.oCCPB_ANDERS->isEnabled());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "25,00");
    EXPECT_EQ(betrag(2), eur("-25,00"));
    p.EDITCHANGE(p.oDCSE_MENGE);
    EXPECT_TRUE(p.oCCPB_BUCHEN->isEnabled());
    EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Buchen");
}

TEST_F(EntryFormTest, PrintingHandsTheJournalToTheReport)
{
    RecordingJournalPrinter printer;
    JournalReportPrinter::setInstance(&printer);
    TAB_BUCHUNGEN& p = open();
    p.FILEREPORT(true);
    click(p.oDCRB_UMBUCHUNG);
    click(p.oDCCHB_BUCHART);
    p.FILEREPORT(false);
    JournalReportPrinter::setInstance(nullptr);
    ASSERT_EQ(printer.requests.size(), 2);
    EXPECT_EQ(printer.requests[0].title, "Journal ");
    const JournalReportRequest& r = printer.requests[1];
    EXPECT_EQ(r.title, "Journal  (nur Umbuchungen)");
    EXPECT_FALSE(r.preview);
    EXPECT_TRUE(r.landscape);
    EXPECT_TRUE(r.fromCurrent);
    EXPECT_EQ(r.sumField, 0u);
    EXPECT_EQ(r.server, p.gridServer());
    ASSERT_EQ(r.columns.size(), 10);
    EXPECT_EQ(r.columns[6].caption, "Finanzkonto UG");
    EXPECT_EQ(r.columns[6].source, 3);
    ASSERT_EQ(r.relations.size(), 3);
    EXPECT_EQ(r.relations[2].server, goFinUGDB.get());
}

TEST_F(EntryFormTest, JournalGridColumns)
{
    booking("101", today.addDays(-1), "-250,00", {{"HG", "06"}, {"UG", "01"}, {"Saldo", -250.0}});
    booking("102", today, "0,00", {{"HG", "06"}, {"UG", "01"}, {"Saldo", 0.0}});
    TAB_BUCHUNGEN& p = open();
    EXPECT_EQ(p.oDCBB_BUCHDAT->COLUMNCOUNT(), 18);
    EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QStringLiteral("DATUM"))->CAPTION(), "Datum");
    EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QStringLiteral("BA"))->CAPTION(), "BA");
    EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QStringLiteral("ND"))->CAPTION(), "ND");
    EXPECT_EQ(p.oDCBB_BUCHDAT->cellForeground(1, 5), QColor(255, 0, 0));
    EXPECT_NE(p.oDCBB_BUCHDAT->cellForeground(2, 5), QColor(255, 0, 0));
}

TEST_F(EntryFormTest, WindowShowsPagesAndBookings)
{
    for (int i = 0; i < 9; ++i)
        booking("101", today.addDays(-i), "-1,00", {{"HG", "06"}, {"UG", "01"}});
    window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr);
    window->SHOW(QStringLiteral("TAB_AUTOBUCH"), QVariant());
    EXPECT_EQ(TABCTRL_GETCURSEL(window->TABCONTROL()), 2);
    EXPECT_EQ(window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_BUCHUNGEN")), nullptr);
    window->SHOW(QString(), QVariant(QStringLiteral("7"))); // no number: nothing beyond the tab
    EXPECT_EQ(TABCTRL_GETCURSEL(window->TABCONTROL()), 2);
    window->SHOW(QString(), QVariant(7));
    EXPECT_EQ(TABCTRL_GETCURSEL(window->TABCONTROL()), 0);
    auto* journal = dynamic_cast<TAB_BUCHUNGEN*>(window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_BUCHUNGEN")));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->gridServer()->RECNO(), 7u);
    window->SHOW(QString(), QVariant(0));
    EXPECT_EQ(journal->gridServer()->RECNO(), 7u);
    EXPECT_EQ(window->windowTitle(), "Haushaltsbuch Buchungen");
}
