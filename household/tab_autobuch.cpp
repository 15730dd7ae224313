#include "household/tab_autobuch.h"

#include "core/fillers.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/shellhost.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "framework/testerlaubt.h"
#include "household/tab_buchungen.h"
#include "platform/rt/clock.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QString kCaption = QStringLiteral("Haushaltsbuch Autobuchung");
}

TAB_AUTOBUCH::TAB_AUTOBUCH(TABDW_STANDARD* oOwner, QWidget* parent) : TAB_BUCHUNG(oOwner, parent)
{
    setObjectName(QStringLiteral("TAB_AUTOBUCH"));
    setMethod(QStringLiteral("PB_BUCHEN"), [this] { PB_BUCHEN(); });
    setMethod(QStringLiteral("PB_ANDERS"), [this] { PB_ANDERS(); });
    // 2.
    oCCPB_REST->hide();
    oDCCHB_BUCHART->hide();
    // 3. the finance groups without "ohne Zuordnung"
    FILL_FINHG(oDCCB_KONTOHG);
    // 4.
    oDCCHB_SPLITTING->hide();
    // 5. the kind comes from the loaded row
    oDCRB_AUSGABEN->setEnabled(false);
    oDCRB_EINNAHMEN->setEnabled(false);
    oDCRB_UMBUCHUNG->setEnabled(false);
    // 6.
    const QString description = QStringLiteral("Alle Datensätze buchen");
    oCCPB_ANDERS->setText(QStringLiteral("Buch alle"));
    oCCPB_ANDERS->setProperty("description", description);
    oCCPB_ANDERS->setToolTip(description);
    oCCPB_ANDERS->setStatusTip(description);
}

TAB_AUTOBUCH::~TAB_AUTOBUCH()
{
    closeGrid();
}

void TAB_AUTOBUCH::closeGrid()
{
    closeGridServers(oDCBB_BUCHDAT, m_autoEA, {&m_finug, &m_hgdb, &m_ugdb, &m_stug});
    for (auto* s : {&m_autoEA, &m_finug, &m_hgdb, &m_ugdb, &m_stug})
        s->reset();
}

AutoBookingGenerator::Result TAB_AUTOBUCH::FILLAUTOEADB()
{
    // The table files are erased and created anew: no server may hold them.
    closeGrid();
    AutoBookingGenerator generator;
    const AutoBookingGenerator::Result result = generator.FILLAUTOEADB();
    if (!result.ok)
        ui::Dialogs::instance().warning(this, AutoBookingGenerator::failureText(result.error), gcAchtung);
    else if (!result.leftOut.isEmpty())
        ui::Dialogs::instance().warning(this, AutoBookingGenerator::leftOutText(result.leftOut), gcAchtung);
    return result;
}

void TAB_AUTOBUCH::resetForm()
{
    auto v = [](QComboBox* c) { return value(c).value_or(QString()); };
    // A transfer row may have left the transfer layout behind.
    if (!oDCRB_AUSGABEN->isChecked())
        SETAUSGABEN();
    oDCRB_AUSGABEN->setChecked(true);
    oDCFT_ZUM->setText(QStringLiteral("vom"));
    oDCCHB_AFA->show();
    FILL_HGRUPPE(oDCCB_HGRUPPE, QStringLiteral("A"), false, true);
    FILL_UGRUPPE(oDCCB_UGRUPPE, QStringLiteral("A"), v(oDCCB_HGRUPPE));
    FILL_STEUERHG(oDCCB_STEUERHG, QStringLiteral("A"));
    FILL_FINUG(oDCCB_KONTOUG, v(oDCCB_KONTOHG));
    setDate(rt::Today());
}

