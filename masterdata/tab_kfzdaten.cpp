/*
 * Edits vehicles from goKfzDB on one page: entry fields on top, a grid of vehicles below. Rows
 * come from the service m_svc as the array aDaten; newRows wraps them in an array server for the
 * grid, and the selected row's DBSatz leads to the record that FILL_KFZDATEN shows. The buttons go
 * the other way: readDraft copies the fields into the service's draft, the service acts on it, and
 * on success the rows are bound anew. While m_loading is set, row and date changes made by the
 * code itself don't run their handlers.
 */
#include "masterdata/tab_kfzdaten.h"

#include "core/fillers.h"
#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "reports/listprint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>

using namespace form;

namespace {
const QColor kSeite(176, 196, 222);
constexpr unsigned kRechts = style::Right;

// Trims the formatted number for an edit field. Callers pass 2 decimals for amounts and 0 for
// kilometre readings.
QString zahl(double x, int decimals)
{
    return rt::AllTrim(form::numberText(x, decimals));
}
} // namespace

// ---------------------------------------------------------------- form

const FormSpec& TAB_KFZDATEN_FRM::formSpec()
{
    // The controls' places are our own: two boxes side by side over the list.
    static const FormSpec spec = [] {
        const QString zehnX(10, QLatin1Char('X'));
        // The spec is built once, on the first call; later calls hand out the same object.
        FormSpec f{.name = QStringLiteral("TAB_KFZDATEN_FRM"), .place = QRect(0, 0, 519, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        f.controls = {
            group(100, "GB_KFZ", u("KFZ Daten"), {6, 3, 236, 122}),
            edit(101, "SE_BENENNUNG", {112, 16, 100, 12}),
            group(102, "GB_ZUORD", u("Kontenzuordnung für die Buchungsdaten"), {248, 3, 265, 122}),
            combo(103, "CB_HG", {380, 16, 110, 120}),
            combo(104, "CB_UG", {380, 31, 110, 120}),
            combo(105, "CB_ANSCHAFFUNG", {380, 46, 110, 120}),
            edit(106, "SE_KFZ_NR", {112, 31, 60, 12}, zehnX),
            edit(107, "SE_NEUWERT", {380, 78, 70, 12}, zehnX, kCourier),
            edit(108, "SE_KMANFANG", {112, 76, 60, 12}, QStringLiteral("99999999"), kCourier),
            edit(109, "SE_UNBUCHWERT", {380, 63, 70, 12}, zehnX, kCourier),
            edit(110, "SE_RESTWERT", {380, 93, 70, 12}, zehnX, kCourier),
            edit(111, "SE_KMENDE", {112, 91, 60, 12}, QStringLiteral("99999999"), kCourier),
            button(112, "PB_DELETEKFZ", u("Löschen"), {62, 107, 46, 14}),
            button(113, "PB_NEUKFZ", u("Neu"), {114, 107, 46, 14}),
            button(114, "PB_ANDERSKFZ", u("Ändern"), {166, 107, 46, 14}),
            label(115, "FT_BENENNUNG", u("Benennung"), {12, 17, 96, 10}, kRechts),
            label(116, "FT_HG", u("Sachkonten Hauptgruppe"), {254, 17, 122, 10}),
            label(117, "FT_UG", u("Unterguppe für das Tanken"), {254, 32, 122, 10}),
            label(118, "FT_ANSCHAFFUNG", u("Untergruppe für die Anschaffung"), {254, 47, 122, 10}),
            label(119, "FT_UNBUCHWERT", u("nicht gebuchter Anschaffungswert"), {254, 64, 122, 10}, kRechts),
            label(120, "FT_NEUWERT", u("Neuwert"), {254, 79, 122, 10}, kRechts),
            label(121, "FT_RESTWERT", u("Zeitwert"), {254, 94, 122, 10}, kRechts),
            label(122, "FT_KFZ_NR", u("KFZ-Nr."), {12, 32, 96, 10}, kRechts),
            label(123, "FT_ZULDATUM", u("Erstzulassung"), {12, 47, 96, 10}, kRechts),
            label(124, "FT_VERKDATUM", u("Datum"), {176, 62, 36, 10}),
            label(125, "FT_KMANFANG", u("Km-Stand bei Anschaffung"), {12, 77, 96, 10}, kRechts),
            label(126, "FT_KMENDE", u("Km-Stand"), {12, 92, 96, 10}, kRechts),
            label(127, "FT_WE1", u("DM"), {454, 64, 24, 10}),
            label(128, "FT_WE2", u("DM"), {454, 79, 24, 10}),
            label(129, "FT_WE3", u("DM"), {454, 94, 24, 10}),
            picker(130, "DP_VERKDATUM", {112, 60, 60, 13}),
            check(131, "CHB_VERKAUF", u("Verauf am:"), {56, 61, 52, 11}),
            picker(132, "DP_ZULDATUM", {112, 45, 60, 13}),
            grid(133, "BB_DATEN", {6, 130, 507, 122}),
        };
        // Index 1 is SE_BENENNUNG, the second entry of the list above. A control inserted before
        // it would shift the field spec onto the wrong one.
        f.controls[1].fieldSpec = makeFieldSpec<FS_C20>;
        return f;
    }();
    return spec;
}

// The members are looked up by the names in the spec, so buildPage has to create the controls
// first and a renamed control must be changed in both places.
TAB_KFZDATEN_FRM::TAB_KFZDATEN_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    buildPage(formSpec(), kSeite);
    GB_KFZ = control<QGroupBox>(QStringLiteral("GB_KFZ"));
    SE_BENENNUNG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNG"));
    GB_ZUORD = control<QGroupBox>(QStringLiteral("GB_ZUORD"));
    CB_HG = control<CMBSTANDARD>(QStringLiteral("CB_HG"));
    CB_UG = control<CMBSTANDARD>(QStringLiteral("CB_UG"));
    CB_ANSCHAFFUNG = control<CMBSTANDARD>(QStringLiteral("CB_ANSCHAFFUNG"));
    SE_KFZ_NR = control<SLESTANDARD>(QStringLiteral("SE_KFZ_NR"));
    data::limitToField(SE_BENENNUNG, QStringLiteral("KFZDB"), fld::KFZDB::Benennung);
    data::limitToField(SE_KFZ_NR, QStringLiteral("KFZDB"), fld::KFZDB::KFZ_NR);
    SE_NEUWERT = control<SLESTANDARD>(QStringLiteral("SE_NEUWERT"));
    SE_KMANFANG = control<SLESTANDARD>(QStringLiteral("SE_KMANFANG"));
    SE_UNBUCHWERT = control<SLESTANDARD>(QStringLiteral("SE_UNBUCHWERT"));
    SE_RESTWERT = control<SLESTANDARD>(QStringLiteral("SE_RESTWERT"));
    SE_KMENDE = control<SLESTANDARD>(QStringLiteral("SE_KMENDE"));
    FT_RESTWERT = control<QLabel>(QStringLiteral("FT_RESTWERT"));
    FT_WE1 = control<QLabel>(QStringLiteral("FT_WE1"));
    FT_WE2 = control<QLabel>(QStringLiteral("FT_WE2"));
    FT_WE3 = control<QLabel>(QStringLiteral("FT_WE3"));
    DP_VERKDATUM = control<QDateEdit>(QStringLiteral("DP_VERKDATUM"));
    CHB_VERKAUF = control<QCheckBox>(QStringLiteral("CHB_VERKAUF"));
    DP_ZULDATUM = control<QDateEdit>(QStringLiteral("DP_ZULDATUM"));
    BB_DATEN = control<STDBBROWSER>(QStringLiteral("BB_DATEN"));
    // Set after limitToField, so ten characters is the limit that stands, matching the ten X of
    // the field's template.
    SE_KFZ_NR->setMaxLength(10);
    // The casts give the list one element type; without them the loop over a group box and a check
    // box would not compile.
    for (QWidget* w : {static_cast<QWidget*>(GB_KFZ), static_cast<QWidget*>(GB_ZUORD),
                       static_cast<QWidget*>(CHB_VERKAUF)})
        form::setBackground(w, kSeite);
    BB_DATEN->BACKGROUND(QColor(255, 220, 0));
    BB_DATEN->ENABLESELECTOR(true);
    BB_DATEN->ENABLEINACTIVESELECTION(true);
    BB_DATEN->ENABLECAPTIONCLICK(true);
}

// ---------------------------------------------------------------- page

TAB_KFZDATEN::TAB_KFZDATEN(TABDW_STANDARD* oOwner) : TAB_KFZDATEN_FRM(oOwner), m_svc(this)
{
    setObjectName(QStringLiteral("TAB_KFZDATEN"));
    // The keys must equal the button names in the form spec. The check box is not bound here;
    // BUTTONCLICK handles it.
    setMethod(QStringLiteral("PB_NEUKFZ"), [this] { PB_NEUKFZ(); });
    setMethod(QStringLiteral("PB_ANDERSKFZ"), [this] { PB_ANDERSKFZ(); });
    setMethod(QStringLiteral("PB_DELETEKFZ"), [this] { PB_DELETEKFZ(); });
    if (glFontBrowser)
        BB_DATEN->FONT(form::pageFont(gnFontKonstant));
    // Just the amounts get this mask; the two kilometre fields keep the digit template of the
    // spec.
    for (SLESTANDARD* e : {SE_UNBUCHWERT, SE_NEUWERT, SE_RESTWERT})
        e->MASKE(gcMaskeZahl);
    for (QLabel* l : {FT_WE1, FT_WE2, FT_WE3})
        l->setText(gcBasisWE);
    m_loading = true;
    DP_ZULDATUM->setDate(rt::Today());
    DP_VERKDATUM->setDate(rt::Today());
    m_loading = false;
    // Connected after both dates have their start value, so setting up the page starts no
    // recalculation.
    connect(DP_ZULDATUM, &QDateEdit::dateChanged, this, [this] { DATETIMESELECTIONCHANGED(DP_ZULDATUM); });
    connect(DP_VERKDATUM, &QDateEdit::dateChanged, this, [this] { DATETIMESELECTIONCHANGED(DP_VERKDATUM); });
    // Both fields feed the current value, which is worked out again when the focus leaves them.
    SE_KMENDE->installEventFilter(this);
    SE_NEUWERT->installEventFilter(this);
    FILL_BBDATEN();
    if (glFontAnpass)
        ZOOMFONT();
}

// The row server is a child of the page, as is the grid, and both go after this body has run.
// Detaching first keeps the grid from still using the server then.
TAB_KFZDATEN::~TAB_KFZDATEN()
{
    BB_DATEN->UNUSE();
}

// Reacts to the focus leaving one of the two watched edits and then passes the event on, so the
// edit still handles it itself.
bool TAB_KFZDATEN::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == SE_KMENDE || watched == SE_NEUWERT))
        EDITFOCUSCHANGE(static_cast<QWidget*>(watched));
    return TAB_KFZDATEN_FRM::eventFilter(watched, event);
}

