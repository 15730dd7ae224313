/*
 * Builds the common search page and runs what the single pages share: the form from a table of
 * controls, a grid on a bookings server of the page's own, and the actions for sum, voucher,
 * printing and export. A derived page is meant to turn its choice into a Scope in NEUSCOPE and
 * pass it to scopeTo, which sets that server to the new list; sum, print and export then use the
 * same server and so the same list. Selecting a row leads through CELLSELECT to the voucher
 * display, which PB_BELEG later reads back. When the bookings table does not open, m_eadb stays
 * null and record movement, sum and export do nothing.
 */
#include "search/tab_recherche.h"

#include "search/buchexport.h"
#include "search/recherchedruck.h"
#include "household/tab_buchungen.h"
#include "platform/rt/dates.h"

#include "core/dlg_eadatenanders.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/icons.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "household/tab_buchung.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

using namespace form;

namespace {

const QColor kSeite(128, 150, 210);
const QColor kAnzeige(220, 220, 220);

// A centred label without text; the sum and voucher displays start empty and are filled by
// PB_SUMME and SETBELEGSUMME.
ControlRow display(int id, const char* name, QRect place)
{
    return label(id, name, {}, place, style::Center);
}

} // namespace

// Built on the first call and shared by all pages after that, so a page must not expect changes of
// its own in it. The control names are the keys by which the constructor fetches the widgets.
const FormSpec& TAB_RECHERCHE_FRM::formSpec()
{
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_RECHERCHE_FRM"), .caption = QStringLiteral("DataWindow Caption"),
                   .place = QRect(0, 0, 519, 257), .font = {QStringLiteral("MS Shell Dlg"), 8}};
        // The hidden SE_TEXTSUCHE (x from 194 to 274) and PB_FIND (276 to 289) lie over CB_UGRUPPE
        // (195 to 289), so a page shows either the free-text search or that combo.
        f.controls = {
            button(100, "PB_SUMME", u("Summe"), {457, 22, 53, 14}),
            group(101, "GB_AUSWAHL", u("Auswahl"), {2, 2, 292, 52}),
            label(102, "FT_BA", u("Buchungsart"), {10, 16, 80, 12}),
            combo(103, "CB_BA", {9, 30, 80, 72}, style::DropDownList | style::Sorted),
            label(104, "FT_HGRUPPE", u("Hauptgruppe"), {96, 16, 67, 12}),
            combo(105, "CB_HGRUPPE", {96, 30, 94, 155}, style::DropDownList | style::Sorted),
            label(106, "FT_UGRUPPE", u("Untergruppe"), {196, 16, 92, 12}),
            combo(107, "CB_UGRUPPE", {195, 30, 94, 155}, style::DropDownList | style::Sorted),
            group(108, "GB_DATUM", u("Bereich"), {297, 2, 83, 52}),
            label(109, "FT_VONDAT", u("von :"), {303, 18, 17, 12}),
            label(110, "FT_BISDAT", u("bis :"), {303, 35, 17, 13}),
            display(111, "FT_SUMME", {458, 40, 53, 13}),
            picker(112, "DP_VONDAT", {322, 17, 54, 13}),
            picker(113, "DP_BISDAT", {322, 35, 54, 13}),
            button(114, "PB_EXPORT", u("Export"), {457, 6, 53, 13}),
            display(115, "FT_BELEGSUMME", {390, 35, 53, 13}),
            display(116, "FT_BELEG", {390, 17, 38, 13}),
            grid(117, "BB_BUCHDAT", {2, 60, 514, 194}),
            edit(118, "SE_TEXTSUCHE", {194, 30, 80, 13}, {}, {}, style::Hidden),
            button(119, "PB_FIND", {}, {276, 30, 13, 13}, style::Hidden),
            group(120, "GB_BELEG", u("Belegsumme"), {383, 2, 67, 52}),
            button(121, "PB_BELEG", {}, {430, 18, 13, 12}),
        };
        // Looked up by name and not by position, so rows can be added or moved above without the
        // field spec landing on another control.
        for (ControlRow& r : f.controls)
            if (r.name == QLatin1String("SE_TEXTSUCHE"))
                r.fieldSpec = makeFieldSpec<FS_C24>;
        return f;
    }();
    return spec;
}

