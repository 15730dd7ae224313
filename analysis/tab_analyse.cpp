/*
 * Builds the shared base page of the analyses: its controls come from a table of rows, its year
 * boxes are filled from the owner window's years, and user choices reach the virtual LISTBOXSELECT
 * and BUTTONCLICK. A page hands a finished table to showTabelle, which keeps columns and texts in
 * ASPALTEN and ADATEN and puts a new array server under the grid; colouring and export then read
 * that server. Changed data is noticed by comparing table counters, and clicks in the chart set a
 * delayed hint text.
 */
#include "analysis/tab_analyse.h"

#include "analysis/gridexport.h"
#include "analysis/tabdw_analyse.h"

#include "data/exporttarget.h"
#include "data/opendbglobal.h"

#include "framework/cmbstandard.h"
#include "framework/formpage.h"
#include "framework/formrows.h"
#include "framework/globals.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/ui/dialogs.h"
#include "reports/chartdrawing.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

using namespace form;

namespace {

// The change counters of every table the analyses read: a booking posted or
// a plan saved anywhere in the program moves one of them.
QList<quint64> tablesState()
{
    // A table that is not open counts as 0. The position identifies the table, so the order must
    // stay the same between two calls.
    const table::DBSERVER* tables[] = {goEADB.get(),       goBudgetDB.get(), goHGDB.get(),    goUGDB.get(),
                                       goFinHGDB.get(),    goFinUGDB.get(),  goZinsDB.get(),  goSteuerHGDB.get(),
                                       goSteuerUGDB.get(), goKfzDB.get(),    goAfaObj.get(),  goWaehrungDB.get()};
    QList<quint64> state;
    for (const table::DBSERVER* t : tables)
        state << (t ? t->changeSerial() : 0);
    return state;
}

const QColor kSeite(160, 240, 128);
const QColor kGitter(196, 255, 155);
constexpr int kWarteMs = 700;

ControlRow optionGroup(int id, const char* name, QRect place)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::GroupBox, .place = place,
            .style = style::Hidden};
}

QFont analyseFont(double size)
{
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSizeF(size);
    return f;
}

} // namespace

// Pads to four characters. selectYear finds items by this exact text, so the year boxes must be
// filled with it as well.
QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4);
}

