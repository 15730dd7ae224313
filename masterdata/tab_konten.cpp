/*
 * Drives an account plan of two levels, with one base page for the category accounts and the tax
 * accounts. The booking kind in CB_BA narrows the group table by an order scope; a chosen group
 * then reaches CELLSELECT, which fills the group's fields and narrows the sub-accounts to kind
 * plus group. The page owns both table servers, and the grids merely look at them. A button press
 * copies fields and current records into a fresh service and moves the grid by its answer. The
 * derived constructors must call setUp, which ends the phase in which CELLSELECT is ignored.
 */
#include "masterdata/tab_konten.h"

#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "reports/listprint.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <type_traits>

using namespace form;

namespace {
const QColor kSeite(176, 196, 222);
const QColor kGrau(220, 220, 220);
} // namespace

// ---------------------------------------------------------------- form

const FormSpec& TAB_KONTEN_FRM::formSpec()
{
    // The lambda runs once, at the first call, and lets the finished list of rows be patched
    // before it becomes const. Later calls hand out the same object.
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_KONTEN_FRM"), .place = QRect(0, 0, 519, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        f.controls = {
            group(100, "GB_HG", u("Hauptgruppe"), {6, 3, 220, 252}),
            edit(101, "SE_BENENNUNGHG", {66, 34, 90, 12}),
            combo(102, "CB_BA", {66, 50, 90, 97}, style::DropDownList | style::Sorted),
            {.id = 103, .name = QStringLiteral("RBG_KA"), .kind = ControlKind::GroupBox, .place = QRect(16, 63, 151, 24),
             .style = style::Hidden},
            radio(104, "RB_ART1", u("ESt"), {66, 71, 42, 12}, style::Group),
            radio(105, "RB_ART2", u("MwSt"), {114, 72, 32, 12}),
            group(106, "GB_UG", u("Untergruppe"), {232, 3, 280, 252}),
            edit(107, "SE_BENENNUNGUG", {296, 34, 90, 12}),
            edit(108, "SE_STSATZ", {296, 50, 40, 12}, QStringLiteral("99.99"), {}, style::Hidden),
            button(109, "PB_DELETEHG", u("Löschen"), {66, 117, 46, 14}),
            button(110, "PB_NEUHG", u("Neu"), {119, 117, 47, 14}),
            button(111, "PB_ANDERSHG", u("Ändern"), {172, 117, 47, 14}),
            button(112, "PB_DELETEUG", u("Löschen"), {352, 117, 46, 14}),
            button(113, "PB_NEUUG", u("Neu"), {405, 117, 47, 14}),
            button(114, "PB_ANDERSUG", u("Ändern"), {458, 117, 47, 14}),
            label(115, "FT_BENENNUNGHG", u("Benennung"), {20, 33, 40, 13}),
            label(116, "FT_HG", u("Kurzzeichen"), {20, 19, 41, 12}),
            label(117, "FT_BENENNUNGUG", u("Benennung"), {243, 33, 47, 13}),
            label(118, "FT_KTO", u("Kurzzeichen"), {243, 19, 42, 12}),
            label(119, "FT_STEUERSATZ", u("Steuersatz"), {243, 50, 41, 12}, style::Hidden),
            label(120, "FT_BA", u("Buchungsart"), {20, 50, 42, 12}),
            label(121, "FT_KA", u("Kontoart"), {20, 71, 42, 12}),
            label(122, "FT_ME", u("Prozent"), {339, 50, 39, 12}, style::Hidden),
            grid(123, "BB_KONTOUG", {238, 134, 267, 117}),
            grid(124, "BB_KONTOHG", {12, 134, 207, 117}),
            button(125, "PB_KOPIEHG", u("Kopie"), {13, 117, 47, 14}),
            label(126, "FT_HINWEIS", u("Beim Steuersatz = 0.00 % wird der gesamte Buchwert als MwSt gebucht"),
                  {243, 68, 143, 22}, style::Hidden | style::WordWrap),
            label(127, "FT_HGNR", {}, {66, 19, 16, 12}),
            label(128, "FT_UGNR", {}, {296, 19, 23, 12}),
        };
        // The two name edits get their field spec by name, because their rows in the list above
        // carry none. Renaming one of them in the list means renaming it here too.
        for (ControlRow& r : f.controls)
            if (r.name == QLatin1String("SE_BENENNUNGHG") || r.name == QLatin1String("SE_BENENNUNGUG"))
                r.fieldSpec = makeFieldSpec<FS_C24>;
        return f;
    }();
    return spec;
}