TAB_RECHERCHE_FRM::TAB_RECHERCHE_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    // Has to come first: the lookups below ask for controls by the names given in formSpec, and a
    // name changed there must be changed here too.
    buildPage(formSpec(), kSeite);
    oDCPB_SUMME = control<QPushButton>(QStringLiteral("PB_SUMME"));
    GB_AUSWAHL = control<QGroupBox>(QStringLiteral("GB_AUSWAHL"));
    FT_BA = control<QLabel>(QStringLiteral("FT_BA"));
    CB_BA = control<CMBSTANDARD>(QStringLiteral("CB_BA"));
    FT_HGRUPPE = control<QLabel>(QStringLiteral("FT_HGRUPPE"));
    CB_HGRUPPE = control<CMBSTANDARD>(QStringLiteral("CB_HGRUPPE"));
    FT_UGRUPPE = control<QLabel>(QStringLiteral("FT_UGRUPPE"));
    CB_UGRUPPE = control<CMBSTANDARD>(QStringLiteral("CB_UGRUPPE"));
    GB_DATUM = control<QGroupBox>(QStringLiteral("GB_DATUM"));
    FT_VONDAT = control<QLabel>(QStringLiteral("FT_VONDAT"));
    FT_BISDAT = control<QLabel>(QStringLiteral("FT_BISDAT"));
    FT_SUMME = control<QLabel>(QStringLiteral("FT_SUMME"));
    DP_VONDAT = control<QDateEdit>(QStringLiteral("DP_VONDAT"));
    DP_BISDAT = control<QDateEdit>(QStringLiteral("DP_BISDAT"));
    oDCPB_EXPORT = control<QPushButton>(QStringLiteral("PB_EXPORT"));
    FT_BELEGSUMME = control<QLabel>(QStringLiteral("FT_BELEGSUMME"));
    FT_BELEG = control<QLabel>(QStringLiteral("FT_BELEG"));
    BB_BUCHDAT = control<STDBBROWSER>(QStringLiteral("BB_BUCHDAT"));
    SE_TEXTSUCHE = control<SLESTANDARD>(QStringLiteral("SE_TEXTSUCHE"));
    oDCPB_FIND = control<QPushButton>(QStringLiteral("PB_FIND"));
    GB_BELEG = control<QGroupBox>(QStringLiteral("GB_BELEG"));
    oDCPB_BELEG = control<QPushButton>(QStringLiteral("PB_BELEG"));
    for (QWidget* w : {static_cast<QWidget*>(GB_AUSWAHL), static_cast<QWidget*>(GB_DATUM),
                       static_cast<QWidget*>(GB_BELEG)})
        form::setBackground(w, kSeite);
    for (QLabel* l : {FT_SUMME, FT_BELEGSUMME, FT_BELEG}) {
        // A QLabel does not paint a background of its own by default; without this the display
        // colour would not show.
        l->setAutoFillBackground(true);
        form::setBackground(l, kAnzeige);
    }
    oDCPB_FIND->setIcon(ICONSUCHEN::icon());
    oDCPB_BELEG->setIcon(ICONSUCHEN::icon());
    BB_BUCHDAT->BACKGROUND(QColor(128, 255, 255));
    BB_BUCHDAT->ENABLEINACTIVESELECTION(true);
    BB_BUCHDAT->ENABLESELECTOR(true);
    BB_BUCHDAT->FREEZE(2);
    BB_BUCHDAT->AUTOREFRESHTIME(1000);
}

// ---------------------------------------------------------------- page

