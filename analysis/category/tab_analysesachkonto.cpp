/*
 * Keeps the controls, the tables in m_t and the shown grid or chart of the page in step. A click
 * or a combo change first brings the dependent controls in line, then runs a computation if the
 * years or the period need one, and ends in FILL_BBDATEN(), which fills the grid and goes on to
 * FILL_GRAPHIK(). The computations take their input from the controls through choices(), so years
 * and period have to be selected before BERECHNUNGMONAT() or BERECHNUNGJAHR() runs. CZEITRAUM
 * holds the period code while its combo is emptied and refilled, and the cJahr, cAbJahr and
 * cBisJahr members hold the years of the range views.
 */
#include "analysis/category/tab_analysesachkonto.h"

#include "analysis/category/categorygrids.h"
#include "analysis/category/categoryplan.h"
#include "analysis/tabdw_analyse.h"

#include "core/fillers.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/hinweisbox.h"
#include "framework/shellhost.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "platform/os/paths.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "reports/chartreport.h"
#include "reports/rptbarray.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace analysis;
using namespace analysis::category;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Shown text first, code second; the code becomes the item data that listenart() reads back. The
// constructor selects index 0, so the first entry is the page's initial choice.
const QList<QPair<QString, QString>>& listTypes()
{
    static const QList<QPair<QString, QString>> types{
        {QStringLiteral("Istwerte"), QStringLiteral("I")},
        {QStringLiteral("Planwerte"), QStringLiteral("P")},
        {QStringLiteral("Vergleich Ist-Plan"), QStringLiteral("V")},
    };
    return types;
}

// FILLZEITRAUM() appends these after any single months. The months have the codes "MB1" to "MB12",
// so a test for the prefix "MB" covers them and the year sums, while a comparison with "MB" means
// the year sums alone.
const QList<QPair<QString, QString>>& periods()
{
    static const QList<QPair<QString, QString>> items{
        {QStringLiteral("Monate eines Jahres"), QStringLiteral("MC")},
        {QStringLiteral("Monate zwei Jahre"), QStringLiteral("M2")},
        {QStringLiteral("Monate alle Jahre"), QStringLiteral("MJ")},
        {QStringLiteral("Summen eines Jahres"), QStringLiteral("MB")},
        {QStringLiteral("Summen zwei Jahre"), QStringLiteral("J2")},
        {QStringLiteral("Summen alle Jahre"), QStringLiteral("JC")},
    };
    return items;
}

bool oneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

// A box without a selection gives an empty text, which toInt() turns into 0 for the callers that
// need a year.
QString trimmedText(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentText().trimmed();
}

} // namespace

// The order matters: the combos are filled before BERECHNUNGMONAT() reads them through choices(),
// and CZEITRAUM is set before FILLZEITRAUM(), which selects that code once the list is built.
TAB_ANALYSESACHKONTO::TAB_ANALYSESACHKONTO(TABDW_STANDARD* oOwner)
    : TAB_ANALYSE(oOwner, QStringLiteral("TAB_ANALYSESACHKONTO"))
{
    setMethod(QStringLiteral("PB_EXPORT"), [this] { PB_EXPORT(); });
    RB_EINAUSGABEN->show();
    for (const auto& [text, code] : listTypes())
        CB_LISTENART->addItem(text, code);
    CB_LISTENART->setCurrentIndex(0);
    CB_KONTOHG->clear();
    CB_KONTOHG->addItem(QStringLiteral("alle"), QString());
    CB_KONTOHG->setCurrentIndex(0);
    FILLCBJAHR(NJA(), NJE(), true);
    // Taken from the filled combo, so that LISTBOXSELECT() ignores a first selection of the year
    // already shown.
    m_jahr = trimmedText(CB_JAHR);
    CZEITRAUM = QStringLiteral("MC");
    FILLZEITRAUM();
    BERECHNUNGMONAT();
    FILL_BBDATEN();

    cAbJahrJC = trimmedText(CB_ABJAHR);
    cBisJahrJC = trimmedText(CB_BISJAHR);
    const int ab = cAbJahrJC.toInt();
    const int n = cBisJahrJC.toInt();
    cJahr2 = QString::number(n);
    // The two-year views start with the last two years: for a last year of 2024 that is 2023 and
    // 2024. If the data begins in 2024 there is no earlier year, and both ends are 2024.
    cJahr1 = QString::number(NJA() < n ? n - 1 : n);
    cBisJahrMJ = cBisJahrJC;
    // A difference below 6 keeps the whole range, so 2019 to 2024 stays as it is. For 2018 to 2024
    // the difference is 6, and the range starts at 2024 - 4 = 2020.
    cAbJahrMJ = n - ab < 6 ? cAbJahrJC : QString::number(n - 4);
}

