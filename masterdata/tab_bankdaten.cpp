/*
 * Builds the banks page and keeps its two grids, its entry fields and the shared bank and order
 * tables in step. Each grid stands on an array server filled from a list whose last column holds
 * the database record number; that number, not the row, identifies a bank or an order. CELLSELECT
 * on a bank moves goBankDB, fills the bank fields and refills the order grid, which in turn
 * selects an order. The buttons gather the fields and both selections into a BankService, let it
 * do the work and then rebind the grid concerned.
 */
#include "masterdata/tab_bankdaten.h"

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
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "reports/listprint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>

using namespace form;

namespace {
const QColor kSeite(176, 196, 222);

// The columns handed to the bank grid. DBSatz is left out: the array carries it for finding the
// record again, but it is not in this list.
QStringList bankSpalten()
{
    return {u("BLZ"), u("BANKNAME"), u("VERTRETER"), u("TELEFON")};
}

// As in bankSpalten, the record number stays out of the list.
QStringList freistellungSpalten()
{
    return {u("BELEG"), u("BETRAG"), u("GÜLTIG_AB"), u("GÜLTIG_BIS"), u("ERTEILT_AM")};
}
} // namespace

// ---------------------------------------------------------------- form

const FormSpec& TAB_BANKDATEN_FRM::formSpec()
{
    // Built on the first call and shared by all later ones. The names are what control() in the
    // constructor and setMethod in the page look up, so a renamed control must be renamed there
    // too.
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_BANKDATEN_FRM"), .place = QRect(0, 0, 519, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        f.controls = {
            group(100, "GB_BANKDATEN", u("Bankdaten"), {4, 3, 267, 252}),
            group(101, "GB_FREISTELLUNG", u("Freistellungs Aufträge"), {278, 3, 237, 252}),
            button(102, "PB_DELETEBANK", u("Löschen"), {110, 111, 47, 13}),
            button(103, "PB_NEUBANK", u("Neu"), {164, 111, 46, 13}),
            button(104, "PB_ANDERSBANK", u("Ändern"), {218, 111, 46, 13}),
            button(105, "PB_DELETEFREISTELL", u("Löschen"), {354, 111, 47, 13}),
            button(106, "PB_NEUFREISTELL", u("Neu"), {408, 111, 46, 13}),
            button(107, "PB_ANDERSFREISTELL", u("Ändern"), {461, 111, 47, 13}),
            label(108, "FT_BLZ", u("Bankleitzahl"), {14, 19, 53, 11}),
            edit(109, "SE_BLZ", {70, 19, 40, 12}, QStringLiteral("99999999")),
            label(110, "FT_BANKNAME", u("Name der Bank"), {14, 36, 53, 12}),
            edit(111, "SE_BANKNAME", {70, 36, 160, 12}),
            label(112, "FT_ANSCHRIFT", u("Anschrift"), {14, 53, 53, 11}),
            edit(113, "SE_ANSCHRIFT", {70, 52, 160, 13}),
            label(114, "FT_VERTRETER", u("Vertreter"), {14, 70, 53, 11}),
            edit(115, "SE_VERTRETER", {70, 69, 160, 12}),
            label(116, "FT_TELEFON", u("Telefon"), {14, 86, 53, 11}),
            edit(117, "SE_TELEFON", {70, 86, 80, 12}, QString(16, QLatin1Char('X'))),
            label(118, "FT_BETRAG", u("Betrag"), {287, 53, 43, 11}),
            edit(119, "SE_BETRAG", {345, 54, 53, 13}, QString(10, QLatin1Char('X')), kCourier),
            label(120, "FT_AB", u("gültig ab:"), {287, 70, 35, 11}),
            label(121, "FT_BIS", u("befristet bis:"), {287, 86, 39, 11}),
            label(122, "FT_ERTEILT", u("erteilt am :"), {287, 36, 43, 12}),
            picker(123, "DP_AB", {345, 69, 53, 14}),
            picker(124, "DP_BIS", {345, 86, 53, 13}),
            picker(125, "DP_ERTEILT", {345, 36, 53, 13}),
            grid(126, "BB_BANKEN", {11, 128, 253, 123}),
            grid(127, "BB_FREISTELLUNG", {283, 128, 227, 123}),
            combo(128, "CB_BELEGART", {345, 19, 100, 75}, style::DropDownList | style::Sorted),
            label(129, "FT_BELEGART", u("Belegart"), {287, 19, 43, 11}),
            check(130, "CHB_BEFRISTET", {}, {330, 87, 12, 11}),
        };
        // The three free-text fields of the bank share one field specification; the remaining
        // edits get by with their picture or none.
        for (ControlRow& r : f.controls)
            if (r.name == QLatin1String("SE_BANKNAME") || r.name == QLatin1String("SE_ANSCHRIFT")
                || r.name == QLatin1String("SE_VERTRETER"))
                r.fieldSpec = makeFieldSpec<FS_C27>;
        return f;
    }();
    return spec;
}

