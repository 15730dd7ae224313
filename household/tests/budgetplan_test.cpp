/*
 * Tests the budget plan service without its page. A test fills a PlanDraft, hands it to
 * service.draft, queues the answers and calls PB_HINZU, PB_ANDERS or PB_DELETE, then checks the
 * result, the dialogs and the stored rows. The lists of FILL_BBDATEN are read back from plans
 * added the same way. PB_HINZU returns the new record number and 0 when nothing was stored; a
 * change or deletion acts on the record in gridRecno. Some tests also make the disk refuse, to see
 * that a save happens completely or not at all.
 */
#include "household/budgetplan.h"

#include "core/ledger.h"
#include "core/tests/ledgerfixture.h"
#include "platform/table/sharedtable.h"
#include "platform/testing/foldersnapshot.h"

#include <QFile>
#include <tuple>

namespace {
// A text that does not fit the format gives an invalid date without any error.
QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy")); }
} // namespace

// Supplies the payees, categories and accounts the drafts refer to, a ready-made rent plan and
// short readers for stored fields.
class BudgetPlanTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Each position is one right. The tests withdraw one by setting it to 0: the second for
        // plans, the fourth for new units.
        gcErlaubnis = QStringLiteral("111111");
        // Vermieter belongs to expenses and Mieter to income, so an expense plan naming Mieter
        // finds no payee of its own kind.
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Vermieter"}});
        addRow(*goEmpfangDB, {{"BA", "E"}, {"EAK", "002"}, {"Benennung", "Mieter"}});
        // The categories and accounts the plans name: a plan on a deleted one is refused.
        for (const auto& [hg, ug, name] :
             {std::tuple{"03", "02", "Wohnung"}, std::tuple{"03", "04", "Garage"}, std::tuple{"03", "05", "Strom"},
              std::tuple{"03", "06", "Wasser"}, std::tuple{"03", "07", "Gas"}, std::tuple{"03", "08", "Müll"},
              std::tuple{"04", "02", "Versicherung"}})
            addRow(*goUGDB, {{"BA", "A"}, {"HG", hg}, {"UG", ug}, {"Benennung", name}});
        account("101");
        account("102");
        // Group 1 and number 01 make the tax key 101. It equals a finance account's key but is
        // looked up in a different table.
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Vorsteuer"}});
    }
    // An open expense plan A/03/02 "Miete" of 500 from `begin`.
    PlanDraft rent(const char* begin)
    {
        PlanDraft p;
        p.kind = "A";
        p.beginn = d(begin);
        // The date is filled in but endeTicked stays off, so it must not be stored: the plan
        // remains open.
        p.ende = clock.today();
        p.planBetrag = "500,00";
        p.hgruppe = "03";
        p.ugruppe = "02";
        p.kontoUG = "101";
        p.bemerkung = "Miete";
        return p;
    }
    std::uint32_t add(const PlanDraft& p)
    {
        // Replaces the whole draft and queues a single yes, enough for the question about adding.
        // A draft that raises a further question needs its own answers.
        service.draft = p;
        dialogs.answers = {true};
        return service.PB_HINZU();
    }
    // Returns the field as stored, padding included, so callers trim it or compare with the
    // blanks. It moves the cursor of goBudgetDB.
    QString text(std::uint32_t recno, const char* f)
    {
        goBudgetDB->GOTO(recno);
        return goBudgetDB->FIELDGET(QString::fromLatin1(f)).toString();
    }
    QDate date(std::uint32_t recno, const char* f)
    {
        goBudgetDB->GOTO(recno);
        return goBudgetDB->FIELDGET(QString::fromLatin1(f)).toDate();
    }
    Money amount(std::uint32_t recno, const char* f) { return field(*goBudgetDB, recno, f); }
    // Works on the file itself, so a change to the table's file is noticed even if no field reader
    // looks at it.
    QByteArray digest() const { return fileDigest(clientFile("M1", "Budget.DBF")); }

    // The draft stays in place between calls within a test, so later steps can rely on it or have
    // to replace it.
    BudgetPlanService service;
};