// Expects a box already in ascending order; among equal texts the new item goes last. With 2022,
// 2023 and 2024 in the box, "2023/24" passes the first two and lands at index 2.
void addSortedItem(QComboBox* box, const QString& text, const QString& value)
{
    int at = 0;
    while (at < box->count() && QString::compare(box->itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, text, value);
}

// ---------------------------------------------------------------- form

const FormSpec& TAB_ANALYSE_FRM::formSpec()
{
    static const FormSpec spec = [] {
        const unsigned sortedList = style::DropDownList | style::Sorted;
        FormSpec f{.name = QStringLiteral("TAB_ANALYSE_FRM"), .place = QRect(0, 0, 519, 257),
                   .font = {QStringLiteral("MS Shell Dlg"), 8}};
        // Places are in dialog units, and some overlap: CB_JAHR, CB_ABJAHR and DP_DATUM all start
        // at 377/19, and CB_KONTOUG lies over the radio buttons. A page must not show such
        // controls together.
        f.controls = {
            optionGroup(100, "RBG_EA", {181, 2, 53, 46}),
            radio(101, "RB_EINAUSGABEN", u("Ausgaben und Einnahmen"), {185, 37, 93, 11}, style::Hidden),
            radio(102, "RB_AUSGABEN", u("Ausgaben"), {185, 6, 53, 11}),
            radio(103, "RB_EINNAHMEN", u("Einnahmen"), {185, 22, 53, 11}),
            optionGroup(104, "RBG_HGUG", {236, 2, 40, 36}),
            radio(105, "RB_HG", u("nur HG"), {239, 6, 40, 11}),
            radio(106, "RB_UG", u("mit UG"), {239, 22, 40, 11}),
            optionGroup(107, "RBG_ANZEIGE", {465, 0, 50, 33}),
            radio(108, "RB_TABELLE", u("Tabelle"), {471, 6, 40, 11}),
            radio(109, "RB_GRAPHIK", u("Graphik"), {471, 19, 40, 11}),
            check(110, "CHB_NACHKOMMA", u("mit Nachkomma Stellen "), {87, 38, 90, 12}),
            combo(111, "CB_KONTOHG", {87, 19, 90, 230}, sortedList),
            combo(112, "CB_ZEITRAUM", {286, 19, 86, 230}, style::DropDownList | style::Disabled),
            combo(113, "CB_JAHR", {377, 19, 43, 230}, sortedList),
            combo(114, "CB_BISJAHR", {420, 19, 40, 230}, sortedList | style::Hidden),
            grid(115, "BB_DATEN", {2, 54, 514, 200}),
            button(116, "PB_ABGLEICH", u("Abgleich"), {414, 36, 44, 14}, style::Hidden),
            label(117, "FT_KONTOHG", u("Sachkonten"), {87, 3, 90, 12}),
            label(118, "FT_ZEITRAUM", u("Zeitraum"), {286, 3, 40, 12}),
            label(119, "FT_JAHR", u("Jahr"), {377, 3, 40, 12}),
            label(120, "FT_BISJAHR", u("bis Jahr"), {420, 3, 27, 12}, style::Hidden),
            combo(121, "CB_LISTENART", {9, 19, 73, 230}),
            label(122, "FT_LISTENART", u("Listenart"), {9, 3, 40, 12}),
            combo(123, "CB_ABJAHR", {377, 19, 40, 230}, sortedList | style::Hidden),
            label(124, "FT_ABJAHR", u("ab Jahr"), {377, 3, 27, 12}, style::Hidden),
            picker(125, "DP_DATUM", {377, 19, 53, 13}, style::Hidden),
            combo(126, "CB_KONTOUG", {182, 19, 90, 230}, sortedList | style::Hidden),
            label(127, "FT_KONTOUG", u("Untergruppe"), {182, 3, 90, 12}, style::Hidden),
            label(128, "FT_HINWEIS", {}, {287, 37, 177, 12}, style::Hidden),
            button(129, "PB_EXPORT", u("Export"), {467, 36, 43, 14}),
        };
        return f;
    }();
    return spec;
}

TAB_ANALYSE_FRM::TAB_ANALYSE_FRM(TABDW_STANDARD* oOwner) : STD_GRAPHIKWIN(oOwner)
{
    ui::buildForm(this, this, formSpec());
    RBG_EA = control<QGroupBox>(QStringLiteral("RBG_EA"));
    RB_EINAUSGABEN = control<QRadioButton>(QStringLiteral("RB_EINAUSGABEN"));
    RB_AUSGABEN = control<QRadioButton>(QStringLiteral("RB_AUSGABEN"));
    RB_EINNAHMEN = control<QRadioButton>(QStringLiteral("RB_EINNAHMEN"));
    RBG_HGUG = control<QGroupBox>(QStringLiteral("RBG_HGUG"));
    RB_HG = control<QRadioButton>(QStringLiteral("RB_HG"));
    RB_UG = control<QRadioButton>(QStringLiteral("RB_UG"));
    RBG_ANZEIGE = control<QGroupBox>(QStringLiteral("RBG_ANZEIGE"));
    RB_TABELLE = control<QRadioButton>(QStringLiteral("RB_TABELLE"));
    RB_GRAPHIK = control<QRadioButton>(QStringLiteral("RB_GRAPHIK"));
    CHB_NACHKOMMA = control<QCheckBox>(QStringLiteral("CHB_NACHKOMMA"));
    CB_KONTOHG = control<CMBSTANDARD>(QStringLiteral("CB_KONTOHG"));
    CB_ZEITRAUM = control<CMBSTANDARD>(QStringLiteral("CB_ZEITRAUM"));
    CB_JAHR = control<CMBSTANDARD>(QStringLiteral("CB_JAHR"));
    CB_BISJAHR = control<CMBSTANDARD>(QStringLiteral("CB_BISJAHR"));
    BB_DATEN = control<STDBBROWSER>(QStringLiteral("BB_DATEN"));
    PB_ABGLEICH = control<QPushButton>(QStringLiteral("PB_ABGLEICH"));
    FT_KONTOHG = control<QLabel>(QStringLiteral("FT_KONTOHG"));
    FT_ZEITRAUM = control<QLabel>(QStringLiteral("FT_ZEITRAUM"));
    FT_JAHR = control<QLabel>(QStringLiteral("FT_JAHR"));
    FT_BISJAHR = control<QLabel>(QStringLiteral("FT_BISJAHR"));
    CB_LISTENART = control<CMBSTANDARD>(QStringLiteral("CB_LISTENART"));
    FT_LISTENART = control<QLabel>(QStringLiteral("FT_LISTENART"));
    CB_ABJAHR = control<CMBSTANDARD>(QStringLiteral("CB_ABJAHR"));
    FT_ABJAHR = control<QLabel>(QStringLiteral("FT_ABJAHR"));
    DP_DATUM = control<QDateEdit>(QStringLiteral("DP_DATUM"));
    CB_KONTOUG = control<CMBSTANDARD>(QStringLiteral("CB_KONTOUG"));
    FT_KONTOUG = control<QLabel>(QStringLiteral("FT_KONTOUG"));
    FT_HINWEIS = control<QLabel>(QStringLiteral("FT_HINWEIS"));
    PB_EXPORT = control<QPushButton>(QStringLiteral("PB_EXPORT"));

    form::setBackground(this, kSeite);
    for (QWidget* w : std::initializer_list<QWidget*>{
             RB_EINAUSGABEN, RB_AUSGABEN, RB_EINNAHMEN, RB_HG, RB_UG, RB_TABELLE, RB_GRAPHIK, CHB_NACHKOMMA,
             FT_KONTOHG, FT_ZEITRAUM, FT_JAHR, FT_BISJAHR, FT_LISTENART, FT_ABJAHR, FT_KONTOUG})
        form::setBackground(w, kSeite);
    // The disabled colour group is left alone, so RB_GRAPHIK can still look disabled after
    // SETTABELLE.
    for (QRadioButton* b : {RB_TABELLE, RB_GRAPHIK}) {
        QPalette pal = b->palette();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(g, QPalette::WindowText, chart::standardColour(1));
            pal.setColor(g, QPalette::ButtonText, chart::standardColour(1));
        }
        b->setPalette(pal);
    }
    BB_DATEN->FONT(analyseFont(9));
    BB_DATEN->BACKGROUND(kGitter);
    BB_DATEN->ENABLESELECTOR(true);
    BB_DATEN->ENABLEINACTIVESELECTION(true);

    // Taken last, once the grid has its place from the form; until m_pageDesign is set,
    // resizeEvent leaves the grid alone.
    const ui::DialogUnits du = ui::formUnits(this);
    m_pageDesign = du.toPixels(formSpec().place.size());
    m_gridDesign = BB_DATEN->geometry();
}

