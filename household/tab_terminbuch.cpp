/*
 * Puts a list of scheduled bookings under the inherited entry form. The constructor adapts the
 * form, fills its boxes for kind "A" and binds the grid to a server on TERMINEADB. Grid, form and
 * button operations share m_termin, so its record position is the current selection. Both buttons
 * go through run(), which lets ScheduledBookings work on that record and then decides whether the
 * form is loaded again.
 */
#include "household/tab_terminbuch.h"

#include "core/fillers.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "household/tab_buchungen.h"
#include "platform/rt/clock.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QString kCaption = QStringLiteral("Haushaltsbuch Terminbuchung");
}

TAB_TERMINBUCH::TAB_TERMINBUCH(TABDW_STANDARD* oOwner, QWidget* parent) : TAB_BUCHUNG(oOwner, parent)
{
    setObjectName(QStringLiteral("TAB_TERMINBUCH"));
    // Registered by name because the window's KONTOAENDERN reaches the page through
    // callMethod("PB_ANDERS").
    setMethod(QStringLiteral("PB_BUCHEN"), [this] { PB_BUCHEN(); });
    setMethod(QStringLiteral("PB_ANDERS"), [this] { PB_ANDERS(); });
    auto v = [](QComboBox* c) { return value(c).value_or(QString()); };

    // 2. the form adapted
    oCCPB_REST->hide();
    oCCPB_ANDERS->setText(QStringLiteral("Löschen"));
    oDCCHB_SPLITTING->hide();
    oDCCHB_BUCHART->hide();
    // Loading a scheduled booking sets the kind.
    oDCRB_AUSGABEN->setEnabled(false);
    oDCRB_EINNAHMEN->setEnabled(false);
    oDCRB_UMBUCHUNG->setEnabled(false);
    oDCRB_AUSGABEN->setChecked(true);
    oDCFT_ZUM->setText(QStringLiteral("vom"));
    oDCCHB_AFA->show();
    // 3. the lists of kind "A", the tax account box left empty
    FILL_HGRUPPE(oDCCB_HGRUPPE, QStringLiteral("A"), false, true);
    // The order of the fills matters: sub groups depend on the chosen main group, payees on both,
    // and the account sub groups below on the account main group.
    FILL_UGRUPPE(oDCCB_UGRUPPE, QStringLiteral("A"), v(oDCCB_HGRUPPE));
    FILL_EMPFANG(oDCCB_EMPFANG, QStringLiteral("A"), v(oDCCB_HGRUPPE), v(oDCCB_UGRUPPE), QStringLiteral("   "));
    FILL_FINHG(oDCCB_KONTOHG);
    FILL_STEUERHG(oDCCB_STEUERHG, QStringLiteral("A"));
    FILL_FINUG(oDCCB_KONTOUG, v(oDCCB_KONTOHG));
    // 4.
    setDate(rt::Today());
    // 5. the page's own server on Termin
    m_termin = data::newServer(QStringLiteral("TERMINEADB"));
    // Without an open table the page keeps its filled form, but the grid gets neither server nor
    // columns.
    if (!m_termin || !m_termin->USED())
        return;
    // 6.
    m_termin->SETORDER(QStringLiteral("Datum"));
    oDCBB_BUCHDAT->SUSPENDUPDATE();
    oDCBB_BUCHDAT->USE(m_termin.get(),
                       {fld::Termin::BA, fld::Termin::Datum, fld::Termin::Beleg, fld::Termin::Betrag, fld::Termin::WE});
    // 7.
    // 8. and 9.
    namespace tb = fld::Termin;
    // The lookup servers are members because the columns go on using them; the destructor hands
    // the same four to closeGridServers.
    openBookingColumns(oDCBB_BUCHDAT, *m_termin,
                       {tb::KTO, tb::BA, tb::HG, tb::UG, tb::STKZ, tb::EAName, {tb::Bemerkung, tb::Menge, tb::ME},
                        QStringLiteral("Finanzkonto"), QStringLiteral("Steuerkonto")},
                       m_finug, m_hgdb, m_ugdb, m_stug);
    // 10.
    for (table::Field f : {fld::Termin::ND, fld::Termin::ErfDatum})
        oDCBB_BUCHDAT->OPENCOLUMN(oDCBB_BUCHDAT->ADDCOLUMN(f));
    // 11. the earliest scheduled booking stays selected
    oDCBB_BUCHDAT->SETCOLUMN(3, 3, false);
    oDCBB_BUCHDAT->RESTOREUPDATE();
    // In the order "Datum" set above, the first record is the one with the earliest date.
    m_termin->GOTOP();
    oDCBB_BUCHDAT->REFRESH();
}

TAB_TERMINBUCH::~TAB_TERMINBUCH()
{
    // Members are destroyed right after this body, the child widgets later with the base class, so
    // the grid is parted from its servers here.
    closeGridServers(oDCBB_BUCHDAT, m_termin, {&m_finug, &m_hgdb, &m_ugdb, &m_stug});
}

void TAB_TERMINBUCH::SHOW()
{
    if (setPageCaption(kCaption)) {
        if (!m_termin || bookingrows::isEmpty(*m_termin))
            ui::Dialogs::instance().info(this, ScheduledBookings::noDataText(), gcAchtung);
        else { // the rows; changes typed in the form stay to be booked
            oDCBB_BUCHDAT->refreshRows();
            reloadUntouchedForm();
        }
    }
    show();
}

void TAB_TERMINBUCH::run(bool (ScheduledBookings::*button)(table::DBSERVER&), bool noDataWarns)
{
    if (!m_termin) {
        if (noDataWarns)
            ui::Dialogs::instance().warning(this, ScheduledBookings::noDataText(), gcAchtung);
        else
            ui::Dialogs::instance().info(this, ScheduledBookings::noDataText(), gcAchtung);
        return;
    }
    // Remembered before the call, since the operation may move the shared cursor. If it answers
    // false and the record number is still the same, the form is not reloaded.
    const std::uint32_t selected = m_termin->RECNO();
    bool done = false;
    {
        // The block ends the busy state before the form is filled again.
        BusyGuard busy(this);
        ScheduledBookings bookings(service(), this);
        done = (bookings.*button)(*m_termin);
        oDCBB_BUCHDAT->REFRESH();
    }
    // A refused or declined operation leaves the row selected and the form
    // as the user typed it, ready to be put right.
    if (done || m_termin->RECNO() != selected)
        FILLBUCHUNGSDATEN();
}

void TAB_TERMINBUCH::PB_BUCHEN()
{
    run(&ScheduledBookings::PB_BUCHEN, false);
}

void TAB_TERMINBUCH::PB_ANDERS()
{
    run(&ScheduledBookings::PB_ANDERS, true);
}

void TAB_TERMINBUCH::FILEREPORT(bool lPreview)
{
    printBookingList(this, gridServer(), ScheduledBookings::report(), lPreview);
}
