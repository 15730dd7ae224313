/*
 * Builds the inventory page of the household book and carries values between its controls and
 * InventoryService. The form class creates the controls from a fixed specification and settles
 * which object table is used; the page class fills the boxes, limits the table to one kind of
 * account and binds the two grids. Moving in the object grid loads that record into the form and,
 * in the assigned view, lists its bookings anew. Actions on objects and bookings copy the controls
 * into m_svc.draft before they call the service, which sees the form through that copy. The
 * booking list is held twice, as m_rows and as the array server m_bookings, and both must keep the
 * same row order.
 */
#include "household/tab_abschreibobjekt.h"

#include "core/fillers.h"
#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "household/seitenfarben.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "reports/rptdbfdaten.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace form;

namespace {

const QColor kSeite(255, 160, 0);
const QColor kObjektGrid(255, 222, 0);
const QColor kBuchGrid(255, 200, 4);
const QColor kBlau(0, 0, 255);
constexpr unsigned kList = style::DropDownList | style::Sorted;

// The boxes list their entries sorted by text.
void sortEntries(QComboBox* box)
{
    // Sorting has to come before the selection, because the selection goes by index. With
    // "Haushalt" and "Firma" added in that order, "Firma" ends up at index 0 and is selected, so a
    // caller that wants a certain entry must select it afterwards. An empty box gets -1.
    box->model()->sort(0);
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

} // namespace

// ---------------------------------------------------------------- form

const FormSpec& TAB_ABSCHREIBOBJEKT_FRM::formSpec()
{
    // The specification is built on the first call and kept for the life of the program, so the
    // returned reference stays valid and later pages share it.
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_ABSCHREIBOBJEKT_FRM"), .place = QRect(0, 0, 518, 258),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        ControlRow buchdat{.id = 130, .name = QStringLiteral("SE_BUCHDAT"), .kind = ControlKind::Edit,
                           .place = QRect(372, 65, 133, 14), .style = style::ReadOnly | style::Border};
        // The rate starts read-only, which suits the linear method the page begins with.
        // BUTTONCLICK and applyMethod() lift this for the declining method.
        ControlRow afa = edit(108, "SE_AFA", {164, 33, 35, 12}, QStringLiteral("XXXXX"), {},
                              style::Right | style::ReadOnly | style::Border);
        // The names are the keys by which the constructors fetch the controls and attach the
        // button methods. Renaming a row here needs the same change there.
        f.controls = {
            edit(100, "SE_INVNR", {59, 4, 53, 12}, QStringLiteral("XXXXXX"), {}, style::Border),
            edit(101, "SE_BETRAG", {59, 19, 53, 13}, QStringLiteral("XXXXXXXXXXXX"), {}, style::Border),
            picker(102, "DP_DATUM", {59, 33, 53, 14}),
            check(103, "CHB_AUSBUCH", u("Ende"), {6, 50, 47, 11}),
            picker(104, "DP_AUSBUCHDAT", {59, 49, 53, 13}, style::Disabled),
            radio(106, "RB_LINEAR", u("Linear"), {164, 18, 35, 11}, style::Group),
            radio(107, "RB_DEGRESSIV", u("Degressiv"), {215, 18, 47, 11}),
            afa,
            edit(109, "SE_ND", {215, 33, 21, 12}, QStringLiteral("99"), {}, style::Border),
            combo(110, "CB_WJAHR", {164, 48, 35, 118}, kList | style::Disabled),
            combo(111, "CB_KA", {59, 65, 53, 155}, kList),
            combo(112, "CB_HG", {59, 83, 83, 155}, kList),
            combo(113, "CB_UG", {145, 83, 83, 155}, kList),
            edit(114, "SE_BENENNUNG", {59, 100, 169, 13}, {}, {}, style::Border),
            radio(116, "RB_ZUORD", u("zugeordnet"), {336, 116, 50, 12}, style::Group),
            radio(117, "RB_NICHTZUORD", u("nicht zugeordnet"), {390, 116, 67, 12}),
            radio(118, "RB_AUSBUCH", u("ausgebucht"), {462, 116, 50, 12}),
            button(119, "PB_HINZU", u("Hinzufügen"), {178, 116, 50, 14}),
            button(120, "PB_ANDERS", u("Ändern"), {124, 116, 50, 14}),
            button(121, "PB_DELETE", u("Löschen"), {70, 116, 50, 14}),
            button(122, "PB_ZUORD", u("Löschen aus Inventarobjekt"), {372, 83, 133, 14}),
            label(123, "FT_AFA", u("%"), {202, 35, 10, 9}),
            label(124, "FT_DATUM", u("Beginn"), {6, 34, 46, 11}),
            label(125, "FT_BETRAG", u("Betrag in EUR"), {6, 20, 46, 11}),
            label(126, "FT_JAHRE", u("Jahre"), {240, 35, 20, 9}),
            label(127, "FT_KONTART", u("Kontenart"), {6, 66, 34, 11}),
            label(128, "FT_WJAHR", u("Wechsel zu Linear"), {202, 49, 63, 11}),
            button(129, "PB_SUMME", u("Summe"), {116, 19, 34, 13}),
            buchdat,
            button(131, "PB_NEUINVNR", u("Neu"), {116, 4, 34, 12}),
            label(132, "FT_SACHKONTO", u("Sachkonto"), {5, 83, 47, 11}),
            button(133, "PB_AUSBUCH", u("Ausbuchung"), {438, 49, 67, 13}, style::Disabled),
            picker(134, "DP_AUSBUCHDAT2", {372, 49, 53, 13}, style::Disabled),
            label(135, "FT_AUSBUCHDATUM", u("Ausbuchung Buchdaten"), {372, 35, 82, 11}),
            label(136, "FT_INVNR", u("Inventar-Nr."), {6, 5, 46, 11}),
            label(137, "FT_BENENNUNG", u("Benennung"), {6, 101, 46, 11}),
            grid(138, "BB_AFAOBJEKT", {4, 132, 264, 122}),
            grid(139, "BB_BUCHDAT", {272, 132, 244, 122}),
            button(140, "PB_BUCHDAT", u("Buchungs daten"), {231, 86, 37, 25}),
            label(141, "FT_BUCHDAT", u("Buchungsdaten"), {274, 117, 50, 11}),
            label(142, "FT_INVOBJEKT", u("Inventarobjekte"), {5, 117, 53, 11}),
            group(105, "RBG_AFAART", u("Abschreibung"), {158, 6, 110, 61}, {}),
            {.id = 115, .name = QStringLiteral("RBG_BUCHDAT"), .kind = ControlKind::GroupBox,
             .place = QRect(328, 107, 187, 22), .style = style::Hidden},
        };
        // Clears the TabStop bit alone, so the Group bit survives on RB_LINEAR and RB_ZUORD, the
        // first buttons of the two sets.
        for (ControlRow& r : f.controls)
            if (r.kind == ControlKind::RadioButton)
                r.style &= ~unsigned(style::TabStop);
        return f;
    }();
    return spec;
}

