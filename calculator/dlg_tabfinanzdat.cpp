/*
 * Builds the form shared by three calculator pages and carries typed values through to a saved
 * result. A solve button reads the fields through wert into a calc::SolveInput, a calc solve
 * function computes, and solved shows the values, saves them, rebuilds the list and colours the
 * solved field. Timing buttons and focus changes enter through BUTTONCLICK and EDITFOCUSCHANGE.
 * Between calls the state lives in the fields themselves, apart from m_ende, which lets a computed
 * end value be told from a typed one. INIT has to run after construction, because it calls the
 * virtual FILL_LVCLISTE.
 */
#include "calculator/dlg_tabfinanzdat.h"

#include "calculator/einstellungen.h"
#include "calculator/tabdlg_talverona.h"
#include "core/codetexte.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/slestandard.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QStyledItemDelegate>

namespace calc {

// Numbers other than 1 and 4 give black, so 0 needs no case of its own. textFarbe searches these
// colours backwards, which works only while the three stay distinct.
QColor farbe(int number)
{
    switch (number) {
    case 1: return QColor(0, 0, 255);   // blue: typed by the user
    case 4: return QColor(192, 0, 192); // the value just solved
    default: return QColor(0, 0, 0);
    }
}

void setTextFarbe(QWidget* control, int number)
{
    if (!control)
        return;
    QPalette pal = control->palette();
    // Line edits draw with the Text role and labels with WindowText; setting both lets one
    // function serve the entry fields and FT_ZAHLUNG.
    pal.setColor(QPalette::Text, farbe(number));
    pal.setColor(QPalette::WindowText, farbe(number));
    control->setPalette(pal);
}

// Reads only the Text role, and unlike setTextFarbe needs a control that is not null.
int textFarbe(const QWidget* control)
{
    const QColor c = control->palette().color(QPalette::Text);
    for (int n : {0, 1, 4})
        if (c == farbe(n))
            return n;
    return -1;
}

} // namespace calc

namespace {

// Rows 1, 3, 5 ... (counted from 1) on their own background; grid lines
// between the cells.
class ShadedRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first, since its background or selection would otherwise cover the
        // grid lines.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(192, 192, 192));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the model, background included, so the shading has
        // to come after it.
        QStyledItemDelegate::initStyleOption(option, index);
        // Model rows count from 0, rowShaded from 1: the first row, 0, is passed as 1 and shaded;
        // the second is passed as 2 and is not.
        if (DLG_TABFINANZDAT_FRM::rowShaded(index.row() + 1))
            option->backgroundBrush = DLG_TABFINANZDAT_FRM::shadedRowColour();
    }
};

} // namespace

int listViewCharWidth(const LISTVIEW* listView)
{
    // Adding 1 before the integer division rounds a half pixel up: an average of 7 gives 22 / 2 =
    // 11, an average of 6 gives 19 / 2 = 9.
    return (3 * ui::DialogUnits(listView->font()).avgCharWidth() + 1) / 2;
}

void FILL_LVCOLUMN(LISTVIEW* oListView, const QList<calc::ListenSpalte>& aColumns)
{
    const int n = int(aColumns.size());
    const int cx = listViewCharWidth(oListView);
    for (int i = 0; i < n; ++i) {
        const calc::ListenSpalte& c = aColumns[i];
        oListView->ADDCOLUMN(c.width * cx, c.name, c.caption, c.alignment == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT);
    }
}

// ---- the form ----

