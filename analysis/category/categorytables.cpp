/*
 * Sums the bookings by category and lays them out as table rows: one per sub-account, a sum per
 * group, a total per kind and the savings row. A computation first adds up the bookings in one
 * pass under a packed category key, then walks the stored groups and sub-accounts and fetches each
 * one's sums, so accounts without bookings still get a row of zeros. The plan tables go through
 * the same walk and row builder with another fill function, which lets the difference functions at
 * the end pair rows by index. Accounts read once are kept between calls and checked against the
 * stored bytes, or reused unchecked while a hold is open. The functions switch the order and
 * record position of the shared tables and do not put them back.
 */
#include "analysis/category/categorytables.h"

#include "analysis/abbruch.h"
#include "core/monat.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace analysis::category {

namespace {

Money total(const QList<Money>& values)
{
    Money sum;
    for (Money m : values)
        sum += m;
    return sum;
}

// A divisor of zero does occur: yearDivisor gives 0 for a single year when there are no bookings
// at all. The average is then 0 instead of a division by zero.
double averageOf(Money sum, double divisor) { return divisor > 0 ? sum.toDouble() / divisor : 0.0; }

// Record numbers of the bookings dated from `from` to `to` (DTOS bytes) in
// record order, found through the date index; none without that index.
std::optional<std::vector<std::uint32_t>> bookingsBetween(table::DBSERVER& ea, const QByteArray& from,
                                                          const QByteArray& to)
{
    // Without the index the caller gets no list and reads the whole table instead. The order stays
    // on "EADatum" afterwards.
    if (!ea.SETORDER(QStringLiteral("EADatum")))
        return std::nullopt;
    // The values returned here are set again once the record numbers are taken, so the narrowed
    // range does not stay on the shared table for its other users.
    const QVariant top = ea.ORDERSCOPE(table::TOPSCOPE, QString::fromLatin1(from));
    const QVariant bottom = ea.ORDERSCOPE(table::BOTTOMSCOPE, QString::fromLatin1(to));
    std::vector<std::uint32_t> records = ea.orderRecords();
    ea.ORDERSCOPE(table::TOPSCOPE, top);
    ea.ORDERSCOPE(table::BOTTOMSCOPE, bottom);
    // Into record order through a bit per record: a year's ten thousand
    // numbers cost a comparison sort several times more.
    std::vector<std::uint64_t> bits(std::size_t(ea.LASTREC()) / 64 + 1);
    // Record 130 sets bit 2 of word 2, and the loop below turns that back into 2 * 64 + 2 = 130.
    // The size check keeps a number beyond the bitmap from being written outside it.
    for (std::uint32_t r : records)
        if (r / 64 < bits.size())
            bits[r / 64] |= std::uint64_t(1) << (r % 64);
    std::size_t n = 0;
    // Each round takes the lowest set bit and clears it with b & (b - 1), so the numbers come out
    // ascending. Writing into the same vector works because there are never more set bits than
    // there were numbers; the resize cuts off what duplicates would leave over.
    for (std::size_t w = 0; w < bits.size(); ++w)
        for (std::uint64_t b = bits[w]; b != 0; b &= b - 1)
            records[n++] = std::uint32_t(w * 64 + std::countr_zero(b));
    records.resize(n);
    return records;
}

// The bookings summed by category key in one pass in record order, each
// amount at the element `slot`(date bytes "YYYYMMDD") gives, none for -1:
// the same sums as a walk over each category's bookings in order
// "EABAHGUG" from the first date on. With a date range only the bookings
// of that range are read.
class BookingSums {
public:
    // All the summing happens in the constructor; afterwards the object is only looked up. `slot`
    // gets a pointer to date bytes without a terminator and must return -1 or an index below
    // `width`, as the result is used unchecked. `from` and `to` only save reading: `slot` has to
    // test the range itself, because without the index every booking is passed to it.
    template <class Slot>
    BookingSums(int width, Slot slot, const QByteArray& from = {}, const QByteArray& to = {})
    {
        table::DBSERVER& ea = *goEADB;
        const table::FieldDef& ba = fieldDef(ea, fld::EADB::BA);
        const table::FieldDef& hg = fieldDef(ea, fld::EADB::HG);
        const table::FieldDef& ug = fieldDef(ea, fld::EADB::UG);
        const table::FieldDef& datum = fieldDef(ea, fld::EADB::Datum);
        const table::FieldDef& betrag = fieldDef(ea, fld::EADB::Betrag_BW);
        const bool hideDeleted = rt::settings().deleted;
        auto add = [&](std::uint32_t, const char* p) {
            // The first byte of a stored record is its deletion mark. These block reads deliver
            // marked records too, so the setting that hides them has to be applied here.
            if (hideDeleted && p[0] == '*')
                return;
            const int at = slot(p + datum.offset);
            if (at < 0)
                return;
            // The first booking of a category creates its list with `width` zero amounts; later
            // ones add to it.
            QList<Money>& values = m_sums[packedKey(p + ba.offset, p + hg.offset, p + ug.offset)];
            if (values.isEmpty())
                values.resize(width);
            values[at] += Money::fromCents(table::decodeCents(betrag, p));
        };
        const auto records = from.isEmpty() ? std::nullopt : bookingsBetween(ea, from, to);
        // Below a quarter of the table the records are fetched singly, otherwise in blocks: with
        // 40000 bookings, 9999 hits go the first way and 10000 the second. Every route ends in the
        // same `add`, so the choice affects speed and not the sums.
        if (records && records->size() < ea.LASTREC() / 4) {
            // A short range's bookings lie scattered over the file: each is
            // taken from the file's mapping instead of reading every block
            // it touches, which comes to most of the file.
            // A few records ahead are asked for early, so their pages
            // need not be waited for one by one.
            constexpr std::size_t Ahead = 16;
            const std::vector<std::uint32_t>& rs = *records;
            for (std::size_t i = 0; i < std::min(Ahead, rs.size()); ++i)
                ea.prefetchRecord(rs[i]);
            QByteArray record;
            for (std::size_t i = 0; i < rs.size(); ++i) {
                // Together with the loop before, this keeps the request 16 records ahead: reading
                // entry 0 asks for entry 16, entry 1 for entry 17, until the list runs out.
                if (i + Ahead < rs.size())
                    ea.prefetchRecord(rs[i + Ahead]);
                if (ea.readRecordAt(rs[i], record))
                    add(rs[i], record.constData());
            }
        } else if (records)
            ea.readRecordsAt(*records, add);
        else
            ea.readRecordsAt(1, ea.LASTREC(), add);
    }

