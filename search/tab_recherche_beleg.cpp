/*
 * Builds and runs a page with two linked grids: vouchers from BELEGDB in one, the bookings of the
 * current voucher from EADB in the other. A row change in the voucher grid arrives at CELLSELECT,
 * and FILL_BELEGDATEN then fills the labels, keeps the booking rows for printing and narrows the
 * booking server to that voucher. The type combo decides order and scope of the voucher server,
 * and FINDBELEG may change that filter before it jumps to a number. Either server is null after a
 * failed open, so the methods test it before use.
 */
#include "search/tab_recherche_beleg.h"

#include "core/dlg_eadatenanders.h"
#include "core/fillers.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "household/tab_buchung.h"
#include "platform/rt/strings.h"
#include "reports/rptbeleg.h"
#include "search/recherchedruck.h"
#include "search/recherchelogik.h"
#include "search/tab_recherche.h"

#include <QLabel>
#include <QPushButton>

using namespace form;

namespace {

const QColor kSeite(128, 150, 210);
const QColor kAnzeige(220, 220, 220);

ControlRow value(int id, const char* name, QRect place)
{
    return label(id, name, {}, place, style::Right);
}

} // namespace

const FormSpec& TAB_RECHERCHE_BELEG_FRM::formSpec()
{
    // The spec is built once, on the first call, and then shared: the constructor creates the
    // controls from it and ZOOMFONT reads names and ids from it.
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_RECHERCHE_BELEG_FRM"), .place = QRect(0, 0, 519, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        f.controls = {
            label(100, "FT_BELART", u("Belegart"), {10, 10, 40, 11}),
            combo(101, "CB_BELEGART", {53, 9, 85, 129}),
            label(102, "FT_HGRUPPE", u("Beleg-Nr."), {10, 27, 30, 11}),
            edit(103, "SE_BELEGNR", {70, 27, 42, 13}, QStringLiteral("999999")),
            label(104, "FT_BELEGART", {}, {53, 27, 15, 13}),
            button(105, "PB_FIND", u("Find"), {115, 27, 23, 13}, style::Default),
            label(106, "FT_KONTOALT", u("Kontostand Alt"), {319, 10, 57, 11}),
            label(107, "FT_KONTONEU", u("Kontostand Neu"), {319, 27, 57, 11}),
            value(108, "FT_KONTOALTWERT", {378, 10, 54, 12}),
            value(109, "FT_KONTONEUWERT", {378, 27, 53, 13}),
            value(110, "FT_ABGANGWERT", {237, 27, 53, 13}),
            value(111, "FT_ZUGANGWERT", {237, 10, 53, 12}),
            label(112, "FT_ZUGANG", u("Summe Zugang"), {179, 10, 57, 11}),
            label(113, "FT_ABGANG", u("Summe Abgang"), {179, 27, 57, 11}),
            value(114, "FT_BELSUMMEWERT", {237, 44, 53, 12}),
            label(115, "FT_BELSUMME", u("Belegsumme"), {179, 44, 57, 11}),
            label(116, "FT_BELEG", u("Belegdaten"), {8, 59, 54, 11}),
            label(117, "FT_BUCHDAT", u("Buchungsdaten"), {179, 59, 53, 11}),
            label(118, "FT_HINWEIS", u("Der Beleg wurde bei verschidene Finanzkonten gebucht!"), {319, 45, 185, 11},
                  style::Hidden),
            grid(119, "BB_BELEG", {2, 72, 167, 182}),
            grid(120, "BB_BELEGDAT", {172, 72, 344, 182}),
        };
        for (ControlRow& r : f.controls)
            if (r.name == QLatin1String("FT_BELEGART"))
                r.font = kCourier;
        return f;
    }();
    return spec;
}