// Each refusal must show exactly one message, return false or 0, and leave the table file byte for
// byte the same.
TEST_F(BudgetPlanTest, RefusalsWriteNothing)
{
    const QString noRight = QStringLiteral("Sie haben zum Erfassen der Budgetplanung\r\nkeine Berechtigung");
    // One valid plan for the change and delete cases to point at; without it they would stop at
    // the message about a missing row.
    const std::uint32_t plan = add(rent("01.01.2023"));
    ASSERT_NE(plan, 0u);
    const QByteArray before = digest();

    // change spoils an otherwise valid draft or withdraws a right, and run performs the action and
    // tells whether anything was saved.
    struct Case {
        const char* name;
        std::function<void(PlanDraft&)> change;
        std::function<bool()> run;
        QString title;
        QString text;
    };
    const QString achtung = gcAchtung;
    // A transfer plan from account 101 to `target`.
    const auto transfer = [](std::optional<QString> target, bool automatic = true) {
        // Captures by copy, because the returned function runs after transfer has ended.
        return [=](PlanDraft& p) {
            // For a transfer the category fields name the source account: group 1 and number 01
            // are account 101. A target of 101 is therefore the same account, 102 is another.
            p.kind = "U";
            p.hgruppe = "1";
            p.ugruppe = "01";
            p.kontoUG = target;
            p.autoBuchung = automatic;
        };
    };
    const QString sameAccounts = "Finanzkonten müssen verschieden sein";
    const QString noTarget = "Für die Autobuchung muß erst ein Finanzkonto ausgewählt werden!";
    const std::vector<Case> cases{
        {"add without right", [](PlanDraft&) { gcErlaubnis = "101111"; }, [&] { return service.PB_HINZU() != 0; },
         achtung, noRight},
        {"delete without right", [](PlanDraft&) { gcErlaubnis = "101111"; }, [&] { return service.PB_DELETE(); },
         "Achtung Fehler", noRight},
        {"change without right", [](PlanDraft&) { gcErlaubnis = "101111"; }, [&] { return service.PB_ANDERS(); },
         achtung, noRight},
        {"end before begin",
         [](PlanDraft& p) {
             // One day too early, the nearest end that is refused; an end on the day of the
             // beginning is accepted. The tick is needed for the date to count.
             p.beginn = d("01.01.2024");
             p.ende = d("31.12.2023");
             p.endeTicked = true;
         },
         [&] { return service.PB_HINZU() != 0; }, achtung,
         "Das Datum für das Ende ist fehlerhaft,\r\nes darf nicht vor dem Beginn liegen!"},
        {"automatic without frequency",
         [](PlanDraft& p) {
             // Blanks mean that no frequency is chosen. That is allowed as long as the plan is not
             // booked automatically.
             p.autoBuchung = true;
             p.hk = "  ";
         },
         [&] { return service.PB_ANDERS(); }, achtung,
         "Für die Autobuchung ist die Auswahl der Häufigkeit erforderlich!"},
        {"change without row", [](PlanDraft& p) { p.gridRecno = 0; }, [&] { return service.PB_ANDERS(); }, achtung,
         "Es wurde kein Datensatz ausgewählt!"},
        {"delete without row", [](PlanDraft& p) { p.gridRecno = 0; }, [&] { return service.PB_DELETE(); },
         "Achtung Fehler", "Es wurde kein Datensatz ausgewählt!"},
        {"invalid amount", [](PlanDraft& p) { p.planBetrag = "12+"; }, [&] { return service.PB_HINZU() != 0; },
         "Fehler", "Falsche Eingabe!\r\nKorrektes Beispiel: 3+2*4 + (18-3)/3"},
        {"invalid amount on change", [](PlanDraft& p) { p.planBetrag = "12+"; }, [&] { return service.PB_ANDERS(); },
         "Fehler", "Falsche Eingabe!\r\nKorrektes Beispiel: 3+2*4 + (18-3)/3"},
        {"amount too wide", [](PlanDraft& p) { p.planBetrag = "10000000"; },
         [&] { return service.PB_HINZU() != 0; }, achtung, ledger::amountTooLargeText(eur("10000000,00"))},
        {"automatic plan of nothing",
         [](PlanDraft& p) {
             // A plan of zero is fine by itself and only refused together with automatic booking.
             p.autoBuchung = true;
             p.planBetrag = "0";
         },
         [&] { return service.PB_HINZU() != 0; }, achtung, "Der Betrag wurde nicht erfaßt"},
        {"automatic plan without amount on change",
         [](PlanDraft& p) {
             // An empty field is treated like a zero amount here, not as an invalid sum.
             p.autoBuchung = true;
             p.planBetrag = "";
         },
         [&] { return service.PB_ANDERS(); }, achtung, "Der Betrag wurde nicht erfaßt"},
        {"transfer to its own account", transfer("101"), [&] { return service.PB_HINZU() != 0; }, achtung,
         sameAccounts},
        {"transfer to its own account on change", transfer("101"), [&] { return service.PB_ANDERS(); }, achtung,
         sameAccounts},
        {"transfer not booked automatically", transfer("102", false), [&] { return service.PB_HINZU() != 0; },
         achtung, "Bei der Umbuchung ist nur die Autobuchung zulässig!"},
        {"transfer without target", transfer(std::nullopt), [&] { return service.PB_HINZU() != 0; }, achtung,
         noTarget},
        {"transfer without target on change", transfer("   "), [&] { return service.PB_ANDERS(); }, achtung,
         noTarget},
        // Keys the form still holds after another window deleted their rows.
        {"category deleted meanwhile", [](PlanDraft& p) { p.ugruppe = "09"; },
         [&] { return service.PB_HINZU() != 0; }, achtung, "Es wurde kein Sachkonto ausgewählt"},
        {"category deleted meanwhile on change", [](PlanDraft& p) { p.ugruppe = "09"; },
         [&] { return service.PB_ANDERS(); }, achtung, "Es wurde kein Sachkonto ausgewählt"},
        {"finance account deleted meanwhile", [](PlanDraft& p) { p.kontoUG = "109"; },
         [&] { return service.PB_HINZU() != 0; }, achtung, "Es wurde kein Finanzkonto ausgewählt"},
        {"tax account deleted meanwhile", [](PlanDraft& p) { p.steuerUG = "119"; },
         [&] { return service.PB_HINZU() != 0; }, achtung, "Das Steuerkonto gibt es nicht mehr!\r\nBitte neu auswählen."},
        {"transfer to an account deleted meanwhile", transfer("109"), [&] { return service.PB_HINZU() != 0; }, achtung,
         "Es wurde kein Finanzkonto ausgewählt"},
    };
    for (const Case& c : cases) {
        // Reset for each case, as some of them withdraw the right.
        gcErlaubnis = "111111";
        dialogs.clear();
        // Begins on another day than the stored plan, so a change that slipped through would alter
        // the file.
        PlanDraft p = rent("01.07.2024");
        p.gridRecno = plan;
        c.change(p);
        service.draft = p;
        // More answers than needed: an action that got past its check would be confirmed and fail
        // the digest, not be held back by a No.
        dialogs.answers = {true, true};
        EXPECT_FALSE(c.run()) << c.name;
        // A single dialog means that the refusal came before any question and was not followed by
        // a second message.
        ASSERT_EQ(dialogs.shown.size(), 1) << c.name;
        EXPECT_EQ(dialogs.shown[0].title, c.title) << c.name;
        EXPECT_EQ(dialogs.shown[0].text, c.text) << c.name;
        EXPECT_EQ(digest(), before) << c.name;
    }
}

