/*
 * Edits budget plans for expenses, income and transfers, with a form for one plan above a grid of
 * the stored ones. The first class lays out the controls and looks up pointers to them, the second
 * gives them behaviour. Choices in the form arrive at BUTTONCLICK and LISTBOXSELECT, which refill
 * the dependent lists, rebuild the grid and load a fitting plan. For saving, draft() copies the
 * form into the service, and the grid is rebuilt once the service has written. m_list.rows and
 * m_rows must match row for row, and m_filling stops the grid from loading plans during a refill.
 */
#include "household/tab_budgetplan.h"

#include "core/berechnesumme.h"
#include "core/fillers.h"
#include "core/haeufigkeit.h"
#include "core/neuanlage.h"
#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "household/seitenfarben.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldspec.h"
#include "reports/listprint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace form;

namespace {

const QColor kSeite(255, 160, 0);
const QColor kGrid(255, 220, 0);
const QColor kBlau(0, 0, 255);
const FontSpec kTitle{QStringLiteral("MS Sans Serif"), 10, true};
// CB_HK uses DropDownList without Sorted, so its frequencies stay in the order in which the
// constructor adds them.
constexpr unsigned kList = style::DropDownList | style::Sorted;
// Without DropDownList the user can type text that is not in the list, which is why draft() reads
// these boxes by their current text.
constexpr unsigned kEditable = style::Sorted;

// Keeps "nothing selected" (nullopt) apart from a selected entry whose key is blank; draft() hands
// this difference to the service.
std::optional<QString> selectedValue(const QComboBox* box)
{
    if (!box || box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toString();
}

} // namespace

// ---------------------------------------------------------------- form

const FormSpec& TAB_BUDGETPLAN_FRM::formSpec()
{
    // Built by the lambda at the first call and shared by every page after that, so nothing
    // specific to one page may go in here.
    static const FormSpec spec = [] {
        FormSpec f{.name = QStringLiteral("TAB_BUDGETPLAN_FRM"), .place = QRect(0, 0, 518, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        ControlRow hgruppe = combo(104, "CB_HGRUPPE", {60, 30, 100, 220}, kList);
        hgruppe.description = u("Auswahl der Sachkonten Hauptgruppe");
        ControlRow neuMe = button(141, "PB_NEUME", u("Neu"), {466, 18, 22, 11});
        neuMe.toolTip = u("Neue Mengeneinheit");
        ControlRow ende = check(145, "CHB_ENDE", u("Ende"), {395, 64, 37, 12});
        // The names are lookup keys: the constructor below and controlsNamed() in SETAUSEIN find
        // the widgets by these strings, so a renamed row must be renamed there too. style::Group
        // starts a new set of radio buttons, as at RB_AUSGABEN and RB_HG.
        f.controls = {
            radio(101, "RB_AUSGABEN", u("Ausgaben"), {68, 4, 50, 12}, style::Group),
            radio(102, "RB_EINNAHMEN", u("Einnahmen"), {126, 4, 50, 12}),
            radio(103, "RB_UMBUCHUNG", u("Umbuchung"), {186, 4, 53, 12}),
            hgruppe,
            combo(105, "CB_UGRUPPE", {166, 30, 100, 221}, kList),
            combo(106, "CB_BEMERKUNG", {273, 30, 100, 222}, kEditable),
            combo(107, "CB_STEUERHG", {60, 47, 100, 205}, kList),
            combo(108, "CB_STEUERUG", {166, 47, 100, 202}, kList),
            combo(109, "CB_KONTOHG", {60, 64, 100, 185}, kList),
            combo(110, "CB_KONTOUG", {166, 64, 100, 188}, kList),
            combo(111, "CB_EMPFANG", {273, 64, 100, 189}, kEditable),
            edit(112, "SE_PLANBETRAG", {435, 81, 53, 13}, {}, kCourier, style::Border | style::AutoHScroll),
            edit(113, "SE_MENGE", {385, 30, 47, 13}, QStringLiteral("XXXXXXXXXX"), kCourier,
                 style::Border | style::AutoHScroll),
            combo(114, "CB_ME", {435, 30, 53, 66}, kEditable),
            combo(115, "CB_HK", {273, 81, 100, 142}, style::DropDownList),
            check(116, "CHB_AUTO", u("Autobuchung"), {436, 97, 58, 11}),
            check(117, "CHB_BETRAG", u("Betrag"), {60, 83, 40, 11}),
            check(118, "CHB_BEMERKUNG", u("Bemerkung"), {109, 83, 50, 11}),
            radio(120, "RB_HG", u("HG"), {78, 111, 93, 12}, style::Group),
            radio(121, "RB_UG", u("UG"), {177, 111, 93, 12}),
            button(122, "PB_EMPALL", u("Alle"), {331, 51, 20, 11}),
            button(123, "PB_EMPNEU", u("Neu"), {353, 51, 20, 11}),
            label(124, "FT_SACHKONTO", u("Sachkonto"), {8, 35, 47, 11}),
            label(125, "FT_STEUERKONTO", u("Steuerkonto"), {8, 48, 47, 11}),
            label(126, "FT_ZUM", u("zum"), {8, 59, 47, 9}),
            button(127, "PB_ANDERS", u("Ändern"), {465, 112, 47, 14}),
            button(128, "PB_HINZU", u("Hinzufügen"), {415, 112, 47, 14}),
            button(129, "PB_DELETE", u("Löschen"), {365, 112, 47, 14}),
            label(130, "FT_FINANZKONTO", u("Finanzkonto"), {8, 68, 47, 11}),
            label(131, "FT_EMPFANG", u("Empfänger"), {273, 51, 54, 11}),
            label(132, "FT_PLANBETRAG", u("Planbetrag"), {395, 82, 37, 11}),
            label(133, "FT_WE2", u("EUR"), {492, 82, 21, 11}),
            label(134, "FT_BEGINN", u("Beginn"), {395, 49, 37, 11}),
            label(135, "FT_FK", u("Häufigkeit"), {226, 83, 40, 11}, style::Right),
            label(136, "FT_BEMERKUNG", u("Bemerkung"), {273, 18, 47, 11}),
            label(137, "FT_MENGE", u("Planmenge"), {385, 18, 47, 11}),
            label(138, "FT_ME", u("ME"), {436, 18, 20, 11}),
            button(139, "PB_BEMALL", u("Alle"), {331, 18, 20, 11}),
            button(140, "PB_BEMNEU", u("Neu"), {353, 18, 20, 11}),
            neuMe,
            label(142, "FT_VOM", u("vom"), {8, 25, 46, 10}, style::Hidden),
            picker(143, "DP_BEGINN", {435, 48, 53, 14}),
            picker(144, "DP_ENDE", {435, 64, 53, 13}, style::Disabled),
            ende,
            {.id = 146, .name = QStringLiteral("FT_BUCHART"), .kind = ControlKind::FixedText,
             .caption = u("Ausgaben"), .place = QRect(420, 3, 77, 12), .style = style::Center, .font = kTitle},
            label(147, "FT_UNTERGRUPPE", u("Untergruppe"), {166, 18, 47, 11}),
            label(148, "FT_HAUPTGRUPPE", u("Hauptgruppe"), {60, 18, 48, 11}),
            label(149, "FT_BA", u("Buchungsart"), {9, 3, 45, 13}),
            grid(150, "BB_DATEN", {2, 131, 514, 123}),
            radio(151, "RB_BA", u("BA"), {17, 111, 53, 12}),
            check(152, "CHB_AKTUELL", u("nur aktuelle Planung"), {275, 112, 80, 11}),
            label(153, "FT_PRÜFUNG", u("Prüfung"), {8, 83, 47, 11}),
            check(154, "CHB_EMPABS", u("Empfänger"), {166, 83, 50, 11}),
            group(119, "RBG_HGUG", u("vorhandene Budgetplanung für:"), {6, 99, 354, 27}),
        };
        // Clears only the TabStop bit and keeps others such as Group. It has to run after the list
        // is complete to reach each radio button.
        for (ControlRow& r : f.controls)
            if (r.kind == ControlKind::RadioButton)
                r.style &= ~unsigned(style::TabStop);
        return f;
    }();
    return spec;
}

TAB_BUDGETPLAN_FRM::TAB_BUDGETPLAN_FRM(TABDW_STANDARD* oOwner) : FormPage(oOwner)
{
    // Has to come first, since the control() lookups below search for the widgets it creates.
    buildPage(formSpec(), kSeite);
    RB_AUSGABEN = control<QRadioButton>(QStringLiteral("RB_AUSGABEN"));
    RB_EINNAHMEN = control<QRadioButton>(QStringLiteral("RB_EINNAHMEN"));
    RB_UMBUCHUNG = control<QRadioButton>(QStringLiteral("RB_UMBUCHUNG"));
    CB_HGRUPPE = control<CMBSTANDARD>(QStringLiteral("CB_HGRUPPE"));
    CB_UGRUPPE = control<CMBSTANDARD>(QStringLiteral("CB_UGRUPPE"));
    CB_BEMERKUNG = control<CMBSTANDARD>(QStringLiteral("CB_BEMERKUNG"));
    CB_STEUERHG = control<CMBSTANDARD>(QStringLiteral("CB_STEUERHG"));
    CB_STEUERUG = control<CMBSTANDARD>(QStringLiteral("CB_STEUERUG"));
    CB_KONTOHG = control<CMBSTANDARD>(QStringLiteral("CB_KONTOHG"));
    CB_KONTOUG = control<CMBSTANDARD>(QStringLiteral("CB_KONTOUG"));
    CB_EMPFANG = control<CMBSTANDARD>(QStringLiteral("CB_EMPFANG"));
    SE_PLANBETRAG = control<SLESTANDARD>(QStringLiteral("SE_PLANBETRAG"));
    SE_MENGE = control<SLESTANDARD>(QStringLiteral("SE_MENGE"));
    CB_ME = control<CMBSTANDARD>(QStringLiteral("CB_ME"));
    CB_HK = control<CMBSTANDARD>(QStringLiteral("CB_HK"));
    CHB_AUTO = control<QCheckBox>(QStringLiteral("CHB_AUTO"));
    CHB_BETRAG = control<QCheckBox>(QStringLiteral("CHB_BETRAG"));
    CHB_BEMERKUNG = control<QCheckBox>(QStringLiteral("CHB_BEMERKUNG"));
    RBG_HGUG = control<QGroupBox>(QStringLiteral("RBG_HGUG"));
    RB_HG = control<QRadioButton>(QStringLiteral("RB_HG"));
    RB_UG = control<QRadioButton>(QStringLiteral("RB_UG"));
    PB_EMPALL = control<QPushButton>(QStringLiteral("PB_EMPALL"));
    PB_EMPNEU = control<QPushButton>(QStringLiteral("PB_EMPNEU"));
    FT_SACHKONTO = control<QLabel>(QStringLiteral("FT_SACHKONTO"));
    FT_STEUERKONTO = control<QLabel>(QStringLiteral("FT_STEUERKONTO"));
    FT_ZUM = control<QLabel>(QStringLiteral("FT_ZUM"));
    FT_EMPFANG = control<QLabel>(QStringLiteral("FT_EMPFANG"));
    FT_MENGE = control<QLabel>(QStringLiteral("FT_MENGE"));
    FT_ME = control<QLabel>(QStringLiteral("FT_ME"));
    PB_NEUME = control<QPushButton>(QStringLiteral("PB_NEUME"));
    FT_VOM = control<QLabel>(QStringLiteral("FT_VOM"));
    DP_BEGINN = control<QDateEdit>(QStringLiteral("DP_BEGINN"));
    DP_ENDE = control<QDateEdit>(QStringLiteral("DP_ENDE"));
    CHB_ENDE = control<QCheckBox>(QStringLiteral("CHB_ENDE"));
    FT_BUCHART = control<QLabel>(QStringLiteral("FT_BUCHART"));
    BB_DATEN = control<STDBBROWSER>(QStringLiteral("BB_DATEN"));
    RB_BA = control<QRadioButton>(QStringLiteral("RB_BA"));
    CHB_AKTUELL = control<QCheckBox>(QStringLiteral("CHB_AKTUELL"));
    CHB_EMPABS = control<QCheckBox>(QStringLiteral("CHB_EMPABS"));
    // Ties the four entries to the Budget fields from which FILLBUDGETDATEN loads them.
    data::limitToField(CB_BEMERKUNG, fld::Budget::stem, fld::Budget::Bemerkung);
    data::limitToField(SE_MENGE, fld::Budget::stem, fld::Budget::Menge);
    data::limitToField(CB_ME, fld::Budget::stem, fld::Budget::ME);
    data::limitToField(CB_EMPFANG, fld::Budget::stem, fld::Budget::EAName);

    // The level buttons are one group although the form creates them apart.
    RB_HG->group()->addButton(RB_BA);
    // The frame is the last row of the form, and Qt stacks later siblings on top. It spans y 99 to
    // 126 and the level buttons start at y 111, so it goes to the back to leave them visible.
    RBG_HGUG->lower();
    // Puts the tick box to the right of its text, next to the end date.
    CHB_ENDE->setLayoutDirection(Qt::RightToLeft);
    // FT_BA has no member pointer, so it is looked up by name.
    for (QWidget* w : {static_cast<QWidget*>(RB_AUSGABEN), static_cast<QWidget*>(FT_BUCHART),
                       static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("FT_BA")))})
        setTextColour(w, kBlau);
    for (QWidget* w : {static_cast<QWidget*>(RB_AUSGABEN), static_cast<QWidget*>(RB_EINNAHMEN),
                       static_cast<QWidget*>(RB_UMBUCHUNG), static_cast<QWidget*>(RB_HG), static_cast<QWidget*>(RB_UG),
                       static_cast<QWidget*>(RB_BA), static_cast<QWidget*>(CHB_AUTO),
                       static_cast<QWidget*>(CHB_BETRAG), static_cast<QWidget*>(CHB_BEMERKUNG),
                       static_cast<QWidget*>(CHB_ENDE), static_cast<QWidget*>(CHB_AKTUELL),
                       static_cast<QWidget*>(CHB_EMPABS), static_cast<QWidget*>(RBG_HGUG)})
        form::setBackground(w, kSeite);
    BB_DATEN->CURRENTMODE(49);
    BB_DATEN->ENABLEINACTIVESELECTION(true);
    // The marked row names the plan that draft() passes on as gridRecno, so it has to stay
    // recognisable while the user works in the form above; the colours below serve that.
    BB_DATEN->ENABLESELECTOR(true);
    BB_DATEN->INACTIVESELECTEDBACKGROUND(QBrush(Qt::darkGray));
    BB_DATEN->INACTIVESELECTEDFOREGROUND(Qt::white);
    BB_DATEN->BACKGROUND(kGrid);
    BB_DATEN->AUTOREFRESHTIME(1000);
}

// ---------------------------------------------------------------- page

TAB_BUDGETPLAN::TAB_BUDGETPLAN(TABDW_STANDARD* oOwner) : TAB_BUDGETPLAN_FRM(oOwner), m_svc(this)
{
    setObjectName(QStringLiteral("TAB_BUDGETPLAN"));
    const QList<QPair<const char*, std::function<void()>>> buttons{
        {"PB_EMPALL", [this] { PB_EMPALL(); }}, {"PB_EMPNEU", [this] { PB_EMPNEU(); }},
        {"PB_ANDERS", [this] { PB_ANDERS(); }}, {"PB_HINZU", [this] { PB_HINZU(); }},
        {"PB_DELETE", [this] { PB_DELETE(); }}, {"PB_BEMALL", [this] { PB_BEMALL(); }},
        {"PB_BEMNEU", [this] { PB_BEMNEU(); }}, {"PB_NEUME", [this] { PB_NEUME(); }},
    };
    // The layout knows the buttons only by name; this ties each name to the method to run.
    for (const auto& [name, method] : buttons)
        setMethod(QString::fromLatin1(name), method);
    if (glFontAnpass)
        ZOOMFONT();
    SE_PLANBETRAG->MASKE(gcMaskeRechnen);
    ui::applyPicture(SE_PLANBETRAG, gcPictureBetrag);
    // Lets eventFilter() notice when the amount field loses the focus, the moment at which a typed
    // calculation is worked out.
    SE_PLANBETRAG->installEventFilter(this);
    const QDate today = rt::Clock::instance().today();
    DP_BEGINN->setDate(today);
    DP_ENDE->setDate(today);
    // Kind and level are set before SETAUSEIN below, because the fills it starts read them back
    // through BUCHART() and level().
    RB_AUSGABEN->setChecked(true);
    RB_UG->setChecked(true);
    FILL_ME();
    // Two blanks are the code for no frequency; draft() returns the same two blanks when nothing
    // is selected.
    CB_HK->addItem(LESE_HK(QStringLiteral("  ")), QStringLiteral("  "));
    for (const FrequencyCode& c : frequencyCodes())
        CB_HK->addItem(c.text, c.code);
    CB_HK->setCurrentIndex(CB_HK->findData(QStringLiteral("M1")));
    SETAUSEIN(QStringLiteral("A"));
    if (glFontBrowser)
        BB_DATEN->FONT(form::pageFont(gnFontKonstant));
    FILL_BBDATEN();
}

// m_rows is a child of this page and is deleted with it, so the grid must let go of it first.
TAB_BUDGETPLAN::~TAB_BUDGETPLAN() { BB_DATEN->UNUSE(); }

// The event is only observed: the base class still gets it, so the field handles its focus change
// as usual.
bool TAB_BUDGETPLAN::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SE_PLANBETRAG && event->type() == QEvent::FocusOut)
        EDITFOCUSCHANGE(SE_PLANBETRAG);
    return TAB_BUDGETPLAN_FRM::eventFilter(watched, event);
}