// The main groups are loaded before the fields, because FILL_KFZDATEN selects the vehicle's group
// in that list.
void TAB_KFZDATEN::SHOW()
{
    if (setPageCaption(u("Stammdaten KFZ Daten"))) {
        FILL_HGRUPPE(CB_HG, QStringLiteral("A"));
        FILL_KFZDATEN();
    }
}

// Returns the record number in goKfzDB, not the row in the grid: with the third row current and
// its DBSatz 12, the result is 12. Zero means no vehicle, be it that rows are not yet bound, the
// list is empty or the position is past the end.
std::uint32_t TAB_KFZDATEN::currentVehicle() const
{
    if (!m_rows || m_rows->EoF() || m_rows->LASTREC() == 0)
        return 0;
    return m_rows->FIELDGET(QStringLiteral("DBSatz")).toUInt();
}

// Puts a new server over aDaten into the grid and returns the previous one, which the caller must
// dispose of once the grid has let go of it. It leaves m_loading set; the caller has to clear it,
// or row and date changes stay without effect.
QPointer<BARRAYSERVER> TAB_KFZDATEN::newRows()
{
    QPointer<BARRAYSERVER> old = m_rows;
    QList<BARRAYCOLUMN> columns;
    for (const ArraySpalte& s : m_svc.FILEREPORT().columns)
        columns.append({s.name, s.type, s.width, s.decimals});
    m_loading = true;
    m_rows = new BARRAYSERVER(columns, m_svc.aDaten, this);
    QStringList shown;
    // Shows the first eight columns, so the service must deliver at least that many. The record
    // number at index 8, which SELECT_BBDATEN compares, stays out of the grid.
    for (int i = 0; i < 8; ++i)
        shown << columns[i].name;
    BB_DATEN->USE(m_rows.data(), shown);
    BB_DATEN->SETCOLUMN(3, 3, false);
    return old;
}

