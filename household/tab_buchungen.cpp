/*
 * Fills the journal page's entry form, shows the bookings in a grid on a table handle the page
 * owns, and posts or changes bookings through the booking service. The constructor fills the
 * form's lists before it opens the table, so a failed open leaves the lists filled and the grid
 * without that server. Both posting buttons run through book(), which calls the service, copies
 * its outcome into the form and then moves the grid to the written record. Printing gathers title,
 * relations and columns into one request for whichever JournalReportPrinter is installed.
 */
#include "household/tab_buchungen.h"

#include "core/fillers.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "household/bookingrows.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "reports/rptrecherche.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

class RealJournalPrinter : public JournalReportPrinter {
public:
    void RPTRECHERCHE(const JournalReportRequest& r) override
    {
        // A page without a grid server prints nothing. The leading :: below is needed because
        // inside this method the plain name finds the method itself, not the report class.
        if (!r.server)
            return;
        ::RPTRECHERCHE report(r.owner, r.preview, r.server, r.relations, r.title, r.columns, r.landscape, r.sumField,
                              r.fromCurrent);
        report.run();
    }
};

// Returned by reference so that setInstance() can assign through it; as a function-local static it
// is ready at the first call, whatever the start-up order of other globals.
JournalReportPrinter*& installedPrinter()
{
    static JournalReportPrinter* p = nullptr;
    return p;
}

} // namespace

JournalReportPrinter& JournalReportPrinter::instance()
{
    static RealJournalPrinter real;
    return installedPrinter() ? *installedPrinter() : real;
}

// The pointer is stored, not owned: the caller keeps the printer alive until it installs another
// one or nullptr.
void JournalReportPrinter::setInstance(JournalReportPrinter* printer)
{
    installedPrinter() = printer;
}