// The returned names differ in case from the control names: "RB_EinAusgaben", not
// "RB_EINAUSGABEN". Empty when no button of the group is checked. The two methods below work the
// same way.
QString TAB_ANALYSE_FRM::RBG_EA_VALUE() const
{
    if (RB_EINAUSGABEN->isChecked())
        return QStringLiteral("RB_EinAusgaben");
    if (RB_AUSGABEN->isChecked())
        return QStringLiteral("RB_Ausgaben");
    return RB_EINNAHMEN->isChecked() ? QStringLiteral("RB_Einnahmen") : QString();
}

QString TAB_ANALYSE_FRM::RBG_HGUG_VALUE() const
{
    if (RB_HG->isChecked())
        return QStringLiteral("RB_HG");
    return RB_UG->isChecked() ? QStringLiteral("RB_UG") : QString();
}

QString TAB_ANALYSE_FRM::RBG_ANZEIGE_VALUE() const
{
    if (RB_TABELLE->isChecked())
        return QStringLiteral("RB_Tabelle");
    return RB_GRAPHIK->isChecked() ? QStringLiteral("RB_Graphik") : QString();
}

void TAB_ANALYSE_FRM::resizeEvent(QResizeEvent* e)
{
    STD_GRAPHIKWIN::resizeEvent(e);
    if (m_pageDesign.isEmpty())
        return;
    // The grid keeps its margins to the page's edges, as the tab control does
    // in its window.
    const int right = m_pageDesign.width() - m_gridDesign.right();
    const int bottom = m_pageDesign.height() - m_gridDesign.bottom();
    // A page smaller than the margins gives a grid of size 0, not a negative one.
    BB_DATEN->setGeometry(m_gridDesign.x(), m_gridDesign.y(), std::max(width() - m_gridDesign.x() - right, 0),
                          std::max(height() - m_gridDesign.y() - bottom, 0));
}

