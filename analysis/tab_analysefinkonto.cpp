/*
 * Drives the analysis page for finance accounts: balances, interest, expenses and income, as a
 * grid or a chart. A change in a control first adapts the dependent controls, then BERECHNUNG or
 * one of its single steps computes a list into a member, and FILL_BBDATEN turns that member into
 * the grid and, in chart view, the chart. The short codes behind the list type and the period
 * choose the branch at every stage, and wahl() reads the whole selection afresh from the controls.
 * So the order matters: controls first, then computing, then filling. Reports, the export and the
 * jump to the bookings work from what these steps left behind.
 */
#include "analysis/tab_analysefinkonto.h"

#include "framework/storefields.h"

#include "analysis/finance/graphik.h"
#include "analysis/finance/zinsen.h"
#include "analysis/tabdw_analyse.h"

#include "core/fillers.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formpage.h"
#include "framework/globals.h"
#include "framework/stdbbrowser.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "reports/chartreport.h"
#include "reports/rptbarray.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Entry standing for all accounts. In the main group box its value is empty, in the account box it
// is the key of the chosen group.
const QString kAlleKonten = QStringLiteral("alle Konten");

QString trimmedRight(const QString& s)
{
    return rt::RTrim(s);
}

} // namespace

// The order of the steps counts: the list types and years must be in their boxes before
// SETLISTENART, which reads both to build the period and account boxes. Only then can wahl()
// deliver a complete selection for the first computation.
TAB_ANALYSEFINKONTO::TAB_ANALYSEFINKONTO(TABDW_STANDARD* oOwner)
    : TAB_ANALYSE(oOwner, QStringLiteral("TAB_ANALYSEFINKONTO"))
{
    // In this class the names PB_ABGLEICH and PB_EXPORT mean the methods and hide the buttons of
    // the form. To reach the button itself, the code has to write TAB_ANALYSE_FRM::PB_ABGLEICH.
    setMethod(QStringLiteral("PB_ABGLEICH"), [this] { PB_ABGLEICH(); });
    setMethod(QStringLiteral("PB_EXPORT"), [this] { PB_EXPORT(); });
    for (QWidget* w : std::initializer_list<QWidget*>{RB_AUSGABEN, RB_EINNAHMEN, RB_HG, RB_UG})
        w->hide();
    CB_KONTOHG->setEnabled(true);
    CB_ZEITRAUM->setEnabled(true);
    FT_KONTOHG->setText(QStringLiteral("Finanzkonten"));
    const QList<QPair<QString, QString>> types{
        {QStringLiteral("Kontostand"), QStringLiteral("KS")},
        {QStringLiteral("Zinsen/Freistellung"), QStringLiteral("ZF")},
        {QStringLiteral("Zinsen je Konto"), QStringLiteral("ZK")},
        {QStringLiteral("Ausgben"), QStringLiteral("AK")},
        {QStringLiteral("Einnahmen"), QStringLiteral("EK")},
    };
    for (const auto& [text, value] : types)
        CB_LISTENART->addItem(text, value);
    CB_LISTENART->setCurrentIndex(0);
    // Pretends that an interest list was shown before. SETLISTENART refills the main group box
    // only when the old or new type begins with Z, so with "KS" as the first type the box would
    // otherwise stay empty.
    m_vorListenart = QStringLiteral("ZK");
    CB_JAHR->clear();
    // The list runs one year past the last booking year, and the second entry from the end selects
    // that last year. With bookings from 2020 to 2023 it holds 2020 to 2024, five entries, and
    // index 3 is 2023.
    for (int y = NJA(); y <= NJE() + 1; ++y)
        CB_JAHR->addItem(yearText(y), yearText(y));
    CB_JAHR->setCurrentIndex(CB_JAHR->count() - 2);
    m_settingDate = true;
    DP_DATUM->setDate(rt::Today());
    m_settingDate = false;
    // A date set while m_settingDate is up starts no computation; other changes recompute the
    // balances at once.
    connect(DP_DATUM, &QDateEdit::dateChanged, this, [this] {
        if (!m_settingDate)
            DATETIMESELECTIONCHANGED();
    });
    SETLISTENART();
    // The page starts with "KS" and "per Datum", so the date balance is the one list needed here.
    BERECHNUNGSALDODATUM();
    FILL_BBDATEN();
}