void TAB_BUDGETPLAN::SHOW()
{
    // An untouched form loads its plan again, which another window may have changed.
    if (setPageCaption(QStringLiteral("Haushaltsbuch Budgetplanung")))
        reloadUntouchedForm();
    show();
}

void TAB_BUDGETPLAN::ZOOMFONT()
{
    // A size of 0 or less leaves all fonts as they are.
    const double size = takeZoomSize();
    if (size <= 0)
        return;
    const QFont font = form::pageFont(size);
    // The grid is left out because its font depends on glFontBrowser: when that is set, the
    // constructor gives it the fixed size instead.
    for (QWidget* w : controlsBesides({BB_DATEN}))
        w->setFont(font);
    if (!glFontBrowser)
        BB_DATEN->FONT(font);
    // These special fonts must follow the loop, which would otherwise overwrite them. At size 8
    // the two Courier fields and the kind's title get 10.
    RBG_HGUG->setFont(form::pageFont(size, true));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSizeF(size + 2);
    SE_PLANBETRAG->setFont(courier);
    SE_MENGE->setFont(courier);
    FT_BUCHART->setFont(form::pageFont(size + 2, true));
}

// "U" is also the answer when no button is ticked. The letter is the kind key for the fill
// functions, for the service and for the search in FILLCBUG.
QString TAB_BUDGETPLAN::BUCHART() const
{
    if (RB_AUSGABEN->isChecked())
        return QStringLiteral("A");
    if (RB_EINNAHMEN->isChecked())
        return QStringLiteral("E");
    return QStringLiteral("U");
}

