/*
 * Runs a page with two independent lists, currencies on the left and quantity units on the right.
 * The form class builds the controls from a static table and looks them up by name; the page class
 * connects them to m_svc, which holds the draft "entwurf" and the selected record numbers.
 * Selecting a row lets the service fill the draft, which is then shown in the fields. The buttons
 * go the other way: readDraft copies the fields into the draft, the service acts on it, and only
 * on success is the grid rebuilt. The rows shown stay in m_zeilenWE and m_zeilenME, which also
 * serve searching and printing.
 */
#include "masterdata/tab_waehrung.h"

#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "data/opendbglobal.h"
#include "framework/cmbstandard.h"
#include "framework/dlg_auswahl.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/strings.h"
#include "reports/listprint.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>

using namespace form;

namespace {
// Used for the page and for both group boxes, so that they appear as one surface.
const QColor kSeite(176, 196, 222);
} // namespace

// ---------------------------------------------------------------- form

const FormSpec& TAB_WAEHRUNG_FRM::formSpec()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const FormSpec spec = [] {
        const QString achtX(8, QLatin1Char('X'));
        FormSpec f{.name = QStringLiteral("TAB_WAEHRUNG_FRM"), .place = QRect(0, 0, 518, 258),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        f.controls = {
            button(100, "PB_ANDERSWE", u("Ändern"), {115, 124, 47, 13}),
            button(101, "PB_NEUWE", u("Neu"), {63, 124, 47, 13}),
            button(102, "PB_DELETEWE", u("Löschen"), {10, 124, 47, 13}),
            group(103, "GB_WE", u("Währungen"), {6, 3, 164, 249}),
            label(104, "FT_BENENNUNG", u("Name"), {16, 31, 25, 10}),
            edit(105, "SE_BENENNUNG", {62, 29, 83, 12}),
            label(106, "FT_KZ", u("Kürzel"), {16, 46, 24, 10}),
            edit(107, "SE_WE", {62, 44, 26, 12}, QStringLiteral("XXX")),
            label(108, "FT_MW", u("Mengenwert"), {16, 78, 42, 10}),
            combo(109, "CB_MW", {62, 76, 49, 55}),
            edit(110, "SE_KURS1", {62, 92, 50, 12}, achtX, kCourier),
            edit(111, "SE_KURS2", {62, 106, 50, 12}, achtX, kCourier),
            label(112, "FT_BASIS", u("Basis"), {16, 16, 23, 10}),
            edit(113, "SE_BASIS", {62, 14, 83, 13}, {}, {}, style::ReadOnly),
            label(114, "FT_WE1", u("WE"), {116, 94, 20, 10}),
            label(115, "FT_BWE1", u("BWE"), {32, 93, 20, 10}),
            label(116, "FT_GLEICH", u("="), {54, 93, 8, 10}),
            label(117, "FT_ANZ1", u("100"), {12, 92, 17, 10}, style::Right),
            label(118, "FT_BWE2", u("WE"), {116, 108, 20, 10}),
            label(119, "FT_WE2", u("BWE"), {32, 108, 20, 10}),
            label(120, "FT_GLEICH2", u("="), {54, 107, 8, 10}),
            label(121, "FT_ANZ2", u("100"), {12, 108, 17, 10}, style::Right),
            label(122, "FT_MW1", u("Umrechnungskurse"), {14, 62, 72, 10}),
            group(123, "GB_ME", u("Mengeneinheiten"), {176, 3, 164, 249}),
            edit(124, "SE_ME", {234, 29, 84, 12}, achtX),
            label(125, "FT_ME", u("Benennung"), {188, 31, 44, 10}),
            button(126, "PB_ANDERSME", u("Ändern"), {287, 124, 47, 13}),
            button(127, "PB_NEUME", u("Neu"), {235, 124, 47, 13}),
            button(128, "PB_DELETEME", u("Löschen"), {182, 124, 47, 13}),
            grid(129, "BB_ME", {182, 140, 155, 111}),
            grid(130, "BB_WE", {11, 140, 155, 111}),
        };
        // Index 5 is SE_BENENNUNG: the ids start at 100 and rise by one, so the position is the id
        // minus 100. A control inserted before it would shift the index and give the field spec to
        // the wrong control.
        f.controls[5].fieldSpec = makeFieldSpec<FS_C20>;
        return f;
    }();
    return spec;
}