    // Fills `values` with the sums of the sub-account (zeros without bookings).
    void fill(const CategorySubAccount& sub, QList<Money>& values) const
    {
        const auto found = m_sums.find(packedKey(sub.keyBytes));
        // The sizes must agree, so the table's width has to be the width the sums were made with;
        // otherwise the row keeps its zeros.
        if (found != m_sums.end() && found->second.size() == values.size())
            values = found->second;
    }

private:
    std::unordered_map<std::uint64_t, QList<Money>> m_sums;
};

// Reads n digits without a terminator. One character that is no digit makes the whole result 0, so
// a blank date gives month 0, which the slot functions turn into -1.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Turns the sign of kind "A" only. It has to run before the row is summed, because group sums,
// kind totals and the savings row are all built from the turned values.
void negateExpenses(const CategorySubAccount& sub, QList<Money>& values)
{
    if (sub.kind == QLatin1String("A"))
        for (Money& m : values)
            m = -m;
}

// The month table of one period over the category accounts.
CategoryTable monthActual(const Period& p, int divisor)
{
    // As "YYYYMMDD" texts, dates compare byte by byte in time order: "20240229" is less than
    // "20240301". Both ends of the period count.
    const QByteArray from = rt::DTOS(p.start).toLatin1();
    const QByteArray to = rt::DTOS(p.end).toLatin1();
    const BookingSums sums(kMonths, [&](const char* d) {
        if (std::memcmp(d, from.constData(), 8) < 0 || std::memcmp(d, to.constData(), 8) > 0)
            return -1;
        // The element is the calendar month, not the position in the period. For a rolling period
        // from April 2023 to March 2024, April 2023 lands in element 3 and March 2024 in element
        // 2; twelve months in a row never share an element.
        const int month = digits(d + 4, 2);
        return month >= 1 && month <= kMonths ? month - 1 : -1;
    }, from, to);
    TableShape shape;
    shape.divisor = divisor;
    return buildCategoryTable(shape, [&](const CategorySubAccount& sub, QList<Money>& values) {
        sums.fill(sub, values);
        negateExpenses(sub, values);
        return true;
    });
}

// The row order of the tables follows from these orders: storedRecords copies in the active order,
// so this must run before the groups and sub-accounts are read.
void setOrders()
{
    goHGDB->SETORDER(QStringLiteral("SaBenennung"));
    goUGDB->SETORDER(QStringLiteral("SaBenennung"));
}

} // namespace