void TAB_KFZDATEN::bindRows()
{
    const QPointer<BARRAYSERVER> old = newRows();
    m_loading = false;
    if (old)
        old->deleteLater(); // not now: a show may be walking this page's children
    // Comes last because it searches the new rows and refills the fields from the record found.
    SELECT_BBDATEN(m_svc.auswahl);
}

// Notes the current vehicle by record number before the reload, so it is found again even if its
// row has moved. On the first call there are no rows yet and the number is 0.
void TAB_KFZDATEN::FILL_BBDATEN()
{
    m_svc.auswahl = currentVehicle();
    m_svc.FILL_BBDATEN();
    bindRows();
}

// Looks for the row with record number n. With n zero or not in the list, both the grid and the
// fields stay as they are.
void TAB_KFZDATEN::SELECT_BBDATEN(std::uint32_t n)
{
    if (n == 0 || !m_rows)
        return;
    for (int i = 0; i < m_svc.aDaten.size(); ++i)
        if (m_svc.aDaten[i].value(8).toUInt() == n) {
            // Array indexes start at 0, server rows at 1: a hit at index 4 is row 5.
            m_rows->GOTO(std::uint32_t(i + 1));
            FILL_KFZDATEN(); // also when the row was the current one already
            return;
        }
}

// Ignores row changes while newRows swaps the server; the fields are filled once afterwards.
void TAB_KFZDATEN::CELLSELECT(BBROWSER* grid)
{
    if (grid == BB_DATEN && !m_loading)
        FILL_KFZDATEN();
}

