/*
 * Builds the shared assignment page and its two variants, one for payees and payers and one for
 * remarks. The page copies its controls into the service's draft, runs a service operation and
 * binds the resulting rows to the grids. A names row that becomes current fills the name field and
 * then reloads the assignments; a selected assignment row sets the account boxes. The subclasses
 * supply the columns and the reaction to both selections, and their constructors do the first
 * fill. m_lastHG and m_lastUG must follow every refill of the boxes, or kontoGewaehlt would take
 * the refill for a new choice.
 */
#include "masterdata/tab_zuordnung.h"

#include "core/fillers.h"
#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/icons.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "platform/rt/strings.h"
#include "reports/listprint.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace form;

namespace {

const QColor kSeite(176, 196, 222);

} // namespace

// ---------------------------------------------------------------- form

const FormSpec& TAB_ZUORDNUNG_FRM::formSpec()
{
    // Built once, on the first call; later calls return the same object, so the reference stays
    // valid.
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_ZUORDNUNG_FRM"), .place = QRect(0, 0, 519, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        f.controls = {
            group(100, "GB_DATEN", u("Emp/Abs"), {6, 3, 200, 252}),
            edit(101, "SE_BENENNUNG", {65, 33, 87, 13}, {}, {}, style::AutoHScroll),
            combo(102, "CB_BA", {65, 50, 87, 97}, style::DropDownList | style::Sorted),
            group(103, "GB_ZUORDNUNG", u("Zuordnung"), {212, 3, 300, 252}),
            combo(104, "CB_SACHKONTOUG", {385, 51, 90, 184}, style::DropDownList | style::Sorted),
            combo(105, "CB_SACHKONTOHG", {278, 51, 90, 184}, style::DropDownList | style::Sorted),
            button(106, "PB_DELETE", u("Löschen"), {46, 117, 46, 14}),
            button(107, "PB_NEU", u("Neu"), {100, 117, 46, 14}),
            button(108, "PB_ANDERS", u("Ändern"), {153, 117, 47, 14}),
            button(109, "PB_DELETEZUORD", u("Löschen"), {352, 117, 46, 14}),
            button(110, "PB_NEUZUORD", u("Neu"), {405, 117, 47, 14}),
            button(111, "PB_ANDERSZUORD", u("Ändern"), {458, 117, 47, 14}),
            label(112, "FT_BENENNUNGHG", u("Benennung"), {20, 33, 40, 13}),
            label(113, "FT_EAK", u("Kurzzeichen"), {20, 19, 41, 12}),
            label(114, "FT_SACHKONTO", u("Sachkonto"), {226, 51, 40, 12}),
            label(115, "FT_BA", u("Buchungsart"), {20, 50, 42, 12}),
            button(116, "PB_FIND", {}, {154, 33, 13, 13}, style::Default),
            label(117, "FT_UG", u("Untergruppe"), {386, 37, 46, 12}),
            label(118, "FT_HG1", u("Hauptgruppe"), {279, 37, 47, 12}),
            grid(119, "BB_ZUORDNUNG", {220, 134, 286, 117}),
            grid(120, "BB_DATEN", {11, 135, 191, 117}),
            radio(121, "RB_UG", u("je UG"), {20, 97, 133, 13}),
            radio(122, "RB_HG", u("jeHG"), {20, 84, 133, 12}),
            radio(123, "RB_BA", u("jeBA"), {20, 70, 133, 13}),
            label(124, "FT_ZUORDNUNG", u("Zuordnung"), {226, 120, 113, 12}),
            label(125, "FT_EAKNR", {}, {65, 19, 23, 12}),
        };
        // The spec is attached by name after the list is complete. The subclass constructors later
        // call limitToField on this same field with the width of their own table.
        for (ControlRow& r : f.controls)
            if (r.name == QLatin1String("SE_BENENNUNG"))
                r.fieldSpec = makeFieldSpec<FS_C20>;
        return f;
    }();
    return spec;
}

