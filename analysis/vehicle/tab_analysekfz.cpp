/*
 * Fills one analysis page for a single vehicle, either with its cost overview or with its fuel
 * log. A change of vehicle or list type runs BERECHNUNG, which fetches KOSTEN or BENZIN, then
 * FILL_BBDATEN, which puts them into the grid and, in chart mode, ends in FILL_GRAPHIK and
 * FILL_DATA. The charts take their rows from what those two steps left behind, so the order must
 * hold. Chart rows pass through AWERTE, which drawing and the printed chart share, and are kept
 * per series until the data changes.
 */
#include "analysis/vehicle/tab_analysekfz.h"

#include "analysis/vehicle/kfzgraphik.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"
#include "platform/rt/strings.h"
#include "reports/chartreport.h"
#include "reports/rptbarray.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace {

// The same letters serve as list type and as first letter of a series code; kB is also the bar
// chart's code in CB_ZEITRAUM.
const QString kK = QStringLiteral("K");
const QString kB = QStringLiteral("B");

// With nothing selected the answer is an empty string, which matches no list type and no series.
QString wert(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentData().toString(); }

} // namespace

TAB_ANALYSEKFZ::TAB_ANALYSEKFZ(TABDW_STANDARD* oOwner) : TAB_ANALYSE(oOwner, QStringLiteral("TAB_ANALYSEKFZ"))
{
    setMethod(QStringLiteral("PB_EXPORT"), [this] { PB_EXPORT(); });
    // Qt sends move events without a pressed button only while tracking is on; mouseMoveEvent
    // depends on it.
    setMouseTracking(true);
    // CB_ZEITRAUM is hidden here but not idle: it is filled below with the chart kinds, and
    // SETGRAPHIK shows it for the fuel log's charts.
    for (QWidget* w : std::initializer_list<QWidget*>{RB_AUSGABEN, RB_EINNAHMEN, RB_HG, RB_UG, CHB_NACHKOMMA,
                                                      FT_ZEITRAUM, CB_ZEITRAUM, FT_JAHR, CB_JAHR})
        w->hide();
    FT_KONTOHG->setText(QStringLiteral("KFZ"));
    CB_KONTOHG->setEnabled(true);
    CB_LISTENART->addItem(QStringLiteral("Kostenübersicht"), kK);
    CB_LISTENART->addItem(QStringLiteral("Benzinverbrauch"), kB);
    CB_LISTENART->setCurrentIndex(0);
    if (goKfzDB) {
        table::DBSERVER& kfz = *goKfzDB;
        kfz.SETORDER(QStringLiteral("KFZHGUG"));
        // Each entry shows the trimmed name and carries HG + UG as its data, the key that
        // fahrzeug() hands to the computations.
        for (kfz.GOTOP(); !kfz.EoF(); kfz.SKIP())
            CB_KONTOHG->addItem(rt::Trim(kfz.FIELDGET(fld::KFZDB::Benennung).toString()),
                                kfz.FIELDGET(fld::KFZDB::HG).toString()
                                    + kfz.FIELDGET(fld::KFZDB::UG).toString());
    }
    CB_KONTOHG->setCurrentIndex(CB_KONTOHG->count() > 0 ? 0 : -1);
    FT_KONTOUG->setText(QStringLiteral("Auswahl"));
    CB_ZEITRAUM->setEnabled(true);
    CB_ZEITRAUM->addItem(QStringLiteral("Balkengraphik"), kB);
    CB_ZEITRAUM->addItem(QStringLiteral("Liniengraphik"), QStringLiteral("L"));
    CB_ZEITRAUM->setCurrentIndex(0);
    // BERECHNUNG is virtual, but during construction an override in a derived class is not
    // reached; the qualified call makes that plain. It has to come before FILL_BBDATEN, which
    // shows its result.
    TAB_ANALYSEKFZ::BERECHNUNG();
    FILL_BBDATEN();
}

QString TAB_ANALYSEKFZ::listenArt() const { return wert(CB_LISTENART); }
QString TAB_ANALYSEKFZ::fahrzeug() const { return wert(CB_KONTOHG); }
QString TAB_ANALYSEKFZ::reihe() const { return wert(CB_KONTOUG); }