TAB_BUCHUNGEN::TAB_BUCHUNGEN(TABDW_STANDARD* oOwner, QWidget* parent) : TAB_BUCHUNG(oOwner, parent)
{
    setObjectName(QStringLiteral("TAB_BUCHUNGEN"));
    setMethod(QStringLiteral("PB_BUCHEN"), [this] { PB_BUCHEN(); });
    setMethod(QStringLiteral("PB_ANDERS"), [this] { PB_ANDERS(); });
    auto v = [](QComboBox* c) { return value(c).value_or(QString()); };

    // 2.
    oDCRB_AUSGABEN->setChecked(true);
    oDCCHB_AFA->show();
    // 3. the lists of kind "A"
    FILL_HGRUPPE(oDCCB_HGRUPPE, QStringLiteral("A"), false, true);
    // Each sub-list is filtered by the value just chosen in the list before it, so these calls
    // must keep their order.
    FILL_UGRUPPE(oDCCB_UGRUPPE, QStringLiteral("A"), v(oDCCB_HGRUPPE));
    FILL_EMPFANG(oDCCB_EMPFANG, QStringLiteral("A"), v(oDCCB_HGRUPPE), v(oDCCB_UGRUPPE), QStringLiteral("   "));
    FILL_STEUERHG(oDCCB_STEUERHG, QStringLiteral("A"));
    FILL_STEUERUG(oDCCB_STEUERUG, QStringLiteral("A"), v(oDCCB_STEUERHG));
    FILL_FINHG(oDCCB_KONTOHG);
    FILL_FINUG(oDCCB_KONTOUG, v(oDCCB_KONTOHG));
    // 4.
    setDate(rt::Today());
    // 5. the page's own server on the bookings table
    m_eadb = data::newServer(QStringLiteral("EADB"));
    // The steps below dereference m_eadb, so without the table the constructor ends here.
    if (!m_eadb || !m_eadb->USED())
        return;
    // 6.
    m_eadb->SETORDER(QStringLiteral("EADatum"));
    // Paired with RESTOREUPDATE below; an early return between the two would leave the grid
    // suspended.
    oDCBB_BUCHDAT->SUSPENDUPDATE();
    oDCBB_BUCHDAT->USE(m_eadb.get(), {fld::EADB::BA, fld::EADB::Datum, fld::EADB::Beleg, fld::EADB::Betrag,
                                      fld::EADB::Saldo, fld::EADB::WE});
    // 7. negative balances in red
    if (BDATACOLUMN* saldo = oDCBB_BUCHDAT->GETCOLUMN(fld::EADB::Saldo))
        saldo->ADDCOLORCONDITION([](const BROWSERROW& row) { return row.FIELDGET(fld::EADB::Saldo).toDouble() < 0; },
                                 QColor(255, 0, 0));
    // 8.
    if (BDATACOLUMN* beleg = oDCBB_BUCHDAT->GETCOLUMN(fld::EADB::Beleg))
        beleg->WIDTH(beleg->WIDTH() + 10);
    // 9.
    // 10. and 11.
    namespace ea = fld::EADB;
    openBookingColumns(oDCBB_BUCHDAT, *m_eadb,
                       {ea::KTO, ea::BA, ea::HG, ea::UG, ea::STKZ, ea::EAName, {ea::Bemerkung, ea::Menge, ea::ME},
                        QStringLiteral("Finanzkonto UG"), QStringLiteral("Steuerkonto UG")},
                       m_finug, m_hgdb, m_ugdb, m_stug);
    // 12.
    for (table::Field f : {fld::EADB::ND, fld::EADB::InvNr, fld::EADB::ErfDatum, fld::EADB::AndDatum})
        oDCBB_BUCHDAT->OPENCOLUMN(oDCBB_BUCHDAT->ADDCOLUMN(f));
    // 13.
    oDCBB_BUCHDAT->SETCOLUMN(3, 3, false);
    oDCBB_BUCHDAT->RESTOREUPDATE();
    // 14. the last booking; of a last transfer its outgoing half
    m_eadb->GOBOTTOM();
    // EoF keeps an empty table from being read. If a transfer ends the order as rows 41 and 42,
    // the cursor goes from 42 back to 41.
    if (!m_eadb->EoF() && rt::Trim(m_eadb->FIELDGET(fld::EADB::BA).toString()) == QLatin1String("U"))
        m_eadb->SKIP(-1);
    oDCBB_BUCHDAT->REFRESH();
}

TAB_BUCHUNGEN::~TAB_BUCHUNGEN()
{
    // The destructor body runs before the unique_ptr members are destroyed, so the grid is parted
    // from its servers while they still exist.
    closeGridServers(oDCBB_BUCHDAT, m_eadb, {&m_finug, &m_hgdb, &m_ugdb, &m_stug});
}

void TAB_BUCHUNGEN::SHOW()
{
    // The rows; a booking half typed in the form stays, an untouched form
    // loads its booking again, which another window may have changed.
    if (setPageCaption(QStringLiteral("Haushaltsbuch Buchungen"))) {
        oDCBB_BUCHDAT->refreshRows();
        reloadUntouchedForm();
    }
    show();
}

QString TAB_BUCHUNGEN::reportTitle() const
{
    QString title = QStringLiteral("Journal ");
    if (oDCCHB_BUCHART->isChecked()) {
        if (oDCRB_AUSGABEN->isChecked())
            title += QStringLiteral(" (nur Ausgaben)");
        else if (oDCRB_EINNAHMEN->isChecked())
            title += QStringLiteral(" (nur Einnahmen)");
        else if (oDCRB_UMBUCHUNG->isChecked())
            title += QStringLiteral(" (nur Umbuchungen)");
    }
    return title;
}

