/*
 * Tests the change of a client's base currency, the currency lookups and the fuel consumption
 * table. The change-over tests start from a euro ledger with dollar and franc rates and compare
 * bookings, balances, rates and plan figures with values worked out by hand; the refused and
 * failing runs compare snapshots of the six tables instead. Two event filters on the application
 * hook into the progress dialog, one to record it, the other to make commits fail once it closes.
 * The last test interrupts the change-over at a series of points and checks what a reopened client
 * finds. The fuel tests need no ledger and work on a plain array.
 */
#include "ledgerfixture.h"

#include "data/tests/clientpowercut.h"

#include "core/basiswaehrung.h"
#include "core/benzin.h"
#include "core/ledger.h"
#include "framework/dlgprogress.h"

#include <QProgressBar>

namespace {

// Records the total and the bar positions of every progress dialog shown.
class ProgressWatcher : public QObject {
public:
    // SET_BASISWAEHRUNG shows its dialog itself and does not hand it out, so the filter sits on
    // the application, where the events of all widgets pass.
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    QList<int> percents;
    QList<quint32> counts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* dlg = qobject_cast<DLGPROGRESS*>(o)) {
                // The total is read at the moment of showing and has to be set by then; bar moves
                // made before the show are not recorded.
                counts << dlg->COUNT();
                if (auto* bar = dlg->findChild<QProgressBar*>())
                    connect(bar, &QProgressBar::valueChanged, this, [this](int v) { percents << v; });
            }
        // False lets the event go on to the dialog, so watching does not change how it behaves.
        return false;
    }
};

// From the moment the progress dialog ends, the disk refuses every commit.
class RefuseAfterProgress : public QObject {
public:
    RefuseAfterProgress() { qApp->installEventFilter(this); }
    ~RefuseAfterProgress() override
    {
        qApp->removeEventFilter(this);
        // The hook outlives this object unless it is cleared; later commits, such as those after
        // the scope in the same test, would be refused as well.
        os::setSyncHook(nullptr);
    }
    bool refusing = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Waiting for Hide lets the writes made under the dialog go through, so that the refusal
        // hits what comes after the conversion.
        if (e->type() == QEvent::Hide && qobject_cast<DLGPROGRESS*>(o)) {
            os::setSyncHook([](int) { return false; });
            refusing = true;
        }
        return false;
    }
};

} // namespace

class BaseCurrencyTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A fixed day, because the row of the new base is expected to carry it in Datum.
        clock.setToday(QDate(2024, 3, 1));
        currency("USD", 1, 0.9);
        goWaehrungDB->SETORDER("WaehrungWE");
        ASSERT_TRUE(goWaehrungDB->SEEK("USD"));
        // 1/0.9 to seven places. EuroToDollar expects exactly this number back as the euro's
        // KursF, so the two must be changed together.
        EXPECT_TRUE(goWaehrungDB->FIELDPUT("KursB", 1.1111111));
        ASSERT_TRUE(goWaehrungDB->SEEK("CHF"));
        EXPECT_TRUE(goWaehrungDB->FIELDPUT("KursF", 0.8));
        goWaehrungDB->COMMIT();
        account("101", "500,00");
        account("401", "200,00", "USD", "180,00");
    }
    // The tables the change-over writes.
    static QList<table::DBSERVER*> written()
    {
        // Borrowed pointers, fetched anew on each call so that a snapshot taken after open() reads
        // the tables open by then.
        return {goWaehrungDB.get(), goKfzDB.get(), goFinUGDB.get(), goFsaDB.get(), goBudgetDB.get(), goEADB.get()};
    }
    // All their values.
    QList<QVariantList> tables()
    {
        QList<QVariantList> out;
        for (table::DBSERVER* s : written())
            out += fieldValues(*s);
        return out;
    }
    // Leaves goWaehrungDB on the row of `we`. The tests rely on that: a FIELDGET straight after a
    // call reads another field of the same currency.
    double rate(const char* we, const char* field)
    {
        goWaehrungDB->SETORDER("WaehrungWE");
        EXPECT_TRUE(goWaehrungDB->SEEK(we));
        return goWaehrungDB->FIELDGET(field).toDouble();
    }
};

