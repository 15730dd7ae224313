#include "data/tests/clientfixture.h"

#include "core/datenimport.h"
#include "data/usercrypt.h"
#include "platform/os/paths.h"
#include "platform/testing/foldersnapshot.h"
#include "platform/testing/powercut.h"
#include "platform/testing/refusingdisk.h"

#include <QCryptographicHash>

namespace {

void writeFile(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class DatenImportTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        old = root + QStringLiteral("alt/");
        QDir().mkpath(old);
    }

    // The older version's client table (with its index) holding `ids`, and
    // its user table with a reversibly stored password, the no-password
    // marker and a hash, under the file names' odd spellings.
    void makeOldTables(const QStringList& ids)
    {
        ASSERT_TRUE(QFile::copy(dataRoot + QStringLiteral("Mandant.DBF"), old + QStringLiteral("Mandant.dbf")));
        ASSERT_TRUE(QFile::copy(dataRoot + QStringLiteral("Mandant.CDX"), old + QStringLiteral("Mandant.cdx")));
        {
            MANDANTDB clients(old + QStringLiteral("Mandant"));
            ASSERT_TRUE(clients.USED());
            for (const QString& id : ids)
                if (id != QLatin1String("0"))
                    addRow(clients, {{"ID", id}, {"Benennung", QStringLiteral("Familie ") + id}});
            clients.CLOSE();
        }
        ASSERT_TRUE(QFile::copy(dataRoot + QStringLiteral("Nutzer.DBF"), old + QStringLiteral("nutzer.DBF")));
        NUTZERDB users(old + QStringLiteral("nutzer"));
        ASSERT_TRUE(users.USED());
        addRow(users, {{"LoginName", data::encipher("ANNA")}, {"PassWort", data::encipher("GEHEIM")},
                       {"Nr", data::encipher("01")}, {"Erlaubnis", data::encipher("111111")}});
        addRow(users, {{"LoginName", data::encipher("BEN")}, {"PassWort", data::encipher(data::noPasswordMarker())},
                       {"Nr", data::encipher("02")}, {"Erlaubnis", data::encipher("100000")}});
        hashed = data::hashPassword("TOR");
        addRow(users, {{"LoginName", data::encipher("CARL")}, {"PassWort", hashed},
                       {"Nr", data::encipher("03")}, {"Erlaubnis", data::encipher("110000")}});
        users.CLOSE();
    }
    QMap<QString, QByteArray> commonDigests() const
    {
        QMap<QString, QByteArray> out;
        for (const char* f : {"Mandant.DBF", "Mandant.CDX", "Nutzer.DBF", "Nutzer.CDX"})
            out[QString::fromLatin1(f)] = fileDigest(dataRoot + QString::fromLatin1(f));
        return out;
    }
    // The user table of the data root `folder` (the live one when empty).
    QStringList passwords(const QString& folder = QString())
    {
        NUTZERDB users(os::withSlash(folder.isEmpty() ? gcDatenPfad : folder) + QStringLiteral("Nutzer"));
        QStringList out;
        users.SETORDER(0);
        for (users.GOTOP(); !users.EoF(); users.SKIP())
            out << users.FIELDGET(QStringLiteral("PassWort")).toString();
        return out;
    }

    QString old;
    QString hashed;
};

