#include "data/tests/clientfixture.h"

#include "core/ruecksicherung.h"
#include "data/store.h"
#include "platform/zip/ziparchive.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <zip.h>

namespace {

struct RawEntry {
    QByteArray name;
    QByteArray data;
};

// Entries stored uncompressed, so a test can damage one's data.
void buildZip(const QString& path, const std::vector<RawEntry>& entries)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t idx = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(idx, 0);
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Every file below a folder with a hash of its bytes.
QStringList snapshot(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        QByteArray hash;
        if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        out << f + QLatin1Char(' ') + QString::fromLatin1(hash);
    }
    out.sort();
    return out;
}

} // namespace

class RuecksicherungTest : public ClientTest {};

TEST_F(RuecksicherungTest, ABadArchiveChangesNoFileOfTheClient)
{
    open(QStringLiteral("M1"));
    addRow(*goEADB, {{"KTO", "101"}, {"BA", "A"}, {"Datum", QDate(2024, 3, 1)}});
    const QString folder = dataRoot + QStringLiteral("Mandant_M1");
    QFile live(clientFile(QStringLiteral("M1"), QStringLiteral("EADB.DBF")));
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    const QByteArray table = live.readAll();
    live.close();

    const QString archive = root + QStringLiteral("bad.zip");
    const QByteArray damaged(3000, 'u');
    buildZip(archive, {{"Daten/M1EADB.DBF", table}, {"..\\..\\x.DBF", "x"}, {"M1UGDB.DBF", damaged}});
    QFile zip(archive);
    ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
    QByteArray bytes = zip.readAll();
    const qsizetype at = bytes.indexOf(damaged);
    ASSERT_GE(at, 0);
    bytes[at + 100] = 'X';
    zip.seek(0);
    zip.write(bytes);
    zip.close();

    CLOSEDBGLOBAL();
    const QStringList before = snapshot(folder);
    open(QStringLiteral("M1"));
    dialogs.clear();

    EXPECT_FALSE(RUECKSICHERUNG(archive));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Rücksicherung"));
    EXPECT_EQ(dialogs.shown[0].text, archive + QStringLiteral(" 3"));
    EXPECT_FALSE(dialogs.shown[1].text.isEmpty());
    // the client is open again, on its own files
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(goEADB->LASTREC(), 1u);
    CLOSEDBGLOBAL();
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("x.DBF")));
    EXPECT_FALSE(QFile::exists(dataRoot + QStringLiteral("x.DBF")));
}

TEST_F(RuecksicherungTest, ACleanArchiveReplacesTheTableAndItsIndex)
{
    open(QStringLiteral("M1"));
    addRow(*goEADB, {{"KTO", "203"}, {"BA", "E"}, {"Datum", QDate(2024, 5, 2)}});
    CLOSEDBGLOBAL();
    const QString saved = root + QStringLiteral("saved/M1EADB.DBF");
    QDir().mkpath(root + QStringLiteral("saved"));
    ASSERT_TRUE(QFile::copy(clientFile(QStringLiteral("M1"), QStringLiteral("EADB.DBF")), saved));
    const QString archive = root + QStringLiteral("clean.zip");
    ASSERT_TRUE(ziparc::writeArchive(archive, {{saved, QStringLiteral("M1EADB.DBF")}}));

    // The client empty again, its tables open.
    QDir(dataRoot + QStringLiteral("Mandant_M1")).removeRecursively();
    open(QStringLiteral("M1"));
    ASSERT_EQ(goEADB->LASTREC(), 0u);
    dialogs.clear();

    EXPECT_TRUE(RUECKSICHERUNG(archive));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Rücksicherung"));
    EXPECT_EQ(dialogs.shown[0].text, archive + QStringLiteral(" 1"));
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(goEADB->LASTREC(), 1u);
    // the index of the empty table was not kept: the booking is found
    ASSERT_TRUE(goEADB->SETORDER(QStringLiteral("EAKTO")));
    EXPECT_TRUE(goEADB->SEEK(QStringLiteral("203")));
    EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M1")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size() > 0);
}