TEST_F(BaseCurrencyTest, EuroToDollar)
{
    const quint32 euro = booking("101", QDate(2024, 1, 5), "-90,00");
    const quint32 dollar =
        booking("401", QDate(2024, 1, 6), "45,00", {{"WE", "USD"}, {"Betrag_BW", QVariant::fromValue(eur("40,50"))}});
    // One call per account, 101 and 401, so that both have balances before the base changes.
    EXPECT_TRUE(SALDO_BERECHNE(euro));
    EXPECT_TRUE(SALDO_BERECHNE(dollar));
    addRow(*goBudgetDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"PlanBetrag", 27.0}});
    addRow(*goFsaDB, {{"Betrag", 801.0}});
    addRow(*goKfzDB, {{"HG", "05"}, {"UG", "01"}, {"NeuWert", 9000.0}});

    ASSERT_TRUE(SET_BASISWAEHRUNG("USD", "EUR")) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A dollar is worth 0.9 euros here, so -90,00 / 0.9 gives -100,00.
    EXPECT_EQ(field(*goEADB, euro, "Betrag_BW"), eur("-100,00"));
    // 45,00 is the booking's own dollar amount and also 40,50 / 0.9, so both ways of getting it
    // agree.
    EXPECT_EQ(field(*goEADB, dollar, "Betrag_BW"), eur("45,00"));
    EXPECT_EQ(rt::Trim(goEADB->FIELDGET("BWE").toString()), "USD");
    // The old base takes over the dollar's two rates with their sides exchanged: the dollar's
    // KursB becomes the euro's KursF.
    EXPECT_EQ(rate("EUR", "KursF"), 1.1111111);
    EXPECT_EQ(rate("EUR", "KursB"), 0.9);
    // Still on the euro row from the rate() call above; the mark of the base has to leave it,
    // since the dollar row carries it below.
    EXPECT_FALSE(goWaehrungDB->FIELDGET("BW").toBool());
    // A third currency is converted through the new base: 0.8 / 0.9 = 0.8888889 to seven places.
    EXPECT_EQ(rate("CHF", "KursF"), 0.8888889);
    EXPECT_EQ(rate("USD", "KursF"), 1.0);
    EXPECT_EQ(goWaehrungDB->FIELDGET("KursB").toDouble(), 1.0);
    EXPECT_TRUE(goWaehrungDB->FIELDGET("BW").toBool());
    EXPECT_EQ(goWaehrungDB->FIELDGET("Datum").toDate(), QDate(2024, 3, 1));
    // Plan, standing and vehicle figures follow the same division by 0.9: 27 gives 30, 801 gives
    // 890 and 9000 gives 10000.
    EXPECT_EQ(field(*goBudgetDB, 1, "PlanBetrag"), eur("30,00"));
    EXPECT_EQ(field(*goFsaDB, 1, "Betrag"), eur("890,00"));
    EXPECT_EQ(field(*goKfzDB, 1, "NeuWert"), eur("10000,00"));

    // Opening balances: converted, or the account's own in the new base.
    goFinUGDB->SETORDER("FinHGUG");
    ASSERT_TRUE(goFinUGDB->SEEK("101"));
    // 500,00 / 0.9 is 555,555..., rounded to the cent. The balance below builds on the rounded
    // value: 555,56 - 100,00 = 455,56.
    EXPECT_EQ(field(*goFinUGDB, goFinUGDB->RECNO(), "Anf_BetrBW"), eur("555,56"));
    ASSERT_TRUE(goFinUGDB->SEEK("401"));
    EXPECT_EQ(field(*goFinUGDB, goFinUGDB->RECNO(), "Anf_BetrBW"), eur("200,00"));
    EXPECT_EQ(saldoBW(euro), eur("455,56"));
    EXPECT_EQ(saldoBW(dollar), eur("245,00"));
    // Account 401 is kept in dollars, so with the dollar as base its two balances have to be the
    // same.
    EXPECT_EQ(saldoBW(dollar), saldo(dollar));
}