TAB_WAEHRUNG_FRM::TAB_WAEHRUNG_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    // Has to run first, because the control() lookups below find the controls by the names given
    // in formSpec().
    buildPage(formSpec(), kSeite);
    GB_WE = control<QGroupBox>(QStringLiteral("GB_WE"));
    SE_BENENNUNG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNG"));
    SE_WE = control<SLESTANDARD>(QStringLiteral("SE_WE"));
    data::limitToField(SE_BENENNUNG, QStringLiteral("WKurs"), fld::WKurs::Benennung);
    data::limitToField(SE_WE, QStringLiteral("WKurs"), fld::WKurs::WE);
    CB_MW = control<CMBSTANDARD>(QStringLiteral("CB_MW"));
    SE_KURS1 = control<SLESTANDARD>(QStringLiteral("SE_KURS1"));
    SE_KURS2 = control<SLESTANDARD>(QStringLiteral("SE_KURS2"));
    SE_BASIS = control<SLESTANDARD>(QStringLiteral("SE_BASIS"));
    FT_WE1 = control<QLabel>(QStringLiteral("FT_WE1"));
    FT_BWE1 = control<QLabel>(QStringLiteral("FT_BWE1"));
    FT_ANZ1 = control<QLabel>(QStringLiteral("FT_ANZ1"));
    FT_BWE2 = control<QLabel>(QStringLiteral("FT_BWE2"));
    FT_WE2 = control<QLabel>(QStringLiteral("FT_WE2"));
    FT_ANZ2 = control<QLabel>(QStringLiteral("FT_ANZ2"));
    GB_ME = control<QGroupBox>(QStringLiteral("GB_ME"));
    SE_ME = control<SLESTANDARD>(QStringLiteral("SE_ME"));
    data::limitToField(SE_ME, fld::MEDB::stem, fld::MEDB::ME);
    BB_ME = control<STDBBROWSER>(QStringLiteral("BB_ME"));
    BB_WE = control<STDBBROWSER>(QStringLiteral("BB_WE"));
    // Set after limitToField, so that these fixed lengths are the last ones applied.
    SE_WE->setMaxLength(3);
    SE_KURS2->setMaxLength(8);
    SE_BASIS->setMaxLength(20);
    auto* mw1 = control<QLabel>(QStringLiteral("FT_MW1"));
    QPalette pal = mw1->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    mw1->setPalette(pal);
    form::setBackground(GB_WE, kSeite);
    form::setBackground(GB_ME, kSeite);
    BB_ME->BACKGROUND(QColor(255, 200, 4));
    BB_WE->BACKGROUND(QColor(255, 220, 0));
    for (STDBBROWSER* g : {BB_ME, BB_WE}) {
        g->ENABLESELECTOR(true);
        g->ENABLEINACTIVESELECTION(true);
    }
}

// ---------------------------------------------------------------- page

TAB_WAEHRUNG::TAB_WAEHRUNG(TABDW_STANDARD* oOwner) : TAB_WAEHRUNG_FRM(oOwner), m_svc(this)
{
    setObjectName(QStringLiteral("TAB_WAEHRUNG"));
    // The keys are the button names from the form table; renaming a button means changing both
    // places.
    setMethod(QStringLiteral("PB_NEUWE"), [this] { PB_NEUWE(); });
    setMethod(QStringLiteral("PB_ANDERSWE"), [this] { PB_ANDERSWE(); });
    setMethod(QStringLiteral("PB_DELETEWE"), [this] { PB_DELETEWE(); });
    setMethod(QStringLiteral("PB_NEUME"), [this] { PB_NEUME(); });
    setMethod(QStringLiteral("PB_ANDERSME"), [this] { PB_ANDERSME(); });
    setMethod(QStringLiteral("PB_DELETEME"), [this] { PB_DELETEME(); });
    if (glFontBrowser)
        for (STDBBROWSER* g : {BB_ME, BB_WE})
            g->FONT(form::pageFont(gnFontKonstant));
    // The number is stored as item data besides the text, because showDraft searches by it and
    // readDraft reads it back.
    for (int mw : {1, 10, 100, 1000})
        CB_MW->addItem(QString::number(mw), mw);
    SE_KURS1->MASKE(gcMaskeZahl);
    SE_KURS2->MASKE(gcMaskeZahl);
    // Connected before the lists are filled, so that text set by showDraft also updates the
    // currency labels.
    connect(SE_WE, &QLineEdit::textChanged, this, [this] { EDITCHANGE(SE_WE); });
    SE_KURS1->installEventFilter(this);
    SE_KURS2->installEventFilter(this);
    SETBASISWE();
    FILL_BBWE();
    FILL_BBME();
    // Zooming comes last, when the grids and labels already have their fonts and contents.
    if (glFontAnpass)
        ZOOMFONT();
}