TAB_ZUORDNUNG_FRM::TAB_ZUORDNUNG_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    // The lookups below find the controls by the names in the spec, so the page has to be built
    // first. A renamed spec row needs the same change here.
    buildPage(formSpec(), kSeite);
    GB_DATEN = control<QGroupBox>(QStringLiteral("GB_DATEN"));
    SE_BENENNUNG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNG"));
    CB_BA = control<CMBSTANDARD>(QStringLiteral("CB_BA"));
    GB_ZUORDNUNG = control<QGroupBox>(QStringLiteral("GB_ZUORDNUNG"));
    CB_SACHKONTOUG = control<CMBSTANDARD>(QStringLiteral("CB_SACHKONTOUG"));
    CB_SACHKONTOHG = control<CMBSTANDARD>(QStringLiteral("CB_SACHKONTOHG"));
    FT_EAK = control<QLabel>(QStringLiteral("FT_EAK"));
    FT_SACHKONTO = control<QLabel>(QStringLiteral("FT_SACHKONTO"));
    BB_ZUORDNUNG = control<STDBBROWSER>(QStringLiteral("BB_ZUORDNUNG"));
    BB_DATEN = control<STDBBROWSER>(QStringLiteral("BB_DATEN"));
    RB_UG = control<QRadioButton>(QStringLiteral("RB_UG"));
    RB_HG = control<QRadioButton>(QStringLiteral("RB_HG"));
    RB_BA = control<QRadioButton>(QStringLiteral("RB_BA"));
    FT_ZUORDNUNG = control<QLabel>(QStringLiteral("FT_ZUORDNUNG"));
    FT_EAKNR = control<QLabel>(QStringLiteral("FT_EAKNR"));

    // This button has no member pointer, and the result is used at once: the spec must keep a push
    // button named PB_FIND.
    auto* find = findChild<QPushButton*>(QStringLiteral("PB_FIND"));
    find->setIcon(ICONSUCHEN::icon());
    for (QWidget* w : {static_cast<QWidget*>(GB_DATEN), static_cast<QWidget*>(GB_ZUORDNUNG),
                       static_cast<QWidget*>(RB_BA), static_cast<QWidget*>(RB_HG), static_cast<QWidget*>(RB_UG)})
        form::setBackground(w, kSeite);
    form::setBackground(FT_EAKNR, QColor(220, 220, 220));
    FT_ZUORDNUNG->setWordWrap(false);
    QPalette pal = FT_ZUORDNUNG->palette();
    pal.setColor(QPalette::WindowText, QColor(128, 0, 0));
    FT_ZUORDNUNG->setPalette(pal);
    BB_ZUORDNUNG->BACKGROUND(QColor(255, 200, 0));
    BB_DATEN->BACKGROUND(QColor(255, 220, 0));
    for (STDBBROWSER* g : {BB_DATEN, BB_ZUORDNUNG}) {
        g->ENABLESELECTOR(true);
        g->ENABLEINACTIVESELECTION(true);
        g->ENABLECAPTIONCLICK(true);
    }
}

// ---------------------------------------------------------------- base

TAB_ZUORDNUNG::TAB_ZUORDNUNG(TABDW_STANDARD* oOwner, std::unique_ptr<ZuordnungService> service)
    : TAB_ZUORDNUNG_FRM(oOwner), m_svc(std::move(service))
{
    // A virtual call inside a constructor stops at this class, so an override of ZOOMFONT in a
    // subclass would not run here.
    if (glFontAnpass)
        ZOOMFONT();
    // Comes after ZOOMFONT, so with both flags set the grids end up with this font.
    if (glFontBrowser)
        for (STDBBROWSER* g : {BB_DATEN, BB_ZUORDNUNG})
            g->FONT(form::pageFont(gnFontKonstant));
    // Enter in the name field searches, as the page's default button.
    connect(SE_BENENNUNG, &QLineEdit::returnPressed, this, [this] { PB_FIND(); });
    // The names must match the button rows of the spec. The radio buttons are not bound here; they
    // arrive through BUTTONCLICK.
    setMethod(QStringLiteral("PB_FIND"), [this] { PB_FIND(); });
    setMethod(QStringLiteral("PB_NEU"), [this] { PB_NEU(); });
    setMethod(QStringLiteral("PB_ANDERS"), [this] { PB_ANDERS(); });
    setMethod(QStringLiteral("PB_DELETE"), [this] { PB_DELETE(); });
    setMethod(QStringLiteral("PB_NEUZUORD"), [this] { PB_NEUZUORD(); });
    setMethod(QStringLiteral("PB_ANDERSZUORD"), [this] { PB_ANDERSZUORD(); });
    setMethod(QStringLiteral("PB_DELETEZUORD"), [this] { PB_DELETEZUORD(); });
}