// Snapshot of the controls, taken anew on each call, so a caller sees changes made just before.
// The year texts are padded to four places and therefore trimmed; a box without a number yields
// year 0.
analysis::finance::FinanzWahl TAB_ANALYSEFINKONTO::wahl() const
{
    analysis::finance::FinanzWahl w;
    w.listenart = listenart();
    w.zeitraum = zeitraum();
    w.gruppe = form::valueOf(CB_KONTOHG);
    w.gruppenText = trimmedRight(CB_KONTOHG->currentText());
    w.konto = form::valueOf(CB_KONTOUG);
    w.datum = DP_DATUM->date();
    w.jahr = CB_JAHR->currentText().trimmed().toInt();
    w.abJahr = CB_ABJAHR->currentText().trimmed().toInt();
    w.bisJahr = CB_BISJAHR->currentText().trimmed().toInt();
    w.nachkomma = CHB_NACHKOMMA->isChecked();
    return w;
}

void TAB_ANALYSEFINKONTO::BERECHNUNGSALDODATUM()
{
    // Each pass through a computation raises the counter. When BERECHNUNG keeps an expense and
    // income list that still fits, the count stays the same.
    ++m_computations;
    m_saldoDatum = analysis::finance::BERECHNUNGSALDODATUM(wahl());
}

// Shows the balances already held in m_saldoDatum without computing them; BERECHNUNGSALDODATUM has
// to run first when the date or the data changed.
void TAB_ANALYSEFINKONTO::FILL_BBDATENSALDODATUM()
{
    showTabelle(analysis::finance::FILL_BBDATENSALDODATUM(m_saldoDatum, wahl()));
}

// Computes without asking aeCurrent; BERECHNUNG makes that check before it calls this.
void TAB_ANALYSEFINKONTO::BERECHNUNGAEMONAT()
{
    ++m_computations;
    m_aeMonat = analysis::finance::BERECHNUNGAEMONAT(wahl(), this);
}

void TAB_ANALYSEFINKONTO::BERECHNUNGAEJAHR()
{
    ++m_computations;
    m_aeJahr = analysis::finance::BERECHNUNGAEJAHR(wahl(), this);
}

// Compares the years alone. Switching between "AK" and "EK" or choosing another account therefore
// keeps the list, and the fill step, which gets the full selection, works from the same data. A
// list for 2020 to 2022 fits that range but not 2020 to 2023.
bool TAB_ANALYSEFINKONTO::aeCurrent(const analysis::finance::AeListe& liste, bool months) const
{
    // A list not computed yet carries no year; one computed for another
    // year or range is stale.
    const analysis::finance::FinanzWahl w = wahl();
    if (months)
        return liste.jahr != 0 && liste.jahr == w.jahr;
    return liste.abJahr != 0 && liste.abJahr == w.abJahr && liste.bisJahr == w.bisJahr;
}

// Computes the list for the current type and period into its own member and shows nothing; the
// caller follows with FILL_BBDATEN. A combination without a branch leaves all lists as they were.
void TAB_ANALYSEFINKONTO::BERECHNUNG()
{
    const QString l = listenart();
    const QString z = zeitraum();
    if (l == QLatin1String("KS")) {
        if (z == QLatin1String("DB")) {
            BERECHNUNGSALDODATUM();
        } else if (z == QLatin1String("MC")) {
            ++m_computations;
            m_saldoMonat = analysis::finance::BERECHNUNGSALDOMONAT(wahl());
        } else if (z == QLatin1String("JC")) {
            ++m_computations;
            m_saldoJahr = analysis::finance::BERECHNUNGSALDOJAHR(wahl());
        }
    } else if (l == QLatin1String("ZF")) {
        ++m_computations;
        m_zinsen = analysis::finance::BERECHNUNGZINSEN(wahl());
    } else if (l == QLatin1String("ZK")) {
        ++m_computations;
        m_zinsKonto = analysis::finance::BERECHNUNGZINSKONTO(wahl());
    } else if (l == QLatin1String("AK") || l == QLatin1String("EK")) {
        if (z == QLatin1String("MC")) {
            // Balances and interest are computed on every call, the expense and income lists only
            // when their years no longer match. Changed bookings do not show in that test, which
            // is why recompute() empties these lists first.
            if (!aeCurrent(m_aeMonat, true))
                BERECHNUNGAEMONAT();
        } else if (!aeCurrent(m_aeJahr, false)) {
            BERECHNUNGAEJAHR();
        }
    }
}

