#pragma once
// The banks page without its widgets: banks with their code carried into
// the finance accounts and exemption documents, and the two kinds of
// exemption documents.
#include "masterdata/stammhelfer.h"
#include "masterdata/zuordnung.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>

class QWidget;

struct BankEntwurf {
    QString blz;       // SE_BLZ
    QString bankname;  // SE_BANKNAME
    QString anschrift; // SE_ANSCHRIFT
    QString vertreter; // SE_VERTRETER
    QString telefon;   // SE_TELEFON
    QString belegart = QStringLiteral("FSA"); // value of CB_BELEGART: "FSA" or "NVB"
    QString betrag;    // SE_BETRAG
    QDate ertDatum;    // DP_ERTEILT
    QDate abDatum;     // DP_AB
    QDate bisDatum;    // DP_BIS
    bool befristet = false; // CHB_BEFRISTET
};

struct BankAuswahl {
    std::uint32_t bank = 0; // BB_BANKEN's current row, 0 when empty
    std::uint32_t fsa = 0;  // BB_FREISTELLUNG's current row
};

class BankService : public md::StammService {
public:
    explicit BankService(QWidget* owner = nullptr) : StammService(owner) {}

    BankEntwurf entwurf;
    BankAuswahl auswahl;

    std::optional<std::uint32_t> PB_NEUBANK();
    std::optional<std::uint32_t> PB_ANDERSBANK();
    bool PB_DELETEBANK();
    std::optional<std::uint32_t> PB_NEUFREISTELL();
    std::optional<std::uint32_t> PB_ANDERSFREISTELL();
    bool PB_DELETEFREISTELL();

    // The bank list in name order: BLZ, Bankname, Vertreter, Telefon, record.
    static QList<QVariantList> FILL_BBBANKEN();
    // The bank list "Bankdaten" for the array list report.
    static ArrayDruck FILEREPORT();

private:
    bool betragPasst();
    // The voucher fields of the current FSA row, committed; false when refused.
    bool schreibeBeleg();
};