// Switches captions, visible controls and lists to one kind. CB_HGRUPPE and CB_UGRUPPE change
// their meaning here: category groups for "A" and "E", finance accounts for "U". The caller must
// have ticked the matching radio button already, since the methods called from here ask BUCHART()
// and not cBA.
void TAB_BUDGETPLAN::SETAUSEIN(const QString& cBA)
{
    const bool transfer = cBA == QLatin1String("U");
    if (cBA == QLatin1String("A")) {
        FT_BUCHART->setText(QStringLiteral("Ausgaben"));
        FT_ZUM->setText(QStringLiteral("vom"));
        FT_EMPFANG->setText(QStringLiteral("Empfänger"));
    } else if (cBA == QLatin1String("E")) {
        FT_BUCHART->setText(QStringLiteral("Einnahmen"));
        FT_ZUM->setText(QStringLiteral("zum"));
        FT_EMPFANG->setText(QStringLiteral("Absender"));
    } else {
        FT_BUCHART->setText(QStringLiteral("Umbuchung"));
        FT_ZUM->setText(QStringLiteral("zum"));
    }
    // Receiver, tax account and quantity have no place in a transfer; only their visibility
    // changes here.
    for (QWidget* w : controlsNamed({"FT_EMPFANG", "CB_EMPFANG", "PB_EMPNEU", "PB_EMPALL", "FT_STEUERKONTO",
                                     "CB_STEUERHG", "CB_STEUERUG", "SE_MENGE", "FT_MENGE", "CB_ME", "FT_ME",
                                     "PB_NEUME", "CHB_EMPABS"}))
        w->setVisible(!transfer);
    FT_VOM->setVisible(transfer);
    // While the lists do not yet fit together, CELLSELECT must not load a plan into them.
    m_filling = true;
    if (transfer) {
        FT_SACHKONTO->setText(QStringLiteral("Finanzkonto"));
        FILL_FINHG(CB_HGRUPPE);
        // Works with the group that the fill just before has selected, so the two calls cannot
        // change places; the same holds for each pair of lists below.
        FILLFINUG(comboValue(CB_HGRUPPE));
        FILL_FINHG(CB_KONTOHG);
        FILL_FINUG(CB_KONTOUG, comboValue(CB_KONTOHG));
        FILL_BEMERK(CB_BEMERKUNG, cBA, comboValue(CB_HGRUPPE), comboValue(CB_UGRUPPE));
        CB_BEMERKUNG->setEditText(QStringLiteral(" "));
        CHB_AUTO->setChecked(true);
    } else {
        FT_SACHKONTO->setText(QStringLiteral("Sachkonto"));
        CHB_EMPABS->setText(cBA == QLatin1String("A") ? QStringLiteral("Empfänger") : QStringLiteral("Absender"));
        FILL_HGRUPPE(CB_HGRUPPE, cBA);
        FILL_UGRUPPE(CB_UGRUPPE, cBA, comboValue(CB_HGRUPPE));
        FILL_STEUERHG(CB_STEUERHG, cBA);
        FILL_STEUERUG(CB_STEUERUG, cBA, comboValue(CB_STEUERHG));
        FILL_FINHG(CB_KONTOHG, true);
        FILL_FINUG(CB_KONTOUG, comboValue(CB_KONTOHG));
        FILLCBUG();
    }
    m_filling = false;
    // Comes after the account lists, because it tests whether CB_KONTOUG holds an account.
    SET_CHB();
    FILL_BBDATEN();
}

