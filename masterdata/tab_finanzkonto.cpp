/*
 * Runs the finance-accounts page, where account groups, the accounts of the selected group and the
 * interest terms of the selected account stand in three grids. Each grid has a server of its own,
 * so that its order and scope don't disturb the shared go... servers, from which most fields are
 * filled. Control runs from left to right: selecting a group limits the account grid to it, and
 * selecting an account limits the interest grid. The buttons pass a snapshot of the fields and
 * selections to a FinanzkontoService and then move the grid to the record it answers. During
 * set-up CELLSELECT does nothing.
 */
#include "masterdata/tab_finanzkonto.h"

#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "reports/listprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace ui;

namespace {

const QColor kSeite(176, 196, 222);
// Marks the four labels that show stored values: the group and account numbers, the bank code and
// the currency.
const QColor kGrau(220, 220, 220);

} // namespace

using namespace form;

// ---------------------------------------------------------------- form

const FormSpec& TAB_FINANZKONTO_FRM::formSpec()
{
    // Built once and then shared. The names in the rows are what control(), setMethod and the list
    // in ZOOMFONT look up, so a control can't be renamed here alone.
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_FINANZKONTO_FRM"), .place = QRect(0, 0, 519, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        f.controls = {
            group(100, "GB_HG", u("Hauptgruppe"), {6, 3, 166, 252}),
            edit(101, "SE_BENENNUNGHG", {65, 33, 83, 13}),
            group(102, "GB_UG", u("Untergruppe"), {176, 3, 166, 252}),
            edit(103, "SE_BENENNUNGUG", {236, 19, 77, 12}),
            edit(104, "SE_KONTONR", {236, 67, 54, 13}, QString(16, QLatin1Char('X'))),
            edit(105, "SE_BETRAG", {236, 82, 54, 12}, QString(12, QLatin1Char('X')), kCourier),
            picker(106, "DP_SPERRDATUM", {236, 97, 54, 14}, style::Disabled),
            check(107, "CHB_SPERRDATUM", {}, {294, 99, 12, 11}),
            combo(108, "CB_BANK", {236, 50, 96, 185}),
            group(109, "GB_ZINSEN", u("Zinsen"), {346, 3, 165, 252}),
            edit(110, "SE_ZINSWERT", {408, 51, 53, 12}, QString(7, QLatin1Char('X')), kCourier),
            picker(111, "DP_ZINSDATUM", {408, 66, 53, 14}),
            radio(112, "RB_HABEN", u("Haben"), {408, 83, 38, 12}, style::Group),
            radio(113, "RB_SOLL", u("Soll"), {455, 83, 38, 12}),
            button(114, "PB_ANDERSHG", u("Ändern"), {119, 117, 47, 14}),
            button(115, "PB_NEUHG", u("Neu"), {65, 117, 47, 14}),
            button(116, "PB_DELETEHG", u("Löschen"), {11, 117, 47, 14}),
            button(117, "PB_ANDERSUG", u("Ändern"), {290, 117, 46, 14}),
            button(118, "PB_NEUUG", u("Neu"), {236, 117, 46, 14}),
            button(119, "PB_DELETEUG", u("Löschen"), {182, 117, 46, 14}),
            button(120, "PB_ANDERSZINS", u("Ändern"), {458, 117, 47, 14}),
            button(121, "PB_NEUZINS", u("Neu"), {404, 117, 47, 14}),
            button(122, "PB_DELETEZINS", u("Löschen"), {350, 117, 47, 14}),
            label(123, "FT_HG", u("Kurzzeichen"), {16, 19, 47, 12}),
            label(124, "FT_BENENNUNG", u("Benennung"), {16, 33, 47, 13}),
            label(125, "FT_KTO", u("Währung"), {182, 33, 52, 12}),
            label(126, "FT_BENENNUNG1", u("Benennung/KZ"), {182, 19, 52, 12}),
            label(127, "FT_BETRAG", u("Anfangssaldo"), {182, 82, 52, 12}),
            label(128, "FT_BANK", u("Bankname"), {182, 51, 52, 12}),
            label(129, "FT_KONTONR", u("Konto-Nr./BLZ"), {182, 67, 52, 13}),
            label(130, "FT_SPERRDATUM", u("gesperrt ab:"), {182, 97, 52, 13}),
            label(131, "FT_ZINSWERT", u("Zinssatz"), {356, 51, 40, 12}),
            label(132, "FT_ZINSDATUM", u("gültig ab :"), {356, 66, 40, 12}),
            label(133, "FT_ZINSART", u("Zinsart"), {356, 81, 40, 13}),
            label(134, "FT_ZS", u("%"), {464, 51, 20, 12}),
            combo(135, "CB_WAEHRUNG", {236, 33, 96, 72}, style::DropDownList | style::Sorted),
            combo(136, "CB_ZAHLUNG", {408, 18, 93, 72}),
            label(137, "FT_ZAHLUNG", u("Zinszahlung"), {356, 19, 40, 12}),
            label(138, "FT_LZBEGINN", u("Laufzeitbeginn"), {356, 35, 46, 12}),
            picker(139, "DP_LZBEGINN", {408, 35, 53, 14}, style::Disabled),
            grid(140, "BB_FINKONTOHG", {11, 134, 155, 117}),
            grid(141, "BB_FINKONTOUG", {182, 134, 155, 117}),
            grid(142, "BB_ZINSEN", {350, 134, 155, 117}),
            label(143, "FT_HGNR", {}, {65, 19, 17, 12}),
            label(144, "FT_UGNR", {}, {314, 19, 18, 12}),
            label(145, "FT_BLZ", {}, {292, 67, 40, 13}),
            label(146, "FT_WE", {}, {292, 82, 40, 12}),
        };
        // The two name fields differ in their specification, C20 for a group and C24 for an
        // account.
        for (ControlRow& r : f.controls)
            if (r.name == QLatin1String("SE_BENENNUNGHG"))
                r.fieldSpec = makeFieldSpec<FS_C20>;
            else if (r.name == QLatin1String("SE_BENENNUNGUG"))
                r.fieldSpec = makeFieldSpec<FS_C24>;
        return f;
    }();
    return spec;
}

