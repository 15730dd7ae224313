// The automatic-bookings page: the list rebuilt from the automatic budget
// plans when the tab is entered, booking one row or all of them, printing.
#include "household/tests/entryformfixture.h"

#include "data/servers.h"
#include "framework/dlgprogress.h"
#include "household/tab_autobuch.h"
#include "platform/print/printerdevice.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/testing/refusingdisk.h"
#include "platform/ui/fonts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <optional>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class AutoPageTest : public EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Sparen"}});
        account("201", "0,00");
    }
    void TearDown() override
    {
        JournalReportPrinter::setInstance(nullptr);
        print::setPrinterDeviceFactory({});
        EntryFormTest::TearDown();
    }
    // An automatic monthly plan beginning `daysAgo` days before today: one
    // due row (a pair for a transfer) dated then.
    void plan(const char* ba, const char* hg, const char* ug, const char* kto, double betrag, int daysAgo,
              const QVariantMap& more = {})
    {
        QVariantMap row{{"BA", ba},         {"HG", hg},   {"UG", ug},
                        {"KTO", kto},       {"HK", "M1"}, {"Auto", true},
                        {"PlanBetrag", betrag}, {"Beginn", today.addDays(-daysAgo)}};
        row.insert(more);
        addRow(*goBudgetDB, row);
    }
    void income(double betrag, int daysAgo, const char* kto = "101") { plan("E", "01", "01", kto, betrag, daysAgo); }
    void expensePlan(double betrag, int daysAgo, const char* kto) { plan("A", "06", "01", kto, betrag, daysAgo); }
    // A transfer plan from account `from` to `to`.
    void transferPlan(const char* from, const char* to, double betrag, int daysAgo)
    {
        const QString f = QString::fromLatin1(from);
        plan("U", f.left(1).toLatin1().constData(), f.mid(1).toLatin1().constData(), to, betrag, daysAgo);
    }
    // Two incomes and two transfer pairs, in date order: E 300, U 101->102
    // 50, E 400, U 102->201 70.
    void fourPlans()
    {
        income(300.0, 4);
        transferPlan("101", "102", 50.0, 3);
        income(400.0, 2);
        transferPlan("102", "201", 70.0, 1);
    }
    // The household book opened on the automatic-bookings tab.
    TAB_AUTOBUCH& openAuto() { return showTab<TAB_AUTOBUCH>(QStringLiteral("TAB_AUTOBUCH"), true); }
    // Rows the list shows.
    int listed(TAB_AUTOBUCH& p) { return p.oDCBB_BUCHDAT->ROWCOUNT(); }
    // Kind, account and amount of journal records from..to.
    QStringList journal(std::uint32_t from, std::uint32_t to)
    {
        QStringList out;
        for (std::uint32_t r = from; r <= to; ++r)
            out << bookingText(r, "BA") + "/" + bookingText(r, "HG").left(1) + "/" + bookingText(r, "KTO") + "/"
                       + betrag(r).toString();
        return out;
    }
    void lockAccount(const char* kto, QDate abgleich)
    {
        goFinUGDB->SETORDER("FinHGUG");
        ASSERT_TRUE(goFinUGDB->SEEK(kto));
        EXPECT_TRUE(goFinUGDB->FIELDPUT("Abgleich", abgleich));
        goFinUGDB->COMMIT();
    }
    // A picture of the window where VELKARO_SHOTS names a folder.
    void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("VELKARO_SHOTS");
        if (dir.isEmpty())
            return;
        w->resize(1250, 820);
        w->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