// An account opened in euros and changed over to francs keeps its opening
// balance in euros: it is converted, not taken as francs.
TEST_F(BaseCurrencyTest, AChangedOverAccountsOpeningBalanceIsConverted)
{
    account("102", "1000,00");
    account("103", "40,00", "CHF", "32,00");
    goFinUGDB->SETORDER("FinHGUG");
    ASSERT_TRUE(goFinUGDB->SEEK("102"));
    // Only the currency changes here; the opening balance of 1000,00 stays as it was entered in
    // euros.
    EXPECT_TRUE(goFinUGDB->FIELDPUT("WE", "CHF"));
    goFinUGDB->COMMIT();
    // The pair moves the account to francs: 1000,00 euros go out and 1250,00 francs worth the same
    // 1000,00 euros come in, at 0.8 euros to the franc.
    const quint32 out = booking("102", QDate(2024, 2, 1), "-1000,00", {{"BA", "W"}});
    const quint32 in = booking("102", QDate(2024, 2, 1), "1250,00",
                               {{"BA", "W"}, {"HG", "E"}, {"WE", "CHF"}, {"Betrag_BW", QVariant::fromValue(eur("1000,00"))}});
    EXPECT_TRUE(SALDO_BERECHNE(out));

    ASSERT_TRUE(SET_BASISWAEHRUNG("CHF", "EUR"));
    struct Case {
        const char* kto;
        const char* openingBW;
    };
    // 101: euros without bookings, 103: francs without bookings.
    for (const Case& c : {Case{"101", "625,00"}, Case{"102", "1250,00"}, Case{"103", "40,00"}}) {
        goFinUGDB->SETORDER("FinHGUG");
        ASSERT_TRUE(goFinUGDB->SEEK(c.kto));
        // 101 gives 500,00 / 0.8 = 625,00 and 102 gives 1000,00 / 0.8 = 1250,00. 103 keeps its own
        // 40,00 francs.
        EXPECT_EQ(field(*goFinUGDB, goFinUGDB->RECNO(), "Anf_BetrBW"), eur(c.openingBW)) << c.kto;
    }
    EXPECT_EQ(field(*goEADB, out, "Betrag_BW"), eur("-1250,00"));
    // The converted opening balance of 1250,00 is used up by the -1250,00. Had the 1000,00 been
    // taken as francs, -250,00 would remain here.
    EXPECT_EQ(saldoBW(out), eur("0,00"));
    EXPECT_EQ(field(*goEADB, in, "Betrag_BW"), eur("1250,00"));
    EXPECT_EQ(saldoBW(in), eur("1250,00"));
    EXPECT_EQ(saldoBW(in), saldo(in));
}

TEST_F(BaseCurrencyTest, ProgressCadenceAndBalancesByTheRule)
{
    for (int i = 0; i < 3; ++i)
        addRow(*goBudgetDB, {{"BA", "A"}, {"PlanBetrag", 10.0 + i}});
    const char* amounts[] = {"-1,11", "2,22", "-3,33", "4,44", "-5,55", "6,66", "-7,77", "8,88", "-9,99"};
    QList<quint32> recs;
    // Records 0, 3 and 6 go to account 401, the other six to 101.
    for (int i = 0; i < 9; ++i)
        recs << booking(i % 3 == 0 ? "401" : "101", QDate(2024, 1, 1 + i), amounts[i]);
    EXPECT_TRUE(SALDO_BERECHNE(recs[0]));
    EXPECT_TRUE(SALDO_BERECHNE(recs[1]));

    ProgressWatcher watch;
    ASSERT_TRUE(SET_BASISWAEHRUNG("USD", "EUR"));
    // The total is the three budget rows plus the nine bookings.
    EXPECT_EQ(watch.counts, QList<quint32>{12});
    // Integer division gives 8 and 91: the bar moves at the first and the eleventh record, not at
    // each one.
    EXPECT_EQ(watch.percents, (QList<int>{1 * 100 / 12, 11 * 100 / 12}));

    for (const char* kto : {"101", "401"}) {
        const ledger::AccountBalance opening = ledger::openingBalance(kto);
        Money running = opening.saldoBW;
        goEADB->SETORDER("EAKTO");
        for (goEADB->SEEK(kto); !goEADB->EoF() && goEADB->FIELDGET("KTO").toString() == kto; goEADB->SKIP()) {
            // Balances are sums of amounts already rounded. On 101 the first step is 555,56 + 2,47
            // = 558,03, while converting 502,22 in one go would give 558,02.
            running += goEADB->fieldMoney("Betrag_BW");
            EXPECT_EQ(goEADB->fieldMoney("Saldo_BW"), running) << kto;
        }
    }
}