// Packs one byte of BA and two each of HG and UG into the lower 40 bits. The cast to unsigned char
// matters for characters above 127: sign extension would otherwise fill the higher bits and make
// different keys equal.
std::uint64_t packedKey(const char* ba, const char* hg, const char* ug)
{
    auto b = [](char c) { return std::uint64_t(static_cast<unsigned char>(c)); };
    return b(ba[0]) | b(hg[0]) << 8 | b(hg[1]) << 16 | b(ug[0]) << 24 | b(ug[1]) << 32;
}

std::uint64_t packedKey(const QByteArray& keyBytes)
{
    const char* k = keyBytes.constData();
    // A key shorter than five bytes becomes all ones. No packed key can have that value, since its
    // upper 24 bits are zero, so the lookup finds nothing.
    return keyBytes.size() < 5 ? ~std::uint64_t(0) : packedKey(k, k + 1, k + 3);
}

// Reads the table once in record order into one block and then copies the records out in the
// active order, which the caller must have set. Only the second step leaves out deleted records.
StoredRecords storedRecords(table::DBSERVER& db)
{
    StoredRecords out;
    const bool hideDeleted = rt::settings().deleted;
    out.fields = db.fields();
    const std::vector<std::uint32_t> order = db.orderRecords();
    // Starts at 1 so that the deletion mark in byte 0 is included even without fields; beyond that
    // the length reaches to the end of the furthest field.
    std::size_t len = 1;
    for (const table::FieldDef& f : out.fields)
        len = std::max(len, std::size_t(f.offset + f.width));
    out.length = len;
    std::vector<char> all(std::size_t(db.LASTREC()) * len);
    db.readRecordsAt(1, db.LASTREC(), [&](std::uint32_t r, const char* p) {
        std::memcpy(all.data() + std::size_t(r - 1) * len, p, len);
    });
    out.recnos.reserve(order.size());
    out.bytes.reserve(order.size() * len);
    for (const std::uint32_t r : order) {
        if (r < 1 || r > db.LASTREC())
            continue;
        const char* p = all.data() + std::size_t(r - 1) * len;
        if (hideDeleted && p[0] == '*')
            continue;
        out.recnos.push_back(r);
        out.bytes.insert(out.bytes.end(), p, p + len);
    }
    return out;
}

// Record numbers are compared as well as bytes, because the kept accounts hold the number by which
// walkCategoryAccounts goes to a group's record. The field layout counts too: equal bytes cut
// differently would give other texts.
bool StoredRecords::sameAs(const StoredRecords& other) const
{
    auto sameField = [](const table::FieldDef& a, const table::FieldDef& b) {
        return a.name == b.name && a.type == b.type && a.width == b.width && a.decimals == b.decimals
               && a.offset == b.offset;
    };
    return length == other.length && recnos == other.recnos && bytes == other.bytes
           && std::equal(fields.cbegin(), fields.cend(), other.fields.cbegin(), other.fields.cend(), sameField);
}

// Cuts the spaces off the raw bytes before converting, so only the remaining text is converted.
// Trailing spaces always go, leading ones on request; an all-blank field gives a text of length 0.
QString trimmedText(const char* record, const table::FieldDef& f, bool leading)
{
    const char* p = record + f.offset;
    const char* end = p + f.width;
    while (end > p && end[-1] == ' ')
        --end;
    while (leading && p < end && *p == ' ')
        ++p;
    return rt::fromCp1252(p, int(end - p));
}

int itemYear(const QString& itemText) { return int(rt::Val(itemText)); }

// For the two-year choices this is the first year; the second comes from `bisJahr` in the 2J
// functions.
QString yearItem(const CategoryChoices& c)
{
    if (c.zeitraum == QLatin1String("M2") || c.zeitraum == QLatin1String("J2"))
        return QString::number(c.abJahr);
    return c.jahr;
}