// Shows the stored list that belongs to the current type and period. It computes nothing, so the
// list must already fit the selection, and toggling the decimals needs no more than this call.
void TAB_ANALYSEFINKONTO::FILL_BBDATEN()
{
    CZAHLPICTURE = analysis::zahlPicture(CHB_NACHKOMMA->isChecked());
    const QString l = listenart();
    const QString z = zeitraum();
    const analysis::finance::FinanzWahl w = wahl();
    if (l == QLatin1String("KS")) {
        if (z == QLatin1String("DB"))
            FILL_BBDATENSALDODATUM();
        else if (z == QLatin1String("MC"))
            showTabelle(analysis::finance::FILL_BBDATENSALDOMONAT(m_saldoMonat, w));
        else if (z == QLatin1String("JC"))
            showTabelle(analysis::finance::FILL_BBDATENSALDOJAHR(m_saldoJahr, w));
    } else if (l == QLatin1String("ZF")) {
        showTabelle(analysis::finance::FILL_BBDATENZINSEN(m_zinsen, w));
    } else if (l == QLatin1String("ZK")) {
        showTabelle(analysis::finance::FILL_BBDATENZINSKONTO(m_zinsKonto, w));
    } else if (l == QLatin1String("AK") || l == QLatin1String("EK")) {
        if (z == QLatin1String("MC"))
            showTabelle(analysis::finance::FILL_BBDATENAEMONAT(m_aeMonat, w));
        else
            showTabelle(analysis::finance::FILL_BBDATENAEJAHR(m_aeJahr, w));
    }
    // showTabelle puts a new array server under the grid each time, so the shading of the total
    // rows has to be applied again after it.
    COLORSUMMENZEILE();
    FILL_GRAPHIK();
}

// Builds the chart rows from the stored lists and draws them: type 1 as bars, type 10 as columns.
// Any other type draws nothing here, though AWERTE is still replaced. The type is returned because
// the chart report needs it. The "ZK" list is not handed over, since SETLISTENART forces the table
// view for it.
int TAB_ANALYSEFINKONTO::FILL_DATA()
{
    analysis::finance::FinanzListen listen;
    listen.saldoDatum = &m_saldoDatum;
    listen.saldoMonat = &m_saldoMonat;
    listen.saldoJahr = &m_saldoJahr;
    listen.aeMonat = &m_aeMonat;
    listen.aeJahr = &m_aeJahr;
    listen.zinsen = &m_zinsen;
    const analysis::finance::ChartDaten daten = analysis::finance::FILL_DATA(listen, wahl(), spanne());
    AWERTE = daten.zeilen;
    const bool dec = CHB_NACHKOMMA->isChecked();
    if (daten.typ == 1)
        DRAWBAR(1, QStringLiteral("Restliche Konten"), false, dec);
    else if (daten.typ == 10)
        DRAWCOLUMN(daten.spaltenModus, false, dec);
    return daten.typ;
}

QString TAB_ANALYSEFINKONTO::listenart() const
{
    return form::valueOf(CB_LISTENART);
}

QString TAB_ANALYSEFINKONTO::zeitraum() const
{
    return form::valueOf(CB_ZEITRAUM);
}

void TAB_ANALYSEFINKONTO::SHOW()
{
    setPageCaption(QStringLiteral("Analyse Finanzkonten"));
    show();
    refreshIfChanged();
}