TAB_ABSCHREIBOBJEKT_FRM::TAB_ABSCHREIBOBJEKT_FRM(TABDW_STANDARD* oOwner, table::DBSERVER* oServer)
    : FormPage(oOwner)
{
    // This must run before the lookups below, which fetch by name the widgets it creates.
    buildPage(formSpec(), kSeite);
    SE_INVNR = control<SLESTANDARD>(QStringLiteral("SE_INVNR"));
    SE_BETRAG = control<SLESTANDARD>(QStringLiteral("SE_BETRAG"));
    DP_DATUM = control<QDateEdit>(QStringLiteral("DP_DATUM"));
    CHB_AUSBUCH = control<QCheckBox>(QStringLiteral("CHB_AUSBUCH"));
    DP_AUSBUCHDAT = control<QDateEdit>(QStringLiteral("DP_AUSBUCHDAT"));
    RBG_AFAART = control<QGroupBox>(QStringLiteral("RBG_AFAART"));
    RB_LINEAR = control<QRadioButton>(QStringLiteral("RB_LINEAR"));
    RB_DEGRESSIV = control<QRadioButton>(QStringLiteral("RB_DEGRESSIV"));
    SE_AFA = control<SLESTANDARD>(QStringLiteral("SE_AFA"));
    SE_ND = control<SLESTANDARD>(QStringLiteral("SE_ND"));
    CB_WJAHR = control<CMBSTANDARD>(QStringLiteral("CB_WJAHR"));
    CB_KA = control<CMBSTANDARD>(QStringLiteral("CB_KA"));
    CB_HG = control<CMBSTANDARD>(QStringLiteral("CB_HG"));
    CB_UG = control<CMBSTANDARD>(QStringLiteral("CB_UG"));
    SE_BENENNUNG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNG"));
    data::limitToField(SE_INVNR, fld::AFAObj::stem, fld::AFAObj::InvNr);
    data::limitToField(SE_BENENNUNG, fld::AFAObj::stem, fld::AFAObj::Benennung);
    RBG_BUCHDAT = control<QGroupBox>(QStringLiteral("RBG_BUCHDAT"));
    RB_ZUORD = control<QRadioButton>(QStringLiteral("RB_ZUORD"));
    RB_NICHTZUORD = control<QRadioButton>(QStringLiteral("RB_NICHTZUORD"));
    RB_AUSBUCH = control<QRadioButton>(QStringLiteral("RB_AUSBUCH"));
    oCCPB_ZUORD = control<QPushButton>(QStringLiteral("PB_ZUORD"));
    FT_BETRAG = control<QLabel>(QStringLiteral("FT_BETRAG"));
    oCCPB_SUMME = control<QPushButton>(QStringLiteral("PB_SUMME"));
    SE_BUCHDAT = control<QLineEdit>(QStringLiteral("SE_BUCHDAT"));
    oCCPB_AUSBUCH = control<QPushButton>(QStringLiteral("PB_AUSBUCH"));
    DP_AUSBUCHDAT2 = control<QDateEdit>(QStringLiteral("DP_AUSBUCHDAT2"));
    BB_AFAOBJEKT = control<STDBBROWSER>(QStringLiteral("BB_AFAOBJEKT"));
    BB_BUCHDAT = control<STDBBROWSER>(QStringLiteral("BB_BUCHDAT"));

    // The group box covers the area of the method buttons, the rate and the useful life, and it
    // comes after them in the specification. Lowering it puts it behind them, so that it neither
    // hides them nor takes their mouse clicks.
    RBG_AFAART->lower();
    // The field is for reading, so the Tab key passes it by, while a click still allows its text
    // to be selected and copied.
    SE_BUCHDAT->setFocusPolicy(Qt::ClickFocus);
    // The reversed layout puts the tick box to the right of its caption, next to the date it
    // switches on.
    CHB_AUSBUCH->setLayoutDirection(Qt::RightToLeft);
    // A push button does not wrap its caption by itself, so the line break is put in by hand.
    if (auto* wrap = findChild<QPushButton*>(QStringLiteral("PB_BUCHDAT")))
        wrap->setText(QStringLiteral("Buchungs\ndaten"));
    for (QWidget* w : {static_cast<QWidget*>(RB_ZUORD), static_cast<QWidget*>(RB_NICHTZUORD),
                       static_cast<QWidget*>(RB_AUSBUCH), findChild<QWidget*>(QStringLiteral("FT_BUCHDAT")),
                       findChild<QWidget*>(QStringLiteral("FT_INVOBJEKT"))})
        setTextColour(w, kBlau);
    for (QWidget* w : {static_cast<QWidget*>(CHB_AUSBUCH), static_cast<QWidget*>(RBG_AFAART),
                       static_cast<QWidget*>(RB_LINEAR), static_cast<QWidget*>(RB_DEGRESSIV),
                       static_cast<QWidget*>(RB_ZUORD), static_cast<QWidget*>(RB_NICHTZUORD),
                       static_cast<QWidget*>(RB_AUSBUCH)})
        form::setBackground(w, kSeite);
    for (STDBBROWSER* g : {BB_AFAOBJEKT, BB_BUCHDAT}) {
        g->CURRENTMODE(49);
        g->ENABLEINACTIVESELECTION(true);
        g->ENABLESELECTOR(true);
        g->INACTIVESELECTEDBACKGROUND(QBrush(Qt::darkGray));
        g->INACTIVESELECTEDFOREGROUND(Qt::white);
    }
    BB_AFAOBJEKT->BACKGROUND(kObjektGrid);
    BB_BUCHDAT->BACKGROUND(kBuchGrid);
    BB_AFAOBJEKT->AUTOREFRESHTIME(3);
    // Without a server from the caller the page opens one itself, and m_own keeps it alive as long
    // as the page. If that one is not in use after construction, the page goes on with a null
    // server, which is why the methods test server() first.
    if (!oServer) {
        m_own = std::make_unique<AFAOBJ>();
        oServer = m_own->USED() ? m_own.get() : nullptr;
    }
    m_server = oServer;
}

