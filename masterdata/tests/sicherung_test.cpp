#include "masterdata/tests/stammfixture.h"
#include "masterdata/tests/chooserdialogs.h"
#include "data/store.h"
#include "masterdata/dlg_sicherung.h"
#include "platform/rt/cp1252.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/testing/holdingprocess.h"
#include "platform/testing/rawzip.h"
#include "platform/zip/ziparchive.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tables below a folder with a hash of their bytes, and the names of all
// other files (index pages and header dates may be rewritten on reopening).
// A table's journal lives only while the table is open, so it is left out.
std::string snapshot(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.endsWith(QStringLiteral("-journal"), Qt::CaseInsensitive))
            continue;
        const bool clientTable = p.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive) && p.contains(QStringLiteral("/Mandant_"));
        out << p + (clientTable ? QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(bytesOf(p), QCryptographicHash::Sha1).toHex())
                                : QString());
    }
    out.sort();
    return out.join(QLatin1Char('\n')).toStdString();
}

} // namespace

class SicherungTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        gcErlaubnis = QStringLiteral("111111");
        clock.setNow(QDateTime(QDate(2025, 11, 9), QTime(8, 5, 30)));
        sich = root + QStringLiteral("sich/");
        QDir().mkpath(sich);
        gcSicherungPfad = sich;
        open(QStringLiteral("M2"));
        ASSERT_TRUE(goEADB);
        gcMandantName = QStringLiteral("Familie K. Berger").leftJustified(20);
    }
    void TearDown() override
    {
        DLG_SICHERUNG::archiveWriter = nullptr;
        table::SetExclusive(false);
        ClientTest::TearDown();
    }
    QString client() const { return dataRoot + QStringLiteral("Mandant_M2/"); }
    QString logFile() const { return client() + QStringLiteral("Sicherung.txt"); }

    // A backup through the dialog's button with the name typed.
    std::unique_ptr<DLG_SICHERUNG> backup(const QString& name = {})
    {
        auto dlg = std::make_unique<DLG_SICHERUNG>();
        dlg->SETUP(true, QStringLiteral("Datenicherung"));
        if (!name.isEmpty())
            dlg->SE_SINAME->setText(name);
        dlg->PB_START1();
        return dlg;
    }
    std::unique_ptr<DLG_SICHERUNG> restore(const QString& archive)
    {
        auto dlg = std::make_unique<DLG_SICHERUNG>();
        dlg->SETUP(false, QStringLiteral("Datenrücksicherung"));
        dlg->SE_SIDATEI->setText(archive);
        dlg->PB_START2();
        return dlg;
    }
    // An archive of M2's tables; `replace` swaps an entry's bytes, `extra` adds entries.
    QString archiveOfM2(const QString& name, const QMap<QString, QByteArray>& replace = {},
                        const QList<QPair<QString, QByteArray>>& extra = {})
    {
        std::vector<ziparc::FileToAdd> files;
        const QString stage = root + QStringLiteral("stage-") + name + QLatin1Char('/');
        QDir().mkpath(stage);
        auto add = [&](const QString& entry, const QByteArray& bytes) {
            QFile f(stage + QString::number(files.size()));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            files.push_back({f.fileName(), entry});
        };
        for (const QString& f : FILL_ARRAYDB(false))
            add(f, replace.contains(f) ? replace[f] : bytesOf(client() + f));
        for (const auto& [entry, bytes] : extra)
            add(entry, bytes);
        const QString path = root + name;
        EXPECT_TRUE(ziparc::writeArchive(path, files));
        return path;
    }
    static bool sharedAgain() { return !table::SetExclusive(false); }

    QString sich;
};