Period periodOf(const QString& itemText, int NJE, int NME)
{
    // A "/" in the item text means twelve months ending with month NME: NJE 2024 and NME 3 give 1
    // April 2023 to 31 March 2024. If NME is outside 1 to 12, the item is read as a calendar year.
    if (itemText.contains(QLatin1Char('/')) && NME >= 1 && NME <= 12) {
        const QDate end = MONATEOF(QDate(NJE, NME, 1));
        return {MONATBOM(end).addMonths(-11), end, true};
    }
    const int y = itemYear(itemText);
    return {QDate(y, 1, 1), QDate(y, 12, 31), false};
}

QDate latestBookingDate()
{
    goEADB->SETORDER(QStringLiteral("EADatum"));
    goEADB->GOBOTTOM();
    // With no booking to stand on, the result is an invalid date, which nMonate and yearDivisor
    // both check for.
    if (goEADB->EoF())
        return {};
    return goEADB->FIELDGET(fld::EADB::Datum).toDate();
}

int nMonate(int year, const QDate& latest)
{
    if (!latest.isValid() || latest.year() != year)
        return 12;
    // The integer division is 1 only on the last day of the month, so a month counts once it is
    // complete. A latest booking on 30 April gives 3 + 1 = 4, on 29 April 3 + 0 = 3. In January
    // the result would be 0 until the 31st, hence the minimum of 1.
    const int n = latest.month() - 1 + latest.day() / MONATEOF(latest).day();
    return std::max(1, n);
}

namespace {

// The main groups in walk order with their sub-accounts and record numbers.
struct HeldGroup {
    CategoryGroup group;
    std::uint32_t recno = 0;
    QList<CategorySubAccount> subs;
};
using HeldAccounts = QList<HeldGroup>;

// Number of open CategoryAccountsHeld objects. `held` is filled by the first walk under a hold,
// not when the hold opens, and cleared when the last one closes.
int heldDepth = 0;
std::optional<HeldAccounts> held;

HeldAccounts readAccounts(const StoredRecords& ugRecords, const StoredRecords& hgRecords)
{
    table::DBSERVER& hgdb = *goHGDB;
    table::DBSERVER& ugdb = *goUGDB;
    // BA, HG, (UG,) Benennung; a group has no UG.
    const std::array<table::FieldDef, 3> hf{fieldDef(hgdb, fld::HGDB::BA), fieldDef(hgdb, fld::HGDB::HG),
                                            fieldDef(hgdb, fld::HGDB::Benennung)};
    const std::array<table::FieldDef, 4> uf{fieldDef(ugdb, fld::UGDB::BA), fieldDef(ugdb, fld::UGDB::HG),
                                            fieldDef(ugdb, fld::UGDB::UG), fieldDef(ugdb, fld::UGDB::Benennung)};
    auto text = [](const char* record, const table::FieldDef& f) { return rt::fromCp1252(record + f.offset, f.width); };
    auto raw = [](const char* record, const table::FieldDef& f) { return QByteArray(record + f.offset, f.width); };

    // Sub-accounts by their group's stored BA+HG, each group's in name order.
    // They come grouped ("SaBenennung"), so a run shares its kind and group
    // texts and its list.
    QHash<QByteArray, QList<CategorySubAccount>> subs;
    QByteArray runKey;
    QString kind, hg;
    QList<CategorySubAccount>* run = nullptr;
    ShortTexts ugTexts;
    forEachRecord(ugRecords, [&](std::uint32_t, const char* r) {
        const QByteArrayView ba(r + uf[0].offset, uf[0].width), h(r + uf[1].offset, uf[1].width);
        // The pointer into the hash is fetched again at every change of key, as an insertion may
        // move the lists; within a run nothing is inserted. Should a key come back later, its
        // existing list is continued.
        if (!run || QByteArrayView(runKey).first(ba.size()) != ba || QByteArrayView(runKey).sliced(ba.size()) != h) {
            runKey = ba.toByteArray() + h.toByteArray();
            kind = text(r, uf[0]);
            hg = text(r, uf[1]);
            run = &subs[runKey];
        }
        CategorySubAccount sub{kind, hg, ugTexts.of(r, uf[2], text), trimmedText(r, uf[3]), {}, {}};
        // keyBytes is BA, HG and UG joined as stored. packedKey reads it at positions 0, 1 and 3,
        // so the field widths must be 1, 2 and 2.
        sub.keyBytes.resize(runKey.size() + uf[2].width);
        std::memcpy(sub.keyBytes.data(), runKey.constData(), size_t(runKey.size()));
        std::memcpy(sub.keyBytes.data() + runKey.size(), r + uf[2].offset, size_t(uf[2].width));
        // kind + hg + ug in one conversion: joining three texts costs more.
        sub.fullKey = rt::fromCp1252(sub.keyBytes.constData(), int(sub.keyBytes.size()));
        run->append(std::move(sub));
    });
    HeldAccounts out;
    forEachRecord(hgRecords, [&](std::uint32_t recno, const char* r) {
        HeldGroup g{{text(r, hf[0]), text(r, hf[1]), trimmedText(r, hf[2])}, recno, {}};
        // A group without sub-accounts gets an empty list. Sub-accounts whose BA and HG match no
        // group are attached nowhere and appear in no table.
        g.subs = subs.value(raw(r, hf[0]) + raw(r, hf[1]));
        out << g;
    });
    return out;
}

// The accounts as last read, with the stored records they were read from.
struct AccountsRead {
    StoredRecords ug, hg;
    HeldAccounts accounts;
    bool valid = false;
};

// The accounts of the stored groups and sub-accounts. Converting them costs
// several times reading their bytes, and every table of the page walks
// them: while the bytes are those of the last read, its accounts serve.
HeldAccounts currentAccounts()
{
    static AccountsRead last;
    setOrders();
    StoredRecords ug = storedRecords(*goUGDB);
    StoredRecords hg = storedRecords(*goHGDB);
    // The stored bytes are read on every call and only the conversion is saved, so a changed,
    // added or deleted account shows up at the next call.
    if (!last.valid || !ug.sameAs(last.ug) || !hg.sameAs(last.hg)) {
        last.accounts = readAccounts(ug, hg);
        last.ug = std::move(ug);
        last.hg = std::move(hg);
        last.valid = true;
    }
    return last.accounts;
}

// 0 means that no hold is open. `holdsMade` only counts up, so a later hold never gets the number
// of an earlier one; BudgetWalk relies on this to tell whether its kept entries belong to the
// present hold.
quint64 holdGeneration = 0;
quint64 holdsMade = 0;

} // namespace

