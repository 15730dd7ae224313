#pragma once
// The buttons of the finance-account page without its widgets: groups,
// accounts, their transfer categories and the interest terms. The page fills
// the draft from its fields and names the record numbers of the grids'
// current rows; the service checks, asks and writes through the global
// servers, and answers the record the grid moves to.
#include "masterdata/stammhelfer.h"
#include "reports/accountplanprint.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

struct FinanzkontoEntwurf {
    QString benennungHG;   // SE_BENENNUNGHG
    QString benennungUG;   // SE_BENENNUNGUG
    QString bank = QStringLiteral(" "); // value of CB_BANK, " " for "ohne Zuordnung"
    QString kontoNr;       // SE_KONTONR
    QString waehrung;      // value of CB_WAEHRUNG
    QString betrag;        // SE_BETRAG as typed
    bool gesperrt = false; // CHB_SPERRDATUM
    QDate sperrDatum;      // DP_SPERRDATUM
    // interest terms
    bool haben = true;                  // RB_HABEN, else RB_SOLL
    QString zinsWert;                   // SE_ZINSWERT
    QDate zinsDatum;                    // DP_ZINSDATUM
    QString zahlung = QStringLiteral("JE"); // value of CB_ZAHLUNG
    QDate lzBeginn;                     // DP_LZBEGINN
};

// Record numbers of the grids' current rows; 0 when a grid shows no row.
struct FinanzkontoAuswahl {
    std::uint32_t hg = 0;   // BB_FINKONTOHG on FinHG
    std::uint32_t ug = 0;   // BB_FINKONTOUG on FinUG
    std::uint32_t zins = 0; // BB_ZINSEN on ZinsDB
};

// What the change of an account tells the page: whether it was saved, and
// which field shows the stored value again.
struct KontoAenderung {
    bool gespeichert = false;
    bool waehrungZurueck = false; // CB_WAEHRUNG := waehrung
    QString waehrung;
    bool betragZurueck = false;   // SE_BETRAG := betrag
    QString betrag;
};

class FinanzkontoService : public md::StammService {
public:
    explicit FinanzkontoService(QWidget* owner = nullptr) : StammService(owner) {}

    FinanzkontoEntwurf entwurf;
    FinanzkontoAuswahl auswahl;

    // Each answers the record written (the grid moves there), or nothing when
    // the button was refused, answered No or had nothing to act on.
    std::optional<std::uint32_t> PB_NEUHG();
    std::optional<std::uint32_t> PB_ANDERSHG();
    bool PB_DELETEHG();
    std::optional<std::uint32_t> PB_NEUUG();
    bool PB_DELETEUG();
    // Name, bank, number, lock date, currency (through the change-over
    // dialog) and opening balance (with the running balances) of the
    // selected account.
    KontoAenderung PB_ANDERSUG();
    std::optional<std::uint32_t> PB_NEUZINS();
    std::optional<std::uint32_t> PB_ANDERSZINS();
    bool PB_DELETEZINS();
    // Writes the term fields of the draft into record `recno` of ZinsDB.
    bool SAVEZINS(std::uint32_t recno, const QString& kto);

    // Transfer groups of group h and the categories of its account "01";
    // false when a table refused (the box told why).
    static bool FINKONTOHGNEU(const QString& h);
    // Transfer categories of account h/u, named like the current record of
    // goFinUGDB.
    static bool FINKONTOUG(const QString& h, const QString& u);

    // The rows the finance-account plan prints; the sort fields are those of
    // the two grids ("HG"/"Benennung", "UG"/"Benennung").
    static KontenplanDruck FILEREPORT(const QString& symSortHG, const QString& symSortUG);

private:
    std::optional<double> zinsWert();
};