// ---------------------------------------------------------------- choices

QString TAB_ANALYSESACHKONTO::listenart() const
{
    // Empty without a selection, which matches none of the list codes compared on this page.
    return CB_LISTENART->currentIndex() < 0 ? QString() : CB_LISTENART->currentData().toString();
}

QString TAB_ANALYSESACHKONTO::zeitraum() const
{
    return CB_ZEITRAUM->currentIndex() < 0 ? QString() : CB_ZEITRAUM->currentData().toString();
}

// With neither of the two kinds checked the letter is empty, which stands for both kinds together.
QString TAB_ANALYSESACHKONTO::kindLetter() const
{
    if (RB_AUSGABEN->isChecked())
        return QStringLiteral("A");
    if (RB_EINNAHMEN->isChecked())
        return QStringLiteral("E");
    return QString();
}

// Reads the controls afresh at every call and keeps nothing. A handler that wants other years
// computed must therefore select them in the boxes first.
CategoryChoices TAB_ANALYSESACHKONTO::choices() const
{
    CategoryChoices c;
    c.zeitraum = zeitraum();
    c.jahr = trimmedText(CB_JAHR);
    c.abJahr = trimmedText(CB_ABJAHR).toInt();
    c.bisJahr = trimmedText(CB_BISJAHR).toInt();
    c.NJE = NJE();
    c.NME = NME();
    return c;
}

GridChoices TAB_ANALYSESACHKONTO::gridChoices() const
{
    GridChoices g;
    g.period = choices();
    g.listenart = listenart();
    g.kind = kindLetter();
    g.nurHG = RB_HG->isChecked();
    g.hg = comboValue(CB_KONTOHG).trimmed();
    g.nachkomma = CHB_NACHKOMMA->isChecked();
    return g;
}

ChartChoices TAB_ANALYSESACHKONTO::chartChoices() const
{
    ChartChoices c;
    c.view = gridChoices();
    c.hgText = trimmedText(CB_KONTOHG);
    c.jahrItems = CB_JAHR->count();
    c.NJA = NJA();
    return c;
}

// ---------------------------------------------------------------- controls

void TAB_ANALYSESACHKONTO::SHOW()
{
    setPageCaption(QStringLiteral("Analyse Sachkonten"));
    show();
    refreshIfChanged();
}

void TAB_ANALYSESACHKONTO::recompute()
{
    // The tables not shown now are computed when next chosen.
    m_t.aErgebnisJahr.clear();
    // No selected year equals the emptied text, so monthTablesCurrent() fails and the next choice
    // of "MB" or a single month computes again. The cleared yearly table has the same effect for
    // "JC", where LISTBOXSELECT() tests it for being empty.
    m_monatJahr.clear();
    if (zeitraum() == QLatin1String("JC"))
        BERECHNUNGJAHR();
    else
        BERECHNUNGMONAT();
    FILL_BBDATEN();
}