// ---------------------------------------------------------------- page

TAB_ANALYSE::TAB_ANALYSE(TABDW_STANDARD* oOwner, const QString& pageClass) : TAB_ANALYSE_FRM(oOwner)
{
    setObjectName(pageClass);
    // Reaches just the boxes that exist now; one created later needs its own connection. The
    // method is virtual and called when the user chooses, so the derived page's version runs.
    // Setting the index in code does not emit activated.
    for (QComboBox* box : findChildren<QComboBox*>())
        connect(box, &QComboBox::activated, this, [this, box] { LISTBOXSELECT(box); });
    // Push buttons are left out, so PB_EXPORT does not reach BUTTONCLICK by this connection.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            connect(b, &QAbstractButton::clicked, this, [this, b] { BUTTONCLICK(b); });

    if (glFontBrowser)
        BB_DATEN->FONT(analyseFont(gnFontKonstant));
    NFONTGROESSE = 8;
    // setChecked emits no clicked, so the matching view is switched by hand.
    RB_TABELLE->setChecked(true);
    showTable(true);
    RB_HG->setChecked(true);
    if (pageClass == QLatin1String("TAB_ANALYSESACHKONTO"))
        RB_EINAUSGABEN->setChecked(true);
    FILLCBBISJAHR(NJA(), NJE());
    FILLCBABJAHR(NJA(), NJE());
    if (glFontAnpass)
        TAB_ANALYSE::ZOOMFONT();
    // The starting point for refreshIfChanged: later changes count from here.
    m_tablesSeen = tablesState();
}

// Null when the owner is another kind of window; NJA and NJE then fall back to the current year
// and NME to 0.
TABDW_ANALYSE* TAB_ANALYSE::analyse() const
{
    return qobject_cast<TABDW_ANALYSE*>(owner());
}

void TAB_ANALYSE::refreshIfChanged()
{
    QList<quint64> now = tablesState();
    if (now == m_tablesSeen)
        return;
    // Stored before recompute: a change made while that runs differs from this state and leads to
    // another refresh at the next call.
    m_tablesSeen = std::move(now);
    recompute();
}

int TAB_ANALYSE::NJA() const
{
    return analyse() ? analyse()->NJA : rt::Today().year();
}

int TAB_ANALYSE::NJE() const
{
    return analyse() ? analyse()->NJE : rt::Today().year();
}

int TAB_ANALYSE::NME() const
{
    return analyse() ? analyse()->NME : 0;
}

QString TAB_ANALYSE::period() const
{
    return CB_ZEITRAUM->currentIndex() < 0 ? QString() : CB_ZEITRAUM->currentData().toString();
}

// 0 for no selection and also for the rolling item, as "2023/24" is no integer.
int TAB_ANALYSE::selectedYear(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentText().trimmed().toInt();
}

// A year missing from the box leaves the selection as it was.
void TAB_ANALYSE::selectYear(QComboBox* box, int year)
{
    const int i = box->findText(yearText(year));
    if (i >= 0)
        box->setCurrentIndex(i);
}