// The lists are emptied because a reset list carries year 0, which aeCurrent rejects. Without
// this, BERECHNUNG would keep the old figures for an unchanged year.
void TAB_ANALYSEFINKONTO::recompute()
{
    m_aeMonat = {};
    m_aeJahr = {};
    BERECHNUNG();
    FILL_BBDATEN();
}

// Rebuilds the boxes and labels that depend on the list type. m_vorListenart still holds the
// previous type until the matching branch overwrites it, and the comparisons before that rely on
// it.
void TAB_ANALYSEFINKONTO::SETLISTENART()
{
    const QString neu = listenart();
    SETJAHRESWERTE(false);
    // The choice of groups differs for the interest lists: "ZF" offers only "alle Konten", "ZK"
    // only single groups, the others both. A change between "KS", "AK" and "EK" skips the refill
    // and so keeps the chosen group.
    if (m_vorListenart.startsWith(QLatin1Char('Z')) || neu.startsWith(QLatin1Char('Z'))) {
        CB_KONTOHG->clear();
        if (neu != QLatin1String("ZF"))
            for (const ComboEntry& e : fillers::finHG().entries)
                addSortedItem(CB_KONTOHG, e.text, e.value);
        if (neu != QLatin1String("ZK"))
            CB_KONTOHG->addItem(kAlleKonten, QString());
        // "alle Konten" was appended last, so index 0 is the first group by text wherever groups
        // are offered, and "alle Konten" for "ZF".
        CB_KONTOHG->setCurrentIndex(0);
    }
    if (neu == QLatin1String("KS")) {
        m_vorListenart = neu;
        CB_JAHR->hide();
        FT_JAHR->setText(QStringLiteral("Datum"));
        DP_DATUM->show();
        CB_ZEITRAUM->clear();
        CB_ZEITRAUM->addItem(QStringLiteral("per Datum"), QStringLiteral("DB"));
        CB_ZEITRAUM->addItem(QStringLiteral("Monate"), QStringLiteral("MC"));
        CB_ZEITRAUM->addItem(QStringLiteral("Jahre"), QStringLiteral("JC"));
        CB_ZEITRAUM->setCurrentIndex(0);
        RB_GRAPHIK->setEnabled(true);
    } else if (neu == QLatin1String("ZF") || neu == QLatin1String("ZK")) {
        m_vorListenart = neu;
        CB_ZEITRAUM->clear();
        CB_ZEITRAUM->addItem(QStringLiteral("für das Jahr"), QStringLiteral("JB"));
        CB_ZEITRAUM->setCurrentIndex(0);
        DP_DATUM->hide();
        CB_JAHR->show();
        FT_JAHR->setText(QStringLiteral("Jahr"));
        if (neu == QLatin1String("ZK"))
            SETTABELLE();
        else
            RB_GRAPHIK->setEnabled(true);
    } else if (neu == QLatin1String("AK") || neu == QLatin1String("EK")) {
        // Between "AK" and "EK" the period box keeps its entries and its selection; coming from
        // any other type it is built anew and starts with months.
        if (m_vorListenart != QLatin1String("AK") && m_vorListenart != QLatin1String("EK")) {
            CB_ZEITRAUM->clear();
            CB_ZEITRAUM->addItem(QStringLiteral("Monate"), QStringLiteral("MC"));
            CB_ZEITRAUM->addItem(QStringLiteral("Jahre"), QStringLiteral("JC"));
            CB_ZEITRAUM->setCurrentIndex(0);
        }
        m_vorListenart = neu;
        // Coming from the date view the label would still read "Datum".
        FT_JAHR->setText(QStringLiteral("Jahr"));
        // SETJAHRESWERTE(false) at the top has already switched to a single year. When "Jahre"
        // survived a change between "AK" and "EK", the year range must be brought back.
        if (zeitraum() == QLatin1String("JC"))
            SETJAHRESWERTE(true);
        RB_GRAPHIK->setEnabled(true);
    }
    // These three read the new type, period and group, so they come after the branches that set
    // them.
    SETKONTOUG();
    SETABGLEICH();
    FILL_FINUG();
}