// The grids let go of their servers here because this body runs before the members are destroyed,
// m_own among them, whereas Qt deletes the child widgets later still. Without it the grids would
// outlive the table they are bound to.
TAB_ABSCHREIBOBJEKT_FRM::~TAB_ABSCHREIBOBJEKT_FRM()
{
    BB_AFAOBJEKT->UNUSE();
    BB_BUCHDAT->UNUSE();
}

// ---------------------------------------------------------------- page

TAB_ABSCHREIBOBJEKT::TAB_ABSCHREIBOBJEKT(TABDW_STANDARD* oOwner) : TAB_ABSCHREIBOBJEKT_FRM(oOwner), m_svc(this)
{
    setObjectName(QStringLiteral("TAB_ABSCHREIBOBJEKT"));
    // Pairs the button names of the specification with the page's methods. The page methods of the
    // same name as a service method move the form values and leave the checks to the service.
    const QList<QPair<const char*, std::function<void()>>> buttons{
        {"PB_NEUINVNR", [this] { PB_NEUINVNR(); }}, {"PB_HINZU", [this] { PB_HINZU(); }},
        {"PB_ANDERS", [this] { PB_ANDERS(); }},     {"PB_DELETE", [this] { PB_DELETE(); }},
        {"PB_ZUORD", [this] { PB_ZUORD(); }},       {"PB_AUSBUCH", [this] { PB_AUSBUCH(); }},
        {"PB_SUMME", [this] { PB_SUMME(); }},       {"PB_BUCHDAT", [this] { PB_BUCHDAT(); }},
    };
    for (const auto& [name, method] : buttons)
        setMethod(QString::fromLatin1(name), method);
    if (glFontBrowser)
        for (STDBBROWSER* g : {BB_AFAOBJEKT, BB_BUCHDAT})
            g->FONT(form::pageFont(gnFontKonstant));
    // While this is set, CELLSELECT and DATETIMESELECTIONCHANGED return at once, so controls
    // filled by code do not set off the reactions meant for the user.
    m_loading = true;
    RB_ZUORD->setChecked(true);
    RB_LINEAR->setChecked(true);
    FT_BETRAG->setText(QStringLiteral("Betrag in ") + gcBasisWE);
    SE_BETRAG->MASKE(gcMaskeZahl);
    const QDate today = rt::Clock::instance().today();
    for (QDateEdit* p : {DP_DATUM, DP_AUSBUCHDAT, DP_AUSBUCHDAT2})
        p->setDate(today);
    // cKA remembers the kind the category boxes were last filled for; LISTBOXSELECT compares
    // against it.
    cKA = QStringLiteral("H");
    form::addEntry(CB_KA, QStringLiteral("Haushalt"), QStringLiteral("H"));
    form::addEntry(CB_KA, QStringLiteral("Firma"), QStringLiteral("F"));
    sortEntries(CB_KA);
    // Sorting has just selected "Firma", so the household kind is chosen explicitly before the
    // lists that depend on it are filled.
    form::selectValue(CB_KA, cKA);
    FILL_HGRUPPE(cKA);
    fillSubGroups();
    dBeginn = DP_DATUM->date();
    m_loading = false;
    // Connected after the dates have been set, so the start values raise no signal here. The three
    // pickers share one handler, which looks at the start date alone.
    for (QDateEdit* p : {DP_DATUM, DP_AUSBUCHDAT, DP_AUSBUCHDAT2})
        connect(p, &QDateEdit::dateChanged, this, [this] { DATETIMESELECTIONCHANGED(); });
    SE_ND->installEventFilter(this);
    if (server()) {
        // The scope is set before the grid is bound, so the grid opens on the objects of the
        // chosen kind. The refresh inside is skipped this time, as the grid has no server yet.
        scopeObjects();
        using namespace fld::AFAObj;
        BB_AFAOBJEKT->USE(server(), {InvNr, Datum, Benennung, Betrag_BW, BWE, ND, Art, AfaSatz});
        BB_AFAOBJEKT->SETCOLUMN(0, 3, false);
    }
    FILL_BBBUCHDAT(); // the buttons keep the form's states until a view is clicked
    if (glFontAnpass)
        ZOOMFONT();
}