// Both subgroup lists depend on the main group now chosen in CB_HG, so that one must be selected
// before this is called.
void TAB_KFZDATEN::FILLCB()
{
    FILL_UGRUPPE(CB_UG, QStringLiteral("A"), form::valueOf(CB_HG));
    FILL_UGRUPPE(CB_ANSCHAFFUNG, QStringLiteral("A"), form::valueOf(CB_HG));
}

void TAB_KFZDATEN::LISTBOXSELECT(QComboBox* control)
{
    if (control == CB_HG)
        FILLCB();
}

// Shows the grid's current vehicle and makes it the service's selection. Without a current vehicle
// the fields keep their content.
void TAB_KFZDATEN::FILL_KFZDATEN()
{
    const std::uint32_t rec = currentVehicle();
    if (rec == 0)
        return;
    m_svc.auswahl = rec;
    // Moves the shared goKfzDB to the record; the field reads below all rely on this position.
    goKfzDB->GOTO(rec);
    // Otherwise setting the first date would run the date handler with the new registration date
    // and the previous vehicle's sale date.
    m_loading = true;
    form::selectValue(CB_HG, data::field(*goKfzDB, fld::KFZDB::HG));
    // The subgroup lists must hold this group's entries before UG and UG2 can be selected in them.
    FILLCB();
    SE_BENENNUNG->setText(data::field(*goKfzDB, fld::KFZDB::Benennung));
    form::selectValue(CB_UG, data::field(*goKfzDB, fld::KFZDB::UG));
    form::selectValue(CB_ANSCHAFFUNG, data::field(*goKfzDB, fld::KFZDB::UG2));
    SE_KFZ_NR->setText(data::field(*goKfzDB, fld::KFZDB::KFZ_NR));
    SE_UNBUCHWERT->setText(zahl(data::number(*goKfzDB, fld::KFZDB::UnBuchWert), 2));
    SE_NEUWERT->setText(zahl(data::number(*goKfzDB, fld::KFZDB::NeuWert), 2));
    DP_ZULDATUM->setDate(goKfzDB->FIELDGET(fld::KFZDB::ZulDatum).toDate());
    SE_KMANFANG->setText(zahl(data::number(*goKfzDB, fld::KFZDB::KmAnfang), 0));
    const QDate verkauf = goKfzDB->FIELDGET(fld::KFZDB::VerkDatum).toDate();
    // A vehicle counts as unsold as long as its sale date is empty. Its value is then calculated
    // as of today, while a sold one shows the stored RestWert as its sale price.
    if (!verkauf.isValid()) {
        CHB_VERKAUF->setChecked(false);
        DP_VERKDATUM->setDate(rt::Today());
        FT_RESTWERT->setText(u("Zeitwert"));
        // Must be in place before BERECHNEZEITWERT, which reads the kilometre reading from this
        // field.
        SE_KMENDE->setText(zahl(data::number(*goKfzDB, fld::KFZDB::KmEnde), 0));
        m_loading = false;
        BERECHNEZEITWERT();
    } else {
        CHB_VERKAUF->setChecked(true);
        DP_VERKDATUM->setDate(verkauf);
        FT_RESTWERT->setText(u("Verkaufspreis"));
        SE_RESTWERT->setText(zahl(data::number(*goKfzDB, fld::KFZDB::RestWert), 2));
        SE_KMENDE->setText(zahl(data::number(*goKfzDB, fld::KFZDB::KmEnde), 0));
        m_loading = false;
    }
}