CategoryAccountsHeld::CategoryAccountsHeld()
{
    // Holds may be nested: only the outermost starts a new generation, and only its end drops the
    // accounts.
    if (heldDepth++ == 0)
        holdGeneration = ++holdsMade;
}

CategoryAccountsHeld::~CategoryAccountsHeld()
{
    if (--heldDepth == 0) {
        held.reset();
        holdGeneration = 0;
    }
}

quint64 categoryHoldGeneration() { return holdGeneration; }

// Calls the set callbacks section by section, a section being a run of groups of one kind. A false
// from `subAccount` stops the walk, and the return value tells whether it ran through.
bool walkCategoryAccounts(const CategoryWalk& walk)
{
    // Owns the accounts for the length of this walk when no hold is open; `groups` then refers to
    // it.
    HeldAccounts read;
    if (heldDepth > 0 && !held)
        held = currentAccounts();
    else if (heldDepth == 0)
        read = currentAccounts();
    const HeldAccounts& groups = heldDepth > 0 ? *held : read;
    // Needed again here because held accounts skip currentAccounts: the callbacks find both tables
    // in the same order either way.
    setOrders();
    table::DBSERVER& hgdb = *goHGDB;
    const QString transfer = QStringLiteral("U");

    bool going = true;
    qsizetype i = 0;
    const qsizetype n = groups.size();
    while (going && i < n) {
        const QString kind = groups[i].group.kind;
        if (kind == transfer) {
            // A transfer group normally ends the whole walk, including whatever kinds would follow
            // it. With skipTransfers it is passed over and the walk goes on.
            if (!walk.skipTransfers)
                break;
            ++i;
            continue;
        }
        if (walk.beginSection)
            walk.beginSection(kind);
        for (; i < n && groups[i].group.kind == kind; ++i) {
            const HeldGroup& g = groups[i];
            // The callers read further fields of the group's record.
            if (walk.acceptGroup || walk.beginGroup)
                hgdb.GOTO(g.recno);
            // A rejected group gets neither beginGroup nor endGroup, so it leaves no sum row.
            if (walk.acceptGroup && !walk.acceptGroup(g.group))
                continue;
            if (walk.beginGroup)
                walk.beginGroup(g.group);
            for (qsizetype k = 0; going && k < g.subs.size(); ++k)
                if (walk.subAccount)
                    going = walk.subAccount(g.subs[k]);
            // Runs even after a stop, as does endSection below, so a cancelled table still has the
            // sums for the rows it got.
            if (walk.endGroup)
                walk.endGroup(g.group);
            if (!going) {
                ++i;
                break;
            }
        }
        // Kind of the group that follows, or an empty text at the end and after a stop. The budget
        // plan list uses it to place its expenses total between "A" and "E".
        const QString next = going && i < n ? groups[i].group.kind : QString();
        if (walk.endSection)
            walk.endSection(kind, next);
    }
    return going;
}