// The :: reaches the free function of the same name, which the method would otherwise hide.
void TAB_BUDGETPLAN::FILL_ME(const std::optional<QString>& cME) { ::FILL_ME(CB_ME, cME); }

// Lists the accounts of one finance group in CB_UGRUPPE by walking the FinHGUG order from the
// first match until the group changes. Only the first character of cHG counts. Without the table
// the box ends up empty with nothing selected.
void TAB_BUDGETPLAN::FILLFINUG(const QString& cHG)
{
    // Closed accounts stay in the list: plans may still name them.
    CB_UGRUPPE->clear();
    if (goFinUGDB) {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        const QString hg = cHG.left(1);
        // EoF is tested before the field is read. An empty group ends the loop at once and so
        // lists no account.
        for (goFinUGDB->SEEK(hg); !goFinUGDB->EoF() && data::field(*goFinUGDB, fld::FinUG::HG) == hg && !rt::Empty(hg);
             goFinUGDB->SKIP())
            form::addEntry(CB_UGRUPPE, data::trimmed(*goFinUGDB, fld::FinUG::Benennung),
                           data::field(*goFinUGDB, fld::FinUG::UG));
    }
    CB_UGRUPPE->setCurrentIndex(CB_UGRUPPE->count() > 0 ? 0 : -1);
}