// Calculates from the price, dates and kilometres on screen, saved or not, but takes the groups
// from the stored record. A group just chosen in the boxes therefore doesn't count until it is
// saved. The result overwrites the kilometre field as well as the value.
void TAB_KFZDATEN::BERECHNEZEITWERT()
{
    const std::uint32_t rec = currentVehicle();
    if (rec == 0) {
        SE_RESTWERT->setText(zahl(0, 2));
        SE_KMENDE->setText(QStringLiteral("0"));
        return;
    }
    goKfzDB->GOTO(rec);
    // The reading is cut to whole kilometres, not rounded: 12345.9 counts as 12345.
    const Zeitwert z =
        KfzService::BERECHNEZEITWERT(md::readNumber(SE_NEUWERT->text()), DP_ZULDATUM->date(), DP_VERKDATUM->date(),
                                     qint64(std::trunc(rt::Val(SE_KMENDE->text()))),
                                     data::field(*goKfzDB, fld::KFZDB::HG), data::field(*goKfzDB, fld::KFZDB::UG));
    SE_RESTWERT->setText(z.restWert);
    SE_KMENDE->setText(z.kmEnde);
}

// Has to run before a button of the service, which works on this draft and on auswahl rather than
// on the controls. Amounts and readings go over as the text typed.
void TAB_KFZDATEN::readDraft()
{
    KfzEntwurf& e = m_svc.entwurf;
    e.benennung = SE_BENENNUNG->text();
    e.hg = form::valueOf(CB_HG);
    e.ug = form::valueOf(CB_UG);
    e.ug2 = form::valueOf(CB_ANSCHAFFUNG);
    e.kfzNr = SE_KFZ_NR->text();
    e.unBuchWert = SE_UNBUCHWERT->text();
    e.neuWert = SE_NEUWERT->text();
    e.kmAnfang = SE_KMANFANG->text();
    e.restWert = SE_RESTWERT->text();
    e.kmEnde = SE_KMENDE->text();
    e.zulDatum = DP_ZULDATUM->date();
    e.verkDatum = DP_VERKDATUM->date();
    e.verkauft = CHB_VERKAUF->isChecked();
    m_svc.auswahl = currentVehicle();
}