TAB_ZUORDNUNG::~TAB_ZUORDNUNG()
{
    // The grids let go of their servers while the controls, the service and its rows still exist;
    // members and child widgets are destroyed only after this body.
    BB_DATEN->UNUSE();
    BB_ZUORDNUNG->UNUSE();
}

// Runs before each service call that works on the draft, since the service sees the page only
// through it. A call left out would make the operation use the values of the previous one.
void TAB_ZUORDNUNG::readDraft()
{
    ZuordnungEntwurf& e = m_svc->entwurf;
    e.ba = form::valueOf(CB_BA);
    e.hg = form::valueOf(CB_SACHKONTOHG);
    e.ug = form::valueOf(CB_SACHKONTOUG);
    e.hgText = CB_SACHKONTOHG->currentText();
    e.ugText = CB_SACHKONTOUG->currentText();
    // The first checked button decides, in the order BA, HG, UG; with none checked the level is
    // Keine, which FILL_BBDATEN captions like BA.
    e.ebene = RB_BA->isChecked()   ? Ebene::BA
              : RB_HG->isChecked() ? Ebene::HG
              : RB_UG->isChecked() ? Ebene::UG
                                   : Ebene::Keine;
    e.benennung = SE_BENENNUNG->text();
}

void TAB_ZUORDNUNG::setLevelCaptions(const QString& text)
{
    GB_DATEN->setTitle(text);
    RB_BA->setText(text + u(" je Buchungsart"));
    RB_HG->setText(text + u(" je Sackonten HG"));
    RB_UG->setText(text + u(" je Sackonten UG"));
}

// Only checks the button and refills nothing itself. Both pages call FILL_BBDATEN afterwards, so
// that the names fit the new level.
void TAB_ZUORDNUNG::setLevel(QRadioButton* pressed)
{
    pressed->setChecked(true);
}

void TAB_ZUORDNUNG::bindDaten()
{
    // datenZeile counts from 0 and the server's records from 1: row 4 is passed as record 5, and
    // -1, meaning no row, as 0.
    bindArray(BB_DATEN, m_daten, gridSpalten(m_svc->aKopfDaten), m_svc->aDaten, datenSpalten(), 3u,
              std::uint32_t(m_svc->datenZeile + 1));
    // CELLSELECT is silent while binding, so the selection is handled here. Both branches end in
    // FILL_BBZUORD, the first by way of datenGewaehlt.
    if (m_svc->datenZeile >= 0)
        datenGewaehlt();
    else
        FILL_BBZUORD(); // else the last name's assignments stay for the buttons
}

// No zuordGewaehlt call follows, unlike datenGewaehlt in bindDaten: kontoGewaehlt can lead here,
// and such a call could replace the account just chosen in the boxes.
void TAB_ZUORDNUNG::bindZuord()
{
    bindArray(BB_ZUORDNUNG, m_zuord, gridSpalten(m_svc->aKopfZuord), m_svc->aZuord,
              {QStringLiteral("BA"), QStringLiteral("HG"), QStringLiteral("UG"), QStringLiteral("HAUPTGRUPPE"),
               QStringLiteral("UNTERGRUPPE")},
              3u, std::uint32_t(m_svc->zuordZeile + 1));
}

// The draft is read first because both the service's rows and the caption depend on the level in
// it. bindDaten comes last, as it goes on to load the assignments.
void TAB_ZUORDNUNG::FILL_BBDATEN()
{
    readDraft();
    m_svc->FILL_BBDATEN();
    switch (m_svc->entwurf.ebene) {
    case Ebene::HG: FT_ZUORDNUNG->setText(u("Zuordnung nur Hauptgruppe")); break;
    case Ebene::UG: FT_ZUORDNUNG->setText(u("Zuordnung nur Untergruppe")); break;
    default: FT_ZUORDNUNG->setText(u("Zuordnung Konten der Buchungsart")); break;
    }
    bindDaten();
}

// Reads the draft again although FILL_BBDATEN has done so: in between, datenGewaehlt may have put
// another name into the name field, and the assignments must belong to that one.
void TAB_ZUORDNUNG::FILL_BBZUORD()
{
    readDraft();
    m_svc->FILL_BBZUORD();
    bindZuord();
}