// A code that the box does not hold leaves the selection as it is.
void TAB_ANALYSESACHKONTO::selectCode(QComboBox* box, const QString& code)
{
    const int i = box->findData(code);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// Rebuilds the period list for the current mode. Single months are offered only for the chart of
// one kind, and there only if the combo stood on "MC", on a month or on nothing; any other
// two-letter code keeps the list to the fixed periods. CZEITRAUM, not the combo, decides what is
// selected afterwards.
void TAB_ANALYSESACHKONTO::FILLZEITRAUM()
{
    // Read before the box is cleared, since clearing loses the selection.
    const QString remembered = zeitraum().isEmpty() ? QStringLiteral("MC") : zeitraum();
    CB_ZEITRAUM->setEnabled(true);
    CB_ZEITRAUM->clear();
    if (RB_TABELLE->isChecked() || RB_EINAUSGABEN->isChecked()
        || (remembered.size() == 2 && remembered != QLatin1String("MC"))) {
        // A code longer than two characters is a single month such as "MB3". It is missing from
        // the list built here, so the choice falls back to the months of the whole year.
        if (CZEITRAUM.size() > 2)
            CZEITRAUM = QStringLiteral("MC");
    } else {
        const QString jahr = trimmedText(CB_JAHR);
        // A year item with a slash spans two calendar years, so the month name alone would be
        // ambiguous. With NJE() 2024 and NME() 5, month 5 is labelled 2024 and month 6 is labelled
        // 2023.
        const bool rolling = jahr.contains(QLatin1Char('/'));
        for (int m = 1; m <= 12; ++m) {
            QString text = rt::monthName(m);
            if (rolling)
                text += QLatin1Char(' ') + QString::number(m <= NME() ? NJE() : NJE() - 1);
            CB_ZEITRAUM->addItem(text, QStringLiteral("MB") + QString::number(m));
        }
    }
    for (const auto& [text, code] : periods())
        CB_ZEITRAUM->addItem(text, code);
    selectCode(CB_ZEITRAUM, CZEITRAUM);
}

// Fills the main group combo for the checked kind. Both kinds together, and the table by main
// groups, allow no single group and get just "alle".
void TAB_ANALYSESACHKONTO::FILLHGDB()
{
    QString kind = QStringLiteral("E");
    if (RB_AUSGABEN->isChecked())
        kind = QStringLiteral("A");
    else if (RB_EINAUSGABEN->isChecked())
        kind.clear();
    if (kind.isEmpty() || (RB_HG->isChecked() && RB_TABELLE->isChecked())) {
        CB_KONTOHG->clear();
        CB_KONTOHG->addItem(QStringLiteral("alle"), QString());
        CB_KONTOHG->setCurrentIndex(0);
        return;
    }
    // Read before FILL_HGRUPPE() refills the box. The chosen group survives only with RB_UG
    // checked; otherwise, or if the new kind lacks that group, the first item is selected.
    const QString remembered = RB_UG->isChecked() ? comboValue(CB_KONTOHG).trimmed() : QString();
    FILL_HGRUPPE(CB_KONTOHG, kind, true);
    const int i = remembered.isEmpty() ? -1 : CB_KONTOHG->findData(remembered);
    CB_KONTOHG->setCurrentIndex(i >= 0 ? i : 0);
}

// The choice between main groups and subgroups applies to the table, so its two buttons are hidden
// with the chart.
void TAB_ANALYSESACHKONTO::SETANZEIGE()
{
    const bool table = RB_TABELLE->isChecked();
    showTable(table);
    RB_HG->setVisible(table);
    RB_UG->setVisible(table);
}

// "MJ" has no chart at all, and "M2" has none for both kinds together. The comparison "V" of both
// kinds has a chart for the year sums "MB" alone: with "MC" or "JC" the table is forced. The
// period is passed in because callers may judge one read before the combo was refilled.
bool TAB_ANALYSESACHKONTO::tableForced(const QString& period) const
{
    const bool both = RB_EINAUSGABEN->isChecked();
    return period == QLatin1String("MJ") || (period == QLatin1String("M2") && both)
           || (listenart() == QLatin1String("V") && both && period != QLatin1String("MB"));
}

void TAB_ANALYSESACHKONTO::applyTableRule(const QString& period)
{
    if (tableForced(period)) {
        // SETANZEIGE() reads RB_TABELLE, so it has to follow the switch to the table.
        SETTABELLE();
        SETANZEIGE();
    } else {
        RB_GRAPHIK->setEnabled(true);
    }
}

// For "M2" the text also names both kinds, because that period loses its chart only in that
// combination. The period name comes from the combo, which must still show the period concerned.
void TAB_ANALYSESACHKONTO::chartNotice(const QString& period)
{
    QString text = QStringLiteral("Für ");
    if (period == QLatin1String("M2"))
        text += QStringLiteral("die <Ausgaben und Einnahmen> bei") + kCrLf;
    text += QLatin1Char('<') + CB_ZEITRAUM->currentText() + QLatin1Char('>') + kCrLf
            + QStringLiteral("ist keine graphische Analyse möglich.") + kCrLf
            + QStringLiteral("Es wird in den Tabellenmodus umgeschaltet!");
    ui::Dialogs::instance().info(this, text, gcAchtung);
}

// Only tells the user; the caller puts the refused selection back. The first text is the choice
// just made, the second the one it conflicts with.
void TAB_ANALYSESACHKONTO::refusal(const QString& first, const QString& second)
{
    ui::Dialogs::instance().info(this,
                                 QStringLiteral("Die Auswahl <") + first + QLatin1Char('>') + kCrLf
                                     + QStringLiteral("ist bei der Auswahl <") + second
                                     + QStringLiteral("> nicht zulässig!"),
                                 gcAchtung);
}

void TAB_ANALYSESACHKONTO::BUTTONCLICK(QAbstractButton* control)
{
    // Read before FILLZEITRAUM() can replace a month code by "MC". The table rule at the end uses
    // this earlier code, which makes no difference there: tableForced() answers alike for "MB3"
    // and "MC".
    const QString period = zeitraum();
    if (control == RB_AUSGABEN || control == RB_EINNAHMEN) {
        FILLZEITRAUM();
        RB_GRAPHIK->setEnabled(true);
        FILLHGDB();
        FILL_BBDATEN();
    } else if (control == RB_EINAUSGABEN) {
        FILLZEITRAUM();
        if (listenart() == QLatin1String("V"))
            SETTABELLE();
        else
            RB_GRAPHIK->setEnabled(true);
        FILLHGDB();
        if (period == QLatin1String("M2"))
            chartNotice(period);
        FILL_BBDATEN();
    } else if (control == CHB_NACHKOMMA) {
        FILL_BBDATEN();
    } else if (control == RB_GRAPHIK || control == RB_TABELLE) {
        // Switching from the chart of "MB3" to the table turns CZEITRAUM into "MC", and the grid
        // has to be filled for the new period. With "JC" the code stays, the grid is still right,
        // and at most the chart is drawn again.
        const QString before = CZEITRAUM;
        FILLHGDB();
        SETANZEIGE();
        FILLZEITRAUM();
        // A month code gave way to "MC": the grid follows the combo.
        if (CZEITRAUM != before)
            FILL_BBDATEN();
        else
            FILL_GRAPHIK();
    } else if (control == RB_HG || control == RB_UG) {
        // The group combo comes first, since the group selected in it goes into the grid through
        // gridChoices().
        FILLHGDB();
        SETANZEIGE();
        FILL_BBDATEN();
    }
    applyTableRule(period);
}

// A year missing from a box leaves that box unchanged, so the two ends are set independently of
// each other.
void TAB_ANALYSESACHKONTO::selectYears(const QString& ab, const QString& bis)
{
    const int i = CB_ABJAHR->findText(yearText(ab.toInt()));
    if (i >= 0)
        CB_ABJAHR->setCurrentIndex(i);
    const int j = CB_BISJAHR->findText(yearText(bis.toInt()));
    if (j >= 0)
        CB_BISJAHR->setCurrentIndex(j);
}

// Compares item texts, so a year item with a slash and a plain year count as different even where
// their months overlap.
bool TAB_ANALYSESACHKONTO::monthTablesCurrent() const
{
    return m_monatJahr == trimmedText(CB_JAHR);
}

void TAB_ANALYSESACHKONTO::LISTBOXSELECT(QComboBox* control)
{
    QString period = zeitraum();
    const QString list = listenart();
    if (control == CB_LISTENART) {
        // The comparison exists for one year and for the yearly sums, not for "M2", "MJ" or "J2".
        // The combo just changed is the one that gives way: here the list returns to "I", and in
        // the period branch below the period returns to "MC".
        if (list == QLatin1String("V") && oneOf(period, {"M2", "MJ", "J2"})) {
            refusal(CB_LISTENART->currentText(), CB_ZEITRAUM->currentText());
            selectCode(CB_LISTENART, QStringLiteral("I"));
        } else if (list == QLatin1String("V") && RB_EINAUSGABEN->isChecked() && period != QLatin1String("MB")) {
            SETTABELLE();
            SETANZEIGE();
            FILLZEITRAUM();
        } else {
            RB_GRAPHIK->setEnabled(true);
        }
        FILL_BBDATEN();
    } else if (control == CB_KONTOHG) {
        FILL_BBDATEN();
    } else if (control == CB_JAHR) {
        const QString jahr = trimmedText(CB_JAHR);
        // Choosing the same year again would repeat the whole computation for the same tables.
        if (jahr == m_jahr)
            return;
        m_jahr = jahr;
        // The month items of the chart carry calendar years when the year item has a slash, so
        // their texts depend on the new year.
        if (RB_GRAPHIK->isChecked())
            FILLZEITRAUM();
        BERECHNUNGMONAT();
        FILL_BBDATEN();
    } else if (control == CB_ABJAHR || control == CB_BISJAHR) {
        if (control == CB_ABJAHR)
            SETCB_BISJAHR();
        else
            SETCB_ABJAHR();
        // Read after the opposite box was adjusted, so that the memories hold the pair now shown.
        const QString ab = trimmedText(CB_ABJAHR);
        const QString bis = trimmedText(CB_BISJAHR);
        // A pair chosen in a two-year view also becomes the pair of "MJ", but a pair chosen under
        // "MJ" leaves cJahr1 and cJahr2 alone. The years of "JC" are kept apart from both.
        if (oneOf(period, {"M2", "J2"})) {
            cJahr1 = ab;
            cJahr2 = bis;
        }
        if (oneOf(period, {"M2", "MJ", "J2"})) {
            cAbJahrMJ = ab;
            cBisJahrMJ = bis;
            BERECHNUNGMONAT();
        } else {
            cAbJahrJC = ab;
            cBisJahrJC = bis;
            BERECHNUNGJAHR();
        }
        FILL_BBDATEN();
    } else if (control == CB_ZEITRAUM) {
        if (list == QLatin1String("V") && oneOf(period, {"M2", "MJ", "J2"})) {
            refusal(CB_ZEITRAUM->currentText(), CB_LISTENART->currentText());
            // The local code changes along with the combo, because the rest of this branch works
            // with it.
            period = QStringLiteral("MC");
            selectCode(CB_ZEITRAUM, period);
        }
        // Must precede FILLZEITRAUM(), which selects this code again after rebuilding the list.
        CZEITRAUM = period;
        if (RB_GRAPHIK->isChecked())
            FILLZEITRAUM();
        if (tableForced(period)) {
            // Asked while the chart is still selected, so a user already in the table sees no
            // message.
            if (RB_GRAPHIK->isChecked() && oneOf(period, {"MJ", "M2"}))
                chartNotice(period);
            SETTABELLE();
            SETANZEIGE();
        } else {
            RB_GRAPHIK->setEnabled(true);
        }
        if (period == QLatin1String("MC")) {
            SETJAHRESWERTE(false);
            BERECHNUNGMONAT();
        } else if (oneOf(period, {"M2", "J2"})) {
            // The remembered years go into the boxes before the computation, which reads them from
            // there.
            selectYears(cJahr1, cJahr2);
            SETJAHRESWERTE(true);
            BERECHNUNGMONAT();
        } else if (period == QLatin1String("MJ")) {
            selectYears(cAbJahrMJ, cBisJahrMJ);
            // The two-year views leave any span: held to the years the
            // months of all years can show, as a change of the from-year is.
            SETCB_BISJAHR();
            cAbJahrMJ = trimmedText(CB_ABJAHR);
            cBisJahrMJ = trimmedText(CB_BISJAHR);
            SETJAHRESWERTE(true);
            BERECHNUNGMONAT();
        } else if (period == QLatin1String("JC")) {
            selectYears(cAbJahrJC, cBisJahrJC);
            SETJAHRESWERTE(true);
            // A change of years under "JC" computes at once and recompute() empties this table, so
            // a filled table still fits the remembered years.
            if (m_t.aErgebnisJahr.isEmpty())
                BERECHNUNGJAHR();
        } else if (period.startsWith(QLatin1String("MB"))) {
            SETJAHRESWERTE(false);
            // For "MB" and the single months the month tables of the year can be reused, and just
            // the budget plan, which takes the period among its choices, is computed anew.
            if (monthTablesCurrent()) {
                m_t.aBudgetPlan = BERECHNUNGBUDGETPLAN(choices());
                ++m_rechnungen.budgetplan;
            } else {
                BERECHNUNGMONAT();
            }
        }
        FILL_BBDATEN();
    }
}

// ---------------------------------------------------------------- computations

void TAB_ANALYSESACHKONTO::BERECHNUNGMONAT()
{
    // "MJ" fills its own slot tables and leaves the one-year tables and m_monatJahr untouched, so
    // these stay usable on a return to "MB". The other periods compute the one-year tables, and
    // "M2" and "J2" add the two-year ones.
    HINWEISBOX notice(this);
    notice.SHOW();
    notice.TEXTZEILE(QStringLiteral("Berechnung Monatswerte..."));
    const CategoryAccountsHeld accounts;
    const CategoryChoices c = choices();
    if (c.zeitraum == QLatin1String("MJ")) {
        BERECHNUNGMONATISTXJ(c, m_t.aErgebnisXJ);
        BERECHNUNGMONATPLANXJ(c, m_t.aPlanXJ);
    } else {
        m_t.aErgebnis = BERECHNUNGMONATIST(c);
        m_t.aPlan = BERECHNUNGMONATPLAN(c);
        // Built from the two tables just computed, so it has to come after both.
        m_t.aDifferenz = BERECHNUNGMONATDIFF(m_t.aErgebnis, m_t.aPlan);
        m_t.aBudgetPlan = BERECHNUNGBUDGETPLAN(c);
        m_monatJahr = yearItem(c);
        if (oneOf(c.zeitraum, {"M2", "J2"})) {
            m_t.aErgebnis2J = BERECHNUNGMONATIST2J(c);
            m_t.aPlan2J = BERECHNUNGMONATPLAN2J(c);
        }
    }
    notice.ENDHINWEIS();
    ++m_rechnungen.monat;
}

// Works on the yearly tables alone; the month tables and the year they belong to stay valid.
void TAB_ANALYSESACHKONTO::BERECHNUNGJAHR()
{
    const CategoryAccountsHeld accounts;
    const CategoryChoices c = choices();
    m_t.aErgebnisJahr = BERECHNUNGJAHRIST(c, this);
    m_t.aPlanJahr = BERECHNUNGJAHRPLAN(c, this);
    m_t.aDifferenzJahr = BERECHNUNGJAHRDIFF(m_t.aErgebnisJahr, m_t.aPlanJahr);
    ++m_rechnungen.jahr;
}

// ---------------------------------------------------------------- grid and chart

void TAB_ANALYSESACHKONTO::FILL_BBDATEN()
{
    CZAHLPICTURE = zahlPicture(CHB_NACHKOMMA->isChecked());
    const QString period = zeitraum();
    // An empty or unknown code, as from a combo without selection, leaves the grid and the chart
    // as they are.
    if (!oneOf(period, {"MC", "M2", "MJ", "J2", "JC"}) && !period.startsWith(QLatin1String("MB")))
        return;
    showTabelle(fillGrid(m_t, gridChoices()));
    COLORSUMMENZEILE();
    if (listenart() == QLatin1String("V"))
        COLORDIFFERENZZEILE();
    FILL_GRAPHIK();
}

// Stores the rows in AWERTE and AWERTE2 before drawing, and empties or replaces the old ones even
// if type 0 means there is nothing to draw. The chart is returned so that FILEREPORT() prints the
// rows that the page shows.
CategoryChart TAB_ANALYSESACHKONTO::drawChart()
{
    CategoryChart chart = FILL_DATA(m_t, chartChoices());
    AWERTE = chart.aGraphik;
    AWERTE2 = chart.aGraphik2;
    if (chart.type == 0)
        return chart;
    const bool dec = CHB_NACHKOMMA->isChecked();
    if (chart.column)
        DRAWCOLUMN(chart.mode, chart.zwei, dec);
    else
        DRAWBAR(chart.mode, chart.rest, chart.zwei, dec);
    return chart;
}

// Does nothing in table mode, so callers need not ask which mode is on.
STD_GRAPHIKWIN& TAB_ANALYSESACHKONTO::FILL_GRAPHIK()
{
    if (RB_GRAPHIK->isChecked())
        drawChart();
    return *this;
}

// ---------------------------------------------------------------- printing

void TAB_ANALYSESACHKONTO::FILEREPORT(bool lPreview)
{
    const GridChoices g = gridChoices();
    const PrintTexts texts{CB_LISTENART->currentText(), CB_KONTOHG->currentText(), CB_ZEITRAUM->currentText(),
                           CB_JAHR->currentText(),      CB_ABJAHR->currentText(),  CB_BISJAHR->currentText()};
    if (RB_GRAPHIK->isChecked()) {
        const CategoryChart chart = drawChart();
        if (chart.type == 0)
            return;
        const PrintRules rules = printRules(g, texts, &chart);
        RPTGRAPHIK report(this, lPreview, rules.title, rules.subtitle, QStringLiteral("Restliche Konten"), chart.type,
                          rules.landscape, g.nachkomma, chart.aGraphik,
                          rules.secondSeries ? std::optional<QList<double>>(chart.aGraphik2) : std::nullopt);
        report.run();
        return;
    }
    // The table report takes the columns and rows already held for the grid; nothing is computed
    // for printing.
    const PrintRules rules = printRules(g, texts, nullptr);
    RPTBARRAY report(this, lPreview, rptColumns(ASPALTEN), rowValues(ADATEN, ASPALTEN), rules.title,
                     rules.subtitle, rules.landscape, g.nachkomma);
    report.run();
}

// ---------------------------------------------------------------- drill-down and export

void TAB_ANALYSESACHKONTO::CELLDOUBLECLICK(BBROWSER* grid)
{
    Q_UNUSED(grid);
    SELECTBUCHDAT();
}

// From 2022 to 2024 the range is 1 January 2022 to 31 December 2024. Otherwise the period of the
// year item applies, and a month code such as "MB3" does not narrow it.
std::pair<QDate, QDate> TAB_ANALYSESACHKONTO::buchungsZeitraum() const
{
    // The views that show the from/to years search those years, not the
    // year left in the hidden year combo.
    if (oneOf(zeitraum(), {"M2", "MJ", "J2", "JC"}))
        return {QDate(trimmedText(CB_ABJAHR).toInt(), 1, 1), QDate(trimmedText(CB_BISJAHR).toInt(), 12, 31)};
    const Period p = periodOf(trimmedText(CB_JAHR), NJE(), NME());
    return {p.start, p.end};
}

// Plan values have no bookings behind them to search for, so the list "P" ends here without a
// message.
void TAB_ANALYSESACHKONTO::SELECTBUCHDAT()
{
    if (listenart() == QLatin1String("P"))
        return;
    const auto [von, bis] = buchungsZeitraum();
    const BARRAYSERVER* server = BB_DATEN->ARRAYSERVER();
    const int n = server ? int(server->RECNO()) : 0;
    // RECNO() counts from 1 and AKONTEN from 0. An empty grid or a row beyond the keys gives an
    // empty key, which is answered with the warning below.
    const QString key = n >= 1 && n <= AKONTEN.size() ? AKONTEN.at(n - 1) : QString();
    const QString kind = key.left(1);
    if (kind.isEmpty() || kind == QLatin1String("D")) {
        ui::Dialogs::instance().warning(this, QStringLiteral("Es wurde kein Konto ausgewählt!"),
                                        QStringLiteral("Achtung"));
        return;
    }
    ShellHost* host = owner() ? owner()->shell() : nullptr;
    const ShellHost::Handler* preset = ShellHost::registeredOperation(QStringLiteral("SELECTRECHERCHESK"));
    // The key is the kind letter, two characters of main group and two of subgroup: "A0203" gives
    // "A", "02" and "03", while the group key "A02" gives an empty subgroup. Without a shell or a
    // registered operation nothing happens.
    if (host && preset)
        (*preset)(*host, {kind, key.mid(1, 2), key.mid(3, 2), von, bis});
}

// Joins the texts of the current choices, for example "Istwerte Ausgaben alle SK für Monate eines
// Jahres"; both kinds together read "Ein+Ausgaben". The result passes through fileNameSafe()
// because the texts come from the combos.
QString TAB_ANALYSESACHKONTO::exportName() const
{
    QString kind = QStringLiteral("Ein+Aus");
    if (RB_AUSGABEN->isChecked())
        kind = QStringLiteral("Aus");
    else if (RB_EINNAHMEN->isChecked())
        kind = QStringLiteral("Ein");
    return os::fileNameSafe(CB_LISTENART->currentText() + QLatin1Char(' ') + kind + QStringLiteral("gaben ")
                        + CB_KONTOHG->currentText() + QStringLiteral(" SK für ") + CB_ZEITRAUM->currentText());
}

void TAB_ANALYSESACHKONTO::PB_EXPORT()
{
    DBF_EXPORT(exportName());
}