TEST_F(BaseCurrencyTest, RefusalsChangeNothing)
{
    booking("101", QDate(2024, 1, 5), "-90,00");
    addRow(*goBudgetDB, {{"BA", "A"}, {"PlanBetrag", 27.0}});
    // One zero in each of the two figures, so that either alone is enough for a refusal.
    currency("XXX", 1, 0.0);
    currency("YYY", 0, 1.0);
    // Taken after the extra currencies are added, or these rows would themselves show up as a
    // difference.
    const auto before = tables();
    EXPECT_FALSE(SET_BASISWAEHRUNG("XXX", "EUR"));
    EXPECT_FALSE(SET_BASISWAEHRUNG("YYY", "EUR"));
    EXPECT_FALSE(SET_BASISWAEHRUNG("USD", "ABC"));
    EXPECT_FALSE(SET_BASISWAEHRUNG("ABC", "EUR"));
    // One box for each refusal: two unusable rates, an unknown old base and an unknown new one.
    EXPECT_EQ(dialogs.shown.size(), 4);
    EXPECT_EQ(dialogs.texts().last(), "Die neue Basiswährung wurde nicht gefunden!");
    EXPECT_EQ(tables(), before);
}

TEST_F(BaseCurrencyTest, AFailedWritePutsEverythingBack)
{
    booking("101", QDate(2024, 1, 5), "-90,00");
    addRow(*goBudgetDB, {{"BA", "A"}, {"PlanBetrag", 27.0}});
    addRow(*goFsaDB, {{"Betrag", 801.0}});
    // 999.999.990,00 EUR is more than the field holds in dollars.
    booking("101", QDate(2024, 1, 9), "1,00", {{"Betrag_BW", QVariant::fromValue(eur("999999990,00"))}});
    const auto before = tables();
    EXPECT_FALSE(SET_BASISWAEHRUNG("USD", "EUR"));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(tables(), before);
}

// The put-back after a failed write is refused too: the box does not say
// that all was put back but that the data could not be saved, and the
// tables hold what the files hold, nothing for a later commit to write.
TEST_F(BaseCurrencyTest, ARefusedPutBackIsToldAndKeptNowhere)
{
    booking("101", QDate(2024, 1, 5), "-90,00");
    addRow(*goBudgetDB, {{"BA", "A"}, {"PlanBetrag", 27.0}});
    booking("101", QDate(2024, 1, 9), "1,00", {{"Betrag_BW", QVariant::fromValue(eur("999999990,00"))}});
    {
        // The scope ends the refusal before the client is opened again below.
        RefuseAfterProgress refuse;
        EXPECT_FALSE(SET_BASISWAEHRUNG("USD", "EUR"));
        // Proves that the progress dialog was shown and closed; without that the hook would not
        // have been set and the test would show nothing.
        EXPECT_TRUE(refuse.refusing);
    }
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith("Die Umstellung der Basiswährung ist fehlgeschlagen.\r\n"
                                                   "Die Daten konnten nicht gespeichert werden:\r\n"))
        << dialogs.texts().first().toStdString();
    // Compared with a fresh read from the files: a value left only in memory would differ after
    // open().
    const auto held = tables();
    open("M1");
    EXPECT_EQ(tables(), held);
}