TAB_FINANZKONTO_FRM::TAB_FINANZKONTO_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    // Creates the controls; the lookups by name that follow depend on it.
    buildPage(formSpec(), kSeite);
    GB_HG = control<QGroupBox>(QStringLiteral("GB_HG"));
    FT_HG = control<QLabel>(QStringLiteral("FT_HG"));
    FT_HGNR = control<QLabel>(QStringLiteral("FT_HGNR"));
    FT_BENENNUNG = control<QLabel>(QStringLiteral("FT_BENENNUNG"));
    SE_BENENNUNGHG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNGHG"));
    BB_FINKONTOHG = control<STDBBROWSER>(QStringLiteral("BB_FINKONTOHG"));
    GB_UG = control<QGroupBox>(QStringLiteral("GB_UG"));
    FT_BENENNUNG1 = control<QLabel>(QStringLiteral("FT_BENENNUNG1"));
    SE_BENENNUNGUG = control<SLESTANDARD>(QStringLiteral("SE_BENENNUNGUG"));
    FT_UGNR = control<QLabel>(QStringLiteral("FT_UGNR"));
    FT_KTO = control<QLabel>(QStringLiteral("FT_KTO"));
    CB_WAEHRUNG = control<CMBSTANDARD>(QStringLiteral("CB_WAEHRUNG"));
    FT_BANK = control<QLabel>(QStringLiteral("FT_BANK"));
    CB_BANK = control<CMBSTANDARD>(QStringLiteral("CB_BANK"));
    FT_KONTONR = control<QLabel>(QStringLiteral("FT_KONTONR"));
    SE_KONTONR = control<SLESTANDARD>(QStringLiteral("SE_KONTONR"));
    data::limitToField(SE_BENENNUNGHG, QStringLiteral("FinHG"), fld::FinHG::Benennung);
    data::limitToField(SE_BENENNUNGUG, QStringLiteral("FinUG"), fld::FinUG::Benennung);
    data::limitToField(SE_KONTONR, QStringLiteral("FinUG"), fld::FinUG::KontoNr);
    FT_BLZ = control<QLabel>(QStringLiteral("FT_BLZ"));
    FT_BETRAG = control<QLabel>(QStringLiteral("FT_BETRAG"));
    SE_BETRAG = control<SLESTANDARD>(QStringLiteral("SE_BETRAG"));
    FT_WE = control<QLabel>(QStringLiteral("FT_WE"));
    FT_SPERRDATUM = control<QLabel>(QStringLiteral("FT_SPERRDATUM"));
    DP_SPERRDATUM = control<QDateEdit>(QStringLiteral("DP_SPERRDATUM"));
    CHB_SPERRDATUM = control<QCheckBox>(QStringLiteral("CHB_SPERRDATUM"));
    BB_FINKONTOUG = control<STDBBROWSER>(QStringLiteral("BB_FINKONTOUG"));
    GB_ZINSEN = control<QGroupBox>(QStringLiteral("GB_ZINSEN"));
    FT_ZAHLUNG = control<QLabel>(QStringLiteral("FT_ZAHLUNG"));
    CB_ZAHLUNG = control<CMBSTANDARD>(QStringLiteral("CB_ZAHLUNG"));
    FT_LZBEGINN = control<QLabel>(QStringLiteral("FT_LZBEGINN"));
    DP_LZBEGINN = control<QDateEdit>(QStringLiteral("DP_LZBEGINN"));
    FT_ZINSWERT = control<QLabel>(QStringLiteral("FT_ZINSWERT"));
    SE_ZINSWERT = control<SLESTANDARD>(QStringLiteral("SE_ZINSWERT"));
    FT_ZS = control<QLabel>(QStringLiteral("FT_ZS"));
    FT_ZINSDATUM = control<QLabel>(QStringLiteral("FT_ZINSDATUM"));
    DP_ZINSDATUM = control<QDateEdit>(QStringLiteral("DP_ZINSDATUM"));
    FT_ZINSART = control<QLabel>(QStringLiteral("FT_ZINSART"));
    RB_HABEN = control<QRadioButton>(QStringLiteral("RB_HABEN"));
    RB_SOLL = control<QRadioButton>(QStringLiteral("RB_SOLL"));
    BB_ZINSEN = control<STDBBROWSER>(QStringLiteral("BB_ZINSEN"));

    // These would otherwise not take on the colour of the page.
    for (QWidget* w : {static_cast<QWidget*>(GB_HG), static_cast<QWidget*>(GB_UG), static_cast<QWidget*>(GB_ZINSEN),
                       static_cast<QWidget*>(CHB_SPERRDATUM), static_cast<QWidget*>(RB_HABEN),
                       static_cast<QWidget*>(RB_SOLL)})
        form::setBackground(w, kSeite);
    for (QLabel* l : {FT_HGNR, FT_UGNR, FT_BLZ, FT_WE})
        form::setBackground(l, kGrau);
    BB_FINKONTOHG->BACKGROUND(QColor(255, 220, 0));
    BB_FINKONTOUG->BACKGROUND(QColor(255, 200, 4));
    BB_ZINSEN->BACKGROUND(QColor(255, 180, 0));
    for (STDBBROWSER* g : {BB_FINKONTOHG, BB_FINKONTOUG, BB_ZINSEN}) {
        g->ENABLESELECTOR(true);
        g->ENABLEINACTIVESELECTION(true);
    }
    // A click on a caption sorts the group and account grids. CAPTIONCLICK has no branch for the
    // interest grid, so its captions are switched off.
    BB_FINKONTOHG->ENABLECAPTIONCLICK(true);
    BB_FINKONTOUG->ENABLECAPTIONCLICK(true);
    BB_ZINSEN->ENABLECAPTIONCLICK(false);
}

