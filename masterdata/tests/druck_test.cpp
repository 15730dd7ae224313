/*
 * Checks how the master data lists come out in print: account and tax plans, payees, vehicles,
 * banks, currencies and units. FILEREPORT turns table rows into a description with a title, an
 * orientation and rows, and a report prints that. Some tests run RPTKONTENPLAN themselves and
 * inspect the texts on device, some print to a PDF and read the file back, and the last one mostly
 * checks the description itself. Table rows must be added before FILEREPORT is called, and usePdf
 * must name the file before the print call.
 */
#include "stammfixture.h"

#include "masterdata/bank.h"
#include "masterdata/finanzkonto.h"
#include "masterdata/kfz.h"
#include "masterdata/konten.h"
#include "masterdata/waehrung.h"
#include "reports/listprint.h"
#include "reports/rptarraydaten.h"

#include "../../reports/tests/listreport_support.h"

using namespace listreport;

namespace {

class DruckTest : public ListReportFixture<StammTest> {
protected:
    // The base set-up runs first, since the rows go into tables reached through global pointers.
    // Account 01 has a bank code, a number and a date while 02 has none, so both filled and empty
    // cells get printed.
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
    // 101 is stored nowhere: the plan joins group 1 and account 01 into one account number. The
    // date stored as 2024-06-30 must print as 30.06.2024.
    for (const char* t : {"Finanzkonten", "Hauptgruppe", "Gesperrt", "Zahlungsmittel", "Girokonto", "101", "10020030",
                          "30.06.2024", "Bargeld"})
        EXPECT_TRUE(page.hasText(QString::fromUtf8(t))) << t;
    // Both accounts belong to this group, yet its name may print just once, on the group's first
    // row.
    EXPECT_EQ(textsMatching(page, "^Zahlungsmittel$").size(), 1);
}

TEST_F(DruckTest, TaxPlanCentresOnlyTheRateColumn)
{
    add(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}, {"Benennung", "Vorsteuer"}});
    // BA A, HG 1 and UG 01 print together as A101, and the rate 7.0 prints as 7,00. Both texts are
    // looked up below.
    add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Regelsatz"}, {"StSatz", 7.0}});
    const KontenplanDruck d = SteuerkontoService::FILEREPORT("A", "HG", "UG");
    EXPECT_EQ(d.title, "Steuerkonten Ausgaben");
    EXPECT_FALSE(d.landscape);
    RPTKONTENPLAN report(nullptr, true, kontenplanSpalten(d), d.rows, d.title, d.landscape);
    report.run();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->pages.size(), 1);
    const Page& page = device->pages[0];
    // Every heading is centred by the report itself; of the cells only the rate.
    const QList<std::pair<const char*, int>> alignments = {
        {"Vorsteuer", 0}, {"MwSt-Konto", 0}, {"Regelsatz", 0}, {"A101", 0}, {"7,00", 1}};
    for (const auto& [t, align] : alignments) {
        const Op* op = findTrimmed(page, QString::fromUtf8(t));
        // A text missing from the page ends the test here, before op is dereferenced.
        ASSERT_NE(op, nullptr) << t;
        EXPECT_EQ(op->alignment, align) << t;
    }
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
    // Has to run on the same object before FILEREPORT, which is no static call here and can draw
    // on what svc holds.
    svc.FILL_BBDATEN();
    const QString file2 = path("empf.pdf");
    usePdf(file2);
    druckeArray(nullptr, false, svc.FILEREPORT());
    EXPECT_EQ(pdfPages(file2, "empf"), 1);
}