TEST_F(BaseCurrencyTest, LookupsOfOtherClients)
{
    EXPECT_EQ(GET_BASISWE("1"), "EUR");
    // A blank, not an empty string, is the answer while no currency carries the ZW mark.
    EXPECT_EQ(GET_ZUSATZWE("1"), " ");
    EXPECT_EQ(GET_ZUSATZWAEHRUNG(), " ");
    goWaehrungDB->SETORDER("WaehrungWE");
    goWaehrungDB->SEEK("USD");
    EXPECT_TRUE(goWaehrungDB->FIELDPUT("ZW", true));
    goWaehrungDB->COMMIT();
    EXPECT_EQ(GET_ZUSATZWE("1"), "USD");
    EXPECT_EQ(GET_ZUSATZWAEHRUNG(), "USD");

    const QString folder = dataRoot + "Mandant_M7/";
    ASSERT_FALSE(QDir(folder).exists());
    // Asking for a client without a folder creates that folder, yet the open client stays M1.
    EXPECT_EQ(GET_BASISWE("7"), " ");
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(gcMandant, "M1");

    // The training copy of the open client reads its own table.
    open("K1");
    goWaehrungDB->SETORDER("WaehrungWE");
    goWaehrungDB->GOTOP();
    // Writes BW on each row, so the mark moves from the euro to the franc instead of standing on
    // both.
    for (; !goWaehrungDB->EoF(); goWaehrungDB->SKIP())
        EXPECT_TRUE(goWaehrungDB->FIELDPUT("BW", goWaehrungDB->FIELDGET("WE").toString() == "CHF"));
    goWaehrungDB->COMMIT();
    EXPECT_EQ(GET_BASISWE("1"), "CHF");
    EXPECT_EQ(gcMandant, "K1");
}

