// Each search page printed to PDF with the longest values its columns hold,
// read back as text: every value and caption stands whole on paper.
#include "search/tests/searchfixture.h"

#include "framework/slestandard.h"
#include "reports/tests/listreport_support.h"
#include "search/tab_recherche_text.h"

using namespace listreport;

namespace {

// Prepares a single booking that appears on each of the search pages, with names and amounts that
// fill their columns.
class SearchPdfTest : public PdfReportFixture<SearchWindowTest> {
protected:
    void SetUp() override
    {
        PdfReportFixture<SearchWindowTest>::SetUp();
        // A skip in the base class only returns from that SetUp, so it has to be checked here
        // before anything is added.
        if (IsSkipped())
            return;
        // Every name at its field's full width.
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Girokonten und Kasse"}});
        addRow(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Girokonto Volksbank Nord"}, {"WE", "EUR"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"Benennung", "Wohnungsmiete Haupts"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Nebenkostenabrechnun"}});
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}, {"Benennung", "Vorsteuer aus Rechnungen"}});
        addRow(*goSteuerUGDB,
               {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Vorsteuer neunzehn Proz."}});
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "004"}, {"Benennung", "Stadtwerke Musterstd"}});
        // Its fields tie the booking to the names above: account 101 is group 1 with subgroup 01,
        // HG and UG point to 01 and 02, STKZ 101 is tax group 1 with subgroup 01, and EAK is payee
        // 004.
        booking("101", QDate(2024, 3, 28), "-99999999,99",
                {{"HG", "01"},
                 {"UG", "02"},
                 {"Saldo", 999999999.99},
                 {"Bemerkung", "Wartungsvertrag Gastherm"},
                 {"Beleg", "KB230030"},
                 {"STKZ", "101"},
                 {"EAK", "004"},
                 {"EAName", "Stadtwerke Musterstd"}});
    }
};

} // namespace

TEST_F(SearchPdfTest, EveryPagePrintsItsValuesWhole)
{
    // Values and captions that every page prints; the last entry is the date of printing.
    const QStringList common{"28.03.2024", "KB230030", "-99999999,99", "EUR", "Wartungsvertrag Gastherm",
                             "Datum",      "Beleg",    "Betrag",       "WE",  "Bemerkung", "Datum: 15.06.2024"};
    struct Case {
        const char* page;
        // Opens the page and makes its choices. It is called inside the loop, so each page is set
        // up just before it is printed.
        std::function<TAB_RECHERCHE*()> open;
        QString criteria;
        QStringList more;
    };
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    TABDW_RECHERCHE* w = command("OPENRECHERCHE");
    ASSERT_TRUE(w);
    const Case cases[] = {
        {"TAB_RECHERCHE_FINKONTO",
         [&] {
             // The arguments are kind, group, subgroup, start and end. The subgroup is left empty,
             // so the heading names the group only.
             command("SELECTRECHERCHEFK", {"A", "1", "", from, to});
             return page(w, "TAB_RECHERCHE_FINKONTO");
         },
         "Finanzkonto: Girokonten und Kasse, Ausgaben vom: 01.01.2024 bis: 31.12.2024",
         {"999999999,99", "Saldo", "Girokonto Volksbank Nord", "Wohnungsmiete Haupts", "Nebenkostenabrechnun"}},
        {"TAB_RECHERCHE_SACHKONTO",
         [&] {
             command("SELECTRECHERCHESK", {"A", "01", "", from, to});
             return page(w, "TAB_RECHERCHE_SACHKONTO");
         },
         "Sachkonto: Wohnungsmiete Haupts, Ausgaben vom: 01.01.2024 bis: 31.12.2024",
         {"Girokonto Volksbank Nord", "Nebenkostenabrechnun"}},
        {"TAB_RECHERCHE_STEUERKONTO",
         [&] {
             // This command takes a year instead of two dates. The expected range starts on 1
             // January and ends on 15.06.2024, the date of printing, not at the end of the year.
             command("SELECTRECHERCHESTK", {"A", "1", "01", "2024"});
             return page(w, "TAB_RECHERCHE_STEUERKONTO");
         },
         // Long enough to push the date of printing to the line below.
         "Steuerkonto: Vorsteuer aus Rechnungen / Vorsteuer neunzehn Proz., Ausgaben vom: 01.01.2024 bis: 15.06.2024",
         {}},
        {"TAB_RECHERCHE_EMPABS",
         [&] {
             command("OPENRECHERCHEEMP");
             auto* p = page(w, "TAB_RECHERCHE_EMPABS");
             // No dates are passed here; the expected range starts at the date of the only
             // booking, 28.03.2024.
             choose(p, "CB_HGRUPPE", "004");
             return p;
         },
         "Empfänger: Stadtwerke Musterstd, Ausgaben vom: 28.03.2024 bis: 15.06.2024",
         {"Stadtwerke Musterstd"}},
        {"TAB_RECHERCHE_BEMERKUNG",
         [&] {
             command("OPENRECHERCHEBEM");
             auto* p = page<TAB_RECHERCHE_BEMERKUNG>(w, "TAB_RECHERCHE_BEMERKUNG");
             // The search reads the text field, so the text has to be there before PB_FIND is
             // called. The heading then shows the text instead of a chosen entry.
             ctl<SLESTANDARD>(p, "SE_TEXTSUCHE")->setText("Wartung");
             p->PB_FIND();
             return p;
         },
         "Bemerkung: Wartung, Ausgaben vom: 28.03.2024 bis: 15.06.2024",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Without this, the PDF of the previous page could be read in place of one that failed to
        // print.
        QFile::remove(file);
        TAB_RECHERCHE* p = c.open();
        ASSERT_TRUE(p);
        ASSERT_GE(p->server()->LASTREC(), 1u);
        p->FILEREPORT(false);
        // A page has to show the common values, its own extra columns and its line of criteria.
        expectWhole(printed(QString::fromLatin1(c.page)), common + c.more + QStringList{c.criteria});
    }
}