TAB_KONTEN_FRM::TAB_KONTEN_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    // The form must be built first: the pointers below are looked up by control name among what
    // buildPage has made. The strings have to match the names in formSpec.
    buildPage(formSpec(), kSeite);
    GB_HG = control<QGroupBox>(QStringLiteral("GB_HG"));
    SE_BENENNUNGHG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNGHG"));
    CB_BA = control<CMBSTANDARD>(QStringLiteral("CB_BA"));
    RB_ART1 = control<QRadioButton>(QStringLiteral("RB_ART1"));
    RB_ART2 = control<QRadioButton>(QStringLiteral("RB_ART2"));
    GB_UG = control<QGroupBox>(QStringLiteral("GB_UG"));
    SE_BENENNUNGUG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNGUG"));
    SE_STSATZ = control<SLESTANDARD>(QStringLiteral("SE_STSATZ"));
    FT_HGNR = control<QLabel>(QStringLiteral("FT_HGNR"));
    FT_UGNR = control<QLabel>(QStringLiteral("FT_UGNR"));
    FT_STEUERSATZ = control<QLabel>(QStringLiteral("FT_STEUERSATZ"));
    FT_ME = control<QLabel>(QStringLiteral("FT_ME"));
    FT_HINWEIS = control<QLabel>(QStringLiteral("FT_HINWEIS"));
    FT_HINWEIS->setWordWrap(true);
    BB_KONTOHG = control<STDBBROWSER>(QStringLiteral("BB_KONTOHG"));
    BB_KONTOUG = control<STDBBROWSER>(QStringLiteral("BB_KONTOUG"));
    // Five characters are what the picture 99.99 needs: two digits, the point and two decimals.
    SE_STSATZ->setMaxLength(5);
    for (QWidget* w : {static_cast<QWidget*>(GB_HG), static_cast<QWidget*>(GB_UG), static_cast<QWidget*>(RB_ART1),
                       static_cast<QWidget*>(RB_ART2)})
        form::setBackground(w, kSeite);
    form::setBackground(FT_HGNR, kGrau);
    form::setBackground(FT_UGNR, kGrau);
    BB_KONTOHG->BACKGROUND(QColor(255, 220, 0));
    BB_KONTOUG->BACKGROUND(QColor(255, 200, 0));
    // Caption clicks must be enabled for the sorting in CAPTIONCLICK of the derived pages to be
    // reached.
    for (STDBBROWSER* g : {BB_KONTOHG, BB_KONTOUG}) {
        g->ENABLECAPTIONCLICK(true);
        g->ENABLESELECTOR(true);
        g->ENABLEINACTIVESELECTION(true);
    }
}

// ---------------------------------------------------------------- base

TAB_KONTEN::TAB_KONTEN(TABDW_STANDARD* oOwner) : TAB_KONTEN_FRM(oOwner)
{
    // Called from a constructor, ZOOMFONT resolves to this class's version, even if a derived page
    // should override it. The grids have no table yet at this point; setUp binds them later.
    if (glFontAnpass)
        ZOOMFONT();
    // Placed after ZOOMFONT so that the fixed browser font is the last one set on both grids.
    if (glFontBrowser)
        for (STDBBROWSER* g : {BB_KONTOHG, BB_KONTOUG})
            g->FONT(form::pageFont(gnFontKonstant));
}

