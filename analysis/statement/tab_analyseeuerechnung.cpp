/*
 * Drives the analysis page that shows an income-surplus statement, a depreciation list or an
 * inventory list. A choice in a box goes through LISTBOXSELECT, which adjusts dependent boxes,
 * lets BERECHNUNG store a result for the selected list type and period, and has FILL_BBDATEN turn
 * that result into the grid. Both steps branch on the same two selections, so a changed selection
 * needs them in that order. Report and export reuse the grid as it stands.
 */
#include "analysis/statement/tab_analyseeuerechnung.h"

#include "analysis/statement/guvgrid.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/stdbbrowser.h"
#include "platform/rt/strings.h"
#include "reports/rptbarray.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

const QString kEU = QStringLiteral("EÜ");
const QString kJB = QStringLiteral("JB");
const QString kMC = QStringLiteral("MC");
const QString kJC = QStringLiteral("JC");

QString wert(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentData().toString(); }
// A text that is no plain number, such as "2023/24", gives 0; the constructor therefore fills
// CB_JAHR without the rolling item.
int jahr(const QComboBox* box) { return box->currentText().trimmed().toInt(); }

// The one-year period stands first in both variants, so index 0 means kJB after each refill.
void perioden(QComboBox* box, bool alle)
{
    box->addItem(QStringLiteral("für das Jahr"), kJB);
    if (!alle)
        return;
    box->addItem(QStringLiteral("Monate"), kMC);
    box->addItem(QStringLiteral("Jahre"), kJC);
}

} // namespace

TAB_ANALYSEEÜRECHNUNG::TAB_ANALYSEEÜRECHNUNG(TABDW_STANDARD* oOwner)
    : TAB_ANALYSE(oOwner, QStringLiteral("TAB_ANALYSEEÜRECHNUNG"))
{
    setMethod(QStringLiteral("PB_EXPORT"), [this] { PB_EXPORT(); });
    for (QWidget* w : std::initializer_list<QWidget*>{RB_AUSGABEN, RB_EINNAHMEN, RB_HG, RB_UG, RB_TABELLE, RB_GRAPHIK})
        w->hide();
    CB_LISTENART->addItem(QStringLiteral("EÜ-Rechnung"), kEU);
    CB_LISTENART->addItem(QStringLiteral("Abschreibung"), QStringLiteral("A"));
    CB_LISTENART->addItem(QStringLiteral("Inventarliste"), QStringLiteral("I"));
    CB_LISTENART->setCurrentIndex(0);
    FT_KONTOHG->setText(QStringLiteral("Kontenart"));
    CB_KONTOHG->setEnabled(true);
    CB_KONTOHG->addItem(QStringLiteral("Firmenkonten"), QStringLiteral("F"));
    CB_KONTOHG->addItem(QStringLiteral("Haushaltskonten"), QStringLiteral("H"));
    CB_KONTOHG->setCurrentIndex(0);
    CB_ZEITRAUM->setEnabled(true);
    perioden(CB_ZEITRAUM, true);
    CB_ZEITRAUM->setCurrentIndex(0);
    FILLCBJAHR(NJA(), NJE(), false);
    // Remembered before the first selection, else picking the year already shown would count as a
    // change.
    jahreMerken();
    // Inside a constructor the call ends at this class; an override of BERECHNUNG in a derived
    // class does not run here.
    TAB_ANALYSEEÜRECHNUNG::BERECHNUNG();
    FILL_BBDATEN();
}

QString TAB_ANALYSEEÜRECHNUNG::listenArt() const { return wert(CB_LISTENART); }
QString TAB_ANALYSEEÜRECHNUNG::kontenArt() const { return wert(CB_KONTOHG); }
QString TAB_ANALYSEEÜRECHNUNG::zeitraum() const { return wert(CB_ZEITRAUM); }

void TAB_ANALYSEEÜRECHNUNG::SHOW()
{
    setPageCaption(QStringLiteral("Analyse EÜ-Rechnung"));
    show();
    refreshIfChanged();
}

TAB_ANALYSEEÜRECHNUNG& TAB_ANALYSEEÜRECHNUNG::SETLISTENART()
{
    // Read before clear() drops the items and their codes.
    const QString vorher = zeitraum();
    CB_ZEITRAUM->clear();
    const bool statement = listenArt() == kEU;
    RB_HG->setVisible(!statement);
    RB_UG->setVisible(!statement);
    perioden(CB_ZEITRAUM, statement);
    CB_ZEITRAUM->setCurrentIndex(0);
    // The period is now one year. A former range still has its two boxes on screen, and they must
    // give way to CB_JAHR.
    if (vorher == kJC)
        SETJAHRESWERTE();
    return *this;
}

TAB_ANALYSEEÜRECHNUNG& TAB_ANALYSEEÜRECHNUNG::SETJAHRESWERTE()
{
    const QString z = zeitraum();
    if (z == kJB || z == kMC || z == kJC) {
        const bool bereich = z == kJC;
        for (QWidget* w : std::initializer_list<QWidget*>{FT_ABJAHR, CB_ABJAHR, FT_BISJAHR, CB_BISJAHR})
            w->setVisible(bereich);
        FT_JAHR->setVisible(!bereich);
        CB_JAHR->setVisible(!bereich);
    }
    return *this;
}

TAB_ANALYSEEÜRECHNUNG& TAB_ANALYSEEÜRECHNUNG::BERECHNUNG()
{
    const QString art = listenArt();
    const QString z = zeitraum();
    if (art == kEU && (z == kJB || z == kMC))
        AERGEBNIS = BERECHNE_GUVMONAT(this, {kontenArt(), jahr(CB_JAHR), 0, 0});
    else if (art == kEU && z == kJC)
        AERGEBNISJAHRE = BERECHNE_GUVJAHRE(this, {kontenArt(), 0, jahr(CB_ABJAHR), jahr(CB_BISJAHR)});
    else if (art != kEU && z == kJB)
        AAFALISTE = BERECHNE_AFAJ1(this, {jahr(CB_JAHR), kontenArt()});
    return *this;
}

