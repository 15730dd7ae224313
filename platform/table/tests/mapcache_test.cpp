// A table's mapping kept after its close serves the next open of the same
// file, and only while it shows that file as it is now.
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/mapcache.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

class MapCacheTest : public VelkaroTest {
protected:
    // A table of `count` records whose Bemerkung is its number; read whole once,
    // so its file is mapped when it is closed.
    QString table(const QString& name, int count)
    {
        const QString file = root + name;
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (int n = 1; n <= count; ++n) {
            EXPECT_TRUE(db.APPEND());
            EXPECT_TRUE(db.FIELDPUT("Bemerkung", QString::number(n)));
        }
        EXPECT_TRUE(db.COMMIT());
        readAll(file);
        return file;
    }

    static QStringList readAll(const QString& file)
    {
        QStringList out;
        DBSERVER db(file);
        for (db.GOTOP(); !db.EoF(); db.SKIP())
            out << db.FIELDGET("Bemerkung").toString().trimmed();
        return out;
    }
};

TEST_F(MapCacheTest, AReopenSeesTheFileAsItIsNow)
{
    const int count = 1000; // enough reads for a mapping
    enum Change { WrittenElsewhere, Shrunk, Replaced };
    for (Change change : {WrittenElsewhere, Shrunk, Replaced}) {
        SCOPED_TRACE(int(change));
        const QString file = table(QStringLiteral("T%1").arg(int(change)), count);
        const QString dbf = file + ".DBF";
        QStringList want;
        for (int n = 1; n <= count; ++n)
            want << QString::number(n);
        if (change == WrittenElsewhere) {
            // A record changed through another handle while the table is
            // closed; the exclusive open also shows the lock went with the close.
            DbfFile f;
            QString error;
            ASSERT_TRUE(f.open(dbf, true, true, &error)) << qPrintable(error);
            QByteArray rec(f.recordLength(), ' ');
            ASSERT_TRUE(f.readRecord(500, rec.data()));
            ASSERT_TRUE(encodeField(f.fields()[findField(f.fields(), "Bemerkung")], "X", rec.data(), nullptr));
            ASSERT_TRUE(f.writeRecord(500, rec.constData()));
            ASSERT_TRUE(f.commit());
            f.close();
            want[499] = "X";
        } else if (change == Shrunk) {
            // Cut to 10 records (the header says so too): the pages past them are gone.
            DbfFile f;
            QString error;
            ASSERT_TRUE(f.open(dbf, false, false, &error));
            const qint64 cut = f.headerLength() + 10 * qint64(f.recordLength());
            f.close();
            QFile raw(dbf);
            ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
            QByteArray head = raw.read(8);
            head[4] = 10, head[5] = 0, head[6] = 0, head[7] = 0;
            raw.seek(0);
            raw.write(head);
            raw.close();
            ASSERT_EQ(::truncate(QFile::encodeName(dbf).constData(), cut), 0);
            want = want.mid(0, 10);
        } else {
            // Another table of the same name: a new file in its place.
            const QString other = table(QStringLiteral("OTHER"), 20);
            ASSERT_TRUE(QFile::remove(dbf));
            ASSERT_TRUE(QFile::rename(other + ".DBF", dbf));
            want = want.mid(0, 20);
        }
        const QStringList got = readAll(file);
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << i;
    }
}

TEST_F(MapCacheTest, AReopenedIndexHasThePagesWrittenSinceItsClose)
{
    const QString file = table(QStringLiteral("IDX"), 3000);
    auto walked = [&] {
        DBSERVER db(file);
        EXPECT_TRUE(db.SETINDEX(file));
        EXPECT_TRUE(db.SETORDER("BEMERKUNG"));
        QStringList out;
        for (db.GOTOP(); !db.EoF(); db.SKIP())
            out << db.FIELDGET("Bemerkung").toString().trimmed();
        return out;
    };
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.CREATEORDER("BEMERKUNG", file, "Bemerkung")) << qPrintable(db.lastError());
    }
    QStringList want;
    for (int n = 1; n <= 3000; ++n)
        want << QString::number(n);
    std::sort(want.begin(), want.end());
    ASSERT_EQ(walked(), want); // its pages mapped, kept at the close
    {
        // Pages changed in place and added past the old end of the file.
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        for (int n = 1; n <= 2000; ++n) {
            ASSERT_TRUE(db.APPEND());
            ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("0%1").arg(n)));
            want << QStringLiteral("0%1").arg(n);
        }
        ASSERT_TRUE(db.COMMIT());
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(walked(), want);
}

// Every file of a client's open (its tables and index files and the
// common ones) keeps its mapping until the next open of the client.
TEST_F(MapCacheTest, TheFilesOfAClientOpenAreAllKept)
{
    constexpr int Files = 50;
    std::vector<int> fds;
    std::vector<FileIdentity> files;
    for (int i = 0; i < Files; ++i) {
        QFile f(root + QStringLiteral("F%1.DBF").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, char('a' + i % 26)));
        f.close();
        const int fd = ::open(QFile::encodeName(f.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        char* map = takeMapping(fd, 4096, identityOf(st));
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map[0], char('a' + i % 26));
        keepMapping(fd, map, 4096);
        fds.push_back(fd);
        files.push_back(identityOf(st));
    }
    for (int i = 0; i < Files; ++i)
        EXPECT_TRUE(hasKeptMapping(files[std::size_t(i)])) << i;
    for (int i = 0; i < Files; ++i) {
        // Taken back and unmapped, so later tests find none of them.
        ::munmap(takeMapping(fds[std::size_t(i)], 4096, files[std::size_t(i)]), 4096);
        ::close(fds[std::size_t(i)]);
    }
}

} // namespace