void TAB_ZUORDNUNG::CELLSELECT(BBROWSER* grid)
{
    if (m_binding)
        return; // the binding reports the row itself
    // The EoF test keeps an empty grid from setting a row. Records count from 1 and service rows
    // from 0, so record 3 becomes row 2; the row is stored before the handler runs because the
    // handler reads it.
    if (grid == BB_DATEN && m_daten && !m_daten->EoF()) {
        m_svc->datenZeile = int(m_daten->RECNO()) - 1;
        datenGewaehlt();
    } else if (grid == BB_ZUORDNUNG && m_zuord && !m_zuord->EoF()) {
        m_svc->zuordZeile = int(m_zuord->RECNO()) - 1;
        zuordGewaehlt();
    }
}

// A changed level changes which names are listed, so the names are refilled and the assignments
// with them. Other buttons are ignored here.
void TAB_ZUORDNUNG::BUTTONCLICK(QAbstractButton* control)
{
    if (control == RB_BA || control == RB_HG || control == RB_UG)
        FILL_BBDATEN();
}

// The four record moves act on the names grid, not on the assignments.
void TAB_ZUORDNUNG::GOTOP() { BB_DATEN->GOTOP(); }
void TAB_ZUORDNUNG::GOBOTTOM() { BB_DATEN->GOBOTTOM(); }
void TAB_ZUORDNUNG::SKIPNEXT() { skipWithin(BB_DATEN, 1); }
void TAB_ZUORDNUNG::SKIPPREVIOUS() { skipWithin(BB_DATEN, -1); }

void TAB_ZUORDNUNG::ZOOMFONT()
{
    zoomPage({{BB_DATEN, BB_ZUORDNUNG},
              controlsNamed(
                  {QStringLiteral("SE_BENENNUNG"),   QStringLiteral("FT_EAKNR"),       QStringLiteral("CB_BA"),
                   QStringLiteral("CB_SACHKONTOUG"), QStringLiteral("CB_SACHKONTOHG"), QStringLiteral("PB_DELETE"),
                   QStringLiteral("PB_NEU"),         QStringLiteral("PB_ANDERS"),      QStringLiteral("PB_DELETEZUORD"),
                   QStringLiteral("PB_NEUZUORD"),    QStringLiteral("PB_ANDERSZUORD"), QStringLiteral("FT_BENENNUNGHG"),
                   QStringLiteral("FT_EAK"),         QStringLiteral("FT_SACHKONTO"),   QStringLiteral("FT_BA"),
                   QStringLiteral("FT_UG"),          QStringLiteral("FT_HG1"),         QStringLiteral("FT_ZUORDNUNG"),
                   QStringLiteral("RB_BA"),          QStringLiteral("RB_HG"),          QStringLiteral("RB_UG")}),
              {GB_DATEN, GB_ZUORDNUNG}});
}

// Lets the service look for the row and compares its position before and after. If the row stays
// the same, or there is none, the page is left alone; otherwise the record is moved with
// gotoQuietly and the selection handled here explicitly.
void TAB_ZUORDNUNG::SELECT_BBDATEN(std::uint32_t n)
{
    const int before = m_svc->datenZeile;
    m_svc->SELECT_BBDATEN(n);
    if (m_svc->datenZeile != before && m_daten && m_svc->datenZeile >= 0) {
        gotoQuietly(m_daten, std::uint32_t(m_svc->datenZeile + 1));
        datenGewaehlt();
    }
}

// Unlike SELECT_BBDATEN this uses the plain GOTO and does not call zuordGewaehlt itself; the
// account boxes follow only when the move reaches CELLSELECT.
void TAB_ZUORDNUNG::SELECT_BBZUORD(std::uint32_t n)
{
    const int before = m_svc->zuordZeile;
    m_svc->SELECT_BBZUORD(n);
    if (m_svc->zuordZeile != before && m_zuord && m_svc->zuordZeile >= 0)
        m_zuord->GOTO(std::uint32_t(m_svc->zuordZeile + 1));
}

void TAB_ZUORDNUNG::FILEREPORT(bool lPreview)
{
    readDraft();
    druckeArray(this, lPreview, m_svc->FILEREPORT());
}

// rows and row are references to the service's own members, so after the operation they show its
// result, while the two copies keep the old state. Were five rows to become four, the lists differ
// and bind runs; an operation that changes neither rows nor position leaves the grid as it is.
// Passing copies instead of the members would make the comparison always equal.
void TAB_ZUORDNUNG::run(void (ZuordnungService::*op)(), const QList<QVariantList>& rows, const int& row,
                        void (TAB_ZUORDNUNG::*bind)())
{
    readDraft();
    const QList<QVariantList> rowsBefore = rows;
    const int rowBefore = row;
    (m_svc.get()->*op)();
    if (rowsBefore != rows || rowBefore != row)
        (this->*bind)();
}

