// Saves of the master data whose commit the disk refuses.
#include "stammfixture.h"

#include "data/store.h"
#include "masterdata/bank.h"
#include "masterdata/finanzkonto.h"
#include "masterdata/konten.h"
#include "masterdata/waehrung.h"
#include "platform/testing/refusingdisk.h"

#include <functional>

namespace {

using RefusedSaveTest = StammTest;

// A new row, a rename or a delete the disk refuses is told, answers "not
// saved", and keeps nothing: not in the files, not in memory for the next
// commit; a new group takes no sub-account along.
TEST_F(RefusedSaveTest, ARefusedCommitKeepsNothing)
{
    // The values add returns serve as selections in the cases below, so these rows must still be
    // there when later cases run. They are, as long as the refused deletes and renames before them
    // really kept nothing.
    const auto haushalt = add(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Haushalt"}});
    const auto essen = add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}});
    add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Getränke"}});
    const auto bank = add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    add(*goFsaDB, {{"BLZ", "10020030"}, {"Ab_Datum", QDate(2024, 1, 1)}});
    const auto kg = add(*goMeDB, {{"ME", "kg"}});
    // This booking uses the unit kg, so renaming the unit has a row in goEADB to carry along, and
    // that table can show a rename done by half.
    booking({{"BA", "A"}, {"ME", "kg"}});

    SachkontoService konten;
    BankService banken;
    WaehrungService einheiten;
    einheiten.SETBASISWE();
    struct Case {
        const char* what;
        // True means the service reported the change as saved; calls that return an optional are
        // reduced to whether it holds a value.
        std::function<bool()> run;
    };
    // The lambdas capture by reference and share one service object per area, so entwurf and
    // auswahl can still hold what an earlier case left there. A case added here has to set the
    // fields it depends on itself.
    const Case cases[] = {
        {"new group",
         [&] {
             konten.entwurf.ba = "A";
             konten.entwurf.benennungHG = "Freizeit";
             return konten.PB_NEUHG().has_value();
         }},
        {"renamed sub-account",
         [&] {
             konten.auswahl = {haushalt, essen};
             konten.entwurf.ba = "A";
             konten.entwurf.benennungUG = "Essen";
             return konten.PB_ANDERSUG().has_value();
         }},
        {"deleted sub-account",
         [&] {
             konten.auswahl = {haushalt, essen};
             return konten.PB_DELETEUG();
         }},
        {"deleted group",
         [&] {
             konten.auswahl = {haushalt, essen};
             return konten.PB_DELETEHG();
         }},
        {"new bank",
         [&] {
             banken.entwurf.blz = "70020080";
             banken.entwurf.bankname = "Volksbank";
             return banken.PB_NEUBANK().has_value();
         }},
        {"new exemption order",
         [&] {
             banken.auswahl.bank = bank;
             banken.entwurf.belegart = "FSA";
             banken.entwurf.betrag = "801";
             banken.entwurf.abDatum = QDate(2025, 1, 1);
             return banken.PB_NEUFREISTELL().has_value();
         }},
        {"deleted bank",
         [&] {
             banken.auswahl.bank = bank;
             return banken.PB_DELETEBANK();
         }},
        {"new unit",
         [&] {
             einheiten.entwurf.me = "Karton";
             return einheiten.PB_NEUME();
         }},
        {"renamed unit and its bookings",
         [&] {
             einheiten.auswahlME = kg;
             einheiten.entwurf.me = "Kilo";
             // The answer for a question that can also be cancelled, queued inside the case so
             // that it is in place whenever run is called.
             dialogs.cancelAnswers = {ui::Answer::Yes};
             return einheiten.PB_ANDERSME();
         }},
        {"deleted unit",
         [&] {
             einheiten.auswahlME = kg;
             return einheiten.PB_DELETEME();
         }},
    };
    // Questions without a queued answer get a Yes. With a No, a delete could answer false without
    // having reached the disk, and the case would prove nothing about the refusal.
    dialogs.defaultAnswer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same six tables are handed over for every case, including those a case has no
        // business with, so that a stray change in one of them can be noticed.
        expectRefusedSaveKeepsNothing(
            c.run, {goHGDB.get(), goUGDB.get(), goBankDB.get(), goFsaDB.get(), goMeDB.get(), goEADB.get()});
    }
}

