/*
 * Checks the table side of DBSERVER without index orders: the bytes written to the DBF file, the
 * conversion and refusal of field values, movement past deleted records, sharing between cursors
 * and processes, and the answers to damaged files. Tests write through a cursor and then read the
 * file's bytes, a second cursor or an outside reader to see what arrived. Cursors on one file
 * share a single open table, which holds changes until COMMIT or CLOSE, so a test has to commit
 * before it looks at the bytes. The settings in rt::settings() apply to later opens and moves and
 * are put back within a test where further steps depend on them.
 */
#include "platform/rt/cp1252.h"
#include "platform/rt/money.h"
#include "platform/rt/settings.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/testing/holdingprocess.h"
#include "platform/testing/testenv.h"
#include "platform/testing/unknownfields.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <sys/wait.h>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

class DbServerTest : public VelkaroTest {
protected:
    QString makeBookings(const QString& name = QStringLiteral("M0EADB"))
    {
        const QString file = root + name;
        EXPECT_TRUE(DBCREATE(file, bookingFields())) << qPrintable(lastTableError());
        return file;
    }

    // Three bookings; #2 deleted.
    QString threeWithSecondDeleted()
    {
        const QString file = makeBookings();
        DBSERVER db(file);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(db.APPEND());
            EXPECT_TRUE(db.FIELDPUT("KTO", QStringLiteral("10%1").arg(i)));
        }
        db.GOTO(2);
        EXPECT_TRUE(db.DELETE());
        EXPECT_TRUE(db.COMMIT());
        return file;
    }
};

TEST_F(DbServerTest, BookingsTableHasTheDbaseHeaderLayout)
{
    const QString file = makeBookings();
    const QByteArray b = fileBytes(file + ".DBF");
    // The header takes 32 bytes, 25 field descriptors of 32 bytes and one closing byte, 833 in
    // all; with no records, the end mark at offset 833 makes it 834.
    ASSERT_EQ(b.size(), 834);
    EXPECT_EQ(quint8(b[0]), 0x03);
    EXPECT_EQ(quint8(b[8]) | (quint8(b[9]) << 8), 833);
    // One deletion flag byte plus the widths of all fields. Both lengths are stored with the low
    // byte first.
    EXPECT_EQ(quint8(b[10]) | (quint8(b[11]) << 8), 183);
    EXPECT_EQ(quint8(b[29]), 0x03);
    EXPECT_EQ(quint8(b[832]), 0x0D);
    EXPECT_EQ(quint8(b[833]), 0x1A);
    // Names are stored in capitals and filled with zero bytes to eleven.
    EXPECT_EQ(b.mid(32, 11), QByteArray("DATUM\0\0\0\0\0\0", 11));

    DBSERVER db(file);
    ASSERT_TRUE(db.USED());
    EXPECT_EQ(db.FCOUNT(), 25);
    EXPECT_EQ(db.FIELDNAME(15), "EANAME");
    // Field positions count from 1, so 0 and 26 are both outside the 25 fields and give an empty
    // name, not an error.
    EXPECT_EQ(db.FIELDNAME(26), "");
    EXPECT_EQ(db.FIELDNAME(0), "");
    EXPECT_EQ(db.NAME(), "M0EADB");
    EXPECT_EQ(db.LASTREC(), 0u);
    // An empty table is at its beginning and its end at once.
    EXPECT_TRUE(db.EoF());
    EXPECT_TRUE(db.BOF());
}

TEST_F(DbServerTest, CharactersAreStoredInWindows1252)
{
    const QString file = makeBookings();
    DBSERVER db(file);
    ASSERT_TRUE(db.APPEND());
    ASSERT_TRUE(db.FIELDPUT("me", QStringLiteral("Stück")));
    ASSERT_TRUE(db.COMMIT());
    const QByteArray b = fileBytes(file + ".DBF");
    // The deletion flag and the widths of the fields in front of ME, 56 in all; it has to be
    // adapted if bookingFields() changes before that field.
    const int meOffset = 1 + 8 + 1 + 8 + 2 + 2 + 24 + 10;
    // One byte per character: five for the text and three blanks to fill the width of 8. In UTF-8
    // the umlaut would take two bytes and shift the rest.
    EXPECT_EQ(b.mid(833 + meOffset, 8), QByteArray("\x53\x74\xFC\x63\x6B\x20\x20\x20", 8));
    EXPECT_EQ(db.FIELDGET("ME").toString(), QStringLiteral("Stück   "));

    EXPECT_TRUE(db.FIELDPUT("ME", QStringLiteral("€")));
    // The euro sign exists in Windows-1252, the omega does not. Such text is refused as a whole
    // and the former value stays, instead of a substitute character being stored.
    EXPECT_FALSE(db.FIELDPUT("ME", QStringLiteral("Ω")));
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_EQ(db.FIELDGET("ME").toString(), QStringLiteral("€       "));
    // Too long text is cut to the field's width.
    EXPECT_TRUE(db.FIELDPUT("UG", QStringLiteral("12345")));
    EXPECT_EQ(db.FIELDGET("UG").toString(), "12");
}