// ---------------------------------------------------------------- page

TAB_FINANZKONTO::TAB_FINANZKONTO(TABDW_STANDARD* oOwner) : TAB_FINANZKONTO_FRM(oOwner)
{
    setObjectName(QStringLiteral("TAB_FINANZKONTO"));
    // Each name must match a push button in formSpec; the handler is reached through it.
    setMethod(QStringLiteral("PB_DELETEHG"), [this] { PB_DELETEHG(); });
    setMethod(QStringLiteral("PB_DELETEUG"), [this] { PB_DELETEUG(); });
    setMethod(QStringLiteral("PB_NEUHG"), [this] { PB_NEUHG(); });
    setMethod(QStringLiteral("PB_ANDERSHG"), [this] { PB_ANDERSHG(); });
    setMethod(QStringLiteral("PB_NEUUG"), [this] { PB_NEUUG(); });
    setMethod(QStringLiteral("PB_ANDERSUG"), [this] { PB_ANDERSUG(); });
    setMethod(QStringLiteral("PB_DELETEZINS"), [this] { PB_DELETEZINS(); });
    setMethod(QStringLiteral("PB_NEUZINS"), [this] { PB_NEUZINS(); });
    setMethod(QStringLiteral("PB_ANDERSZINS"), [this] { PB_ANDERSZINS(); });

    if (glFontBrowser)
        for (STDBBROWSER* g : {BB_FINKONTOHG, BB_FINKONTOUG, BB_ZINSEN})
            g->FONT(form::pageFont(gnFontKonstant));
    // An opening balance may be below zero, so its mask also lets the minus sign through; the
    // interest rate gets the mask without that addition.
    SE_BETRAG->MASKE(gcMaskeZahl + QStringLiteral("-"));
    SE_ZINSWERT->MASKE(gcMaskeZahl);
    // The lists must be filled before an account is shown, since FILL_FINUGDAT can only select
    // codes they contain.
    FILLCB_WAEHRUNG();
    FILLCB_BANK();

    // The second value of each pair is the code kept with an interest term. "JU" is the one that
    // needs a start of term: LISTBOXSELECT and CELLSELECT test for it to open DP_LZBEGINN.
    const QList<QPair<QString, QString>> zahlungen{{u("je Jahr zum Jahresende"), QStringLiteral("JE")},
                                                   {u("je Laufzeitjahr"), QStringLiteral("JU")},
                                                   {u("je Quartal"), QStringLiteral("Q")},
                                                   {u("je Monat"), QStringLiteral("M")}};
    for (const auto& [text, value] : zahlungen)
        form::addEntry(CB_ZAHLUNG, text, value);
    CB_ZAHLUNG->setCurrentIndex(0);
    RB_HABEN->setChecked(true);
    DP_SPERRDATUM->setDate(rt::Today());
    DP_ZINSDATUM->setDate(rt::Today());
    DP_LZBEGINN->setDate(rt::Today());

    // From here on each grid gets its server, with the order set before USE. A table that couldn't
    // be opened leaves its grid unbound, which is why SETSCOPEUG, SETSCOPEZINS and CAPTIONCLICK
    // ask USED() again.
    m_zinsServer = std::make_unique<ZINSDB>();
    if (m_zinsServer->USED()) {
        // SETSCOPEZINS limits this order by account number, so it must stay the one in use.
        m_zinsServer->SETORDER(QStringLiteral("KtoDatum"));
        BB_ZINSEN->USE(m_zinsServer.get(), {fld::ZinsDB::ZinsArt, fld::ZinsDB::ZinsWert,
                                            fld::ZinsDB::ZinsDatum, fld::ZinsDB::Zahlung});
        BB_ZINSEN->SETCOLUMN(3, 3, false);
    }
    m_ugServer = std::make_unique<FINUGDB>();
    if (m_ugServer->USED()) {
        m_ugServer->SETORDER(QStringLiteral("FinHGUG"));
        BB_FINKONTOUG->USE(m_ugServer.get(),
                           {fld::FinUG::HG, fld::FinUG::UG, fld::FinUG::Benennung});
        // Must name the column the chosen order sorts by: CAPTIONCLICK compares the clicked column
        // with it to tell a change of direction from a change of column.
        m_sortUG = fld::FinUG::UG;
        SETCOLUMNUG();
        BB_FINKONTOUG->SETCOLUMN(3, 3, true);
        BB_FINKONTOUG->SETSORTZEICHEN(fld::FinUG::UG);
    }
    m_hgServer = std::make_unique<FINHGDB>();
    if (m_hgServer->USED()) {
        m_hgServer->SETORDER(QStringLiteral("FinHG"));
        BB_FINKONTOHG->USE(m_hgServer.get(), {fld::FinHG::HG, fld::FinHG::Benennung});
        // As for the accounts, the remembered column and the FinHG order belong together.
        m_sortHG = fld::FinHG::HG;
        SETCOLUMNHG();
        BB_FINKONTOHG->SETCOLUMN(0, 3, true);
        BB_FINKONTOHG->SETSORTZEICHEN(fld::FinHG::HG);
    }
    if (glFontAnpass)
        ZOOMFONT();
    // From now on selections fill the fields and limit the dependent grids. Cleared any earlier,
    // the binding above could do so while the page is half set up.
    m_setup = false;
}