TAB_BANKDATEN_FRM::TAB_BANKDATEN_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    // The controls must exist before control() can fetch them by name, so buildPage comes first.
    buildPage(formSpec(), kSeite);
    GB_BANKDATEN = control<QGroupBox>(QStringLiteral("GB_BANKDATEN"));
    GB_FREISTELLUNG = control<QGroupBox>(QStringLiteral("GB_FREISTELLUNG"));
    SE_BLZ = control<SLESTANDARD>(QStringLiteral("SE_BLZ"));
    SE_BANKNAME = control<SLESTANDARD>(QStringLiteral("SE_BANKNAME"));
    SE_ANSCHRIFT = control<SLESTANDARD>(QStringLiteral("SE_ANSCHRIFT"));
    SE_VERTRETER = control<SLESTANDARD>(QStringLiteral("SE_VERTRETER"));
    SE_TELEFON = control<SLESTANDARD>(QStringLiteral("SE_TELEFON"));
    data::limitToField(SE_BLZ, QStringLiteral("BankDB"), fld::BankDB::BLZ);
    data::limitToField(SE_BANKNAME, QStringLiteral("BankDB"), fld::BankDB::Bankname);
    data::limitToField(SE_ANSCHRIFT, QStringLiteral("BankDB"), fld::BankDB::Anschrift);
    data::limitToField(SE_VERTRETER, QStringLiteral("BankDB"), fld::BankDB::Vertreter);
    data::limitToField(SE_TELEFON, QStringLiteral("BankDB"), fld::BankDB::Telefon);
    SE_BETRAG = control<SLESTANDARD>(QStringLiteral("SE_BETRAG"));
    FT_BIS = control<QLabel>(QStringLiteral("FT_BIS"));
    DP_AB = control<QDateEdit>(QStringLiteral("DP_AB"));
    DP_BIS = control<QDateEdit>(QStringLiteral("DP_BIS"));
    DP_ERTEILT = control<QDateEdit>(QStringLiteral("DP_ERTEILT"));
    BB_BANKEN = control<STDBBROWSER>(QStringLiteral("BB_BANKEN"));
    BB_FREISTELLUNG = control<STDBBROWSER>(QStringLiteral("BB_FREISTELLUNG"));
    CB_BELEGART = control<CMBSTANDARD>(QStringLiteral("CB_BELEGART"));
    CHB_BEFRISTET = control<QCheckBox>(QStringLiteral("CHB_BEFRISTET"));
    SE_BLZ->setMaxLength(8);
    SE_TELEFON->setMaxLength(16);
    // Group boxes and the check box get the page's own colour so that they don't stand out from
    // it.
    for (QWidget* w : {static_cast<QWidget*>(GB_BANKDATEN), static_cast<QWidget*>(GB_FREISTELLUNG),
                       static_cast<QWidget*>(CHB_BEFRISTET)})
        form::setBackground(w, kSeite);
    BB_BANKEN->BACKGROUND(QColor(255, 220, 0));
    BB_FREISTELLUNG->BACKGROUND(QColor(255, 200, 4));
    for (STDBBROWSER* g : {BB_BANKEN, BB_FREISTELLUNG}) {
        g->ENABLEINACTIVESELECTION(true);
        g->ENABLESELECTOR(true);
        g->ENABLECAPTIONCLICK(true);
    }
}