// A plan added, changed or deleted, or a unit added, whose commit the disk
// refuses is told, answers "not saved" and keeps nothing, neither in the
// files nor in memory for the next commit.
TEST_F(BudgetPlanTest, ARefusedCommitKeepsNothing)
{
    const std::uint32_t plan = add(rent("01.01.2023"));
    ASSERT_NE(plan, 0u);
    // run tells whether the service reported a save, which must be false once the disk refuses.
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"new plan", [&] { return add(rent("01.07.2024")) != 0; }},
        {"changed plan",
         [&] {
             // Starts from the stored values and changes only the amount, so 650 would be the
             // trace of a change that was kept.
             service.draft = rent("01.01.2023");
             service.draft.planBetrag = "650,00";
             service.draft.gridRecno = plan;
             return service.PB_ANDERS();
         }},
        {"deleted plan",
         [&] {
             service.draft.gridRecno = plan;
             dialogs.answers = {true};
             return service.PB_DELETE();
         }},
        {"new unit",
         [&] {
             // Goes into the table of units, which is why goMeDB is checked along with the plans.
             service.draft.me = "Karton";
             dialogs.answers = {true};
             return service.PB_NEUME().has_value();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusedSaveKeepsNothing(c.run, {goBudgetDB.get(), goMeDB.get()});
    }
    // The plan still has its first amount after the refused change and the refused deletion.
    EXPECT_EQ(amount(plan, "PlanBetrag"), eur("500,00"));
}