TEST_F(DbServerTest, NumbersAreFormattedOrRefused)
{
    ASSERT_TRUE(DBCREATE(root + "num", {{"Betrag", FieldType::Numeric, 12, 2}, {"KursF", FieldType::Numeric, 16, 7},
                                       {"ND", FieldType::Numeric, 2, 0}}));
    DBSERVER db(root + "num");
    ASSERT_TRUE(db.APPEND());
    // A field of a new record that has not been filled reads as zero.
    EXPECT_EQ(db.FIELDGET("Betrag").toDouble(), 0.0);
    ASSERT_TRUE(db.FIELDPUT("Betrag", -1234.5));
    ASSERT_TRUE(db.FIELDPUT("KursF", 0.934579439));
    ASSERT_TRUE(db.FIELDPUT("ND", 5));
    ASSERT_TRUE(db.COMMIT());
    const QByteArray b = fileBytes(root + "num.DBF");
    // Main header, three descriptors and the closing byte: 129. Within the record the fields then
    // begin at 1, 13 and 29, as the widths are 12 and 16 after the flag byte.
    const int hdr = 32 + 3 * 32 + 1;
    EXPECT_EQ(b.mid(hdr + 1, 12), QByteArray("    -1234.50"));
    EXPECT_EQ(b.mid(hdr + 13, 16), QByteArray("       0.9345794"));
    EXPECT_EQ(b.mid(hdr + 29, 2), QByteArray(" 5"));
    // The value read back is the one rounded to seven decimals, not the 0.934579439 that was put.
    EXPECT_DOUBLE_EQ(db.FIELDGET("KursF").toDouble(), 0.9345794);

    struct Case { QVariant value; bool ok; double readBack; };
    // The cases build on each other: a refused value leaves the one before, which readBack
    // repeats. What counts is the length with sign and two decimals: 999999999.99 and -99999999.99
    // fill the 12 places exactly, while -999999999.99 needs 13 and is refused. Numbers are not cut
    // as text is, since a cut number would be a wrong one.
    const Case cases[] = {
        {12345678901.0, false, -1234.5},
        {999999999.99, true, 999999999.99},
        {-99999999.99, true, -99999999.99},
        {-999999999.99, false, -99999999.99},
        {QVariant::fromValue(Money::fromCents(-1050)), true, -10.5},
        {QStringLiteral("abc"), false, -10.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db.FIELDPUT("Betrag", c.value), c.ok) << qPrintable(c.value.toString());
        EXPECT_DOUBLE_EQ(db.FIELDGET("Betrag").toDouble(), c.readBack) << qPrintable(c.value.toString());
    }
    // Three digits do not fit the width of 2, and the message names the field.
    EXPECT_FALSE(db.FIELDPUT("ND", 100));
    EXPECT_TRUE(db.lastError().contains("ND"));
}

// Has a separate DBF reader judge the file, so that an error made alike in our writing and reading
// does not go unnoticed.
TEST_F(DbServerTest, DbfreadReadsBackWhatWeWrote)
{
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    if (QProcess::execute(python, {"-c", "import dbfread"}) != 0)
        GTEST_SKIP() << "python3-dbfread is not installed";
    const QString file = makeBookings();
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.APPEND());
        EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2024, 1, 5)));
        EXPECT_TRUE(db.FIELDPUT("BA", "A"));
        EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Brötchen")));
        EXPECT_TRUE(db.FIELDPUT("ME", QStringLiteral("Stück")));
        EXPECT_TRUE(db.FIELDPUT("Betrag", -1234.5));
        EXPECT_TRUE(db.FIELDPUT("ND", 5));
        EXPECT_TRUE(db.FIELDPUT("KTO", "101"));
        ASSERT_TRUE(db.APPEND());
        EXPECT_TRUE(db.FIELDPUT("BA", "E"));
        EXPECT_TRUE(db.FIELDPUT("Saldo", 17.25));
        // Closing writes the records out before the other process reads the file.
        ASSERT_TRUE(db.CLOSE());
    }
    // Prints field definitions and records as one JSON object. Dates have no JSON form, so they
    // are turned into ISO text; a blank date becomes null.
    const char* script = R"(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