// The servers are members and are destroyed right after this body, before the base class takes
// down the controls. Without UNUSE the grids would for that time still point to servers that are
// gone.
TAB_FINANZKONTO::~TAB_FINANZKONTO()
{
    for (STDBBROWSER* g : {BB_FINKONTOHG, BB_FINKONTOUG, BB_ZINSEN})
        g->UNUSE();
}

void TAB_FINANZKONTO::SETCOLUMNHG()
{
    // Adds to the present width, so a second call would widen the column again; it is called once,
    // after the grid is bound.
    if (BDATACOLUMN* c = BB_FINKONTOHG->GETCOLUMN(fld::FinHG::HG))
        c->WIDTH(c->WIDTH() + 10);
    if (BDATACOLUMN* c = BB_FINKONTOHG->GETCOLUMN(fld::FinHG::Benennung))
        c->CAPTION(u("Benennung"));
    BB_FINKONTOHG->RECALCULATE();
}

// Both number columns are widened by 10 from the width they have, so this too belongs to the
// binding alone.
void TAB_FINANZKONTO::SETCOLUMNUG()
{
    for (const table::Field n : {fld::FinUG::HG, fld::FinUG::UG})
        if (BDATACOLUMN* c = BB_FINKONTOUG->GETCOLUMN(n))
            c->WIDTH(c->WIDTH() + 10);
    if (BDATACOLUMN* c = BB_FINKONTOUG->GETCOLUMN(fld::FinUG::Benennung))
        c->CAPTION(u("Benennung"));
    BB_FINKONTOUG->RECALCULATE();
}

// The bank list is read again when the page comes up, since banks may have been added or changed
// on their own page in the meantime.
void TAB_FINANZKONTO::SHOW()
{
    if (setPageCaption(u("Stammdaten Finanzkonten"))) {
        // FILLCB_BANK empties the list and ends on "ohne Zuordnung", so the selected code has to
        // be kept beforehand.
        const QString bank = form::valueOf(CB_BANK);
        FILLCB_BANK();
        if (!form::selectValue(CB_BANK, bank)) {
            // The bank page changed that code and carried it into the
            // accounts: the shown account's stored code is its bank, else
            // "Ändern" would take it for "ohne Zuordnung".
            goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
            // FT_UGNR holds group and account number joined, which is the full key of the FinHGUG
            // order. It is empty as long as no account has been shown.
            if (!FT_UGNR->text().isEmpty() && goFinUGDB->SEEK(FT_UGNR->text())) {
                const QString blz = data::field(*goFinUGDB, fld::FinUG::BLZ);
                FT_BLZ->setText(blz);
                form::selectValue(CB_BANK, blz);
            }
        }
    }
}