TAB_ABSCHREIBOBJEKT::~TAB_ABSCHREIBOBJEKT() = default;

bool TAB_ABSCHREIBOBJEKT::eventFilter(QObject* watched, QEvent* event)
{
    // The rate follows the useful life when the focus leaves the field, not while digits are being
    // typed. The event is still handed on to the base class, so the field gets its normal
    // handling.
    if (watched == SE_ND && event->type() == QEvent::FocusOut)
        EDITFOCUSCHANGE(SE_ND);
    return TAB_ABSCHREIBOBJEKT_FRM::eventFilter(watched, event);
}

void TAB_ABSCHREIBOBJEKT::SHOW()
{
    setPageCaption(QStringLiteral("Haushaltsbuch Inventarobjekte"));
    show();
}

void TAB_ABSCHREIBOBJEKT::ZOOMFONT()
{
    zoomPage({{BB_AFAOBJEKT, BB_BUCHDAT}, controlsBesides({}), {}});
}

void TAB_ABSCHREIBOBJEKT::FILEREPORT(bool lPreview)
{
    if (!server())
        return;
    // The report works on the same server as the grid and can move its record, so the current
    // object is noted here and restored after the run. With 0 there is no record to go back to.
    const std::uint32_t keep = currentObject();
    const QString title = QStringLiteral("Inventarobjekte ")
                          + (form::valueOf(CB_KA) == QLatin1String("F") ? QStringLiteral("Firmenkonten")
                                                                     : QStringLiteral("Haushaltskonten"));
    RPTDBFDATEN report(this, lPreview, server(), title, reportColumns(), false);
    report.run();
    if (keep)
        server()->GOTO(keep);
}

void TAB_ABSCHREIBOBJEKT::GOTOP() { BB_AFAOBJEKT->GOTOP(); }
void TAB_ABSCHREIBOBJEKT::GOBOTTOM() { BB_AFAOBJEKT->GOBOTTOM(); }
void TAB_ABSCHREIBOBJEKT::SKIPNEXT() { skipWithin(BB_AFAOBJEKT, 1); }
void TAB_ABSCHREIBOBJEKT::SKIPPREVIOUS() { skipWithin(BB_AFAOBJEKT, -1); }

// ---- the object half ----

const QList<QVariantList>& TAB_ABSCHREIBOBJEKT::reportColumns()
{
    static const QList<QVariantList> columns{
        {1, QStringLiteral("InvNr"), 8, 0},     {2, QStringLiteral("Datum"), 10, 0},
        {5, QStringLiteral("Benennung"), 20, 0}, {6, QStringLiteral("Betrag"), 12, 2},
        {7, QStringLiteral("WE"), 4, 0},         {8, QStringLiteral("ND"), 4, 0},
        {9, QStringLiteral("Art"), 4, 0},        {10, QStringLiteral("AFASatz"), 8, 1},
    };
    return columns;
}


std::uint32_t TAB_ABSCHREIBOBJEKT::currentObject() const { return currentRecord(BB_AFAOBJEKT); }