ui::FormSpec DLG_TABFINANZDAT_FRM::formSpec()
{
    using ui::ControlKind;
    namespace st = ui::style;
    const ui::FontSpec courier{QStringLiteral("Courier New"), 10};
    const unsigned edit = st::Border | st::AutoHScroll | st::TabStop;
    ui::FormSpec s;
    s.name = QStringLiteral("DLG_TABFINANZDAT_FRM");
    s.place = QRect(0, 0, 423, 222);
    s.font = {QStringLiteral("MS Shell Dlg"), 8};
    s.editMaker = &ui::makeControl<SLESTANDARD>;
    ui::ControlRow lv{112, QStringLiteral("LV_DATEN"), ControlKind::ListView, {}, QRect(0, 87, 422, 135), st::Border};
    lv.make = &ui::makeControl<LISTVIEW>;
    // Creation order: the identifiers, the group box last.
    s.controls = {
        {100, QStringLiteral("SE_KAPITAL"), ControlKind::Edit, {}, QRect(96, 12, 66, 12), edit, courier},
        {101, QStringLiteral("SE_ZINSSATZ"), ControlKind::Edit, {}, QRect(96, 27, 66, 11), edit, courier},
        {102, QStringLiteral("SE_LAUFZEIT"), ControlKind::Edit, {}, QRect(96, 41, 66, 11), edit, courier,
         QStringLiteral("Jahre")},
        {103, QStringLiteral("SE_RATE"), ControlKind::Edit, {}, QRect(96, 55, 66, 12), edit, courier},
        {104, QStringLiteral("SE_RESTSCHULD"), ControlKind::Edit, {}, QRect(302, 12, 66, 12), edit, courier},
        {105, QStringLiteral("SE_ZINSESZINS"), ControlKind::Edit, {}, QRect(302, 27, 66, 12),
         st::Border | st::AutoHScroll | st::ReadOnly, courier},
        {106, QStringLiteral("SE_ZINSWERT"), ControlKind::Edit, {}, QRect(302, 41, 66, 12),
         st::Border | st::AutoHScroll | st::ReadOnly, courier},
        {108, QStringLiteral("RB_MONAT"), ControlKind::RadioButton, QStringLiteral("monatlich"), QRect(24, 22, 47, 11),
         st::TabStop | st::Group},
        {109, QStringLiteral("RB_JAHR"), ControlKind::RadioButton, QStringLiteral("jährlich"), QRect(24, 36, 47, 11),
         st::TabStop},
        {110, QStringLiteral("RB_EINMALIG"), ControlKind::RadioButton, QStringLiteral("einmalig"),
         QRect(24, 50, 47, 11), st::TabStop},
        {111, QStringLiteral("CHB_TILGUNG"), ControlKind::CheckBox, QStringLiteral("Vorgabe"), QRect(373, 28, 40, 11),
         st::Hidden | st::TabStop, {}, QStringLiteral("Anfangstilgung als Vorgabewert erfassen")},
        lv,
        {113, QStringLiteral("FT_ZINSEN"), ControlKind::FixedText, QStringLiteral("Zinsen"), QRect(248, 43, 47, 9)},
        {114, QStringLiteral("FT_ZINSESZINS"), ControlKind::FixedText, QStringLiteral("Zinseszins"),
         QRect(248, 28, 47, 10)},
        {115, QStringLiteral("PB_RATE"), ControlKind::PushButton, QStringLiteral("Monatsrate"), QRect(164, 55, 67, 12),
         st::TabStop},
        {116, QStringLiteral("PB_ZINSSATZ"), ControlKind::PushButton, QStringLiteral("Zinssatz"),
         QRect(164, 27, 67, 12), st::TabStop},
        {117, QStringLiteral("PB_LAUFZEIT"), ControlKind::PushButton, QStringLiteral("Laufzeit"),
         QRect(164, 41, 67, 12), st::TabStop},
        {118, QStringLiteral("PB_KAPITAL"), ControlKind::PushButton, QStringLiteral("Kredit"), QRect(164, 12, 67, 13),
         st::TabStop},
        {119, QStringLiteral("PB_DRUCKEN"), ControlKind::PushButton, QStringLiteral("&Drucken"),
         QRect(313, 72, 40, 12), st::TabStop},
        {120, QStringLiteral("FT_RESTSCHULD"), ControlKind::FixedText, QStringLiteral("Restschuld"),
         QRect(248, 14, 47, 10)},
        {121, QStringLiteral("CHB_NURJAHR"), ControlKind::CheckBox, QStringLiteral("nur Jahreswerte"),
         QRect(222, 75, 64, 11), st::TabStop},
        {122, QStringLiteral("FT_ZAHLUNG"), ControlKind::FixedText, QStringLiteral("Zahlungsliste"),
         QRect(15, 75, 195, 10)},
        {107, QStringLiteral("RBG_ZAHLUNG"), ControlKind::GroupBox, QStringLiteral("Zahlung"), QRect(16, 6, 60, 62)},
    };
    return s;
}