TAB_KONTEN::~TAB_KONTEN()
{
    // The servers are members and are destroyed right after this body, while the grids belong to
    // the form and go later. Without UNUSE the grids would still point at servers that are gone.
    BB_KONTOHG->UNUSE();
    BB_KONTOUG->UNUSE();
}

// Takes over the opened server into the member behind `server`, then shows it in the grid. `grid`
// and `server` must belong together, since the sort name is stored by looking at the grid alone.
void TAB_KONTEN::bindGrid(STDBBROWSER* grid, std::unique_ptr<table::DBSERVER>& server,
                          std::unique_ptr<table::DBSERVER> opened, const QString& order, const QStringList& fields,
                          const QString& sortField)
{
    server = std::move(opened);
    // A table that did not open leaves the grid unbound and its sort name empty. The server object
    // stays in the member, which is why later methods ask for USED() and not just for a pointer.
    if (!server->USED())
        return;
    // The order is set before the grid takes the server, so the rows come up sorted from the
    // start.
    server->SETORDER(order);
    grid->USE(server.get(), fields);
    (grid == BB_KONTOHG ? m_sortHG : m_sortUG) = sortField;
    grid->SETCOLUMN(3, 3, true);
    grid->SETSORTZEICHEN(sortField);
}

// Record navigation walks the groups, one row at a time; the sub-accounts follow through
// CELLSELECT.
void TAB_KONTEN::SKIPNEXT() { skipWithin(BB_KONTOHG, 1); }
void TAB_KONTEN::SKIPPREVIOUS() { skipWithin(BB_KONTOHG, -1); }
void TAB_KONTEN::GOBOTTOM() { BB_KONTOHG->GOBOTTOM(); }
void TAB_KONTEN::GOTOP() { BB_KONTOHG->GOTOP(); }

void TAB_KONTEN::ZOOMFONT()
{
    // Three lists go in: the grids, the plain controls and the frames. A new control that is to
    // follow the zoom has to be named here as well as in formSpec.
    zoomPage({{BB_KONTOHG, BB_KONTOUG},
              controlsNamed(
                  {QStringLiteral("SE_BENENNUNGHG"), QStringLiteral("FT_HGNR"),        QStringLiteral("CB_BA"),
                   QStringLiteral("RB_ART1"),        QStringLiteral("RB_ART2"),        QStringLiteral("SE_BENENNUNGUG"),
                   QStringLiteral("FT_UGNR"),        QStringLiteral("PB_DELETEHG"),    QStringLiteral("PB_NEUHG"),
                   QStringLiteral("PB_ANDERSHG"),    QStringLiteral("PB_KOPIEHG"),     QStringLiteral("PB_DELETEUG"),
                   QStringLiteral("PB_NEUUG"),       QStringLiteral("PB_ANDERSUG"),    QStringLiteral("FT_BENENNUNGHG"),
                   QStringLiteral("FT_HG"),          QStringLiteral("FT_BENENNUNGUG"), QStringLiteral("FT_KTO"),
                   QStringLiteral("FT_STEUERSATZ"),  QStringLiteral("FT_BA"),          QStringLiteral("FT_KA"),
                   QStringLiteral("FT_ME"),          QStringLiteral("SE_STSATZ"),      QStringLiteral("FT_HINWEIS")}),
              {GB_HG, GB_UG}});
}

// Limits the group table to the chosen booking kind by setting top and bottom scope to the same
// value: with "A" chosen, both ends are "A" and the groups of kind "E" drop out. This counts on
// the active order leading with the booking kind, so it has to run again after a change of order.
void TAB_KONTEN::SETSCOPEHG()
{
    if (!m_hgServer || !m_hgServer->USED())
        return;
    const QString ba = form::valueOf(CB_BA);
    m_hgServer->ORDERSCOPE(table::TOPSCOPE, ba);
    m_hgServer->ORDERSCOPE(table::BOTTOMSCOPE, ba);
    // A row of the kind keeps its place (a new sort order); else the first row.
    if (!m_hgServer->EoF() && m_hgServer->FIELDGET(fld::HGDB::BA).toString() == ba)
        m_hgServer->GOTO(m_hgServer->RECNO());
    else
        m_hgServer->GOTOP();
}