void TAB_ABSCHREIBOBJEKT::scopeObjects()
{
    if (!server())
        return;
    const QString ka = form::valueOf(CB_KA);
    // The order is chosen first because the scope applies to the active order. Setting both ends
    // to the same kind, say "H", leaves the records whose key begins with that letter.
    server()->SETORDER(QStringLiteral("KAInvNr"));
    server()->ORDERSCOPE(table::TOPSCOPE, ka);
    server()->ORDERSCOPE(table::BOTTOMSCOPE, ka);
    // The record the server stood on may lie outside the new scope, so it moves to the first one
    // inside.
    server()->GOTOP();
    if (BB_AFAOBJEKT->USED())
        BB_AFAOBJEKT->REFRESH();
}

// Offers the main categories of one account kind. The parameter cKA hides the member of the same
// name, so the list follows the argument. Without goHGDB the box stays empty and has no selection.
void TAB_ABSCHREIBOBJEKT::FILL_HGRUPPE(const QString& cKA)
{
    CB_HG->clear();
    if (goHGDB) {
        goHGDB->SETORDER(QStringLiteral("SaHG"));
        // The walk ends at the first record whose BA is not "A", so it relies on the order SaHG
        // keeping those records together. KA is tested inside the loop instead, so a record of
        // another kind is passed over without ending the walk.
        for (goHGDB->SEEK(QStringLiteral("A"));
             !goHGDB->EoF() && data::field(*goHGDB, fld::HGDB::BA) == QLatin1String("A"); goHGDB->SKIP())
            if (data::field(*goHGDB, fld::HGDB::KA) == cKA)
                form::addEntry(CB_HG, data::trimmed(*goHGDB, fld::HGDB::Benennung),
                               data::field(*goHGDB, fld::HGDB::HG));
    }
    sortEntries(CB_HG);
}

// The sub-accounts depend on the value chosen in CB_HG, so this must follow each change of it. It
// also puts the selection back to the first entry; a particular sub-account has to be selected
// afterwards.
void TAB_ABSCHREIBOBJEKT::fillSubGroups()
{
    ::FILL_UGRUPPE(CB_UG, QStringLiteral("A"), form::valueOf(CB_HG));
    sortEntries(CB_UG);
}

void TAB_ABSCHREIBOBJEKT::LISTBOXSELECT(QComboBox* control)
{
    if (control == CB_HG) {
        fillSubGroups();
    } else if (control == CB_KA) {
        // Choosing the same kind again keeps the categories already picked. The object list is
        // scoped anew in either case, which puts it back on its first record.
        if (form::valueOf(CB_KA) != cKA) {
            cKA = form::valueOf(CB_KA);
            FILL_HGRUPPE(cKA);
            fillSubGroups();
        }
        scopeObjects();
    }
}

// Sets the controls for a method but leaves the rate and the year list alone, unlike a click on a
// method button. FILLAFADAT needs this so that the stored rate is not replaced by a proposal.
void TAB_ABSCHREIBOBJEKT::applyMethod(bool declining)
{
    RB_DEGRESSIV->setChecked(declining);
    RB_LINEAR->setChecked(!declining);
    SE_AFA->setReadOnly(!declining);
    CB_WJAHR->setEnabled(declining);
}

void TAB_ABSCHREIBOBJEKT::BUTTONCLICK(QAbstractButton* control)
{
    // An empty field counts as 0, meaning that no useful life is known and no rate can be proposed
    // from it.
    const int n = int(rt::Val(SE_ND->text()));
    if (control == CHB_AUSBUCH) {
        DP_AUSBUCHDAT->setEnabled(CHB_AUSBUCH->isChecked());
    } else if (control == RB_DEGRESSIV) {
        if (n == 0) {
            SE_AFA->setText(QStringLiteral("0,00"));
            return;
        }
        SE_AFA->setReadOnly(false);
        SE_AFA->setText(InventoryService::numberText(InventoryService::proposedRate(true, n), 5, 1));
        CB_WJAHR->setEnabled(true);
        // Comes after the rate has been written, because FILLCBWJAHR reads start, life and rate
        // back from the controls. The list is therefore worked out with the rate as shown, with
        // one decimal.
        FILLCBWJAHR();
    } else if (control == RB_LINEAR) {
        SE_AFA->setReadOnly(true);
        SE_AFA->setText(n == 0 ? QStringLiteral("0,00")
                               : InventoryService::numberText(InventoryService::proposedRate(false, n), 5, 1));
        CB_WJAHR->setEnabled(false);
    } else if (control == RB_ZUORD || control == RB_NICHTZUORD || control == RB_AUSBUCH) {
        // view() reads the radio buttons, so the clicked one must already be checked when this
        // runs.
        FILL_BBBUCHDAT();
        setViewControls();
    }
}

// Leaving the useful life field writes the proposed rate for the current method. This also
// replaces a declining rate typed by hand, even if the life was not changed.
void TAB_ABSCHREIBOBJEKT::EDITFOCUSCHANGE(QWidget* control)
{
    if (control != SE_ND)
        return;
    const int n = int(rt::Val(SE_ND->text()));
    if (n == 0) {
        SE_AFA->setText(QStringLiteral("0,0"));
    } else if (RB_DEGRESSIV->isChecked()) {
        SE_AFA->setText(InventoryService::numberText(InventoryService::proposedRate(true, n), 5, 1));
        FILLCBWJAHR();
    } else {
        SE_AFA->setText(InventoryService::numberText(InventoryService::proposedRate(false, n), 5, 1));
    }
}

