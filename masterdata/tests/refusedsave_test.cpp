// Saves of the master data whose commit the disk refuses.
#include "stammfixture.h"

#include "masterdata/bank.h"
#include "masterdata/konten.h"
#include "masterdata/waehrung.h"
#include "platform/os/filesync.h"

#include <functional>

namespace {

class RefusedSaveTest : public StammTest {
protected:
    void TearDown() override
    {
        os::setSyncHook(nullptr);
        StammTest::TearDown();
    }
};

// A new row, a rename or a delete the disk refuses is told, answers "not
// saved", and keeps nothing: not in the files, not in memory for the next
// commit; a new group takes no sub-account along.
TEST_F(RefusedSaveTest, ARefusedCommitKeepsNothing)
{
    const auto haushalt = add(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Haushalt"}});
    const auto essen = add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}});
    add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Getränke"}});
    const auto bank = add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    add(*goFsaDB, {{"BLZ", "10020030"}, {"Ab_Datum", QDate(2024, 1, 1)}});
    const auto kg = add(*goMeDB, {{"ME", "kg"}});
    booking({{"BA", "A"}, {"ME", "kg"}});

    SachkontoService konten;
    BankService banken;
    WaehrungService einheiten;
    einheiten.SETBASISWE();
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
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
             dialogs.cancelAnswers = {ui::Answer::Yes};
             return einheiten.PB_ANDERSME();
         }},
        {"deleted unit",
         [&] {
             einheiten.auswahlME = kg;
             return einheiten.PB_DELETEME();
         }},
    };
    table::DBSERVER* const tables[] = {goHGDB.get(), goUGDB.get(), goBankDB.get(),
                                       goFsaDB.get(), goMeDB.get(),  goEADB.get()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QList<QVariantList>> before;
        for (table::DBSERVER* t : tables)
            before << fieldValues(*t);
        dialogs.clear();
        dialogs.defaultAnswer = true;
        os::setSyncHook([](int) { return false; });
        const bool saved = c.run();
        os::setSyncHook(nullptr);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(dialogs.texts().join("|").contains("Die Daten konnten nicht gespeichert werden"))
            << dialogs.texts().join("|").toStdString();
        for (int i = 0; i < int(std::size(tables)); ++i) {
            EXPECT_TRUE(tables[i]->COMMIT());
            EXPECT_EQ(fieldValues(*tables[i]), before[i]) << "table " << i;
        }
    }
}

} // namespace