// The steps build on each other: the controls exist only after buildForm, the lookups fetch them
// by the names given in formSpec, and the code below works through the fetched pointers. Renaming
// a control means changing both places.
DLG_TABFINANZDAT_FRM::DLG_TABFINANZDAT_FRM(QWidget* oOwner, const QVariant& uExtra) : DIALOGWINDOW(oOwner, false)
{
    PREINIT(oOwner, uExtra);
    m_editFont = ui::resourceFont({QStringLiteral("Courier New"), 10});
    m_pageBrush = QBrush(QColor(176, 196, 222));
    ui::buildForm(this, this, formSpec());

    oDCSE_KAPITAL = control<SLESTANDARD>(QStringLiteral("SE_KAPITAL"));
    oDCSE_ZINSSATZ = control<SLESTANDARD>(QStringLiteral("SE_ZINSSATZ"));
    oDCSE_LAUFZEIT = control<SLESTANDARD>(QStringLiteral("SE_LAUFZEIT"));
    oDCSE_RATE = control<SLESTANDARD>(QStringLiteral("SE_RATE"));
    oDCSE_RESTSCHULD = control<SLESTANDARD>(QStringLiteral("SE_RESTSCHULD"));
    oDCSE_ZINSESZINS = control<SLESTANDARD>(QStringLiteral("SE_ZINSESZINS"));
    oDCSE_ZINSWERT = control<SLESTANDARD>(QStringLiteral("SE_ZINSWERT"));
    oDCRBG_ZAHLUNG = control<QGroupBox>(QStringLiteral("RBG_ZAHLUNG"));
    oDCRB_MONAT = control<QRadioButton>(QStringLiteral("RB_MONAT"));
    oDCRB_JAHR = control<QRadioButton>(QStringLiteral("RB_JAHR"));
    oDCRB_EINMALIG = control<QRadioButton>(QStringLiteral("RB_EINMALIG"));
    oDCCHB_TILGUNG = control<QCheckBox>(QStringLiteral("CHB_TILGUNG"));
    oDCLV_DATEN = control<LISTVIEW>(QStringLiteral("LV_DATEN"));
    oDCFT_ZINSEN = control<QLabel>(QStringLiteral("FT_ZINSEN"));
    oDCFT_ZINSESZINS = control<QLabel>(QStringLiteral("FT_ZINSESZINS"));
    oDCPB_RATE = control<QPushButton>(QStringLiteral("PB_RATE"));
    oDCPB_ZINSSATZ = control<QPushButton>(QStringLiteral("PB_ZINSSATZ"));
    oDCPB_LAUFZEIT = control<QPushButton>(QStringLiteral("PB_LAUFZEIT"));
    oDCPB_KAPITAL = control<QPushButton>(QStringLiteral("PB_KAPITAL"));
    oDCPB_DRUCKEN = control<QPushButton>(QStringLiteral("PB_DRUCKEN"));
    oDCFT_RESTSCHULD = control<QLabel>(QStringLiteral("FT_RESTSCHULD"));
    oDCCHB_NURJAHR = control<QCheckBox>(QStringLiteral("CHB_NURJAHR"));
    oDCFT_ZAHLUNG = control<QLabel>(QStringLiteral("FT_ZAHLUNG"));

    for (SLESTANDARD* e : {oDCSE_KAPITAL, oDCSE_ZINSSATZ, oDCSE_LAUFZEIT, oDCSE_RATE, oDCSE_RESTSCHULD})
        calc::setTextFarbe(e, 1);
    calc::setTextFarbe(oDCSE_ZINSESZINS, 4);
    // The two result fields and the list are no tab stops.
    for (QWidget* w : std::initializer_list<QWidget*>{oDCSE_ZINSESZINS, oDCSE_ZINSWERT, oDCLV_DATEN})
        w->setFocusPolicy(Qt::ClickFocus);
    calc::setTextFarbe(oDCFT_ZAHLUNG, 1);
    // A push button of a page never acts on Enter in a field.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // The list: grid lines, whole rows selected, selection kept without focus.
    oDCLV_DATEN->setItemDelegate(new ShadedRows(oDCLV_DATEN));
    QPalette lp = oDCLV_DATEN->palette();
    lp.setColor(QPalette::Inactive, QPalette::Highlight, lp.color(QPalette::Active, QPalette::Highlight));
    lp.setColor(QPalette::Inactive, QPalette::HighlightedText, lp.color(QPalette::Active, QPalette::HighlightedText));
    oDCLV_DATEN->setPalette(lp);

    // Labels and check boxes keep their text on one line, up to the field
    // beside them (the template's boxes fit the Windows font).
    const ui::DialogUnits du = ui::formUnits(this);
    // The labels start at x 248 and the fields at x 302, so a width of 53 dialog units ends the
    // labels at 301, one unit before the fields.
    for (QLabel* l : {oDCFT_ZINSEN, oDCFT_ZINSESZINS, oDCFT_RESTSCHULD}) {
        l->setWordWrap(false);
        l->resize(du.x(53), l->height());
    }
    for (QCheckBox* c : {oDCCHB_TILGUNG, oDCCHB_NURJAHR})
        c->resize(qMax(c->width(), c->sizeHint().width()), c->height());

    // The group box is made last but must not cover its buttons.
    oDCRBG_ZAHLUNG->lower();

    CAPTION(QString());
    setObjectName(QStringLiteral("DLG_TABFINANZDAT_FRM"));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, m_pageBrush);
    setPalette(pal);
    setAutoFillBackground(true);
    POSTINIT(oOwner, uExtra);
}