TEST_F(DruckTest, LongNamesWidenTheirColumnsOfThePdf)
{
    // This name has 23 characters and its account number is 103, so a column too narrow for it
    // shows up in the checks below.
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "03"}, {"Benennung", "Girokonto Sparkasse Süd"}, {"WE", "EUR"}});
    const QString file = path("finanz.pdf");
    usePdf(file);
    druckeKontenplan(nullptr, false, FinanzkontoService::FILEREPORT("HG", "UG"));
    ASSERT_EQ(pdfPages(file, "finanz"), 1);
    const QString text = pdfText(file);
    // A null text means the tool is absent; an empty text from a working tool would go on and fail
    // the checks.
    if (text.isNull())
        GTEST_SKIP() << "pdftotext not installed";
    // Each row reads as separate cells: the name whole in a column widened
    // to hold it, the account number whole after a gap.
    for (const char* number : {"101", "102", "103"}) {
        // The number must stand alone between blanks or line ends. MultilineOption lets ^ and $
        // match at each line of the page, not just at the ends of the whole text.
        const QRegularExpression row(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QString::fromLatin1(number)),
                                     QRegularExpression::MultilineOption);
        EXPECT_TRUE(row.match(text).hasMatch()) << number << "\n" << text.toStdString();
    }
    // Sü1 would be the name cut by one letter and run into 103; Süd1 would be the whole name with
    // no gap before the number.
    EXPECT_FALSE(text.contains(QStringLiteral("Sü1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Süd1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Girokonto Sparkasse Süd"))) << text.toStdString();
    // The PDF names the report it holds.
    EXPECT_EQ(pdfTitle(file), QStringLiteral("Finanzkonten"));
}

TEST_F(DruckTest, ListsOfVehiclesBanksCurrenciesAndUnits)
{
    add(*goHGDB, {{"BA", "A"}, {"HG", "03"}, {"Benennung", "Auto"}});
    add(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Benennung", "Tanken"}});
    // UG2 02 has no row in goUGDB, so column 3 of the list must stay blank, while 03 and 01
    // resolve to Auto and Tanken.
    add(*goKfzDB, {{"Benennung", "Kombi"}, {"HG", "03"}, {"UG", "01"}, {"UG2", "02"}, {"NeuWert", 18000.0},
                   {"ZulDatum", QDate(2021, 4, 1)}});
    KfzService kfz;
    kfz.FILL_BBDATEN();
    const ArrayDruck k = kfz.FILEREPORT();
    EXPECT_TRUE(k.landscape);
    EXPECT_EQ(k.subtitle, "KFZ-Daten");
    ASSERT_EQ(k.rows.size(), 1);
    EXPECT_EQ(rt::Trim(k.rows[0].value(1).toString()), "Auto");
    EXPECT_EQ(rt::Trim(k.rows[0].value(2).toString()), "Tanken");
    EXPECT_EQ(k.rows[0].value(3).toString().trimmed(), "");
    EXPECT_EQ(k.rows[0].value(5).toString(), "01.04.2021");

    add(*goBankDB, {{"BLZ", "50010060"}, {"Bankname", "Postbank"}});
    add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Diba"}});
    const ArrayDruck b = BankService::FILEREPORT();
    EXPECT_EQ(b.title, "Bankdaten");
    ASSERT_EQ(b.rows.size(), 2);
    // This bank was added second, so its place in row 0 shows that the list is sorted by bank code
    // and not by record order.
    EXPECT_EQ(b.rows[0].value(0).toString(), "10020030");

    const ArrayDruck w = WaehrungService::FILEREPORT(1);
    EXPECT_EQ(w.title, "Währungsdaten");
    EXPECT_EQ(w.rows.size(), 2); // Euro and the Swiss franc of a new client
    const ArrayDruck m = WaehrungService::FILEREPORT(2);
    EXPECT_EQ(m.title, "Mengeneinheiten");
    EXPECT_EQ(m.rows.size(), 2);
    EXPECT_TRUE(WaehrungService::FILEREPORT(3).rows.isEmpty());

    // The vehicle list prints landscape on one page.
    const QString file = path("kfz.pdf");
    usePdf(file);
    druckeArray(nullptr, false, k);
    EXPECT_EQ(pdfPages(file, "kfz"), 1);
}

} // namespace