// Refills what hangs on the chosen category: receivers, remarks and the check boxes. It also notes
// the category's record in nUGSatz.
void TAB_BUDGETPLAN::FILLCBUG()
{
    const QString cBA = BUCHART();
    const QString hg = comboValue(CB_HGRUPPE);
    const QString ug = comboValue(CB_UGRUPPE);
    if (goUGDB) {
        goUGDB->SETORDER(QStringLiteral("SaUG"));
        // The key is kind, group and sub-group in this order, so for expenses it starts with "A".
        goUGDB->SEEK(cBA + hg + ug);
        nUGSatz = goUGDB->RECNO();
    }
    FILL_EMPFANG(CB_EMPFANG, cBA, hg, ug);
    FILL_BEMERK(CB_BEMERKUNG, cBA, hg, ug);
    // Comes after the fill so that the box starts blank and not with a listed remark.
    CB_BEMERKUNG->setEditText(QStringLiteral(" "));
    SET_CHB();
}

void TAB_BUDGETPLAN::SET_CHB()
{
    // A transfer is always booked automatically: ticked again once it has a target.
    const auto state = BudgetPlanService::SET_CHB(!comboValue(CB_KONTOUG).trimmed().isEmpty(),
                                                  CHB_AUTO->isChecked() || RB_UMBUCHUNG->isChecked());
    CHB_AUTO->setChecked(state.autoTicked);
    // Only the enabling changes; the ticks in these three boxes stay as they are.
    for (QCheckBox* c : {CHB_BETRAG, CHB_BEMERKUNG, CHB_EMPABS})
        c->setEnabled(state.checksEnabled);
}

void TAB_BUDGETPLAN::BUTTONCLICK(QAbstractButton* control)
{
    if (control == CHB_AUTO) {
        const bool noAccount = comboValue(CB_KONTOUG).trimmed().isEmpty();
        // The warning itself changes nothing; SET_CHB below settles the tick from the account and
        // the kind. A transfer's tick is put back before that.
        if (CHB_AUTO->isChecked() && noAccount) {
            ui::Dialogs::instance().warning(this, BudgetPlanService::noAccountForAutoText(), QStringLiteral("Achtung"));
        } else if (!CHB_AUTO->isChecked() && RB_UMBUCHUNG->isChecked()) {
            ui::Dialogs::instance().warning(this, BudgetPlanService::transferOnlyAutoText(), QStringLiteral("Achtung"));
            CHB_AUTO->setChecked(true);
        }
        SET_CHB();
    } else if (control == CHB_ENDE) {
        DP_ENDE->setEnabled(CHB_ENDE->isChecked());
    } else if (control == RB_BA || control == RB_HG || control == RB_UG || control == CHB_AKTUELL) {
        // The plan is noted before the rebuild, because the grid may come to stand on another one.
        // followRow loads the form only in that case, so text typed for a plan that is still
        // listed survives a change of level or filter.
        const std::uint32_t shown = currentPlan();
        FILL_BBDATEN();
        followRow(shown);
    } else if (control == RB_AUSGABEN) {
        SETAUSEIN(QStringLiteral("A"));
        showCategoryPlan();
    } else if (control == RB_EINNAHMEN) {
        SETAUSEIN(QStringLiteral("E"));
        showCategoryPlan();
    } else if (control == RB_UMBUCHUNG) {
        SETAUSEIN(QStringLiteral("U"));
        showCategoryPlan();
    }
}

void TAB_BUDGETPLAN::LISTBOXSELECT(QComboBox* control)
{
    const QString cBA = BUCHART();
    if (control == CB_HGRUPPE) {
        // At level BA the list covers the whole kind and would not react to the chosen group, so
        // the level moves down to HG.
        if (RB_BA->isChecked())
            RB_HG->setChecked(true);
        RB_HG->setText(CB_HGRUPPE->currentText());
        // For a transfer the second box takes accounts of the finance group. Otherwise it takes
        // sub-groups, and FILLCBUG then renews the lists that hang on them.
        if (cBA == QLatin1String("U")) {
            FILLFINUG(comboValue(CB_HGRUPPE));
        } else {
            FILL_UGRUPPE(CB_UGRUPPE, cBA, comboValue(CB_HGRUPPE));
            FILLCBUG();
        }
        FILL_BBDATEN();
        showCategoryPlan();
    } else if (control == CB_UGRUPPE) {
        RB_UG->setText(CB_UGRUPPE->currentText());
        if (cBA != QLatin1String("U"))
            FILLCBUG();
        // The sub-group narrows the list only at level UG; the other levels keep their rows, and
        // showCategoryPlan picks among them.
        if (RB_UG->isChecked())
            FILL_BBDATEN();
        showCategoryPlan();
    } else if (control == CB_STEUERHG) {
        FILL_STEUERUG(CB_STEUERUG, cBA, comboValue(CB_STEUERHG));
    } else if (control == CB_KONTOHG) {
        FILL_FINUG(CB_KONTOUG, comboValue(CB_KONTOHG));
        // The refilled account list can change whether an account is selected, and automatic
        // booking depends on that.
        SET_CHB();
    }
}

void TAB_BUDGETPLAN::EDITFOCUSCHANGE(QWidget* control)
{
    // The combo boxes colour their own focus.
    if (control == SE_PLANBETRAG)
        BERECHNESUMME(SE_PLANBETRAG);
}

// Loads the plan of the newly selected row. Selections made by code while m_filling is set are
// passed over; the method that set it loads the form itself where that is needed.
void TAB_BUDGETPLAN::CELLSELECT(BBROWSER* grid)
{
    if (grid == BB_DATEN && !m_filling)
        FILLBUDGETDATEN();
}

// Gives the plan's record number in the budget table, not its row in the grid: row 2 may carry
// DBSatz 57, and then 57 is returned. 0 stands for no plan, whether the grid has no server, no
// rows or a cursor past the last row.
std::uint32_t TAB_BUDGETPLAN::currentPlan() const
{
    if (!m_rows || m_rows->LASTREC() == 0 || m_rows->EoF())
        return 0;
    return m_rows->FIELDGET(QStringLiteral("DBSatz")).toUInt();
}