TAB_RECHERCHE::TAB_RECHERCHE(TABDW_STANDARD* oOwner, recherche::PageKind kind)
    : TAB_RECHERCHE_FRM(oOwner), m_kind(kind)
{
    // The names are those of the buttons in formSpec.
    setMethod(QStringLiteral("PB_SUMME"), [this] { PB_SUMME(); });
    setMethod(QStringLiteral("PB_BELEG"), [this] { PB_BELEG(); });
    setMethod(QStringLiteral("PB_EXPORT"), [this] { PB_EXPORT(); });
    for (QDateEdit* d : {DP_VONDAT, DP_BISDAT}) {
        // Set before the signal is connected, so that the starting dates do not set off a scope
        // change while the page is still being built.
        d->setDate(rt::Today());
        connect(d, &QDateEdit::dateChanged, this, [this] { DATETIMESELECTIONCHANGED(); });
    }
    if (glFontBrowser)
        BB_BUCHDAT->FONT(form::pageFont(gnFontKonstant));
    // The caption carries gcBasisWE because the sum is taken over Betrag_BW and not over the
    // Betrag column of the grid.
    oDCPB_SUMME->setText(QStringLiteral("Summe ") + gcBasisWE);

    m_eadb = data::newServer(QStringLiteral("EADB"));
    // Without the table the page still exists, but its grid gets neither server nor columns. The
    // reset makes null the one sign of this, which the methods below test before they use the
    // server.
    if (!m_eadb || !m_eadb->USED()) {
        m_eadb.reset();
        m_earliest = rt::Today();
        return;
    }
    m_eadb->SETORDER(QStringLiteral("EADatum"));
    m_eadb->GOTOP();
    // Done before the grid uses the server, so the moves to the first booking and back are not
    // seen there.
    rememberEarliest();
    BB_BUCHDAT->SUSPENDUPDATE();
    namespace ea = fld::EADB;
    BB_BUCHDAT->USE(m_eadb.get(), {ea::BA, ea::Datum, ea::Beleg, ea::Betrag, ea::Saldo, ea::WE});
    // Negative balances are shown in red; a balance of exactly zero keeps the normal colour.
    if (BDATACOLUMN* saldo = BB_BUCHDAT->GETCOLUMN(ea::Saldo))
        saldo->ADDCOLORCONDITION([](const BROWSERROW& row) { return row.FIELDGET(ea::Saldo).toDouble() < 0; },
                                 QColor(255, 0, 0));
    openBookingColumns(BB_BUCHDAT, *m_eadb,
                       {ea::KTO, ea::BA, ea::HG, ea::UG, ea::STKZ, ea::EAName,
                        {ea::Bemerkung, ea::Menge, ea::ME, ea::EAK}, QStringLiteral("Finanzkonto UG"),
                        QStringLiteral("Steuerkonto UG")},
                       m_finug, m_hgdb, m_ugdb, m_stug);
    for (table::Field f : {ea::ND, ea::InvNr, ea::Betrag_BW, ea::ErfDatum, ea::AndDatum})
        BB_BUCHDAT->OPENCOLUMN(BB_BUCHDAT->ADDCOLUMN(f));
    // Comes after the last column is added, as it widens just the columns present at that moment.
    SETCOLUMN();
    BB_BUCHDAT->RESTOREUPDATE();
    // Called from a constructor, this runs the version of this class even when a derived page
    // overrides ZOOMFONT.
    if (glFontAnpass)
        ZOOMFONT();
}

TAB_RECHERCHE::~TAB_RECHERCHE()
{
    // The grid was given a raw pointer to m_eadb, and the unique_ptr members are destroyed right
    // after this body. Grid and servers therefore have to be released together here.
    closeGridServers(BB_BUCHDAT, m_eadb, {&m_finug, &m_hgdb, &m_ugdb, &m_stug});
}

// Falls back to today when there is no server, no booking or no valid date in the first one. The
// server's order and record are put back, so it can also be called while a list is shown.
void TAB_RECHERCHE::rememberEarliest()
{
    m_earliest = rt::Today();
    if (!m_eadb)
        return;
    // Record and order are noted before the switch to EADatum, which would otherwise lose them.
    const std::uint32_t at = m_eadb->RECNO();
    const QString order = m_eadb->ORDERINFO(table::DBOI_NAME).toString();
    m_eadb->SETORDER(QStringLiteral("EADatum"));
    // The earliest booking is the first of the whole table, whatever the scope.
    const QVariant top = m_eadb->ORDERSCOPE(table::TOPSCOPE);
    const QVariant bottom = m_eadb->ORDERSCOPE(table::BOTTOMSCOPE);
    if (m_eadb->GOTOP() && !m_eadb->EoF()) {
        const QDate first = m_eadb->FIELDGET(fld::EADB::Datum).toDate();
        if (first.isValid())
            m_earliest = first;
    }
    // The scope values were read under order EADatum, so they are set again before the earlier
    // order returns.
    m_eadb->ORDERSCOPE(table::TOPSCOPE, top);
    m_eadb->ORDERSCOPE(table::BOTTOMSCOPE, bottom);
    m_eadb->SETORDER(order);
    // Comes last, because the steps before it may move the record.
    m_eadb->GOTO(at);
}

// Adds to the present widths, so each call widens the columns again: 80 becomes 90, a second call
// makes it 100. Meant to run once per set of columns.
void TAB_RECHERCHE::SETCOLUMN()
{
    for (BDATACOLUMN* c : BB_BUCHDAT->COLUMNLIST())
        c->WIDTH(c->WIDTH() + 10);
    BB_BUCHDAT->RECALCULATE();
}

void TAB_RECHERCHE::GOTOP()
{
    if (m_eadb)
        BB_BUCHDAT->GOTOP();
}

void TAB_RECHERCHE::GOBOTTOM()
{
    if (m_eadb)
        BB_BUCHDAT->GOBOTTOM();
}

void TAB_RECHERCHE::SKIPNEXT()
{
    if (m_eadb)
        skipNextStaying(BB_BUCHDAT);
}

void TAB_RECHERCHE::SKIPPREVIOUS()
{
    if (m_eadb)
        BB_BUCHDAT->SKIPPREVIOUS();
}