TAB_RECHERCHE_BELEG_FRM::TAB_RECHERCHE_BELEG_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    buildPage(formSpec(), kSeite);
    CB_BELEGART = control<CMBSTANDARD>(QStringLiteral("CB_BELEGART"));
    SE_BELEGNR = control<SLESTANDARD>(QStringLiteral("SE_BELEGNR"));
    FT_BELEGART = control<QLabel>(QStringLiteral("FT_BELEGART"));
    oDCPB_FIND = control<QPushButton>(QStringLiteral("PB_FIND"));
    FT_KONTOALTWERT = control<QLabel>(QStringLiteral("FT_KONTOALTWERT"));
    FT_KONTONEUWERT = control<QLabel>(QStringLiteral("FT_KONTONEUWERT"));
    FT_ABGANGWERT = control<QLabel>(QStringLiteral("FT_ABGANGWERT"));
    FT_ZUGANGWERT = control<QLabel>(QStringLiteral("FT_ZUGANGWERT"));
    FT_BELSUMMEWERT = control<QLabel>(QStringLiteral("FT_BELSUMMEWERT"));
    FT_HINWEIS = control<QLabel>(QStringLiteral("FT_HINWEIS"));
    BB_BELEG = control<STDBBROWSER>(QStringLiteral("BB_BELEG"));
    BB_BELEGDAT = control<STDBBROWSER>(QStringLiteral("BB_BELEGDAT"));
    for (QLabel* l : {FT_BELEGART, FT_KONTOALTWERT, FT_KONTONEUWERT, FT_ABGANGWERT, FT_ZUGANGWERT, FT_BELSUMMEWERT}) {
        l->setAutoFillBackground(true);
        form::setBackground(l, kAnzeige);
    }
    // The spec hides this hint, so here it just gets its colours; FILL_BELEGDATEN shows it when
    // voucherDetails reports other accounts.
    FT_HINWEIS->setAutoFillBackground(true);
    QPalette pal = FT_HINWEIS->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    pal.setColor(QPalette::Window, Qt::white);
    FT_HINWEIS->setPalette(pal);
    BB_BELEG->BACKGROUND(QColor(0, 255, 255));
    BB_BELEGDAT->BACKGROUND(QColor(128, 255, 255));
    for (STDBBROWSER* g : {BB_BELEG, BB_BELEGDAT}) {
        g->ENABLESELECTOR(true);
        g->ENABLEINACTIVESELECTION(true);
    }
}

// ---------------------------------------------------------------- page