void TAB_KONTEN::SETSCOPEUG()
{
    // HASROWS is asked before m_hgServer is used: a group grid with rows has been bound, so its
    // server exists.
    if (!m_ugServer || !m_ugServer->USED() || !BB_KONTOHG->HASROWS() || m_hgServer->EoF())
        return;
    const QString hg = m_hgServer->FIELDGET(fld::HGDB::HG).toString();
    // Sub-accounts are found by kind and group joined: a group stored as "12" under kind "A" gives
    // the key "A12". The kind is needed because the group code alone does not tell expenses from
    // income.
    const QString key = form::valueOf(CB_BA) + hg;
    m_ugServer->ORDERSCOPE(table::TOPSCOPE, key);
    m_ugServer->ORDERSCOPE(table::BOTTOMSCOPE, key);
    if (!m_ugServer->EoF()
        && m_ugServer->FIELDGET(fld::UGDB::BA).toString() + m_ugServer->FIELDGET(fld::UGDB::HG).toString()
               == key)
        m_ugServer->GOTO(m_ugServer->RECNO());
    else
        m_ugServer->GOTOP();
}

// Copies the current group record into the fields and heads the sub-account frame with its name.
// The account kind KA sets both radio buttons, so exactly one is checked, and makes the rate
// read-only for the first kind.
void TAB_KONTEN::FILLHGDAT()
{
    if (!BB_KONTOHG->HASROWS() || m_hgServer->EoF())
        return;
    const QString name = rt::Trim(m_hgServer->FIELDGET(fld::HGDB::Benennung).toString());
    SE_BENENNUNGHG->setText(name);
    GB_UG->setTitle(u("Untergruppe für: ") + name);
    FT_HGNR->setText(m_hgServer->FIELDGET(fld::HGDB::HG).toString());
    const QString ka = m_hgServer->FIELDGET(fld::HGDB::KA).toString();
    const bool art1 = !zweiteKontenart(ka);
    RB_ART1->setChecked(art1);
    RB_ART2->setChecked(!art1);
    SE_STSATZ->setReadOnly(art1);
    // The tax rate and its hint are shown for the code "M" itself, not for the second radio button
    // as such. A group whose second kind has another code keeps them hidden.
    const bool mwst = ka == QLatin1String("M");
    for (QWidget* w : {static_cast<QWidget*>(FT_HINWEIS), static_cast<QWidget*>(FT_STEUERSATZ),
                       static_cast<QWidget*>(SE_STSATZ), static_cast<QWidget*>(FT_ME)})
        w->setVisible(mwst);
}

void TAB_KONTEN::LISTBOXSELECT(QComboBox* control)
{
    // The sub-accounts are not scoped here: that is done by CELLSELECT once the group grid reports
    // its row.
    if (control == CB_BA)
        SETSCOPEHG();
}

void TAB_KONTEN::FILLUGDAT()
{
    if (!BB_KONTOUG->HASROWS() || m_ugServer->EoF())
        return;
    // The number shown is the group code followed by the sub-account code, as the latter is
    // counted within its group.
    FT_UGNR->setText(m_ugServer->FIELDGET(fld::UGDB::HG).toString()
                     + m_ugServer->FIELDGET(fld::UGDB::UG).toString());
    SE_BENENNUNGUG->setText(m_ugServer->FIELDGET(fld::UGDB::Benennung).toString());
    // StSatz is a field of the tax table, so the record is asked for it on the tax page alone. The
    // cast tells the pages apart at run time.
    if (dynamic_cast<TAB_STEUERKONTO*>(this))
        SE_STSATZ->setText(form::numberText(m_ugServer->FIELDGET(fld::StUG::StSatz).toDouble(), 2));
}