// Fills the list in order of bank name, showing the name and keeping the bank code as the value.
void TAB_FINANZKONTO::FILLCB_BANK()
{
    CB_BANK->clear();
    goBankDB->SETORDER(QStringLiteral("BankName"));
    for (goBankDB->GOTOP(); !goBankDB->EoF(); goBankDB->SKIP())
        form::addEntry(CB_BANK, data::trimmed(*goBankDB, fld::BankDB::Bankname),
                       data::field(*goBankDB, fld::BankDB::BLZ));
    // Put in after the loop but at position 0, so it stands ahead of all banks. Its value is one
    // blank, the same that service() passes on when no bank is chosen.
    CB_BANK->insertItem(0, u("ohne Zuordnung"), QStringLiteral(" "));
    CB_BANK->setCurrentIndex(0);
}

// Shows the currency names and keeps the currency code as the value, which service() passes on.
void TAB_FINANZKONTO::FILLCB_WAEHRUNG()
{
    CB_WAEHRUNG->clear();
    goWaehrungDB->SETORDER(QStringLiteral("Benennung"));
    for (goWaehrungDB->GOTOP(); !goWaehrungDB->EoF(); goWaehrungDB->SKIP())
        form::addEntry(CB_WAEHRUNG, data::trimmed(*goWaehrungDB, fld::WKurs::Benennung),
                       data::field(*goWaehrungDB, fld::WKurs::WE));
    // An empty table leaves the list without a selection.
    CB_WAEHRUNG->setCurrentIndex(CB_WAEHRUNG->count() > 0 ? 0 : -1);
}

// Takes down everything a button may need, whichever button it is; the service method called
// decides what it uses. Texts go over as typed, with no check made here.
FinanzkontoService TAB_FINANZKONTO::service()
{
    FinanzkontoService svc(this);
    FinanzkontoEntwurf& e = svc.entwurf;
    e.benennungHG = SE_BENENNUNGHG->text();
    e.benennungUG = SE_BENENNUNGUG->text();
    e.bank = form::valueOf(CB_BANK);
    // No value and "ohne Zuordnung" are to mean the same to the service, so both arrive as a
    // single blank.
    if (e.bank.isEmpty())
        e.bank = QStringLiteral(" ");
    e.kontoNr = SE_KONTONR->text();
    e.waehrung = form::valueOf(CB_WAEHRUNG);
    e.betrag = SE_BETRAG->text();
    e.gesperrt = CHB_SPERRDATUM->isChecked();
    e.sperrDatum = DP_SPERRDATUM->date();
    e.haben = RB_HABEN->isChecked();
    e.zinsWert = SE_ZINSWERT->text();
    e.zinsDatum = DP_ZINSDATUM->date();
    e.zahlung = form::valueOf(CB_ZAHLUNG);
    e.lzBeginn = DP_LZBEGINN->date();
    // A group is selected when its grid shows a row; the account and the
    // term are the current rows of their grids.
    svc.auswahl.hg = currentRecord(BB_FINKONTOHG);
    // Without a group no account counts as selected, even if its grid still stands on a row.
    svc.auswahl.ug = svc.auswahl.hg ? currentRecord(BB_FINKONTOUG) : 0;
    svc.auswahl.zins = currentRecord(BB_ZINSEN);
    return svc;
}

// The common path of the buttons that add or change a record. `button` is the service method to
// run; it answers the record number to move to. No number means nothing was saved, and then the
// grid and the typed texts stay as they are for another try.
void TAB_FINANZKONTO::save(std::optional<std::uint32_t> (FinanzkontoService::*button)(), BBROWSER* grid)
{
    FinanzkontoService svc = service();
    if (auto rec = (svc.*button)())
        moveTo(grid, *rec);
}

// The counterpart of save for deletions: the service method answers only yes or no, and after a
// yes the grid goes one row up, off the deleted record.
void TAB_FINANZKONTO::remove(bool (FinanzkontoService::*button)(), BBROWSER* grid)
{
    FinanzkontoService svc = service();
    if ((svc.*button)())
        oneUp(grid);
}

void TAB_FINANZKONTO::PB_NEUHG()
{
    save(&FinanzkontoService::PB_NEUHG, BB_FINKONTOHG);
}

void TAB_FINANZKONTO::PB_ANDERSHG()
{
    save(&FinanzkontoService::PB_ANDERSHG, BB_FINKONTOHG);
}

void TAB_FINANZKONTO::PB_DELETEHG()
{
    remove(&FinanzkontoService::PB_DELETEHG, BB_FINKONTOHG);
}