out = {'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
       'records': [{k: (v.isoformat() if hasattr(v, 'isoformat') else v) for k, v in r.items()} for r in t]}
print(json.dumps(out))
)";
    QProcess p;
    p.start(python, {"-c", script, file + ".DBF"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray fieldsOut = out["fields"].toArray();
    const auto defs = bookingFields();
    ASSERT_EQ(fieldsOut.size(), defs.size());
    for (int i = 0; i < defs.size(); ++i) {
        const QJsonArray f = fieldsOut[i].toArray();
        EXPECT_EQ(f[0].toString(), defs[i].name.toUpper());
        // The enumerator's value is the type letter of the file format, so it can be compared as a
        // character.
        EXPECT_EQ(f[1].toString(), QString(QChar(char(defs[i].type))));
        EXPECT_EQ(f[2].toInt(), defs[i].width);
        EXPECT_EQ(f[3].toInt(), defs[i].decimals);
    }
    const QJsonArray recs = out["records"].toArray();
    ASSERT_EQ(recs.size(), 2);
    const QJsonObject r1 = recs[0].toObject();
    EXPECT_EQ(r1["DATUM"].toString(), "2024-01-05");
    EXPECT_EQ(r1["BEMERKUNG"].toString(), QStringLiteral("Brötchen"));
    EXPECT_EQ(r1["ME"].toString(), QStringLiteral("Stück"));
    EXPECT_DOUBLE_EQ(r1["BETRAG"].toDouble(), -1234.5);
    EXPECT_EQ(r1["ND"].toInt(), 5);
    // This date was not filled in, and a blank must arrive as no date.
    EXPECT_TRUE(r1["AUSBUCHDAT"].isNull());
    EXPECT_DOUBLE_EQ(recs[1].toObject()["SALDO"].toDouble(), 17.25);
    EXPECT_EQ(recs[1].toObject()["BA"].toString(), "E");
}

TEST_F(DbServerTest, DeletedRecordsAreHiddenOrShown)
{
    const QString file = threeWithSecondDeleted();
    DBSERVER db(file);
    struct Case { bool hide; std::vector<quint32> walk; };
    for (const Case& c : {Case{true, {1, 3}}, Case{false, {1, 2, 3}}}) {
        rt::settings().deleted = c.hide;
        EXPECT_EQ(walk(db), c.walk) << c.hide;
    }
    rt::settings().deleted = true;
    db.GOTO(3);
    db.SKIP(1);
    EXPECT_TRUE(db.EoF());
    // The end of file is one past the last record, 4 for three records. Fields read as blank, zero
    // or no date there, and a write is refused because there is no record to take it.
    EXPECT_EQ(db.RECNO(), 4u);
    EXPECT_EQ(db.FIELDGET("KTO").toString(), "   ");
    EXPECT_EQ(db.FIELDGET("Betrag").toDouble(), 0.0);
    EXPECT_TRUE(db.FIELDGET("Datum").toDate().isNull());
    EXPECT_FALSE(db.FIELDPUT("KTO", "999"));
    db.SKIP(-1);
    EXPECT_FALSE(db.EoF());
    // Back from the end comes record 3, then 1, since 2 is deleted and hidden. One more step sets
    // BOF and stays on 1.
    EXPECT_EQ(db.RECNO(), 3u);
    db.SKIP(-1);
    EXPECT_EQ(db.RECNO(), 1u);
    db.SKIP(-1);
    EXPECT_TRUE(db.BOF());
    EXPECT_EQ(db.RECNO(), 1u);
    // GOTO reaches a deleted record whatever the setting.
    db.RECNO(2);
    EXPECT_EQ(db.RECNO(), 2u);
    EXPECT_TRUE(db.DELETED());
    EXPECT_TRUE(db.RECALL());
    // Hiding is still on; record 2 shows again because RECALL took its mark away.
    EXPECT_EQ(walk(db), (std::vector<quint32>{1, 2, 3}));
}

TEST_F(DbServerTest, ChangedRecordIsWrittenAtTheCommit)
{
    const QString file = threeWithSecondDeleted();
    DBSERVER db(file);
    DBSERVER other(file);
    // Position of KTO in the first record: 833 bytes of header, the deletion flag and the fields
    // in front of it, 924 in all.
    const int ktoOffset = 833 + 1 + 8 + 1 + 8 + 2 + 2 + 24 + 10 + 8 + 12 + 12 + 3;
    db.GOTO(1);
    ASSERT_TRUE(db.FIELDPUT("KTO", "555"));
    // Leaves the changed record, to show that moving on does not write it to the file.
    db.SKIP(1);
    // Held by the open table: every cursor sees it, the file not yet.
    EXPECT_EQ(fileBytes(file + ".DBF").mid(ktoOffset, 3), "101");
    other.GOTO(1);
    EXPECT_EQ(other.FIELDGET("KTO").toString(), "555");
    ASSERT_TRUE(db.COMMIT());
    EXPECT_EQ(fileBytes(file + ".DBF").mid(ktoOffset, 3), "555");
}

TEST_F(DbServerTest, SecondCursorSeesAppendsAndChanges)
{
    const QString file = makeBookings();
    DBSERVER a(file);
    DBSERVER b(file);
    ASSERT_TRUE(a.USED() && b.USED());
    ASSERT_TRUE(a.APPEND());
    EXPECT_TRUE(a.FIELDPUT("KTO", "101"));
    a.COMMIT();
    EXPECT_EQ(b.LASTREC(), 1u);
    b.GOTOP();
    EXPECT_EQ(b.FIELDGET("KTO").toString(), "101");
    EXPECT_TRUE(a.FIELDPUT("KTO", "202"));
    a.COMMIT();
    // Cursor b has not moved since its GOTOP, so the new value shows that it reads the shared
    // table and not a copy made on arrival.
    EXPECT_EQ(b.FIELDGET("KTO").toString(), "202");
    a.CLOSE();
    EXPECT_FALSE(a.USED());
    // Closing one cursor does not close the table while another still uses it.
    EXPECT_EQ(b.FIELDGET("KTO").toString(), "202");
}

// Every spelling of a table's path reaches the one open table, also when
// a link on the way is changed to lead elsewhere between two opens.
TEST_F(DbServerTest, EverySpellingOfAPathFindsTheOneOpenTable)
{
    const QString file = threeWithSecondDeleted();
    DBSERVER held(file);
    ASSERT_TRUE(QDir(root).mkdir("sub"));
    // The link leads back to the folder itself, so the path below reaches the same file by a
    // detour through a parent step and a link.
    ASSERT_TRUE(QFile::link(root, root + "sub/via"));
    DBSERVER spelled(root + "sub/../sub/via/M0EADB");
    ASSERT_TRUE(spelled.USED());
    ASSERT_TRUE(held.APPEND());
    EXPECT_EQ(spelled.LASTREC(), 4u); // held by the one table, not yet committed
    // Drops the fourth record, which was not committed, so that the first table counts 3 again at
    // the end.
    held.discardChanges();
    spelled.CLOSE();

    // The link now leads to another folder with a table of the same name.
    ASSERT_TRUE(QDir(root).mkdir("elsewhere"));
    const QString other = makeBookings(QStringLiteral("elsewhere/M0EADB"));
    {
        DBSERVER one(other);
        ASSERT_TRUE(one.APPEND());
        ASSERT_TRUE(one.COMMIT());
    }
    ASSERT_TRUE(QFile::remove(root + "sub/via"));
    ASSERT_TRUE(QFile::link(root + "elsewhere", root + "sub/via"));
    // The same text as before now means another file. A table looked up by a remembered resolution
    // of the path would give 3 records here instead of 1.
    DBSERVER again(root + "sub/../sub/via/M0EADB");
    ASSERT_TRUE(again.USED()) << again.lastError().toStdString();
    EXPECT_EQ(again.LASTREC(), 1u);
    EXPECT_EQ(held.LASTREC(), 3u);
}

// The second constructor argument is false for an exclusive open. Exclusive and shared use shut
// each other out in both directions, within the process and towards another one, and
// heldElsewhere() tells this refusal from other failures.
TEST_F(DbServerTest, ExclusiveOpenFailsWhileOthersHoldTheFile)
{
    const QString file = makeBookings();
    {
        DBSERVER shared(file);
        DBSERVER excl(file, false);
        EXPECT_FALSE(excl.USED());
        EXPECT_FALSE(excl.lastError().isEmpty());
        EXPECT_TRUE(excl.heldElsewhere());
    }
    {
        DBSERVER excl(file, false);
        ASSERT_TRUE(excl.USED());
        EXPECT_FALSE(excl.heldElsewhere());
        DBSERVER shared(file, true);
        EXPECT_FALSE(shared.USED());
        EXPECT_TRUE(shared.heldElsewhere());
    }
    // Another process holds it open.
    FileHoldingProcess other;
    // The helper's own fatal checks would only end its start() call; the macro ends this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(other.start(file + ".DBF"));
    EXPECT_TRUE(other.opened());
    {
        DBSERVER excl(file, false);
        EXPECT_FALSE(excl.USED());
        EXPECT_TRUE(excl.heldElsewhere());
        // Makes exclusive the default for opens without a second argument, so the same call that
        // works below fails here. It is switched off again before the shared open.
        rt::settings().exclusive = true;
        DBSERVER byDefault(file);
        EXPECT_FALSE(byDefault.USED());
        EXPECT_TRUE(byDefault.heldElsewhere());
        rt::settings().exclusive = false;
        DBSERVER shared(file);
        EXPECT_TRUE(shared.USED());
    }
    other.release();
    DBSERVER excl(file, false);
    EXPECT_TRUE(excl.USED());
}

TEST_F(DbServerTest, DamagedHeadersGiveErrorsNotCrashes)
{
    const QString file = threeWithSecondDeleted();
    const QByteArray good = fileBytes(file + ".DBF");
    // Writes the same bad.DBF each time. The file is closed when the lambda ends, so the bytes are
    // on disk before the server opens it.
    auto writeFile = [&](const QByteArray& bytes) {
        QFile f(root + "bad.DBF");
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    };
    auto patched = [&](int at, QByteArray with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    struct Case { const char* what; QByteArray bytes; };
    // Each case breaks one thing in an otherwise good file. The header is 833 bytes and the record
    // 183, so a header length of 32 leaves no room for fields, 32767 lies beyond the file, and 184
    // disagrees with the widths by one. A count of 9 promises more than the three records present.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"short header", good.left(20)},
        {"cut in field list", good.left(200)},
        {"header length too small", patched(8, QByteArray("\x20\x00", 2))},
        {"header length past the end", patched(8, QByteArray("\xFF\x7F", 2))},
        {"record length off", patched(10, QByteArray("\xB8\x00", 2))},
        {"count past the end", patched(4, QByteArray("\x09\x00\x00\x00", 4))},
        {"unknown type", patched(32 + 11, "M")},
        {"not a table", QByteArray(2000, 'x')},
    };
    for (const Case& c : cases) {
        writeFile(c.bytes);
        DBSERVER db(root + "bad");
        EXPECT_FALSE(db.USED()) << c.what;
        EXPECT_FALSE(db.lastError().isEmpty()) << c.what;
        // A damaged file must not look like one in use, or a caller might wait for it to become
        // free.
        EXPECT_FALSE(db.heldElsewhere()) << c.what;
    }
    // Records past the header's count were never committed: the count holds.
    writeFile(patched(4, QByteArray("\x01\x00\x00\x00", 4)));
    {
        DBSERVER db(root + "bad");
        ASSERT_TRUE(db.USED());
        // The file still holds three records, but with a count of 1 the other two do not exist for
        // the reader.
        EXPECT_EQ(db.LASTREC(), 1u);
    }
    // Random damage in the header never crashes.
    QRandomGenerator rng(4711);
    // Changes one to four bytes within the first 900, which covers the header and the start of the
    // first record, and cuts about every fourth file short. Either outcome is fine as long as an
    // opened table can be walked and read and a refused one gives a message.
    for (int i = 0; i < 300; ++i) {
        QByteArray b = good;
        const int flips = 1 + int(rng.bounded(4));
        for (int k = 0; k < flips; ++k)
            b[int(rng.bounded(900))] = char(rng.bounded(256));
        if (rng.bounded(4) == 0)
            b.truncate(int(rng.bounded(b.size())));
        writeFile(b);
        DBSERVER db(root + "bad");
        if (db.USED()) {
            walk(db);
            for (int f = 1; f <= db.FCOUNT(); ++f)
                db.FIELDGET(f);
        } else {
            EXPECT_FALSE(db.lastError().isEmpty());
        }
    }
}

TEST_F(DbServerTest, AppendDbTakesLiveRecordsByFieldName)
{
    const QString file = threeWithSecondDeleted();
    ASSERT_TRUE(DBCREATE(root + "M0NeuEADB", {{"kto", FieldType::Character, 5, 0},
                                              {"Betrag", FieldType::Numeric, 14, 3},
                                              {"EXTRA", FieldType::Logical, 1, 0}}));
    DBSERVER db(root + "M0NeuEADB");
    // The source is named in small letters, although the file is M0EADB. Record 2 is deleted and
    // not taken over.
    ASSERT_TRUE(db.APPENDDB(root + "m0eadb"));
    EXPECT_EQ(db.LASTREC(), 2u);
    db.GOTOP();
    // Fields are matched by name whatever the case, and the value is fitted to the target's width
    // of 5. EXTRA has no counterpart in the source and reads as false.
    EXPECT_EQ(db.FIELDGET("KTO").toString(), "101  ");
    db.SKIP(1);
    EXPECT_EQ(db.FIELDGET("KTO").toString(), "103  ");
    EXPECT_FALSE(db.FIELDGET("EXTRA").toBool());
    EXPECT_FALSE(db.APPENDDB(root + "missing"));
}

TEST_F(DbServerTest, FileOperationsLeaveOpenTablesAlone)
{
    const QString file = makeBookings();
    {
        DBSERVER db(file);
        // While a cursor holds the table, erasing, renaming and creating it anew are refused, also
        // when the extension is spelled in small letters.
        EXPECT_FALSE(eraseFile(file + ".DBF"));
        EXPECT_FALSE(renameFile(file + ".dbf", root + "other.DBF"));
        EXPECT_FALSE(DBCREATE(file, bookingFields()));
    }
    // The cursor is gone, so the same operations go through now. The names are found without
    // regard to case, and the rename leaves nothing under the old name.
    EXPECT_TRUE(fileExists(root + "m0eadb.dbf"));
    EXPECT_TRUE(copyFile(root + "m0eadb.dbf", root + "copy.DBF"));
    EXPECT_TRUE(renameFile(root + "m0eadb.dbf", root + "M0EADB2835.DBF"));
    EXPECT_FALSE(fileExists(file + ".DBF"));
    EXPECT_TRUE(eraseFile(root + "copy.dbf"));
    EXPECT_FALSE(fileExists(root + "copy.DBF"));
    EXPECT_TRUE(makeFolder(root + "Mandant_M1/"));
    EXPECT_TRUE(QDir(root + "Mandant_M1").exists());
}

TEST_F(DbServerTest, NotificationsCanBeSuspended)
{
    const QString file = threeWithSecondDeleted();
    DBSERVER db(file);
    QSignalSpy spy(&db, &DBSERVER::notified);
    db.SKIP(1);
    EXPECT_EQ(spy.count(), 1);
    // Suspensions nest: two calls need two resets, so the first reset below still sends nothing.
    db.SUSPENDNOTIFICATION();
    db.SUSPENDNOTIFICATION();
    db.GOTOP();
    EXPECT_TRUE(db.FIELDPUT("KTO", "999"));
    db.RESETNOTIFICATION();
    EXPECT_EQ(spy.count(), 1);
    // The last reset tells the observers once that they missed something.
    db.RESETNOTIFICATION();
    ASSERT_EQ(spy.count(), 2);
    // The move and the write held back are summed up in one general notice, not repeated one by
    // one.
    EXPECT_EQ(spy.at(1).at(0).value<DBSERVER::Notice>(), DBSERVER::Notice::FileChanged);
    db.GOBOTTOM();
    EXPECT_EQ(spy.count(), 3);
    // Nothing held back: the reset stays silent.
    db.SUSPENDNOTIFICATION();
    db.RESETNOTIFICATION();
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(DbServerTest, UnopenedServerAnswersFalse)
{
    // A server without a table answers calls with false and does not fail; code that ignores a
    // failed open gets this far without a crash.
    DBSERVER none;
    EXPECT_FALSE(none.USED());
    EXPECT_FALSE(none.GOTOP());
    EXPECT_FALSE(none.APPEND());
    DBSERVER missing(root + "nothing");
    EXPECT_FALSE(missing.USED());
    EXPECT_TRUE(missing.lastError().contains("nothing"));
}

} // namespace

TEST_F(DbServerTest, FieldsByNameInAnyLetterCaseAndBetweenBlanks)
{
    const QString file = makeBookings();
    DBSERVER db(file);
    ASSERT_TRUE(db.APPEND());
    ASSERT_TRUE(db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(-12345))));
    ASSERT_TRUE(db.FIELDPUT("Datum", QDate(2024, 2, 29)));
    ASSERT_TRUE(db.FIELDPUT("KTO", "471"));
    const auto& fields = db.fields();
    struct Case {
        QString name;
        int position; // 0: absent
    };
    // findField counts from 0 and FIELDPOS from 1, hence the added one. Case and blanks around the
    // name do not matter, but the name must match in full: the shorter Betra, the accented
    // spelling and the overlong name that begins with Betrag are all absent.
    const Case cases[] = {
        {"Betrag", findField(fields, "BETRAG") + 1}, {"betrag", findField(fields, "BETRAG") + 1},
        {"  KtO ", findField(fields, "KTO") + 1},    {"Betrag_BW", findField(fields, "BETRAG_BW") + 1},
        {"Betra", 0},                                {"", 0},
        {"Bétrag", 0},                               {"BetragXYZ12345678901234567890123", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.FIELDPOS(c.name), c.position) << qPrintable(c.name);
    // Cents come back exactly, with the sign, for either kind of string literal.
    EXPECT_EQ(db.fieldMoney("betrag").cents(), -12345);
    EXPECT_EQ(db.fieldMoney(u"BETRAG").cents(), -12345);
    EXPECT_EQ(db.fieldDate("datum"), QDate(2024, 2, 29));
    EXPECT_EQ(db.fieldBytes("kto").toByteArray(), QByteArray("471"));
    EXPECT_EQ(db.fieldDate("AusBuchDat"), QDate()); // blank
    const UnknownFields unknown;
    // An unknown name yields a harmless zero, so the return value alone cannot show the mistake;
    // the message and the report do.
    EXPECT_EQ(db.fieldMoney("Nichtda").cents(), 0);
    EXPECT_TRUE(db.lastError().contains("Nichtda")) << qPrintable(db.lastError());
    // Reports carry the table's name and the field as the caller spelled it.
    EXPECT_EQ(unknown.seen(), QStringList{"M0EADB.Nichtda"});
}