TEST_F(AutoPageTest, TheFormIsAdaptedAndTheGridShowsTwelveColumns)
{
    income(300.0, 2);
    TAB_AUTOBUCH& p = openAuto();
    EXPECT_FALSE(p.oDCCHB_BUCHART->isVisibleTo(&p));
    EXPECT_FALSE(p.oDCCHB_SPLITTING->isVisibleTo(&p));
    EXPECT_FALSE(p.oDCRB_AUSGABEN->isEnabled());
    EXPECT_FALSE(p.oDCRB_EINNAHMEN->isEnabled());
    EXPECT_FALSE(p.oDCRB_UMBUCHUNG->isEnabled());
    EXPECT_EQ(p.oCCPB_ANDERS->text(), "Buch alle");
    EXPECT_EQ(p.oCCPB_ANDERS->toolTip(), "Alle Datensätze buchen");
    EXPECT_EQ(p.oCCPB_ANDERS->property("description").toString(), "Alle Datensätze buchen");
    for (int i = 0; i < p.oDCCB_KONTOHG->count(); ++i)
        EXPECT_NE(p.oDCCB_KONTOHG->itemText(i), "ohne Zuordnung");
    EXPECT_EQ(window->windowTitle(), "Haushaltsbuch Autobuchung");

    STDBBROWSER* grid = p.oDCBB_BUCHDAT;
    ASSERT_EQ(grid->COLUMNCOUNT(), 12);
    QStringList captions;
    for (int c = 1; c <= 12; ++c)
        captions << grid->GETCOLUMN(c)->CAPTION();
    // Short captions keep their case, longer ones are put into proper case.
    EXPECT_EQ(captions, (QStringList{"BA", "Datum", "Betrag", "WE", "Finanzkonto", "Sachkonto Hg", "Sachkonto Ug",
                                     "Bemerkung", "Menge", "ME", "Empfänger/Absender", "Steuerkonto"}));
    ASSERT_EQ(listed(p), 1);
    EXPECT_EQ(grid->cellText(1, 5).trimmed(), "Konto 101");
    EXPECT_EQ(grid->cellText(1, 6).trimmed(), "Gehalt");
    EXPECT_EQ(grid->cellText(1, 7).trimmed(), "Lohn");
    // The row is loaded into the form.
    EXPECT_TRUE(p.oDCRB_EINNAHMEN->isChecked());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "300,00");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(AutoPageTest, EnteringTheTabRebuildsTheListShowingItAgainDoesNot)
{
    income(300.0, 2);
    window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr);
    window->SHOW(QStringLiteral("TAB_BUCHUNGEN"), QVariant());
    window->SELECTTAB(QStringLiteral("TAB_AUTOBUCH"));
    auto* p = dynamic_cast<TAB_AUTOBUCH*>(window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_AUTOBUCH")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window->windowTitle(), "Haushaltsbuch Autobuchung");
    ASSERT_EQ(listed(*p), 1);
    const QByteArray before = digest("AutoEA");
    ASSERT_FALSE(before.isEmpty());
    table::DBSERVER* server = p->gridServer();

    // A further plan: the page on screen keeps its list and file.
    income(400.0, 1);
    p->SHOW();
    EXPECT_EQ(digest("AutoEA"), before);
    EXPECT_EQ(p->gridServer(), server);
    EXPECT_EQ(listed(*p), 1);

    // Back from the journal the list is rebuilt.
    window->SELECTTAB(QStringLiteral("TAB_BUCHUNGEN"));
    EXPECT_EQ(window->windowTitle(), "Haushaltsbuch Buchungen");
    window->SELECTTAB(QStringLiteral("TAB_AUTOBUCH"));
    EXPECT_NE(digest("AutoEA"), before);
    EXPECT_EQ(listed(*p), 2);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(AutoPageTest, AnEmptyListSaysSoOnShowingBookingAndBookingAll)
{
    TAB_AUTOBUCH& p = openAuto();
    EXPECT_EQ(listed(p), 0);
    const std::uint32_t journalBefore = goEADB->LASTREC();
    EXPECT_EQ(p.PB_BUCHEN(), "");
    dialogs.answers = {true};
    EXPECT_FALSE(p.PB_ANDERS().started);
    EXPECT_EQ(shownTexts(), QStringList(3, "Es sind keine Auto-Buchungsdaten vorhanden!"));
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[1].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[2].kind, ui::BoxKind::Warning);
    for (const auto& s : dialogs.shown)
        EXPECT_EQ(s.title, "A C H T U N G");
    EXPECT_EQ(goEADB->LASTREC(), journalBefore);
}