void TAB_KONTEN::CELLSELECT(BBROWSER* grid)
{
    if (m_setup)
        return; // the set-up fills no field and scopes no grid
    // A group row fills its own fields first and then narrows the second grid to that group; a
    // sub-account row has nothing below it and just fills its fields.
    if (grid == BB_KONTOHG) {
        FILLHGDAT();
        SETSCOPEUG();
    } else if (grid == BB_KONTOUG) {
        FILLUGDAT();
    }
}

// A click on the column already sorted by turns the direction round; a click on another column
// starts ascending. HG is the sort at start, so the first click on HG gives descending, a
// following click on Benennung ascending by name, and a click back on HG ascending again.
void TAB_KONTEN::sortByCaption(BBROWSER* grid, BDATACOLUMN* column, const QStringList& refusedHG,
                               const QStringList& refusedUG, const QString& hgKeyOrder, const QString& ugKeyOrder,
                               const QString& nameOrder)
{
    if (!column)
        return;
    const bool hgGrid = grid == BB_KONTOHG;
    std::unique_ptr<table::DBSERVER>& server = hgGrid ? m_hgServer : m_ugServer;
    // Leaves on a foreign grid and on a table that did not open, before the server is used.
    if ((!hgGrid && grid != BB_KONTOUG) || !server || !server->USED())
        return;
    const QString name = column->NAME();
    const QStringList& refused = hgGrid ? refusedHG : refusedUG;
    // Column names are compared without regard to case, here and below, so the grid may spell them
    // otherwise than the field constants do.
    for (const QString& r : refused)
        if (r.compare(name, Qt::CaseInsensitive) == 0) {
            ui::Dialogs::instance().info(this, u("Nach diesem Feld kann nicht sortiert werden!"), gcAchtung);
            return;
        }
    const QString keyField = hgGrid ? fld::HGDB::HG : fld::UGDB::UG;
    const bool byKey = name.compare(keyField, Qt::CaseInsensitive) == 0;
    QString& sort = hgGrid ? m_sortHG : m_sortUG;
    // Remembered now because the new order and its scope can move the server.
    const std::uint32_t rec = server->RECNO();
    bool descending = false;
    if (sort.compare(name, Qt::CaseInsensitive) == 0)
        descending = !server->ORDERDESCEND();
    else
        sort = byKey ? keyField : fld::HGDB::Benennung.toString();
    server->ORDERDESCEND(descending);
    server->SETORDER(byKey ? (hgGrid ? hgKeyOrder : ugKeyOrder) : nameOrder);
    // The scope is set again because another order is now in force. SETSCOPEHG keeps the row by
    // itself if its kind still fits.
    if (hgGrid) {
        SETSCOPEHG();
    } else {
        SETSCOPEUG();
        // Back to the sub-account chosen before the sort, wherever the scoping has left the
        // server.
        server->GOTO(rec);
    }
    // The mark shows the direction the server reports, read after the order has been changed.
    showSortMark(grid, name, server->ORDERDESCEND());
}

template <class Service, class Result>
void TAB_KONTEN::runButton(Result (Service::*button)(), STDBBROWSER* grid)
{
    // The service lives for this one press, so nothing of an earlier draft or choice can reach the
    // next one.
    const std::unique_ptr<KontenService> svc = service();
    svc->entwurf.ba = form::valueOf(CB_BA);
    svc->entwurf.benennungHG = SE_BENENNUNGHG->text();
    svc->entwurf.benennungUG = SE_BENENNUNGUG->text();
    svc->entwurf.art2 = RB_ART2->isChecked();
    svc->entwurf.stSatz = SE_STSATZ->text();
    svc->auswahl.hg = currentRecord(BB_KONTOHG);
    svc->auswahl.ug = currentRecord(BB_KONTOUG);
    // The cast is not checked at run time: `Service` must be KontenService or the class that this
    // page's service() really makes.
    const Result result = (static_cast<Service&>(*svc).*button)();
    // The button's return type picks the branch at compile time: bool stands for done or not done,
    // the other results hold a record number or are empty. The bool case must be cut out by
    // constexpr, as *result would not compile for it. A false or empty result leaves the grid
    // where it is.
    if constexpr (std::is_same_v<Result, bool>) {
        if (result)
            oneUp(grid);
    } else if (result) {
        moveTo(grid, *result);
    }
}