TEST_F(SicherungTest, ProposalAndTheChecksOfTheTypedName)
{
    EXPECT_EQ(proposedBackupName(gcMandantName, QDate(2025, 11, 9)), QStringLiteral("Familie K Berger251109.ZIP"));
    EXPECT_EQ(proposedBackupName(QStringLiteral("../x/Evil"), QDate(2024, 3, 5)), QStringLiteral("Evil240305.ZIP"));

    DLG_SICHERUNG dlg;
    dlg.SETUP(true, QStringLiteral("Datenicherung"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Datenicherung"));
    EXPECT_EQ(dlg.ME_SICHERUNG->toPlainText(), QStringLiteral("Es wurde noch keine Sicherungsdatei angelegt!"));
    EXPECT_EQ(dlg.SE_SIDATEI->text(), sich);
    EXPECT_EQ(dlg.SE_SINAME->text(), QStringLiteral("Familie K Berger251109.ZIP"));
    EXPECT_EQ(dlg.FT_TEXT->text(), QStringLiteral("Ordner zur Datenicherung"));
    EXPECT_TRUE(dlg.PB_START1_BUTTON->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.PB_AUSWAHL1_BUTTON->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.PB_START2_BUTTON->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.PB_AUSWAHL2_BUTTON->isVisibleTo(&dlg));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    struct Case {
        QString typed;
        QString stored;
        bool notice;
    };
    const QList<Case> cases{
        {QStringLiteral("sicherung.tar.gz"), QStringLiteral("sicherung.tar.ZIP"), true},
        {QStringLiteral("x.zip"), QStringLiteral("x.zip"), false},
        {QStringLiteral("../../etc/y.zip"), QStringLiteral("y.zip"), false},
        {QStringLiteral("..\\z.7z"), QStringLiteral("z.ZIP"), true},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        auto d = backup(c.typed);
        EXPECT_TRUE(QFile::exists(sich + c.stored)) << c.typed.toStdString();
        EXPECT_EQ(d->RESULT(), 1) << c.typed.toStdString();
        EXPECT_EQ(dialogs.shown.size(), c.notice ? 1 : 0) << c.typed.toStdString();
        if (c.notice) {
            EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
            EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Achtung"));
            EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die Dateiendung <.ZIP> wird automatisch gesetzt!"));
        }
    }
    EXPECT_EQ(QDir(root).entryList({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")}, QDir::Files).size(), 0);

    // an existing archive: refused, the dialog stays open
    dialogs.clear();
    const QByteArray before = bytesOf(sich + QStringLiteral("x.zip"));
    auto again = backup(QStringLiteral("x.zip"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die Datei x.zip\r\nexistiert bereits im Ordner \r\n") + sich);
    EXPECT_EQ(again->RESULT(), 0);
    EXPECT_EQ(bytesOf(sich + QStringLiteral("x.zip")), before);

    // the other checks in order
    struct Refusal {
        QString rights, folder, name, text;
    };
    const QList<Refusal> refusals{
        {QStringLiteral("011111"), sich, QStringLiteral("a.zip"),
         QStringLiteral("Sie haben zum Erfassen der Buchungsdaten\r\nkeine Berechtigung")},
        {QStringLiteral("111111"), QStringLiteral("  "), QStringLiteral("a.zip"),
         QStringLiteral("Es wurde kein Verzeichnis ausgewählt!")},
        {QStringLiteral("111111"), root + QStringLiteral("fehlt"), QStringLiteral("a.zip"),
         QStringLiteral("Das Verzeichnis ") + root + QStringLiteral("fehlt existiert nicht!")},
        {QStringLiteral("111111"), sich, QStringLiteral(" "), QStringLiteral("Es wurde kein Name erfasst!")},
    };
    for (const Refusal& r : refusals) {
        gcErlaubnis = r.rights;
        dialogs.clear();
        DLG_SICHERUNG d;
        d.SETUP(true, QStringLiteral("Datenicherung"));
        d.SE_SIDATEI->setText(r.folder);
        d.SE_SINAME->setText(r.name);
        d.PB_START1();
        ASSERT_EQ(dialogs.shown.size(), 1) << r.text.toStdString();
        EXPECT_EQ(dialogs.shown[0].text, r.text);
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Achtung"));
        EXPECT_EQ(d.RESULT(), 0);
        EXPECT_FALSE(QFile::exists(sich + QStringLiteral("a.zip")));
    }
}

TEST_F(SicherungTest, BackupWritesTheArchiveThenTheLogAndRestoreProposesIt)
{
    ASSERT_TRUE(QFile::remove(client() + QStringLiteral("M2MEDB.DBF")));
    auto dlg = backup();
    EXPECT_EQ(dlg->RESULT(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    const QString name = QStringLiteral("Familie K Berger251109.ZIP");
    const auto entries = ziparc::listEntries(sich + name);
    ASSERT_TRUE(entries.has_value());
    QStringList stored;
    for (const auto& e : *entries)
        stored << e.name;
    QStringList expected = FILL_ARRAYDB(false);
    ASSERT_EQ(expected.size(), 20);
    expected.removeAll(QStringLiteral("M2MEDB.DBF"));
    EXPECT_EQ(stored, expected);

    QString log = QStringLiteral("Protokoll zur Datensicherung\r\n"
                                 "vom: 09.11.2025 um: 08:05:30\r\n"
                                 "\r\n"
                                 "Die Sicherungsdaten wurden in der Datei:\r\n")
                  + name + QStringLiteral("\r\nim Ordner:\r\n") + sich
                  + QStringLiteral("\r\ngespeichert.\r\n"
                                   "Es wurden folgende 20 Dateien aus dem Verzeichnis:\r\n")
                  + client() + QStringLiteral("\r\ngesichert!\r\n");
    for (const QString& f : expected)
        log += QStringLiteral("\r\n") + f;
    log += QStringLiteral("\r\n\r\nENDE der Liste");
    EXPECT_EQ(bytesOf(logFile()), *rt::toCp1252(log));

    // restore mode offers exactly that archive and shows the log
    DLG_SICHERUNG r;
    r.SETUP(false, QStringLiteral("Datenrücksicherung"));
    EXPECT_EQ(r.SE_SIDATEI->text(), sich + name);
    EXPECT_TRUE(r.ME_SICHERUNG->toPlainText().startsWith(QStringLiteral("Protokoll zur Datensicherung\nvom: 09.11.2025")));
    EXPECT_FALSE(r.SE_SINAME->isVisibleTo(&r));
    EXPECT_FALSE(r.FT_SINAME->isVisibleTo(&r));
    EXPECT_TRUE(r.PB_START2_BUTTON->isVisibleTo(&r));
    EXPECT_EQ(r.FT_TEXT->text(), QStringLiteral("Datei zur Datenrücksicherung"));

    // the archive gone: the restore says so and proposes nothing
    QFile::remove(sich + name);
    DLG_SICHERUNG gone;
    gone.SETUP(false, QStringLiteral("Datenrücksicherung"));
    EXPECT_EQ(gone.ME_SICHERUNG->toPlainText(), QStringLiteral("Die letzte Sicherungsdatei wurde nicht gefunden !"));
    EXPECT_TRUE(gone.SE_SIDATEI->text().isEmpty());

    // A folder or name the cp1252 log cannot hold is refused before anything
    // is written: the log never names an archive that is not there.
    const QByteArray lastLog = bytesOf(logFile());
    const QString odd = root + QStringLiteral("Sicherung_Łukasz/");
    QDir().mkpath(odd);
    struct Odd {
        QString folder, file, refused;
    };
    const QList<Odd> odds{{odd, name, odd}, {sich, QStringLiteral("Łukasz.ZIP"), QStringLiteral("Łukasz.ZIP")}};
    for (const Odd& c : odds) {
        dialogs.clear();
        DLG_SICHERUNG o;
        o.SETUP(true, QStringLiteral("Datenicherung"));
        o.SE_SIDATEI->setText(c.folder);
        o.SE_SINAME->setText(c.file);
        o.PB_START1();
        EXPECT_EQ(o.RESULT(), 0);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Text ") + c.refused
                                               + QStringLiteral(" enthält ein Zeichen, das nicht gespeichert werden kann!")});
        EXPECT_FALSE(QFile::exists(c.folder + c.file));
    }
    EXPECT_EQ(bytesOf(logFile()), lastLog);
}

TEST_F(SicherungTest, ChoosersTakeTheChosenPathAndCancelKeepsTheOld)
{
    ChooserDialogs choosers;
    ui::Dialogs::setInstance(&choosers);
    const QString ziel = root + QStringLiteral("ziel");
    struct Case {
        bool backup;
        QString shown, answer, start, field;
    };
    const QString folderTitle = QStringLiteral("Ordner für die Datensicherung auswählen|");
    const QList<Case> cases{
        // folder: an empty field starts in the backup folder; the chosen one gets its separator
        {true, QStringLiteral("  "), QString(), folderTitle + sich, QStringLiteral("  ")},
        {true, QStringLiteral("  "), ziel, folderTitle + sich, ziel + QStringLiteral("/")},
        {true, QStringLiteral(" ") + ziel + QStringLiteral(" "), QString(), folderTitle + ziel,
         QStringLiteral(" ") + ziel + QStringLiteral(" ")},
        {true, ziel, ziel + QStringLiteral("/"), folderTitle + ziel, ziel + QStringLiteral("/")},
        // file: starts at the field's path with ".zip" unless it ends so in any case
        {false, QStringLiteral("/a/archiv"), QString(), QStringLiteral("|/a/archiv.zip"), QStringLiteral("/a/archiv")},
        {false, QStringLiteral(" /a/b.Zip "), QStringLiteral("/c/d.zip"), QStringLiteral("|/a/b.Zip"),
         QStringLiteral("/c/d.zip")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.shown + QStringLiteral(" -> ") + c.answer).toStdString());
        DLG_SICHERUNG dlg;
        dlg.SETUP(c.backup, QStringLiteral("Datenicherung"));
        dlg.SE_SIDATEI->setText(c.shown);
        choosers.asked.clear();
        choosers.fileAnswers = {c.answer};
        if (c.backup)
            dlg.PB_AUSWAHL1();
        else
            dlg.PB_AUSWAHL2();
        EXPECT_EQ(choosers.asked, QStringList{c.start});
        EXPECT_EQ(dlg.SE_SIDATEI->text(), c.field);
    }
    EXPECT_TRUE(choosers.shown.isEmpty());
}

TEST_F(SicherungTest, AMissingBackupFolderIsReportedAndNotProposed)
{
    gcSicherungPfad = root + QStringLiteral("fehlt/");
    DLG_SICHERUNG dlg;
    dlg.SETUP(true, QStringLiteral("Datenicherung"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Der Ordner für die Sicherungsdatei\r\n") + gcSicherungPfad
                  + QStringLiteral("\r\nwurde nicht gefunden !"));
    EXPECT_TRUE(dlg.SE_SIDATEI->text().isEmpty());
    EXPECT_EQ(dlg.SE_SINAME->text(), QStringLiteral("Familie K Berger251109.ZIP"));

    // the restore ignores the backup folder
    dialogs.clear();
    DLG_SICHERUNG r;
    r.SETUP(false, QStringLiteral("Datenrücksicherung"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SicherungTest, FailedArchiveLeavesNoFileAndTheOldLog)
{
    auto first = backup(QStringLiteral("erste.zip"));
    ASSERT_EQ(first->RESULT(), 1);
    const QByteArray oldLog = bytesOf(logFile());
    ASSERT_FALSE(oldLog.isEmpty());

    clock.setNow(QDateTime(QDate(2025, 12, 1), QTime(9, 0)));
    DLG_SICHERUNG::archiveWriter = [](const QString& archive, const std::vector<ziparc::FileToAdd>& files, QString* error) {
        EXPECT_EQ(files.size(), 20u);
        // a real writer that fails while writing leaves nothing behind either
        std::vector<ziparc::FileToAdd> bad = files;
        bad.push_back({QStringLiteral("/nonexistent/file"), QStringLiteral("X")});
        return ziparc::writeArchive(archive, bad, error);
    };
    dialogs.clear();
    auto second = backup(QStringLiteral("zweite.zip"));
    EXPECT_EQ(second->RESULT(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Die Sicherungsdatei\r\n") + sich
                                                  + QStringLiteral("zweite.zip\r\nkonnte nicht geschrieben werden!")));
    EXPECT_FALSE(QFile::exists(sich + QStringLiteral("zweite.zip")));
    EXPECT_EQ(QDir(sich).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("erste.zip")});
    EXPECT_EQ(bytesOf(logFile()), oldLog);
    EXPECT_TRUE(second->PB_ABBRUCH_BUTTON->isEnabled());
}

TEST_F(SicherungTest, RestoreRefusals)
{
    // no log yet, restore mode
    DLG_SICHERUNG none;
    none.SETUP(false, QStringLiteral("Datenrücksicherung"));
    EXPECT_EQ(none.ME_SICHERUNG->toPlainText(),
              QStringLiteral("Es wurde keine Sicherungsdatei gefunden!\nWählen Sie eine gültige Datensicherung selber aus."));
    EXPECT_TRUE(none.SE_SIDATEI->text().isEmpty());

    const std::string before = snapshot(dataRoot);
    struct Case {
        QString rights, path, text;
    };
    const QList<Case> cases{
        {QStringLiteral("111011"), root + QStringLiteral("a.zip"),
         QStringLiteral("Sie haben zur Datenrücksicherung\r\nkeine Berechtigung")},
        {QStringLiteral("111111"), QStringLiteral(" "), QStringLiteral("Es wurde keine Datei ausgewählt!")},
        {QStringLiteral("111111"), root + QStringLiteral("fehlt.zip"),
         QStringLiteral("Die Datei ") + root + QStringLiteral("fehlt.zip existiert nicht!")},
    };
    for (const Case& c : cases) {
        gcErlaubnis = c.rights;
        dialogs.clear();
        auto d = restore(c.path);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, c.text);
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Achtung"));
        EXPECT_EQ(d->RESULT(), 0);
        EXPECT_FALSE(d->FT_WARTEN->isVisibleTo(d.get()));
    }

    // an archive whose first entry belongs to client 5
    gcErlaubnis = QStringLiteral("111111");
    const QString foreign = root + QStringLiteral("fremd.zip");
    {
        std::vector<ziparc::FileToAdd> files{{client() + QStringLiteral("M2EADB.DBF"), QStringLiteral("M5EADB.DBF")},
                                             {client() + QStringLiteral("M2UGDB.DBF"), QStringLiteral("M2UGDB.DBF")}};
        ASSERT_TRUE(ziparc::writeArchive(foreign, files));
    }
    dialogs.clear();
    const QString name = gcMandantName;
    auto d = restore(foreign);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die Sicherungsdatei\r\n") + foreign
                                         + QStringLiteral("\r\ngehört nicht zum Mandant ") + name);
    EXPECT_EQ(snapshot(dataRoot), before);
    ASSERT_TRUE(goEADB);
    EXPECT_TRUE(sharedAgain());
    EXPECT_EQ(gcMandant, QStringLiteral("M2"));

    // an archive without files, only a folder
    const QString empty = root + QStringLiteral("ordner.zip");
    ASSERT_NO_FATAL_FAILURE(buildZip(empty, {{"Mandant_M2/", {}}}));
    dialogs.clear();
    restore(empty);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die Sicherungsdatei\r\n") + empty
                                         + QStringLiteral("\r\nenthält keine Dateien. Es wurde nichts zurückgesichert!"));
    EXPECT_EQ(snapshot(dataRoot), before);

    // the sample client
    open(QStringLiteral("M0"));
    dialogs.clear();
    auto m0 = restore(foreign);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Beim Muster Mandant kann keine Rücksicherung erfolgen!"));
    EXPECT_EQ(m0->RESULT(), 0);
}

TEST_F(SicherungTest, RestoreNeedsTheBookingsToItself)
{
    const QString archive = archiveOfM2(QStringLiteral("m2.zip"));
    const QString path = client() + QStringLiteral("M2EADB.DBF");
    FileHoldingProcess other;
    ASSERT_NO_FATAL_FAILURE(other.start(path));
    ASSERT_TRUE(other.opened());
    const std::string before = snapshot(dataRoot);
    dialogs.clear();
    auto d = restore(archive);
    other.release();

    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Achtung"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Der exclusiven Zugriff für die Datenrücksicherung ist nicht möglich.\r\n"
                                                    "Die Funktion wird deshalb nicht ausgeführt,\r\n"
                                                    "es müssen erst alle User das Programm beenden!"));
    EXPECT_EQ(d->RESULT(), 0);
    EXPECT_TRUE(d->PB_ABBRUCH_BUTTON->isEnabled());
    EXPECT_FALSE(d->FT_WARTEN->isVisibleTo(d.get()));
    EXPECT_EQ(snapshot(dataRoot), before);
    ASSERT_TRUE(goEADB);
    EXPECT_TRUE(sharedAgain());
}

// A bookings table that cannot be read does not stop its own restore: only
// another holder of the file does (above).
TEST_F(SicherungTest, ABookingsTableThatCannotBeReadIsRestored)
{
    for (int i = 0; i < 3; ++i)
        addRow(*goEADB, {{QStringLiteral("KTO"), QStringLiteral("10%1").arg(i)}});
    const QString archive = archiveOfM2(QStringLiteral("gut.zip"));
    const QString eadb = client() + QStringLiteral("M2EADB.DBF");
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const QList<Case> cases = {
        {"not a table", [&] {
             QFile f(eadb);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write(QByteArray(64, 'x')), 64);
         }},
        {"missing", [&] { ASSERT_TRUE(QFile::remove(eadb)); }},
        {"a journal not its own", [&] {
             QFile f(eadb + QStringLiteral("-journal"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_EQ(f.write(QByteArray(600, 'x')), 600);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLOSEDBGLOBAL();
        ASSERT_NO_FATAL_FAILURE(c.damage());
        {
            EADB broken;
            ASSERT_FALSE(broken.USED());
        }
        OPENDBGLOBAL();
        dialogs.clear();
        auto d = restore(archive);
        EXPECT_EQ(d->RESULT(), 1);
        EXPECT_TRUE(dialogs.texts(ui::BoxKind::Warning).filter(QStringLiteral("exclusiven Zugriff")).isEmpty())
            << dialogs.texts().join(" | ").toStdString();
        ASSERT_TRUE(goEADB && goEADB->USED());
        EXPECT_EQ(liveRows(*goEADB, {QStringLiteral("KTO")}),
                  (QStringList{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102")}));
        EXPECT_TRUE(sharedAgain());
    }
}

TEST_F(SicherungTest, RestoreReplacesOnlyFromAWholeGoodArchive)
{
    for (int i = 0; i < 3; ++i)
        addRow(*goEADB, {{QStringLiteral("KTO"), QStringLiteral("10%1").arg(i)}});
    const QByteArray eadb = bytesOf(client() + QStringLiteral("M2EADB.DBF"));
    const QString clean = archiveOfM2(QStringLiteral("clean.zip"));
    const QString truncated =
        archiveOfM2(QStringLiteral("cut.zip"), {{QStringLiteral("M2EADB.DBF"), eadb.left(eadb.size() - 10)}});
    const QString foreignTable = archiveOfM2(
        QStringLiteral("m1.zip"), {}, {{QStringLiteral("M1FinUG.DBF"), bytesOf(client() + QStringLiteral("M2FinUG.DBF"))}});
    const QString escaping = archiveOfM2(QStringLiteral("esc.zip"), {},
                                         {{QStringLiteral("../M2EADB.DBF.x"), QByteArray("outside")}});

    // the live client now differs from the archives: one booking more
    addRow(*goEADB, {{QStringLiteral("KTO"), QStringLiteral("109")}});
    const std::string before = snapshot(dataRoot);
    const std::string beforeRoot = snapshot(root);
    for (const QString& bad : {truncated, foreignTable, escaping}) {
        dialogs.clear();
        auto d = restore(bad);
        ASSERT_EQ(dialogs.shown.size(), 1) << bad.toStdString();
        if (bad == truncated) {
            EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("beschädigte Tabelle M2EADB.DBF")));
        }
        EXPECT_EQ(snapshot(dataRoot), before) << bad.toStdString();
        EXPECT_EQ(snapshot(root), beforeRoot) << bad.toStdString();
        ASSERT_TRUE(goEADB);
        EXPECT_EQ(goEADB->LASTREC(), 4u);
        EXPECT_TRUE(sharedAgain());
    }

    // the clean archive replaces every table and rebuilds every index
    const auto stamps = indexStamps(QStringLiteral("M2"));
    dialogs.clear();
    auto d = restore(clean);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(d->RESULT(), 1);
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(goEADB->LASTREC(), 3u);
    EXPECT_EQ(gcMandant, QStringLiteral("M2"));
    EXPECT_TRUE(sharedAgain());
    QStringList clientStems;
    for (const QString& f : FILL_ARRAYDB(false))
        clientStems << f.mid(2).chopped(4);
    const QStringList rebuilt = changed(stamps, indexStamps(QStringLiteral("M2")));
    for (const QString& stem : clientStems)
        EXPECT_TRUE(rebuilt.contains(stem, Qt::CaseInsensitive)) << stem.toStdString();
    goEADB->SETORDER(0);
    goEADB->GOTOP();
    EXPECT_EQ(text(*goEADB, "KTO"), QStringLiteral("100"));
    // no staging folder is left in the client folder
    EXPECT_TRUE(QDir(client()).entryList({QStringLiteral(".*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
