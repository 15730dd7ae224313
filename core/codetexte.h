#pragma once
// Code-to-text lookups and small utilities of the shared function module.
#include <QList>
#include <QString>

class QComboBox;
class LISTVIEW;

struct CodeText {
    QString code;
    QString text;
};

// The eight voucher types in the order of their choice list; the code is
// also the start of every voucher number.
const QList<CodeText>& voucherTypes();

// Voucher-type text of the first two characters of a voucher number or
// type code ("KA2140001" gives "Kontoauszug"); empty for any other start.
QString LESE_BELEGART(const QString& beleg);

// "Ausgaben", "Einnahmen", "Umbuchungen" for "A", "E", "U"; exact, else empty.
QString LESE_BUCHART(const QString& ba);

// Splits "C:\Daten\Familie140131.ZIP" into "C:", "\Daten\", "Familie140131"
// and ".ZIP"; "/" separates folders as well. Parts are cut to 2, 255, 255
// and 7 characters.
void MYSPLITPATH(const QString& path, QString& drive, QString& dir, QString& name, QString& ext);

// Regions of a country ("D", "A", "CH") with their holiday flags, one
// character per regional holiday ("1" observed).
QList<CodeText> regionsOf(const QString& country);
// Replaces the entries by the regions (text = region, item data = flags)
// and selects the first entry; an unknown country leaves the entries.
void FILLCB_LAND2(QComboBox* combo, const QString& country);

// Removes every column of the list view; answers it.
LISTVIEW* DELETE_LVCOLUMN(LISTVIEW* oListView);

// True when the name is already taken by this or another running process;
// the name stays taken until the process ends.
bool ISALREADYRUNNING(const QString& name);

// Character-shift scramblers: each character raised (lowered) by the code of
// the key character at its position, the key used cyclically. Codes wrap
// around, so ASCSUB always undoes ASCADD with the same key. An empty key
// means the default key.
QString ASCADD(const QString& text, const QString& key = {});
QString ASCSUB(const QString& text, const QString& key = {});