TAB_ANALYSEEÜRECHNUNG& TAB_ANALYSEEÜRECHNUNG::FILL_BBDATEN()
{
    const bool nachkomma = CHB_NACHKOMMA->isChecked();
    CZAHLPICTURE = analysis::zahlPicture(nachkomma);
    const QString art = listenArt();
    const QString z = zeitraum();
    if (art == kEU) {
        analysis::Tabelle t;
        if (z == kJB)
            t = FILLBBDATENGUVJ1(AERGEBNIS, gcBasisWE, nachkomma);
        else if (z == kMC)
            t = FILLBBDATENGUVMONAT(AERGEBNIS, nachkomma);
        else if (z == kJC)
            t = FILLBBDATENGUVJAHR(AERGEBNISJAHRE, jahr(CB_ABJAHR), jahr(CB_BISJAHR), nachkomma);
        else
            return *this;
        showTabelle(t);
    } else {
        const AfaAnzeige anzeige{art, kontenArt(), RB_UG->isChecked(), CZAHLPICTURE};
        const QList<QVariantList> zeilen = FILLBBDATENAFA(AAFALISTE, anzeige);
        const analysis::Spalten spalten = FILLCOLUMNSAFA(CB_JAHR->currentText(), nachkomma);
        // The grid keeps the dates and useful lives as values; ADATEN their texts.
        showTabelle({spalten, analysis::textRows(analysis::rowTexts(zeilen, spalten)), {}, {{5, 8}}});
        // showTabelle has just built a server from the texts; its rows are now exchanged for the
        // typed values, so this has to come second.
        BB_DATEN->ARRAYSERVER()->setRows(zeilen);
    }
    COLORSUMMENZEILE();
    FILL_GRAPHIK();
    return *this;
}

bool TAB_ANALYSEEÜRECHNUNG::wertGeaendert(const QComboBox* box) const
{
    return m_jahre.value(box) != box->currentText();
}

void TAB_ANALYSEEÜRECHNUNG::jahreMerken()
{
    for (const QComboBox* box : {CB_JAHR, CB_ABJAHR, CB_BISJAHR})
        m_jahre.insert(box, box->currentText());
}

// Qt emits activated even when the same item is picked again, so a year counts only if its text
// differs from the remembered one. The other boxes recompute each time.
void TAB_ANALYSEEÜRECHNUNG::LISTBOXSELECT(QComboBox* control)
{
    TAB_ANALYSE::LISTBOXSELECT(control);
    bool rechnen = false;
    if (control == CB_LISTENART) {
        SETLISTENART();
        rechnen = true;
    } else if (control == CB_KONTOHG) {
        rechnen = true;
    } else if (control == CB_ZEITRAUM) {
        SETJAHRESWERTE();
        rechnen = true;
    } else if (control == CB_JAHR) {
        rechnen = wertGeaendert(CB_JAHR);
    } else if (control == CB_ABJAHR && wertGeaendert(CB_ABJAHR)) {
        SETCB_BISJAHR();
        rechnen = true;
    } else if (control == CB_BISJAHR && wertGeaendert(CB_BISJAHR)) {
        SETCB_ABJAHR();
        rechnen = true;
    }
    // After the comparisons, and after SETCB_BISJAHR or SETCB_ABJAHR may have moved the partner
    // box, so that its new year is remembered too.
    jahreMerken();
    if (rechnen) {
        BERECHNUNG();
        FILL_BBDATEN();
    }
}

void TAB_ANALYSEEÜRECHNUNG::BUTTONCLICK(QAbstractButton* control)
{
    TAB_ANALYSE::BUTTONCLICK(control);
    if (control == CHB_NACHKOMMA || control == RB_HG || control == RB_UG)
        FILL_BBDATEN();
}

void TAB_ANALYSEEÜRECHNUNG::FILEREPORT(bool lPreview)
{
    if (RB_GRAPHIK->isChecked())
        return;
    const QString z = zeitraum();
    QString text = rt::Trim(CB_KONTOHG->currentText()) + QLatin1Char(' ') + CB_ZEITRAUM->currentText()
                   + QLatin1Char(' ');
    if (z == kJB || z == kMC)
        text += CB_JAHR->currentText();
    else if (z == kJC)
        text += CB_ABJAHR->currentText() + QStringLiteral(" bis ") + CB_BISJAHR->currentText();
    // The grid as last filled; nothing is computed for the printout.
    BARRAYSERVER* server = BB_DATEN->ARRAYSERVER();
    // The last argument is true for months and years, whose rows have 15 and 23 cells against 4 in
    // the one-year statement.
    RPTBARRAY report(this, lPreview, analysis::rptColumns(ASPALTEN), server ? server->rows() : QList<QVariantList>{},
                     CB_LISTENART->currentText(), text, z == kMC || z == kJC);
    report.run();
}

void TAB_ANALYSEEÜRECHNUNG::PB_EXPORT()
{
    QString name = CB_LISTENART->currentText() + QLatin1Char(' ') + rt::Trim(CB_KONTOHG->currentText());
    // Gives for example "EÜ-Rechnung Firmenkonten", to which DBF_EXPORT appends ".dbf"; without
    // dots in the captions the extension's dot is the only one.
    name.remove(QLatin1Char('.'));
    DBF_EXPORT(name);
}