// A plan that follows an open one ends it in the same commit: a disk that
// refuses everything after the add's first commit leaves both plans or
// neither, never two open plans side by side.
TEST_F(BudgetPlanTest, TheFollowingPlanAndTheEndOfTheOneBeforeAreSavedTogether)
{
    const std::uint32_t before = add(rent("01.01.2023"));
    ASSERT_NE(before, 0u);
    // The first commit goes through, and from then on the disk refuses every sync. If ending the
    // earlier plan needed a second commit, that one would fail and leave two open plans.
    table::SharedTable::setTestHook([](table::SharedTable::HookPoint p) {
        if (p == table::SharedTable::HookPoint::Committed)
            os::setSyncHook([](int) { return false; });
    });
    const std::uint32_t next = add(rent("01.07.2024"));
    // Both hooks are global, so they are taken out before the next commit and before another test
    // runs. No ASSERT stands between setting and clearing them, as it would leave the test early.
    table::SharedTable::setTestHook(nullptr);
    os::setSyncHook(nullptr);
    // With the disk accepting again, anything still waiting in memory would be written now and
    // show in the checks below.
    ASSERT_TRUE(goBudgetDB->COMMIT());
    // Both outcomes are allowed. If nothing was added, the first plan is alone and open; otherwise
    // it ends on 30 June, the day before the new one begins on 1 July.
    if (next == 0) {
        EXPECT_EQ(goBudgetDB->LASTREC(), 1u);
        EXPECT_FALSE(date(before, "Ende").isValid());
    } else {
        EXPECT_EQ(date(before, "Ende"), d("30.06.2024"));
        EXPECT_FALSE(date(next, "Ende").isValid());
    }
}

// Values right at the limits of the refusals above: a plan of a single day, an amount of zero and
// no frequency.
TEST_F(BudgetPlanTest, AcceptedEdges)
{
    PlanDraft p = rent("01.01.2024");
    p.ende = p.beginn;
    p.endeTicked = true;
    p.planBetrag = "0";
    p.hk = "  ";
    service.draft = p;
    // An empty text means that there is nothing to object to.
    EXPECT_EQ(service.FEHLERTEST(), "");

    const std::uint32_t n = add(p);
    ASSERT_NE(n, 0u);
    EXPECT_EQ(dialogs.shown.last().title, "Planung hinzufügen");
    EXPECT_EQ(dialogs.shown.last().text, "Soll der neue Planwert hinzugefügt werden?");
    EXPECT_EQ(date(n, "Ende"), d("01.01.2024"));
    // Both blanks come back, so a missing frequency is stored as blanks and not replaced by the
    // default.
    EXPECT_EQ(text(n, "HK"), "  ");
    EXPECT_EQ(amount(n, "PlanBetrag"), Money());

    const auto count = goBudgetDB->LASTREC();
    service.draft = rent("01.02.2024");
    dialogs.answers = {false};
    // A No is not an error: the result is 0 as for a refusal, and no row is added.
    EXPECT_EQ(service.PB_HINZU(), 0u);
    EXPECT_EQ(goBudgetDB->LASTREC(), count);
}