void TAB_KFZDATEN::PB_NEUKFZ()
{
    readDraft();
    // The choices are noted before the service runs, since it may change the group in the draft
    // and the lists are then refilled.
    const QString ug = form::valueOf(CB_UG), ug2 = form::valueOf(CB_ANSCHAFFUNG);
    const QString hg = m_svc.entwurf.hg;
    if (!m_svc.PB_NEUKFZ())
        return;
    if (m_svc.entwurf.hg != hg) {
        // The vehicle got a copy of the group: the list offers it now.
        FILL_HGRUPPE(CB_HG, QStringLiteral("A"));
        form::selectValue(CB_HG, m_svc.entwurf.hg);
        form::selectValue(CB_UG, ug);
        form::selectValue(CB_ANSCHAFFUNG, ug2);
    }
    bindRows();
}

// If the service declines, nothing is bound anew and the entries stay in the fields.
void TAB_KFZDATEN::PB_ANDERSKFZ()
{
    readDraft();
    if (m_svc.PB_ANDERSKFZ())
        bindRows();
}

void TAB_KFZDATEN::PB_DELETEKFZ()
{
    readDraft();
    // Taken before the delete, while the old rows are still bound.
    const int row = m_rows ? int(m_rows->RECNO()) : 0;
    if (!m_svc.PB_DELETEKFZ())
        return;
    // Not bindRows, which would look for the selected record, and that is the one just deleted.
    const QPointer<BARRAYSERVER> old = newRows();
    // Keeps the row number, so the next vehicle moves up under the cursor: after deleting row 2 of
    // 5, row 2 is current again. After deleting row 5 of 5, min(5, 4) gives the new last row.
    if (m_rows->LASTREC() > 0)
        m_rows->GOTO(std::uint32_t(std::min<int>(row, int(m_rows->LASTREC()))));
    m_loading = false;
    if (old)
        old->deleteLater(); // not now: a show may be walking this page's children
    // Set here because FILL_KFZDATEN returns early on an empty list and would leave the deleted
    // record selected.
    m_svc.auswahl = currentVehicle();
    // The fields show the vehicle "Ändern" now writes to; with none left they
    // keep the deleted one, which "Neu" may add again.
    FILL_KFZDATEN();
}

// Ticking the box keeps the amount for the user to replace with the sale price; clearing it brings
// back the calculated value.
void TAB_KFZDATEN::BUTTONCLICK(QAbstractButton* control)
{
    if (control != CHB_VERKAUF)
        return;
    if (CHB_VERKAUF->isChecked()) {
        FT_RESTWERT->setText(u("Verkaufspreis"));
    } else {
        FT_RESTWERT->setText(u("Zeitwert"));
        BERECHNEZEITWERT();
    }
}

// Hands both dates to the service, telling it which one moved, and shows the dates it leaves in
// the draft.
void TAB_KFZDATEN::DATETIMESELECTIONCHANGED(QDateEdit* picker)
{
    if (m_loading)
        return;
    m_svc.entwurf.zulDatum = DP_ZULDATUM->date();
    m_svc.entwurf.verkDatum = DP_VERKDATUM->date();
    m_svc.DATETIMESELECTIONCHANGED(picker == DP_ZULDATUM);
    // setDate signals a change again; without the flag, writing back a corrected date would call
    // this handler from within itself.
    m_loading = true;
    DP_ZULDATUM->setDate(m_svc.entwurf.zulDatum);
    DP_VERKDATUM->setDate(m_svc.entwurf.verkDatum);
    m_loading = false;
    if (!CHB_VERKAUF->isChecked())
        BERECHNEZEITWERT();
}

// For a sold vehicle the amount is the sale price entered, which a recalculation would overwrite.
void TAB_KFZDATEN::EDITFOCUSCHANGE(QWidget* edit)
{
    if ((edit == SE_KMENDE || edit == SE_NEUWERT) && !CHB_VERKAUF->isChecked())
        BERECHNEZEITWERT();
}

// Prints from the same service report whose columns newRows uses for the grid.
void TAB_KFZDATEN::FILEREPORT(bool lPreview)
{
    druckeArray(this, lPreview, m_svc.FILEREPORT());
}

void TAB_KFZDATEN::ZOOMFONT()
{
    // The grid, the group boxes and the remaining controls go in as separate lists, so the form
    // must already be built.
    zoomPage({{BB_DATEN}, controlsBesides({}), {GB_KFZ, GB_ZUORD}});
}
