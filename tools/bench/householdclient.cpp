/*
 * Builds the test data behind the household benchmarks by writing table files directly, then runs
 * timed work on it. Preparing a size switches the shared client to it and, on the first request in
 * the process, replaces the small tables, rewrites part of the bookings in place and has the
 * indexes rebuilt. The generators depend on each other through numbers: object numbers, group
 * codes and the first year must agree between tables, or bookings would point at nothing. Fixed
 * seeds and row arithmetic make each generated table repeatable.
 */
#include "tools/bench/householdclient.h"

#include "data/creators.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "platform/table/dbffile.h"
#include "platform/table/fileops.h"

#include <QApplication>
#include <set>

using namespace benchclient;
using table::DbfFile;

namespace householdclient {

namespace {

// Pads to two digits, so 5 becomes "05"; a number of three digits would pass through uncut.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Expense groups 21 to 30 are the company's, the others the household's.
QString kindOf(int hg) { return hg >= 21 && hg <= 30 ? QStringLiteral("F") : QStringLiteral("H"); }

// plans() draws its index with pick(9), so that 9 has to follow the length of this list.
const char* const Codes[] = {"T1", "W1", "W2", "M1", "M2", "M3", "M4", "M6", "J1"};
constexpr int ObjectCount = 200;

// Object 1 gets 200010, which has to equal BigObject. Object 200 gets 202000, well below
// SpareNumber, so renumbering to the spare number meets no generated object.
QString objectNumber(int i) { return QString::number(200000 + 10 * i); }

// Replaces a small table of the closed client by `count` rows of `values`.
void refill(const QString& stem, int count, const std::function<QVariantMap(int)>& values)
{
    // The last four characters of the path are taken as the extension and exchanged for the
    // index's. Both files go before createIfMissing(), which would otherwise keep the old table
    // and its rows.
    const QString file = fileOf(stem);
    table::eraseFile(file);
    table::eraseFile(file.left(file.size() - 4) + QStringLiteral(".CDX"));
    if (!data::createIfMissing(stem))
        qFatal("cannot create %s", qPrintable(stem));
    appendRows(file, count, values);
}

void groupsAndAccounts()
{
    // A and E groups 01 to 30, the vehicle's group 31, each with 20 sub-accounts.
    struct Group {
        QString ba;
        int hg;
    };
    std::vector<Group> groups;
    for (const char* ba : {"A", "E"})
        for (int hg = 1; hg <= 30; ++hg)
            groups.push_back({QString::fromLatin1(ba), hg});
    groups.push_back({QStringLiteral("A"), 31});
    // Row numbers start at 1, hence the n - 1 here and in the other row functions.
    refill(QStringLiteral("HGDB"), int(groups.size()), [&](int n) {
        const Group& g = groups[size_t(n - 1)];
        const bool expense = g.ba == QLatin1String("A");
        const QString name = g.hg == 31 ? QStringLiteral("Auto Kombi")
                                        : (expense ? QStringLiteral("Ausgaben ") : QStringLiteral("Einnahmen ")) + two(g.hg);
        return QVariantMap{{QStringLiteral("BA"), g.ba},
                           {QStringLiteral("HG"), two(g.hg)},
                           {QStringLiteral("KA"), expense ? kindOf(g.hg) : QStringLiteral("H")},
                           {QStringLiteral("Benennung"), name}};
    });
    const int perGroup = 20;
    // Integer division picks the group and the remainder the sub-account: row 20 is sub-account 20
    // of the first group, row 21 is sub-account 01 of the second. The 61 groups give 1,220 rows.
    refill(QStringLiteral("UGDB"), int(groups.size()) * perGroup, [&](int n) {
        const Group& g = groups[size_t((n - 1) / perGroup)];
        const int ug = (n - 1) % perGroup + 1;
        return QVariantMap{{QStringLiteral("BA"), g.ba},
                           {QStringLiteral("HG"), two(g.hg)},
                           {QStringLiteral("UG"), two(ug)},
                           {QStringLiteral("Benennung"), QStringLiteral("Konto %1 %2").arg(two(g.hg), two(ug))}};
    });
}

void plans()
{
    // The fixed seed gives the same plans in each run. The draws are taken in the order written,
    // so adding, removing or moving a pick() changes the values that follow it.
    std::mt19937 rng(1990);
    auto pick = [&](int count) { return int(rng() % unsigned(count)); };
    refill(QStringLiteral("Budget"), 1000, [&](int n) {
        const bool daily1990 = n == 1;
        const QDate beginn = daily1990 ? QDate(1990, 1, 1) : QDate(1995, 1, 1).addDays(pick(29 * 365));
        // Two of three plans stay open-ended with a null date; the others end 30 days to about ten
        // years after they begin.
        const QDate ende = daily1990 || pick(3) ? QDate() : beginn.addDays(30 + pick(10 * 365));
        const bool expense = daily1990 || pick(4) != 0;
        const double betrag = double(1 + pick(200000)) / 100.0;
        return QVariantMap{{QStringLiteral("Beginn"), beginn},
                           {QStringLiteral("Ende"), ende},
                           {QStringLiteral("PlanBetrag"), betrag},
                           {QStringLiteral("HK"), QString::fromLatin1(daily1990 ? "T1" : Codes[pick(9)])},
                           {QStringLiteral("Auto"), pick(5) == 0},
                           {QStringLiteral("Bemerkung"), QStringLiteral("Plan %1").arg(n)},
                           {QStringLiteral("BA"), expense ? QStringLiteral("A") : QStringLiteral("E")},
                           {QStringLiteral("HG"), two(1 + pick(30))},
                           {QStringLiteral("UG"), two(1 + pick(20))},
                           {QStringLiteral("KTO"), QString::fromLatin1(Accounts[pick(3)])}};
    });
}

void vehicles()
{
    // The big vehicle on group 31 (fuel 02, purchase 01), three more on
    // expense groups of the generated books.
    refill(QStringLiteral("KFZDB"), 4, [](int n) {
        const bool big = n == 1;
        // Rows 2 to 4 land on groups 27, 28 and 29, which kindOf() counts as the company's.
        const QString hg = big ? QStringLiteral("31") : two(25 + n);
        return QVariantMap{{QStringLiteral("Benennung"), big ? QStringLiteral("Kombi") : QStringLiteral("Wagen %1").arg(n)},
                           {QStringLiteral("HG"), hg},
                           {QStringLiteral("UG"), QStringLiteral("02")},
                           {QStringLiteral("UG2"), QStringLiteral("01")},
                           {QStringLiteral("KFZ_NR"), QStringLiteral("B-VK %1").arg(n)},
                           {QStringLiteral("UnBuchWert"), 30000.0},
                           {QStringLiteral("NeuWert"), 30000.0},
                           {QStringLiteral("RestWert"), 0.0},
                           {QStringLiteral("ZulDatum"), QDate(FirstYear, 1, 1)},
                           {QStringLiteral("VerkDatum"), QDate()},
                           {QStringLiteral("KmAnfang"), 1000.0},
                           {QStringLiteral("KmEnde"), 0.0}};
    });
}

void objects()
{
    std::mt19937 rng(2001);
    auto pick = [&](int count) { return int(rng() % unsigned(count)); };
    refill(QStringLiteral("AFAObj"), ObjectCount, [&](int n) {
        const int hg = 1 + pick(30);
        const int nd = 3 + pick(8);
        const bool declining = pick(3) == 0;
        // At most 7,299 days after the first of January 2004, which is still in December 2023 and
        // so within LastYear.
        const QDate datum = QDate(FirstYear, 1, 1).addDays(pick(20 * 365));
        // A straight-line object's rate follows from its life: 8 years give 12.5 percent. A
        // declining one has a fixed 25 percent and a WJahr two years short of date plus life:
        // bought in 2010 for 5 years, it gets 2013.
        return QVariantMap{{QStringLiteral("InvNr"), objectNumber(n)},
                           {QStringLiteral("Datum"), datum},
                           {QStringLiteral("HG"), two(hg)},
                           {QStringLiteral("UG"), two(1 + pick(20))},
                           {QStringLiteral("Benennung"), QStringLiteral("Objekt %1").arg(n)},
                           {QStringLiteral("Betrag_BW"), double(50000 + pick(5000000)) / 100.0},
                           {QStringLiteral("BWE"), QStringLiteral("EUR")},
                           {QStringLiteral("ND"), nd},
                           {QStringLiteral("Art"), declining ? QStringLiteral("D") : QStringLiteral("L")},
                           {QStringLiteral("AfaSatz"), declining ? 25.0 : 100.0 / nd},
                           {QStringLiteral("WJahr"), declining ? datum.year() + nd - 2 : 0},
                           {QStringLiteral("AusBuchDat"), pick(10) == 0 ? datum.addYears(nd - 1) : QDate()},
                           {QStringLiteral("KA"), kindOf(hg)}};
    });
}

// Rewrites bookings in place: every tenth one to the big vehicle, every
// hundredth (offset 1) to a purchase with a useful life.
void bookings()
{
    DbfFile dbf;
    QString error;
    if (!dbf.open(fileOf(QStringLiteral("EADB")), true, true, &error))
        qFatal("%s", qPrintable(error));
    const auto& fields = dbf.fields();
    // One buffer serves all records. put() changes only this copy, and nothing reaches the table
    // before writeRecord().
    QByteArray rec(dbf.recordLength(), ' ');
    auto put = [&](const char* name, const QVariant& value) {
        const int i = table::findField(fields, QString::fromLatin1(name));
        if (i < 0 || !table::encodeField(fields[i], value, rec.data(), &error))
            qFatal("%s: %s", name, qPrintable(error));
    };
    // Reads the same buffer, so it sees what put() has already stored there. The name must be a
    // field of the table, as the index is used unchecked.
    auto get = [&](const char* name) {
        return table::decodeField(fields[table::findField(fields, QString::fromLatin1(name))], rec.constData());
    };
    // Taking the absolute value first makes both amounts negative whatever sign the booking had.
    auto expense = [&] {
        put("BA", QStringLiteral("A"));
        put("Betrag", -std::abs(get("Betrag").toDouble()));
        put("Betrag_BW", -std::abs(get("Betrag_BW").toDouble()));
    };
    int purchase = 0;
    for (std::uint32_t r = 1; r <= dbf.recordCount(); ++r) {
        // The two selections can't overlap: 10, 20, 30 go to the vehicle, 1, 101, 201 become
        // purchases.
        if (r % 10 != 0 && r % 100 != 1)
            continue;
        if (!dbf.readRecord(r, rec.data()))
            qFatal("read failed");
        expense();
        const QDate datum = get("Datum").toDate();
        if (r % 10 == 0) {
            const int j = int(r / 10);
            const bool fuel = j % 4 == 0;
            put("HG", QStringLiteral("31"));
            // Record 40 (j = 4) is fuel, record 50 (j = 5) the vehicle's single purchase. The rest
            // spread over 03 to 08, so they never fall on 01 or 02: record 70 gets 04.
            put("UG", fuel ? QStringLiteral("02") : j == 5 ? QStringLiteral("01") : two(3 + j % 6));
            // The offset j % 37 stays below one day's 40 km, so a later date always has a higher
            // reading. Record 400 dated 11 January 2004 gives 1000 + 400 + 3 = 1403.
            if (fuel) {
                // The odometer grows with the date: about 40 km a day.
                put("Bemerkung", QString::number(1000 + QDate(FirstYear, 1, 1).daysTo(datum) * 40 + j % 37));
                put("Menge", QString::number(30 + j % 25));
                put("ME", QStringLiteral("Liter"));
            }
        } else {
            const int k = purchase++;
            // On an expense category even where the booking was a transfer.
            put("HG", two(1 + k % 30));
            put("UG", two(1 + k % 20));
            put("ND", 1 + k % 10);
            // The first 50 purchases go to BigObject, the next 450 in turn to objects 2 to 200: k
            // = 248 reaches the last and k = 249 starts again at 2. Later ones carry no number,
            // and every eighth of them gets a disposal date. BigObject has its full 50 only from
            // 4,901 records on.
            if (k < 50)
                put("InvNr", objectNumber(1));
            else if (k < 500)
                put("InvNr", objectNumber(2 + (k - 50) % (ObjectCount - 1)));
            else if (k % 8 == 0)
                put("AusBuchDat", datum.addYears(2));
        }
        if (!dbf.writeRecord(r, rec.constData()))
            qFatal("write failed");
    }
    dbf.commit();
    dbf.close();
    const QString file = fileOf(QStringLiteral("EADB"));
    // An index built before these rewrites would still hold the old values, so it is removed once
    // the table is closed.
    table::eraseFile(file.left(file.size() - 4) + QStringLiteral(".CDX"));
}

} // namespace

void use(int records)
{
    static std::set<int> done;
    client().use(records);
    // The switch above is needed on each call, the generation only once per size. Running it again
    // would repeat the work on bookings already rewritten.
    if (!done.insert(records).second)
        return;
    groupsAndAccounts();
    plans();
    vehicles();
    objects();
    bookings();
    // Has to follow all the generators, since they replace tables and delete index files.
    INDEX_NEU(false);
    // The open adds the transfer categories again.
    OPENDBGLOBAL();
    CLOSEDBGLOBAL();
}

void measure(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& prepare)
{
    // use() leaves the client closed, so the tables are opened here, before prepare() positions
    // anything in them. Both stay outside the timed work.
    use(recordCount());
    OPENDBGLOBAL();
    if (prepare)
        prepare();
    benchtiming::measure(state, plainReadPass, [&](int) { work(); });
    CLOSEDBGLOBAL();
}

int run(int argc, char** argv)
{
    // Generating here means that the use() inside measure() finds its size done and merely
    // switches to it.
    return benchclient::runBenchmarks(argc, argv, [] { use(recordCount()); });
}

} // namespace householdclient