void TAB_FINANZKONTO::PB_NEUUG()
{
    save(&FinanzkontoService::PB_NEUUG, BB_FINKONTOUG);
}

void TAB_FINANZKONTO::PB_DELETEUG()
{
    remove(&FinanzkontoService::PB_DELETEUG, BB_FINKONTOUG);
}

// Changing an account doesn't go through save, because the service may also hand back a currency
// or an amount.
void TAB_FINANZKONTO::PB_ANDERSUG()
{
    FinanzkontoService svc = service();
    const KontoAenderung r = svc.PB_ANDERSUG();
    // The three answers are independent of each other: a field can be put back whether or not the
    // account was saved. The saved account is the one selected before, so its record number comes
    // from the selection.
    if (r.waehrungZurueck)
        form::selectValue(CB_WAEHRUNG, r.waehrung);
    if (r.betragZurueck)
        SE_BETRAG->setText(r.betrag);
    if (r.gespeichert)
        moveTo(BB_FINKONTOUG, svc.auswahl.ug);
}

void TAB_FINANZKONTO::PB_NEUZINS()
{
    save(&FinanzkontoService::PB_NEUZINS, BB_ZINSEN);
}

void TAB_FINANZKONTO::PB_ANDERSZINS()
{
    save(&FinanzkontoService::PB_ANDERSZINS, BB_ZINSEN);
}

void TAB_FINANZKONTO::PB_DELETEZINS()
{
    remove(&FinanzkontoService::PB_DELETEZINS, BB_ZINSEN);
}

// A chosen bank shows its code beside the account number; a chosen way of payment opens the start
// of term for "JU" and closes it for the others.
void TAB_FINANZKONTO::LISTBOXSELECT(QComboBox* control)
{
    if (control == CB_BANK)
        FT_BLZ->setText(form::valueOf(CB_BANK));
    else if (control == CB_ZAHLUNG)
        DP_LZBEGINN->setEnabled(form::valueOf(CB_ZAHLUNG) == QLatin1String("JU"));
}

// The date can be edited only while the box is ticked, and the tick goes to the service with it as
// `gesperrt`.
void TAB_FINANZKONTO::BUTTONCLICK(QAbstractButton* control)
{
    if (control == CHB_SPERRDATUM)
        DP_SPERRDATUM->setEnabled(CHB_SPERRDATUM->isChecked());
}

// Takes the current row of a grid into its fields. For a group it also sets the limit of the
// account grid, and for an account FILL_FINUGDAT does the same for the interest grid.
void TAB_FINANZKONTO::CELLSELECT(BBROWSER* grid)
{
    if (m_setup)
        return; // the set-up fills no field and restricts no grid
    if (grid == BB_FINKONTOHG) {
        const QString name = rt::Trim(m_hgServer->FIELDGET(fld::FinHG::Benennung).toString());
        // Left untrimmed, unlike the name, because it serves as the scope key of the account
        // order.
        const QString hg = m_hgServer->FIELDGET(fld::FinHG::HG).toString();
        SE_BENENNUNGHG->setText(name);
        GB_UG->setTitle(u("Untergruppe für: ") + name);
        FT_HGNR->setText(hg);
        SETSCOPEUG(hg);
    } else if (grid == BB_FINKONTOUG) {
        FILL_FINUGDAT();
    } else if (grid == BB_ZINSEN) {
        // The grid's own server tells which record is meant; the shared server is brought to the
        // same number and the fields are read from there.
        goZinsDB->GOTO(m_zinsServer->RECNO());
        // Only "S" counts as debit interest; a blank or another letter shows as "Haben".
        const bool soll = data::field(*goZinsDB, fld::ZinsDB::ZinsArt) == QLatin1String("S");
        RB_SOLL->setChecked(soll);
        RB_HABEN->setChecked(!soll);
        SE_ZINSWERT->setText(form::numberText(data::number(*goZinsDB, fld::ZinsDB::ZinsWert), 3));
        DP_ZINSDATUM->setDate(goZinsDB->FIELDGET(fld::ZinsDB::ZinsDatum).toDate());
        const QString zahlung = data::trimmed(*goZinsDB, fld::ZinsDB::Zahlung);
        // A term with no payment code, or one the list doesn't have, shows the first entry, "je
        // Jahr zum Jahresende".
        if (zahlung.isEmpty() || !form::selectValue(CB_ZAHLUNG, zahlung))
            CB_ZAHLUNG->setCurrentIndex(0);
        // Goes by the stored code and not by the list, which may just have fallen back to its
        // first entry. With another code the start of term is closed and shows today.
        const bool ju = zahlung == QLatin1String("JU");
        DP_LZBEGINN->setEnabled(ju);
        DP_LZBEGINN->setDate(ju ? goZinsDB->FIELDGET(fld::ZinsDB::LZBeginn).toDate() : rt::Today());
    }
}

