#include "stammfixture.h"

#include "masterdata/druck.h"
#include "masterdata/finanzkonto.h"
#include "masterdata/konten.h"
#include "reports/rptarraydaten.h"

#include "../../reports/tests/listreport_support.h"

using namespace listreport;

namespace {

class DruckTest : public ListReportFixture<StammTest> {
protected:
    void SetUp() override
    {
        ListReportFixture<StammTest>::SetUp();
        add(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Zahlungsmittel"}});
        add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Girokonto"}, {"BLZ", "10020030"},
                         {"KontoNr", "4711"}, {"WE", "EUR"}, {"Abgleich", QDate(2024, 6, 30)}});
        add(*goFinUGDB, {{"HG", "1"}, {"UG", "02"}, {"Benennung", "Bargeld"}, {"WE", "EUR"}});
    }
};

TEST_F(DruckTest, FinanceAccountPlanGoesToTheChartOfAccounts)
{
    // The report owns its device: read the pages while it lives.
    const KontenplanDruck d = FinanzkontoService::FILEREPORT("HG", "UG");
    RPTKONTENPLAN report(nullptr, true, kontenplanSpalten(d), d.rows, d.title, d.landscape);
    report.run();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->pages.size(), 1);
    const Page& page = device->pages[0];
    for (const char* t : {"Finanzkonten", "Hauptgruppe", "Gesperrt", "Zahlungsmittel", "Girokonto", "101", "10020030",
                          "30.06.2024", "Bargeld"})
        EXPECT_TRUE(page.hasText(QString::fromUtf8(t))) << t;
    EXPECT_EQ(textsMatching(page, "^Zahlungsmittel$").size(), 1);
}

TEST_F(DruckTest, PayeeListAsPdf)
{
    add(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}, {"Benennung", "Vorsteuer"}});
    add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Regelsatz"}, {"StSatz", 19.0}});
    add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "02"}, {"Benennung", "Ermäßigt"}, {"StSatz", 7.0}});
    const QString file = path("steuer.pdf");
    usePdf(file);
    druckeKontenplan(nullptr, false, SteuerkontoService::FILEREPORT("A", "HG", "UG"));
    EXPECT_EQ(pdfPages(file, "steuer"), 1);

    add(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Bäckerei Korn"}});
    EmpfangService svc;
    svc.FILL_BBDATEN();
    const QString file2 = path("empf.pdf");
    usePdf(file2);
    druckeArray(nullptr, false, svc.FILEREPORT());
    EXPECT_EQ(pdfPages(file2, "empf"), 1);
}

} // namespace
