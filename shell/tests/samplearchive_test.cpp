// The sample household the build writes: what the archive holds, that its
// generator gives the same bytes again, and that the installed client is
// exactly what the household book and the ledger routines would write.
#include "data/tests/clientfixture.h"

#include "core/ledger.h"
#include "data/saldo_neurechnen.h"
#include "data/store.h"
#include "platform/rt/numbers.h"
#include "platform/zip/ziparchive.h"
#include "shell/stdshellwindow.h"
#include "platform/testing/collect.h"
#include "platform/testing/foldersnapshot.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kArchive = QStringLiteral(VELKARO_SAMPLE_ARCHIVE);

// The text comes back as stored, so callers that need the bare value, such as the voucher number
// or the remark, trim it with rt::AllTrim.
QString fieldText(table::DBSERVER& s, const char* name) { return s.FIELDGET(QString::fromLatin1(name)).toString(); }

// Every record of a table with the named fields, in record order.
QStringList rows(table::DBSERVER& s, const QStringList& fields)
{
    QStringList out;
    // The walk moves the shared server: afterwards it is in order 0 and stands on its last record,
    // so a caller that needs a position must set it again.
    s.SETORDER(0);
    // Record numbers start at 1; an empty table has LASTREC() 0 and gives an empty list.
    for (quint32 r = 1; r <= s.LASTREC(); ++r) {
        s.GOTO(r);
        QStringList values;
        for (const QString& f : fields)
            values << s.FIELDGET(f).toString();
        // One string per record, so comparing two snapshots also shows an added, lost or moved
        // record.
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class SampleArchiveTest : public ClientTest {
protected:
    // The sample client installed from the built archive, as on a first start.
    void install()
    {
        // The archive must lie in the program folder before MUSTERINSTALL runs. QFile::copy does
        // not overwrite, so a leftover file of that name would fail here.
        ASSERT_TRUE(QFile::copy(kArchive, programDir + QStringLiteral("MusterMandant.Zip")));
        signIn(QStringLiteral("00"));
        open(QStringLiteral("M0"));
        // The bookings are empty before the install, so what the tests count afterwards comes from
        // the archive.
        ASSERT_EQ(goEADB->LASTREC(), 0u);
        STDSHELLWINDOW shell;
        shell.MUSTERINSTALL();
        ASSERT_TRUE(goEADB);
        // The install has to run without a message box; the text of one that did appear goes into
        // the failure message.
        ASSERT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(QStringLiteral("|")).toStdString();
    }
};

TEST_F(SampleArchiveTest, HoldsExactlyTheTablesOfTheSampleClient)
{
    const auto entries = ziparc::listEntries(kArchive);
    ASSERT_TRUE(entries) << kArchive.toStdString();
    const QStringList names = eachOf(*entries, &ziparc::Entry::name);
    gcMandant = QStringLiteral("M0");
    const QStringList expected = FILL_ARRAYDB(false);
    EXPECT_EQ(expected.size(), 20);
    // Both sides are lists, so the order of the entries in the archive counts as well as their
    // names.
    EXPECT_EQ(names, expected);
}

TEST_F(SampleArchiveTest, GeneratorWritesTheSameBytesAgain)
{
    const QString again = root + QStringLiteral("again.zip");
    QProcess generator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the generator, a process of its own, start on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    generator.setProcessEnvironment(env);
    generator.start(QStringLiteral(MUSTERDATEN_BINARY), {again});
    // Two minutes instead of the 30 seconds that waitForFinished grants by default.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    const QByteArray built = fileDigest(kArchive);
    // Ruled out first, because two empty digests would compare equal below.
    ASSERT_FALSE(built.isEmpty());
    EXPECT_EQ(fileDigest(again), built);
}

TEST_F(SampleArchiveTest, InstalledBooksAreWhatTheLedgerWouldWrite)
{
    install();
    EXPECT_EQ(gcMandantName, QStringLiteral("Fam. Mustermann"));
    const quint32 count = goEADB->LASTREC();
    EXPECT_GT(count, 800u);

    // About three years of bookings, each typed in on or after its date.
    QDate first(2100, 1, 1), last(1900, 1, 1);
    QSet<QString> accounts;
    goEADB->SETORDER(0);
    for (quint32 r = 1; r <= count; ++r) {
        goEADB->GOTO(r);
        const QDate d = goEADB->FIELDGET(QStringLiteral("Datum")).toDate();
        // The start values lie the wrong way round (2100 and 1900), so the first record read
        // replaces both of them.
        first = std::min(first, d);
        last = std::max(last, d);
        EXPECT_GE(goEADB->FIELDGET(QStringLiteral("ErfDatum")).toDate(), d) << r;
        EXPECT_EQ(fieldText(*goEADB, "ID"), QStringLiteral("00")) << r;
        accounts << fieldText(*goEADB, "KTO");
    }
    // Together the two bounds ask for at least the 1088 days from 5 January 2023 to 28 December
    // 2025.
    EXPECT_LE(first, QDate(2023, 1, 5));
    EXPECT_GE(last, QDate(2025, 12, 28));
    // Set equality: an account without a booking fails just like an unknown one.
    EXPECT_EQ(accounts, (QSet<QString>{"101", "102", "103", "201", "301"}));

    // The full recompute changes no balance and no base amount.
    const QStringList balances{QStringLiteral("Saldo"), QStringLiteral("Saldo_BW"), QStringLiteral("Betrag_BW")};
    // The snapshot has to be taken before SALDO_NEURECHNEN writes to the same table.
    const QStringList before = rows(*goEADB, balances);
    SALDO_NEURECHNEN(std::nullopt);
    EXPECT_EQ(rows(*goEADB, balances), before);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Recomputing every voucher's totals changes no voucher row.
    QStringList belegFields;
    for (const char* f : {"Datum", "Beleg", "Pos", "Zugang", "Abgang", "BelSumme", "WE", "KTO", "Saldo", "EAK"})
        belegFields << QString::fromLatin1(f);
    const QStringList vouchers = rows(*goBelegDB, belegFields);
    EXPECT_GT(vouchers.size(), 300);
    // The numbers are gathered in a pass of their own, so that BELEGDATEN runs when the walk over
    // goBelegDB is over and cannot disturb its position. A number shared by several rows is
    // recomputed once per row and must still give the same result.
    QStringList numbers;
    for (quint32 r = 1; r <= goBelegDB->LASTREC(); ++r) {
        goBelegDB->GOTO(r);
        numbers << rt::AllTrim(fieldText(*goBelegDB, "Beleg"));
    }
    EXPECT_TRUE(numbers.contains(QStringLiteral("SB230001")));
    for (const QString& n : numbers)
        EXPECT_TRUE(BELEGDATEN(n));
    EXPECT_EQ(rows(*goBelegDB, belegFields), vouchers);

    // Transfer halves stand together; the franc account books in francs;
    // every fuel booking's remark is a rising odometer reading.
    goKfzDB->GOTOP();
    // Both codes of the first record joined, "0401"; the loop below compares hg + ug with this
    // text.
    const QString fuel = fieldText(*goKfzDB, "HG") + fieldText(*goKfzDB, "UG");
    ASSERT_EQ(fuel, QStringLiteral("0401"));
    const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    int transfers = 0, francs = 0, fuelings = 0;
    // Starts at 0 and rises in record order: after a reading of 1200 another 1200 would already
    // fail.
    qint64 km = 0;
    goEADB->SETORDER(0);
    for (quint32 r = 1; r <= count; ++r) {
        goEADB->GOTO(r);
        const QString ba = fieldText(*goEADB, "BA"), hg = fieldText(*goEADB, "HG"), ug = fieldText(*goEADB, "UG");
        const QString kto = fieldText(*goEADB, "KTO");
        if (ledger::isTransferOutgoing(ba, hg)) {
            ++transfers;
            // The incoming half is expected at r + 1, so an outgoing half cannot be the last
            // record.
            ASSERT_LT(r, count);
            EXPECT_TRUE(ledger::areTransferPartners(ledger::bookingKey(*goEADB, r), ledger::bookingKey(*goEADB, r + 1)))
                << r;
            // On the partner record the accounts must point at each other: its KTO is the counter
            // account of the outgoing half, and its own counter account is that half's KTO.
            goEADB->GOTO(r + 1);
            EXPECT_EQ(fieldText(*goEADB, "KTO"), ledger::counterAccount(hg, ug)) << r;
            EXPECT_EQ(ledger::counterAccount(fieldText(*goEADB, "HG"), fieldText(*goEADB, "UG")), kto) << r;
            // Back to record r, because the currency check after the branches reads the current
            // record.
            goEADB->GOTO(r);
        } else if (ledger::isTransferIncoming(ba, hg)) {
            ASSERT_GT(r, 1u);
            // The outgoing half is again the first argument, here the record before.
            EXPECT_TRUE(ledger::areTransferPartners(ledger::bookingKey(*goEADB, r - 1), ledger::bookingKey(*goEADB, r)))
                << r;
            goEADB->GOTO(r);
        }
        if (kto == QLatin1String("301")) {
            ++francs;
            EXPECT_EQ(fieldText(*goEADB, "WE"), QStringLiteral("CHF")) << r;
        } else {
            EXPECT_EQ(fieldText(*goEADB, "WE"), QStringLiteral("EUR")) << r;
        }
        if (ba == QLatin1String("A") && hg + ug == fuel) {
            ++fuelings;
            const QString remark = rt::AllTrim(fieldText(*goEADB, "Bemerkung"));
            // Checked before the conversion, since toLongLong gives 0 for text that is no number.
            ASSERT_TRUE(digits.match(remark).hasMatch()) << r << " " << remark.toStdString();
            EXPECT_GT(remark.toLongLong(), km) << r;
            km = remark.toLongLong();
            EXPECT_GT(rt::Val(fieldText(*goEADB, "Menge")), 0.0) << r;
        }
    }
    // The lower bounds keep the checks inside the loop from passing just because no such booking
    // was met.
    EXPECT_GT(transfers, 100);
    EXPECT_GE(francs, 3);
    EXPECT_GT(fuelings, 50);
}