void DLG_TABFINANZDAT_FRM::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        passEscapeToOwner(this, e);
        return;
    }
    DIALOGWINDOW::keyPressEvent(e);
}

// ---- the page ----

DLG_TABFINANZDAT::DLG_TABFINANZDAT(calc::Seite seite, QWidget* oOwner, const QVariant& uExtra)
    : DLG_TABFINANZDAT_FRM(oOwner, uExtra), m_seite(seite)
{
    // The solve lambdas are bound in this constructor but call virtual methods at the time of the
    // click, so a derived page's override is the one that runs.
    setMethod(QStringLiteral("PB_KAPITAL"), [this] { PB_KAPITAL(); });
    setMethod(QStringLiteral("PB_RATE"), [this] { PB_RATE(); });
    setMethod(QStringLiteral("PB_LAUFZEIT"), [this] { PB_LAUFZEIT(); });
    setMethod(QStringLiteral("PB_ZINSSATZ"), [this] { PB_ZINSSATZ(); });
    setMethod(QStringLiteral("PB_DRUCKEN"), [this] { PB_DRUCKEN(); });
    // clicked is not sent by setChecked, so setting a button in code, as SETZAHLUNG and
    // TESTVORGABETILGUNG do, does not run BUTTONCLICK.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{oDCRB_MONAT, oDCRB_JAHR, oDCRB_EINMALIG,
                                                                      oDCCHB_TILGUNG, oDCCHB_NURJAHR})
        connect(b, &QAbstractButton::clicked, this, [this, b] { BUTTONCLICK(b); });
    for (SLESTANDARD* e : {oDCSE_KAPITAL, oDCSE_ZINSSATZ, oDCSE_LAUFZEIT, oDCSE_RATE, oDCSE_RESTSCHULD,
                           oDCSE_ZINSESZINS, oDCSE_ZINSWERT})
        e->installEventFilter(this);
}