// The same group number as top and bottom leaves just the accounts of that group. This works only
// in an order whose key begins with the group, as needed of both FinHGUG and FinHGBen.
void TAB_FINANZKONTO::SETSCOPEUG(const QString& hg)
{
    if (!m_ugServer->USED())
        return;
    m_ugServer->ORDERSCOPE(table::TOPSCOPE, hg);
    m_ugServer->ORDERSCOPE(table::BOTTOMSCOPE, hg);
    // The server may stand on an account of the former group, outside the new limits, so the grid
    // goes to the first row within them.
    BB_FINKONTOUG->GOTOP();
}

// Works like SETSCOPEUG, with the account number as both limits of the KtoDatum order.
void TAB_FINANZKONTO::SETSCOPEZINS(const QString& kto)
{
    if (!m_zinsServer->USED())
        return;
    m_zinsServer->ORDERSCOPE(table::TOPSCOPE, kto);
    m_zinsServer->ORDERSCOPE(table::BOTTOMSCOPE, kto);
    BB_ZINSEN->GOTOP();
}

// Fills the account fields from goFinUGDB, found again by number, so that the grid's server keeps
// its order, scope and place.
void TAB_FINANZKONTO::FILL_FINUGDAT()
{
    const QString hg = m_ugServer->FIELDGET(fld::FinUG::HG).toString();
    const QString ug = m_ugServer->FIELDGET(fld::FinUG::UG).toString();
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    // When the shared server doesn't find the account, the fields and the interest grid keep what
    // they showed.
    if (!goFinUGDB->SEEK(hg + ug))
        return;
    const QString kto = hg + ug;
    // SHOW later seeks the account by this very text, so it must stay the joined number: group
    // "10" and account "05" would give "1005".
    FT_UGNR->setText(kto);
    SE_BENENNUNGUG->setText(data::field(*goFinUGDB, fld::FinUG::Benennung));
    const QString blz = data::field(*goFinUGDB, fld::FinUG::BLZ);
    // Set from the account itself, so the stored code is seen even if the list has no such bank.
    FT_BLZ->setText(blz);
    SE_KONTONR->setText(data::field(*goFinUGDB, fld::FinUG::KontoNr));
    form::selectValue(CB_BANK, blz);
    form::selectValue(CB_WAEHRUNG, data::field(*goFinUGDB, fld::FinUG::WE));
    const QDate sperre = goFinUGDB->FIELDGET(fld::FinUG::SperrDatum).toDate();
    // Whether an account is locked follows from its having a lock date. Without one the box is
    // empty, the date field is closed and shows today merely as a starting value.
    CHB_SPERRDATUM->setChecked(sperre.isValid());
    DP_SPERRDATUM->setEnabled(sperre.isValid());
    DP_SPERRDATUM->setDate(sperre.isValid() ? sperre : rt::Today());
    SE_BETRAG->setText(form::numberText(data::number(*goFinUGDB, fld::FinUG::Anf_Betrag), 2));
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    // The currency beside the balance is that of the first booking found for the account; an
    // account without bookings shows the currency from its own record.
    FT_WE->setText(goEADB->SEEK(kto) ? data::field(*goEADB, fld::EADB::WE) : data::field(*goFinUGDB, fld::FinUG::WE));
    GB_ZINSEN->setTitle(u("Zinsen ") + data::trimmed(*goFinUGDB, fld::FinUG::Benennung));
    // Comes last, once the fields show the new account, and limits the interest grid to it.
    SETSCOPEZINS(kto);
}

// Sorts by the clicked column. A click on the column already sorted by turns the direction round,
// another column starts ascending: with groups sorted upwards by HG, a click on HG sorts
// downwards, and a click on the name then sorts upwards by name.
void TAB_FINANZKONTO::CAPTIONCLICK(BBROWSER* grid, BDATACOLUMN* column)
{
    if (!column)
        return;
    const QString name = column->NAME();
    auto same = [&](const QString& a) { return a.compare(name, Qt::CaseInsensitive) == 0; };
    // Column names are compared without regard to case. For the name column the field's own
    // spelling is remembered, for others the name the column gives.
    auto fieldName = [&](table::Field benennung) { return same(benennung) ? benennung.toString() : name; };
    if (grid == BB_FINKONTOHG && m_hgServer->USED()) {
        bool descending = false;
        if (same(m_sortHG))
            descending = !m_hgServer->ORDERDESCEND();
        else
            m_sortHG = fieldName(fld::FinHG::Benennung);
        m_hgServer->ORDERDESCEND(descending);
        // Only two orders are at hand, so a column other than the group number sorts by name.
        m_hgServer->SETORDER(same(fld::FinHG::HG) ? QStringLiteral("FinHG") : QStringLiteral("FinBen"));
        BB_FINKONTOHG->REFRESH();
        // The direction is read back from the server, so the mark shows what is in force there.
        showSortMark(BB_FINKONTOHG, name, m_hgServer->ORDERDESCEND());
    } else if (grid == BB_FINKONTOUG && m_ugServer->USED()) {
        // The scope leaves a single group in this grid, so the column holds the same value in each
        // row and sorting by it would change nothing.
        if (same(fld::FinUG::HG)) {
            ui::Dialogs::instance().info(this, u("Nach diesem Feld kann nicht sortiert werden!"), gcAchtung);
            return;
        }
        // Record and group are read before anything changes, since SETSCOPEUG below goes to the
        // first row.
        const std::uint32_t rec = m_ugServer->RECNO();
        const QString hg = m_ugServer->FIELDGET(fld::FinUG::HG).toString();
        bool descending = false;
        if (same(m_sortUG))
            descending = !m_ugServer->ORDERDESCEND();
        else
            m_sortUG = fieldName(fld::FinUG::Benennung);
        m_ugServer->ORDERDESCEND(descending);
        m_ugServer->SETORDER(same(fld::FinUG::UG) ? QStringLiteral("FinHGUG") : QStringLiteral("FinHGBen"));
        // The limits are set anew for the order just chosen; the GOTO after it brings back the
        // account that was selected.
        SETSCOPEUG(hg);
        m_ugServer->GOTO(rec);
        showSortMark(BB_FINKONTOUG, name, m_ugServer->ORDERDESCEND());
    }
}