// `fill` receives a list of shape.width zeros and adds or assigns the amounts; its return value
// goes back to the walk, where false stops it. The row is kept in that case too.
CategoryTable buildCategoryTable(const TableShape& shape,
                                 const std::function<bool(const CategorySubAccount&, QList<Money>&)>& fill)
{
    CategoryTable rows;
    // The first two mark where the current section and group begin in `rows`; the last two are the
    // indexes of the kind totals, -1 until there is one.
    qsizetype kindFirst = 0, groupFirst = 0, expenses = -1, income = -1;
    const QList<Money> zeros(shape.width);

    auto close = [&](CategoryRow& row) {
        row.sum = total(row.values);
        row.average = averageOf(row.sum, shape.divisor);
    };
    auto sumOf = [&](CategoryRow row, qsizetype from, bool groupsOnly) {
        Money* out = row.values.data();
        for (qsizetype i = from; i < rows.size(); ++i) {
            const CategoryRow& r = std::as_const(rows)[i];
            // A kind total adds up only the group sums, as these already contain their
            // sub-accounts: with sub-accounts of 30 and 20 and their group sum of 50, adding every
            // row would give 100.
            if (groupsOnly && r.kind != QLatin1String("S"))
                continue;
            const Money* in = r.values.constData();
            for (qsizetype j = 0, n = std::min<qsizetype>(shape.width, r.values.size()); j < n; ++j)
                out[j] += in[j];
        }
        close(row);
        return row;
    };

    CategoryWalk walk;
    walk.beginSection = [&](const QString&) { kindFirst = rows.size(); };
    walk.beginGroup = [&](const CategoryGroup&) { groupFirst = rows.size(); };
    walk.subAccount = [&](const CategorySubAccount& sub) {
        CategoryRow row{sub.kind, sub.key(), sub.name, 0, {}, zeros};
        const bool going = fill(sub, row.values);
        close(row);
        rows.append(std::move(row));
        return going;
    };
    walk.endGroup = [&](const CategoryGroup& g) {
        rows.append(sumOf({QStringLiteral("S"), g.kind + g.hg, g.name, 0, {}, zeros}, groupFirst, false));
    };
    walk.endSection = [&](const QString& kind, const QString&) {
        CategoryRow row{QStringLiteral("G"), QStringLiteral("? "), QStringLiteral("Summe Fehlbuchung"), 0, {}, zeros};
        if (kind == QLatin1String("A")) {
            row.key = kind;
            row.name = shape.expensesTotal;
            expenses = rows.size();
        } else if (kind == QLatin1String("E")) {
            row.key = kind;
            row.name = shape.incomeTotal;
            income = rows.size();
        }
        rows.append(sumOf(row, kindFirst, true));
    };
    walkCategoryAccounts(walk);

    // The savings row needs both totals. Expenses are positive by now, so it is a plain
    // subtraction: 3000 income less 2200 expenses gives 800.
    if (expenses >= 0 && income >= 0) {
        CategoryRow row{QStringLiteral("G"), QStringLiteral("D "), QStringLiteral("Summe SPARBETRAG"), 0, {}, zeros};
        for (int j = 0; j < shape.width; ++j)
            row.values[j] = rows[income].values[j] - rows[expenses].values[j];
        close(row);
        rows.append(row);
    }
    return rows;
}

