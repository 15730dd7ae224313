#include "clientfixture.h"

#include "framework/dlgprogress.h"

#include "platform/table/dbffile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <limits>

namespace {

QString indexFileOf(const data::TableDef& t, const QString& dataRoot)
{
    return t.folder == data::FolderKind::Client
               ? dataRoot + QStringLiteral("Mandant_M0/M0") + t.stem + QStringLiteral(".CDX")
               : dataRoot + t.stem + QStringLiteral(".CDX");
}

// (table, tag, expression) as the index files hold them, in creation order.
QStringList storedTriples()
{
    QStringList out;
    for (const data::TableDef* t : data::indexedTables()) {
        auto s = data::newServer(t->serverClass);
        for (const QString& tag : s->orderNames())
            out << t->stem + "|" + tag + "|" + s->ORDERINFO(table::DBOI_EXPRESSION, tag).toString();
    }
    return out;
}

// The tables whose index file exists but lacks a tag of the schema, or
// holds another expression; "" when every index file is whole or absent.
QString wholeOrMissing(const QString& dataRoot)
{
    QStringList bad;
    for (const data::TableDef* t : data::indexedTables()) {
        if (!QFileInfo::exists(indexFileOf(*t, dataRoot)))
            continue;
        auto s = data::newServer(t->serverClass);
        QStringList have, want;
        for (const QString& tag : s->orderNames())
            have << tag + "|" + s->ORDERINFO(table::DBOI_EXPRESSION, tag).toString();
        for (const data::TagDef& tag : t->tags)
            want << tag.name.left(10).toUpper() + "|" + tag.expression;
        if (have != want)
            bad << t->stem;
    }
    return bad.join(' ');
}

} // namespace