// Paging works on the groups; accounts and interest terms hang on the selected group.
void TAB_FINANZKONTO::GOTOP()
{
    BB_FINKONTOHG->GOTOP();
}

void TAB_FINANZKONTO::GOBOTTOM()
{
    BB_FINKONTOHG->GOBOTTOM();
}

void TAB_FINANZKONTO::SKIPNEXT()
{
    if (table::DBSERVER* s = BB_FINKONTOHG->SERVER()) {
        s->SKIP(1);
        // Stepping beyond the last group would leave the server on no record, so it goes back by
        // one.
        if (s->EoF())
            s->SKIP(-1);
    }
}

void TAB_FINANZKONTO::SKIPPREVIOUS()
{
    // EoF lies only behind the last row, so a step back needs no such check.
    if (table::DBSERVER* s = BB_FINKONTOHG->SERVER())
        s->SKIP(-1);
}

void TAB_FINANZKONTO::ZOOMFONT()
{
    // Unlike a list of exceptions, this one names what is zoomed: a control added to the form
    // keeps its size until it is entered here. CHB_SPERRDATUM and FT_ZS are not on it.
    zoomPage({{BB_FINKONTOHG, BB_FINKONTOUG, BB_ZINSEN},
              controlsNamed(
                  {QStringLiteral("SE_BENENNUNGHG"), QStringLiteral("FT_HGNR"),       QStringLiteral("FT_UGNR"),
                   QStringLiteral("SE_BENENNUNGUG"), QStringLiteral("CB_WAEHRUNG"),   QStringLiteral("SE_BETRAG"),
                   QStringLiteral("FT_BLZ"),         QStringLiteral("FT_WE"),         QStringLiteral("CB_BANK"),
                   QStringLiteral("SE_KONTONR"),     QStringLiteral("DP_SPERRDATUM"), QStringLiteral("PB_DELETEHG"),
                   QStringLiteral("PB_NEUHG"),       QStringLiteral("PB_ANDERSHG"),   QStringLiteral("PB_DELETEUG"),
                   QStringLiteral("PB_NEUUG"),       QStringLiteral("PB_ANDERSUG"),   QStringLiteral("FT_HG"),
                   QStringLiteral("FT_BENENNUNG"),   QStringLiteral("FT_KTO"),        QStringLiteral("FT_BENENNUNG1"),
                   QStringLiteral("FT_BETRAG"),      QStringLiteral("FT_BANK"),       QStringLiteral("FT_KONTONR"),
                   QStringLiteral("FT_SPERRDATUM"),  QStringLiteral("PB_ANDERSZINS"), QStringLiteral("PB_NEUZINS"),
                   QStringLiteral("PB_DELETEZINS"),  QStringLiteral("FT_ZAHLUNG"),    QStringLiteral("FT_LZBEGINN"),
                   QStringLiteral("DP_LZBEGINN"),    QStringLiteral("CB_ZAHLUNG"),    QStringLiteral("FT_ZINSWERT"),
                   QStringLiteral("FT_ZINSDATUM"),   QStringLiteral("SE_ZINSWERT"),   QStringLiteral("DP_ZINSDATUM"),
                   QStringLiteral("FT_ZINSART"),     QStringLiteral("RB_HABEN"),      QStringLiteral("RB_SOLL")}),
              {GB_HG, GB_UG, GB_ZINSEN}});
}

void TAB_FINANZKONTO::FILEREPORT(bool lPreview)
{
    // The two remembered sort columns go along, so the printed chart of accounts can follow the
    // columns sorted by on the page; the direction is not passed.
    druckeKontenplan(this, lPreview, FinanzkontoService::FILEREPORT(m_sortHG, m_sortUG));
}