TAB_ANALYSE& TAB_ANALYSE::FILLCBJAHR(int nVon, int nBis, bool lRollend)
{
    CB_JAHR->clear();
    for (int y = nVon; y <= nBis; ++y)
        CB_JAHR->addItem(yearText(y), yearText(y));
    // With 2024 as the current and last year and NME 9, the item is "2023/24". With NME 12 the
    // rolling year would equal the calendar year, so none is added.
    if (lRollend && nBis == rt::Today().year() && NME() < 12) {
        const QString rolling = yearText(nBis - 1) + QLatin1Char('/') + yearText(nBis).right(2);
        // The list is sorted: the rolling item stands between the last two years.
        addSortedItem(CB_JAHR, rolling, rolling);
    }
    // The last year is selected, not the rolling item.
    selectYear(CB_JAHR, nBis);
    return *this;
}

// Appends without clearing, so a second call would double the years. The preselected range covers
// at most 20 years: up to 2024 it starts at 2005, or at nVon if that is later.
void TAB_ANALYSE::FILLCBABJAHR(int nVon, int nBis)
{
    for (int y = nVon; y <= nBis; ++y)
        CB_ABJAHR->addItem(yearText(y), yearText(y));
    selectYear(CB_ABJAHR, std::max(nVon, nBis - 19));
}

void TAB_ANALYSE::FILLCBBISJAHR(int nVon, int nBis)
{
    for (int y = nVon; y <= nBis; ++y)
        CB_BISJAHR->addItem(yearText(y), yearText(y));
    // Relies on the box having been empty before: for 2020 to 2024, index 4 is the last year.
    if (nBis >= nVon)
        CB_BISJAHR->setCurrentIndex(nBis - nVon);
}

// Follows a change of the start year. Start 2022 with end 2020 moves the end to 2023, or to the
// start year itself if that is already NJE. Start 2000 with end 2024 cuts the end to 2019, 20
// years in all. M2 and J2, whose boxes are labelled Jahr1 and Jahr2, have no such limit.
void TAB_ANALYSE::SETCB_BISJAHR()
{
    const int ab = selectedYear(CB_ABJAHR);
    const int bis = selectedYear(CB_BISJAHR);
    const QString p = period();
    if (ab > bis)
        selectYear(CB_BISJAHR, ab < NJE() ? ab + 1 : ab);
    else if (bis - ab > 19 && p != QLatin1String("M2") && p != QLatin1String("J2"))
        selectYear(CB_BISJAHR, ab + 19);
}

// The mirror case after a change of the end year, except that equal years are pulled apart too:
// end 2020 with start 2020 gives start 2019, unless 2020 is NJA, where both stay equal. End 2024
// with start 2000 moves the start to 2005.
void TAB_ANALYSE::SETCB_ABJAHR()
{
    const int ab = selectedYear(CB_ABJAHR);
    const int bis = selectedYear(CB_BISJAHR);
    const QString p = period();
    if (bis <= ab)
        selectYear(CB_ABJAHR, bis == NJA() ? bis : bis - 1);
    else if (bis - ab > 19 && p != QLatin1String("M2") && p != QLatin1String("J2"))
        selectYear(CB_ABJAHR, bis - 19);
}

// Switches between the single year box and the pair. The captions depend on period(), so the
// period has to be selected before this call.
void TAB_ANALYSE::SETJAHRESWERTE(bool lAbBis)
{
    DP_DATUM->hide();
    FT_JAHR->setVisible(!lAbBis);
    CB_JAHR->setVisible(!lAbBis);
    for (QWidget* w : std::initializer_list<QWidget*>{FT_ABJAHR, CB_ABJAHR, FT_BISJAHR, CB_BISJAHR})
        w->setVisible(lAbBis);
    if (!lAbBis)
        return;
    const QString p = period();
    const bool zwei = p == QLatin1String("M2") || p == QLatin1String("J2");
    FT_ABJAHR->setText(zwei ? QStringLiteral("Jahr1") : QStringLiteral("ab Jahr"));
    FT_BISJAHR->setText(zwei ? QStringLiteral("Jahr2") : QStringLiteral("bis Jahr"));
}

void TAB_ANALYSE::showTable(bool table)
{
    BB_DATEN->setVisible(table);
    setChartShown(!table);
}