void TAB_BUCHUNGEN::FILEREPORT(bool lPreview)
{
    BookingListReport r;
    r.title = reportTitle();
    r.relations = bookingListRelations(12);
    r.columns = {
        {2, QStringLiteral("BA"), 2, 0},
        {1, QStringLiteral("Datum"), 7, 0},
        {3, QStringLiteral("Beleg"), 7, 0},
        {9, QStringLiteral("Betrag"), 9, 0},
        {10, QStringLiteral("Saldo"), 10, 0},
        {11, QStringLiteral("WE"), 3, 0},
        {3, QStringLiteral("Finanzkonto UG"), 16, 3},
        {4, QStringLiteral("Sachkonto HG"), 16, 1},
        {4, QStringLiteral("Sachkonto UG"), 16, 2},
        {6, QStringLiteral("Bemerkung"), 18, 0},
    };
    printBookingList(this, gridServer(), r, lPreview);
}

// An empty text or a missing summe2 means that the field keeps what it shows.
void TAB_BUCHUNGEN::applyOutcome(const BookingOutcome& outcome)
{
    if (!outcome.betragText.isEmpty())
        oDCSE_BETRAG->setText(outcome.betragText);
    if (!outcome.summeText.isEmpty() && (oDCCHB_SPLITTING->isChecked() || BUCHART() == QLatin1String("U")))
        oDCSE_SUMME->setText(outcome.summeText);
    if (outcome.summe2)
        oDCSE_SUMME2->setText(*outcome.summe2);
    // Must follow the total above: its test reads the splitting box, and unticking that first
    // would drop the last total of a split.
    if (outcome.splitEnded) {
        oDCCHB_SPLITTING->setChecked(false);
        SETSPLITTING(false);
    }
}

bool TAB_BUCHUNGEN::book(BookingOutcome (BookingService::*button)(), bool postedOnly)
{
    // Read before the service runs, so the branch below goes by the kind the booking was made
    // with, whatever the form shows by then.
    const QString kind = BUCHART();
    BookingOutcome outcome;
    {
        // The grid's refresh and the boxes let events through: nothing may
        // reload the form or move a shared server until the posting is done.
        BusyGuard busy(this);
        outcome = (service().*button)();
        applyOutcome(outcome);
        if (outcome.changedElsewhere) { // nothing written: show what is stored
            oDCBB_BUCHDAT->refreshRows();
            FILLBUCHUNGSDATEN();
        }
        if (!outcome.written())
            return false;
        // The record number is one of the journal's, so the grid moves only while it shows the
        // journal.
        if ((!postedOnly || outcome.status == BookingOutcome::Status::Posted) && gridShowsJournal()) {
            gridServer()->GOTO(outcome.recno);
            oDCBB_BUCHDAT->REFRESH();
        }
    }
    // In a transfer CB_UGRUPPE holds the second finance account, so both balances are renewed. The
    // form is not reloaded, and false keeps the button's caption.
    if (kind == QLatin1String("U")) {
        LETZTERSALDO(value(oDCCB_KONTOUG));
        LETZTERSALDO2(value(oDCCB_UGRUPPE));
        return false;
    }
    oCCPB_ANDERS->setEnabled(false);
    oCCPB_BUCHEN->setEnabled(false);
    FILLBUCHUNGSDATEN();
    return true;
}

void TAB_BUCHUNGEN::PB_BUCHEN()
{
    if (book(&BookingService::PB_BUCHEN, true))
        oCCPB_BUCHEN->setText(QStringLiteral("Gebucht!"));
}

void TAB_BUCHUNGEN::PB_ANDERS()
{
    // With postedOnly false the grid goes to the written record whatever its status; the result is
    // not needed, as no caption changes.
    book(&BookingService::PB_ANDERS, false);
}

// A null server is passed on as it is; the built-in printer then returns without a report.
void printBookingList(QWidget* owner, table::DBSERVER* server, const BookingListReport& list, bool preview)
{
    JournalReportRequest r;
    r.owner = owner;
    r.preview = preview;
    r.server = server;
    r.title = list.title;
    r.relations = list.relations;
    r.columns = list.columns;
    r.landscape = list.landscape;
    r.sumField = list.sumField;
    r.fromCurrent = list.fromCurrent;
    JournalReportPrinter::instance().RPTRECHERCHE(r);
}
