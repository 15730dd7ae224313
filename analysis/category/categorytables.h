#pragma once
// Result tables of the category analysis: actual values per category
// sub-account, main group and total, by month or by year, and plan minus
// actual. Computed from the page's choices as plain values, so they are
// tested and reused without a page.
#include "platform/rt/money.h"
#include "platform/rt/settings.h"
#include "platform/table/dbserver.h"

#include <QByteArray>
#include <QHash>
#include <QDate>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

class QWidget;

namespace analysis::category {

// What the page's combos and the analysis window say.
struct CategoryChoices {
    QString zeitraum;  // period code of CB_ZEITRAUM: "MC", "M2", "MJ", "MB", "J2", "JC" or "MB" + month
    QString jahr;      // item text of CB_JAHR: "2024" or the rolling "2023/24"
    int abJahr = 0;    // CB_ABJAHR
    int bisJahr = 0;   // CB_BISJAHR
    int NJE = 0;       // year of the latest booking
    int NME = 0;       // its month, 1 to 12 (0 without bookings)
};

// One row of a result table: a sub-account (kind "A", "E" or whatever the
// group carries), a main group ("S") or a total ("G").
struct CategoryRow {
    QString kind;
    QString key;
    QString name;
    double average = 0;
    Money sum;
    // Months January to December (12) or years from "ab Jahr" on (20).
    QList<Money> values;

    bool operator==(const CategoryRow&) const = default;
};
using CategoryTable = QList<CategoryRow>;

constexpr int kMonths = 12;
constexpr int kYears = 20;
// Month tables of all years, one slot per year of the range.
using CategoryTableSlots = std::array<CategoryTable, kYears>;

// A period of bookings: both days included.
struct Period {
    QDate start;
    QDate end;
    bool rolling = false;
};

// The year an item text stands for ("2015" and "2015/16" give 2015).
int itemYear(const QString& itemText);
// The year item the month computations read: CB_ABJAHR for "M2" and "J2",
// else CB_JAHR.
QString yearItem(const CategoryChoices& c);
// A calendar year, or for an item with "/" the twelve months that end with
// month NME of year NJE.
Period periodOf(const QString& itemText, int NJE, int NME);

// Date of the latest booking (order "EADatum", which goEADB keeps); empty
// without bookings.
QDate latestBookingDate();
// Divisor of a month average: the complete months of `year` up to `latest`
// (at least 1) when it is the year of the latest booking, else 12.
int nMonate(int year, const QDate& latest);

// The live records of `db` in its current order and scope with their stored
// bytes, copied out of the table: the cursor stays where it is. For the
// small tables it serves: the whole table is copied in one pass of block
// reads, since a record read on its own costs a read of the file wherever
// the file's mapping does not reach. Two equal ones read the same.
struct StoredRecords {
    QList<table::FieldDef> fields;
    std::vector<std::uint32_t> recnos;
    std::size_t length = 1;
    std::vector<char> bytes; // the records of `recnos` one after another, `length` bytes each