// setChecked alone would leave the chart on screen, as it emits no clicked. The chart button stays
// disabled until other code enables it.
void TAB_ANALYSE::SETTABELLE()
{
    if (RB_GRAPHIK->isChecked()) {
        RB_TABELLE->setChecked(true);
        showTable(true);
    }
    RB_GRAPHIK->setEnabled(false);
}

void TAB_ANALYSE::ZOOMFONT()
{
    TABDW_STANDARD* window = owner();
    const double alt = NFONTGROESSE;
    if (!window || window->NEFONT <= 0 || window->NEFONT == alt)
        return;
    NFONTGROESSE = window->NEFONT;
    appliedFontSize(NFONTGROESSE);
    const QFont font = analyseFont(NFONTGROESSE);
    // With glFontBrowser the grid keeps the font the constructor gave it. Otherwise it needs the
    // old size too, which is why `alt` is read before NFONTGROESSE is overwritten.
    if (!glFontBrowser)
        BB_DATEN->ZOOMFONT(font, NFONTGROESSE, alt);
    // The list is written out, so a new control of the form has to be added here to take part in
    // the zoom.
    for (QWidget* w : std::initializer_list<QWidget*>{
             RB_AUSGABEN, RB_EINNAHMEN, RB_EINAUSGABEN, RB_HG, RB_UG, RB_TABELLE, RB_GRAPHIK, CHB_NACHKOMMA,
             DP_DATUM, CB_LISTENART, CB_KONTOHG, CB_KONTOUG, CB_ZEITRAUM, CB_JAHR, CB_ABJAHR, CB_BISJAHR,
             PB_ABGLEICH, PB_EXPORT, FT_LISTENART, FT_KONTOHG, FT_KONTOUG, FT_ZEITRAUM, FT_JAHR, FT_ABJAHR,
             FT_BISJAHR, FT_HINWEIS})
        w->setFont(font);
    OFONT = font;
    update();
}

analysis::Buchungsspanne TAB_ANALYSE::spanne() const
{
    return {NJA(), NJE(), NME()};
}

// Sets the columns only; the grid changes with the next SHOWADATEN. The same holds for the four
// methods after this one.
TAB_ANALYSE& TAB_ANALYSE::FILLCOLUMNMONAT(const QString& cCaption, bool lSumme)
{
    // The rolling year ends with the month of the last booking.
    const bool rolling = CB_JAHR->currentText().contains(QLatin1Char('/'));
    ASPALTEN = analysis::FILLCOLUMNMONAT(CHB_NACHKOMMA->isChecked(),
                                         rolling ? analysis::rollingFirstMonth(spanne()) : 1, cCaption, lSumme);
    return *this;
}

TAB_ANALYSE& TAB_ANALYSE::FILLCOLUMNJAHR(int nAb, int nBis, const QString& cCaption, bool lSumme)
{
    ASPALTEN = analysis::FILLCOLUMNJAHR(nAb, nBis, CHB_NACHKOMMA->isChecked(), cCaption, lSumme);
    return *this;
}

TAB_ANALYSE& TAB_ANALYSE::FILLCOLUMNJEJAHR(const QString& cCaption)
{
    ASPALTEN = analysis::FILLCOLUMNJEJAHR(CHB_NACHKOMMA->isChecked(), cCaption);
    return *this;
}

TAB_ANALYSE& TAB_ANALYSE::FILLCOLUMNMONAT2J(const QString& cCaption, bool lSumme)
{
    ASPALTEN = analysis::FILLCOLUMNMONAT2J(CHB_NACHKOMMA->isChecked(), cCaption, lSumme);
    return *this;
}

TAB_ANALYSE& TAB_ANALYSE::FILLCOLUMNJAHR2J(int nJahr1, int nJahr2, const QString& cCaption, bool lSumme)
{
    ASPALTEN = analysis::FILLCOLUMNJAHR2J(nJahr1, nJahr2, CHB_NACHKOMMA->isChecked(), cCaption, lSumme);
    return *this;
}