namespace {

// Will not remove the list's files, and refuses the first sync of its
// table: the old rows can be neither erased nor hidden, and the refused
// commit is rolled back.
class KeepingDisk : public RefusingDisk {
public:
    KeepingDisk() : RefusingDisk({}) { refuseRemovalOf({QStringLiteral("AutoEA.DBF"), QStringLiteral("AutoEA.CDX")}); }
    int syncData(int fd) override
    {
        if (!m_once && openFilePath(fd).endsWith(QStringLiteral("AutoEA.DBF"), Qt::CaseInsensitive)) {
            m_once = true;
            errno = EIO;
            return -1;
        }
        return RefusingDisk::syncData(fd);
    }
    bool refusedOnce() const { return m_once; }

private:
    bool m_once = false;
};

} // namespace

// The old list cannot be erased: the failure is told and none of its rows
// is listed, whether they could be hidden (the file held open) or not (the
// disk refuses both).
TEST_F(AutoPageTest, AFailedRebuildIsReportedAndListsNoOldRow)
{
    income(300.0, 2);
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 1);
    for (const bool heldOpen : {true, false}) {
        SCOPED_TRACE(heldOpen ? "held open" : "refused by the disk");
        window->SELECTTAB(QStringLiteral("TAB_BUCHUNGEN"));
        dialogs.clear();
        {
            std::optional<AUTOEADB> holder;
            std::optional<KeepingDisk> disk;
            if (heldOpen) {
                holder.emplace();
                ASSERT_TRUE(holder->USED());
            } else {
                disk.emplace();
            }
            window->SELECTTAB(QStringLiteral("TAB_AUTOBUCH"));
            EXPECT_EQ(disk.has_value(), disk && disk->refusedOnce());
            ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.texts().join(" | ").toStdString();
            EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
            EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
            EXPECT_TRUE(dialogs.shown[0].text.startsWith(AutoBookingGenerator::failureText(QString())));
            EXPECT_TRUE(dialogs.shown[0].text.endsWith("kann nicht gelöscht werden."));
            EXPECT_EQ(listed(p), 0);
            const std::uint32_t journalBefore = goEADB->LASTREC();
            EXPECT_EQ(p.PB_BUCHEN(), "");
            EXPECT_EQ(goEADB->LASTREC(), journalBefore);
            window->SELECTTAB(QStringLiteral("TAB_BUCHUNGEN"));
        }
        // Once the file is free again the list is rebuilt.
        dialogs.clear();
        window->SELECTTAB(QStringLiteral("TAB_AUTOBUCH"));
        EXPECT_EQ(listed(p), 1);
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
    }
}

TEST_F(AutoPageTest, BookingTheOutgoingRowOfATransferTakesThePair)
{
    transferPlan("101", "102", 50.0, 3);
    income(400.0, 2);
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 3);
    // The first row in date order is the outgoing half.
    table::DBSERVER* rows = p.gridServer();
    const std::uint32_t outgoing = rows->RECNO();
    EXPECT_TRUE(p.oDCRB_UMBUCHUNG->isChecked());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "50,00");

    const std::uint32_t n = goEADB->LASTREC() + 1;
    EXPECT_EQ(p.PB_BUCHEN(), "U");
    ASSERT_EQ(goEADB->LASTREC(), n + 1);
    EXPECT_EQ(journal(n, n + 1), (QStringList{"U/A/101/-50,00", "U/E/102/50,00"}));
    {
        AUTOEADB check;
        for (std::uint32_t r : {outgoing, outgoing + 1}) {
            check.GOTO(r);
            EXPECT_TRUE(check.DELETED()) << r;
        }
    }
    EXPECT_EQ(listed(p), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
    // The remaining income is loaded; a transfer leaves the button as it was.
    EXPECT_TRUE(p.oDCRB_EINNAHMEN->isChecked());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "400,00");
    EXPECT_TRUE(p.oCCPB_BUCHEN->isEnabled());

    EXPECT_EQ(p.PB_BUCHEN(), "E") << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(goEADB->LASTREC(), n + 2);
    EXPECT_EQ(journal(n + 2, n + 2), QStringList{"E/0/101/400,00"});
    EXPECT_EQ(shownTexts(), QStringList{"Es sind keine Auto-Buchungsdaten mehr vorhanden!"});
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(listed(p), 0);
    EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Gebucht!");
    EXPECT_FALSE(p.oCCPB_BUCHEN->isEnabled());
    EXPECT_FALSE(p.oCCPB_ANDERS->isEnabled());
}