void TAB_AUTOBUCH::openGrid()
{
    m_autoEA = data::newServer(QStringLiteral("AUTOEADB"));
    if (!m_autoEA || !m_autoEA->USED()) {
        m_autoEA.reset();
        return;
    }
    m_autoEA->SETORDER(QStringLiteral("EADatum"));
    oDCBB_BUCHDAT->SUSPENDUPDATE();
    oDCBB_BUCHDAT->USE(m_autoEA.get(), {fld::AutoEA::BA, fld::AutoEA::Datum, fld::AutoEA::Betrag, fld::AutoEA::WE});
    namespace ae = fld::AutoEA;
    openBookingColumns(oDCBB_BUCHDAT, *m_autoEA,
                       {ae::KTO, ae::BA, ae::HG, ae::UG, ae::STKZ, ae::EAName, {ae::Bemerkung, ae::Menge, ae::ME},
                        QStringLiteral("Finanzkonto"), QStringLiteral("Steuerkonto")},
                       m_finug, m_hgdb, m_ugdb, m_stug);
    oDCBB_BUCHDAT->SETCOLUMN(3, 3, false);
    oDCBB_BUCHDAT->RESTOREUPDATE();
    // The earliest row is selected and loaded.
    m_autoEA->GOTOP();
    oDCBB_BUCHDAT->REFRESH();
}

void TAB_AUTOBUCH::SHOW()
{
    // Nothing is regenerated while the page stays on screen.
    if (setPageCaption(kCaption) || !owner()) {
        const bool rebuilt = FILLAUTOEADB().ok;
        resetForm();
        // Rows left from an earlier rebuild may be booked or out of date by
        // now: after a failed one the list stays empty.
        if (rebuilt)
            openGrid();
        if (rebuilt && (!m_autoEA || bookingrows::isEmpty(*m_autoEA)))
            ui::Dialogs::instance().info(this, AutoBookings::noDataText(), gcAchtung);
    }
    show();
}

void TAB_AUTOBUCH::loadCurrentRow()
{
    FILLBUCHUNGSDATEN();
    service(); // the draft follows the form just loaded
}

void TAB_AUTOBUCH::markBooked()
{
    oCCPB_ANDERS->setEnabled(false);
    oCCPB_BUCHEN->setEnabled(false);
    oCCPB_BUCHEN->setText(QStringLiteral("Gebucht!"));
}

QString TAB_AUTOBUCH::PB_BUCHEN()
{
    if (!m_autoEA) {
        QString msg = TESTERLAUBT(ErlaubnisBuchung);
        ui::Dialogs::instance().info(this, msg.isEmpty() ? AutoBookings::noDataText() : msg, gcAchtung);
        return {};
    }
    const std::uint32_t selected = m_autoEA->RECNO();
    QString kind;
    {
        // The grid's refresh must not reload the form under the posting.
        BusyGuard busy(this);
        kind = AutoBookings(service(), this).PB_BUCHEN(*m_autoEA);
        oDCBB_BUCHDAT->REFRESH();
    }
    // A refused booking keeps the form as the user changed it.
    if (!kind.isEmpty() || m_autoEA->RECNO() != selected)
        FILLBUCHUNGSDATEN();
    if (kind == QLatin1String("A") || kind == QLatin1String("E"))
        markBooked();
    return kind;
}

AutoBookings::Run TAB_AUTOBUCH::PB_ANDERS()
{
    if (!m_autoEA) {
        QString msg = TESTERLAUBT(ErlaubnisBuchung);
        ui::Dialogs::instance().warning(this, msg.isEmpty() ? AutoBookings::noDataText() : msg, gcAchtung);
        return {};
    }
    AutoBookings::Run run;
    {
        // Each step loads its own row; the grid takes no input and its
        // events load nothing until the loop is over.
        BusyGuard busy(this);
        oDCBB_BUCHDAT->setEnabled(false);
        AutoBookings bookings(service(), this);
        bookings.loadRow = [this] { loadCurrentRow(); };
        run = bookings.PB_ANDERS(*m_autoEA);
        oDCBB_BUCHDAT->setEnabled(true);
        oDCBB_BUCHDAT->REFRESH();
    }
    FILLBUCHUNGSDATEN();
    if (run.expenseOrIncome)
        markBooked();
    return run;
}

void TAB_AUTOBUCH::FILEREPORT(bool lPreview)
{
    printBookingList(this, gridServer(), AutoBookings::report(), lPreview);
}