void TAB_ABSCHREIBOBJEKT::DATETIMESELECTIONCHANGED()
{
    // The switch-over list depends on the year of the start, not on the day. Going from 15 March
    // 2024 to 20 November 2024 changes nothing, while 2 January 2025 builds the list again. A
    // change in one of the disposal pickers ends here too, as it leaves the start date as it was.
    if (m_loading || dBeginn.year() == DP_DATUM->date().year())
        return;
    dBeginn = DP_DATUM->date();
    if (RB_DEGRESSIV->isChecked())
        FILLCBWJAHR();
}

void TAB_ABSCHREIBOBJEKT::FILLCBWJAHR()
{
    const SwitchYears y =
        InventoryService::FILLCBWJAHR(DP_DATUM->date(), int(rt::Val(SE_ND->text())), rt::Val(SE_AFA->text()));
    CB_WJAHR->clear();
    // Text and value are the same number, so draft() can read the text while FILLAFADAT selects by
    // value.
    for (int year : y.years)
        form::addEntry(CB_WJAHR, QString::number(year), QString::number(year));
    // The index refers to y.years and fits the box because the entries were added in that order;
    // sorting the box differently would break this. An index of -1 leaves no year chosen.
    CB_WJAHR->setCurrentIndex(y.selected);
}

// Loads the current object into the form. The order of the steps matters: start, life and rate
// must be in their controls before the year list is built from them. Without a server or a current
// row the form keeps what it shows.
void TAB_ABSCHREIBOBJEKT::FILLAFADAT()
{
    table::DBSERVER* s = server();
    if (!s || currentObject() == 0)
        return;
    // Setting DP_DATUM below raises dateChanged, which would otherwise rebuild the year list from
    // a half-filled form.
    m_loading = true;
    SE_INVNR->setText(data::field(*s, fld::AFAObj::InvNr));
    DP_DATUM->setDate(s->FIELDGET(fld::AFAObj::Datum).toDate());
    // The switch-over list is built for this start below; moving the start
    // into another year must build it again.
    dBeginn = DP_DATUM->date();
    SE_BETRAG->setText(InventoryService::amountText(s->fieldMoney(s->FIELDPOS(fld::AFAObj::Betrag_BW))));
    SE_ND->setText(rt::Str(data::number(*s, fld::AFAObj::ND), 2, 0));
    SE_AFA->setText(InventoryService::numberText(data::number(*s, fld::AFAObj::AfaSatz), 5, 1));
    SE_BENENNUNG->setText(data::field(*s, fld::AFAObj::Benennung));
    // The main category is selected first, then its sub-accounts are listed, then one is selected.
    // Selecting the sub-account earlier would search the list of the previous category, and the
    // refill would discard the result.
    form::selectValue(CB_HG, data::field(*s, fld::AFAObj::HG));
    fillSubGroups();
    form::selectValue(CB_UG, data::field(*s, fld::AFAObj::UG));
    // A record with anything other than "D" here is shown as linear.
    const bool declining = data::field(*s, fld::AFAObj::Art) == QLatin1String("D");
    applyMethod(declining);
    if (declining) {
        FILLCBWJAHR();
        // A year the list lacks (0: none chosen) must not leave the default
        // selected, or the next "Ändern" saves it.
        if (!form::selectValue(CB_WJAHR, QString::number(int(data::number(*s, fld::AFAObj::WJahr)))))
            CB_WJAHR->setCurrentIndex(-1);
    }
    // An empty date field means the object has not ended. The picker cannot show an empty date, so
    // it gets today and stays disabled, and the unticked box carries the meaning.
    const QDate end = s->FIELDGET(fld::AFAObj::AusBuchDat).toDate();
    CHB_AUSBUCH->setChecked(end.isValid());
    DP_AUSBUCHDAT->setEnabled(end.isValid());
    DP_AUSBUCHDAT->setDate(end.isValid() ? end : rt::Clock::instance().today());
    DP_AUSBUCHDAT->setVisible(true);
    m_loading = false;
}

QString TAB_ABSCHREIBOBJEKT::LESE_INVNR() const
{
    // The grid's row is tested before the server is touched. An empty answer makes FILL_BBBUCHDAT
    // leave out the number column.
    return currentObject() ? data::field(*server(), fld::AFAObj::InvNr) : QString();
}

// Takes a copy of the form at this moment; later edits do not reach the service until the copy is
// taken again. An action that relies on the current object must therefore refresh m_svc.draft just
// before its call.
ObjectDraft TAB_ABSCHREIBOBJEKT::draft() const
{
    ObjectDraft d;
    d.ka = form::valueOf(CB_KA);
    d.invNr = SE_INVNR->text();
    d.datum = DP_DATUM->date();
    d.benennung = SE_BENENNUNG->text();
    d.betrag = SE_BETRAG->text();
    d.nd = SE_ND->text();
    d.degressiv = RB_DEGRESSIV->isChecked();
    d.afa = SE_AFA->text();
    // With no year selected the text is empty, so no default year slips into the draft.
    d.wjahr = CB_WJAHR->currentText();
    d.hg = form::valueOf(CB_HG);
    d.ug = form::valueOf(CB_UG);
    d.ausbuch = CHB_AUSBUCH->isChecked();
    d.ausbuchDat = DP_AUSBUCHDAT->date();
    d.gridRecno = currentObject();
    return d;
}