TAB_RECHERCHE_BELEG::TAB_RECHERCHE_BELEG(TABDW_STANDARD* oOwner) : TAB_RECHERCHE_BELEG_FRM(oOwner)
{
    setObjectName(QStringLiteral("TAB_RECHERCHE_BELEG"));
    setMethod(QStringLiteral("PB_FIND"), [this] { PB_FIND(); });
    if (glFontBrowser)
        for (STDBBROWSER* g : {BB_BELEG, BB_BELEGDAT})
            g->FONT(form::pageFont(gnFontKonstant));
    // The combo is filled first, since the label copies the value it then holds.
    FILL_BELEGART(CB_BELEGART, true);
    FT_BELEGART->setText(form::valueOf(CB_BELEGART));

    m_eadb = data::newServer(QStringLiteral("EADB"));
    if (m_eadb && m_eadb->USED()) {
        namespace ea = fld::EADB;
        // FILL_BELEGDATEN later sets its bounds with a lookup key of this order; under another
        // order they would miss the voucher's bookings.
        m_eadb->SETORDER(QStringLiteral("Beleg"));
        BB_BELEGDAT->USE(m_eadb.get(), {ea::BA, ea::Datum, ea::Betrag, ea::WE});
        // The related columns are found by key fields of the booking: the account here, then kind
        // and group, then kind, group and sub-group. Their servers are members so that they
        // outlive the constructor and the destructor can close them.
        openRelatedColumn(BB_BELEGDAT, *m_eadb, m_finug, QStringLiteral("FINUGDB"), QStringLiteral("FinHGUG"),
                          {ea::KTO}, QStringLiteral("Finanzkonto UG"));
        openRelatedColumn(BB_BELEGDAT, *m_eadb, m_hgdb, QStringLiteral("HGDB"), QStringLiteral("SaHG"),
                          {ea::BA, ea::HG}, QStringLiteral("Sachkonto HG"));
        openRelatedColumn(BB_BELEGDAT, *m_eadb, m_ugdb, QStringLiteral("UGDB"), QStringLiteral("SaUG"),
                          {ea::BA, ea::HG, ea::UG}, QStringLiteral("Sachkonto UG"));
        BB_BELEGDAT->OPENCOLUMN(BB_BELEGDAT->ADDCOLUMN(ea::Bemerkung));
        BB_BELEGDAT->OPENCOLUMN(BB_BELEGDAT->ADDCOLUMN(ea::EAName, QStringLiteral("Empfänger/Absender")));
        openRelatedColumn(BB_BELEGDAT, *m_eadb, m_stug, QStringLiteral("STEUERUGDB"), QStringLiteral("StUG"),
                          {ea::BA, ea::STKZ}, QStringLiteral("Steuerkonto"));
        for (table::Field f : {ea::ErfDatum, ea::AndDatum})
            BB_BELEGDAT->OPENCOLUMN(BB_BELEGDAT->ADDCOLUMN(f));
        // Runs after the last ADDCOLUMN, so that the extra 10 reaches the related columns too;
        // RECALCULATE then works with the final widths.
        for (BDATACOLUMN* c : BB_BELEGDAT->COLUMNLIST())
            c->WIDTH(c->WIDTH() + 10);
        BB_BELEGDAT->RECALCULATE();
    } else {
        // A server that was created but not opened is dropped, so that a null test is enough in
        // the other methods.
        m_eadb.reset();
    }

    m_beleg = data::newServer(QStringLiteral("BELEGDB"));
    if (m_beleg && m_beleg->USED()) {
        namespace bel = fld::Beleg;
        m_beleg->SETORDER(QStringLiteral("Datum"));
        BB_BELEG->USE(m_beleg.get(), {bel::Datum, bel::Beleg, bel::BelSumme, bel::WE});
        const std::pair<table::Field, int> widths[]{
            {bel::Datum, 70}, {bel::Beleg, 80}, {bel::BelSumme, 90}, {bel::WE, 40}};
        for (const auto& [name, width] : widths)
            if (BDATACOLUMN* c = BB_BELEG->GETCOLUMN(name))
                c->WIDTH(width);
        if (BDATACOLUMN* c = BB_BELEG->GETCOLUMN(bel::BelSumme))
            c->CAPTION(QStringLiteral("Belegsumme"));
        openRelatedColumn(BB_BELEG, *m_beleg, m_belegFinug, QStringLiteral("FINUGDB"), QStringLiteral("FinHGUG"),
                          {bel::KTO}, QStringLiteral("Finanzkonto UG"));
        BB_BELEG->RECALCULATE();
        // Starts at the end of the date order. The booking server is already set up above, so a
        // row report from this move finds it ready.
        BB_BELEG->GOBOTTOM();
    } else {
        m_beleg.reset();
    }
    if (glFontAnpass)
        ZOOMFONT();
}

TAB_RECHERCHE_BELEG::~TAB_RECHERCHE_BELEG()
{
    // The grids were given raw pointers to these servers, so they let go before anything is
    // closed.
    BB_BELEG->UNUSE();
    BB_BELEGDAT->UNUSE();
    // The relations start from the two main servers and lead to the others; they are cut before
    // the next loop closes the related ones.
    for (auto* s : {&m_eadb, &m_beleg})
        if (*s)
            (*s)->CLEARRELATION();
    for (auto* s : {&m_eadb, &m_finug, &m_hgdb, &m_ugdb, &m_stug, &m_beleg, &m_belegFinug})
        if (*s)
            (*s)->CLOSE();
}

