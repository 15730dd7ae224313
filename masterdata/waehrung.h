#pragma once
// The currencies-and-units page without its widgets: the shown form of a
// rate, the coupling of the two rate fields, and adding, changing and
// deleting currencies and units.
#include "masterdata/stammhelfer.h"
#include "masterdata/zuordnung.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <cstdint>

class QWidget;

struct WaehrungEntwurf {
    QString benennung;  // SE_BENENNUNG
    QString we;         // SE_WE
    int mw = 1;         // value of CB_MW; 1 until a currency row was chosen
    QString kurs1;      // SE_KURS1
    QString kurs2;      // SE_KURS2
    bool kurseAktiv = true; // CB_MW, SE_KURS1, SE_KURS2 enabled
    QString anz1;       // FT_ANZ1
    QString anz2;       // FT_ANZ2
    QString me;         // SE_ME
};

class WaehrungService : public md::StammService {
public:
    explicit WaehrungService(QWidget* owner = nullptr);

    WaehrungEntwurf entwurf;
    std::uint32_t auswahlWE = 0; // BB_WE's current row, 0 when empty
    std::uint32_t auswahlME = 0; // BB_ME's current row

    QString basisName;     // SE_BASIS
    double nMWBasis = 0;
    double nKurs1 = 0;
    double nKurs2 = 0;

    // A rate as the fields show it: six decimals, cut to 7 characters above
    // 1, else to 8.
    static QString kursText(double x);

    void SETBASISWE();
    // Loads a currency row into the fields.
    void CELLSELECT_WE(std::uint32_t recno);
    void CELLSELECT_ME(std::uint32_t recno);
    // A unit amount chosen in CB_MW.
    void LISTBOXSELECT_MW(int mw);
    // A rate field lost the focus: the other one is derived from it.
    void EDITFOCUSCHANGE_KURS1();
    void EDITFOCUSCHANGE_KURS2();

    // List 1, the currencies "Währungsdaten", or list 2, the units
    // "Mengeneinheiten", for the array list report.
    static ArrayDruck FILEREPORT(int liste);

    QString WERTE_OK() const;
    QString TEST_ME(const QString& name) const;

    bool PB_NEUWE();
    bool PB_ANDERSWE();
    bool PB_DELETEWE();
    bool PB_NEUME();
    bool PB_ANDERSME();
    bool PB_DELETEME();

private:
    bool refused(int right, const QString& title = {});
    bool schreibe(std::uint32_t recno);
};