void TAB_ANALYSEKFZ::SHOW()
{
    setPageCaption(QStringLiteral("Analyse KFZ-Kosten"));
    show();
    refreshIfChanged();
}

TAB_ANALYSEKFZ& TAB_ANALYSEKFZ::BERECHNUNG()
{
    // The kept chart rows belong to the old data. A change of vehicle leaves the series code the
    // same, so without this takeRows would go on answering the previous vehicle's rows.
    m_rowsOfSeries.clear();
    m_rowsBySeries.clear();
    // Without a vehicle the key is empty and finds no bookings.
    if (listenArt() == kK)
        KOSTEN = BERECHNUNGKOST(this, fahrzeug());
    else if (listenArt() == kB)
        BENZIN = BERECHNUNGBENZIN(fahrzeug());
    return *this;
}

// Shows the last result without computing it anew. The chart comes last because the cost chart is
// built from the grid's texts, which showTabelle must have replaced first.
TAB_ANALYSEKFZ& TAB_ANALYSEKFZ::FILL_BBDATEN()
{
    // Cleared here as well as in BERECHNUNG, since this step replaces the texts that the cost
    // series are built from.
    m_rowsOfSeries.clear();
    m_rowsBySeries.clear();
    if (listenArt() == kK) {
        const analysis::Spalten spalten = FILLCOLUMNKOST();
        showTabelle({spalten, analysis::textRows(analysis::rowTexts(FILL_BBDATENKOST(KOSTEN), spalten)), {}, {{2, 2}, {4, 6}}});
    } else if (listenArt() == kB) {
        const analysis::Spalten spalten = FILLCOLUMNBENZIN();
        // The grid keeps the numbers as values; ADATEN their texts.
        showTabelle({spalten, analysis::textRows(analysis::rowTexts(BENZIN, spalten)), {}, {}});
        // Replaces the text rows just set, so this must follow showTabelle.
        BB_DATEN->ARRAYSERVER()->setRows(BENZIN);
        // The summary is the last row, so the log opens with it selected.
        BB_DATEN->GOBOTTOM();
    }
    COLORSUMMENZEILE();
    FILL_GRAPHIK();
    return *this;
}

TAB_ANALYSEKFZ& TAB_ANALYSEKFZ::FILL_GRAPHIK()
{
    if (RB_GRAPHIK->isChecked())
        FILL_DATA();
    return *this;
}

// The first letter of the series code picks the chart, not the list type. Without a series nothing
// is drawn and AWERTE stays as it was.
int TAB_ANALYSEKFZ::FILL_DATA()
{
    const QString code = reihe();
    if (code.startsWith(kK)) {
        DATABAR2();
        return 1;
    }
    if (code.startsWith(kB)) {
        DATACOLUMNBV();
        return wert(CB_ZEITRAUM) == kB ? 13 : 20;
    }
    return 0;
}

// Going from one series to a second and back calls `build` twice, not three times: the third step
// finds the first series in the hash. An empty series is built on each call and never kept.
void TAB_ANALYSEKFZ::takeRows(const QString& series, const std::function<QList<ChartRow>()>& build)
{
    if (!series.isEmpty() && series == m_rowsOfSeries)
        return;
    m_rowsOfSeries = series;
    if (series.isEmpty()) {
        AWERTE = build();
        return;
    }
    auto it = m_rowsBySeries.constFind(series);
    if (it == m_rowsBySeries.cend())
        it = m_rowsBySeries.insert(series, build());
    AWERTE = *it;
}

TAB_ANALYSEKFZ& TAB_ANALYSEKFZ::DATABAR2()
{
    // The leading :: picks the free function that builds the rows; without it the member of the
    // same name would be found.
    takeRows(reihe(), [this] { return ::DATABAR2(analysis::rowTexts(ADATEN, ASPALTEN), reihe()); });
    DRAWBAR(1, QStringLiteral("Restliche Konten"), false, true);
    return *this;
}

TAB_ANALYSEKFZ& TAB_ANALYSEKFZ::DATACOLUMNBV()
{
    // Built from the numbers in BENZIN, not from the grid's texts. The chart kind is no part of
    // the key, as columns and line draw the same rows.
    takeRows(reihe(), [this] { return ::DATACOLUMNBV(BENZIN, reihe()); });
    if (wert(CB_ZEITRAUM) == kB)
        DRAWCOLUMN(3);
    else
        DRAWLINE();
    return *this;
}