// ---------------------------------------------------------------- page

TAB_BANKDATEN::TAB_BANKDATEN(TABDW_STANDARD* oOwner) : TAB_BANKDATEN_FRM(oOwner)
{
    setObjectName(QStringLiteral("TAB_BANKDATEN"));
    // The first argument must be the button's name in formSpec; that is how a push button reaches
    // its handler.
    setMethod(QStringLiteral("PB_DELETEBANK"), [this] { PB_DELETEBANK(); });
    setMethod(QStringLiteral("PB_NEUBANK"), [this] { PB_NEUBANK(); });
    setMethod(QStringLiteral("PB_ANDERSBANK"), [this] { PB_ANDERSBANK(); });
    setMethod(QStringLiteral("PB_DELETEFREISTELL"), [this] { PB_DELETEFREISTELL(); });
    setMethod(QStringLiteral("PB_NEUFREISTELL"), [this] { PB_NEUFREISTELL(); });
    setMethod(QStringLiteral("PB_ANDERSFREISTELL"), [this] { PB_ANDERSFREISTELL(); });
    if (glFontBrowser)
        for (STDBBROWSER* g : {BB_BANKEN, BB_FREISTELLUNG})
            g->FONT(form::pageFont(gnFontKonstant));
    SE_BETRAG->MASKE(gcMaskeZahl);
    // The codes "FSA" and "NVB" are what CELLSELECT selects by and what LISTBOXSELECT compares
    // with; the text beside them is for display.
    form::addEntry(CB_BELEGART, u("Freistellungsauftrag"), QStringLiteral("FSA"));
    form::addEntry(CB_BELEGART, u("NV-Bescheinigung"), QStringLiteral("NVB"));
    CB_BELEGART->setCurrentIndex(0);
    for (QDateEdit* d : {DP_AB, DP_BIS, DP_ERTEILT})
        d->setDate(rt::Today());
    // The column order fixes the positions read elsewhere: DBSatz is field 5 of the bank array,
    // read as FIELDGET(5) from the server but as value(4) from a list row, since the list counts
    // from 0. In the order array it is field 6, or value(5). Both structures must be set before
    // the first fill, which binds with them.
    m_bankStruktur = {{u("BLZ"), u("C"), 9, 0},
                      {u("Bankname"), u("C"), 24, 0},
                      {u("Vertreter"), u("C"), 20, 0},
                      {u("Telefon"), u("C"), 16, 0},
                      {u("DBSatz"), u("N"), 6, 0}};
    m_fsaStruktur = {{u("Beleg"), u("C"), 12, 0},     {u("Betrag"), u("N"), 10, 2},
                     {u("gültig_ab"), u("C"), 10, 0}, {u("gültig_bis"), u("C"), 10, 0},
                     {u("erteilt_am"), u("C"), 10, 0}, {u("DBSatz"), u("N"), 6, 0}};
    FILL_BBBANKEN();
    // With banks present, CELLSELECT has filled this grid already; the call here also binds it
    // when there is no bank at all.
    FILL_BBFREISTELLUNG();
    if (glFontAnpass)
        ZOOMFONT();
}

TAB_BANKDATEN::~TAB_BANKDATEN()
{
    // The grids let go of their array servers while the page and its members still exist.
    BB_BANKEN->UNUSE();
    BB_FREISTELLUNG->UNUSE();
}

void TAB_BANKDATEN::SHOW()
{
    setPageCaption(u("Stammdaten Bankdaten"));
}