// Rebinding the names also reloads the assignments, whereas runZuord touches the assignment grid
// alone.
void TAB_ZUORDNUNG::runDaten(void (ZuordnungService::*op)())
{
    run(op, m_svc->aDaten, m_svc->datenZeile, &TAB_ZUORDNUNG::bindDaten);
}

void TAB_ZUORDNUNG::runZuord(void (ZuordnungService::*op)())
{
    run(op, m_svc->aZuord, m_svc->zuordZeile, &TAB_ZUORDNUNG::bindZuord);
}

// The sub-account depends on booking kind and group, so both boxes must be set before this runs.
// Storing the value that the refill selected keeps kontoGewaehlt from treating it as a new choice.
void TAB_ZUORDNUNG::fillSubs()
{
    FILL_UGRUPPE(CB_SACHKONTOUG, form::valueOf(CB_BA), form::valueOf(CB_SACHKONTOHG));
    m_lastUG = form::valueOf(CB_SACHKONTOUG);
}

void TAB_ZUORDNUNG::zeigeName(const QString& name)
{
    SE_BENENNUNG->setText(name);
    GB_ZUORDNUNG->setTitle(u("Zuordnung für: ") + name);
}

void TAB_ZUORDNUNG::kontoGewaehlt(QComboBox* control)
{
    // The new value is stored first, so a repeated event for the same group does nothing. The
    // sub-accounts are refilled before the names because FILL_BBDATEN reads both boxes into the
    // draft.
    if (control == CB_SACHKONTOHG && form::valueOf(CB_SACHKONTOHG) != m_lastHG) {
        m_lastHG = form::valueOf(CB_SACHKONTOHG);
        fillSubs();
        // The names depend on the group at every level but BA, and on the sub-account only at UG.
        // With RB_HG checked, another group reloads the names, while another sub-account is merely
        // remembered.
        if (!RB_BA->isChecked())
            FILL_BBDATEN();
    } else if (control == CB_SACHKONTOUG && form::valueOf(CB_SACHKONTOUG) != m_lastUG) {
        m_lastUG = form::valueOf(CB_SACHKONTOUG);
        if (RB_UG->isChecked())
            FILL_BBDATEN();
    }
}

// Operations on names go through runDaten and those on assignments through runZuord; a handler
// sent the wrong way would compare and rebind the other grid.
void TAB_ZUORDNUNG::PB_FIND() { runDaten(&ZuordnungService::PB_FIND); }
void TAB_ZUORDNUNG::PB_NEU() { runDaten(&ZuordnungService::PB_NEU); }
void TAB_ZUORDNUNG::PB_ANDERS() { runDaten(&ZuordnungService::PB_ANDERS); }
void TAB_ZUORDNUNG::PB_DELETE() { runDaten(&ZuordnungService::PB_DELETE); }
void TAB_ZUORDNUNG::PB_NEUZUORD() { runZuord(&ZuordnungService::PB_NEUZUORD); }
void TAB_ZUORDNUNG::PB_ANDERSZUORD() { runZuord(&ZuordnungService::PB_ANDERSZUORD); }
void TAB_ZUORDNUNG::PB_DELETEZUORD() { runZuord(&ZuordnungService::PB_DELETEZUORD); }

// ---------------------------------------------------------------- payees and payers

TAB_EMPFANG::TAB_EMPFANG(TABDW_STANDARD* oOwner) : TAB_ZUORDNUNG(oOwner, std::make_unique<EmpfangService>())
{
    setObjectName(QStringLiteral("TAB_EMPFANG"));
    data::limitToField(SE_BENENNUNG, fld::Empf::stem, fld::Empf::Benennung);
    // The first fill belongs in the subclass constructor: it calls datenSpalten and datenGewaehlt,
    // which are pure virtual in the base and cannot be reached while the base is being
    // constructed. The booking kind is selected first, since captions, account boxes and names all
    // depend on it.
    form::addEntry(CB_BA, u("Ausgaben"), QStringLiteral("A"));
    form::addEntry(CB_BA, u("Einnahmen"), QStringLiteral("E"));
    form::selectValue(CB_BA, QStringLiteral("A"));
    RB_BA->setChecked(true);
    SETTEXTEMPABS();
    FILL_HGRUPPE(CB_SACHKONTOHG, QStringLiteral("A"));
    FILL_UGRUPPE(CB_SACHKONTOUG, QStringLiteral("A"), form::valueOf(CB_SACHKONTOHG));
    m_lastHG = form::valueOf(CB_SACHKONTOHG);
    m_lastUG = form::valueOf(CB_SACHKONTOUG);
    FILL_BBDATEN();
    FILL_BBZUORD();
}