void DLG_TABFINANZDAT::INIT()
{
    QPalette lp = oDCLV_DATEN->palette();
    // Both base roles get the same light yellow, so the only striping is the one ShadedRows puts
    // on odd rows.
    lp.setColor(QPalette::Base, QColor(255, 255, 220));
    lp.setColor(QPalette::AlternateBase, QColor(255, 255, 220));
    oDCLV_DATEN->setPalette(lp);
    // SE_ZINSESZINS starts read-only but needs the mask too: with the preset ticked it holds a
    // repayment the user types.
    for (SLESTANDARD* e : {oDCSE_RATE, oDCSE_ZINSSATZ, oDCSE_LAUFZEIT, oDCSE_KAPITAL, oDCSE_RESTSCHULD,
                           oDCSE_ZINSESZINS})
        e->MASKE(gcMaskeRechnen);
    m_picture = calc::kBetragPicture;
    FILL_LVCLISTE();
}

double DLG_TABFINANZDAT::wert(const QWidget* edit)
{
    // The cast fails for null and for a widget that is no line edit; both give 0, which a caller
    // cannot tell from a field holding zero.
    if (auto* e = qobject_cast<const QLineEdit*>(edit))
        return calc::zahlAusText(e->text());
    return 0;
}

bool DLG_TABFINANZDAT::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<SLESTANDARD*>(watched)) {
            // The library's handling first, then the page's.
            edit->event(event);
            // The direct call to event bypasses this filter, so it does not come back here, and
            // the field has finished its own focus work before its text is read. Returning true
            // afterwards keeps Qt from delivering the event a second time.
            EDITFOCUSCHANGE(edit, event->type() == QEvent::FocusIn);
            return true;
        }
    }
    return DLG_TABFINANZDAT_FRM::eventFilter(watched, event);
}

// The end value goes through showEnde and not a plain setText, so m_ende follows it. The colours
// are reset here, so the mark on a solved field has to be set after this call.
void DLG_TABFINANZDAT::ANZEIGEWERTE(double kapital, double zins, double dauer, double rate, double rest)
{
    oDCSE_KAPITAL->setText(calc::anzeigeBetrag(kapital));
    oDCSE_ZINSSATZ->setText(calc::anzeigeZinssatz(zins));
    oDCSE_LAUFZEIT->setText(calc::anzeigeLaufzeit(dauer));
    oDCSE_RATE->setText(calc::anzeigeBetrag(rate));
    showEnde(calc::anzeigeBetrag(rest));
    SCHRIFT_BLAU();
    SETTOOLTIPDAUER();
}

void DLG_TABFINANZDAT::showEnde(const QString& text)
{
    oDCSE_RESTSCHULD->setText(text);
    // The remembered number is read back from the shown text, not taken from the computed value.
    // If 0.333333 is shown as 0.33, m_ende holds 0.33 and the exact comparison in endeErrechnet
    // still succeeds.
    m_ende = calc::zahlAusText(text);
}

bool DLG_TABFINANZDAT::endeErrechnet() const
{
    // False until showEnde has run once. Numbers are compared, not texts, so a mere change of
    // format keeps the value computed; typing the very same number also counts as computed.
    return m_ende && wert(oDCSE_RESTSCHULD) == *m_ende;
}

void DLG_TABFINANZDAT::ANZEIGEZINSWERTE(double zinsen, double zinseszins)
{
    oDCSE_ZINSWERT->setText(calc::zahlText(zinsen, 2));
    oDCSE_ZINSESZINS->setText(calc::zahlText(zinseszins, 2));
}

// A timing click renews the columns and leaves the list empty, while CHB_NURJAHR only asks for new
// rows. CHB_TILGUNG arrives here too but has no action at this level.
void DLG_TABFINANZDAT::BUTTONCLICK(QObject* control)
{
    if (control == oDCRB_MONAT || control == oDCRB_JAHR || control == oDCRB_EINMALIG)
        SETZAHLUNGNEU();
    else if (control == oDCCHB_NURJAHR)
        FILL_LVILISTE();
}