void TAB_KONTEN::setUp(std::unique_ptr<table::DBSERVER> ug, const QString& ugOrder,
                       const QStringList& ugFields, std::unique_ptr<table::DBSERVER> hg, const QString& hgOrder,
                       const QStringList& hgFields)
{
    form::addEntry(CB_BA, u("Ausgaben"), QStringLiteral("A"));
    form::addEntry(CB_BA, u("Einnahmen"), QStringLiteral("E"));
    // A kind must be chosen before the scope is set below, because SETSCOPEHG takes its key from
    // this box.
    form::selectValue(CB_BA, QStringLiteral("A"));
    bindGrid(BB_KONTOUG, m_ugServer, std::move(ug), ugOrder, ugFields, fld::UGDB::UG);
    bindGrid(BB_KONTOHG, m_hgServer, std::move(hg), hgOrder, hgFields, fld::HGDB::HG);
    SETSCOPEHG();
    // The lambdas run at a button press, when the page is complete, so service() and PB_KOPIEHG
    // reach the derived class although setUp itself is called from its constructor.
    setMethod(QStringLiteral("PB_DELETEHG"), [this] { runButton(&KontenService::PB_DELETEHG, BB_KONTOHG); });
    setMethod(QStringLiteral("PB_NEUHG"), [this] { runButton(&KontenService::PB_NEUHG, BB_KONTOHG); });
    setMethod(QStringLiteral("PB_ANDERSHG"), [this] { runButton(&KontenService::PB_ANDERSHG, BB_KONTOHG); });
    setMethod(QStringLiteral("PB_DELETEUG"), [this] { runButton(&KontenService::PB_DELETEUG, BB_KONTOUG); });
    setMethod(QStringLiteral("PB_NEUUG"), [this] { runButton(&KontenService::PB_NEUUG, BB_KONTOUG); });
    setMethod(QStringLiteral("PB_ANDERSUG"), [this] { runButton(&KontenService::PB_ANDERSUG, BB_KONTOUG); });
    setMethod(QStringLiteral("PB_KOPIEHG"), [this] { PB_KOPIEHG(); });
    // From here on CELLSELECT does its work. It has to be the last step, as binding and scoping
    // above may already report rows.
    endSetup();
}

// ---------------------------------------------------------------- category accounts

TAB_SACHKONTO::TAB_SACHKONTO(TABDW_STANDARD* oOwner) : TAB_KONTEN(oOwner)
{
    setObjectName(QStringLiteral("TAB_SACHKONTO"));
    // The form gives both name edits the same spec; here they are fitted to the name fields of
    // this page's own tables.
    data::limitToField(SE_BENENNUNGHG, QStringLiteral("HGDB"), fld::HGDB::Benennung);
    data::limitToField(SE_BENENNUNGUG, QStringLiteral("UGDB"), fld::UGDB::Benennung);
    // The form's captions are those of the tax accounts, so this page puts its own over them.
    RB_ART1->setText(u("Haushalt"));
    RB_ART2->setText(u("Firma"));
    setUp(std::make_unique<UGDB>(), QStringLiteral("SaUG"),
          {fld::UGDB::BA, fld::UGDB::HG, fld::UGDB::UG, fld::UGDB::Benennung}, std::make_unique<HGDB>(),
          QStringLiteral("SaHG"), {fld::HGDB::BA, fld::HGDB::HG, fld::HGDB::Benennung, fld::HGDB::KA});
}

void TAB_SACHKONTO::SHOW()
{
    setPageCaption(u("Stammdaten Sachkonten"));
}

std::unique_ptr<KontenService> TAB_SACHKONTO::service()
{
    return std::make_unique<SachkontoService>(this);
}