QStringList TAB_EMPFANG::datenSpalten() const
{
    return {QStringLiteral("BA"), QStringLiteral("EAK"), QStringLiteral("BENENNUNG")};
}

void TAB_EMPFANG::SHOW()
{
    setPageCaption(u("Stammdaten Empfänger/Absender"));
}

// Value A gives the payee caption, anything else the payer one. The level also goes back to BA, so
// a change of booking kind starts with the names of the whole kind.
void TAB_EMPFANG::SETTEXTEMPABS()
{
    const bool ausgaben = form::valueOf(CB_BA) == QLatin1String("A");
    setLevelCaptions(ausgaben ? u("Empfänger/Lieferant") : u("Absender/Kunde"));
    setLevel(RB_BA);
}

void TAB_EMPFANG::LISTBOXSELECT(QComboBox* control)
{
    const QString ba = form::valueOf(CB_BA);
    if (control == CB_BA) {
        SETTEXTEMPABS();
        FILL_HGRUPPE(CB_SACHKONTOHG, ba);
        FILL_UGRUPPE(CB_SACHKONTOUG, ba, form::valueOf(CB_SACHKONTOHG));
        // Remembers what the refills selected, so that kontoGewaehlt sees no change, and the names
        // are then loaded once, with all boxes settled.
        m_lastHG = form::valueOf(CB_SACHKONTOHG);
        m_lastUG = form::valueOf(CB_SACHKONTOUG);
        FILL_BBDATEN();
    } else {
        kontoGewaehlt(control);
    }
}

// The name goes into its field before FILL_BBZUORD, which reads the draft from there. datenWert is
// given positions counted from 1 in the order of datenSpalten: 2 is EAK, 3 is BENENNUNG. Kind A
// with an EAK of 12 shows as A12.
void TAB_EMPFANG::datenGewaehlt()
{
    zeigeName(rt::Trim(m_svc->datenWert(3)));
    FT_EAKNR->setText(form::valueOf(CB_BA) + m_svc->datenWert(2));
    FILL_BBZUORD();
}

void TAB_EMPFANG::zuordGewaehlt()
{
    // QList::value returns an empty element for a position outside the list, so with no current
    // row (-1) the group is blank and the group box keeps its choice. Here positions count from 0:
    // 1 is HG, 2 is UG.
    const QVariantList row = m_svc->aZuord.value(m_svc->zuordZeile);
    const QString hg = row.value(1).toString();
    if (!rt::AllTrim(hg).isEmpty())
        form::selectValue(CB_SACHKONTOHG, hg);
    // The sub-account box has to hold the entries of the group before one of them can be selected;
    // without a group it is emptied.
    if (!rt::AllTrim(form::valueOf(CB_SACHKONTOHG)).isEmpty())
        FILL_UGRUPPE(CB_SACHKONTOUG, form::valueOf(CB_BA), form::valueOf(CB_SACHKONTOHG));
    else
        CB_SACHKONTOUG->clear();
    form::selectValue(CB_SACHKONTOUG, row.value(2).toString());
    m_lastHG = form::valueOf(CB_SACHKONTOHG);
    m_lastUG = form::valueOf(CB_SACHKONTOUG);
}

// ---------------------------------------------------------------- remarks