void TAB_ANALYSE::SHOWADATEN()
{
    // The old server must outlive USE, which moves the grid to the new one. The QPointer turns
    // null if the old server has been deleted elsewhere.
    QPointer<BARRAYSERVER> old = m_rows;
    m_rows = new BARRAYSERVER(analysis::barrayColumns(ASPALTEN), analysis::rowValues(ADATEN, ASPALTEN), this);
    BB_DATEN->USE(m_rows.data());
    for (int i = 0; i < ASPALTEN.size(); ++i)
        if (BDATACOLUMN* c = BB_DATEN->GETCOLUMN(i + 1))
            c->ALIGNMENT(ASPALTEN.at(i).align == analysis::Ausrichtung::Rechts ? BALIGN_RIGHT : BALIGN_LEFT);
    BB_DATEN->RECALCULATE();
    if (old)
        old->deleteLater(); // not now: the grid may still be painting from it
}

void TAB_ANALYSE::showTabelle(const analysis::Tabelle& tabelle)
{
    ASPALTEN = tabelle.spalten;
    ADATEN = tabelle.daten;
    AKONTEN = tabelle.konten;
    SHOWADATEN();
    // The ranges count from 1 and include both ends: {2, 15} means columns 2 to 15. They come
    // after SHOWADATEN, which sets the alignment from ASPALTEN and would override them. The lower
    // bounds keep a negative number from wrapping in the cast to unsigned.
    for (const auto& [first, last] : tabelle.rechts)
        BB_DATEN->SETCOLUMNALIGNRIGHT(unsigned(std::max(first, 1)), unsigned(std::max(last, 0)));
}

// Adds the condition to each column, so a matching row is tinted across its width although just
// its first column is tested. The lambda holds its own copies because it outlives this call.
void TAB_ANALYSE::colorRows(bool (*matches)(const QString&), const QColor& background)
{
    BARRAYSERVER* server = BB_DATEN->ARRAYSERVER();
    if (server && server->FCOUNT() > 0) {
        const QString first = server->columns().first().name;
        for (BDATACOLUMN* c : BB_DATEN->COLUMNLIST())
            c->ADDCOLORCONDITION(
                [first, matches](const BROWSERROW& row) { return matches(row.FIELDGET(first).toString()); },
                QColor(), background);
    }
    BB_DATEN->REDRAW();
}

QColor TAB_ANALYSE::rowShade(int nColour)
{
    // A light tint of the standard colour: black text stays readable on it.
    const QColor c = chart::standardColour(nColour);
    // Moves a channel 13/20 of the way to 255: 0 becomes 165, 128 becomes 210, 255 stays.
    const auto tint = [](int v) { return v + (255 - v) * 13 / 20; };
    return QColor(tint(c.red()), tint(c.green()), tint(c.blue()));
}

void TAB_ANALYSE::COLORSUMMENZEILE()
{
    colorRows(analysis::isSummenzeile, rowShade(1));
}

void TAB_ANALYSE::COLORDIFFERENZZEILE()
{
    colorRows(analysis::isDifferenzzeile, rowShade(2));
}

// A handler registered under the name takes precedence over the shell's own runOperation. Without
// an owner or a shell the call has no effect.
void TAB_ANALYSE::runShellOperation(const QString& operation, const QVariantList& args)
{
    ShellHost* shell = owner() ? owner()->shell() : nullptr;
    if (!shell)
        return;
    if (const ShellHost::Handler* h = ShellHost::registeredOperation(operation))
        (*h)(*shell, args);
    else
        shell->runOperation(operation, args);
}

void TAB_ANALYSE::mousePressEvent(QMouseEvent* e)
{
    STD_GRAPHIKWIN::mousePressEvent(e);
    SHOWREFERENCE(toChartPoint(e->position()));
}

void TAB_ANALYSE::MOUSEBUTTONDOWN(QMouseEvent* oEvent)
{
    mousePressEvent(oEvent);
}