TEST_F(DatenImportTest, ChecksComeFirstAndCopyNothing)
{
    const auto before = commonDigests();
    EXPECT_EQ(IMPORTDATEN27(old), QStringLiteral("Die Datei <MANDANT.DBF> wurde nicht gefunden!"));

    writeFile(old + QStringLiteral("Mandant.dbf"), "x");
    EXPECT_EQ(IMPORTDATEN27(old), QStringLiteral("Die Datei <NUTZER.DBF> wurde nicht gefunden!"));

    writeFile(old + QStringLiteral("nutzer.DBF"), "y");
    writeFile(old + QStringLiteral("Daten"), "a file, not a folder");
    // without the trailing separator, as a user picks the folder
    EXPECT_EQ(IMPORTDATEN27(root + QStringLiteral("alt")), QStringLiteral("Das Unterverzeichnis \\Daten\\ existiert nicht!"));

    EXPECT_EQ(commonDigests(), before);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DatenImportTest, TakesOverTheClientsButTheSampleClient)
{
    open(QStringLiteral("M1"));
    makeOldTables({"0", "3"});
    const QByteArray eadb("M3 bookings"), cdx("M3 index");
    writeFile(old + QStringLiteral("Daten/M3EADB.DBF"), eadb);
    writeFile(old + QStringLiteral("Daten/M3EADB.CDX"), cdx);
    writeFile(old + QStringLiteral("Daten/M0EADB.DBF"), "sample");
    // A table the old data hold without its index: an index left in the
    // client's folder from before would not fit the table copied over.
    writeFile(old + QStringLiteral("Daten/M3Beleg.DBF"), "M3 vouchers");
    writeFile(clientFile(QStringLiteral("M3"), QStringLiteral("Beleg.CDX")), "stale index");
    writeFile(clientFile(QStringLiteral("M3"), QStringLiteral("Bemerk.CDX")), "index of a table not imported");
    const bool sampleFolder = QFileInfo::exists(dataRoot + QStringLiteral("Mandant_M0"));
    const auto sampleStamp = stamp(clientFile(QStringLiteral("M0"), QStringLiteral("EADB.DBF")));

    EXPECT_EQ(IMPORTDATEN27(old), QString());

    EXPECT_EQ(fileDigest(clientFile(QStringLiteral("M3"), QStringLiteral("EADB.DBF"))), QCryptographicHash::hash(eadb, QCryptographicHash::Sha1));
    EXPECT_EQ(fileDigest(clientFile(QStringLiteral("M3"), QStringLiteral("EADB.CDX"))), QCryptographicHash::hash(cdx, QCryptographicHash::Sha1));
    EXPECT_EQ(QDir(dataRoot + QStringLiteral("Mandant_M3")).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("M3Beleg.DBF"), QStringLiteral("M3Bemerk.CDX"), QStringLiteral("M3EADB.CDX"),
                           QStringLiteral("M3EADB.DBF")}));
    EXPECT_EQ(QFileInfo::exists(dataRoot + QStringLiteral("Mandant_M0")), sampleFolder);
    EXPECT_EQ(stamp(clientFile(QStringLiteral("M0"), QStringLiteral("EADB.DBF"))), sampleStamp);
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));

    // The copied client table is the global one, in its order.
    ASSERT_TRUE(goMandantDB);
    EXPECT_EQ(goMandantDB->LASTREC(), 2u);
    EXPECT_TRUE(goMandantDB->SEEK(QStringLiteral("3")));
    EXPECT_EQ(text(*goMandantDB, "Benennung"), QStringLiteral("Familie 3"));
    // The user table came without its index file: none of the old one is left.
    EXPECT_FALSE(os::fileExists(dataRoot + QStringLiteral("Nutzer.CDX")));

    // No password stays stored reversibly.
    const QStringList stored = passwords();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_NE(data::decipher(stored[0]), QStringLiteral("GEHEIM"));
    EXPECT_TRUE(data::verifyPassword(QStringLiteral("GEHEIM"), stored[0]));
    EXPECT_FALSE(data::verifyPassword(QStringLiteral("ANDERS"), stored[0]));
    EXPECT_TRUE(data::isNoPasswordMarker(stored[1]));
    EXPECT_EQ(rt::Trim(stored[2]), hashed);
}

TEST_F(DatenImportTest, AFailedCopyAnswersItsReason)
{
    makeOldTables({"0", "3", "4"});
    writeFile(old + QStringLiteral("Daten/M3EADB.DBF"), "M3 bookings");
    writeFile(old + QStringLiteral("Daten/M4EADB.DBF"), "M4 bookings");
    // The client M3 is open here: its bookings table cannot be replaced.
    open(QStringLiteral("M3"));
    const auto liveStamp = stamp(clientFile(QStringLiteral("M3"), QStringLiteral("EADB.DBF")));

    const QString reason = IMPORTDATEN27(old);
    EXPECT_EQ(reason, QStringLiteral("Die Datei ") + clientFile(QStringLiteral("M3"), QStringLiteral("EADB.DBF"))
                          + QStringLiteral(" konnte nicht kopiert werden!"));
    EXPECT_EQ(stamp(clientFile(QStringLiteral("M3"), QStringLiteral("EADB.DBF"))), liveStamp);
    EXPECT_EQ(gcMandant, QStringLiteral("M3"));
    ASSERT_TRUE(goMandantDB);
    ASSERT_TRUE(goNutzerDB);
    EXPECT_TRUE(goNutzerDB->USED());

    // A client folder that cannot be made.
    CLOSEDBGLOBAL();
    gcMandant = QStringLiteral("M1");
    QDir(dataRoot + QStringLiteral("Mandant_M3")).removeRecursively();
    writeFile(dataRoot + QStringLiteral("Mandant_M3"), "in the way");
    EXPECT_EQ(IMPORTDATEN27(old), QStringLiteral("Das Verzeichnis ") + dataRoot
                                      + QStringLiteral("Mandant_M3/ konnte nicht erstellt werden!"));
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
}

