/*
 * Holds compile-time constants and no functions: a namespace for each table gives its stem, its
 * column names as table::Field values and the array `all`, which repeats those values in layout
 * order. Code hands a constant to a server's FIELDGET or to storeFields to say which column it
 * means. The constants have one type whatever their namespace, so the compiler rejects an unknown
 * name but not a field taken from the wrong table. Adding, renaming or moving a column means
 * changing the constant, `all` and the layout in schema.cpp together.
 */
#pragma once
// The fields of every program table, named once: code names a field through
// these, so a misspelt name does not build. A test holds each list to the
// table's layout in schema.cpp, name for name and in order. The year columns
// of SachKontoJahr ("J" + year) are made at run time and have no constant.
#include "platform/table/fields.h"

// clang-format off
namespace fld {

namespace Mandant {
// An array, not a pointer, so sizeof counts the closing null: 8 for the seven letters here. Being
// inline constexpr, it is one object across the program however many sources include the header,
// and nothing runs for it at start-up.
inline constexpr const char stem[] = "Mandant";
// OPENDBGLOBAL seeks the last character of gcMandant under the order MandantID ("0" for M0) and,
// when found, trims this field into gcMandantName; otherwise that name is cleared.
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field ID{"ID"};
// Has to follow the constants because it copies them. The entries are objects of their own, so
// comparing the address of a constant with that of an entry finds no match. A constant left out
// here still builds; it is the test that notices.
inline constexpr table::Field all[] = {Benennung, ID};
} // namespace Mandant

namespace Nutzer {
inline constexpr const char stem[] = "Nutzer";
inline constexpr table::Field LoginName{"LoginName"};
inline constexpr table::Field PassWort{"PassWort"};
inline constexpr table::Field Nr{"Nr"};
inline constexpr table::Field Erlaubnis{"Erlaubnis"};
inline constexpr table::Field all[] = {LoginName, PassWort, Nr, Erlaubnis};
} // namespace Nutzer

namespace EADB {
inline constexpr const char stem[] = "EADB";
inline constexpr table::Field Datum{"Datum"};
inline constexpr table::Field BA{"BA"};
// Shares its name with the namespace fld::Beleg. Where using-directives make both visible, the
// bare word Beleg is ambiguous, so write fld::EADB::Beleg there.
inline constexpr table::Field Beleg{"Beleg"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Bemerkung{"Bemerkung"};
inline constexpr table::Field Menge{"Menge"};
inline constexpr table::Field ME{"ME"};
inline constexpr table::Field Betrag{"Betrag"};
inline constexpr table::Field Saldo{"Saldo"};
// WE and BWE are separate columns, as are Betrag and Betrag_BW, and Saldo and Saldo_BW. Taking the
// wrong one of a pair builds without complaint.
inline constexpr table::Field WE{"WE"};
inline constexpr table::Field KTO{"KTO"};
inline constexpr table::Field STKZ{"STKZ"};
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field EAName{"EAName"};
inline constexpr table::Field ZS2{"ZS2"};
inline constexpr table::Field ND{"ND"};
inline constexpr table::Field InvNr{"InvNr"};
inline constexpr table::Field AusBuchDat{"AusBuchDat"};
inline constexpr table::Field Betrag_BW{"Betrag_BW"};
inline constexpr table::Field Saldo_BW{"Saldo_BW"};
inline constexpr table::Field BWE{"BWE"};
inline constexpr table::Field ErfDatum{"ErfDatum"};
inline constexpr table::Field AndDatum{"AndDatum"};
inline constexpr table::Field ID{"ID"};
// Positions do not carry over between tables: ND is all[16] here but all[15] in Termin, which has
// no ZS2. Match columns by name when records are copied across.
inline constexpr table::Field all[] = {Datum, BA, Beleg, HG, UG, Bemerkung, Menge, ME, Betrag, Saldo, WE, KTO, STKZ, EAK, EAName, ZS2, ND, InvNr, AusBuchDat, Betrag_BW, Saldo_BW, BWE, ErfDatum, AndDatum, ID};
} // namespace EADB

namespace Beleg {
inline constexpr const char stem[] = "Beleg";
inline constexpr table::Field Datum{"Datum"};
// From here on the bare word Beleg inside this namespace means the field, not the namespace. From
// outside, the column is fld::Beleg::Beleg.
inline constexpr table::Field Beleg{"Beleg"};
inline constexpr table::Field Pos{"Pos"};
// This table has Zugang and Abgang but no Betrag, so code written for EADB does not carry over by
// swapping the namespace; the missing name stops the build.
inline constexpr table::Field Zugang{"Zugang"};
inline constexpr table::Field Abgang{"Abgang"};
inline constexpr table::Field BelSumme{"BelSumme"};
inline constexpr table::Field WE{"WE"};
inline constexpr table::Field KTO{"KTO"};
inline constexpr table::Field Saldo{"Saldo"};
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field all[] = {Datum, Beleg, Pos, Zugang, Abgang, BelSumme, WE, KTO, Saldo, EAK};
} // namespace Beleg

namespace Termin {
inline constexpr const char stem[] = "Termin";
inline constexpr table::Field Datum{"Datum"};
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field Beleg{"Beleg"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Bemerkung{"Bemerkung"};
inline constexpr table::Field Menge{"Menge"};
inline constexpr table::Field ME{"ME"};
inline constexpr table::Field Betrag{"Betrag"};
inline constexpr table::Field Saldo{"Saldo"};
inline constexpr table::Field WE{"WE"};
inline constexpr table::Field KTO{"KTO"};
inline constexpr table::Field STKZ{"STKZ"};
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field EAName{"EAName"};
inline constexpr table::Field ND{"ND"};
inline constexpr table::Field ErfDatum{"ErfDatum"};
inline constexpr table::Field ID{"ID"};
// The first fifteen entries, Datum to EAName, match EADB in name and order. ZS2, InvNr,
// AusBuchDat, Betrag_BW, Saldo_BW, BWE and AndDatum are absent, which leaves 18 of the 25, so a
// copy between the two tables has to do without those seven.
inline constexpr table::Field all[] = {Datum, BA, Beleg, HG, UG, Bemerkung, Menge, ME, Betrag, Saldo, WE, KTO, STKZ, EAK, EAName, ND, ErfDatum, ID};
} // namespace Termin

namespace FinHG {
inline constexpr const char stem[] = "FinHG";
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field all[] = {HG, Benennung};
} // namespace FinHG

namespace FinUG {
inline constexpr const char stem[] = "FinUG";
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field BLZ{"BLZ"};
inline constexpr table::Field KontoNr{"KontoNr"};
inline constexpr table::Field WE{"WE"};
inline constexpr table::Field Anf_Betrag{"Anf_Betrag"};
// A DBF header keeps at most ten characters of a field name, and this one uses all ten, so it has
// no room for a longer spelling.
inline constexpr table::Field Anf_BetrBW{"Anf_BetrBW"};
inline constexpr table::Field SperrDatum{"SperrDatum"};
inline constexpr table::Field Abgleich{"Abgleich"};
inline constexpr table::Field all[] = {HG, UG, Benennung, BLZ, KontoNr, WE, Anf_Betrag, Anf_BetrBW, SperrDatum, Abgleich};
} // namespace FinUG

namespace ZinsDB {
inline constexpr const char stem[] = "ZinsDB";
// This table has KTO but neither HG nor UG, while FinUG has HG and UG but no KTO. Equal column
// names therefore cannot relate the two.
inline constexpr table::Field KTO{"KTO"};
inline constexpr table::Field ZinsArt{"ZinsArt"};
inline constexpr table::Field ZinsWert{"ZinsWert"};
inline constexpr table::Field ZinsDatum{"ZinsDatum"};
inline constexpr table::Field Zahlung{"Zahlung"};
inline constexpr table::Field LZBeginn{"LZBeginn"};
inline constexpr table::Field all[] = {KTO, ZinsArt, ZinsWert, ZinsDatum, Zahlung, LZBeginn};
} // namespace ZinsDB

namespace BankDB {
inline constexpr const char stem[] = "BankDB";
// BLZ also exists in FinUG and FSA. The three constants carry the same text but follow three
// separate layouts, so a rename in one does not reach the others.
inline constexpr table::Field BLZ{"BLZ"};
inline constexpr table::Field Bankname{"Bankname"};
inline constexpr table::Field Anschrift{"Anschrift"};
inline constexpr table::Field Vertreter{"Vertreter"};
inline constexpr table::Field Telefon{"Telefon"};
inline constexpr table::Field all[] = {BLZ, Bankname, Anschrift, Vertreter, Telefon};
} // namespace BankDB

namespace FSA {
inline constexpr const char stem[] = "FSA";
inline constexpr table::Field BLZ{"BLZ"};
inline constexpr table::Field NVB{"NVB"};
inline constexpr table::Field Betrag{"Betrag"};
inline constexpr table::Field Ab_Datum{"Ab_Datum"};
inline constexpr table::Field Bis_Datum{"Bis_Datum"};
inline constexpr table::Field Ert_Datum{"Ert_Datum"};
inline constexpr table::Field all[] = {BLZ, NVB, Betrag, Ab_Datum, Bis_Datum, Ert_Datum};
} // namespace FSA

namespace WKurs {
// The stem differs from the server's name: these fields are used with goWaehrungDB, of class
// WAEHRUNGDB.
inline constexpr const char stem[] = "WKurs";
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field WE{"WE"};
// When the table has no records, GET_BASISWAEHRUNG appends one with WE "EUR", BW true and 1 in MW,
// KursB and KursF. It names no ZW. If storing or committing fails, it returns a single blank
// instead of "EUR".
inline constexpr table::Field MW{"MW"};
inline constexpr table::Field KursB{"KursB"};
inline constexpr table::Field KursF{"KursF"};
// GET_BASISWAEHRUNG walks from the top and returns the WE of the first record where this is true,
// so with several marked the earliest in the current order wins. With records present but none
// marked, the result stays a single blank.
inline constexpr table::Field BW{"BW"};
inline constexpr table::Field ZW{"ZW"};
inline constexpr table::Field Datum{"Datum"};
inline constexpr table::Field all[] = {Benennung, WE, MW, KursB, KursF, BW, ZW, Datum};
} // namespace WKurs

namespace HGDB {
inline constexpr const char stem[] = "HGDB";
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field KA{"KA"};
inline constexpr table::Field Benennung{"Benennung"};
// The third entry is KA here and UG in UGDB, though both lists begin with BA and HG and end with
// Benennung. A loop that pairs the two by position would mix KA with UG.
inline constexpr table::Field all[] = {BA, HG, KA, Benennung};
} // namespace HGDB

namespace UGDB {
inline constexpr const char stem[] = "UGDB";
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field all[] = {BA, HG, UG, Benennung};
} // namespace UGDB

namespace Budget {
inline constexpr const char stem[] = "Budget";
inline constexpr table::Field Beginn{"Beginn"};
inline constexpr table::Field Ende{"Ende"};
inline constexpr table::Field PlanBetrag{"PlanBetrag"};
inline constexpr table::Field BuchBetrag{"BuchBetrag"};
inline constexpr table::Field HK{"HK"};
// The capital matters: in lower case this would be the keyword auto and would not build.
inline constexpr table::Field Auto{"Auto"};
inline constexpr table::Field ZP1{"ZP1"};
inline constexpr table::Field ZP2{"ZP2"};
inline constexpr table::Field ZP3{"ZP3"};
inline constexpr table::Field Bemerkung{"Bemerkung"};
inline constexpr table::Field Menge{"Menge"};
inline constexpr table::Field ME{"ME"};
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field KTO{"KTO"};
// Spelt STK here, but STKZ in EADB, Termin, AutoEA and BuchDat. A copy that goes by equal names
// passes over it.
inline constexpr table::Field STK{"STK"};
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field EAName{"EAName"};
inline constexpr table::Field all[] = {Beginn, Ende, PlanBetrag, BuchBetrag, HK, Auto, ZP1, ZP2, ZP3, Bemerkung, Menge, ME, BA, HG, UG, KTO, STK, EAK, EAName};
} // namespace Budget

namespace Bemerk {
inline constexpr const char stem[] = "Bemerk";
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Benennung{"Benennung"};
// The same four names in the same order as UGDB, so confusing the two namespaces shows neither in
// the build nor in the names; what decides the table is the server they are used with.
inline constexpr table::Field all[] = {BA, HG, UG, Benennung};
} // namespace Bemerk

namespace StHG {
inline constexpr const char stem[] = "StHG";
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field KA{"KA"};
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field all[] = {BA, HG, KA, Benennung};
} // namespace StHG

namespace StUG {
inline constexpr const char stem[] = "StUG";
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field StSatz{"StSatz"};
inline constexpr table::Field Formular{"Formular"};
inline constexpr table::Field Zeile{"Zeile"};
// Begins with the four columns of UGDB in the same order and adds StSatz, Formular and Zeile. Code
// that handles only the shared four leaves these three unset.
inline constexpr table::Field all[] = {BA, HG, UG, Benennung, StSatz, Formular, Zeile};
} // namespace StUG

namespace KFZDB {
inline constexpr const char stem[] = "KFZDB";
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field UG2{"UG2"};
inline constexpr table::Field KFZ_NR{"KFZ_NR"};
inline constexpr table::Field UnBuchWert{"UnBuchWert"};
inline constexpr table::Field NeuWert{"NeuWert"};
inline constexpr table::Field RestWert{"RestWert"};
inline constexpr table::Field ZulDatum{"ZulDatum"};
inline constexpr table::Field VerkDatum{"VerkDatum"};
inline constexpr table::Field KmAnfang{"KmAnfang"};
inline constexpr table::Field KmEnde{"KmEnde"};
inline constexpr table::Field all[] = {Benennung, HG, UG, UG2, KFZ_NR, UnBuchWert, NeuWert, RestWert, ZulDatum, VerkDatum, KmAnfang, KmEnde};
} // namespace KFZDB

namespace Empf {
inline constexpr const char stem[] = "Empf";
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field Benennung{"Benennung"};
inline constexpr table::Field all[] = {BA, EAK, Benennung};
} // namespace Empf

namespace EmpZu {
inline constexpr const char stem[] = "EmpZu";
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
// EAK leads here and BA leads in Empf, so all[0] names different columns although both tables have
// the two.
inline constexpr table::Field all[] = {EAK, BA, HG, UG};
} // namespace EmpZu

namespace AFAObj {
inline constexpr const char stem[] = "AFAObj";
inline constexpr table::Field InvNr{"InvNr"};
inline constexpr table::Field Datum{"Datum"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Benennung{"Benennung"};
// Betrag_BW and BWE stand here without the plain Betrag and WE that EADB has as well, so an amount
// taken from EADB has to come from the column of the same name.
inline constexpr table::Field Betrag_BW{"Betrag_BW"};
inline constexpr table::Field BWE{"BWE"};
inline constexpr table::Field ND{"ND"};
inline constexpr table::Field Art{"Art"};
inline constexpr table::Field AfaSatz{"AfaSatz"};
inline constexpr table::Field WJahr{"WJahr"};
inline constexpr table::Field AusBuchDat{"AusBuchDat"};
inline constexpr table::Field KA{"KA"};
inline constexpr table::Field all[] = {InvNr, Datum, HG, UG, Benennung, Betrag_BW, BWE, ND, Art, AfaSatz, WJahr, AusBuchDat, KA};
} // namespace AFAObj

namespace MEDB {
// INDEX_NEU spells this stem out as a literal to keep the bar from moving with this table's
// records, so a rename has to reach that comparison too.
inline constexpr const char stem[] = "MEDB";
inline constexpr table::Field ME{"ME"};
// Still an array, though of one entry, so a loop over `all` works here as for the other tables.
inline constexpr table::Field all[] = {ME};
} // namespace MEDB

namespace AutoEA {
inline constexpr const char stem[] = "AutoEA";
inline constexpr table::Field Datum{"Datum"};
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field Beleg{"Beleg"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field Menge{"Menge"};
inline constexpr table::Field ME{"ME"};
inline constexpr table::Field Betrag{"Betrag"};
inline constexpr table::Field WE{"WE"};
inline constexpr table::Field KTO{"KTO"};
inline constexpr table::Field STKZ{"STKZ"};
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field EAName{"EAName"};
inline constexpr table::Field Bemerkung{"Bemerkung"};
// Bemerkung comes last here but sixth in EADB: all[5] is Menge here and Bemerkung there.
inline constexpr table::Field all[] = {Datum, BA, Beleg, HG, UG, Menge, ME, Betrag, WE, KTO, STKZ, EAK, EAName, Bemerkung};
} // namespace AutoEA

namespace BuchDat {
inline constexpr const char stem[] = "BuchDat";
inline constexpr table::Field Datum{"Datum"};
inline constexpr table::Field BA{"BA"};
inline constexpr table::Field HG{"HG"};
inline constexpr table::Field UG{"UG"};
inline constexpr table::Field SacheHG{"SacheHG"};
inline constexpr table::Field SacheUG{"SacheUG"};
inline constexpr table::Field Bemerkung{"Bemerkung"};
inline constexpr table::Field Menge{"Menge"};
inline constexpr table::Field ME{"ME"};
inline constexpr table::Field Betrag{"Betrag"};
inline constexpr table::Field Saldo{"Saldo"};
inline constexpr table::Field WE{"WE"};
inline constexpr table::Field KTO{"KTO"};
inline constexpr table::Field FinkontoHG{"FinkontoHG"};
inline constexpr table::Field FinkontoUG{"FinkontoUG"};
inline constexpr table::Field STKZ{"STKZ"};
inline constexpr table::Field SteuerHG{"SteuerHG"};
inline constexpr table::Field SteuerUG{"SteuerUG"};
inline constexpr table::Field EAK{"EAK"};
inline constexpr table::Field Emp_Abs{"Emp_Abs"};
inline constexpr table::Field ND{"ND"};
inline constexpr table::Field InvNr{"InvNr"};
inline constexpr table::Field AusBuchDat{"AusBuchDat"};
inline constexpr table::Field ErfDatum{"ErfDatum"};
// Without a Beleg column, HG is all[2] here against all[3] in EADB. Emp_Abs follows EAK where EADB
// has EAName, so a copy by equal names does not fill it.
inline constexpr table::Field all[] = {Datum, BA, HG, UG, SacheHG, SacheUG, Bemerkung, Menge, ME, Betrag, Saldo, WE, KTO, FinkontoHG, FinkontoUG, STKZ, SteuerHG, SteuerUG, EAK, Emp_Abs, ND, InvNr, AusBuchDat, ErfDatum};
} // namespace BuchDat

namespace DBFDaten {
inline constexpr const char stem[] = "DBFDaten";
inline constexpr table::Field DBName{"DBName"};
inline constexpr table::Field PathNr{"PathNr"};
inline constexpr table::Field FeldNr{"FeldNr"};
inline constexpr table::Field FeldName{"FeldName"};
inline constexpr table::Field DB_Typ{"DB_Typ"};
inline constexpr table::Field DB_Len{"DB_Len"};
inline constexpr table::Field DB_Dec{"DB_Dec"};
inline constexpr table::Field all[] = {DBName, PathNr, FeldNr, FeldName, DB_Typ, DB_Len, DB_Dec};
} // namespace DBFDaten

namespace SachKontoMonat {
inline constexpr const char stem[] = "SachKontoMonat";
inline constexpr table::Field Konto{"Konto"};
inline constexpr table::Field SachKonto{"SachKonto"};
// The twelve months stand together in calendar order, so month m is all[m + 1]: March, m = 3, is
// all[4], and December is all[13]. A column put in before Jan or between the months would shift
// that.
inline constexpr table::Field Jan{"Jan"};
inline constexpr table::Field Feb{"Feb"};
inline constexpr table::Field Mar{"Mar"};
inline constexpr table::Field Apr{"Apr"};
inline constexpr table::Field Mai{"Mai"};
inline constexpr table::Field Jun{"Jun"};
inline constexpr table::Field Jul{"Jul"};
inline constexpr table::Field Aug{"Aug"};
inline constexpr table::Field Sep{"Sep"};
inline constexpr table::Field Okt{"Okt"};
inline constexpr table::Field Nov{"Nov"};
inline constexpr table::Field Dez{"Dez"};
inline constexpr table::Field Summe{"Summe"};
inline constexpr table::Field Mittel{"Mittel"};
inline constexpr table::Field all[] = {Konto, SachKonto, Jan, Feb, Mar, Apr, Mai, Jun, Jul, Aug, Sep, Okt, Nov, Dez, Summe, Mittel};
} // namespace SachKontoMonat

namespace SachKontoJahr {
inline constexpr const char stem[] = "SachKontoJahr";
inline constexpr table::Field Konto{"Konto"};
inline constexpr table::Field SachKonto{"SachKonto"};
inline constexpr table::Field Summe{"Summe"};
inline constexpr table::Field Mittel{"Mittel"};
// Lists the four fixed columns and stays at four however many years a table covers, so a loop over
// it does not visit the year columns.
inline constexpr table::Field all[] = {Konto, SachKonto, Summe, Mittel};
} // namespace SachKontoJahr

} // namespace fld
// clang-format on
