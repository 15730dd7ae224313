#pragma once
// The calculation page shared by the savings, bank-annuity and loan pages:
// its form of 23 controls, and its behaviour apart from each page's list and
// solves: field formats, payment timing, leaving a field, colours, tooltip,
// saving, printing, and the solves and reconciliation of the bank-annuity
// and loan pages.
#include "calculator/anzeige.h"
#include "calculator/finanzmathe.h"
#include "calculator/zahlungsliste.h"
#include "platform/ui/forms.h"
#include "platform/ui/listview.h"
#include "reports/rptlistview.h"

#include <QBrush>
#include <QFont>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SLESTANDARD;

// Colours of the fields: 1 a field the user types into, 0 one the page
// fills, 4 the value just solved.
namespace calc {
QColor farbe(int number);
void setTextFarbe(QWidget* control, int number);
int textFarbe(const QWidget* control); // -1 for a colour not of the three
}

// A column width in characters is this many pixels of the list's font: one
// and a half average characters, as the printer device counts a proportional
// font's character, so an amount of n digits and separators fits n characters.
int listViewCharWidth(const LISTVIEW* listView);

// Adds one column per row {name symbol, width in characters, caption,
// alignment 0 left / 1 right}; the count is taken once.
void FILL_LVCOLUMN(LISTVIEW* oListView, const QList<calc::ListenSpalte>& aColumns);

class DLG_TABFINANZDAT_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_TABFINANZDAT_FRM(QWidget* oOwner = nullptr, const QVariant& uExtra = {});
    static ui::FormSpec formSpec();

    SLESTANDARD* oDCSE_KAPITAL = nullptr;
    SLESTANDARD* oDCSE_ZINSSATZ = nullptr;
    SLESTANDARD* oDCSE_LAUFZEIT = nullptr;
    SLESTANDARD* oDCSE_RATE = nullptr;
    SLESTANDARD* oDCSE_RESTSCHULD = nullptr;
    SLESTANDARD* oDCSE_ZINSESZINS = nullptr;
    SLESTANDARD* oDCSE_ZINSWERT = nullptr;
    QGroupBox* oDCRBG_ZAHLUNG = nullptr;
    QRadioButton* oDCRB_MONAT = nullptr;
    QRadioButton* oDCRB_JAHR = nullptr;
    QRadioButton* oDCRB_EINMALIG = nullptr;
    QCheckBox* oDCCHB_TILGUNG = nullptr;
    LISTVIEW* oDCLV_DATEN = nullptr;
    QLabel* oDCFT_ZINSEN = nullptr;
    QLabel* oDCFT_ZINSESZINS = nullptr;
    QPushButton* oDCPB_RATE = nullptr;
    QPushButton* oDCPB_ZINSSATZ = nullptr;
    QPushButton* oDCPB_LAUFZEIT = nullptr;
    QPushButton* oDCPB_KAPITAL = nullptr;
    QPushButton* oDCPB_DRUCKEN = nullptr;
    QLabel* oDCFT_RESTSCHULD = nullptr;
    QCheckBox* oDCCHB_NURJAHR = nullptr;
    QLabel* oDCFT_ZAHLUNG = nullptr;

    // Rows 1, 3, 5 ... of the payment list are drawn on this colour.
    static QColor shadedRowColour() { return QColor(215, 240, 250); }
    // Whether the list item (counted from 1) is drawn shaded.
    static bool rowShaded(int itemIndex) { return itemIndex % 2 != 0; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

    QFont m_editFont;
    QBrush m_pageBrush;
};

class DLG_TABFINANZDAT : public DLG_TABFINANZDAT_FRM {
    Q_OBJECT
public:
    explicit DLG_TABFINANZDAT(calc::Seite seite, QWidget* oOwner = nullptr, const QVariant& uExtra = {});

    // The set-up after the form is built; a page's own INIT runs this first.
    virtual void INIT();

    calc::Seite seite() const { return m_seite; }

    void ANZEIGEWERTE(double kapital, double zins, double dauer, double rate, double rest);
    void ANZEIGEZINSWERTE(double zinsen, double zinseszins);
    // A click on a timing button or a check box (the pages route them here).
    virtual void BUTTONCLICK(QObject* control);
    void EDITFOCUSCHANGE(SLESTANDARD* control, bool gotFocus);
    virtual void FILL_LVCLISTE() {}
    virtual void FILL_LVILISTE() {}
    // The page's payment list from its fields as they stand; none here.
    virtual calc::Zahlungsliste listeAusFeldern() const { return {}; }
    QString LESEZAHLUNG() const;
    calc::Zahlung zahlung() const;
    void SETZAHLUNG(const QString& section);
    void SETZAHLUNGNEU();
    void SETZAHLUNGSTEXT();
    void SCHRIFT_BLAU();
    void SETTOOLTIPDAUER();
    void SAVESPAREN(double zins, double dauer, double rate, double anfang);
    void SAVEBANKRENTE(double kapital, double zins, double dauer, double rate);
    void SAVEKREDIT(double kredit, double zins, double dauer, double rest);
    void PB_DRUCKEN();
    DLG_TABFINANZDAT& FILEPRINT();
    // The printed columns: every column of the list with its width in
    // characters (the control's pixels in the unit FILL_LVCOLUMN gave them).
    QList<ListViewColumn> printColumns() const;
    // The title and summary line of the printout.
    QString printTitle() const;
    QString printSummary() const;

    // The solves of the bank-annuity and loan pages (the savings page has its own).
    virtual void PB_KAPITAL();
    virtual void PB_RATE();
    virtual void PB_LAUFZEIT();
    virtual void PB_ZINSSATZ();
    double BERECHNERESTSCHULD(double K, double p, double n, double R) const;
    void TESTVORGABETILGUNG();
    void ABGLEICHWERTE(QChar mode, double K, double p, double n, double R, double E);

    // Whether SE_RESTSCHULD still holds the end value the page put there
    // itself (a result, or the one saved with it) rather than a typed one.
    bool endeErrechnet() const;

    // The amount picture of the lists and the printout.
    QString cPictureBetrag() const { return m_picture; }
    // The number a field's text stands for.
    static double wert(const QWidget* edit);

protected:
    // The common course of a solve: show, save, relist and mark.
    void solved(const calc::SolveResult& r);
    void refuse(const QString& text);
    // Writes an end value the page computed (or saved earlier) into SE_RESTSCHULD.
    void showEnde(const QString& text);
    // Adds the rows of a built list to the page's list view, or to another.
    void showRows(const calc::Zahlungsliste& liste);
    void showRows(const calc::Zahlungsliste& liste, LISTVIEW* listView) const;
    // Item 1 selected and shown, the list focused.
    void focusFirstItem();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    calc::Seite m_seite;
    QString m_picture;
    std::optional<double> m_ende; // the value showEnde wrote last
};

// Creates a page and runs its set-up (constructors call no virtual method).
template <class T>
T* createPage(QWidget* owner)
{
    auto* page = new T(owner, 0);
    page->INIT();
    return page;
}