// Copies the plan of the grid's current row into the form, or resets the form when there is none.
// Lists are refilled before values are selected in them, and group boxes come before the boxes
// that depend on them.
void TAB_BUDGETPLAN::FILLBUDGETDATEN()
{
    // Puts the shared category table back on the record FILLCBUG noted, since other code may have
    // moved it.
    if (goUGDB && nUGSatz > 0)
        goUGDB->GOTO(nUGSatz);
    const std::uint32_t nRec = currentPlan();
    if (nRec == 0 || !goBudgetDB) {
        clearToDefaults();
        return;
    }
    const QString cBA = BUCHART();
    table::DBSERVER& b = *goBudgetDB;
    b.GOTO(nRec);
    const QString hg = data::field(b, fld::Budget::HG);
    const QString ug = data::field(b, fld::Budget::UG);
    const QString kto = data::field(b, fld::Budget::KTO);
    const QString stk = data::field(b, fld::Budget::STK);
    const bool transfer = cBA == QLatin1String("U");
    m_filling = true;
    // Only the list of a whole kind reaches beyond one main group, so only there can the plan's
    // group differ from the box.
    if (RB_BA->isChecked() && rt::Trim(comboValue(CB_HGRUPPE)) != rt::Trim(hg)) {
        if (transfer) {
            form::selectValue(CB_HGRUPPE, hg);
            FILLFINUG(hg);
        } else {
            FILL_HGRUPPE(CB_HGRUPPE, cBA);
            // Takes hg from the plan and not from the box, which is set to that group only on the
            // next line.
            FILL_UGRUPPE(CB_UGRUPPE, cBA, hg);
            form::selectValue(CB_HGRUPPE, hg);
        }
        RB_HG->setText(CB_HGRUPPE->currentText());
    }
    // Both sides are trimmed so that padding does not count as a difference. Remarks depend on the
    // sub-group and are fetched again only when it changes.
    if (rt::Trim(comboValue(CB_UGRUPPE)) != rt::Trim(ug)) {
        form::selectValue(CB_UGRUPPE, ug);
        RB_UG->setText(CB_UGRUPPE->currentText());
        FILL_BEMERK(CB_BEMERKUNG, cBA, comboValue(CB_HGRUPPE), ug);
    }
    CB_BEMERKUNG->setEditText(data::field(b, fld::Budget::Bemerkung));
    // Refilled for every plan: its own account is listed even when closed since.
    form::selectValue(CB_KONTOHG, kto.left(1));
    // The first character of an account key is its group: key "23" belongs to group "2".
    FILL_FINUG(CB_KONTOUG, kto.left(1), kto);
    form::selectValue(CB_KONTOUG, kto);
    if (!transfer) {
        // Tax keys are built the same way, "31" lying in group "3"; the sub-list is refilled only
        // when the group changes.
        if (comboValue(CB_STEUERHG) != stk.left(1)) {
            form::selectValue(CB_STEUERHG, stk.left(1));
            FILL_STEUERUG(CB_STEUERUG, cBA, stk.left(1));
        }
        form::selectValue(CB_STEUERUG, stk);
        const QString eak = data::field(b, fld::Budget::EAK);
        FILL_EMPFANG(CB_EMPFANG, cBA, comboValue(CB_HGRUPPE), comboValue(CB_UGRUPPE), eak);
        if (!rt::Empty(eak))
            form::selectValue(CB_EMPFANG, eak);
        // Must follow the selection above, which puts the list's name into the box; the name
        // stored with the plan has the last word.
        CB_EMPFANG->setEditText(data::trimmed(b, fld::Budget::EAName));
    }
    DP_BEGINN->setDate(b.FIELDGET(fld::Budget::Beginn).toDate());
    // Item codes are two characters wide, so a stored "M" is looked up as "M " and an empty code
    // finds the blank entry. An unknown code leaves nothing selected.
    CB_HK->setCurrentIndex(CB_HK->findData(rt::PadR(data::field(b, fld::Budget::HK), 2)));
    SE_PLANBETRAG->setText(b.fieldMoney(b.FIELDPOS(fld::Budget::PlanBetrag)).toString());
    SE_MENGE->setText(data::trimmed(b, fld::Budget::Menge));
    const QString me = data::field(b, fld::Budget::ME);
    FILL_ME(rt::Empty(me) ? std::nullopt : std::optional<QString>(me));
    CHB_AUTO->setChecked(b.FIELDGET(fld::Budget::Auto).toBool());
    CHB_BETRAG->setChecked(b.FIELDGET(fld::Budget::ZP1).toBool());
    CHB_BEMERKUNG->setChecked(b.FIELDGET(fld::Budget::ZP2).toBool());
    CHB_EMPABS->setChecked(b.FIELDGET(fld::Budget::ZP3).toBool());
    // Works from the account and the automatic tick, so both must be loaded by now; it may still
    // change that tick.
    SET_CHB();
    const QDate ende = b.FIELDGET(fld::Budget::Ende).toDate();
    // A plan without an end shows today's date, but disabled and with the box unticked. draft()
    // passes on both the date and the tick, so the two cases stay distinct.
    DP_ENDE->setDate(ende.isValid() ? ende : rt::Clock::instance().today());
    DP_ENDE->setEnabled(ende.isValid());
    CHB_ENDE->setChecked(ende.isValid());
    m_filling = false;
    m_svc.remember(nRec);
    // Taken as the very last step: a control set after this would make the form look edited, and
    // reloadUntouchedForm would then leave it alone.
    m_formAsLoaded = draft();
}

// Compares the whole form with the snapshot from loading. One edited field is enough to prevent
// the reload, and so is a form without a loaded plan, where the snapshot is missing. The rows are
// renewed first, because loading goes by the grid's current row.
void TAB_BUDGETPLAN::reloadUntouchedForm()
{
    if (!m_formAsLoaded || draft() != *m_formAsLoaded)
        return;
    FILL_BBDATEN();
    FILLBUDGETDATEN();
}