// Switches between grid and chart but draws nothing; BUTTONCLICK calls FILL_GRAPHIK afterwards,
// when the series box is filled.
TAB_ANALYSEKFZ& TAB_ANALYSEKFZ::SETGRAPHIK()
{
    const bool graphik = RB_GRAPHIK->isChecked();
    if (graphik)
        FILL_KONTOUG();
    for (QWidget* w : std::initializer_list<QWidget*>{FT_KONTOUG, CB_KONTOUG, FT_HINWEIS})
        w->setVisible(graphik);
    showTable(!graphik);
    CB_ZEITRAUM->setVisible(graphik && listenArt() == kB);
    return *this;
}

TAB_ANALYSEKFZ& TAB_ANALYSEKFZ::FILL_KONTOUG()
{
    CB_KONTOUG->clear();
    for (const KfzReihe& r : kfzReihen(listenArt()))
        CB_KONTOUG->addItem(r.text, r.code);
    CB_KONTOUG->setCurrentIndex(CB_KONTOUG->count() > 0 ? 0 : -1);
    return *this;
}

void TAB_ANALYSEKFZ::LISTBOXSELECT(QComboBox* control)
{
    TAB_ANALYSE::LISTBOXSELECT(control);
    const bool graphik = RB_GRAPHIK->isChecked();
    if (graphik)
        FT_HINWEIS->clear();
    // The series box must be refilled before FILL_BBDATEN, which draws the selected series: a cost
    // series left selected would be built from the fuel log's texts. In table mode SETGRAPHIK
    // refills it later.
    if (control == CB_LISTENART) {
        if (graphik)
            FILL_KONTOUG();
        BERECHNUNG();
        FILL_BBDATEN();
        CB_ZEITRAUM->setVisible(graphik && listenArt() == kB);
    } else if (control == CB_KONTOHG) {
        BERECHNUNG();
        FILL_BBDATEN();
    } else if (control == CB_KONTOUG || control == CB_ZEITRAUM) {
        FILL_GRAPHIK();
    }
}

void TAB_ANALYSEKFZ::BUTTONCLICK(QAbstractButton* control)
{
    TAB_ANALYSE::BUTTONCLICK(control);
    if (control == RB_GRAPHIK || control == RB_TABELLE) {
        SETGRAPHIK();
        FILL_GRAPHIK();
    }
}

void TAB_ANALYSEKFZ::FILEREPORT(bool lPreview)
{
    const QString name = rt::Trim(CB_KONTOHG->currentText());
    const QString titel = QStringLiteral("KFZ-Kosten");
    if (RB_GRAPHIK->isChecked()) {
        // Must run before the report is made: it puts the selected series into AWERTE and supplies
        // the type code.
        const int typ = FILL_DATA();
        RPTGRAPHIK report(this, lPreview, titel, rt::Trim(CB_KONTOUG->currentText()) + QLatin1Char(' ') + name,
                          QStringLiteral("Restliche Konten"), typ, true, true, AWERTE);
        report.run();
        return;
    }
    // Prints the rows the grid holds, texts for the costs and values for the fuel log; without a
    // server the list is empty.
    BARRAYSERVER* server = BB_DATEN->ARRAYSERVER();
    RPTBARRAY report(this, lPreview, analysis::rptColumns(ASPALTEN), server ? server->rows() : QList<QVariantList>{},
                     titel, CB_LISTENART->currentText() + QLatin1Char(' ') + name, true);
    report.run();
}

void TAB_ANALYSEKFZ::PB_EXPORT()
{
    QString name = CB_LISTENART->currentText() + QLatin1Char(' ') + rt::Trim(CB_KONTOHG->currentText());
    // Points are dropped from the whole name: a vehicle "Kombi 1.6" exports as "Kostenübersicht
    // Kombi 16".
    name.remove(QLatin1Char('.'));
    DBF_EXPORT(name);
}

void TAB_ANALYSEKFZ::mouseMoveEvent(QMouseEvent* e)
{
    TAB_ANALYSE::mouseMoveEvent(e);
    SHOWREFERENCE(toChartPoint(e->position()));
}
