// The vehicle cost page and its charts: set-up, what recomputes and what only
// redraws, the series read back from the grid, the chart kinds, the value
// under the mouse, printing and export.
#include "analysis/vehicle/kfzgraphik.h"
#include "analysis/vehicle/tab_analysekfz.h"

#include "analysis/tests/statement_pagefixture.h"
#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"
#include "platform/testing/collect.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace {

// The bars come from the display texts of the grid. Reading ends at the line of dashes, otherwise
// the 1.500,00 of "Wertverlust" would lead the list. The negative "Reparatur" is dropped in each
// series, also in K100 where its own field holds no number. A cost type that stays but has no
// figure, like "Steuer" in K100, becomes a bar of 0.
TEST(VehicleChartTest, CostBarsAreThePositiveYearlyCostTypesLargestFirst)
{
    const QString r = QStringLiteral(" - ? -");
    const QList<QStringList> grid{
        {"Steuer", "240,00", "EUR", "20,00", "240,00", r},
        {"Versicherung", "690,00", "EUR", "57,50", "690,00", "5,75"},
        {"Reparatur", "-50,00", "EUR", "-4,17", "-50,00", r},
        {QString(43, QLatin1Char('-')), QString(23, QLatin1Char('-')), "", "", "", ""},
        {"Summe der Kosten", "880,00", "EUR", "73,33", "880,00", r},
        {"Wertverlust", "1.500,00", "EUR", "125,00", "1.500,00", r},
        {"Gesamt Summe", "2.380,00", "", "198,33", "2.380,00", r},
        {"Kilometer", "12.000", "km", "", "", ""},
    };
    struct Fall {
        const char* code;
        QList<ChartRow> bars;
    } const faelle[] = {
        {"KS", {{690, "Versicherung"}, {240, "Steuer"}}},
        {"KM", {{57.5, "Versicherung"}, {20, "Steuer"}}},
        {"K100", {{5.75, "Versicherung"}, {0, "Steuer"}}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(DATABAR2(grid, QString::fromLatin1(f.code)), f.bars) << f.code;
    // The points between the thousands are dropped and the comma becomes the decimal point.
    EXPECT_DOUBLE_EQ(kfzBetrag(QStringLiteral("1.234.567,89")), 1234567.89);
}

// A series begins at the first fill-up that has enough others before it: the average of two starts
// at the second, that of three at the third, that of four at the fourth. So B4 with three fill-ups
// is empty, while the price per litre has a value from the first fill-up on.
TEST(VehicleChartTest, FuelSeriesStartAtTheirFirstFillUpAndLeaveTheSummaryOut)
{
    // Fill-up i carries i * 100 + k in element k, so a value names its row and element.
    auto log = [](int fillUps) {
        QList<QVariantList> rows;
        for (int i = 1; i <= fillUps; ++i) {
            QVariantList row{QStringLiteral("0%1.05.2024").arg(i)};
            // Elements are counted from 1 here and the date is element 1, so the numbers begin at
            // 2. A result of 313 thus reads as fill-up 3, element 13.
            for (int k = 2; k <= 15; ++k)
                row << i * 100.0 + k;
            rows << row;
        }
        // The summary is filled with ones, so a 1 among the results would show that it had been
        // taken for a fill-up.
        rows << QVariantList{QStringLiteral("Summe/Mittel"), 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        return rows;
    };
    auto values = [](const QList<ChartRow>& rows) { return eachOf(rows, &ChartRow::value); };
    struct Fall {
        int fillUps;
        const char* code;
        QList<double> expected;
    } const faelle[] = {
        {4, "B3", {313, 413}},           {4, "B1", {215, 315, 415}}, {4, "BP", {104, 204, 304, 404}},
        {4, "B4", {414}},                {3, "B4", {}},              {4, "B5", {208, 308, 408}},
        {4, "B7", {410}},                {4, "B2", {212, 312, 412}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(values(DATACOLUMNBV(log(f.fillUps), QString::fromLatin1(f.code))), f.expected)
            << f.code << " " << f.fillUps;
    EXPECT_EQ(DATACOLUMNBV(log(2), QStringLiteral("BP")).first().label, "01.05.2024");
}

using CountingPage = Counting<TAB_ANALYSEKFZ>;

// Vehicle "VW Golf 1.6 TDI" (group "05", fuel "01") with four fill-ups, tax
// and insurance; a second vehicle without bookings.
class VehiclePageTest : public AnalysisPageTest {
protected:
    // The names are entered here but no vehicles, because one test needs a client that has none.
    // The others call fahrzeuge() before page(), as the page fills its lists when it is made.
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        euroClientOn(QDate(2024, 7, 1));
        for (const auto& [ug, name] : QList<QPair<const char*, const char*>>{
                 {"01", "Tanken"}, {"02", "Steuer"}, {"03", "Versicherung"}, {"09", "Kauf"}})
            addRow(*goUGDB, {{"BA", "A"}, {"HG", "05"}, {"UG", ug}, {"Benennung", name}});
    }
    // Group 07 goes in before 05, so a page that listed the vehicles as entered would open on the
    // wrong one. The bookings run from 2 May to 20 June and therefore count as two months, with
    // 2150 km between the first and the last reading.
    void fahrzeuge()
    {
        addRow(*goKfzDB, {{"HG", "07"}, {"UG", "01"}, {"UG2", "09"}, {"Benennung", "Zweitwagen"}});
        addRow(*goKfzDB, {{"HG", "05"}, {"UG", "01"}, {"UG2", "09"}, {"Benennung", "VW Golf 1.6 TDI"}});
        buchung("0501", QDate(2024, 5, 2), "-90,00", "50", "10000");
        buchung("0501", QDate(2024, 5, 16), "-79,80", "42", "10700");
        buchung("0501", QDate(2024, 5, 30), "-81,00", "45", "11400");
        buchung("0501", QDate(2024, 6, 20), "-84,00", "48", "12150");
        buchung("0502", QDate(2024, 5, 2), "-240,00");
        buchung("0503", QDate(2024, 6, 2), "-690,00");
    }
    // Books an expense on account 101, with hgug split into two characters of group and two of
    // sub-account. Quantity and odometer reading are given for fill-ups and stay empty for other
    // costs.
    void buchung(const char* hgug, QDate datum, const char* betrag, const char* menge = "", const char* bem = "")
    {
        const QString k = QString::fromLatin1(hgug);
        booking(QStringLiteral("101"), datum, betrag,
                {{"BA", "A"}, {"HG", k.left(2)}, {"UG", k.mid(2)}, {"Menge", menge}, {"Bemerkung", bem}});
    }
    // Makes the page at a fixed size, because the boxes of the chart columns depend on it. The
    // caller owns the page, which is destroyed at the end of the test body, before the fixture is
    // taken down.
    std::unique_ptr<CountingPage> page()
    {
        auto p = std::make_unique<CountingPage>(window);
        p->resize(1000, 520);
        return p;
    }
    // Uses click() and not setChecked(), as only a click emits the clicked signal a user would
    // cause.
    static void graphik(TAB_ANALYSEKFZ& p) { p.RB_GRAPHIK->click(); }
    // Labels without the blanks the sub-account names carry.
    static QStringList labels(const QList<ChartRow>& rows)
    {
        QStringList out;
        for (const ChartRow& r : rows)
            out << r.label.trimmed();
        return out;
    }
    // Collects the texts of the finished drawing. This tells what is really drawn, whereas AWERTE
    // holds the rows that the drawing is made from.
    static QStringList drawnTexts(const TAB_ANALYSEKFZ& p)
    {
        QStringList out;
        for (const chart::Item& i : p.drawing().items)
            if (i.kind == chart::Item::Text)
                out << i.text;
        return out;
    }
};

TEST_F(VehiclePageTest, OpensOnTheCostOverviewOfTheFirstVehicleByKey)
{
    fahrzeuge();
    auto p = page();
    EXPECT_EQ(items(p->CB_KONTOHG), (QStringList{"VW Golf 1.6 TDI", "Zweitwagen"}));
    EXPECT_EQ(p->fahrzeug(), "0501");
    EXPECT_EQ(items(p->CB_LISTENART), (QStringList{"Kostenübersicht", "Benzinverbrauch"}));
    EXPECT_EQ(p->FT_KONTOHG->text(), "KFZ");
    EXPECT_EQ(p->FT_KONTOUG->text(), "Auswahl");
    // These controls belong to the chart view or to other analysis pages. isHidden() reports the
    // state set on the control itself, so the check works although the page is never shown in this
    // test.
    for (QWidget* w : std::initializer_list<QWidget*>{p->CB_ZEITRAUM, p->CB_JAHR, p->CHB_NACHKOMMA, p->RB_HG,
                                                      p->CB_KONTOUG, p->FT_HINWEIS})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    const QStringList rows = gridRows(p->BB_DATEN);
    // 690,00 over two months is 345,00 a month and 4.140,00 a year, and over 2150 km it is 32,09
    // per 100 km. The blanks behind the name are the padding of the sub-account field.
    EXPECT_TRUE(rows.contains("Versicherung        |690,00|EUR|345,00|4.140,00|32,09")) << rows.join("\n").toStdString();
    EXPECT_EQ(p->BB_DATEN->GETCOLUMN(2)->ALIGNMENT(), BALIGN_RIGHT);

    choose(p->CB_LISTENART, QStringLiteral("Benzinverbrauch"));
    // The computation made while the page was set up is not in this count, so the change of list
    // is the first.
    EXPECT_EQ(p->berechnet, 1);
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->rows().size(), 5);
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->rows().last().first().toString(), "Summe/Mittel");
    // The cursor lands on the summary, the last of the five rows.
    EXPECT_EQ(p->BB_DATEN->CURRENTROW(), 5);
    choose(p->CB_KONTOHG, QStringLiteral("Zweitwagen"));
    EXPECT_EQ(p->berechnet, 2);
    // A vehicle without fill-ups still gets the summary row.
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->rows().size(), 1);

    window->SELECTTAB(QStringLiteral("TAB_ANALYSEKFZ"));
    EXPECT_EQ(window->GETCAPTION(), "Analyse KFZ-Kosten");
}

// Follows one page through list, series, chart kind and back to the table. FILL_DATA returns a
// number that goes with the drawing: 1 for the cost bars, 20 after choosing the line chart and 13
// after choosing the bar chart.
TEST_F(VehiclePageTest, ChartViewOffersTheSeriesOfTheListAndOnlyRedraws)
{
    fahrzeuge();
    auto p = page();
    graphik(*p);
    EXPECT_TRUE(p->BB_DATEN->isHidden());
    EXPECT_FALSE(p->CB_KONTOUG->isHidden() || p->FT_KONTOUG->isHidden() || p->FT_HINWEIS->isHidden());
    EXPECT_EQ(p->reihe(), "KS");
    EXPECT_EQ(items(p->CB_KONTOUG).size(), 4);
    EXPECT_TRUE(p->CB_ZEITRAUM->isHidden());
    EXPECT_EQ(p->FILL_DATA(), 1);
    // Ordered by amount and not by sub-account: 690,00, then 334,80, then 240,00.
    EXPECT_EQ(labels(p->AWERTE), (QStringList{"Versicherung", "Tanken", "Steuer"}));
    EXPECT_TRUE(drawnTexts(*p).contains("Summe"));

    // A leftover value text would describe a column that is no longer on screen, so a change of
    // list has to clear it.
    p->FT_HINWEIS->setText(QStringLiteral("alt"));
    choose(p->CB_LISTENART, QStringLiteral("Benzinverbrauch"));
    EXPECT_EQ(p->FT_HINWEIS->text(), "");
    EXPECT_EQ(items(p->CB_KONTOUG),
              (QStringList{"Benzinverbrauch (2x)", "Benzinverbrauch (3x)", "Benzinverbrauch (4x)",
                           "Benzinverbrauch (alle)", "Benzinpreis je Liter", "km je Tag (bei 2x getankt)",
                           "km je Tag (bei 3x getankt)", "km je Tag (bei 4x getankt)", "km je Tag (bei alle)"}));
    EXPECT_EQ(p->CB_KONTOUG->currentText(), "Benzinverbrauch (2x)");
    EXPECT_FALSE(p->CB_ZEITRAUM->isHidden());

    // The count restarts after the change of list, which does compute. Everything up to the check
    // for 0 below picks another series or chart kind and may just redraw.
    p->berechnet = 0;
    choose(p->CB_KONTOUG, QStringLiteral("Benzinpreis je Liter"));
    EXPECT_EQ(p->AWERTE.size(), 4);
    choose(p->CB_ZEITRAUM, QStringLiteral("Liniengraphik"));
    EXPECT_EQ(p->FILL_DATA(), 20);
    // Looks for a line drawn with the Line pen, since axes and grid lines could be line items as
    // well.
    EXPECT_TRUE(std::any_of(p->drawing().items.begin(), p->drawing().items.end(),
                            [](const chart::Item& i) { return i.kind == chart::Item::Line && i.pen == chart::Pen::Line; }));
    choose(p->CB_ZEITRAUM, QStringLiteral("Balkengraphik"));
    EXPECT_EQ(p->FILL_DATA(), 13);
    EXPECT_TRUE(drawnTexts(*p).contains("0"));
    // One box for each of the four fill-ups, which the display of the value under the mouse relies
    // on.
    EXPECT_EQ(p->ABOXEN.size(), 4);
    EXPECT_EQ(p->berechnet, 0);

    p->RB_TABELLE->click();
    EXPECT_FALSE(p->BB_DATEN->isHidden());
    EXPECT_TRUE(p->CB_KONTOUG->isHidden() && p->CB_ZEITRAUM->isHidden() && p->FT_HINWEIS->isHidden());
}

// The fuel chart's rows are built once per series and computation: a change
// of chart kind and a repaint draw the rows in memory again as they are, so
// a row marked there shows in both kinds; a new series or vehicle builds them anew.
TEST_F(VehiclePageTest, AChartKindChangeAndARepaintDrawTheRowsInMemory)
{
    fahrzeuge();
    auto p = page();
    choose(p->CB_LISTENART, QStringLiteral("Benzinverbrauch"));
    graphik(*p);
    choose(p->CB_KONTOUG, QStringLiteral("Benzinpreis je Liter"));
    ASSERT_EQ(p->AWERTE.size(), 4);
    // Writing through first() detaches AWERTE from any copy that shares its data, so the mark
    // reaches the rows on display but not another copy of the series.
    p->AWERTE.first().label = QStringLiteral("gemerkt");
    choose(p->CB_ZEITRAUM, QStringLiteral("Liniengraphik"));
    EXPECT_TRUE(drawnTexts(*p).contains("gemerkt"));
    choose(p->CB_ZEITRAUM, QStringLiteral("Balkengraphik"));
    EXPECT_TRUE(drawnTexts(*p).contains("gemerkt"));
    p->grab();
    EXPECT_TRUE(drawnTexts(*p).contains("gemerkt"));
    // The single computation comes from choosing the fuel list at the start.
    EXPECT_EQ(p->berechnet, 1);

    // Another series and back: the rows of each are made once.
    choose(p->CB_KONTOUG, QStringLiteral("Benzinverbrauch (alle)"));
    // A copy of a QList shares its data until one side is changed. Returning to this series must
    // give back the very same block, which shows that the rows were kept and not built again with
    // equal content.
    const QList<ChartRow> all = p->AWERTE;
    choose(p->CB_KONTOUG, QStringLiteral("Benzinpreis je Liter"));
    EXPECT_EQ(labels(p->AWERTE).first(), "02.05.2024");
    // The mark is gone, because the rows fetched for the series are the kept ones and not the
    // changed copy.
    EXPECT_FALSE(drawnTexts(*p).contains("gemerkt"));
    choose(p->CB_KONTOUG, QStringLiteral("Benzinverbrauch (alle)"));
    EXPECT_TRUE(p->AWERTE.isSharedWith(all));
    choose(p->CB_KONTOUG, QStringLiteral("Benzinpreis je Liter"));
    const QList<ChartRow> golf = p->AWERTE;

    // Another vehicle: no row of this one is drawn again.
    p->AWERTE.first().label = QStringLiteral("gemerkt");
    choose(p->CB_KONTOHG, QStringLiteral("Zweitwagen"));
    EXPECT_FALSE(p->AWERTE.isSharedWith(golf));
    choose(p->CB_KONTOHG, QStringLiteral("VW Golf 1.6 TDI"));
    // One computation for the list and one for each of the two changes of vehicle. The chosen
    // series survives these changes, the marked rows do not.
    EXPECT_EQ(p->berechnet, 3);
    EXPECT_EQ(p->reihe(), "BP");
    EXPECT_EQ(labels(p->AWERTE).first(), "02.05.2024");
}

// The series at the start averages two fill-ups, so four fill-ups give three boxes and the first
// belongs to 16 May: 42 litres over 700 km are 6,00 per 100 km.
TEST_F(VehiclePageTest, TheValueUnderTheMouseShowsAfterTheWait)
{
    fahrzeuge();
    auto p = page();
    choose(p->CB_LISTENART, QStringLiteral("Benzinverbrauch"));
    graphik(*p);
    p->FILL_DATA();
    ASSERT_EQ(p->ABOXEN.size(), 3);
    auto move = [&](QPointF chartPoint) {
        // Chart points count y upwards from the lower edge, widget points downwards from the upper
        // one, so y is turned round before the event is built.
        const QPointF at(chartPoint.x(), p->height() - chartPoint.y());
        QMouseEvent e(QEvent::MouseMove, at, p->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(p.get(), &e);
    };
    move(p->ABOXEN[0].center());
    // The wait is 700 ms: nothing shows after 600, and the text is there after 100 more.
    clock.advance(600);
    EXPECT_EQ(p->FT_HINWEIS->text(), "");
    clock.advance(100);
    EXPECT_EQ(p->FT_HINWEIS->text(), "der Wert vom : 16.05.2024 beträgt : 6,00");
    // Leaving the columns clears the text at once, without a wait.
    move(QPointF(2, 2));
    EXPECT_EQ(p->FT_HINWEIS->text(), "");
    // The "x" shows that a second move outside the columns does nothing: the text is cleared on
    // leaving a column, not on every move.
    p->FT_HINWEIS->setText(QStringLiteral("x"));
    move(QPointF(3, 2));
    EXPECT_EQ(p->FT_HINWEIS->text(), "x");
}

TEST_F(VehiclePageTest, PrintsAndExportsUnderTheVehiclesName)
{
    fahrzeuge();
    auto p = page();
    p->TAB_ANALYSE_FRM::PB_EXPORT->click();
    // The proposed file name loses the point of "1.6", so the one before "dbf" is the only point
    // left in it. The titles of the reports keep the name as entered.
    EXPECT_EQ(dialogs.proposed, QStringList{gcExportPfad + "Kostenübersicht VW Golf 16 TDI.dbf"});

    // The same call prints whatever view is active: the table with its rows first, then the chart
    // under the name of its series.
    p->FILEREPORT(true);
    graphik(*p);
    p->FILEREPORT(true);
    ASSERT_EQ(printed.size(), 2);
    for (const PrintedReport& r : printed) {
        EXPECT_TRUE(r.landscape);
        EXPECT_TRUE(r.texts.contains("Velkaro KFZ-Kosten")) << r.texts.join(" / ").toStdString();
    }
    EXPECT_TRUE(printed[0].texts.contains("Kostenübersicht VW Golf 1.6 TDI"));
    EXPECT_TRUE(printed[0].texts.join(QLatin1Char('|')).contains("Versicherung"));
    EXPECT_TRUE(printed[1].texts.contains("Kostenarten Summe VW Golf 1.6 TDI"));
}

// The booking on 0502 belongs to no vehicle and must not reach the sums. The page opens with
// zeros, and without a message to the user.
TEST_F(VehiclePageTest, AClientWithoutVehiclesShowsAnEmptyList)
{
    buchung("0502", QDate(2024, 5, 2), "-240,00");
    auto p = page();
    EXPECT_EQ(p->CB_KONTOHG->count(), 0);
    EXPECT_EQ(p->fahrzeug(), "");
    EXPECT_TRUE(gridRows(p->BB_DATEN).contains("Summe der Kosten|0,00|EUR|0,00|0,00| - ? -"))
        << gridRows(p->BB_DATEN).join("\n").toStdString();
    choose(p->CB_LISTENART, QStringLiteral("Benzinverbrauch"));
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->rows().size(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Runs on request and is skipped otherwise, as the pictures are meant to be looked at. The checks
// cover just the saving of the files.
TEST_F(VehiclePageTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELKARO_SCREENSHOT to a folder to get the pictures";
    fahrzeuge();
    auto p = page();
    p->show();
    // Lets the pending layout and paint events run, so that the picture shows the finished page.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("kfz-tabelle.png")));
    graphik(*p);
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("kfz-balken.png")));
    // Has to come before FILEREPORT, so that the two reports below go to PDF files in the folder:
    // the cost chart first and the fuel table at the end.
    printToPdf(folder, QStringLiteral("kfz-"));
    p->FILEREPORT(false);
    choose(p->CB_LISTENART, QStringLiteral("Benzinverbrauch"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("kfz-benzin.png")));
    p->RB_TABELLE->click();
    p->FILEREPORT(false);
}

} // namespace