TEST(FuelTableTest, FullTankConsumption)
{
    BenzinTabelle t{};
    // -1 serves as a marker: a cell that still holds it was not written.
    for (auto& row : t)
        row.fill(-1);
    BENZIN_INIT_ABV(t, 20000, 50, -80);
    EXPECT_EQ(t[3], (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_EQ(t[4][0], 20000);
    EXPECT_EQ(t[4][2], 80);
    EXPECT_EQ(t[4][3], -1); // not set by the start
    // The starting fill-up is handed over a second time, but its 50 litres count once in the total
    // of 157 below.
    BENZIN_FILL_ABV(t, 20000, 50, -80);
    EXPECT_EQ(t[3], (std::array<double, 4>{0, 0, 0, 0}));
    BENZIN_FILL_ABV(t, 20600, 42, -63);
    BENZIN_FILL_ABV(t, 21000, 30, -48);
    // 42 and 30 litres over 1000 km give 7.2, both overall and for the last two fill-ups; the last
    // alone gives 30 litres over 400 km, 7.5. The three-tank value stays 0 until a third distance
    // exists.
    EXPECT_DOUBLE_EQ(t[3][0], 7.2);
    EXPECT_DOUBLE_EQ(t[3][1], 7.5);
    EXPECT_DOUBLE_EQ(t[3][2], 7.2);
    EXPECT_EQ(t[3][3], 0);

    BENZIN_FILL_ABV(t, 21500, 35, -56);
    EXPECT_EQ(t[0], (std::array<double, 4>{21500, 21000, 20600, 20000}));
    // The first cell is the sum 50 + 42 + 30 + 35; the others hold the latest fill-ups, newest
    // first, in step with the readings above.
    EXPECT_EQ(t[1], (std::array<double, 4>{157, 35, 30, 42}));
    // Amount over litres of the fill-up at 21000: 48 / 30.
    EXPECT_DOUBLE_EQ(t[2][2], 1.6);
    // 42 + 30 + 35 litres over the 1500 km since the start; the 50 litres of the start are left
    // out.
    EXPECT_DOUBLE_EQ(t[3][3], 107.0 / 15.0);

    // No litres and a reading that went backwards keep the older values.
    const auto before = t;
    // Taken as they stand, these figures would mean a division by 0 litres and a distance of -100
    // km.
    BENZIN_FILL_ABV(t, 21400, 0, -10);
    EXPECT_DOUBLE_EQ(t[2][2], before[2][2]);
    EXPECT_DOUBLE_EQ(t[3][1], before[3][1]);
}

// A start without a reading: the first fill-up with one starts the table.
TEST(FuelTableTest, StartsAtTheFirstReading)
{
    BenzinTabelle t{};
    BENZIN_INIT_ABV(t, 0, 50, -90);
    BENZIN_FILL_ABV(t, 0, 50, -90);
    BENZIN_FILL_ABV(t, 45000, 40, -80);
    // Litres (50 + 40) and amounts (90 + 80) add up from the start, while the distance counts from
    // 45000 only.
    EXPECT_EQ(t[4], (std::array<double, 4>{45000, 90, 170, 0}));
    EXPECT_EQ(t[3][0], 0);
    // 40 litres over 500 km. The 90 litres filled up to the first reading do not enter the
    // consumption.
    BENZIN_FILL_ABV(t, 45500, 40, -80);
    EXPECT_DOUBLE_EQ(t[3][0], 8.0);
}

// A power cut anywhere in the change-over: the client reopens with every
// table it writes on the old base or every one on the new, never some of
// each, and nothing of the copies kept meanwhile is left.
TEST_F(BaseCurrencyTest, APowerCutLeavesEveryTableOnOneBase)
{
    for (int i = 0; i < 12; ++i)
        booking(i % 2 ? "101" : "401", QDate(2024, 1, 1 + i), i % 3 ? "-12,34" : "56,78");
    addRow(*goBudgetDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"PlanBetrag", 27.0}});
    addRow(*goFsaDB, {{"Betrag", 801.0}});
    addRow(*goKfzDB, {{"HG", "05"}, {"UG", "01"}, {"NeuWert", 9000.0}});
    QStringList tables;
    // Paths relative to the data root, so that one list serves the live folder and each image.
    for (table::DBSERVER* s : written())
        tables << QStringLiteral("Mandant_M1/") + QFileInfo(s->fileName()).fileName();
    auto records = [&](const QString& folder) {
        QList<QByteArray> out;
        for (const QString& t : tables)
            out << powercut::tableRecords(folder + t);
        return out;
    };
    const QList<QByteArray> before = records(dataRoot);
    QList<QByteArray> after;
    int images = 0, old = 0;
    powercut::cutDuring(
        dataRoot, root + "images/",
        [&] {
            ASSERT_TRUE(SET_BASISWAEHRUNG("USD", "EUR"));
            after = records(dataRoot);
        },
        150, 2, [&](const powercut::Cut& cut) {
            ++images;
            clientcut::reopen(cut, "M1");
            const QList<QByteArray> now = records(cut.image);
            // The old state is accepted for all cuts but the last, which comes after the finished
            // change-over. A mixture matches neither list and fails.
            EXPECT_TRUE(now == after || (!cut.last && now == before)) << "step " << cut.step << " of " << cut.steps;
            old += now == before;
            clientcut::expectIndexesInStepAndNothingLeft(cut);
            EXPECT_EQ(QDir(cut.image + "Mandant_M1").entryList({".ruecksicherung*"}, QDir::AllEntries | QDir::Hidden),
                      QStringList()) << "step " << cut.step;
        });
    // An ASSERT inside a lambda leaves only that lambda, so the test has to stop here itself.
    ASSERT_FALSE(HasFailure());
    // Every table changes, and cuts found both ends.
    for (int i = 0; i < tables.size(); ++i)
        EXPECT_NE(before[i], after[i]) << qPrintable(tables[i]);
    EXPECT_GT(old, 0);
    // Cuts that all fell before or all after the switch would prove nothing about the moment
    // between.
    EXPECT_LT(old, images);
}
