#pragma once
// Opening and closing a client: the 22 table servers every window and
// routine shares, from client open to client close.
#include "data/servers.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The global servers own their tables: emptying one closes its table.
extern std::unique_ptr<MANDANTDB> goMandantDB;
extern std::unique_ptr<NUTZERDB> goNutzerDB;
extern std::unique_ptr<EADB> goEADB;
extern std::unique_ptr<BELEGDB> goBelegDB;
extern std::unique_ptr<TERMINEADB> goTerminEADB;
extern std::unique_ptr<HGDB> goHGDB;
extern std::unique_ptr<UGDB> goUGDB;
extern std::unique_ptr<FINHGDB> goFinHGDB;
extern std::unique_ptr<FINUGDB> goFinUGDB;
extern std::unique_ptr<ZINSDB> goZinsDB;
extern std::unique_ptr<STEUERHGDB> goSteuerHGDB;
extern std::unique_ptr<STEUERUGDB> goSteuerUGDB;
extern std::unique_ptr<EMPFANGDB> goEmpfangDB;
extern std::unique_ptr<EMPZUORDDB> goEmpZuordDB;
extern std::unique_ptr<KFZDB> goKfzDB;
extern std::unique_ptr<BEMERKDB> goBemerkDB;
extern std::unique_ptr<BANKDB> goBankDB;
extern std::unique_ptr<FSADB> goFsaDB;
extern std::unique_ptr<WAEHRUNGDB> goWaehrungDB;
extern std::unique_ptr<BUDGETDB> goBudgetDB;
extern std::unique_ptr<MEDB> goMeDB;
extern std::unique_ptr<AFAOBJ> goAfaObj;

// Opens the client gcMandant (empty: "M0") below gcDatenPfad: client folder,
// missing tables and index files, the sample client's version rebuild, the
// data migration, the 22 servers, client name, base currency and transfer
// categories.
void OPENDBGLOBAL();
// Closes every global server that is open; harmless in any state.
void CLOSEDBGLOBAL();
// Base currency of the open client (" " when no row is marked); an empty
// currency table gets the "EUR" row dated today.
QString GET_BASISWAEHRUNG();

namespace data {
// Told the name of each global ("goEADB") right after OPENDBGLOBAL assigned it.
extern std::function<void(const QString& global)> globalOpenedHook;
// The tables the last OPENDBGLOBAL could not open (told to the user there).
QStringList unopenedGlobals();
} // namespace data
