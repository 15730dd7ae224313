#pragma once
// The buttons of the two account-plan pages without their widgets: category
// accounts (groups and sub-accounts of kinds "A" and "E") and tax accounts.
// The page fills the draft from its fields and names the record numbers of
// the two grids' current rows; each button answers the record the grid moves
// to, or nothing when it wrote nothing.
#include "masterdata/stammhelfer.h"
#include "reports/accountplanprint.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QWidget;
struct KontenPlan;
namespace table {
class DBSERVER;
}

struct KontenEntwurf {
    QString ba = QStringLiteral("A"); // value of CB_BA
    QString benennungHG;              // SE_BENENNUNGHG
    QString benennungUG;              // SE_BENENNUNGUG
    bool art2 = false;                // RB_ART2 pressed ("Firma", "MwSt")
    QString stSatz;                   // SE_STSATZ
};

// Record numbers of the grids' current rows; 0 while a grid shows no row.
struct KontenAuswahl {
    std::uint32_t hg = 0;
    std::uint32_t ug = 0;
};

// The fields of the selected group or sub-account that the buttons read.
struct KontenZeile {
    QString ba;
    QString hg;
    QString ug; // sub-accounts only
    QString name;
    QString ka; // groups only
};

// Kinds "E" (income tax) and "H" (household) are those of the first kind
// button; any other ("M" VAT, "F" business) is the second, whose tax
// accounts carry a rate.
bool zweiteKontenart(const QString& ka);

class KontenService : public md::StammService {
public:
    explicit KontenService(QWidget* owner) : StammService(owner) {}
    virtual ~KontenService() = default;

    KontenEntwurf entwurf;
    KontenAuswahl auswahl;

    // The buttons the two plans share; the plan() says where they differ.
    std::optional<std::uint32_t> PB_NEUHG();
    virtual std::optional<std::uint32_t> PB_ANDERSHG() = 0;
    bool PB_DELETEHG();
    virtual std::optional<std::uint32_t> PB_NEUUG();
    virtual std::optional<std::uint32_t> PB_ANDERSUG() = 0;
    bool PB_DELETEUG();

protected:
    // The tables, texts and checks of the plan.
    virtual KontenPlan plan() const = 0;


    // Steps both plans take alike on their own tables. `neueUG` checks the
    // name and the free number, then asks `pruefen` (false stops) before its
    // question and lets `ergaenzen` set further fields of the new row (false
    // when refused: the row goes).
    std::optional<std::uint32_t> neueUG(const std::function<bool()>& pruefen, const std::function<bool()>& ergaenzen);
    // A new group named `name` of kind `ka`: `vergeben` follows the name when
    // it is taken, `unmoeglich` heads the warning when no number is free;
    // answers its record and number. `bestaetigt` runs once the question is
    // answered yes, before anything is written.
    std::optional<std::pair<std::uint32_t, QString>> neueHG(const KontenPlan& plan, const QString& name,
                                                            const QString& ka, const QString& vergeben,
                                                            const QString& unmoeglich, const QString& frage,
                                                            const QString& titel,
                                                            const std::function<void()>& bestaetigt = {});
    // Writes kind and name into the selected group.
    std::optional<std::uint32_t> schreibeHG(const QString& ka, const QString& name);
    // The selected row (after the right and the selection are checked).
    std::optional<KontenZeile> gewaehlteHG();
    std::optional<KontenZeile> gewaehlteUG();
    // False, with a warning, when a name other than `alt` is taken under `key`.
    bool benennungFrei(table::DBSERVER& server, const QString& tag, const QString& key, const QStringList& keyFields,
                       const QString& name, const QString& alt);
    // The question about a row already booked: what it is, its name, the question.
    static QString schonGebucht(const QString& was, const QString& name, const QString& frage);
};

class SachkontoService : public KontenService {
public:
    explicit SachkontoService(QWidget* owner = nullptr) : KontenService(owner) {}

    std::optional<std::uint32_t> PB_ANDERSHG() override;
    std::optional<std::uint32_t> PB_ANDERSUG() override;
    std::optional<std::uint32_t> PB_KOPIEHG();

    // Rows, columns and title of the category plan of kind `ba`.
    static KontenplanDruck FILEREPORT(const QString& ba, const QString& symSortHG, const QString& symSortUG);

    // The smallest group number from 1 that no group of kind `ba` uses (may
    // be 100).
    static int ersteFreieHG(const QString& ba);
    // Appends a copy of every sub-account of group ba/quelle under group ziel,
    // in key order, in one commit; false at a refusal, which keeps none.
    static bool kopiereUntergruppen(const QString& ba, const QString& quelle, const QString& ziel);

protected:
    KontenPlan plan() const override;
};

class SteuerkontoService : public KontenService {
public:
    explicit SteuerkontoService(QWidget* owner = nullptr) : KontenService(owner) {}

    std::optional<std::uint32_t> PB_ANDERSHG() override;
    std::optional<std::uint32_t> PB_NEUUG() override;
    std::optional<std::uint32_t> PB_ANDERSUG() override;

    static KontenplanDruck FILEREPORT(const QString& ba, const QString& symSortHG, const QString& symSortUG);

protected:
    KontenPlan plan() const override;

private:
    std::optional<double> satz();
};