void TAB_ANALYSEFINKONTO::SETZEITRAUM()
{
    // Hidden first for every period; only the date view shows it again below.
    TAB_ANALYSE_FRM::PB_ABGLEICH->hide();
    const QString z = zeitraum();
    if (z == QLatin1String("DB")) {
        SETJAHRESWERTE(false);
        CB_JAHR->hide();
        FT_JAHR->setText(QStringLiteral("Datum"));
        DP_DATUM->show();
        TAB_ANALYSE_FRM::PB_ABGLEICH->show();
    } else if (z == QLatin1String("MC")) {
        SETJAHRESWERTE(false);
        FT_JAHR->setText(QStringLiteral("Jahr"));
    } else if (z == QLatin1String("JC")) {
        SETJAHRESWERTE(true);
    }
}

// Fills the account box with the accounts of the chosen group. With "alle Konten" as group the key
// is empty, no record is read and the box gets just its own "alle Konten" entry.
void TAB_ANALYSEFINKONTO::FILL_FINUG()
{
    const QString group = form::valueOf(CB_KONTOHG);
    const int year = CB_JAHR->currentText().trimmed().toInt();
    CB_KONTOUG->clear();
    if (!group.isEmpty() && goFinUGDB) {
        table::DBSERVER& s = *goFinUGDB;
        // The loop stops at the first record of another group, so it depends on this order keeping
        // the records of a group together and on SEEK landing on the first of them.
        s.SETORDER(QStringLiteral("FinHGUG"));
        s.SEEK(group);
        const int hg = s.FIELDPOS(fld::FinUG::HG), ug = s.FIELDPOS(fld::FinUG::UG);
        const int name = s.FIELDPOS(fld::FinUG::Benennung), locked = s.FIELDPOS(fld::FinUG::SperrDatum);
        for (; !s.EoF() && s.FIELDGET(hg).toString() == group; s.SKIP()) {
            const QDate sperr = s.FIELDGET(locked).toDate();
            // Closed in the chosen year or before: not offered.
            if (sperr.isValid() && sperr.year() <= year)
                continue;
            // The value joins group and account, so group "3" and account "12" give "312".
            addSortedItem(CB_KONTOUG, trimmedRight(s.FIELDGET(name).toString()),
                          s.FIELDGET(hg).toString() + s.FIELDGET(ug).toString());
        }
    }
    // Here the value is the group key alone, which makes a one-character key mean the whole group.
    // "ZK" gets no such entry.
    if (listenart() != QLatin1String("ZK"))
        addSortedItem(CB_KONTOUG, kAlleKonten, group);
    CB_KONTOUG->setCurrentIndex(0);
}

// Adapts the boxes that depend on the changed one, computes, and then fills the grid once for all
// cases. An unknown box computes nothing but still refreshes the display.
void TAB_ANALYSEFINKONTO::LISTBOXSELECT(QComboBox* control)
{
    const QString name = control->objectName();
    const QString l = listenart();
    const bool ae = l == QLatin1String("AK") || l == QLatin1String("EK");
    if (name == QLatin1String("CB_LISTENART")) {
        SETLISTENART();
        BERECHNUNG();
    } else if (name == QLatin1String("CB_KONTOHG")) {
        // The accounts must be refilled before computing, because wahl() would otherwise pick up
        // an account of the previous group.
        FILL_FINUG();
        BERECHNUNG();
    } else if (name == QLatin1String("CB_KONTOUG")) {
        BERECHNUNG();
    } else if (name == QLatin1String("CB_ZEITRAUM")) {
        // The interest lists have a single period, so there is nothing to switch for them.
        if (l == QLatin1String("KS") || ae)
            SETZEITRAUM();
        BERECHNUNG();
    } else if (name == QLatin1String("CB_JAHR")) {
        if (ae) {
            BERECHNUNGAEMONAT();
        } else {
            BERECHNUNG();
        }
    } else if (name == QLatin1String("CB_ABJAHR") || name == QLatin1String("CB_BISJAHR")) {
        // The other end of the range gets its turn before computing, since wahl() reads both
        // years.
        if (name == QLatin1String("CB_ABJAHR"))
            SETCB_BISJAHR();
        else
            SETCB_ABJAHR();
        if (ae) {
            BERECHNUNGAEJAHR();
        } else {
            BERECHNUNG();
        }
    }
    SETKONTOUG();
    FILL_BBDATEN();
}