// The hashes of the imported passwords refused by the disk: the import
// answers why and leaves the live client and user tables as they were; the
// old user table never stands in the live one's place with its passwords
// stored reversibly (no one could sign in with one).
TEST_F(DatenImportTest, RefusedHashesLeaveTheLiveTablesAlone)
{
    makeOldTables({"0"});
    QDir().mkpath(old + QStringLiteral("Daten"));
    const auto before = commonDigests();
    QString reason;
    {
        RefusingDisk disk({QStringLiteral("Nutzer.DBF-journal")});
        reason = IMPORTDATEN27(old);
        EXPECT_GT(disk.refused(), 0);
    }
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(commonDigests(), before);
    for (const QString& p : passwords())
        EXPECT_NE(data::decipher(p), QStringLiteral("GEHEIM"));
}

// The staged copy of the user table never stays beside the live one: not
// after a step the disk refuses (told), nor after an import cut short by a
// stop (the next import clears it first and ends without it).
TEST_F(DatenImportTest, NoStagedUserTableStays)
{
    makeOldTables({"0"});
    QDir().mkpath(old + QStringLiteral("Daten"));
    auto staged = [&] {
        return QDir(dataRoot).entryList({QStringLiteral("NeuNutzer*")}, QDir::Files | QDir::Hidden);
    };
    // The hashes, the client table's copy, the user table's copy.
    for (const char* refused : {"NeuNutzer.DBF-journal", "/Mandant.DBF.neu", "/Nutzer.DBF.neu"}) {
        SCOPED_TRACE(refused);
        QString reason;
        {
            RefusingDisk disk({QString::fromLatin1(refused)});
            reason = IMPORTDATEN27(old);
            EXPECT_GT(disk.refused(), 0);
        }
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(staged().join(QLatin1Char(' ')), QString());
    }
    // What a stop after the hashes leaves.
    QFile::remove(dataRoot + QStringLiteral("NeuNutzer.DBF"));
    ASSERT_TRUE(QFile::copy(old + QStringLiteral("nutzer.DBF"), dataRoot + QStringLiteral("NeuNutzer.DBF")));
    writeFile(dataRoot + QStringLiteral("NeuNutzer.DBF-journal"), QByteArray(8, '\0'));
    writeFile(dataRoot + QStringLiteral("NeuNutzer.CDX.neu"), "part");
    EXPECT_EQ(IMPORTDATEN27(old), QString());
    EXPECT_EQ(staged().join(QLatin1Char(' ')), QString());
    EXPECT_TRUE(data::verifyPassword(QStringLiteral("GEHEIM"), passwords().value(0)));
}

// A power cut anywhere in the import: the live user table after it is the
// one from before or the imported one with its passwords hashed.
TEST_F(DatenImportTest, PowerCutNeverLeavesAPasswordStoredReversibly)
{
    makeOldTables({"0"});
    QDir().mkpath(old + QStringLiteral("Daten"));
    const QStringList before = passwords();
    int images = 0, imported = 0;
    powercut::cutDuring(
        dataRoot, root + QStringLiteral("images/"), [&] { EXPECT_EQ(IMPORTDATEN27(old), QString()); }, 200, 3,
        [&](const powercut::Cut& cut) {
            ++images;
            // The hashed copy goes once it is in place.
            if (cut.last) {
                EXPECT_FALSE(os::fileExists(cut.image + QStringLiteral("NeuNutzer.DBF")));
            }
            const QStringList stored = passwords(cut.image);
            if (stored == before)
                return;
            ++imported;
            ASSERT_EQ(stored.size(), 3) << "step " << cut.step << ", seed " << cut.seed;
            EXPECT_TRUE(data::verifyPassword(QStringLiteral("GEHEIM"), stored[0]))
                << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
        });
    EXPECT_GT(imported, 0);
    EXPECT_LT(imported, images);
}

TEST(TempDirectory, EndsWithTheSeparator)
{
    const QString t = TEMPDIRECTORY();
    EXPECT_TRUE(t.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(t.endsWith(QStringLiteral("//")));
    EXPECT_TRUE(QFileInfo(t).isDir());
}