// Reads the banks anew and tries to stay on the same one. The database record number is remembered
// and not the row, because a bank of record 12 in row 3 may stand in row 4 once another is listed
// ahead of it. A bank that is gone is not found, and the grid stays where the binding left it.
void TAB_BANKDATEN::FILL_BBBANKEN()
{
    // m_banken is null on the first fill, and the grid may have no current row; both give 0, which
    // means nothing to find again.
    const std::uint32_t remembered = m_banken ? currentRecord(BB_BANKEN) ? m_banken->FIELDGET(5).toUInt() : 0 : 0;
    m_bankListe = BankService::FILL_BBBANKEN();
    bindArray(BB_BANKEN, m_banken, m_bankStruktur, m_bankListe, bankSpalten());
    if (remembered > 0)
        SELECT_BBBANKEN(remembered);
    if (m_banken->LASTREC() > 0)
        CELLSELECT(BB_BANKEN); // the row the list stands on fills the fields
}

// Lists the orders of the bank the other grid stands on, so that grid must be in place first.
void TAB_BANKDATEN::FILL_BBFREISTELLUNG()
{
    const std::uint32_t remembered = m_fsa ? currentRecord(BB_FREISTELLUNG) ? m_fsa->FIELDGET(6).toUInt() : 0 : 0;
    const QString blz = currentRecord(BB_BANKEN) ? m_banken->FIELDGET(1).toString() : QString();
    m_fsaListe.clear();
    goFsaDB->SETORDER(QStringLiteral("BLZ"));
    // The array column is 9 wide but the key 8, so the bank code is brought to 8 characters before
    // it is sought and compared. Without a current bank the key is eight blanks.
    const QString key = md::fit(blz, 8);
    if (goFsaDB->SEEK(key)) {
        // Rows with the same code lie together in the BLZ order, so the walk can end at the first
        // other code.
        for (; !goFsaDB->EoF() && data::field(*goFsaDB, fld::FSA::BLZ) == key; goFsaDB->SKIP()) {
            const bool nvb = goFsaDB->FIELDGET(fld::FSA::NVB).toBool();
            // The values must come in the order of m_fsaStruktur, the record number last.
            m_fsaListe.append({nvb ? u("NV-Beschein.") : u("Frestellung"), data::number(*goFsaDB, fld::FSA::Betrag),
                               rt::DTOC(goFsaDB->FIELDGET(fld::FSA::Ab_Datum).toDate()),
                               rt::DTOC(goFsaDB->FIELDGET(fld::FSA::Bis_Datum).toDate()),
                               rt::DTOC(goFsaDB->FIELDGET(fld::FSA::Ert_Datum).toDate()), goFsaDB->RECNO()});
        }
    }
    bindArray(BB_FREISTELLUNG, m_fsa, m_fsaStruktur, m_fsaListe, freistellungSpalten());
    if (remembered > 0)
        SELECT_BBFREISTELLUNG(remembered);
    if (m_fsa->LASTREC() > 0)
        CELLSELECT(BB_FREISTELLUNG);
}

// Looks for database record `n` in the list and moves the array server to its row; when it isn't
// listed, nothing moves. It fills no fields itself: the callers here follow it with CELLSELECT.
void TAB_BANKDATEN::SELECT_BBBANKEN(std::uint32_t n)
{
    if (n == 0 || !m_banken)
        return;
    for (int i = 0; i < m_bankListe.size(); ++i)
        if (m_bankListe[i].value(4).toUInt() == n) {
            // List index 0 is array record 1, so a bank found at index 3 is record 4 of the
            // server.
            gotoQuietly(m_banken, std::uint32_t(i + 1));
            return;
        }
}

void TAB_BANKDATEN::SELECT_BBFREISTELLUNG(std::uint32_t n)
{
    if (n == 0 || !m_fsa)
        return;
    // The record number is the sixth value here, not the fifth as in the bank list.
    for (int i = 0; i < m_fsaListe.size(); ++i)
        if (m_fsaListe[i].value(5).toUInt() == n) {
            gotoQuietly(m_fsa, std::uint32_t(i + 1));
            return;
        }
}