void TAB_SACHKONTO::PB_KOPIEHG()
{
    // PB_KOPIEHG belongs to SachkontoService, not to the common service class. The cast in
    // runButton holds because service() of this page makes just that class.
    runButton(&SachkontoService::PB_KOPIEHG, BB_KONTOHG);
}

void TAB_SACHKONTO::CAPTIONCLICK(BBROWSER* grid, BDATACOLUMN* column)
{
    // With KA and BA refused for the groups, and HG and BA for the sub-accounts, what remains to
    // sort by is the code and the name in either grid.
    sortByCaption(grid, column, {fld::HGDB::KA, fld::HGDB::BA}, {fld::UGDB::HG, fld::UGDB::BA}, QStringLiteral("SaHG"),
                  QStringLiteral("SaUG"), QStringLiteral("SaBenennung"));
}

void TAB_SACHKONTO::FILEREPORT(bool lPreview)
{
    // The list takes the booking kind and both sort columns as they stand on the page; the sort
    // names carry no direction.
    druckeKontenplan(this, lPreview, SachkontoService::FILEREPORT(form::valueOf(CB_BA), m_sortHG, m_sortUG));
}

// ---------------------------------------------------------------- tax accounts

TAB_STEUERKONTO::TAB_STEUERKONTO(TABDW_STANDARD* oOwner) : TAB_KONTEN(oOwner)
{
    setObjectName(QStringLiteral("TAB_STEUERKONTO"));
    data::limitToField(SE_BENENNUNGHG, QStringLiteral("StHG"), fld::StHG::Benennung);
    data::limitToField(SE_BENENNUNGUG, QStringLiteral("StUG"), fld::StUG::Benennung);
    // Copying a group does nothing in the base class and is not overridden here, so the button is
    // taken away.
    findChild<QWidget*>(QStringLiteral("PB_KOPIEHG"))->hide();
    // "KTO" is no field of the tax accounts: the grid shows no column for it.
    setUp(std::make_unique<STEUERUGDB>(), QStringLiteral("StUG"),
          {fld::StUG::BA, fld::StUG::HG, fld::StUG::UG, fld::StUG::Benennung, QStringLiteral("KTO"),
           fld::StUG::StSatz},
          std::make_unique<STEUERHGDB>(), QStringLiteral("StHG"),
          {fld::StHG::BA, fld::StHG::HG, fld::StHG::Benennung, fld::StHG::KA});
}

std::unique_ptr<KontenService> TAB_STEUERKONTO::service()
{
    return std::make_unique<SteuerkontoService>(this);
}

void TAB_STEUERKONTO::SHOW()
{
    setPageCaption(u("Stammdaten Steuerkonten"));
}

void TAB_STEUERKONTO::BUTTONCLICK(QAbstractButton* control)
{
    if (control != RB_ART1 && control != RB_ART2)
        return;
    // Shows or hides the rate as soon as the account kind is switched, before anything is stored.
    // The next group row sets it again from the record, through FILLHGDAT.
    const bool show = !RB_ART1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(FT_HINWEIS), static_cast<QWidget*>(FT_STEUERSATZ),
                       static_cast<QWidget*>(SE_STSATZ), static_cast<QWidget*>(FT_ME)})
        w->setVisible(show);
}

void TAB_STEUERKONTO::CAPTIONCLICK(BBROWSER* grid, BDATACOLUMN* column)
{
    // StSatz is refused as well, since a column that is not the key would otherwise fall to the
    // order by name.
    sortByCaption(grid, column, {fld::StHG::BA, fld::StHG::KA}, {fld::StUG::BA, fld::StUG::HG, fld::StUG::StSatz},
                  QStringLiteral("StHG"), QStringLiteral("StUG"), QStringLiteral("StBenennung"));
}

void TAB_STEUERKONTO::FILEREPORT(bool lPreview)
{
    druckeKontenplan(this, lPreview, SteuerkontoService::FILEREPORT(form::valueOf(CB_BA), m_sortHG, m_sortUG));
}