    const char* record(std::size_t i) const { return bytes.data() + i * length; }
    bool sameAs(const StoredRecords& other) const;
};
StoredRecords storedRecords(table::DBSERVER& db);

// The records of `stored` in order, each handed to `take`(record number,
// stored bytes): no field is read through a QVariant.
template <class Take>
void forEachRecord(const StoredRecords& stored, Take take)
{
    for (std::size_t i = 0; i < stored.recnos.size(); ++i)
        take(stored.recnos[i], stored.record(i));
}

// The layout of field `f` of `db`, for reading it from the stored bytes
// forEachRecord hands on.
inline const table::FieldDef& fieldDef(const table::DBSERVER& db, table::Field f)
{
    return db.fields()[db.FIELDPOS(f) - 1];
}

// Stored text of field `f` without trailing blanks (with `leading`, without
// leading ones too), converted once.
QString trimmedText(const char* record, const table::FieldDef& f, bool leading = false);

// Texts of a short field (up to 7 bytes) converted once per stored value:
// the records that repeat a code share its string.
class ShortTexts {
public:
    template <class Convert>
    QString of(const char* record, const table::FieldDef& f, Convert convert)
    {
        if (f.width > 7)
            return convert(record, f);
        std::uint64_t key = std::uint64_t(f.width) << 56;
        std::memcpy(&key, record + f.offset, size_t(f.width));
        auto it = m_known.constFind(key);
        if (it == m_known.cend())
            it = m_known.insert(key, convert(record, f));
        return *it;
    }

private:
    QHash<std::uint64_t, QString> m_known;
};

// ---- the walk over the category accounts ----

// goHGDB stands on the group while acceptGroup and beginGroup run, so a
// caller reads further fields there.
struct CategoryGroup {
    QString kind; // BA as stored
    QString hg;   // HG
    QString name; // Benennung, trailing blanks removed
};
struct CategorySubAccount {
    QString kind, hg, ug;
    QString name;
    QByteArray keyBytes; // BA+HG+UG as stored, for comparing stored bytes
    QString fullKey;     // kind + hg + ug, made once
    const QString& key() const { return fullKey; }
};

// The category key as stored, BA (1 byte), HG and UG (2 bytes each), packed
// into one number; from a sub-account's keyBytes, a number no stored key
// gives when they are shorter.
std::uint64_t packedKey(const char* ba, const char* hg, const char* ug);
std::uint64_t packedKey(const QByteArray& keyBytes);

// Callbacks of walkCategoryAccounts; every one may be left empty.
struct CategoryWalk {
    // Main groups of the kind "U" and all after them end the walk; with
    // `skipTransfers` they are passed over instead.
    bool skipTransfers = false;
    // False leaves the group out (its sub-accounts are not visited).
    std::function<bool(const CategoryGroup&)> acceptGroup;
    std::function<void(const QString& kind)> beginSection;
    std::function<void(const CategoryGroup&)> beginGroup;
    // False stops the walk after this sub-account: the group and the kind
    // still get their closing calls.
    std::function<bool(const CategorySubAccount&)> subAccount;
    std::function<void(const CategoryGroup&)> endGroup;
    // `nextKind` is the kind of the group that follows, empty at the end.
    std::function<void(const QString& kind, const QString& nextKind)> endSection;
};

// Main groups in "SaBenennung" (by kind, then name) in sections of one kind,
// each group's sub-accounts in "SaBenennung" (by name). Leaves goHGDB and
// goUGDB in that order. Answers false when a callback stopped the walk.
bool walkCategoryAccounts(const CategoryWalk& walk);

// While one lives, the walks read the groups and sub-accounts once and
// replay them, so the tables of one computation see the same accounts and
// read them only once; the plan tables read the budget entries once too.
// Nested ones share the outermost one's accounts.
class CategoryAccountsHeld {
public:
    CategoryAccountsHeld();
    ~CategoryAccountsHeld();
    CategoryAccountsHeld(const CategoryAccountsHeld&) = delete;
    CategoryAccountsHeld& operator=(const CategoryAccountsHeld&) = delete;
};

// Nonzero while a CategoryAccountsHeld lives, another number under each
// outermost one: a computation keeps what it read once under that number.
quint64 categoryHoldGeneration();

// The rows of a table over the walk: each sub-account row filled by `fill`
// (false: stop after it), then the group's "S" row, the kind's "G" row and,
// with both totals, the savings row. Averages are sums over `divisor`, 0
// when the divisor is not above 0.
struct TableShape {
    int width = kMonths; // value elements: 12 months or 20 years
    double divisor = 12;
    QString expensesTotal = QStringLiteral("Summe AUSGABEN");
    QString incomeTotal = QStringLiteral("Summe EINNAHMEN");
};
CategoryTable buildCategoryTable(const TableShape& shape,
                                 const std::function<bool(const CategorySubAccount&, QList<Money>&)>& fill);

// ---- actual values ----

// The month table of the period of the year item; expenses positive.
CategoryTable BERECHNUNGMONATIST(const CategoryChoices& c);
// The calendar year of "bis Jahr".
CategoryTable BERECHNUNGMONATIST2J(const CategoryChoices& c);
// Each year of "ab Jahr" to "bis Jahr" into its slot (at most 20), divisor 12;
// slots after the range keep what they hold.
void BERECHNUNGMONATISTXJ(const CategoryChoices& c, CategoryTableSlots& years);

// The month tables of `count` years from a table with their months side
// by side (12 value elements per year), each into its slot with divisor 12.
void splitYears(const CategoryTable& wide, int count, CategoryTableSlots& years);

// Year divisor of the yearly averages: whole years before the year of the
// latest booking, else the last year's booked months in twelfths; at most 20.
double yearDivisor(int ab, int bis, const QDate& latest);
// The yearly table from "ab Jahr" to "bis Jahr"; `report` is told the count
// of sub-accounts begun and answers false once the user cancelled, which
// ends the walk after that sub-account. `cancelled` tells whether it did.
CategoryTable yearActual(const CategoryChoices& c, const std::function<bool(int)>& report,
                         bool* cancelled = nullptr);
// The same under the progress dialog; a cancel keeps the partial table and
// is announced in an information box.
CategoryTable BERECHNUNGJAHRIST(const CategoryChoices& c, QWidget* owner);

// ---- plan minus actual ----

CategoryTable BERECHNUNGMONATDIFF(const CategoryTable& actual, const CategoryTable& plan);
// Over the rows both tables have.
CategoryTable BERECHNUNGJAHRDIFF(const CategoryTable& actual, const CategoryTable& plan);

} // namespace analysis::category