// A name the table lacks is a fault of the code: every way of reading or
// writing by name reports it, while FIELDPOS stays a quiet probe.
TEST_F(DbServerTest, AFieldNamedThatTheTableLacksIsReported)
{
    DBSERVER db(makeBookings());
    ASSERT_TRUE(db.APPEND());
    constexpr Field betrag{"Betrag"};
    constexpr Field missing{"Betrga"};
    ASSERT_TRUE(db.FIELDPUT(betrag, QVariant::fromValue(Money::fromCents(500))));
    EXPECT_EQ(db.fieldMoney(betrag).cents(), 500);
    EXPECT_EQ(db.FIELDGET(betrag).toDouble(), 5.0);
    EXPECT_EQ(db.FIELDPOS(betrag), findField(db.fields(), "BETRAG") + 1);

    // Set up after the valid calls, so the list starts with the probe below, which must leave it
    // empty.
    const UnknownFields unknown;
    EXPECT_EQ(db.FIELDPOS(missing), 0);
    EXPECT_TRUE(unknown.seen().isEmpty());
    EXPECT_FALSE(db.FIELDGET(missing).isValid());
    EXPECT_FALSE(db.FIELDPUT(missing, 1));
    // One unknown name refuses the whole set: Betrag, listed before it, is not written either, as
    // the last check confirms.
    EXPECT_FALSE(db.putFields({{"Betrag", 1}, {"Nope", 2}}));
    EXPECT_EQ(db.fieldMoney(missing).cents(), 0);
    EXPECT_EQ(db.fieldDate(missing), QDate());
    EXPECT_TRUE(db.fieldBytes(missing).isEmpty());
    // One entry per call in the order of the calls, repeats included: FIELDGET, FIELDPUT,
    // putFields, then the three typed readers.
    EXPECT_EQ(unknown.seen(), (QStringList{"M0EADB.Betrga", "M0EADB.Betrga", "M0EADB.Nope", "M0EADB.Betrga",
                                           "M0EADB.Betrga", "M0EADB.Betrga"}));
    EXPECT_EQ(db.fieldMoney(betrag).cents(), 500); // the refused writes changed nothing
}