// Acts only when a field is left. An accepted text is replaced by the one fokusText returns, a
// blank field may stay blank, and a rejected text gets the focus back. The read-only result fields
// drop out at the final else.
void DLG_TABFINANZDAT::EDITFOCUSCHANGE(SLESTANDARD* control, bool gotFocus)
{
    if (gotFocus)
        return;
    calc::Feld feld;
    if (control == oDCSE_RESTSCHULD)
        feld = calc::Feld::Rest;
    else if (control == oDCSE_RATE)
        feld = calc::Feld::Rate;
    else if (control == oDCSE_ZINSSATZ)
        feld = calc::Feld::Zinssatz;
    else if (control == oDCSE_LAUFZEIT)
        feld = calc::Feld::Laufzeit;
    else if (control == oDCSE_KAPITAL)
        feld = calc::Feld::Kapital;
    else
        return;
    if (const auto text = calc::fokusText(feld, control->text()))
        control->setText(*text);
    else if (!control->text().trimmed().isEmpty())
        ui::refocusAfterError(control); // after the evaluator's box the correction goes here
    if (control == oDCSE_LAUFZEIT)
        SETTOOLTIPDAUER();
}

calc::Zahlung DLG_TABFINANZDAT::zahlung() const
{
    if (oDCRB_MONAT->isChecked())
        return calc::Zahlung::Monatlich;
    if (oDCRB_JAHR->isChecked())
        return calc::Zahlung::Jaehrlich;
    if (oDCRB_EINMALIG->isChecked())
        return calc::Zahlung::Einmalig;
    return calc::Zahlung::Keine;
}

QString DLG_TABFINANZDAT::LESEZAHLUNG() const
{
    return calc::zahlungsWort(zahlung());
}

void DLG_TABFINANZDAT::SETZAHLUNG(const QString& section)
{
    const QString word = goIniDatei ? goIniDatei->GETSTRING(section, QStringLiteral("Zahlung")) : QString();
    // Keine leaves the current choice standing. Checking a button here does not change the
    // caption, columns or list; SETZAHLUNGNEU has to follow where they should match.
    switch (calc::zahlungAusWort(word)) {
    case calc::Zahlung::Monatlich: oDCRB_MONAT->setChecked(true); break;
    case calc::Zahlung::Jaehrlich: oDCRB_JAHR->setChecked(true); break;
    case calc::Zahlung::Einmalig: oDCRB_EINMALIG->setChecked(true); break;
    case calc::Zahlung::Keine: break;
    }
}

void DLG_TABFINANZDAT::SETZAHLUNGNEU()
{
    const calc::Zahlung z = zahlung();
    if (z != calc::Zahlung::Keine)
        oDCPB_RATE->setText(calc::rateCaption(z));
    // The box is offered for monthly payments only; with no timing chosen its visibility stays as
    // it was.
    if (z == calc::Zahlung::Monatlich)
        oDCCHB_NURJAHR->show();
    else if (z != calc::Zahlung::Keine)
        oDCCHB_NURJAHR->hide();
    // FILL_LVCOLUMN adds to the columns already there, so the old set must go first or the list
    // would hold both. The old rows go as well, since they belong to the previous timing.
    DELETE_LVCOLUMN(oDCLV_DATEN);
    FILL_LVCLISTE();
    oDCLV_DATEN->DELETEALL();
    SETZAHLUNGSTEXT();
}

void DLG_TABFINANZDAT::SETZAHLUNGSTEXT()
{
    const QString text = calc::zahlungsText(m_seite, zahlung());
    if (!text.isEmpty())
        oDCFT_ZAHLUNG->setText(text);
}

void DLG_TABFINANZDAT::SCHRIFT_BLAU()
{
    for (SLESTANDARD* e : {oDCSE_RATE, oDCSE_ZINSSATZ, oDCSE_LAUFZEIT, oDCSE_KAPITAL})
        calc::setTextFarbe(e, 1);
    // With the preset ticked the two fields swap roles: the initial repayment in SE_ZINSESZINS is
    // typed and blue, the rest debt is the page's and black.
    if (oDCCHB_TILGUNG->isChecked()) {
        calc::setTextFarbe(oDCSE_RESTSCHULD, 0);
        calc::setTextFarbe(oDCSE_ZINSESZINS, 1);
    } else {
        calc::setTextFarbe(oDCSE_RESTSCHULD, 1);
        calc::setTextFarbe(oDCSE_ZINSESZINS, 0);
    }
}