// Shows the value of the chart box under the point after a delay. NWERTNR is the box shown and
// m_pending the one waited for, both counted from 1; m_waits numbers the waits, so raising it
// voids a running one.
void TAB_ANALYSE::SHOWREFERENCE(QPointF oPoint)
{
    const int n = int(ABOXEN.size());
    // The box under the point, counting boxes beyond the data rows too.
    const int i = chart::rowAt(ABOXEN, n, oPoint);
    // Outside all boxes the hint disappears at once. n + 1 is no box number, so it marks that none
    // is shown, and the next box counts as new.
    if (i == 0) {
        ++m_waits;
        m_pending = 0;
        if (NWERTNR != n + 1) {
            NWERTNR = n + 1;
            FT_HINWEIS->setText(QString());
        }
        return;
    }
    // A box beyond the data rows has no value to show; the hint and a running wait stay as they
    // are.
    if (i > AWERTE.size())
        return;
    if (i == NWERTNR) {
        // Back in the column shown: a wait for another one is void.
        ++m_waits;
        m_pending = 0;
        return;
    }
    // A second press in the box already waited for does not restart the delay.
    if (i == m_pending)
        return;
    m_pending = i;
    // If box 2 takes wait 5 and box 3 soon after takes wait 6, the first timer finds m_waits at 6
    // and gives up, so the later box alone is shown.
    const int wait = ++m_waits;
    rt::Clock::instance().singleShot(kWarteMs, this, [this, wait, i] {
        if (wait != m_waits)
            return;
        m_pending = 0;
        // AWERTE may have been refilled with fewer rows during the wait.
        if (i > AWERTE.size())
            return;
        NWERTNR = i;
        const ChartRow& row = AWERTE.at(i - 1);
        FT_HINWEIS->setText(QStringLiteral("der Wert vom : ") + row.label + QStringLiteral(" beträgt : ")
                            + rt::formatNumber(row.value, 2, false).trimmed());
    });
}

// Asks for a file, then checks the extension, the program's own tables and an existing file, in
// that order, before writing; a refusal at any step ends the export.
void TAB_ANALYSE::DBF_EXPORT(const QString& cName)
{
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    const QString file = dialogs.saveFileName(this, QString(), gcExportPfad + cName + QStringLiteral(".dbf"),
                                              QStringLiteral("DBF-Datenbank (*.DBF)"));
    if (file.isEmpty())
        return;
    const QString crlf = QStringLiteral("\r\n");
    const QString title = QStringLiteral("Export");
    // Upper case lets ".dbf" and ".DBF" pass alike; a name without an extension ends in the
    // failure message below.
    const QString ext = file.right(4).toUpper();
    const QString failed = QStringLiteral("Die Datei ") + file + crlf + QStringLiteral("konnte nicht erstellt werden!");
    if (ext == QLatin1String(".TXT")) {
        dialogs.warning(this, QStringLiteral("Die Datei ") + file + crlf + QStringLiteral("kann noch nicht erstellt werden!"),
                        title);
        return;
    }
    if (ext != QLatin1String(".DBF")) {
        dialogs.warning(this, failed, title);
        return;
    }
    // Replacing one of the books' own tables would destroy them.
    if (data::isProgramTable(file)) {
        dialogs.warning(this, data::programTableText(file), title);
        return;
    }
    if (os::fileExists(file)
        && !dialogs.question(this,
                             QStringLiteral("Die Datei ") + file + crlf + QStringLiteral("existiert bereits!") + crlf
                                 + QStringLiteral("Soll diese Datei neu erstellt werden?"),
                             gcAchtung))
        return;
    // Exports what the grid holds at this moment, hence typed values where a page has put them in
    // place of the texts. Without a server both lists are empty.
    BARRAYSERVER* server = BB_DATEN->ARRAYSERVER();
    const QList<BARRAYCOLUMN> columns = server ? server->columns() : QList<BARRAYCOLUMN>{};
    const QList<QVariantList> rows = server ? server->rows() : QList<QVariantList>{};
    QString error;
    if (!writeGridExport(os::resolve(file), columns, rows, &error)) {
        dialogs.warning(this, error.isEmpty() ? failed : failed + crlf + error, title);
        return;
    }
    dialogs.info(this, QStringLiteral("Die Datei ") + crlf + file + crlf + QStringLiteral("wurde erstellt!"), title);
}