TAB_WAEHRUNG::~TAB_WAEHRUNG()
{
    // The grids let go of their data here, while m_we and m_me still exist: the members of this
    // class are destroyed before the base class and its child widgets.
    BB_WE->UNUSE();
    BB_ME->UNUSE();
}

bool TAB_WAEHRUNG::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts each time a rate field loses the focus, even if its text is unchanged. The event is
    // still passed on below, so the edit field can finish its own focus handling.
    if (event->type() == QEvent::FocusOut && (watched == SE_KURS1 || watched == SE_KURS2))
        EDITFOCUSCHANGE(static_cast<QWidget*>(watched));
    return TAB_WAEHRUNG_FRM::eventFilter(watched, event);
}

void TAB_WAEHRUNG::SHOW()
{
    // The client page of this window may have changed the base meanwhile.
    if (setPageCaption(u("Stammdaten Währungen/ME"))
        && (m_basisMandant.isEmpty() || m_basisMandant != gcMandant || m_basisWE != gcBasisWE))
        SETBASISWE();
}

void TAB_WAEHRUNG::SETBASISWE()
{
    m_basisMandant = gcMandant;
    m_basisWE = gcBasisWE;
    m_svc.SETBASISWE();
    SE_BASIS->setText(m_svc.basisName);
    // The captions from the form table are only placeholders. With base EUR, currency USD and both
    // amounts at 100, the rows read "100 EUR = KURS1 USD" and "100 USD = KURS2 EUR".
    FT_BWE1->setText(gcBasisWE);
    FT_BWE2->setText(gcBasisWE);
}

void TAB_WAEHRUNG::FILL_BBWE()
{
    // The record number must be read before bindArray replaces the data behind the grid. Without a
    // current record it becomes 0, which SELECT_BBWE ignores.
    const std::uint32_t remembered = currentRecord(BB_WE) ? m_we->FIELDGET(3).toUInt() : 0;
    const ArrayDruck d = WaehrungService::FILEREPORT(1);
    m_zeilenWE = d.rows;
    bindArray(BB_WE, m_we, gridSpalten(d.columns), m_zeilenWE, {u("WE"), u("BENENNUNG")});
    SELECT_BBWE(remembered);
}

void TAB_WAEHRUNG::FILL_BBME()
{
    // Works like FILL_BBWE, but the unit list has its record number in the second field, not the
    // third.
    const std::uint32_t remembered = currentRecord(BB_ME) ? m_me->FIELDGET(2).toUInt() : 0;
    const ArrayDruck d = WaehrungService::FILEREPORT(2);
    m_zeilenME = d.rows;
    bindArray(BB_ME, m_me, gridSpalten(d.columns), m_zeilenME, {u("BENENNUNG")});
    SELECT_BBME(remembered);
}

// Finds a row by its database record number, not by its position. FIELDGET counts fields from 1
// and value() from 0, so FIELDGET(3) and value(2) mean the same column. GOTO counts rows from 1:
// with record numbers 7, 12 and 9, searching 12 stops at i = 1 and goes to row 2. If nothing
// matches, the grid stays where it is.
void TAB_WAEHRUNG::SELECT_BBWE(std::uint32_t n)
{
    if (n == 0 || !m_we)
        return;
    for (int i = 0; i < m_zeilenWE.size(); ++i)
        if (m_zeilenWE[i].value(2).toUInt() == n) {
            m_we->GOTO(std::uint32_t(i + 1));
            return;
        }
}