TEST_F(ClientTest, IndexFilesHoldTheTagsOfTheSchemaInCreationOrder)
{
    open("M0");
    CLOSEDBGLOBAL();
    QStringList expected;
    for (const data::TableDef* t : data::indexedTables())
        for (const data::TagDef& tag : t->tags)
            expected << t->stem + "|" + tag.name.left(10).toUpper() + "|" + tag.expression; // as stored
    ASSERT_EQ(expected.size(), 72);
    EXPECT_EQ(storedTriples().join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(ClientTest, AnotherReaderListsTheSameTagNames)
{
    if (QStandardPaths::findExecutable("perl").isEmpty())
        GTEST_SKIP() << "perl absent";
    QProcess probe;
    probe.start("perl", {"-MXBase::Index", "-e1"});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        GTEST_SKIP() << "XBase::Index absent";

    open("M0");
    CLOSEDBGLOBAL();
    for (const data::TableDef* t : data::indexedTables()) {
        QProcess p;
        p.start("perl", {"-MXBase::Index", "-e",
                         "my $i = XBase::Index->new($ARGV[0], type => 'C') or die XBase::Index->errstr;"
                         "print join(',', $i->tags), qq(\\n);",
                         indexFileOf(*t, dataRoot)});
        ASSERT_TRUE(p.waitForFinished(60000));
        QStringList theirs = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(',');
        QStringList ours;
        for (const data::TagDef& tag : t->tags)
            ours << tag.name.left(10).toUpper();
        for (QString& n : theirs)
            n = n.toUpper();
        theirs.sort();
        ours.sort();
        EXPECT_EQ(theirs, ours) << t->stem.toStdString() << ": " << p.readAllStandardError().toStdString();
    }
}

TEST_F(ClientTest, OnlyTheMissingIndexFileIsBuilt)
{
    struct Case {
        int rows;
        quint32 total;
        bool shown;
    };
    for (const Case c : {Case{3, 12, true}, Case{2, 8, false}}) {
        CLOSEDBGLOBAL();
        QDir(dataRoot + "Mandant_M0").removeRecursively();
        open("M0");
        for (int i = 1; i <= c.rows; ++i)
            addRow(*goFinUGDB, {{"HG", "1"}, {"UG", QString("0%1").arg(i)}, {"Benennung", "Konto"}});
        CLOSEDBGLOBAL();
        ASSERT_TRUE(QFile::remove(clientFile("M0", "FinUG.CDX")));
        const auto before = indexStamps("M0");

        open("M0");
        const data::IndexRun& run = data::lastIndexRun();
        EXPECT_EQ(run.built, QStringList{"FinUG"});
        EXPECT_EQ(run.total, c.total);
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_EQ(run.texts, QStringList{"Indexdatei M0FinUG.CDX"});
        EXPECT_EQ(run.done, c.total);
        EXPECT_EQ(run.barUpdates, 4); // one block of records per tag
        EXPECT_EQ(changed(before, indexStamps("M0")), QStringList{"FinUG"});
        ASSERT_TRUE(goFinUGDB->SETORDER("FinHGUG"));
        EXPECT_TRUE(goFinUGDB->SEEK(QString("10%1").arg(c.rows)));
    }
}

TEST_F(ClientTest, ForceRebuildsEveryIndexFile)
{
    open("M0");
    CLOSEDBGLOBAL();
    INDEX_NEU(false);
    EXPECT_TRUE(data::lastIndexRun().built.isEmpty());
    INDEX_NEU(true);
    QStringList all;
    for (const data::TableDef* t : data::indexedTables())
        all << t->stem;
    EXPECT_EQ(data::lastIndexRun().built, all);
    EXPECT_TRUE(QFileInfo::exists(clientFile("M0", "BankDB.CDX")));
    // Only tables with rows get a text: the client row, the two currencies
    // and the two units. The units move no bar, so 1 + 2 x 2 of the 7 keys
    // are told, one block per tag.
    EXPECT_EQ(data::lastIndexRun().texts,
              QStringList({"Indexdatei Mandant.CDX", "Indexdatei M0WKurs.CDX", "Indexdatei M0MEDB.CDX"}));
    EXPECT_EQ(data::lastIndexRun().total, 7u);
    EXPECT_FALSE(data::lastIndexRun().shown);
    EXPECT_EQ(data::lastIndexRun().done, 5u);
    EXPECT_EQ(data::lastIndexRun().barUpdates, 3);
}

TEST_F(ClientTest, BookingsMoveTheBarOncePerBlockOfRecords)
{
    open("M0");
    for (int i = 0; i < 10; ++i)
        addRow(*goEADB, {{"KTO", "101"}, {"Datum", QDate(2024, 1, 1 + i)}, {"Betrag", -1.0}});
    CLOSEDBGLOBAL();
    ASSERT_TRUE(QFile::remove(clientFile("M0", "EADB.CDX")));
    open("M0");
    const data::IndexRun& run = data::lastIndexRun();
    EXPECT_EQ(run.total, 260u);
    EXPECT_TRUE(run.shown);
    EXPECT_EQ(run.texts, QStringList{"Indexdatei M0EADB.CDX"});
    EXPECT_EQ(run.done, 260u);
    EXPECT_EQ(run.barUpdates, 26); // one block per tag
}

TEST_F(ClientTest, CancelledBuildLeavesNoIndexFileWithoutItsTags)
{
    open("M0");
    for (int i = 0; i < 20; ++i)
        addRow(*goEADB, {{"KTO", "101"}, {"Datum", QDate(2024, 2, 1 + i)}, {"Betrag", 2.0}});
    CLOSEDBGLOBAL();
    data::indexDialogHook = [](DLGPROGRESS& dlg) { dlg.ABBRUCH(true); }; // Esc at once
    INDEX_NEU(true);
    data::indexDialogHook = {};
    EXPECT_TRUE(data::lastIndexRun().cancelled);
    EXPECT_EQ(wholeOrMissing(dataRoot), QString());
    // The next client open builds every index file still missing.
    INDEX_NEU();
    EXPECT_FALSE(data::lastIndexRun().cancelled);
    EXPECT_TRUE(data::lastIndexRun().removed.isEmpty());
    QStringList expected;
    for (const data::TableDef* t : data::indexedTables())
        for (const data::TagDef& tag : t->tags)
            expected << t->stem + "|" + tag.name.left(10).toUpper() + "|" + tag.expression; // as stored
    EXPECT_EQ(storedTriples().join('\n').toStdString(), expected.join('\n').toStdString());
    EADB bookings;
    ASSERT_TRUE(bookings.SETORDER("EAKTO"));
    EXPECT_TRUE(bookings.SEEK("10120240220"));
}

TEST_F(ClientTest, EscDuringTheForcedRebuildEndsItWithin100ms)
{
    open("M0");
    CLOSEDBGLOBAL();
    // 100,000 bookings written straight into the table: their 26 tags take
    // well over the 30 ms until Esc to build, even on a fast machine.
    {
        table::DbfFile dbf;
        QString error;
        ASSERT_TRUE(dbf.open(clientFile("M0", "EADB.DBF"), true, true, &error)) << qPrintable(error);
        const auto& f = dbf.fields();
        auto at = [&](const char* n) { return f[table::findField(f, QString::fromLatin1(n))]; };
        const int records = 100000;
        std::vector<char> all;
        for (int n = 1; n <= records; ++n) {
            QByteArray rec = dbf.blankRecord();
            table::encodeField(at("KTO"), QString::number(100 + n % 37), rec.data(), nullptr);
            table::encodeField(at("Datum"), QDate(2020, 1, 1).addDays(n % 1500), rec.data(), nullptr);
            table::encodeField(at("BA"), n % 3 ? "A" : "E", rec.data(), nullptr);
            table::encodeField(at("Betrag"), QVariant::fromValue(Money::fromCents(n * 7)), rec.data(), nullptr);
            all.insert(all.end(), rec.constBegin(), rec.constEnd());
        }
        ASSERT_TRUE(dbf.writeRecords(1, quint32(records), all.data()));
        ASSERT_TRUE(dbf.commit());
    }
    // Esc is due 30 ms after the bookings' build shows its text; it takes
    // effect when the dialog next lets events through. A machine busy with
    // other work can delay one run, so the best of three tries counts.
    static QElapsedTimer clock;
    static qint64 due = -1;
    static QPointer<QTimer> watch;
    data::indexDialogHook = [](DLGPROGRESS& dlg) {
        watch = new QTimer(&dlg);
        QObject::connect(watch, &QTimer::timeout, &dlg, [&dlg] {
            auto* text = dlg.findChild<QLabel*>("TXTFEEDBACK");
            if (due >= 0 || !text || text->text() != "Indexdatei M0EADB.CDX")
                return;
            due = clock.elapsed() + 30;
            watch->stop();
            QTimer::singleShot(30, &dlg, [&dlg] {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&dlg, &esc);
            });
        });
        watch->start(1);
    };
    qint64 best = std::numeric_limits<qint64>::max();
    for (int attempt = 0; attempt < 3 && best >= 100; ++attempt) {
        clock.start();
        due = -1;
        INDEX_NEU(true);
        const qint64 end = clock.elapsed();
        ASSERT_GE(due, 0) << "the bookings' build was never seen";
        EXPECT_TRUE(data::lastIndexRun().cancelled);
        best = std::min(best, end - due);
        std::printf("Esc due after %lld ms, the run ended %lld ms after it\n", static_cast<long long>(due),
                    static_cast<long long>(end - due));
    }
    data::indexDialogHook = {};
    EXPECT_LT(best, 100) << "ms from the due Esc to the end";
    // Built before the cancel: whole; the bookings' file: gone, not half
    // written; the rest: not built.
    const QString eadb = clientFile("M0", "EADB.CDX");
    EXPECT_FALSE(QFileInfo::exists(eadb));
    EXPECT_EQ(data::lastIndexRun().removed, QStringList{eadb});
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Mandant.CDX"));
    EXPECT_EQ(wholeOrMissing(dataRoot), QString());
    // The next open builds what is missing; every order is whole.
    INDEX_NEU();
    EXPECT_FALSE(data::lastIndexRun().cancelled);
    EADB bookings;
    EXPECT_EQ(bookings.orderNames().size(), 26);
    ASSERT_TRUE(bookings.SETORDER("EAKTO"));
    EXPECT_EQ(bookings.ORDERINFO(table::DBOI_KEYCOUNT).toInt(), 100000);
}

TEST_F(ClientTest, IndexFileMissingATagIsDroppedForTheNextOpen)
{
    // A bookings table without EAName: two tags cannot be built.
    QList<table::FieldDef> fields = data::tableDef("EADB")->fields;
    fields.removeAt(table::findField(fields, "EAName"));
    QDir().mkpath(dataRoot + "Mandant_M3");
    ASSERT_TRUE(table::DBCREATE(clientFile("M3", "EADB"), fields));
    gcMandant = "M3";
    gcMandantPfad = dataRoot + "Mandant_M3/";
    INDEX_NEU();
    EXPECT_FALSE(QFileInfo::exists(clientFile("M3", "EADB.CDX")));
    EXPECT_EQ(data::lastIndexRun().removed, QStringList{clientFile("M3", "EADB.CDX")});
    EXPECT_TRUE(QFileInfo::exists(clientFile("M3", "Beleg.CDX")));
}

TEST_F(ClientTest, ForcedRebuildClosesTheCommonTablesFirst)
{
    // Start-up holds both common tables open when the sample client's
    // version rebuild runs; their index files must come out whole.
    open("M0");
    CLOSEDBGLOBAL();
    goNutzerDB = std::make_unique<NUTZERDB>();
    goMandantDB = std::make_unique<MANDANTDB>();
    INDEX_NEU(true);
    EXPECT_FALSE(goNutzerDB);
    EXPECT_FALSE(goMandantDB);
    MANDANTDB clients;
    ASSERT_TRUE(clients.SETORDER("MandantID"));
    EXPECT_TRUE(clients.SEEK("0"));
    EXPECT_EQ(rt::AllTrim(clients.FIELDGET("Benennung").toString()), QStringLiteral("Fam. Mustermann"));
}