TEST_F(AutoPageTest, BookingTheIncomingRowOfATransferTakesThePairToo)
{
    transferPlan("102", "201", 70.0, 3);
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 2);
    p.GOTO(int(p.gridServer()->RECNO()) + 1);
    ASSERT_EQ(p.gridServer()->FIELDGET("HG").toString().left(1), "E");
    const std::uint32_t n = goEADB->LASTREC() + 1;
    EXPECT_EQ(p.PB_BUCHEN(), "U");
    EXPECT_EQ(journal(n, goEADB->LASTREC()), (QStringList{"U/A/102/-70,00", "U/E/201/70,00"}));
    EXPECT_EQ(listed(p), 0);
    EXPECT_EQ(shownTexts(), QStringList{"Es sind keine Auto-Buchungsdaten mehr vorhanden!"});
}

// A unit of more than six characters reaches the journal as the plan names it.
TEST_F(AutoPageTest, TheBookingCarriesThePlansUnitWhole)
{
    addRow(*goMeDB, {{"ME", "Flasche"}});
    plan("A", "06", "01", "101", 4.5, 2, {{"Menge", "6"}, {"ME", "Flasche"}});
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 1);
    const std::uint32_t n = goEADB->LASTREC() + 1;
    EXPECT_EQ(p.PB_BUCHEN(), "A") << dialogs.texts().join(" | ").toStdString();
    ASSERT_EQ(goEADB->LASTREC(), n);
    EXPECT_EQ(rt::Trim(bookingText(n, "ME")), "Flasche");
    EXPECT_EQ(rt::Trim(bookingText(n, "Menge")), "6");
}

// A transfer into another currency is posted with the amounts its rows
// show, and the occurrence it booked is not listed again.
TEST_F(AutoPageTest, ATransferBetweenCurrenciesIsBookedAsListedAndOnlyOnce)
{
    goWaehrungDB->SETORDER("WaehrungWE");
    ASSERT_TRUE(goWaehrungDB->SEEK("CHF"));
    EXPECT_TRUE(goWaehrungDB->FIELDPUT("KursF", 1.17));
    goWaehrungDB->COMMIT();
    account("402", "0,00", "CHF");
    plan("U", "4", "02", "101", 50.0, 3, {{"ZP1", true}});
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 2);
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "42,74");
    EXPECT_EQ(p.oDCSE_SUMME->text(), "50,00");

    const std::uint32_t n = goEADB->LASTREC() + 1;
    EXPECT_EQ(p.PB_BUCHEN(), "U");
    EXPECT_EQ(journal(n, goEADB->LASTREC()), (QStringList{"U/A/402/-42,74", "U/E/101/50,00"}));
    EXPECT_EQ(field(*goEADB, n + 1, "Betrag_BW"), eur("50,00"));

    window->SELECTTAB(QStringLiteral("TAB_BUCHUNGEN"));
    window->SELECTTAB(QStringLiteral("TAB_AUTOBUCH"));
    EXPECT_EQ(listed(p), 0);
}