// Same search for units; value(1) here corresponds to FIELDGET(2).
void TAB_WAEHRUNG::SELECT_BBME(std::uint32_t n)
{
    if (n == 0 || !m_me)
        return;
    for (int i = 0; i < m_zeilenME.size(); ++i)
        if (m_zeilenME[i].value(1).toUInt() == n) {
            m_me->GOTO(std::uint32_t(i + 1));
            return;
        }
}

void TAB_WAEHRUNG::showDraft()
{
    const WaehrungEntwurf& e = m_svc.entwurf;
    SE_BENENNUNG->setText(e.benennung);
    // Also sets FT_WE1 and FT_WE2, since the text change runs EDITCHANGE.
    SE_WE->setText(e.we);
    // A value other than 1, 10, 100 or 1000 gives index -1 and leaves the box without a selection;
    // readDraft then keeps the draft's old value.
    CB_MW->setCurrentIndex(CB_MW->findData(e.mw));
    FT_ANZ1->setText(e.anz1);
    SE_KURS1->setText(e.kurs1);
    FT_ANZ2->setText(e.anz2);
    SE_KURS2->setText(e.kurs2);
    for (QWidget* w : {static_cast<QWidget*>(CB_MW), static_cast<QWidget*>(SE_KURS1), static_cast<QWidget*>(SE_KURS2)})
        w->setEnabled(e.kurseAktiv);
}

void TAB_WAEHRUNG::CELLSELECT(BBROWSER* grid)
{
    // Row changes reported while m_binding is set are ignored, so they touch neither the draft nor
    // the fields.
    if (m_binding)
        return;
    if (grid == BB_WE && m_we && !m_we->EoF()) {
        m_svc.CELLSELECT_WE(m_we->FIELDGET(3).toUInt());
        showDraft();
    } else if (grid == BB_ME && m_me && !m_me->EoF()) {
        m_svc.CELLSELECT_ME(m_me->FIELDGET(2).toUInt());
        SE_ME->setText(m_svc.entwurf.me);
    }
}

void TAB_WAEHRUNG::EDITCHANGE(QWidget* control)
{
    if (control == SE_WE) {
        // Only the labels get the trimmed text; readDraft passes the field on as typed.
        FT_WE1->setText(SE_WE->text().trimmed());
        FT_WE2->setText(SE_WE->text().trimmed());
    }
}

// Brings the whole draft up to date, units included, before a service call. It also overwrites
// both selected record numbers with the current grid rows, or with 0 if there is none.
void TAB_WAEHRUNG::readDraft()
{
    WaehrungEntwurf& e = m_svc.entwurf;
    e.benennung = SE_BENENNUNG->text();
    e.we = SE_WE->text();
    if (CB_MW->currentIndex() >= 0)
        e.mw = CB_MW->currentData().toInt();
    e.kurs1 = SE_KURS1->text();
    e.kurs2 = SE_KURS2->text();
    // One field is enough to ask, because showDraft enables or disables both rates and CB_MW
    // together.
    e.kurseAktiv = SE_KURS1->isEnabled();
    e.anz1 = FT_ANZ1->text();
    e.anz2 = FT_ANZ2->text();
    e.me = SE_ME->text();
    m_svc.auswahlWE = currentRecord(BB_WE) ? m_we->FIELDGET(3).toUInt() : 0;
    m_svc.auswahlME = currentRecord(BB_ME) ? m_me->FIELDGET(2).toUInt() : 0;
}

void TAB_WAEHRUNG::EDITFOCUSCHANGE(QWidget* control)
{
    if (control != SE_KURS1 && control != SE_KURS2)
        return;
    readDraft();
    if (control == SE_KURS1)
        m_svc.EDITFOCUSCHANGE_KURS1();
    else
        m_svc.EDITFOCUSCHANGE_KURS2();
    // Both rates are shown again, since the service works on a draft that contains both.
    SE_KURS1->setText(m_svc.entwurf.kurs1);
    SE_KURS2->setText(m_svc.entwurf.kurs2);
}

void TAB_WAEHRUNG::LISTBOXSELECT(QComboBox* control)
{
    if (control != CB_MW)
        return;
    // Runs before FT_ANZ2 changes, so the draft already has the new quantity in mw but still the
    // old anz2. Choosing 1000 then makes the second row start with "1000"; the first row stays as
    // it is.
    readDraft();
    m_svc.LISTBOXSELECT_MW(CB_MW->currentData().toInt());
    FT_ANZ2->setText(CB_MW->currentText());
    SE_KURS2->setText(m_svc.entwurf.kurs2);
}