CategoryTable BERECHNUNGMONATIST(const CategoryChoices& c)
{
    setOrders();
    const QDate latest = latestBookingDate();
    const QString item = yearItem(c);
    const Period p = periodOf(item, c.NJE, c.NME);
    // A rolling period always divides by 12. A calendar year that holds the latest booking divides
    // by its completed months, so a running year is not averaged over months still to come.
    return monthActual(p, p.rolling ? 12 : nMonate(p.start.year(), latest));
}

CategoryTable BERECHNUNGMONATIST2J(const CategoryChoices& c)
{
    setOrders();
    const QDate latest = latestBookingDate();
    // The text is a bare year number without "/", so this is a calendar year even when the page's
    // item is the rolling one.
    const Period p = periodOf(QString::number(c.bisJahr), c.NJE, c.NME);
    return monthActual(p, nMonate(c.bisJahr, latest));
}

void BERECHNUNGMONATISTXJ(const CategoryChoices& c, CategoryTableSlots& years)
{
    setOrders();
    const int a = c.abJahr;
    // From 2010 to 2014 this is 5. Ranges longer than kYears keep their first years, and a
    // reversed range returns with the slots untouched.
    const int count = std::min(kYears, c.bisJahr - a + 1);
    if (count <= 0)
        return;
    // One walk over the whole range fills the months of every year side by
    // side; each year's table is then its slice of the same rows.
    const int last = a + count - 1;
    const QByteArray from = rt::DTOS(QDate(a, 1, 1)).toLatin1();
    const BookingSums sums(count * kMonths, [&](const char* d) {
        const int y = digits(d, 4);
        const int month = digits(d + 4, 2);
        if (std::memcmp(d, from.constData(), 8) < 0 || y < a || y > last || month < 1 || month > kMonths)
            return -1;
        // With a range from 2020, a booking of March 2022 goes to element 2 * 12 + 3 - 1 = 26.
        return (y - a) * kMonths + month - 1;
    });
    TableShape shape;
    shape.width = count * kMonths;
    const CategoryTable wide = buildCategoryTable(shape, [&](const CategorySubAccount& sub, QList<Money>& values) {
        sums.fill(sub, values);
        negateExpenses(sub, values);
        return true;
    });
    splitYears(wide, count, years);
}

void splitYears(const CategoryTable& wide, int count, CategoryTableSlots& years)
{
    // Each slot's rows are overwritten in place: no table is freed and built anew.
    const int filled = std::min(count, kYears);
    std::array<CategoryRow*, kYears> rowsOf{};
    for (int i = 0; i < filled; ++i) {
        CategoryTable& table = years[size_t(i)];
        table.resize(wide.size());
        // Fetched after the resize, which may move the rows; no table changes its size after this,
        // so the pointers hold through the loop below.
        rowsOf[size_t(i)] = table.data();
    }
    // A slot refilled for the same accounts keeps its equal texts: taking
    // the new ones would free the old ones row by row. Texts of one read of
    // the accounts share their characters, so most are equal at a glance.
    auto keep = [](QString& to, const QString& from) {
        if (!(to.constData() == from.constData() && to.size() == from.size()) && to != from)
            to = from;
    };
    // Row by row: each wide row is read once for all its years.
    for (qsizetype k = 0; k < wide.size(); ++k) {
        const CategoryRow& w = wide[k];
        for (int i = 0; i < filled; ++i) {
            CategoryRow& row = rowsOf[size_t(i)][k];
            keep(row.kind, w.kind);
            keep(row.key, w.key);
            keep(row.name, w.name);
            const qsizetype from = qsizetype(i) * kMonths;
            // Year 2 takes elements 24 to 35. A wide row that ends earlier gives a shorter or
            // empty list instead of reading past its end.
            const qsizetype n = std::clamp<qsizetype>(w.values.size() - from, 0, kMonths);
            row.values.resize(n);
            std::copy_n(w.values.constBegin() + std::min(from, w.values.size()), n, row.values.begin());
            // The wide row's sum covers all years, so sum and average are made anew from the
            // slice. The average divides by twelve for every year, a running one included.
            row.sum = total(row.values);
            row.average = averageOf(row.sum, kMonths);
        }
    }
}