// After a change of category, brings grid and form to a plan of that category, or resets the form
// if the list holds none.
void TAB_BUDGETPLAN::showCategoryPlan()
{
    const QString hg = rt::Trim(comboValue(CB_HGRUPPE));
    const QString ug = rt::Trim(comboValue(CB_UGRUPPE));
    // As a side effect this moves goBudgetDB to the tested record; FILLBUDGETDATEN sets the
    // position again before it reads. Record 0 is refused before the table is touched.
    const auto ofCategory = [&](std::uint32_t rec) {
        return rec > 0 && goBudgetDB && goBudgetDB->GOTO(rec)
               && rt::Trim(data::field(*goBudgetDB, fld::Budget::HG)) == hg
               && rt::Trim(data::field(*goBudgetDB, fld::Budget::UG)) == ug;
    };
    // The selected plan when it is the category's, else the category's first in the list.
    std::uint32_t found = ofCategory(currentPlan()) ? currentPlan() : 0;
    // recordColumn() counts from 1 while the row values count from 0, so column 8 becomes index 7.
    const int column = BudgetPlanService::recordColumn(BUCHART()) - 1;
    for (int i = 0; found == 0 && i < m_list.rows.size(); ++i)
        if (const std::uint32_t rec = m_list.rows[i].value(column).toUInt(); ofCategory(rec))
            found = rec;
    // Going one past the last row, to 6 in a list of 5, makes currentPlan() return 0, and the next
    // draft() then carries no record.
    if (found == 0) {
        // No other category's plan stays highlighted for "Ändern" to overwrite.
        if (m_rows && currentPlan() > 0)
            m_rows->GOTO(m_rows->LASTREC() + 1);
        clearToDefaults();
        return;
    }
    // The old value is restored rather than false, because a caller may already have set the flag.
    const bool wasFilling = m_filling;
    m_filling = true;
    SELECT_BBDATEN(found);
    m_filling = wasFilling;
    // Called directly, because the selection above was made with m_filling set and so loaded
    // nothing.
    FILLBUDGETDATEN();
}

// Empties the form for a new plan but leaves kind and category as chosen.
void TAB_BUDGETPLAN::clearToDefaults()
{
    // As a new page shows them; a transfer is always booked automatically.
    const bool transfer = BUCHART() == QLatin1String("U");
    const QDate today = rt::Clock::instance().today();
    DP_BEGINN->setDate(today);
    DP_ENDE->setDate(today);
    DP_ENDE->setEnabled(false);
    CHB_ENDE->setChecked(false);
    CB_HK->setCurrentIndex(CB_HK->findData(QStringLiteral("M1")));
    SE_PLANBETRAG->clear();
    SE_MENGE->clear();
    FILL_ME();
    CHB_AUTO->setChecked(transfer);
    for (QCheckBox* c : {CHB_BETRAG, CHB_BEMERKUNG, CHB_EMPABS})
        c->setChecked(false);
    CB_BEMERKUNG->setEditText(QStringLiteral(" "));
    CB_EMPFANG->setCurrentIndex(CB_EMPFANG->count() > 0 ? 0 : -1);
    // Has to follow the index, as selecting an entry writes its name into the box.
    CB_EMPFANG->setEditText(QString());
    CB_KONTOHG->setCurrentIndex(CB_KONTOHG->count() > 0 ? 0 : -1);
    FILL_FINUG(CB_KONTOUG, comboValue(CB_KONTOHG));
    if (!transfer) {
        CB_STEUERHG->setCurrentIndex(CB_STEUERHG->count() > 0 ? 0 : -1);
        FILL_STEUERUG(CB_STEUERUG, BUCHART(), comboValue(CB_STEUERHG));
    }
    SET_CHB();
    // Tells the service that no stored plan is on display. Dropping the snapshot as well keeps
    // reloadUntouchedForm from replacing what the user enters next.
    m_svc.remember(0);
    m_formAsLoaded.reset();
}

// The one place where the form is read, both as input for the service and for the test whether the
// form is untouched. A control added to the page must be added here too, or its changes are
// neither saved nor noticed.
PlanDraft TAB_BUDGETPLAN::draft() const
{
    PlanDraft d;
    d.kind = BUCHART();
    d.beginn = DP_BEGINN->date();
    d.ende = DP_ENDE->date();
    d.endeTicked = CHB_ENDE->isChecked();
    d.planBetrag = SE_PLANBETRAG->text();
    d.hk = selectedValue(CB_HK).value_or(QStringLiteral("  "));
    d.autoBuchung = CHB_AUTO->isChecked();
    d.pruefBetrag = CHB_BETRAG->isChecked();
    d.pruefBemerkung = CHB_BEMERKUNG->isChecked();
    d.pruefEmpfang = CHB_EMPABS->isChecked();
    d.hgruppe = selectedValue(CB_HGRUPPE);
    d.ugruppe = selectedValue(CB_UGRUPPE);
    d.kontoUG = selectedValue(CB_KONTOUG);
    d.steuerUG = selectedValue(CB_STEUERUG);
    d.bemerkung = CB_BEMERKUNG->currentText();
    d.menge = SE_MENGE->text();
    d.me = CB_ME->currentText();
    // Key and text are both kept, because the box also takes a typed name that is not in the list.
    d.empfangValue = chosenValue(CB_EMPFANG);
    d.empfangText = CB_EMPFANG->currentText();
    d.gridRecno = currentPlan();
    return d;
}

void TAB_BUDGETPLAN::PB_EMPALL() { FILL_EMPFANGALL(CB_EMPFANG, BUCHART()); }

void TAB_BUDGETPLAN::PB_EMPNEU()
{
    const QString cBA = BUCHART();
    const QString key = EMPABSNEU(cBA, comboValue(CB_HGRUPPE), comboValue(CB_UGRUPPE),
                                  rt::PadR(CB_EMPFANG->currentText(), 20));
    // Only a key above "000" stands for a new entry. The list is refilled before the selection,
    // since the new key is not in it until then.
    if (key > QLatin1String("000")) {
        FILL_EMPFANG(CB_EMPFANG, cBA, comboValue(CB_HGRUPPE), comboValue(CB_UGRUPPE));
        form::selectValue(CB_EMPFANG, key);
    }
}

void TAB_BUDGETPLAN::PB_BEMALL() { FILL_BEMERKALL(CB_BEMERKUNG, BUCHART()); }

void TAB_BUDGETPLAN::PB_BEMNEU()
{
    BEMERKUNGNEU(BUCHART(), comboValue(CB_HGRUPPE), comboValue(CB_UGRUPPE), rt::PadR(CB_BEMERKUNG->currentText(), 24));
}