// The buttons PB_FIND and PB_BELEG are left out; they show an icon and have no text to scale.
void TAB_RECHERCHE::ZOOMFONT()
{
    zoomPage({{BB_BUCHDAT},
              controlsNamed({"FT_BA", "FT_HGRUPPE", "FT_UGRUPPE", "FT_VONDAT", "FT_BISDAT", "FT_SUMME",
                             "FT_BELEGSUMME", "FT_BELEG", "DP_VONDAT", "DP_BISDAT", "PB_EXPORT", "PB_SUMME", "CB_BA",
                             "CB_HGRUPPE", "CB_UGRUPPE", "SE_TEXTSUCHE"}),
              {GB_AUSWAHL, GB_DATUM, GB_BELEG}});
}

// Reached from both pickers. NEUSCOPE does nothing in this class, so a change of date has an
// effect only on a page that overrides it.
void TAB_RECHERCHE::DATETIMESELECTIONCHANGED()
{
    NEUSCOPE();
}

void TAB_RECHERCHE::setDates(const QDate& from, const QDate& to)
{
    // Both pickers stay silent until the function returns. Otherwise the first setDate would scope
    // the list to the new start with the old end, for instance from May to March. No scope change
    // follows from here, so the caller has to see to it.
    const QSignalBlocker a(DP_VONDAT), b(DP_BISDAT);
    DP_VONDAT->setDate(from.isValid() ? from : rt::Today());
    DP_BISDAT->setDate(to.isValid() ? to : rt::Today());
}

QDate TAB_RECHERCHE::fromDate() const
{
    return DP_VONDAT->date();
}

QDate TAB_RECHERCHE::toDate() const
{
    return DP_BISDAT->date();
}

void TAB_RECHERCHE::scopeTo(const recherche::Scope& scope)
{
    // The sum belongs to the list being left, so it goes even when there is no server to scope.
    FT_SUMME->clear();
    if (!m_eadb)
        return;
    // applyScope leaves the server on the last booking of the new list.
    BB_BUCHDAT->SUSPENDUPDATE();
    recherche::applyScope(*m_eadb, scope);
    BB_BUCHDAT->RESTOREUPDATE();
}