// Nothing is computed here. The decimals change only how the stored list is shown, and a switch of
// view draws from the lists already held.
void TAB_ANALYSEFINKONTO::BUTTONCLICK(QAbstractButton* control)
{
    const QString name = control->objectName();
    if (name == QLatin1String("CHB_NACHKOMMA")) {
        FILL_BBDATEN();
    } else if (name == QLatin1String("RB_GRAPHIK") || name == QLatin1String("RB_TABELLE")) {
        SETGRAPHIK();
        SETKONTOUG();
        SETABGLEICH();
        FILL_GRAPHIK();
    }
}

void TAB_ANALYSEFINKONTO::DATETIMESELECTIONCHANGED()
{
    BERECHNUNGSALDODATUM();
    FILL_BBDATEN();
}

// The button appears for balances by date in table view. For balances by month or year in table
// view its state is left alone, as SETZEITRAUM has already hidden it.
void TAB_ANALYSEFINKONTO::SETABGLEICH()
{
    if (listenart() == QLatin1String("KS") && !RB_GRAPHIK->isChecked()) {
        if (zeitraum() == QLatin1String("DB"))
            TAB_ANALYSE_FRM::PB_ABGLEICH->show();
    } else {
        TAB_ANALYSE_FRM::PB_ABGLEICH->hide();
    }
}

void TAB_ANALYSEFINKONTO::SETGRAPHIK()
{
    showTable(RB_TABELLE->isChecked());
}

// Box and label are shown or hidden together; the decision depends on view, type and period, so
// this is called after each change to one of them.
void TAB_ANALYSEFINKONTO::SETKONTOUG()
{
    const bool shown = analysis::finance::SETKONTOUG(RB_GRAPHIK->isChecked(), listenart(), zeitraum());
    CB_KONTOUG->setVisible(shown);
    FT_KONTOUG->setVisible(shown);
}

// Does nothing in table view, so callers need not check the view first.
STD_GRAPHIKWIN& TAB_ANALYSEFINKONTO::FILL_GRAPHIK()
{
    if (RB_GRAPHIK->isChecked())
        FILL_DATA();
    return *this;
}

// Reconciles the account or group of the selected row after checking the right, the date and the
// row, and after a confirmation. Any failed check ends it before something is written.
void TAB_ANALYSEFINKONTO::PB_ABGLEICH()
{
    // The date is written into the finance accounts and locks their bookings
    // up to it: master data, guarded as on the finance-account page.
    if (!md::refusedRight(this, ErlaubnisStammdaten).isEmpty())
        return;
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    const QDate date = DP_DATUM->date();
    QString message;
    QString key;
    std::uint32_t recno = 0;
    // Today is still accepted; a later date is refused, and then the row is not looked at.
    if (rt::Today() < date) {
        message = QStringLiteral("Das Datum ist fehlerhaft");
    } else {
        if (BARRAYSERVER* server = BB_DATEN->ARRAYSERVER()) {
            // The row is remembered because the reconciliation shows a new table, which starts
            // without the old position.
            recno = server->RECNO();
            if (!server->EoF())
                key = server->FIELDGET(analysis::finance::kKontoSpalte).toString();
        }
        if (key.trimmed().isEmpty())
            message = QStringLiteral("Es wurde kein Konto ausgewählt!");
    }
    if (!message.isEmpty()) {
        dialogs.warning(this, message, gcAchtung);
        return;
    }
    QString what;
    // One character names a main group, a longer key a single account; each is looked up in its
    // own table for the text of the question.
    if (key.size() == 1) {
        goFinHGDB->SETORDER(QStringLiteral("FinHG"));
        goFinHGDB->SEEK(key);
        what = QStringLiteral("Hauptgruppe ") + goFinHGDB->FIELDGET(fld::FinHG::Benennung).toString();
    } else {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        goFinUGDB->SEEK(key);
        what = QStringLiteral("Untergruppe ") + goFinUGDB->FIELDGET(fld::FinUG::Benennung).toString();
    }
    const QString crlf = QStringLiteral("\r\n");
    if (!dialogs.question(this,
                          QStringLiteral("Soll der Salden Abgleich zum ") + date.toString(QStringLiteral("dd.MM.yyyy"))
                              + crlf + QStringLiteral("für die ") + what + crlf + QStringLiteral("wirklich erfolgen?"),
                          QStringLiteral("Saldenabgleich")))
        return;
    SALDO_ABGLEICH(key, date);
    // The server is fetched again, since the refresh has replaced the one used above.
    if (BARRAYSERVER* server = BB_DATEN->ARRAYSERVER())
        server->GOTO(recno);
}