TEST_F(BudgetPlanTest, SavedFields)
{
    PlanDraft p = rent("01.01.2024");
    // The amount is worked out before it is stored: 12,5 times 4 gives 50,00, in PlanBetrag and
    // BuchBetrag alike.
    p.planBetrag = "12,5*4";
    p.menge = "2";
    p.me = "Stück";
    p.steuerUG = "101";
    p.autoBuchung = true;
    p.pruefBemerkung = true;
    // Only the name is given, no key; the service finds 001 by the name among the payees of
    // expenses.
    p.empfangText = "Vermieter";
    const std::uint32_t n = add(p);
    ASSERT_NE(n, 0u);
    EXPECT_EQ(amount(n, "PlanBetrag"), eur("50,00"));
    EXPECT_EQ(amount(n, "BuchBetrag"), eur("50,00"));
    EXPECT_EQ(text(n, "BA"), "A");
    EXPECT_EQ(text(n, "HG"), "03");
    EXPECT_EQ(text(n, "UG"), "02");
    EXPECT_EQ(text(n, "KTO"), "101");
    EXPECT_EQ(text(n, "STK"), "101");
    // Not set in the draft by this test: M1 is what a new draft starts with.
    EXPECT_EQ(text(n, "HK"), "M1");
    EXPECT_EQ(text(n, "Menge").trimmed(), "2");
    EXPECT_EQ(text(n, "ME").trimmed(), "Stück");
    EXPECT_EQ(text(n, "EAK"), "001");
    EXPECT_EQ(text(n, "EAName").trimmed(), "Vermieter");
    goBudgetDB->GOTO(n);
    EXPECT_TRUE(goBudgetDB->FIELDGET("Auto").toBool());
    // Only the remark check was asked for, so ZP2 is set and ZP1 is not.
    EXPECT_FALSE(goBudgetDB->FIELDGET("ZP1").toBool());
    EXPECT_TRUE(goBudgetDB->FIELDGET("ZP2").toBool());
    EXPECT_FALSE(date(n, "Ende").isValid());

    // Payees: a chosen entry keeps its stored name, a typed name of another
    // kind or unknown name gets a blank key and is stored trimmed, no entry
    // leaves both blank.
    struct Payee {
        // value is the key of the chosen entry and typed the text in the box; eak and name are
        // what must be stored.
        const char* value;
        const char* typed;
        const char* eak;
        const char* name;
    };
    // Mieter exists only for income, so its key stays blank here. Vermieter typed without a key
    // still gets 001, and the last case has to blank out what that one stored.
    for (const Payee& c : {Payee{"001", "Vermieter", "001", "Vermieter"}, Payee{"   ", "  Mieter ", "   ", "Mieter"},
                           Payee{"   ", "Vermieter", "001", "Vermieter"}, Payee{"   ", "", "   ", ""}}) {
        p.empfangValue = c.value;
        p.empfangText = c.typed;
        // The same plan is changed each time, so a key left over from the case before would be
        // noticed.
        p.gridRecno = n;
        service.draft = p;
        ASSERT_TRUE(service.PB_ANDERS()) << c.typed;
        EXPECT_EQ(text(n, "EAK"), c.eak) << c.typed;
        EXPECT_EQ(text(n, "EAName").trimmed(), c.name) << c.typed;
    }
    EXPECT_EQ(service.TEST_EAK("E"), "");

    // A transfer keeps no quantity, unit, tax account or payee, not after a change either.
    PlanDraft u = p;
    // The copy brings along quantity, unit and tax account, which the transfer must drop, and the
    // tick for automatic booking, which it needs.
    u.kind = "U";
    u.hgruppe = "1";
    u.ugruppe = "01";
    u.kontoUG = "102";
    const std::uint32_t t = add(u);
    ASSERT_NE(t, 0u);
    // The copied draft still points at the expense plan; without this line the change would turn
    // that one into a transfer.
    u.gridRecno = t;
    service.draft = u;
    ASSERT_TRUE(service.PB_ANDERS());
    // The group field is two characters wide, so a one-digit account group comes back with a
    // blank.
    EXPECT_EQ(text(t, "HG"), "1 ");
    EXPECT_EQ(text(t, "KTO"), "102");
    for (const char* f : {"Menge", "ME", "STK", "EAK", "EAName"})
        EXPECT_TRUE(text(t, f).trimmed().isEmpty()) << f;
}