// Takes the grid's current row into the fields. A bank also refills the order grid, and that fill
// calls this method again for the order, so one selected bank brings both halves of the page up to
// date.
void TAB_BANKDATEN::CELLSELECT(BBROWSER* grid)
{
    // Selections reported while a grid is being bound are dropped; the fill methods call
    // CELLSELECT themselves afterwards.
    if (m_binding)
        return;
    if (grid == BB_BANKEN && m_banken && !m_banken->EoF()) {
        // The array holds only part of the bank's fields; the address is read from the table, so
        // goBankDB must first stand on the record.
        goBankDB->GOTO(m_banken->FIELDGET(5).toUInt());
        GB_FREISTELLUNG->setTitle(u("Freistellungs Aufträge bei ")
                                  + data::trimmed(*goBankDB, fld::BankDB::Bankname).trimmed());
        SE_BLZ->setText(data::field(*goBankDB, fld::BankDB::BLZ));
        SE_BANKNAME->setText(data::field(*goBankDB, fld::BankDB::Bankname));
        SE_ANSCHRIFT->setText(data::field(*goBankDB, fld::BankDB::Anschrift));
        SE_VERTRETER->setText(data::field(*goBankDB, fld::BankDB::Vertreter));
        SE_TELEFON->setText(data::field(*goBankDB, fld::BankDB::Telefon));
        FILL_BBFREISTELLUNG();
    } else if (grid == BB_FREISTELLUNG && m_fsa && !m_fsa->EoF()) {
        goFsaDB->GOTO(m_fsa->FIELDGET(6).toUInt());
        SE_BETRAG->setText(form::numberText(data::number(*goFsaDB, fld::FSA::Betrag), 2));
        DP_ERTEILT->setDate(goFsaDB->FIELDGET(fld::FSA::Ert_Datum).toDate());
        DP_AB->setDate(goFsaDB->FIELDGET(fld::FSA::Ab_Datum).toDate());
        const QDate bis = goFsaDB->FIELDGET(fld::FSA::Bis_Datum).toDate();
        // The date field needs some date, so a missing end is shown as today. For an order, the
        // unticked box below tells that there is no end.
        DP_BIS->setDate(bis.isValid() ? bis : rt::Today());
        const bool nvb = goFsaDB->FIELDGET(fld::FSA::NVB).toBool();
        form::selectValue(CB_BELEGART, nvb ? u("NVB") : u("FSA"));
        // Certificates have no such box, so its tick is left as it was. It must be set before
        // belegZustand, which reads it to enable the end date.
        if (!nvb)
            CHB_BEFRISTET->setChecked(bis.isValid());
        belegZustand(nvb);
    }
}

// A certificate has no amount and its end date can be edited throughout; an order has an amount,
// and its end date opens only with the box ticked. Only the state of the controls changes, not the
// values in them.
void TAB_BANKDATEN::belegZustand(bool nvb)
{
    SE_BETRAG->setEnabled(!nvb);
    CHB_BEFRISTET->setVisible(!nvb);
    FT_BIS->setText(nvb ? u("gültig bis:") : u("befristet bis:"));
    DP_BIS->setEnabled(nvb || CHB_BEFRISTET->isChecked());
}

// Choosing another kind switches the fields but keeps what has been typed.
void TAB_BANKDATEN::LISTBOXSELECT(QComboBox* control)
{
    if (control == CB_BELEGART)
        belegZustand(form::valueOf(CB_BELEGART) == QLatin1String("NVB"));
}

void TAB_BANKDATEN::BUTTONCLICK(QAbstractButton* control)
{
    if (control == CHB_BEFRISTET)
        DP_BIS->setEnabled(CHB_BEFRISTET->isChecked());
}