void TAB_BUDGETPLAN::PB_NEUME()
{
    // The service works on its own copy of the form, so each button hands over a fresh draft
    // before calling it.
    m_svc.draft = draft();
    if (const auto unit = m_svc.PB_NEUME())
        FILL_ME(*unit);
}

void TAB_BUDGETPLAN::PB_HINZU()
{
    m_svc.draft = draft();
    // A result of 0 means that no plan was added; list and form then stay as they are.
    if (const std::uint32_t nRec = m_svc.PB_HINZU()) {
        // The new plan's row exists only after this refill, so selecting comes second. If the plan
        // is listed, followRow finds it current and leaves the form alone; otherwise the form
        // loads the plan on which the grid stands.
        FILL_BBDATEN();
        SELECT_BBDATEN(nRec);
        followRow(nRec); // the new plan may not be listed, e.g. ended already
    }
}

void TAB_BUDGETPLAN::PB_ANDERS()
{
    m_svc.draft = draft();
    if (m_svc.PB_ANDERS()) {
        FILL_BBDATEN();
        // A changed plan can drop out of the filtered list, for instance after a move to another
        // category; the form then takes over the plan on which the grid now stands.
        followRow(m_svc.draft.gridRecno);
    } else if (m_svc.changedElsewhere()) { // nothing written: show what is stored
        FILL_BBDATEN();
        FILLBUDGETDATEN();
    }
}

void TAB_BUDGETPLAN::PB_DELETE()
{
    m_svc.draft = draft();
    if (!m_svc.PB_DELETE() || !m_rows)
        return;
    // The row leaves the grid and the printed rows alike.
    const int row = int(m_rows->RECNO()) - 1;
    // If only one of the two lost its row, SELECT_BBDATEN would land on the wrong plan further
    // down. The bounds test covers a cursor past the last row.
    if (row >= 0 && row < m_list.rows.size())
        m_list.rows.removeAt(row);
    m_rows->DELETE();
    BB_DATEN->REFRESH();
}

// ---------------------------------------------------------------- the plan list

PlanLevel TAB_BUDGETPLAN::level() const
{
    if (RB_HG->isChecked())
        return PlanLevel::HG;
    if (RB_UG->isChecked())
        return PlanLevel::UG;
    return PlanLevel::BA;
}

// Builds the list anew for kind, level and filter, and returns to the plan that was selected
// before if it is still listed. The form is not loaded here; callers do that with followRow,
// showCategoryPlan or FILLBUDGETDATEN.
void TAB_BUDGETPLAN::FILL_BBDATEN()
{
    const std::uint32_t keep = currentPlan();
    const QString cBA = BUCHART();
    // The level buttons carry the names of what they would list, so their texts follow the current
    // choices.
    RB_BA->setText(cBA == QLatin1String("A")   ? QStringLiteral("Ausgaben")
                   : cBA == QLatin1String("E") ? QStringLiteral("Einnahmen")
                                               : QStringLiteral("Umbuchung"));
    RB_UG->setText(CB_UGRUPPE->currentText());
    RB_HG->setText(CB_HGRUPPE->currentText());
    m_list = BudgetPlanService::FILL_BBDATEN(cBA, level(), comboValue(CB_HGRUPPE), comboValue(CB_UGRUPPE),
                                             CHB_AKTUELL->isChecked());
    QList<BARRAYCOLUMN> columns;
    QStringList shown;
    for (const ArraySpalte& s : m_list.columns) {
        columns.append({s.name, s.type, s.width, s.decimals});
        // DBSatz stays in the server, where currentPlan() reads it, but is kept out of the visible
        // columns.
        if (s.name != QLatin1String("DBSatz"))
            shown << s.name;
    }
    // The old server is held until the grid uses the new one, so the grid never points at a
    // deleted server.
    QPointer<BARRAYSERVER> old = m_rows;
    const bool wasFilling = m_filling;
    m_filling = true;
    m_rows = new BARRAYSERVER(columns, m_list.rows, this);
    BB_DATEN->USE(m_rows.data(), shown);
    BB_DATEN->SETCOLUMN(3, 3, false);
    m_filling = wasFilling;
    if (old)
        old->deleteLater(); // not now: a show may be walking this page's children
    // With no plan selected before, the grid stays where the new server starts.
    if (keep > 0)
        SELECT_BBDATEN(keep);
}

// shown is the plan the form already holds. If the grid still stands on it, or on no plan at all,
// the form and anything typed into it stay.
void TAB_BUDGETPLAN::followRow(std::uint32_t shown)
{
    // The grid ignored the row it stood on while it was refilled.
    if (const std::uint32_t rec = currentPlan(); rec > 0 && rec != shown)
        FILLBUDGETDATEN();
}

// Finds the plan by its record number in m_list.rows and moves the grid to the same position,
// index 0 being row 1. A plan that is not listed leaves the cursor where it is, which is why
// callers follow up with followRow.
void TAB_BUDGETPLAN::SELECT_BBDATEN(std::uint32_t nRecNo)
{
    if (nRecNo == 0 || !m_rows)
        return;
    const int column = BudgetPlanService::recordColumn(BUCHART()) - 1;
    for (int i = 0; i < m_list.rows.size(); ++i)
        if (m_list.rows[i].value(column).toUInt() == nRecNo) {
            m_rows->GOTO(std::uint32_t(i + 1));
            return;
        }
}

// These four move only the grid's cursor; loading the plan into the form is left to CELLSELECT.
void TAB_BUDGETPLAN::GOTOP() { BB_DATEN->GOTOP(); }
void TAB_BUDGETPLAN::GOBOTTOM() { BB_DATEN->GOBOTTOM(); }
void TAB_BUDGETPLAN::SKIPNEXT() { BB_DATEN->SKIP(1); }
void TAB_BUDGETPLAN::SKIPPREVIOUS() { BB_DATEN->SKIP(-1); }

// Prints the rows held in memory, so the paper shows the list as last filled, with its level and
// filter and without plans deleted since.
void TAB_BUDGETPLAN::FILEREPORT(bool lPreview)
{
    druckeArray(this, lPreview,
                {.columns = m_list.columns, .rows = m_list.rows, .title = QStringLiteral("Budgetplanung"),
                 .subtitle = QString(), .landscape = true});
}