// A new group, a copy of a group or a new finance account whose dependent
// rows the disk refuses at any of their syncs is told and leaves nothing:
// its name stays free, and the try that gets through makes it whole.
TEST_F(RefusedSaveTest, ANewRowWhoseDependentRowsAreRefusedLeavesNothing)
{
    add(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Haushalt"}});
    const auto betrieb = add(*goHGDB, {{"BA", "A"}, {"HG", "02"}, {"KA", "F"}, {"Benennung", "Betrieb"}});
    // The loop variable is a QString built from each literal. As a plain const char*, "Konto " +
    // ug would add two pointers and not compile. Three sub-accounts give the copied group several
    // dependent rows to lose.
    for (const QString ug : {"01", "02", "03"})
        add(*goUGDB, {{"BA", "A"}, {"HG", "02"}, {"UG", ug}, {"Benennung", "Konto " + ug}});
    add(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "E"}, {"Benennung", "Werbungskosten"}});
    add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Sonstiges"}});
    const auto banken = add(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Banken"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Giro"}, {"WE", gcBasisWE}});

    SachkontoService konten;
    SteuerkontoService steuer;
    FinanzkontoService finanz;
    struct Case {
        const char* what;
        const char* refused; // the table of the dependent rows
        QList<table::DBSERVER*> tables; // the dependent rows' table last
        std::function<bool()> run;
        // An entry reads BA|HG|UG|Benennung, the order of keys below. The order of the entries
        // counts too, because both lists are compared as joined text.
        QStringList made; // dependent rows of the whole change
    };
    // The order of the cases matters, since each one that gets through leaves its rows for the
    // next. Groups 01 and 02 exist at the start, so the new group becomes 03 and the copy after it
    // 04.
    const Case cases[] = {
        {"new category group", "UGDB", {goHGDB.get(), goUGDB.get()},
         [&] {
             konten.entwurf.ba = "A";
             konten.entwurf.benennungHG = "Freizeit";
             return konten.PB_NEUHG().has_value();
         },
         {"A|03|01|Sonstiges"}},
        {"new tax group", "StUG", {goSteuerHGDB.get(), goSteuerUGDB.get()},
         [&] {
             steuer.entwurf.ba = "A";
             steuer.entwurf.benennungHG = "Vorsteuer";
             return steuer.PB_NEUHG().has_value();
         },
         {"A|2|01|Sonstiges"}},
        {"copy of a group", "UGDB", {goHGDB.get(), goUGDB.get()},
         [&] {
             konten.entwurf.ba = "A";
             konten.auswahl.hg = betrieb;
             konten.entwurf.benennungHG = "Betrieb 2";
             return konten.PB_KOPIEHG().has_value();
         },
         {"A|04|01|Konto 01", "A|04|02|Konto 02", "A|04|03|Konto 03"}},
        {"new finance account", "UGDB", {goFinUGDB.get(), goUGDB.get()},
         [&] {
             finanz.auswahl.hg = banken;
             finanz.entwurf.benennungUG = "Tagesgeld";
             finanz.entwurf.waehrung = gcBasisWE;
             return finanz.PB_NEUUG().has_value();
         },
         {"U|A1|02|Tagesgeld", "U|E1|02|Tagesgeld"}},
    };
    // Every field of the live rows.
    const auto alle = [&](table::DBSERVER& t) {
        QStringList names;
        // Field positions count from 1, so the loop has to include FCOUNT itself.
        for (int i = 1; i <= t.FCOUNT(); ++i)
            names << t.FIELDNAME(i);
        return rows(t, names);
    };
    const QStringList keys = {"BA", "HG", "UG", "Benennung"};
    dialogs.defaultAnswer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QStringList> before;
        for (table::DBSERVER* t : c.tables)
            before << alle(*t);
        // Taken anew for each case, so rows made by earlier cases count as old ones here.
        const QStringList dependent = rows(*c.tables.last(), keys);
        bool whole = false;
        // Each round lets one more sync of the dependent table through before refusing. If a
        // change needs three syncs, rounds 0, 1 and 2 fail at the first, second and third, and
        // round 3 succeeds. The limit of 40 ends the loop for a change that never gets through.
        for (int passed = 0; !whole && passed < 40; ++passed) {
            SCOPED_TRACE(passed);
            dialogs.clear();
            {
                // The refusing disk lives only in this block, so the commits and comparisons
                // further down work with a disk that accepts writes again.
                RefusingDisk disk(RefusingDisk::table(data::tableBase(QString::fromLatin1(c.refused)) + ".DBF"));
                disk.passFirst(passed);
                whole = c.run();
                if (!whole) {
                    // Without a refused sync the failure would have another cause, and the round
                    // would say nothing about the disk.
                    EXPECT_GE(disk.refused(), 1);
                }
            }
            if (whole)
                break;
            const QString told = dialogs.texts().join('|');
            bool nothing = told.contains("Die Daten konnten nicht gespeichert werden");
            EXPECT_TRUE(nothing) << told.toStdString();
            for (int i = 0; i < c.tables.size(); ++i) {
                // A commit on the working disk would write out whatever the failed try had left
                // pending in memory. Only after it does comparing every field with the earlier
                // state show that nothing stayed behind.
                EXPECT_TRUE(c.tables[i]->COMMIT());
                const QStringList now = alle(*c.tables[i]);
                EXPECT_EQ(now.join(" ; ").toStdString(), before[i].join(" ; ").toStdString()) << "table " << i;
                nothing = nothing && now == before[i];
            }
            // What stayed would refuse the next try by its name.
            if (!nothing)
                break;
        }
        // Fails when the limit was reached or a round left something behind; the made rows are
        // then not compared, as the change is incomplete.
        EXPECT_TRUE(whole);
        if (!whole)
            continue;
        QStringList made = rows(*c.tables.last(), keys);
        // Takes out one match per old row, so a doubled old row would remain and fail the
        // comparison. For the copied group, A|03|01|Sonstiges from the first case drops out here
        // and the three rows of group 04 are left.
        for (const QString& r : dependent)
            made.removeOne(r);
        EXPECT_EQ(made.join(" ; ").toStdString(), c.made.join(" ; ").toStdString());
    }
}

} // namespace