// Switches the voucher list between two views: no type gives the vouchers in date order without
// bounds, a type gives its vouchers in number order. FINDBELEG also calls it directly after
// changing the combo in code.
void TAB_RECHERCHE_BELEG::LISTBOXSELECT(QComboBox* control)
{
    if (control != CB_BELEGART || !m_beleg)
        return;
    const QString type = form::valueOf(CB_BELEGART);
    FT_BELEGART->setText(type);
    SE_BELEGNR->clear();
    BB_BELEG->SUSPENDUPDATE();
    if (rt::Empty(type)) {
        m_beleg->SETORDER(QStringLiteral("Datum"));
        m_beleg->ORDERSCOPE(table::TOPSCOPE);
        m_beleg->ORDERSCOPE(table::BOTTOMSCOPE);
    } else {
        m_beleg->SETORDER(QStringLiteral("Beleg"));
        // The same value at both ends keeps the list to one type: with "KA" chosen, both bounds
        // are "KA".
        m_beleg->ORDERSCOPE(table::TOPSCOPE, type);
        m_beleg->ORDERSCOPE(table::BOTTOMSCOPE, type);
    }
    BB_BELEG->RESTOREUPDATE();
    BB_BELEG->GOBOTTOM();
    // A type without vouchers reports no row: the old voucher's details must go.
    if (currentRecord(BB_BELEG) == 0)
        FILL_BELEGDATEN();
}

// Joins the type from the label with the typed digits, so "KA" and "000123" search for "KA000123".
// The label is used and not the combo, because it follows the current voucher even without a type
// filter.
void TAB_RECHERCHE_BELEG::PB_FIND()
{
    FINDBELEG(FT_BELEGART->text() + rt::AllTrim(SE_BELEGNR->text()));
}

// Shows a voucher by its full number and leaves the page untouched when findVoucher returns 0. The
// type is read from goBelegDB, which has to stand on the found record by then.
void TAB_RECHERCHE_BELEG::FINDBELEG(const QString& cBeleg)
{
    if (!m_beleg)
        return;
    const std::uint32_t recno = recherche::findVoucher(cBeleg);
    if (recno == 0)
        return;
    // The grid cannot show a voucher its type filter hides: switch the filter
    // to the voucher's type first, or to all vouchers when it has none listed.
    const QString type = rt::Left(goBelegDB->FIELDGET(fld::Beleg::Beleg).toString(), 2);
    const QString filter = rt::Trim(form::valueOf(CB_BELEGART));
    if (!filter.isEmpty() && filter != type) {
        if (!form::selectValue(CB_BELEGART, type))
            form::selectValue(CB_BELEGART, QString());
        // The handler is called by hand, because order and scope must have changed before moveTo
        // looks for the record.
        LISTBOXSELECT(CB_BELEGART);
    }
    moveTo(BB_BELEG, recno);
}

// Brings labels, hint, print rows and booking scope in line with the current voucher row. It also
// runs after an empty filter result and after a saved booking.
void TAB_RECHERCHE_BELEG::FILL_BELEGDATEN()
{
    if (!m_beleg)
        return;
    // With no voucher listed the details are those of an empty voucher, so
    // nothing of the previous one is left to show or print; the type text
    // keeps the filter's type for "Find".
    recherche::VoucherRow voucher;
    if (currentRecord(BB_BELEG) != 0) {
        auto money = [this](table::Field f) { return m_beleg->fieldMoney(f); };
        const QString number = m_beleg->FIELDGET(fld::Beleg::Beleg).toString();
        // Splits the number the way PB_FIND joins it: "KA000123" gives type "KA" and digits
        // "000123".
        FT_BELEGART->setText(rt::Left(number, 2));
        SE_BELEGNR->setText(rt::Right(number, 6));
        voucher = {number, money(fld::Beleg::Zugang), money(fld::Beleg::Abgang), money(fld::Beleg::BelSumme)};
    }
    const recherche::VoucherDetails d = recherche::voucherDetails(voucher);
    FT_ZUGANGWERT->setText(d.zugang.toString());
    FT_ABGANGWERT->setText(d.abgang.toString());
    FT_BELSUMMEWERT->setText(d.belSumme.toString());
    FT_KONTOALTWERT->setText(d.oldBalance.toString());
    FT_KONTONEUWERT->setText(d.newBalance.toString());
    FT_HINWEIS->setVisible(d.otherAccounts);
    // Kept for FILEREPORT, so that the print has the same bookings as the details computed here.
    m_rows = d.rows;
    if (m_eadb) {
        BB_BELEGDAT->SUSPENDUPDATE();
        // One key as both bounds leaves just this voucher's bookings. GOTOP follows because the
        // record pointer may still stand outside the new scope.
        m_eadb->ORDERSCOPE(table::TOPSCOPE, d.lookup);
        m_eadb->ORDERSCOPE(table::BOTTOMSCOPE, d.lookup);
        m_eadb->GOTOP();
        BB_BELEGDAT->RESTOREUPDATE();
        BB_BELEGDAT->REFRESH();
    }
}