void TAB_WAEHRUNG::PB_NEUWE()
{
    readDraft();
    if (m_svc.PB_NEUWE()) {
        FILL_BBWE();
        // FILL_BBWE has gone back to the previously selected row; this moves on to the record the
        // service names in auswahlWE.
        SELECT_BBWE(m_svc.auswahlWE);
    }
}

void TAB_WAEHRUNG::PB_ANDERSWE()
{
    readDraft();
    // Copied before the service call, so the same record is selected again whatever happens to
    // auswahlWE meanwhile. The search goes by record number because a changed name may alter its
    // position.
    const std::uint32_t rec = m_svc.auswahlWE;
    if (m_svc.PB_ANDERSWE()) {
        FILL_BBWE();
        SELECT_BBWE(rec);
    }
}

void TAB_WAEHRUNG::PB_DELETEWE()
{
    readDraft();
    // This is the position in the grid, counted from 1, not the database record number. It is
    // taken before deleting, while the row is still there.
    const int row = m_we ? int(m_we->RECNO()) : 0;
    // Only the columns come from the service here; the rows are those already held in m_zeilenWE.
    if (m_svc.PB_DELETEWE())
        bindWithoutRow(BB_WE, m_we, gridSpalten(WaehrungService::FILEREPORT(1).columns), m_zeilenWE,
                       {u("WE"), u("BENENNUNG")}, row);
}

void TAB_WAEHRUNG::PB_NEUME()
{
    readDraft();
    if (m_svc.PB_NEUME()) {
        FILL_BBME();
        SELECT_BBME(m_svc.auswahlME);
    }
}

void TAB_WAEHRUNG::PB_ANDERSME()
{
    readDraft();
    // Kept for reselecting, as in PB_ANDERSWE.
    const std::uint32_t rec = m_svc.auswahlME;
    if (m_svc.PB_ANDERSME()) {
        FILL_BBME();
        SELECT_BBME(rec);
    }
}

void TAB_WAEHRUNG::PB_DELETEME()
{
    readDraft();
    // Again the grid position, which bindWithoutRow needs to drop the right row from m_zeilenME.
    const int row = m_me ? int(m_me->RECNO()) : 0;
    if (m_svc.PB_DELETEME())
        bindWithoutRow(BB_ME, m_me, gridSpalten(WaehrungService::FILEREPORT(2).columns), m_zeilenME,
                       {u("BENENNUNG")}, row);
}

// The four navigation methods act on the currency grid only, even if the user is working in the
// unit list.
void TAB_WAEHRUNG::GOTOP() { BB_WE->GOTOP(); }
void TAB_WAEHRUNG::GOBOTTOM() { BB_WE->GOBOTTOM(); }

void TAB_WAEHRUNG::SKIPNEXT() { skipWithin(BB_WE, 1); }
void TAB_WAEHRUNG::SKIPPREVIOUS() { skipWithin(BB_WE, -1); }

void TAB_WAEHRUNG::FILEREPORT(bool lPreview)
{
    DLG_AUSWAHL dlg(this);
    dlg.SETUP(u("Währungen"), u("Mengeneinheiten"), QString());
    int liste = dlg.SHOW();
    if (liste == 0)
        return;
    // Choices 4 to 6 are folded onto 1 to 3, so 5 prints the units just as 2 does. The third
    // choice has an empty caption and no list; 3 and 6 therefore end at the check below.
    if (liste > 3)
        liste -= 3;
    if (liste != 1 && liste != 2)
        return;
    // The lists as the grids show them, "DBSatz" included.
    ArrayDruck d = WaehrungService::FILEREPORT(liste);
    // Replaces the service's rows with those on the page, so the printout has the same rows in the
    // same order as the grid.
    d.rows = liste == 1 ? m_zeilenWE : m_zeilenME;
    druckeArray(this, lPreview, d);
}

void TAB_WAEHRUNG::ZOOMFONT()
{
    zoomPage({{BB_WE, BB_ME}, controlsBesides({}), {GB_WE, GB_ME}});
}
