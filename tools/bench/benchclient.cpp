#include "tools/bench/benchclient.h"

#include "data/creators.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/schema.h"
#include "platform/os/paths.h"
#include "platform/rt/settings.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"
#include "framework/globals.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

using table::DbfFile;
using table::FieldDef;
using table::FieldType;

namespace benchclient {


const char* const Accounts[3] = {"101", "102", "201"};
const char* const Remarks[] = {"Lebensmittel", "Miete", "Strom", "Tanken", "Gehalt", "Versicherung", "Kleidung",
                               "Arzt", "Geschenk", "Zinsen", "Gemüse vom Bäcker", "Urlaub in Österreich",
                               "Gebühren", "Müllabfuhr"};
const char* const Payees[] = {"Supermarkt", "Vermieter", "Stadtwerke", "Tankstelle", "Arbeitgeber",
                              "Versicherer", "Kaufhaus", "Praxis Dr. Müller", "Bank", "Reisebüro"};

QString fileOf(const QString& stem) { return gcMandantPfad + gcMandant + stem + QStringLiteral(".DBF"); }

int recordCount()
{
    return qEnvironmentVariableIsSet("VELKARO_BENCH_RECORDS") ? qEnvironmentVariableIntValue("VELKARO_BENCH_RECORDS")
                                                                : 200000;
}

// The field values of one booking, by field name.
QVariantMap booking(std::mt19937& rng, int n)
{
    auto pick = [&](int count) { return int(rng() % unsigned(count)); };
    const QDate datum = QDate(2004, 1, 1).addDays(pick(20 * 365));
    const int kind = pick(10); // mostly expenses, some income, few transfers
    const QString ba = QString(QLatin1Char("AAAAAAEEUU"[kind]));
    const int payee = pick(10);
    const double betrag = (ba == QLatin1String("A") ? -1 : 1) * double(1 + pick(300000)) / 100.0;
    return {
        {QStringLiteral("Datum"), datum},
        {QStringLiteral("BA"), ba},
        {QStringLiteral("Beleg"), QStringLiteral("KB%1%2").arg(datum.year() % 100, 2, 10, QLatin1Char('0')).arg(n % 10000, 4, 10, QLatin1Char('0'))},
        {QStringLiteral("HG"), QStringLiteral("%1").arg(1 + pick(30), 2, 10, QLatin1Char('0'))},
        {QStringLiteral("UG"), QStringLiteral("%1").arg(1 + pick(20), 2, 10, QLatin1Char('0'))},
        {QStringLiteral("Bemerkung"), rt::Left(QString::fromUtf8(Remarks[pick(14)]) + QStringLiteral(" %1").arg(pick(1000)), 24)},
        {QStringLiteral("Betrag"), betrag},
        {QStringLiteral("WE"), QStringLiteral("EUR")},
        {QStringLiteral("KTO"), QString::fromLatin1(Accounts[pick(3)])},
        {QStringLiteral("STKZ"), pick(4) == 0 ? QStringLiteral("1%1").arg(pick(10), 2, 10, QLatin1Char('0')) : QString()},
        {QStringLiteral("EAK"), QStringLiteral("%1").arg(1 + payee, 3, 10, QLatin1Char('0'))},
        {QStringLiteral("EAName"), QString::fromUtf8(Payees[payee])},
        {QStringLiteral("Betrag_BW"), betrag},
        {QStringLiteral("BWE"), QStringLiteral("EUR")},
        {QStringLiteral("ErfDatum"), datum.addDays(pick(5))},
        {QStringLiteral("ID"), QStringLiteral("01")},
    };
}

// A plausible value of any field for generated rows of the other tables.
QVariant filler(const FieldDef& f, int n)
{
    switch (f.type) {
    case FieldType::Date:
        return QDate(2010, 1, 1).addDays(n * 7);
    case FieldType::Logical:
        return n % 5 == 0;
    case FieldType::Numeric: {
        const int digits = std::min(6, f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - 1);
        int limit = 1;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        return double(n % std::max(limit, 1));
    }
    case FieldType::Character:
        break;
    }
    const QString text = f.width >= 10 ? QStringLiteral("Größe %1").arg(n) : QString::number(n);
    return rt::Left(text, f.width);
}

// Appends rows straight to a closed table file; the index files are built
// afterwards.
void appendRows(const QString& file, int count, const std::function<QVariantMap(int)>& values)
{
    DbfFile dbf;
    QString error;
    if (!dbf.open(file, true, true, &error))
        qFatal("%s", qPrintable(error));
    for (int n = 1; n <= count; ++n) {
        QByteArray rec = dbf.blankRecord();
        const QVariantMap row = values(n);
        for (auto it = row.begin(); it != row.end(); ++it) {
            const int i = table::findField(dbf.fields(), it.key());
            if (i < 0 || !table::encodeField(dbf.fields()[i], it.value(), rec.data(), &error))
                qFatal("%s: %s", qPrintable(it.key()), qPrintable(error));
        }
        if (!dbf.appendRecord(rec.constData()))
            qFatal("append failed");
    }
    dbf.close();
}

Client::Client()
{
    const QString root = os::withSlash(dir.path());
    const QString home = root + QStringLiteral("home/");
    const QString documents = home + QStringLiteral("Documents/");
    for (const QString& d : {home, documents + QStringLiteral("Drumel/"), root + QStringLiteral("data/"),
                             root + QStringLiteral("program/")})
        QDir().mkpath(d);
    qputenv("HOME", home.toLocal8Bit());
    os::setDocumentsFolder(documents);
    os::setProgramFolder(root + QStringLiteral("program/"));
    os::setProgramFile(root + QStringLiteral("program/Velkaro"));
    os::setAppDataFolder(home + QStringLiteral(".local/share/"));
    os::setRemovableOverride(0);
    rt::resetSettings();
    rt::Clock::setInstance(&clock);
    ui::Dialogs::setInstance(&dialogs);
    os::Desktop::setInstance(&desktop);

    resetGlobals();
    gcDatenPfad = root + QStringLiteral("data/");
    gcVersion = QStringLiteral("2.8-3.7.1");
    ini = std::make_unique<INIFILESPEC>(documents + QStringLiteral("Drumel/Velkaro.INI"));
    goIniDatei = ini.get();
    MANDANTDB_NEU();
    NUTZERDB_NEU();
}

void Client::use(int records)
{
    auto it = made.find(records);
    if (it != made.end()) {
        gcMandant = it->second;
        gcMandantPfad = gcDatenPfad + QStringLiteral("Mandant_") + gcMandant + QLatin1Char('/');
        return;
    }
    const QString code = QStringLiteral("M%1").arg(made.size() + 1);
    made[records] = code;
    // The client's empty tables, then its books.
    gcMandant = code;
    OPENDBGLOBAL();
    CLOSEDBGLOBAL();
    std::mt19937 rng(20240615);
    appendRows(fileOf(QStringLiteral("EADB")), records, [&](int n) { return booking(rng, n); });
    appendRows(fileOf(QStringLiteral("FinUG")), 3, [](int n) {
        const QString kto = QString::fromLatin1(Accounts[n - 1]);
        return QVariantMap{{QStringLiteral("HG"), kto.left(1)},
                           {QStringLiteral("UG"), kto.mid(1)},
                           {QStringLiteral("Benennung"), QStringLiteral("Girokonto %1").arg(kto)},
                           {QStringLiteral("WE"), QStringLiteral("EUR")},
                           {QStringLiteral("Anf_Betrag"), 1000.0 * n}};
    });
    appendRows(fileOf(QStringLiteral("FinHG")), 2, [](int n) {
        return QVariantMap{{QStringLiteral("HG"), QString::number(n)},
                           {QStringLiteral("Benennung"), n == 1 ? QStringLiteral("Bankkonten") : QStringLiteral("Bargeld")}};
    });
    for (const data::TableDef* t : data::clientTables()) {
            if (t->stem == QLatin1String("EADB") || t->stem == QLatin1String("FinUG") || t->stem == QLatin1String("FinHG"))
                continue;
            const QString file = fileOf(t->stem);
            appendRows(file, 300, [&](int n) {
                QVariantMap row;
                for (const FieldDef& f : t->fields)
                    row[f.name] = filler(f, n);
                return row;
            });
        }
        INDEX_NEU(true);
        // The first open adds the transfer categories of the accounts.
        OPENDBGLOBAL();
        CLOSEDBGLOBAL();
        if (!dialogs.shown.isEmpty())
            qWarning("generating the client showed: %s", qPrintable(dialogs.shown.first().text));
}

Client& client()
{
    static Client c;
    return c;
}

std::vector<int> sizes()
{
    if (qEnvironmentVariableIsSet("VELKARO_BENCH_RECORDS"))
        return {recordCount()};
    return {10000, 100000, 200000};
}

void withSizes(benchmark::internal::Benchmark* b)
{
    for (int n : sizes())
        b->Arg(n);
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The limit of the read-only passes: the closed bookings table read in 64 KB
// blocks, each amount parsed to cents and summed. Best of five, in seconds.
double plainReadPass()
{
    const QString file = fileOf(QStringLiteral("EADB"));
    DbfFile probe;
    QString error;
    if (!probe.open(file, false, false, &error))
        qFatal("%s", qPrintable(error));
    const FieldDef betrag = probe.fields()[table::findField(probe.fields(), QStringLiteral("Betrag"))];
    const int header = probe.headerLength(), length = probe.recordLength();
    const std::uint32_t n = probe.recordCount();
    probe.close();
    const std::size_t perBlock = std::size_t(65536 / length);
    std::vector<char> block(perBlock * std::size_t(length));
    double best = 1e9;
    std::int64_t sum = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        sum = 0;
        for (std::uint32_t first = 0; first < n; first += std::uint32_t(perBlock)) {
            const std::size_t count = std::min<std::size_t>(perBlock, n - first);
            const off_t at = off_t(header) + off_t(first) * length;
            if (::pread(fd, block.data(), count * std::size_t(length), at) != ssize_t(count * std::size_t(length)))
                qFatal("read failed");
            for (std::size_t i = 0; i < count; ++i) {
                const char* p = block.data() + i * std::size_t(length) + betrag.offset;
                std::int64_t v = 0;
                bool neg = false;
                for (const char* e = p + betrag.width; p < e; ++p) {
                    if (*p == '-')
                        neg = true;
                    else if (*p >= '0' && *p <= '9')
                        v = v * 10 + (*p - '0');
                }
                sum += neg ? -v : v;
            }
        }
        ::close(fd);
        best = std::min(best, seconds(t0));
    }
    static volatile std::int64_t sink;
    sink = sum;
    return best;
}

} // namespace benchclient