// Writes the date into one account or into all accounts of a group. Key "3" starts at the first
// account of group 3 and runs until the group changes; key "312" writes that record and stops. A
// key that is not found writes nothing.
void TAB_ANALYSEFINKONTO::SALDO_ABGLEICH(const QString& cKey, const QDate& dDatum)
{
    const QString group = cKey.left(1);
    const bool whole = cKey.size() == 1;
    table::DBSERVER& s = *goFinUGDB;
    s.SETORDER(QStringLiteral("FinHGUG"));
    s.SEEK(cKey);
    const int hg = s.FIELDPOS(fld::FinUG::HG), abgleich = s.FIELDPOS(fld::FinUG::Abgleich);
    bool stored = true;
    if (s.FOUND())
        for (; !s.EoF() && s.FIELDGET(hg).toString() == group; s.SKIP()) {
            if (!s.FIELDPUT(abgleich, dDatum)) {
                stored = false;
                break;
            }
            if (!whole)
                break;
        }
    // A refusal midway keeps nothing of the pass: the group is reconciled whole or not at all.
    if (!stored || !s.COMMIT()) {
        reportRefusal(s);
        s.discardChanges();
    }
    // Runs after success and refusal alike, so the grid shows the balances computed from what was
    // really stored.
    BERECHNUNGSALDODATUM();
    FILL_BBDATENSALDODATUM();
}

void TAB_ANALYSEFINKONTO::PB_EXPORT()
{
    // A slash would separate folders in a file name. "Zinsen/Freistellung" with all accounts is
    // therefore proposed as "FK Zinsen-Freistellung alle Konten".
    QString name = QStringLiteral("FK ") + CB_LISTENART->currentText() + QLatin1Char(' ')
                   + trimmedRight(CB_KONTOHG->currentText());
    DBF_EXPORT(name.replace(QLatin1Char('/'), QLatin1Char('-')));
}

QString TAB_ANALYSEFINKONTO::reportTitle() const
{
    return QStringLiteral("Finanzkonten ") + CB_LISTENART->currentText();
}

QString TAB_ANALYSEFINKONTO::reportSubtitle() const
{
    const QString g = trimmedRight(CB_KONTOHG->currentText());
    const QString u = trimmedRight(CB_KONTOUG->currentText());
    const QString p = CB_ZEITRAUM->currentText() + QLatin1Char(' ');
    const QString l = listenart();
    const QString z = zeitraum();
    const QString blank = QStringLiteral(" ");
    // The interest types are tested before the period because their period "JB" matches none of
    // the checks below. "ZF" and the date view leave out the account.
    if (l == QLatin1String("ZF"))
        return g + blank + p + CB_JAHR->currentText();
    if (l == QLatin1String("ZK"))
        return g + blank + u + blank + p + CB_JAHR->currentText();
    if (z == QLatin1String("DB"))
        return g + blank + p + rt::DTOC(DP_DATUM->date());
    if (z == QLatin1String("MC"))
        return g + blank + u + blank + p + CB_JAHR->currentText();
    if (z == QLatin1String("JC"))
        return g + blank + u + blank + p + CB_ABJAHR->currentText() + QStringLiteral(" bis ")
               + CB_BISJAHR->currentText();
    return {};
}

