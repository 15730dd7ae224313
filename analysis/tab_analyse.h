#pragma once
// The common analysis page: the form every analysis page shares (option
// buttons for booking kind, account level and display, combo boxes for list
// type, accounts, period and years, a date picker, the grid, a value line and
// two buttons), the year lists from the window's booking span, the switch
// between one year and a year range, the forced table view, the font zoom and
// the value display of the column chart.
#include "analysis/buchungsspanne.h"
#include "analysis/spalten.h"
#include "framework/controlsfwd.h"
#include "reports/chartwindow.h"
#include "platform/ui/bbrowser.h"

#include <QPointF>
#include <QPointer>
#include <QString>

class TABDW_ANALYSE;

class TAB_ANALYSE_FRM : public STD_GRAPHIKWIN {
    Q_OBJECT
public:
    explicit TAB_ANALYSE_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    QGroupBox* RBG_EA;
    QRadioButton* RB_EINAUSGABEN;
    QRadioButton* RB_AUSGABEN;
    QRadioButton* RB_EINNAHMEN;
    QGroupBox* RBG_HGUG;
    QRadioButton* RB_HG;
    QRadioButton* RB_UG;
    QGroupBox* RBG_ANZEIGE;
    QRadioButton* RB_TABELLE;
    QRadioButton* RB_GRAPHIK;
    QCheckBox* CHB_NACHKOMMA;
    CMBSTANDARD* CB_KONTOHG;
    CMBSTANDARD* CB_ZEITRAUM;
    CMBSTANDARD* CB_JAHR;
    CMBSTANDARD* CB_BISJAHR;
    STDBBROWSER* BB_DATEN;
    QPushButton* PB_ABGLEICH;
    QLabel* FT_KONTOHG;
    QLabel* FT_ZEITRAUM;
    QLabel* FT_JAHR;
    QLabel* FT_BISJAHR;
    CMBSTANDARD* CB_LISTENART;
    QLabel* FT_LISTENART;
    CMBSTANDARD* CB_ABJAHR;
    QLabel* FT_ABJAHR;
    QDateEdit* DP_DATUM;
    CMBSTANDARD* CB_KONTOUG;
    QLabel* FT_KONTOUG;
    QLabel* FT_HINWEIS;
    QPushButton* PB_EXPORT;

    // The value of an option group: the name of its pressed button
    // ("RB_Ausgaben", "RB_HG", "RB_Tabelle", …), empty when none is pressed.
    QString RBG_EA_VALUE() const;
    QString RBG_HGUG_VALUE() const;
    QString RBG_ANZEIGE_VALUE() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QRect m_gridDesign;
    QSize m_pageDesign;
};

class TAB_ANALYSE : public TAB_ANALYSE_FRM, public BROWSEROWNER, public PageZoomFont {
    Q_OBJECT
public:
    // pageClass: the class name of the page being built (its object name).
    TAB_ANALYSE(TABDW_STANDARD* oOwner, const QString& pageClass);

    // Column definitions, grid rows (as analysis::Tabelle holds them) and the
    // account key of each row.
    analysis::Spalten ASPALTEN;
    ArrayRows ADATEN;
    QStringList AKONTEN;
    QString CZEITRAUM;
    QString CZAHLPICTURE;
    int NWERTNR = 0;

    // The booking span of the analysis window (the current year and month 0
    // without one).
    int NJA() const;
    int NJE() const;
    int NME() const;

    TAB_ANALYSE& FILLCBJAHR(int nVon, int nBis, bool lRollend = false);
    void FILLCBABJAHR(int nVon, int nBis);
    void FILLCBBISJAHR(int nVon, int nBis);
    void SETCB_BISJAHR();
    void SETCB_ABJAHR();
    virtual void SETJAHRESWERTE(bool lAbBis);
    void SETTABELLE();
    void ZOOMFONT() override;

    // Column layouts shared by several pages; each replaces ASPALTEN. The
    // amount columns are two wider with "mit Nachkomma Stellen " ticked.
    TAB_ANALYSE& FILLCOLUMNMONAT(const QString& cCaption = analysis::kSachkonto, bool lSumme = true);
    TAB_ANALYSE& FILLCOLUMNJAHR(int nAb, int nBis, const QString& cCaption = analysis::kSachkonto,
                                bool lSumme = true);
    TAB_ANALYSE& FILLCOLUMNJEJAHR(const QString& cCaption = analysis::kSachkonto);
    TAB_ANALYSE& FILLCOLUMNMONAT2J(const QString& cCaption = analysis::kSachkonto, bool lSumme = true);
    TAB_ANALYSE& FILLCOLUMNJAHR2J(int nJahr1, int nJahr2, const QString& cCaption = analysis::kSachkonto,
                                  bool lSumme = true);
    // Background of the rows whose first cell begins with "Summe" or with
    // "Differenz"; only for rows of an array server.
    void COLORSUMMENZEILE();
    void COLORDIFFERENZZEILE();
    // The row background of standard colour 1 (totals) or 2 (differences).
    static QColor rowShade(int nColour);

    // Shows ASPALTEN over ADATEN in the grid: a new array server each time.
    void SHOWADATEN();
    // Takes a computed table as ASPALTEN, ADATEN and AKONTEN and shows it.
    void showTabelle(const analysis::Tabelle& tabelle);
    // The span of the window as the computations take it.
    analysis::Buchungsspanne spanne() const;

    // Saves what the grid shows as a dBASE table; cName is the proposed
    // file name without folder and extension.
    void DBF_EXPORT(const QString& cName);

    void MOUSEBUTTONDOWN(QMouseEvent* oEvent);
    // A point in chart coordinates (those of the hit boxes).
    void SHOWREFERENCE(QPointF oPoint);

    // Combo-box selections and clicks of buttons and check boxes on the page.
    virtual void LISTBOXSELECT(QComboBox* control) { Q_UNUSED(control); }
    virtual void BUTTONCLICK(QAbstractButton* control) { Q_UNUSED(control); }

    // The window this page belongs to, nullptr outside an analysis window.
    TABDW_ANALYSE* analyse() const;

    // On a show: when bookings, plans or accounts changed since the page
    // last looked, what it shows is computed anew.
    void refreshIfChanged();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    // Runs an operation of the shell window, the owner of the page's window
    // (a command registered by a work area first, as the shell routes it).
    void runShellOperation(const QString& operation, const QVariantList& args);
    // Shows the grid (table view) or the chart.
    void showTable(bool table);
    // Computes the page's current list anew and shows it (refreshIfChanged).
    virtual void recompute() {}

private:
    // The year of a combo's selection, 0 without one.
    static int selectedYear(const QComboBox* box);
    static void selectYear(QComboBox* box, int year);
    QString period() const;
    void colorRows(bool (*matches)(const QString&), const QColor& background);

    // The column whose value the line will show once the wait is over.
    int m_pending = 0;
    int m_waits = 0;
    QPointer<BARRAYSERVER> m_rows;
    // The change counters of the tables the analyses read, when last looked.
    QList<quint64> m_tablesSeen;
};

// The year as the year lists write it, right-aligned in four places.
QString yearText(int year);
// Adds an item where a sorted combo box keeps it: in the order of the texts.
void addSortedItem(QComboBox* box, const QString& text, const QString& value);