void TAB_RECHERCHE::bindSorted(QComboBox* combo, QList<ComboEntry> entries, int fixedTop)
{
    // Keeps the start of the sort within the list: with a fixedTop of 1 and no entries it becomes
    // 0, where begin() + 1 would point past the end.
    const int top = std::clamp(fixedTop, 0, int(entries.size()));
    // Case is ignored and equal texts keep their order. With fixedTop 1, "alle", "Miete", "auto"
    // becomes "alle", "auto", "Miete".
    std::stable_sort(entries.begin() + top, entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    combo->clear();
    for (const ComboEntry& e : entries)
        combo->addItem(e.text, e.value);
    // The first entry becomes the choice; -1 stands for no choice in an empty combo.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void TAB_RECHERCHE::showPage(const QString& caption)
{
    setPageCaption(caption);
    show();
}

// ---------------------------------------------------------------- actions

void TAB_RECHERCHE::PB_SUMME()
{
    if (!m_eadb)
        return;
    // listSum moves the very server the grid shows, so redrawing waits until the server is back on
    // its record.
    BB_BUCHDAT->SUSPENDUPDATE();
    // The kind decides the sign: for kind "A", amounts of -50.00 and -20.00 add up to -70.00 and
    // are shown as 70.00.
    const Money sum = recherche::listSum(*m_eadb, form::valueOf(CB_BA));
    BB_BUCHDAT->RESTOREUPDATE();
    FT_SUMME->setText(recherche::sumText(sum));
}

void TAB_RECHERCHE::CELLSELECT(BBROWSER* grid)
{
    if (grid == BB_BUCHDAT)
        FILLBUCHUNGSDATEN();
}

void TAB_RECHERCHE::FILLBUCHUNGSDATEN()
{
    SETBELEGSUMME(currentRecord(BB_BUCHDAT));
}

// Record 0 means there is no current row; both displays then keep their texts. Only the record
// number is passed on, as the voucher is looked up through the shared bookings server and the
// grid's own server keeps its place.
void TAB_RECHERCHE::SETBELEGSUMME(std::uint32_t nRecno)
{
    if (nRecno == 0)
        return;
    const recherche::VoucherDisplay shown = recherche::voucherDisplay(nRecno);
    FT_BELEG->setText(shown.beleg);
    FT_BELEGSUMME->setText(shown.summe);
}

void TAB_RECHERCHE::CELLDOUBLECLICK(BBROWSER* grid)
{
    if (grid != BB_BUCHDAT)
        return;
    // Noted before the dialog opens, so the journal is opened at the booking that was clicked.
    const std::uint32_t recno = currentRecord(BB_BUCHDAT);
    const ChangeBookingResult result = changeBooking(owner(), recno);
    // A transfer half is not edited here but in the journal. After saving or cancelling the grid
    // is redrawn; other results need nothing.
    if (result == ChangeBookingResult::Transfer) {
        openJournalAt(owner(), recno);
    } else if (result == ChangeBookingResult::Saved || result == ChangeBookingResult::Cancelled) {
        BB_BUCHDAT->REFRESH();
    }
}

void skipNextStaying(BBROWSER* grid)
{
    grid->SKIP(1);
    // EoF shows only after the step past the last row, hence the move first and the step back
    // after it. A grid without server is not tested.
    if (table::DBSERVER* s = grid->SERVER(); s && s->EoF())
        grid->SKIP(-1);
}

void openJournalAt(TABDW_STANDARD* window, std::uint32_t nRecno)
{
    ShellHost* shell = window ? window->shell() : nullptr;
    // The household book is reached through an operation registered by name. Without window, shell
    // or registration the call does nothing and gives no message.
    if (const ShellHost::Handler* open = ShellHost::registeredOperation(QStringLiteral("OPENHBUCH")); shell && open)
        (*open)(*shell, {QStringLiteral("TAB_BUCHUNGEN"), int(nRecno)});
}

void TAB_RECHERCHE::PB_BELEG()
{
    // The label itself holds the chosen voucher. The text compared below must stay the same as the
    // one voucherDisplay returns for a booking without voucher, or that text would be taken for a
    // voucher number.
    const QString beleg = rt::AllTrim(FT_BELEG->text());
    if (beleg == QLatin1String("kein Beleg")) {
        ui::Dialogs::instance().info(this, QStringLiteral("Es wurde kein Beleg ausgewählt!"), QStringLiteral("kein Beleg"));
        return;
    }
    if (TABDW_STANDARD* window = owner())
        window->SHOW(QStringLiteral("TAB_RECHERCHE_BELEG"), beleg);
}

// ---------------------------------------------------------------- printing and export

void TAB_RECHERCHE::FILEREPORT(bool lPreview)
{
    // The derived page supplies text and kind number; a page with a layout of its own overrides
    // RPTAUSGABE and keeps this entry point.
    RPTAUSGABE(lPreview, reportText(), reportKind());
}

QString TAB_RECHERCHE::LESE_LISTNAME(const QString& cText, int nArt) const
{
    // The criteria are passed by position and most are plain texts, so two swapped ones would
    // compile and show up only in the printed line.
    return recherche::criteriaLine(cText, nArt,
                                   {form::valueOf(CB_BA), CB_BA->currentText(), CB_HGRUPPE->currentText(),
                                    CB_UGRUPPE->currentText(), SE_TEXTSUCHE->text(), rt::DTOC(fromDate()),
                                    rt::DTOC(toDate())});
}

void TAB_RECHERCHE::RPTAUSGABE(bool lPreview, const QString& cText, int nArt)
{
    // Prints from the grid's server, hence with the order and scope set last by scopeTo.
    printBookingList(this, m_eadb.get(), recherche::standardReport(LESE_LISTNAME(cText, nArt)), lPreview);
}

void TAB_RECHERCHE::PB_EXPORT()
{
    DBF_EXPORT(recherche::exportName(exportPrefix(), CB_BA->currentText(), CB_HGRUPPE->currentText()));
}

void TAB_RECHERCHE::DBF_EXPORT(const QString& cName)
{
    if (!m_eadb)
        return;
    // The path is put together without a separator, so gcExportPfad has to end with one:
    // "C:/Daten/" and "Liste" give "C:/Daten/Liste.dbf".
    const QString file = ui::Dialogs::instance().saveFileName(
        this, QString(), gcExportPfad + cName + QStringLiteral(".dbf"), QStringLiteral("DBF-Datenbank (*.DBF)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    // The export reads through the grid's server, so the grid must not redraw meanwhile. Updates
    // are restored before a possible message, so the grid is live again behind it.
    BB_BUCHDAT->SUSPENDUPDATE();
    const recherche::BookingExport::Result result = recherche::BookingExport(this).run(*m_eadb, file);
    BB_BUCHDAT->RESTOREUPDATE();
    // Only a failure is reported; a successful export ends without a message.
    if (!result.error.isEmpty())
        ui::Dialogs::instance().warning(this, result.error, QStringLiteral("Export"));
}