void TAB_ABSCHREIBOBJEKT::PB_NEUINVNR()
{
    // When the service refuses a number, the field keeps its present text.
    if (const auto number = m_svc.PB_NEUINVNR())
        SE_INVNR->setText(*number);
}

void TAB_ABSCHREIBOBJEKT::PB_HINZU()
{
    m_svc.draft = draft();
    // An answer of 0 means refused or declined. The grid then stays where it is, and the entries
    // in the form are left for correction.
    if (const std::uint32_t r = m_svc.PB_HINZU())
        moveTo(BB_AFAOBJEKT, r);
}

void TAB_ABSCHREIBOBJEKT::PB_ANDERS()
{
    m_svc.draft = draft();
    if (const std::uint32_t r = m_svc.PB_ANDERS())
        moveTo(BB_AFAOBJEKT, r);
}

void TAB_ABSCHREIBOBJEKT::PB_DELETE()
{
    m_svc.draft = draft();
    if (!m_svc.PB_DELETE())
        return;
    BB_AFAOBJEKT->REFRESH();
    // Its bookings lost their number: the lists must not show them under it.
    FILL_BBBUCHDAT();
}

// ---- the booking half ----

InventoryView TAB_ABSCHREIBOBJEKT::view() const
{
    if (RB_NICHTZUORD->isChecked())
        return InventoryView::NichtZugeordnet;
    if (RB_AUSBUCH->isChecked())
        return InventoryView::Ausgebucht;
    // The assigned view is also the answer when none of the three buttons is checked.
    return InventoryView::Zugeordnet;
}

// Answers the journal record number held in DBSatz, not the position in the list: the second row
// of the list can stand for record 1507. The service takes 0 as no booking selected.
std::uint32_t TAB_ABSCHREIBOBJEKT::currentBooking() const
{
    if (!m_bookings || m_bookings->LASTREC() == 0 || m_bookings->EoF())
        return 0;
    return m_bookings->FIELDGET(QStringLiteral("DBSatz")).toUInt();
}

void TAB_ABSCHREIBOBJEKT::FILL_BBBUCHDAT()
{
    // The service finds the current object through the draft, so a stale copy would list the
    // bookings of the object selected before.
    m_svc.draft = draft();
    const InventoryView v = view();
    m_rows = m_svc.bookings(v);
    QList<BARRAYCOLUMN> columns;
    // The number column appears in the assigned view if the current object has a number. The same
    // flag steers the row values below, as these are matched to the columns by position.
    const bool numbered = v == InventoryView::Zugeordnet && !rt::Empty(LESE_INVNR());
    if (numbered)
        columns.append({QStringLiteral("InvNr"), QStringLiteral("C"), 10, 2});
    if (v == InventoryView::Ausgebucht)
        columns.append({QStringLiteral("Ausbuch"), QStringLiteral("C"), 10, 2});
    columns.append({QStringLiteral("Datum"), QStringLiteral("C"), 10, 2});
    columns.append({QStringLiteral("Benennung"), QStringLiteral("C"), 20, 0});
    columns.append({QStringLiteral("Betrag"), QStringLiteral("N"), 12, 2});
    columns.append({QStringLiteral("BWE"), QStringLiteral("C"), 4, 0});
    columns.append({QStringLiteral("ND"), QStringLiteral("N"), 4, 0});
    columns.append({QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0});
    QList<QVariantList> rows;
    // The values must follow the order in which the columns were appended, including the two
    // optional ones in front. Rows are added in the order of m_rows, so row n of the server is
    // m_rows[n - 1].
    for (const InventoryBooking& b : m_rows) {
        QVariantList row;
        if (numbered)
            row << b.invNr;
        if (v == InventoryView::Ausgebucht)
            row << b.ausbuchDat;
        row << b.datum << b.benennung << b.betrag.toDouble() << b.bwe << b.nd << double(b.recno);
        rows << row;
    }
    // DBSatz stays in the server, where currentBooking() reads it, but is not shown in the grid.
    QStringList shown;
    for (const BARRAYCOLUMN& c : columns)
        if (c.name != QLatin1String("DBSatz"))
            shown << c.name;
    // Holds on to the outgoing server until the grid is bound to the new one, so the grid is not
    // left with a deleted server in between. It is null on the first call.
    QPointer<BARRAYSERVER> old = m_bookings;
    m_bookings = new BARRAYSERVER(columns, rows, this);
    BB_BUCHDAT->USE(m_bookings.data(), shown);
    BB_BUCHDAT->SETCOLUMN(3, 3, false);
    if (old)
        old->deleteLater(); // not now: a show may be walking this page's children
}

