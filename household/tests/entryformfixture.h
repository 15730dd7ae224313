#pragma once
// The journal page of a household-book window on a client with category,
// tax and finance groups, for the tests of the entry form.
#include "household/tests/bookingfixture.h"

#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "household/tab_buchungen.h"
#include "household/tabdw_haushaltsbuch.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

// Keeps the list reports handed to the printer and the row their server
// stood on then; it is the pages' printer while it lives.
class RecordingListPrinter : public JournalReportPrinter {
public:
    RecordingListPrinter() { JournalReportPrinter::setInstance(this); }
    ~RecordingListPrinter() override { JournalReportPrinter::setInstance(nullptr); }
    RecordingListPrinter(const RecordingListPrinter&) = delete;
    RecordingListPrinter& operator=(const RecordingListPrinter&) = delete;
    void RPTRECHERCHE(const JournalReportRequest& r) override
    {
        requests.append(r);
        recnoAtPrint = r.server ? r.server->RECNO() : 0;
    }
    QList<JournalReportRequest> requests;
    std::uint32_t recnoAtPrint = 0;
};

// Checks that `page` handed its list once to the printer, landscape from its
// grid's current row and without a sum field, and answers the request's
// columns as "field/caption/width/source".
inline QStringList printedListColumns(const RecordingListPrinter& printer, TAB_BUCHUNG& page, const QString& title,
                                      bool preview, std::uint32_t current)
{
    if (printer.requests.size() != 1) {
        ADD_FAILURE() << printer.requests.size() << " requests";
        return {};
    }
    const JournalReportRequest& r = printer.requests[0];
    EXPECT_EQ(r.owner, &page);
    EXPECT_EQ(r.preview, preview);
    EXPECT_EQ(r.title, title);
    EXPECT_EQ(r.server, page.gridServer());
    EXPECT_EQ(printer.recnoAtPrint, current);
    EXPECT_TRUE(r.landscape);
    EXPECT_EQ(r.sumField, 0u);
    EXPECT_TRUE(r.fromCurrent);
    QStringList columns;
    for (const OrderedColumn& c : r.columns)
        columns << c.field.toString() + "/" + c.caption + "/" + QString::number(c.width) + "/"
                       + QString::number(c.source);
    return columns;
}

class EntryFormTest : public BookingTest {
protected:
    void SetUp() override
    {
        BookingTest::SetUp();
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "05"}, {"KA", "H"}, {"Benennung", "Auto"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "06"}, {"KA", "H"}, {"Benennung", "Haushalt"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "07"}, {"KA", "F"}, {"Benennung", "Firma"}});
        addRow(*goHGDB, {{"BA", "E"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Gehalt"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "07"}, {"UG", "01"}, {"Benennung", "Maschinen"}});
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Bank"}});
        addRow(*goFinHGDB, {{"HG", "3"}, {"Benennung", "Bar"}});
        addRow(*goFinHGDB, {{"HG", "4"}, {"Benennung", "Ausland"}});
        addRow(*goMeDB, {{"ME", "Liter"}});
        addRow(*goMeDB, {{"ME", "Stück"}});
        gcMaskeRechnen = QStringLiteral("1234567890,.+-*/()");
        gcPictureBetrag = QString(20, QLatin1Char('X'));
        glFontBrowser = false;
        glFontAnpass = false;
    }
    void TearDown() override
    {
        page.reset();
        window.reset();
        BookingTest::TearDown();
    }
    // Creates the window and a page of its own on it, kept in `kept`.
    template <class Page>
    Page& openOn(std::unique_ptr<Page>& kept)
    {
        window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr);
        kept = std::make_unique<Page>(window.get());
        return *kept;
    }
    // Creates the window and its journal page.
    TAB_BUCHUNGEN& open() { return openOn(page); }
    // The household book (a new one when asked or when there is none)
    // switched to the tab `symbol`; the window's page there.
    template <class Page>
    Page& showTab(const QString& symbol, bool newWindow)
    {
        if (newWindow || !window)
            window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr);
        window->SHOW(symbol, QVariant());
        auto* p = dynamic_cast<Page*>(window->TABCONTROL()->GETPAGESYM(symbol));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // A user's click on a radio button or check box.
    static void click(QAbstractButton* b) { b->click(); }
    std::unique_ptr<TABDW_HAUSHALTSBUCH> window;
    std::unique_ptr<TAB_BUCHUNGEN> page;
};