// Takes a snapshot of the page for one button press: the typed texts unchecked, and the selected
// bank and order by database record number, 0 for none. Later changes to the fields don't reach a
// service already made.
BankService TAB_BANKDATEN::service()
{
    BankService svc(this);
    BankEntwurf& e = svc.entwurf;
    e.blz = SE_BLZ->text();
    e.bankname = SE_BANKNAME->text();
    e.anschrift = SE_ANSCHRIFT->text();
    e.vertreter = SE_VERTRETER->text();
    e.telefon = SE_TELEFON->text();
    e.belegart = form::valueOf(CB_BELEGART);
    e.betrag = SE_BETRAG->text();
    e.ertDatum = DP_ERTEILT->date();
    e.abDatum = DP_AB->date();
    e.bisDatum = DP_BIS->date();
    e.befristet = CHB_BEFRISTET->isChecked();
    // currentRecord is asked first, so the array server is read only when the grid stands on a
    // row.
    svc.auswahl.bank = currentRecord(BB_BANKEN) ? m_banken->FIELDGET(5).toUInt() : 0;
    svc.auswahl.fsa = currentRecord(BB_FREISTELLUNG) ? m_fsa->FIELDGET(6).toUInt() : 0;
    return svc;
}

// Without a record number nothing was saved; the grids and the typed texts are then left as they
// are.
void TAB_BANKDATEN::showSaved(BBROWSER* grid, std::optional<std::uint32_t> rec)
{
    if (!rec)
        return;
    if (grid == BB_BANKEN) {
        // The fill goes back to the bank selected before. After "Neu" that is another bank than
        // the saved one, so the saved record is selected next, and CELLSELECT at the end replaces
        // the old bank's fields with its own.
        FILL_BBBANKEN();
        SELECT_BBBANKEN(*rec);
    } else {
        FILL_BBFREISTELLUNG();
        SELECT_BBFREISTELLUNG(*rec);
    }
    CELLSELECT(grid);
}

void TAB_BANKDATEN::PB_NEUBANK()
{
    BankService svc = service();
    showSaved(BB_BANKEN, svc.PB_NEUBANK());
}

void TAB_BANKDATEN::PB_ANDERSBANK()
{
    BankService svc = service();
    showSaved(BB_BANKEN, svc.PB_ANDERSBANK());
}

void TAB_BANKDATEN::PB_DELETEBANK()
{
    BankService svc = service();
    // The position in the array, not the database record number; it is noted before the service
    // deletes anything, and bindWithoutRow takes that row out of the list.
    const int row = m_banken ? int(m_banken->RECNO()) : 0;
    if (svc.PB_DELETEBANK())
        bindWithoutRow(BB_BANKEN, m_banken, m_bankStruktur, m_bankListe, bankSpalten(), row);
}

void TAB_BANKDATEN::PB_NEUFREISTELL()
{
    BankService svc = service();
    showSaved(BB_FREISTELLUNG, svc.PB_NEUFREISTELL());
}

void TAB_BANKDATEN::PB_ANDERSFREISTELL()
{
    BankService svc = service();
    showSaved(BB_FREISTELLUNG, svc.PB_ANDERSFREISTELL());
}

void TAB_BANKDATEN::PB_DELETEFREISTELL()
{
    BankService svc = service();
    // As for a bank: the array row is noted before the deletion.
    const int row = m_fsa ? int(m_fsa->RECNO()) : 0;
    if (svc.PB_DELETEFREISTELL())
        bindWithoutRow(BB_FREISTELLUNG, m_fsa, m_fsaStruktur, m_fsaListe, freistellungSpalten(), row);
}

void TAB_BANKDATEN::ZOOMFONT()
{
    // All controls but the end-date check box are zoomed.
    zoomPage({{BB_BANKEN, BB_FREISTELLUNG}, controlsBesides({CHB_BEFRISTET}), {GB_BANKDATEN, GB_FREISTELLUNG}});
}

// Paging moves through the banks alone; the order grid is not paged.
void TAB_BANKDATEN::GOBOTTOM() { BB_BANKEN->GOBOTTOM(); }
void TAB_BANKDATEN::GOTOP() { BB_BANKEN->GOTOP(); }
void TAB_BANKDATEN::SKIPNEXT() { skipWithin(BB_BANKEN, 1); }
void TAB_BANKDATEN::SKIPPREVIOUS() { skipWithin(BB_BANKEN, -1); }

void TAB_BANKDATEN::FILEREPORT(bool lPreview)
{
    // The rows printed come from the service, not from the list in the grid.
    druckeArray(this, lPreview, BankService::FILEREPORT());
}