void TAB_ABSCHREIBOBJEKT::setViewControls()
{
    const InventoryView v = view();
    const bool disposed = v == InventoryView::Ausgebucht;
    // One button does both jobs: it sets the disposal date in the unassigned view and clears it in
    // the disposed view. The caption has to change with the view, as the service decides by the
    // view as well.
    oCCPB_AUSBUCH->setText(disposed ? QStringLiteral("Datum löschen") : QStringLiteral("Ausbuchung"));
    oCCPB_AUSBUCH->setEnabled(v != InventoryView::Zugeordnet);
    DP_AUSBUCHDAT2->setEnabled(v != InventoryView::Zugeordnet);
    oCCPB_ZUORD->setText(v == InventoryView::Zugeordnet   ? QStringLiteral("Löschen aus InventarObjekt")
                      : v == InventoryView::Ausgebucht ? QStringLiteral("InventarObjekt")
                                                       : QStringLiteral("Zuordnen zum InventarObjekt"));
    oCCPB_ZUORD->setEnabled(!disposed);
    oCCPB_SUMME->setEnabled(v == InventoryView::Zugeordnet);
    // In the disposed view CELLSELECT fills the picker with the date of the selected booking, so
    // today is proposed in the other views alone.
    if (!disposed)
        DP_AUSBUCHDAT2->setDate(rt::Clock::instance().today());
}

void TAB_ABSCHREIBOBJEKT::CELLSELECT(BBROWSER* grid)
{
    if (m_loading)
        return;
    if (grid == BB_AFAOBJEKT) {
        FILLAFADAT();
        // The unassigned and disposed lists do not follow the grid's current object, so moving in
        // the object grid rebuilds the assigned list alone.
        if (view() == InventoryView::Zugeordnet)
            FILL_BBBUCHDAT();
    } else if (grid == BB_BUCHDAT) {
        // RECNO() counts from 1 and m_rows from 0, so record 3 is m_rows[2]. Without a current row
        // the result is -1, which the range test below rejects.
        const int row = m_bookings && !m_bookings->EoF() ? int(m_bookings->RECNO()) - 1 : -1;
        if (row < 0 || row >= m_rows.size())
            return;
        SE_BUCHDAT->setText(m_rows[row].benennung);
        if (view() == InventoryView::Ausgebucht)
            DP_AUSBUCHDAT2->setDate(m_svc.disposalDate(m_rows[row].recno));
    }
}

void TAB_ABSCHREIBOBJEKT::PB_ZUORD()
{
    m_svc.draft = draft();
    // The position is read now, because FILL_BBBUCHDAT replaces the server and with it the current
    // row.
    const int p = m_bookings ? int(m_bookings->RECNO()) : 0;
    if (!m_svc.PB_ZUORD(view(), currentBooking()))
        return;
    FILL_BBBUCHDAT();
    // Goes to the row above the one just handled, so the user can carry on from there. From row 5
    // of 5, with four rows left, this gives min(4, 4) = 4; from row 3 it gives 2. A first row
    // needs no move, and an empty list has no row to go to.
    if (p > 1 && m_bookings && m_bookings->LASTREC() > 0)
        m_bookings->GOTO(std::uint32_t(std::min<int>(p - 1, int(m_bookings->LASTREC()))));
}

void TAB_ABSCHREIBOBJEKT::PB_AUSBUCH()
{
    m_svc.draft = draft();
    if (!m_svc.PB_AUSBUCH(view(), currentBooking(), DP_AUSBUCHDAT2->date()) || !m_bookings)
        return;
    // The row number is read before DELETE() can move the record. m_rows must lose the same row as
    // the server, or CELLSELECT would pick the data of a neighbouring booking.
    const int row = int(m_bookings->RECNO()) - 1;
    if (row >= 0 && row < m_rows.size())
        m_rows.removeAt(row);
    m_bookings->DELETE();
    BB_BUCHDAT->REFRESH();
}

void TAB_ABSCHREIBOBJEKT::PB_SUMME()
{
    m_svc.draft = draft();
    // The sum goes into the amount field and nothing is written to the object yet; that takes
    // "Hinzufügen" or "Ändern".
    SE_BETRAG->setText(m_svc.PB_SUMME());
}

void TAB_ABSCHREIBOBJEKT::PB_BUCHDAT()
{
    const std::uint32_t recno = currentBooking();
    // With no booking selected the service shows its box and answers nothing, so the form stays
    // unchanged.
    const auto category = m_svc.PB_BUCHDAT(recno);
    if (!category)
        return;
    // The assigned view lists bookings of both kinds; a category the form
    // does not offer would leave the old one for the next "Ändern".
    if (!form::selectValue(CB_HG, category->hg)) {
        ui::Dialogs::instance().warning(this,
                                        QStringLiteral("Das Sachkonto des Buchungssatzes gehört nicht zur Kontenart ")
                                            + CB_KA->currentText() + QStringLiteral("!"),
                                        QStringLiteral("Achtung"));
        return;
    }
    // A category was found, so there is a current booking and m_bookings is set. The name is taken
    // over after the main category has been accepted, which keeps a refused booking from changing
    // half the form.
    const int row = int(m_bookings->RECNO()) - 1;
    if (row >= 0 && row < m_rows.size())
        SE_BENENNUNG->setText(m_rows[row].benennung);
    // As in FILLAFADAT, the list must belong to the new main category before the sub-account is
    // looked up in it.
    fillSubGroups();
    form::selectValue(CB_UG, category->ug);
}