TAB_BEMERKUNG::TAB_BEMERKUNG(TABDW_STANDARD* oOwner) : TAB_ZUORDNUNG(oOwner, std::make_unique<BemerkungService>())
{
    setObjectName(QStringLiteral("TAB_BEMERKUNG"));
    // As wide as the remark table: remarks stored elsewhere use all of it,
    // and a selected one must show whole to be renamed or left as it is.
    data::limitToField(SE_BENENNUNG, fld::Bemerk::stem, fld::Bemerk::Benennung);
    // Remarks have no EAK column, so the label and its value are hidden.
    FT_EAK->hide();
    FT_EAKNR->hide();
    setLevelCaptions(u("Bemerkung"));
    form::addEntry(CB_BA, u("Ausgaben"), QStringLiteral("A"));
    form::addEntry(CB_BA, u("Einnahmen"), QStringLiteral("E"));
    form::addEntry(CB_BA, u("Umbuchung"), QStringLiteral("U"));
    form::selectValue(CB_BA, QStringLiteral("A"));
    setLevel(RB_BA);
    // Runs after the booking kind is chosen, because the kind decides which accounts fill the
    // boxes. It reaches this class's own fillSubs, as the object is already a TAB_BEMERKUNG here.
    fillGroups();
    FILL_BBDATEN();
    FILL_BBZUORD();
}

QStringList TAB_BEMERKUNG::datenSpalten() const
{
    return {QStringLiteral("BA"), QStringLiteral("BENENNUNG")};
}

void TAB_BEMERKUNG::SHOW()
{
    setPageCaption(u("Stammdaten Bemerkung"));
}

// Kind U offers financial accounts, the other kinds general ledger accounts, and the label changes
// with them. The group box is filled before fillSubs, which reads the selected group.
void TAB_BEMERKUNG::fillGroups()
{
    const QString ba = form::valueOf(CB_BA);
    if (ba == QLatin1String("U")) {
        FT_SACHKONTO->setText(u("Finanzkonto"));
        FILL_FINHG(CB_SACHKONTOHG);
    } else {
        FT_SACHKONTO->setText(u("Sachkonto"));
        FILL_HGRUPPE(CB_SACHKONTOHG, ba);
    }
    m_lastHG = form::valueOf(CB_SACHKONTOHG);
    fillSubs();
}

void TAB_BEMERKUNG::fillSubs()
{
    if (form::valueOf(CB_BA) == QLatin1String("U"))
        FILL_BEMFINUG();
    else
        FILL_UGRUPPE(CB_SACHKONTOUG, form::valueOf(CB_BA), form::valueOf(CB_SACHKONTOHG));
    m_lastUG = form::valueOf(CB_SACHKONTOUG);
}

void TAB_BEMERKUNG::FILL_BEMFINUG()
{
    CB_SACHKONTOUG->clear();
    // The text is trimmed for display only; the value is stored as delivered.
    for (const auto& [text, value] : BemerkungService::FILL_BEMFINUG(form::valueOf(CB_SACHKONTOHG)))
        form::addEntry(CB_SACHKONTOUG, rt::Trim(text), value);
    // The first entry becomes current, or none (-1) if the group has no sub-accounts.
    CB_SACHKONTOUG->setCurrentIndex(CB_SACHKONTOUG->count() > 0 ? 0 : -1);
}

// Boxes and level are settled before the single FILL_BBDATEN, which copies them into the draft.
void TAB_BEMERKUNG::LISTBOXSELECT(QComboBox* control)
{
    if (control == CB_BA) {
        CB_SACHKONTOUG->clear();
        fillGroups();
        setLevel(RB_BA);
        FILL_BBDATEN();
    } else {
        kontoGewaehlt(control);
    }
}

// One column fewer than on the payee page, so the name is at position 2 rather than 3.
void TAB_BEMERKUNG::datenGewaehlt()
{
    zeigeName(rt::Trim(m_svc->datenWert(2)));
    FILL_BBZUORD();
}

void TAB_BEMERKUNG::zuordGewaehlt()
{
    const QVariantList row = m_svc->aZuord.value(m_svc->zuordZeile);
    const QString hg = row.value(1).toString();
    // An assignment without a group leaves both boxes as they are; the payee page refills its
    // sub-account box in that case.
    if (!rt::AllTrim(hg).isEmpty()) {
        // Compared without trailing blanks, so a padded value counts as the same group and the
        // sub-account box is not refilled for nothing. fillSubs must come before the sub-account
        // is selected below, as it replaces the entries.
        if (rt::Trim(form::valueOf(CB_SACHKONTOHG)) != rt::Trim(hg)) {
            form::selectValue(CB_SACHKONTOHG, hg);
            fillSubs();
        }
        form::selectValue(CB_SACHKONTOUG, row.value(2).toString());
    }
    m_lastHG = form::valueOf(CB_SACHKONTOHG);
    m_lastUG = form::valueOf(CB_SACHKONTOUG);
}