TEST_F(BudgetPlanTest, Succession)
{
    // Each part below uses its own sub-group, so plans of one part are never neighbours of those
    // in another. No end given means an open plan.
    auto plan = [&](const char* ug, const char* bemerkung, const char* begin, const char* end = nullptr) {
        PlanDraft p = rent(begin);
        p.ugruppe = QString::fromLatin1(ug);
        p.bemerkung = QString::fromUtf8(bemerkung);
        p.endeTicked = end != nullptr;
        if (end)
            p.ende = d(end);
        return add(p);
    };
    // The open plan just before the new one, same category and remark, ends the day before.
    const std::uint32_t a = plan("02", "Miete", "01.01.2023");
    const std::uint32_t b = plan("02", "Miete", "01.07.2024");
    // The new plan begins on 1 July 2024, so the earlier one ends on 30 June.
    EXPECT_EQ(date(a, "Ende"), d("30.06.2024"));
    EXPECT_FALSE(date(b, "Ende").isValid());

    // A change that moves a plan behind an open one closes nothing.
    const std::uint32_t open = plan("04", "Miete", "01.01.2023");
    // Starts in a category of its own, so adding it touches nothing; only the change then puts it
    // behind the open plan of 04.
    const std::uint32_t moved = plan("05", "Miete", "01.01.2024");
    PlanDraft change = rent("01.01.2024");
    change.ugruppe = "04";
    change.gridRecno = moved;
    service.draft = change;
    ASSERT_TRUE(service.PB_ANDERS());
    EXPECT_EQ(text(moved, "UG"), "04");
    // Had the change been treated like an addition, this plan would now end on 31 December 2023.
    EXPECT_FALSE(date(open, "Ende").isValid());

    // The same begin date leaves the older plan as it is.
    const std::uint32_t same = plan("06", "Miete", "01.01.2023");
    // Ending the older plan the day before would put its end ahead of its own beginning.
    plan("06", "Miete", "01.01.2023");
    EXPECT_FALSE(date(same, "Ende").isValid());

    // Only the one plan just before is looked at: another remark there closes nothing.
    const std::uint32_t r1 = plan("07", "Miete", "01.01.2022");
    // The neighbour of the 2024 plan is this one with the remark Strom, not the Miete plan of
    // 2022. The search does not go further back, so r1 stays open as well.
    const std::uint32_t r2 = plan("07", "Strom", "01.01.2023");
    plan("07", "Miete", "01.01.2024");
    EXPECT_FALSE(date(r1, "Ende").isValid());
    EXPECT_FALSE(date(r2, "Ende").isValid());

    // A plan that already ends keeps its end.
    const std::uint32_t ended = plan("08", "Miete", "01.01.2022", "31.12.2022");
    plan("08", "Miete", "01.01.2024");
    // Not moved to 31 December 2023, the day before the new plan: the gap of a year remains.
    EXPECT_EQ(date(ended, "Ende"), d("31.12.2022"));

    // A new plan that sorts first changes no other plan.
    plan("02", "Miete", "01.01.2020");
    // A plan from 2020 has nothing before it, and the plans after it keep the ends they have.
    EXPECT_EQ(date(a, "Ende"), d("30.06.2024"));
    EXPECT_FALSE(date(b, "Ende").isValid());
}

// Covers the four combinations of account and tick. Without an account the tick is taken away, and
// the check boxes are usable only while automatic booking is on.
TEST_F(BudgetPlanTest, CheckBoxRule)
{
    struct Case {
        bool account, ticked, autoAfter, enabled;
    };
    for (const Case& c : {Case{false, true, false, false}, Case{false, false, false, false},
                          Case{true, true, true, true}, Case{true, false, false, false}}) {
        const auto r = BudgetPlanService::SET_CHB(c.account, c.ticked);
        EXPECT_EQ(r.autoTicked, c.autoAfter);
        EXPECT_EQ(r.checksEnabled, c.enabled);
    }
}

TEST_F(BudgetPlanTest, NewUnit)
{
    // Only the right for units is withdrawn; the one for plans is still there.
    gcErlaubnis = "111011";
    // This entry stands for no unit. With the right granted, the same draft is refused below as an
    // empty field.
    service.draft.me = "ohne";
    EXPECT_FALSE(service.PB_NEUME());
    EXPECT_EQ(dialogs.texts(), QStringList{QString("Sie haben zum Hinzufügen von Mengeneinheiten\r\nkeine Berechtigung")});

    gcErlaubnis = "111111";
    dialogs.clear();
    EXPECT_FALSE(service.PB_NEUME());
    EXPECT_EQ(dialogs.shown.last().title, "Mengeneinheit Neu");
    EXPECT_EQ(dialogs.shown.last().text, QString("Es wurde keine Mengeneinheit \r\nim Eingabefeld eingetragen"));

    service.draft.me = "Kiste";
    dialogs.answers = {true};
    // The result is the name as stored, filled up to eight characters: Kiste and three blanks.
    EXPECT_EQ(service.PB_NEUME(), QString("Kiste   "));
    // The same unit a second time is recognised in spite of the padding and refused without adding
    // a row.
    EXPECT_FALSE(service.PB_NEUME());
    EXPECT_EQ(dialogs.shown.last().text, QString("Die Mengeneinheit Kiste   \r\n wurde bereits gespeichert"));
}

