// Saves of the master data whose commit the disk refuses.
#include "stammfixture.h"

#include "masterdata/bank.h"
#include "masterdata/konten.h"
#include "masterdata/waehrung.h"

#include <functional>

namespace {

using RefusedSaveTest = StammTest;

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
    dialogs.defaultAnswer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusedSaveKeepsNothing(
            c.run, {goHGDB.get(), goUGDB.get(), goBankDB.get(), goFsaDB.get(), goMeDB.get(), goEADB.get()});
    }
}

} // namespace