void TAB_RECHERCHE_BELEG::CELLSELECT(BBROWSER* grid)
{
    if (grid == BB_BELEG)
        FILL_BELEGDATEN();
}

void TAB_RECHERCHE_BELEG::CELLDOUBLECLICK(BBROWSER* grid)
{
    if (grid != BB_BELEGDAT)
        return;
    // Read before changeBooking runs, since the refresh after a save moves the booking grid away
    // from this record.
    const std::uint32_t recno = currentRecord(BB_BELEGDAT);
    switch (changeBooking(owner(), recno)) {
    case ChangeBookingResult::Transfer:
        openJournalAt(owner(), recno);
        break;
    case ChangeBookingResult::Saved:
        // A saved booking can alter the voucher's sums, so the row is redrawn and the details are
        // read again. That puts the booking server on its first record; moveTo returns to the
        // edited booking.
        BB_BELEG->REFRESH();
        FILL_BELEGDATEN();
        moveTo(BB_BELEGDAT, recno);
        break;
    default:
        break;
    }
}

void TAB_RECHERCHE_BELEG::GOTOP()
{
    BB_BELEG->GOTOP();
    BB_BELEG->setFocus();
}

void TAB_RECHERCHE_BELEG::GOBOTTOM()
{
    BB_BELEG->GOBOTTOM();
    BB_BELEG->setFocus();
}

void TAB_RECHERCHE_BELEG::SKIPNEXT()
{
    skipNextStaying(BB_BELEG);
    BB_BELEG->setFocus();
}

void TAB_RECHERCHE_BELEG::SKIPPREVIOUS()
{
    BB_BELEG->SKIPPREVIOUS();
    BB_BELEG->setFocus();
}

void TAB_RECHERCHE_BELEG::ZOOMFONT()
{
    QList<QWidget*> controls;
    // Ids up to 117 cover the combo, the input, the button and the labels except the hint (118).
    // The grids, 119 and 120, reach zoomPage through its first list.
    for (const ControlRow& r : formSpec().controls)
        if (r.id <= 117)
            if (QWidget* w = findChild<QWidget*>(r.name))
                controls.append(w);
    zoomPage({{BB_BELEG, BB_BELEGDAT}, controls, {}});
}

void TAB_RECHERCHE_BELEG::SHOW()
{
    setPageCaption(QStringLiteral("Recherche Belege"));
    show();
}

void TAB_RECHERCHE_BELEG::FILEREPORT(bool lPreview)
{
    // With no server or no current voucher the report gets an empty number. Its rows come from
    // m_rows, as the last FILL_BELEGDATEN left them.
    const QString number = m_beleg && currentRecord(BB_BELEG) ? m_beleg->FIELDGET(fld::Beleg::Beleg).toString()
                                                               : QString();
    const recherche::VoucherList list = recherche::voucherList(m_rows);
    RPTBELEG report(this, lPreview, list.columns, list.rows, number, true);
    report.run();
}