void DLG_TABFINANZDAT::SETTOOLTIPDAUER()
{
    oDCSE_LAUFZEIT->setToolTip(calc::dauerText(wert(oDCSE_LAUFZEIT)));
}

// Without an ini file nothing is kept, as in the two savers below. The timing is not passed in but
// read from the buttons at this moment.
void DLG_TABFINANZDAT::SAVESPAREN(double zins, double dauer, double rate, double anfang)
{
    if (goIniDatei)
        calc::saveSparen(*goIniDatei, zins, dauer, rate, anfang, zahlung());
}

void DLG_TABFINANZDAT::SAVEBANKRENTE(double kapital, double zins, double dauer, double rate)
{
    if (goIniDatei)
        calc::saveBankrente(*goIniDatei, kapital, zins, dauer, rate, zahlung());
}

void DLG_TABFINANZDAT::SAVEKREDIT(double kredit, double zins, double dauer, double rest)
{
    if (goIniDatei)
        calc::saveKredit(*goIniDatei, kredit, zins, dauer, rest, zahlung());
}

void DLG_TABFINANZDAT::PB_DRUCKEN()
{
    FILEPRINT();
}

// ---- solves of the bank-annuity and loan pages ----

void DLG_TABFINANZDAT::refuse(const QString& text)
{
    ui::Dialogs::instance().warning(this, text, calc::titleEingabefehler());
}

// The preset works only with PB_RATE, so the other three solves call this before they read the
// fields. On other pages, or with the box unticked, it does nothing.
void DLG_TABFINANZDAT::TESTVORGABETILGUNG()
{
    if (m_seite != calc::Seite::Kredit || !oDCCHB_TILGUNG->isChecked())
        return;
    ui::Dialogs::instance().info(this,
                                 QStringLiteral("Die Vorgabe der Tilgung ist nur bei der Berechnung der Rate möglich!"),
                                 QStringLiteral("Achtung"));
    // No BUTTONCLICK follows from this, so the two setReadOnly calls below have to switch the
    // fields. Their colours follow when ANZEIGEWERTE next runs.
    oDCCHB_TILGUNG->setChecked(false);
    // Without the preset the rest debt is typed again and the initial
    // repayment is the page's: the fields follow the box.
    oDCSE_ZINSESZINS->setReadOnly(true);
    oDCSE_RESTSCHULD->setReadOnly(false);
}

double DLG_TABFINANZDAT::BERECHNERESTSCHULD(double K, double p, double n, double R) const
{
    return calc::BERECHNERESTSCHULD(zahlung(), K, p, n, R);
}

namespace {

calc::SolveInput solveInput(const DLG_TABFINANZDAT& page)
{
    calc::SolveInput in;
    in.zahlung = page.zahlung();
    in.plan.K = DLG_TABFINANZDAT::wert(page.oDCSE_KAPITAL);
    in.plan.p = DLG_TABFINANZDAT::wert(page.oDCSE_ZINSSATZ);
    in.plan.n = DLG_TABFINANZDAT::wert(page.oDCSE_LAUFZEIT);
    in.plan.R = DLG_TABFINANZDAT::wert(page.oDCSE_RATE);
    in.plan.E = DLG_TABFINANZDAT::wert(page.oDCSE_RESTSCHULD);
    in.vorgabeTilgung = page.oDCCHB_TILGUNG->isChecked();
    // SE_ZINSESZINS also receives the figure from ANZEIGEZINSWERTE, so this number is a repayment
    // only when vorgabeTilgung is true.
    in.tilgung = DLG_TABFINANZDAT::wert(page.oDCSE_ZINSESZINS);
    in.endeErrechnet = page.endeErrechnet();
    in.kapitalCaption = page.oDCPB_KAPITAL->text();
    return in;
}

} // namespace

void DLG_TABFINANZDAT::PB_KAPITAL()
{
    // Must come before solveInput, which reads the check box: in the other order the solve would
    // still get vorgabeTilgung as true.
    TESTVORGABETILGUNG();
    solved(calc::solveKapital(solveInput(*this)));
}

