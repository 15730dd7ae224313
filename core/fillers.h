#pragma once
// The combo-box fillers: each produces the entries (display text, stored
// value) a form offers for accounts, categories, payees, remarks and voucher
// types, and FILL_… loads them into a combo box with the selection the form
// expects. Texts are shown without trailing blanks; values stay exactly as
// stored. They read the shared servers of the open client and write nothing.
#include <QList>
#include <QString>
#include <optional>

class QComboBox;

struct ComboEntry {
    QString text;
    QString value;
    bool operator==(const ComboEntry&) const = default;
};

struct ComboList {
    QList<ComboEntry> entries;
    // Select the entry of this value instead of the first entry.
    bool selectValue = false;
    QString value;
};

// Replaces the entries of `combo` (value as item data) and selects as `list` says.
void bindCombo(QComboBox* combo, const ComboList& list);
// Value (item data) of the selected entry; empty when none is selected.
QString comboValue(const QComboBox* combo);
// Value of the selected entry of an editable box; empty as well when the
// text was typed over that entry, since typing does not move the selection.
QString chosenValue(const QComboBox* combo);

namespace fillers {
ComboList hGruppe(const QString& cBA, bool lAlle = false, bool lKfz = false, const QString& cHGKeep = {});
ComboList uGruppe(const QString& cBA, const QString& cHG, bool lAlle = false);
ComboList bemerk(const QString& cBA, const QString& cHG, const QString& cUG);
ComboList steuerHG(const QString& cBA);
ComboList steuerUG(const QString& cBA, const QString& cHG, bool lAlle = false);
ComboList empfang(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cEAK = {});
ComboList empfangAll(const QString& cBA);
ComboList bemerkAll(const QString& cBA);
ComboList finHG(bool lErster = false, const QString& cText = {});
ComboList finUG(const QString& cHG, const QString& cKTO = QStringLiteral("   "));
ComboList belegart(bool lAlle = false);
} // namespace fillers

void FILL_HGRUPPE(QComboBox* combo, const QString& cBA, bool lAlle = false, bool lKfz = false,
                  const QString& cHGKeep = {});
void FILL_UGRUPPE(QComboBox* combo, const QString& cBA, const QString& cHG, bool lAlle = false);
void FILL_BEMERK(QComboBox* combo, const QString& cBA, const QString& cHG, const QString& cUG);
void FILL_STEUERHG(QComboBox* combo, const QString& cBA);
void FILL_STEUERUG(QComboBox* combo, const QString& cBA, const QString& cHG, bool lAlle = false);
void FILL_EMPFANG(QComboBox* combo, const QString& cBA, const QString& cHG, const QString& cUG,
                  const QString& cEAK = {});
void FILL_EMPFANGALL(QComboBox* combo, const QString& cBA);
void FILL_BEMERKALL(QComboBox* combo, const QString& cBA);
void FILL_FINHG(QComboBox* combo, bool lErster = false, const QString& cText = {});
void FILL_FINUG(QComboBox* combo, const QString& cHG, const QString& cKTO = QStringLiteral("   "));
void FILL_BELEGART(QComboBox* combo, bool lAlle = false);
// The units of quantity with an empty entry first; selects cME when given
// (a unit not in the list stands as typed), else the empty entry.
void FILL_ME(QComboBox* combo, const std::optional<QString>& cME = std::nullopt);