// Years before that of the latest booking count in full, otherwise the last year counts by its
// months: 2020 to 2024 with a latest booking in April 2024 gives 4 + 4 / 12 = 4.33, and 5 once
// there is a booking in 2025. Unlike nMonate, a begun month counts whole.
double yearDivisor(int ab, int bis, const QDate& latest)
{
    const int last = latest.isValid() ? latest.year() : 0;
    const double d = bis < last ? bis - ab + 1 : (bis - ab) + (latest.isValid() ? latest.month() : 0) / 12.0;
    return std::min(double(kYears), d);
}

CategoryTable yearActual(const CategoryChoices& c, const std::function<bool(int)>& report, bool* cancelled)
{
    const int a = c.abJahr;
    const int b = c.bisJahr;
    setOrders();
    const QDate latest = latestBookingDate();
    TableShape shape;
    shape.width = kYears;
    shape.divisor = yearDivisor(a, b, latest);
    const QByteArray from = rt::DTOS(QDate(a, 1, 1)).toLatin1();
    const BookingSums sums(kYears, [&](const char* d) {
        const int y = digits(d, 4);
        if (std::memcmp(d, from.constData(), 8) < 0 || y < a || y > b || y - a >= kYears)
            return -1;
        return y - a;
    });
    int counter = 0;
    bool stopped = false;
    CategoryTable rows = buildCategoryTable(shape, [&](const CategorySubAccount& sub, QList<Money>& values) {
        // The bookings are already summed when the first report is made. A false ends the walk
        // after this sub-account, whose row is still filled.
        const bool going = !report || report(++counter);
        sums.fill(sub, values);
        negateExpenses(sub, values);
        stopped = stopped || !going;
        return going;
    });
    if (cancelled)
        *cancelled = stopped;
    return rows;
}

CategoryTable BERECHNUNGJAHRIST(const CategoryChoices& c, QWidget* owner)
{
    auto progress = std::make_unique<DLGPROGRESS>(owner);
    progress->CAPTION(QStringLiteral("Berechnung Ist Jahreswerte..."));
    progress->CANCEL(true);
    progress->COUNT(goUGDB->COUNT());
    progress->SHOW(3);
    progress->UPDATETEXT(QStringLiteral("Bitte warten ..."));
    bool cancelled = false;
    CategoryTable rows = yearActual(c, [&](int n) { return progress->UPDATE(n); }, &cancelled);
    // The progress window is closed and destroyed before the message about the cancelled
    // calculation appears. The rows finished until then are returned all the same.
    progress->ENDDIALOG();
    progress.reset();
    if (cancelled)
        meldeBerechnungAbgebrochen(owner);
    return rows;
}

namespace {

// Plan minus actual, so spending 620 against a plan of 500 gives -120. Rows are paired by index
// and labelled from the actual table, so both tables must come from the same accounts; `count`
// must not exceed the actual rows.
CategoryTable difference(const CategoryTable& actual, const CategoryTable& plan, qsizetype count)
{
    CategoryTable out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const CategoryRow& a = actual[i];
        CategoryRow row{a.kind, a.key, a.name, 0, {}, QList<Money>(a.values.size())};
        // A missing plan row or element counts as zero, which leaves the negated actual value.
        const CategoryRow* p = i < plan.size() ? &plan[i] : nullptr;
        row.average = (p ? p->average : 0.0) - a.average;
        row.sum = (p ? p->sum : Money()) - a.sum;
        for (qsizetype j = 0; j < a.values.size(); ++j)
            row.values[j] = (p && j < p->values.size() ? p->values[j] : Money()) - a.values[j];
        out.append(row);
    }
    return out;
}

} // namespace

CategoryTable BERECHNUNGMONATDIFF(const CategoryTable& actual, const CategoryTable& plan)
{
    // Keeps every actual row, with or without a plan row beside it.
    return difference(actual, plan, actual.size());
}

CategoryTable BERECHNUNGJAHRDIFF(const CategoryTable& actual, const CategoryTable& plan)
{
    // Stops at the shorter table, so rows that only one of them has are left out.
    return difference(actual, plan, std::min(actual.size(), plan.size()));
}

} // namespace analysis::category