TEST_F(AutoPageTest, BookAllBooksEveryRowFromItsOwnLoadedForm)
{
    fourPlans();
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 6);
    shot(window.get(), QStringLiteral("autobuchung"));
    const std::uint32_t journalBefore = goEADB->LASTREC();
    const QByteArray rowsBefore = digest("AutoEA");

    // No books nothing.
    dialogs.answers = {false};
    EXPECT_FALSE(p.PB_ANDERS().started);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Alle Daten buchen ?");
    EXPECT_EQ(dialogs.shown[0].title, "Auto Buchung");
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Question);
    EXPECT_EQ(goEADB->LASTREC(), journalBefore);
    EXPECT_EQ(digest("AutoEA"), rowsBefore);
    EXPECT_EQ(p.findChild<DLGPROGRESS*>(), nullptr);

    // Yes: the progress dialog runs over the six rows, the grid takes no input.
    QStringList during;
    QObject::connect(goEADB.get(), &table::DBSERVER::notified, &p, [&](table::DBSERVER::Notice notice) {
        if (notice != table::DBSERVER::Notice::Appended)
            return;
        auto* progress = p.findChild<DLGPROGRESS*>();
        during << (progress ? progress->windowTitle() + "/" + QString::number(progress->COUNT()) : QString("none"))
                          + (p.oDCBB_BUCHDAT->isEnabled() ? "/grid on" : "/grid off");
    });
    dialogs.clear();
    dialogs.answers = {true};
    const AutoBookings::Run run = p.PB_ANDERS();
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.total, 6);
    EXPECT_EQ(run.count, 6);
    EXPECT_EQ(run.booked, 6);
    EXPECT_EQ(during, QStringList(6, "Autobuchung .../6/grid off"));
    EXPECT_TRUE(p.oDCBB_BUCHDAT->isEnabled());
    ASSERT_EQ(goEADB->LASTREC(), journalBefore + 6);
    EXPECT_EQ(journal(journalBefore + 1, journalBefore + 6),
              (QStringList{"E/0/101/300,00", "U/A/101/-50,00", "U/E/102/50,00", "E/0/101/400,00", "U/A/102/-70,00",
                           "U/E/201/70,00"}));
    EXPECT_EQ(listed(p), 0);
    EXPECT_EQ(shownTexts(), QStringList{"Alle Daten buchen ?"});
}

TEST_F(AutoPageTest, ACancelDuringTheFirstStepStopsAfterThatBooking)
{
    fourPlans();
    TAB_AUTOBUCH& p = openAuto();
    const std::uint32_t journalBefore = goEADB->LASTREC();
    QObject::connect(goEADB.get(), &table::DBSERVER::notified, &p, [&](table::DBSERVER::Notice notice) {
        if (notice == table::DBSERVER::Notice::Appended)
            if (auto* progress = p.findChild<DLGPROGRESS*>())
                progress->PSHCANCEL();
    });
    dialogs.answers = {true};
    const AutoBookings::Run run = p.PB_ANDERS();
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(goEADB->LASTREC(), journalBefore + 1);
    EXPECT_EQ(journal(journalBefore + 1, journalBefore + 1), QStringList{"E/0/101/300,00"});
    EXPECT_EQ(listed(p), 5);
    // The next row is loaded: the outgoing half of the first transfer.
    EXPECT_TRUE(p.oDCRB_UMBUCHUNG->isChecked());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "50,00");
}

TEST_F(AutoPageTest, ARowOnAReconciledAccountStaysListed)
{
    income(300.0, 3);
    expensePlan(30.0, 2, "102");
    transferPlan("101", "301", 20.0, 1);
    lockAccount("102", today.addDays(-2));
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 4);
    table::DBSERVER* rows = p.gridServer();
    p.SKIPNEXT();
    const std::uint32_t locked = rows->RECNO();
    ASSERT_EQ(rt::Trim(rows->FIELDGET("KTO").toString()), "102");
    const std::uint32_t journalBefore = goEADB->LASTREC();

    // "Buchen": refused, the row stays and stays selected, and the form
    // keeps what the user changed.
    p.oDCCB_BEMERK->setEditText("Beleg folgt");
    p.oDCSE_BETRAG->setText("31,00");
    EXPECT_EQ(p.PB_BUCHEN(), "");
    EXPECT_EQ(shownTexts(), QStringList{"Konto wegen Salden-Abgleich gesperrt"});
    EXPECT_EQ(goEADB->LASTREC(), journalBefore);
    EXPECT_EQ(listed(p), 4);
    EXPECT_EQ(rows->RECNO(), locked);
    EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "Beleg folgt");
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "31,00");
    EXPECT_TRUE(p.oCCPB_BUCHEN->isEnabled());

    // "Buch alle": every other row is booked, the refused one stays.
    dialogs.clear();
    dialogs.answers = {true};
    const AutoBookings::Run run = p.PB_ANDERS();
    EXPECT_EQ(run.total, 4);
    EXPECT_EQ(run.count, 4);
    EXPECT_EQ(run.booked, 3);
    EXPECT_EQ(shownTexts(), (QStringList{"Alle Daten buchen ?", "Konto wegen Salden-Abgleich gesperrt"}));
    EXPECT_EQ(journal(journalBefore + 1, goEADB->LASTREC()),
              (QStringList{"E/0/101/300,00", "U/A/101/-20,00", "U/E/301/20,00"}));
    ASSERT_EQ(listed(p), 1);
    rows->GOTOP();
    EXPECT_EQ(rows->RECNO(), locked);
    EXPECT_FALSE(rows->DELETED());
}

