#pragma once
// The logic of the two assignment pages (payees and payers, standard
// remarks) without widgets: the page arrays behind the names grid and the
// assignment grid, their current rows, and the buttons. The page fills the
// draft from its combo boxes, radio buttons and name field.
#include "masterdata/stammhelfer.h"
#include "platform/table/fields.h"
#include "reports/arrayprint.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <cstdint>

namespace table {
class DBSERVER;
}
class QWidget;

enum class Ebene { Keine, BA, HG, UG }; // RB_BA, RB_HG, RB_UG pressed (or none)

struct ZuordnungEntwurf {
    QString ba = QStringLiteral("A"); // value of CB_BA
    QString hg;                       // value of CB_SACHKONTOHG
    QString ug;                       // value of CB_SACHKONTOUG
    QString hgText;                   // shown text of CB_SACHKONTOHG
    QString ugText;                   // shown text of CB_SACHKONTOUG
    Ebene ebene = Ebene::BA;
    QString benennung;                // SE_BENENNUNG
};

// The draft's kind, group and sub-account as the fields hold them.
struct ZuordnungSchluessel {
    QString ba;
    QString hg;
    QString ug;
};

class ZuordnungService : public md::StammService {
public:
    // Sets the assignment grid's columns, which both pages share.
    explicit ZuordnungService(QWidget* owner = nullptr);
    virtual ~ZuordnungService() = default;

    ZuordnungEntwurf entwurf;

    QList<ArraySpalte> aKopfDaten;
    QList<QVariantList> aDaten;
    QList<ArraySpalte> aKopfZuord;
    QList<QVariantList> aZuord;
    // Current rows of the two grids (0-based); -1 while a grid shows no row.
    int datenZeile = -1;
    int zuordZeile = -1;

    virtual void FILL_BBDATEN() = 0;
    virtual void FILL_BBZUORD() = 0;
    virtual void PB_FIND() = 0;
    virtual void PB_NEU() = 0;
    virtual void PB_ANDERS() = 0;
    virtual void PB_DELETE() = 0;
    virtual void PB_NEUZUORD() = 0;
    virtual void PB_ANDERSZUORD() = 0;
    virtual void PB_DELETEZUORD() = 0;

    // Moves a grid to the row that shows table record n; 0 or an unlisted
    // record leaves it where it is.
    void SELECT_BBDATEN(std::uint32_t n);
    void SELECT_BBZUORD(std::uint32_t n);

    ArrayDruck FILEREPORT() const;

    // Record number and text of a column of the current names row.
    std::uint32_t datenSatz() const;
    QString datenWert(int column) const; // 1-based
    std::uint32_t zuordSatz() const;

protected:
    virtual int satzSpalte() const = 0; // 1-based column of "DBSatz" in aDaten
    virtual QString titel() const = 0;  // text of GB_DATEN
    // The names grid was rebuilt: back to the remembered record, else row 1.
    void bindDaten(std::uint32_t remembered);
    void bindZuord();
    QString hg2() const; // the group as its two-character field
    ZuordnungSchluessel schluessel() const;
    // Steps both pages take alike on their own assignment table: append a
    // row with `values`, give the current row the draft's group and
    // sub-account, delete the current row (after asking); the grid follows.
    void zuordnungAnlegen(table::DBSERVER& server, const QList<std::pair<QString, QVariant>>& values);
    void zuordnungUmhaengen(table::DBSERVER& server, std::uint32_t rec, table::Field hg, table::Field ug);
    // The buttons of the assignment grid: refused with `bereits` when
    // `server`, in `order`, finds `key` (the draft's assignment) already;
    // a new one is appended with `values` after `frage`, the current one
    // takes the draft's group and sub-account into its fields `hg` and `ug`.
    void zuordnungNeu(table::DBSERVER& server, const QString& order, const QString& key, const QString& bereits,
                      const QString& frage, const QList<std::pair<QString, QVariant>>& values);
    void zuordnungAendern(table::DBSERVER& server, const QString& order, const QString& key, const QString& bereits,
                          table::Field hg, table::Field ug);
    void zuordnungLoeschen(table::DBSERVER& server);
    // A grid's row is gone: its current row stays, or moves to the last.
    static void zeileEntfernen(QList<QVariantList>& rows, int& current);
};

class EmpfangService : public ZuordnungService {
public:
    explicit EmpfangService(QWidget* owner = nullptr);

    void FILL_BBDATEN() override;
    void FILL_BBZUORD() override;
    void PB_FIND() override;
    void PB_NEU() override;
    void PB_ANDERS() override;
    void PB_DELETE() override;
    void PB_NEUZUORD() override;
    void PB_ANDERSZUORD() override;
    void PB_DELETEZUORD() override;

    // "Empfänger " or "Absender ", with its trailing blank.
    QString nomen() const;

protected:
    int satzSpalte() const override { return 4; }
    QString titel() const override;

private:
    // The right to change master data and a chosen payee, else a warning.
    bool gewaehlt();
};

class BemerkungService : public ZuordnungService {
public:
    explicit BemerkungService(QWidget* owner = nullptr);

    void FILL_BBDATEN() override;
    void FILL_BBZUORD() override;
    void PB_FIND() override;
    void PB_NEU() override;
    void PB_ANDERS() override;
    void PB_DELETE() override;
    void PB_NEUZUORD() override;
    void PB_ANDERSZUORD() override;
    void PB_DELETEZUORD() override;

    // The finance accounts of group `hg` as (name, number), closed ones too.
    static QList<std::pair<QString, QString>> FILL_BEMFINUG(const QString& hg);

protected:
    int satzSpalte() const override { return 3; }
    QString titel() const override { return QStringLiteral("Bemerkung"); }
};