// The type decides for the interest lists; for the others, months and years print in landscape and
// the date view in portrait.
bool TAB_ANALYSEFINKONTO::reportLandscape() const
{
    const QString l = listenart();
    const QString z = zeitraum();
    if (l == QLatin1String("ZF"))
        return true;
    if (l == QLatin1String("ZK"))
        return false;
    return z == QLatin1String("MC") || z == QLatin1String("JC");
}

void TAB_ANALYSEFINKONTO::FILEREPORT(bool lPreview)
{
    if (RB_GRAPHIK->isChecked()) {
        // Must run before the report is built: it refreshes AWERTE and supplies the chart type,
        // and both are passed on.
        const int typ = FILL_DATA();
        RPTGRAPHIK report(this, lPreview, reportTitle(), reportSubtitle(), QStringLiteral("Restliche Konten"), typ,
                          true, CHB_NACHKOMMA->isChecked(), AWERTE);
        report.run();
        return;
    }
    // Prints the columns and rows as last shown in the grid, without computing again.
    RPTBARRAY report(this, lPreview, analysis::rptColumns(ASPALTEN), analysis::rowValues(ADATEN, ASPALTEN), reportTitle(),
                     reportSubtitle(), reportLandscape());
    report.run();
}

void TAB_ANALYSEFINKONTO::CELLDOUBLECLICK(BBROWSER* grid)
{
    Q_UNUSED(grid);
    SELECTBUCHDAT();
}

// Opens the bookings behind the selected row by passing kind, group, account and date range to the
// shell. The interest lists have no such jump and return at once.
void TAB_ANALYSEFINKONTO::SELECTBUCHDAT()
{
    const QString l = listenart();
    const QString z = zeitraum();
    if (l.startsWith(QLatin1Char('Z')))
        return;
    // RECNO counts from 1 and the lists from 0, hence row - 1 below. Without a server the index
    // becomes -1, value() returns an empty entry, and the warning about the missing account
    // follows.
    const int row = BB_DATEN->ARRAYSERVER() ? int(BB_DATEN->ARRAYSERVER()->RECNO()) : 0;
    QDate von, bis;
    if (z == QLatin1String("DB")) {
        // The date view has no start of its own, so the range begins with the first booking in
        // date order. Without bookings the start stays an invalid date.
        table::DBSERVER& eadb = *goEADB;
        eadb.SETORDER(QStringLiteral("EADatum"));
        eadb.GOTOP();
        if (!eadb.EoF())
            von = eadb.FIELDGET(fld::EADB::Datum).toDate();
        bis = DP_DATUM->date();
    } else if (z == QLatin1String("MC")) {
        const int jahr = CB_JAHR->currentText().trimmed().toInt();
        von = QDate(jahr, 1, 1);
        bis = QDate(jahr, 12, 31);
    } else if (z == QLatin1String("JC")) {
        von = QDate(CB_ABJAHR->currentText().trimmed().toInt(), 1, 1);
        bis = QDate(CB_BISJAHR->currentText().trimmed().toInt(), 12, 31);
    }
    QString key, kind, group, account;
    if (l == QLatin1String("KS")) {
        // The date view carries the key in its "Konto" cell.
        key = z == QLatin1String("DB") ? ADATEN.value(row - 1).value(1).toString() : AKONTEN.value(row - 1);
        // Key "312" gives group "3" and account "12"; a group row with key "3" gives an empty
        // account. The kind stays empty for balances.
        group = key.mid(0, 1);
        account = key.mid(1, 2);
    } else if (l == QLatin1String("AK") || l == QLatin1String("EK")) {
        // These keys carry the kind in front: one character for the kind, one for the group, two
        // for the account.
        key = AKONTEN.value(row - 1);
        kind = key.mid(0, 1);
        group = key.mid(1, 1);
        account = key.mid(2, 2);
    }
    // Also catches rows that belong to no account and so have an empty key.
    if (key.trimmed().isEmpty()) {
        ui::Dialogs::instance().warning(this, QStringLiteral("Es wurde kein Konto ausgewählt!"),
                                        QStringLiteral("Achtung"));
        return;
    }
    runShellOperation(QStringLiteral("SELECTRECHERCHEFK"), {kind, group, account, von, bis});
}