TEST_F(AutoPageTest, NoBookingRightBooksNothing)
{
    income(300.0, 2);
    TAB_AUTOBUCH& p = openAuto();
    gcErlaubnis = QStringLiteral("011111");
    const std::uint32_t journalBefore = goEADB->LASTREC();
    EXPECT_EQ(p.PB_BUCHEN(), "");
    dialogs.answers = {true};
    EXPECT_FALSE(p.PB_ANDERS().started);
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[1].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.shown[0].text, dialogs.shown[1].text);
    EXPECT_TRUE(dialogs.shown[0].text.contains("keine Berechtigung"));
    EXPECT_EQ(goEADB->LASTREC(), journalBefore);
    EXPECT_EQ(listed(p), 1);
}

TEST_F(AutoPageTest, PrintingHandsTheListToTheReportFromTheCurrentRow)
{
    income(300.0, 3);
    income(400.0, 2);
    TAB_AUTOBUCH& p = openAuto();
    RecordingListPrinter printer;
    goEmpfangDB->SETORDER(0);
    p.SKIPNEXT();
    const std::uint32_t current = p.gridServer()->RECNO();
    p.FILEREPORT(true);
    EXPECT_EQ(printedListColumns(printer, p, "Autobuchungen", true, current),
              (QStringList{"2/BA/2/0", "1/Datum/7/0", "4/Sachkonto HG/16/1", "4/Sachkonto UG/16/2",
                           "14/Bemerkung/18/0", "8/Betrag/9/0", "9/WE/3/0", "3/Finanzkonto/16/3",
                           "3/Empfänger/Absender/16/4"}));
    ASSERT_EQ(printer.requests.size(), 1);
    const JournalReportRequest& r = printer.requests[0];
    ASSERT_EQ(r.relations.size(), 4);
    EXPECT_EQ(r.relations[0].server, goHGDB.get());
    EXPECT_EQ(r.relations[0].keyFields, (QVariantList{2, 4}));
    EXPECT_EQ(r.relations[1].server, goUGDB.get());
    EXPECT_EQ(r.relations[1].keyFields, (QVariantList{2, 4, 5}));
    EXPECT_EQ(r.relations[2].server, goFinUGDB.get());
    EXPECT_EQ(r.relations[2].keyFields, QVariantList{10});
    EXPECT_EQ(r.relations[3].server, goEmpfangDB.get());
    EXPECT_EQ(r.relations[3].keyFields, (QVariantList{2, 12}));
    EXPECT_EQ(goEmpfangDB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "BAEAK");
    p.FILEREPORT(false);
    ASSERT_EQ(printer.requests.size(), 2);
    EXPECT_FALSE(printer.requests[1].preview);
}

TEST_F(AutoPageTest, PrintedListIntoPdf)
{
    plan("E", "01", "01", "101", 2450.0, 5, {{"EAK", "001"}, {"EAName", "Arbeitgeber"}, {"Bemerkung", "Gehalt Juni"}});
    plan("A", "06", "01", "102", 85.5, 4, {{"Bemerkung", "Wocheneinkauf"}});
    transferPlan("101", "201", 200.0, 3);
    TAB_AUTOBUCH& p = openAuto();
    ASSERT_EQ(listed(p), 4);
    const QString file = path(QStringLiteral("Autobuchungen.pdf"));
    ui::installFontSubstitutions();
    print::setPrinterDeviceFactory([file](QWidget* owner, print::PrintCallbacks* client) {
        return std::make_unique<print::QtPrinterDevice>(owner, client, file);
    });
    p.FILEREPORT(true);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
    const QString keep = qEnvironmentVariable("VELKARO_KEEP_PDF");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(file, keep);
    }
}