void DLG_TABFINANZDAT::PB_RATE()
{
    solved(calc::solveRate(solveInput(*this)));
}

void DLG_TABFINANZDAT::PB_LAUFZEIT()
{
    TESTVORGABETILGUNG();
    solved(calc::solveLaufzeit(solveInput(*this)));
}

void DLG_TABFINANZDAT::PB_ZINSSATZ()
{
    TESTVORGABETILGUNG();
    solved(calc::solveZinssatz(solveInput(*this)));
}

// Reconciles given values without solving. On an error only the message appears and the page stays
// as it was. On success the adjusted plan is shown and saved, not the arguments, and the list is
// left empty.
void DLG_TABFINANZDAT::ABGLEICHWERTE(QChar mode, double K, double p, double n, double R, double E)
{
    const calc::Abgleich a = calc::ABGLEICHWERTE(mode, zahlung(), calc::Plan{K, p, n, R, E});
    if (!a.ok()) {
        refuse(a.error);
        return;
    }
    oDCLV_DATEN->DELETEALL();
    const calc::Plan& v = a.plan;
    ANZEIGEWERTE(v.K, v.p, v.n, v.R, a.S);
    if (m_seite == calc::Seite::Bankrente)
        SAVEBANKRENTE(v.K, v.p, v.n, v.R);
    else if (m_seite == calc::Seite::Kredit)
        SAVEKREDIT(v.K, v.p, v.n, a.S);
}

// An error leaves fields, list and saved settings as they were. Otherwise the values are shown
// before the list is built, because a list builder may read the fields as they stand.
void DLG_TABFINANZDAT::solved(const calc::SolveResult& r)
{
    if (!r.ok()) {
        refuse(r.error);
        return;
    }
    // The reconciliation has run inside the solve; here its values are shown and saved.
    oDCLV_DATEN->DELETEALL();
    const calc::Plan& v = r.plan;
    ANZEIGEWERTE(v.K, v.p, v.n, v.R, r.S);
    if (m_seite == calc::Seite::Bankrente)
        SAVEBANKRENTE(v.K, v.p, v.n, v.R);
    else if (m_seite == calc::Seite::Kredit)
        SAVEKREDIT(v.K, v.p, v.n, r.S);
    // Columns come before rows, because showRows places each text by its column name.
    DELETE_LVCOLUMN(oDCLV_DATEN);
    FILL_LVCLISTE();
    FILL_LVILISTE();
    QWidget* field = oDCSE_KAPITAL;
    if (r.mode == QLatin1Char('R'))
        field = oDCSE_RATE;
    else if (r.mode == QLatin1Char('D'))
        field = oDCSE_LAUFZEIT;
    else if (r.mode == QLatin1Char('Z'))
        field = oDCSE_ZINSSATZ;
    // ANZEIGEWERTE has just reset the colours, so the mark comes last: after mode D, SE_LAUFZEIT
    // is magenta while capital, rate and interest stay blue. Modes other than R, D and Z mark
    // SE_KAPITAL.
    calc::setTextFarbe(field, 4);
}

void DLG_TABFINANZDAT::showRows(const calc::Zahlungsliste& liste)
{
    showRows(liste, oDCLV_DATEN);
}

// Appends to what the list holds, so a caller wanting only the new rows empties it first. m_seite
// decides the cell names even for another list view, whose columns must therefore carry the same
// names.
void DLG_TABFINANZDAT::showRows(const calc::Zahlungsliste& liste, LISTVIEW* listView) const
{
    for (const calc::ListenZeile& z : liste.zeilen) {
        auto* item = new LISTVIEWITEM;
        for (const auto& [name, text] : calc::zellen(m_seite, z))
            item->SETVALUE(text, name);
        listView->ADDITEM(item);
    }
}

void DLG_TABFINANZDAT::focusFirstItem()
{
    oDCLV_DATEN->SELECTITEM(1, true);
    oDCLV_DATEN->ENSUREVISIBLE(1, true);
    oDCLV_DATEN->SETFOCUS();
}