TEST_F(BudgetPlanTest, PlanList)
{
    ASSERT_EQ(clock.today(), d("15.06.2024"));
    // The plans share their begin date, and the remark takes the text of the end, so the three in
    // group 03 differ in it.
    auto plan = [&](const char* hg, const char* end, const char* hk = "M1") {
        PlanDraft p = rent("01.01.2024");
        p.hgruppe = QString::fromLatin1(hg);
        p.hk = QString::fromLatin1(hk);
        p.endeTicked = end != nullptr;
        if (end)
            p.ende = d(end);
        p.bemerkung = QString::fromLatin1(end ? end : "offen");
        return add(p);
    };
    const std::uint32_t today = plan("03", "15.06.2024");
    // The only plan without a frequency, to see how the list words a blank one.
    const std::uint32_t tomorrow = plan("03", "16.06.2024", "  ");
    const std::uint32_t open = plan("03", nullptr);
    const std::uint32_t otherGroup = plan("04", nullptr);

    // recordColumn counts from 1 and the row's values from 0, hence the minus one. The kind is
    // passed because transfers have fewer columns.
    auto records = [](const PlanList& l, const QString& ba) {
        QList<std::uint32_t> out;
        for (const QVariantList& r : l.rows)
            out << r.at(BudgetPlanService::recordColumn(ba) - 1).toUInt();
        return out;
    };
    using R = QList<std::uint32_t>;
    EXPECT_EQ(records(BudgetPlanService::FILL_BBDATEN("A", PlanLevel::UG, "03", "02", false), "A"),
              (R{today, tomorrow, open}));
    // Current means ending after today: 16 June stays, 15 June drops out, and a plan without an
    // end is always in.
    EXPECT_EQ(records(BudgetPlanService::FILL_BBDATEN("A", PlanLevel::UG, "03", "02", true), "A"), (R{tomorrow, open}));
    // At the level of the kind the group and sub-group passed in are ignored, so the plan of group
    // 04 appears too.
    EXPECT_EQ(records(BudgetPlanService::FILL_BBDATEN("A", PlanLevel::BA, "03", "02", true), "A"),
              (R{tomorrow, open, otherGroup}));
    EXPECT_TRUE(BudgetPlanService::FILL_BBDATEN("E", PlanLevel::BA, "", "", false).rows.isEmpty());

    // At group level the sub-group does not matter and may be empty.
    const PlanList l = BudgetPlanService::FILL_BBDATEN("A", PlanLevel::HG, "03", "", true);
    ASSERT_EQ(l.columns.size(), 11);
    EXPECT_EQ(l.columns[6].name, "Empfänger");
    EXPECT_EQ(l.columns.last().name, "DBSatz");
    ASSERT_EQ(l.rows.size(), 2);
    EXPECT_EQ(l.rows[0][0].toString(), "Wohnung");
    EXPECT_EQ(l.rows[0][2].toString(), "16.06.2024");
    // Blank fields are put into words: no frequency reads keine Angabe, and a missing end reads
    // unklar.
    EXPECT_EQ(l.rows[0][3].toString(), "keine Angabe");
    EXPECT_DOUBLE_EQ(l.rows[0][4].toDouble(), 500.0);
    EXPECT_EQ(l.rows[0][5].toString(), "Konto 101");
    EXPECT_EQ(l.rows[1][2].toString(), "unklar");
    EXPECT_EQ(l.rows[1][3].toString(), "monatlich");
    EXPECT_EQ(l.rows[1][9].toString(), "Nein");

    // Two accounts are needed, and automatic booking as well, or the service would refuse the
    // transfer and the list would be empty.
    PlanDraft u = rent("01.01.2024");
    u.kind = "U";
    u.hgruppe = "1";
    u.ugruppe = "01";
    u.kontoUG = "102";
    u.autoBuchung = true;
    add(u);
    const PlanList t = BudgetPlanService::FILL_BBDATEN("U", PlanLevel::BA, "", "", false);
    ASSERT_EQ(t.columns.size(), 9);
    ASSERT_EQ(t.rows.size(), 1);
    // For a transfer the first column names the source account, put together from group 1 and
    // number 01, and the sixth the target.
    EXPECT_EQ(t.rows[0][0].toString(), "Konto 101");
    EXPECT_EQ(t.rows[0][5].toString(), "Konto 102");
}
