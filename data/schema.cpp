/*
 * Describes the program's DBF tables as data: columns, index tags, seed rows and the folder each
 * belongs to. build() assembles the list once, on the first call of tables(), and the lookups read
 * that one constant list, so the pointers they hand out stay valid while the program runs. The
 * order of the entries matters: indexedTables(), and with it clientTables() and tagCount(), takes
 * the first IndexedCount of them. Tag names and key expressions are a contract with callers such
 * as SALDO_NEURECHNEN, which pick an order by its name.
 */
#include "data/schema.h"

namespace data {

namespace {

using table::FieldDef;
using table::FieldType;

// These four makers leave the field's offset open; layoutFields() fills it in once a table's
// column list is complete. Names must stay within the 10 characters a DBF header has for them, and
// Anf_BetrBW already uses them all.
FieldDef C(const char* name, int width) { return {QString::fromUtf8(name), FieldType::Character, width, 0}; }
// The width includes sign and decimal point: N(12, 2) reaches from -99999999.99 to 999999999.99.
FieldDef N(const char* name, int width, int dec = 0) { return {QString::fromUtf8(name), FieldType::Numeric, width, dec}; }
FieldDef D(const char* name) { return {QString::fromUtf8(name), FieldType::Date, 8, 0}; }
FieldDef L(const char* name) { return {QString::fromUtf8(name), FieldType::Logical, 1, 0}; }

TableDef client(const char* stem, const char* server, QList<FieldDef> fields, QList<TagDef> tags,
                QList<SeedRow> seeds = {})
{
    TableDef t;
    t.stem = QString::fromUtf8(stem);
    t.serverClass = QString::fromUtf8(server);
    t.folder = FolderKind::Client;
    t.fields = std::move(fields);
    t.tags = std::move(tags);
    t.seeds = std::move(seeds);
    return t;
}

// Goes through client() first, so whatever is set there holds for these tables too, except the
// folder and the prefix flag overridden here.
TableDef common(const char* stem, const char* server, QList<FieldDef> fields, QList<TagDef> tags,
                QList<SeedRow> seeds = {})
{
    TableDef t = client(stem, server, std::move(fields), std::move(tags), std::move(seeds));
    t.folder = FolderKind::Data;
    t.prefixed = false;
    return t;
}

// The name columns are as wide as the matching Benennung fields: SacheHG 20 as in HGDB, FinkontoUG
// 24 as in FinUG, SteuerUG 24 as in StUG. Widening one of those calls for widening its column
// here, or long names no longer fit.
QList<FieldDef> buchDatFields()
{
    return {D("Datum"),       C("BA", 1),         C("HG", 2),        C("UG", 2),
            C("SacheHG", 20), C("SacheUG", 20),   C("Bemerkung", 24), C("Menge", 10),
            C("ME", 8),       N("Betrag", 12, 2), N("Saldo", 12, 2),  C("WE", 3),
            C("KTO", 3),      C("FinkontoHG", 20), C("FinkontoUG", 24), C("STKZ", 3),
            C("SteuerHG", 24), C("SteuerUG", 24), C("EAK", 3),        C("Emp_Abs", 20),
            N("ND", 2),       C("InvNr", 6),      D("AusBuchDat"),    D("ErfDatum")};
}

QList<TableDef> build()
{
    QList<TableDef> all;

    all << common("Mandant", "MANDANTDB", {C("Benennung", 20), C("ID", 1)}, {{"MandantID", "ID"}},
                  {{{"ID", QStringLiteral("0")}, {"Benennung", QStringLiteral("Fam. Mustermann")}}});

    all << common("Nutzer", "NUTZERDB",
                  {C("LoginName", 20), C("PassWort", 20), C("Nr", 2), C("Erlaubnis", 6)},
                  {{"NutzerNr", "Nr"}});

    // Keys ending in DTOS(Datum) sort by date within their prefix, because YYYYMMDD text sorts
    // chronologically. SALDO_NEURECHNEN depends on EAKTO: it needs an account's bookings side by
    // side and in date order to add up the balance, and it scopes on the first character of KTO to
    // get one group. Str(ND,2,0) pads on the left, so " 5" comes before "10". Saldo and Saldo_BW
    // have the same width and decimals, which lets the recompute copy the encoded text when both
    // balances are equal.
    all << client("EADB", "EADB",
                  {D("Datum"), C("BA", 1), C("Beleg", 8), C("HG", 2), C("UG", 2), C("Bemerkung", 24),
                   C("Menge", 10), C("ME", 8), N("Betrag", 12, 2), N("Saldo", 12, 2), C("WE", 3),
                   C("KTO", 3), C("STKZ", 3), C("EAK", 3), C("EAName", 20), C("ZS2", 2), N("ND", 2),
                   C("InvNr", 6), D("AusBuchDat"), N("Betrag_BW", 12, 2), N("Saldo_BW", 12, 2),
                   C("BWE", 3), D("ErfDatum"), D("AndDatum"), C("ID", 2)},
                  {{"EADatum", "DTOS(Datum)"},
                   {"EAAusBuch", "DTOS(AusBuchDat)"},
                   {"EABA", "BA+DTOS(Datum)"},
                   {"EABAHG", "BA+HG+DTOS(Datum)"},
                   {"EABAHGUG", "BA+HG+UG+DTOS(Datum)"},
                   {"BAHGUGKTO", "BA+HG+UG+KTO+DTOS(Datum)"},
                   {"BABemerk", "BA+Bemerkung+DTOS(Datum)"},
                   {"BAEAName", "BA+EAName+DTOS(Datum)"},
                   {"BAEAKName", "BA+EAK+EAName+DTOS(Datum)"},
                   {"EABASTKZ", "BA+STKZ+DTOS(Datum)"},
                   {"EABASTHG", "BA+Left(STKZ,1)+DTOS(Datum)"},
                   {"EABASTKZBM", "BA+STKZ+Bemerkung+DTOS(Datum)"},
                   {"EABAEAK", "BA+EAK+DTOS(Datum)"},
                   {"EAZS2", "ZS2+DTOS(Datum)"},
                   {"EAInvNr", "InvNr+DTOS(Datum)"},
                   {"EAND", "Str(ND,2,0)+DTOS(Datum)"},
                   {"BELEG", "BELEG+DTOS(Datum)"},
                   {"BETRAG", "Betrag"},
                   {"BABETRAG", "BA + STR(Betrag,12,2)"},
                   {"EAKTO", "KTO+DTOS(Datum)"},
                   {"EABAKTO", "BA+KTO+DTOS(Datum)"},
                   {"EAKTOHG", "Left(KTO,1)+DTOS(Datum)"},
                   {"EABAKTOHG", "BA+Left(KTO,1)+DTOS(Datum)"},
                   {"EAErfDatum", "DTOS(ErfDatum)"},
                   {"EAID", "ID+DTOS(ErfDatum)"},
                   {"EAWE", "WE+DTOS(Datum)"}});

    all << client("Beleg", "BELEGDB",
                  {D("Datum"), C("Beleg", 8), N("Pos", 3), N("Zugang", 12, 2), N("Abgang", 12, 2),
                   N("BelSumme", 12, 2), C("WE", 3), C("KTO", 3), N("Saldo", 12, 2), C("EAK", 3)},
                  {{"Beleg", "Beleg + DTOS(Datum)"}, {"Datum", "DTOS(Datum) + Beleg"}});

    // Amounts are narrower than in EADB: N(10, 2) ends at 9999999.99, so a larger booking amount
    // from there does not fit here.
    all << client("Termin", "TERMINEADB",
                  {D("Datum"), C("BA", 1), C("Beleg", 8), C("HG", 2), C("UG", 2), C("Bemerkung", 24),
                   C("Menge", 10), C("ME", 8), N("Betrag", 10, 2), N("Saldo", 10, 2), C("WE", 4),
                   C("KTO", 3), C("STKZ", 3), C("EAK", 3), C("EAName", 20), N("ND", 2), D("ErfDatum"),
                   C("ID", 2)},
                  {{"Datum", "DTOS(Datum)"}, {"BAEAK", "BA+EAK"}});

    all << client("FinHG", "FINHGDB", {C("HG", 1), C("Benennung", 20)},
                  {{"FinHG", "HG"}, {"FinBen", "Benennung"}});

    // HG and UG together are 3 characters, the width of KTO in the bookings, so a KTO value is
    // directly a key for FinHGUG: "101" finds HG "1" with UG "01". SALDO_NEURECHNEN seeks this way
    // and starts each balance from Anf_Betrag.
    all << client("FinUG", "FINUGDB",
                  {C("HG", 1), C("UG", 2), C("Benennung", 24), C("BLZ", 8), C("KontoNr", 12), C("WE", 3),
                   N("Anf_Betrag", 12, 2), N("Anf_BetrBW", 12, 2), D("SperrDatum"), D("Abgleich")},
                  {{"FinHGUG", "HG+UG"},
                   {"FinHGBen", "HG+Benennung"},
                   {"FinBLZ", "BLZ+HG+UG"},
                   {"FinBLZBen", "BLZ+Benennung"}});

    all << client("ZinsDB", "ZINSDB",
                  {C("KTO", 3), C("ZinsArt", 1), N("ZinsWert", 7, 3), D("ZinsDatum"), C("Zahlung", 2),
                   D("LZBeginn")},
                  {{"KtoDatum", "KTO+DTOS(ZINSDATUM)"}, {"KtoZADatum", "KTO+ZinsArt+DTOS(ZINSDATUM)"}});

    all << client("BankDB", "BANKDB",
                  {C("BLZ", 8), C("Bankname", 27), C("Anschrift", 27), C("Vertreter", 27), C("Telefon", 16)},
                  {{"BLZ", "BLZ"}, {"BankName", "BankName"}});

    all << client("FSA", "FSADB",
                  {C("BLZ", 8), L("NVB"), N("Betrag", 8), D("Ab_Datum"), D("Bis_Datum"), D("Ert_Datum")},
                  {{"BLZ", "BLZ+DTOS(AB_Datum)"}});

    // In both seeds KursF is the reciprocal of KursB, so a changed seed rate has to be changed in
    // both fields. Only the Euro row has BW set.
    all << client("WKurs", "WAEHRUNGDB",
                  {C("Benennung", 20), C("WE", 3), N("MW", 12, 6), N("KursB", 16, 7), N("KursF", 16, 7),
                   L("BW"), L("ZW"), D("Datum")},
                  {{"WaehrungWE", "WE"}, {"Benennung", "Benennung"}},
                  {{{"Benennung", QStringLiteral("Euro")},
                    {"WE", QStringLiteral("EUR")},
                    {"BW", true},
                    {"MW", 1.0},
                    {"KursB", 1.0},
                    {"KursF", 1.0}},
                   {{"Benennung", QStringLiteral("Schweizer Franken")},
                    {"WE", QStringLiteral("CHF")},
                    {"BW", false},
                    {"MW", 1.0},
                    {"KursB", 1.07},
                    {"KursF", 0.9345794}}}); // 1 / 1.07 in seven decimals

    all << client("HGDB", "HGDB", {C("BA", 1), C("HG", 2), C("KA", 1), C("Benennung", 20)},
                  {{"SaHG", "BA+HG"}, {"SaBenennung", "BA+Benennung"}});

    // SaBenennung is also a tag of HGDB, with a shorter key. Tag names are unique within a table,
    // not across the schema, so a tag has to be looked up together with its table.
    all << client("UGDB", "UGDB", {C("BA", 1), C("HG", 2), C("UG", 2), C("Benennung", 20)},
                  {{"SaUG", "BA+HG+UG"}, {"SaBenennung", "BA+HG+Benennung"}});

    all << client("Budget", "BUDGETDB",
                  {D("Beginn"), D("Ende"), N("PlanBetrag", 10, 2), N("BuchBetrag", 10, 2), C("HK", 2),
                   L("Auto"), L("ZP1"), L("ZP2"), L("ZP3"), C("Bemerkung", 24), C("Menge", 10), C("ME", 8),
                   C("BA", 1), C("HG", 2), C("UG", 2), C("KTO", 3), C("STK", 3), C("EAK", 3),
                   C("EAName", 20)},
                  {{"BAHGUGBeg", "BA+HG+UG+DToS(Beginn)"}, {"BAEAK", "BA+EAK"}, {"BABemerk", "BA+Bemerkung"}});

    all << client("Bemerk", "BEMERKDB", {C("BA", 1), C("HG", 2), C("UG", 2), C("Benennung", 24)},
                  {{"BemerkBA", "Benennung+BA+HG+UG"},
                   {"BABemerk", "BA+Benennung"},
                   {"BAHGBem", "BA+HG+Benennung"},
                   {"BAHGUGBem", "BA+HG+UG+Benennung"}});

    all << client("StHG", "STEUERHGDB", {C("BA", 1), C("HG", 1), C("KA", 1), C("Benennung", 24)},
                  {{"StHG", "BA+HG"}, {"StBenennung", "BA+Benennung"}});

    // HG and UG make 3 characters here, the width of STKZ in EADB, whose tag EABASTHG cuts out
    // Left(STKZ,1), the width of HG.
    all << client("StUG", "STEUERUGDB",
                  {C("BA", 1), C("HG", 1), C("UG", 2), C("Benennung", 24), N("StSatz", 5, 2), C("Formular", 24),
                   C("Zeile", 8)},
                  {{"StUG", "BA+HG+UG"}, {"StBenennung", "BA+HG+Benennung"}});

    all << client("KFZDB", "KFZDB",
                  {C("Benennung", 20), C("HG", 2), C("UG", 2), C("UG2", 2), C("KFZ_NR", 10),
                   N("UnBuchWert", 10, 2), N("NeuWert", 10, 2), N("RestWert", 10, 2), D("ZulDatum"),
                   D("VerkDatum"), N("KmAnfang", 8), N("KmEnde", 8)},
                  {{"KFZHGUG", "HG+UG"}});

    all << client("Empf", "EMPFANGDB", {C("BA", 1), C("EAK", 3), C("Benennung", 20)},
                  {{"BAEAK", "BA+EAK"}, {"BABenenn", "BA+Benennung"}});

    // The tags hold the same columns in different order, so that a search by leading part works
    // from either side: BA+EAK gives the HG and UG assigned to it, BA+HG or BA+HG+UG gives the EAK
    // values.
    all << client("EmpZu", "EMPZUORDDB", {C("EAK", 3), C("BA", 1), C("HG", 2), C("UG", 2)},
                  {{"BAEAKHGUG", "BA+EAK+HG+UG"}, {"BAHGEAK", "BA+HG+EAK"}, {"BAHGUGEAK", "BA+HG+UG+EAK"}});

    all << client("AFAObj", "AFAOBJ",
                  {C("InvNr", 6), D("Datum"), C("HG", 2), C("UG", 2), C("Benennung", 32), N("Betrag_BW", 12, 2),
                   C("BWE", 3), N("ND", 2), C("Art", 1), N("AfaSatz", 5, 1), N("WJahr", 4), D("AusBuchDat"),
                   C("KA", 1)},
                  {{"KAInvNr", "KA+InvNr"},
                   {"KADatum", "KA+DTos(Datum)"},
                   {"KABenenn", "KA+Benennung"},
                   {"InvNr", "InvNr"},
                   {"HGUG", "HG+UG+InvNr"}});

    // Entry 22, the last one IndexedCount covers.
    all << client("MEDB", "MEDB", {C("ME", 8)}, {{"ME", "ME"}},
                  {{{"ME", QStringLiteral("Stück")}}, {{"ME", QStringLiteral("Liter")}}});

    // Work table of the automatic bookings.
    all << client("AutoEA", "AUTOEADB",
                  {D("Datum"), C("BA", 1), C("Beleg", 8), C("HG", 2), C("UG", 2), C("Menge", 10), C("ME", 8),
                   N("Betrag", 10, 2), C("WE", 3), C("KTO", 3), C("STKZ", 3), C("EAK", 3), C("EAName", 20),
                   C("Bemerkung", 24)},
                  {{"EADatum", "DToS(Datum)"}, {"EABA", "BA+DToS(Datum)"}});

    // The folder is changed before the append, since the list takes a copy and later changes to
    // the local would not reach it.
    TableDef buchDat = client("BuchDat", "DBEXPORTBD", buchDatFields(), {});
    buchDat.folder = FolderKind::Export;
    all << buchDat;

    TableDef catalogue = client("DBFDaten", "",
                                {C("DBName", 8), N("PathNr", 2), N("FeldNr", 2), C("FeldName", 10),
                                 C("DB_Typ", 1), N("DB_Len", 2), N("DB_Dec", 2)},
                                {});
    catalogue.prefixed = false;
    all << catalogue;

    QList<FieldDef> monat{C("Konto", 5), C("SachKonto", 20)};
    // The column names are fixed text and do not follow the system's language. With Konto,
    // SachKonto, Summe and Mittel the table has 16 columns.
    for (const char* m : {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"})
        monat << N(m, 12, 2);
    monat << N("Summe", 12, 2) << N("Mittel", 12, 2);
    TableDef sachMonat = client("SachKontoMonat", "DBEXPORTSK", monat, {});
    sachMonat.folder = FolderKind::Export;
    sachMonat.prefixed = false;
    sachMonat.callerNamed = true;
    all << sachMonat;

    // The year columns depend on the range; sachKontoJahrFields() puts them
    // between SachKonto and Summe.
    TableDef sachJahr = sachMonat;
    // The copy keeps folder, flags and the server class DBEXPORTSK, so two entries carry that
    // class; tableOfServer() has to take account of it.
    sachJahr.stem = QStringLiteral("SachKontoJahr");
    // sachKontoJahrFields() splits this list after the second column, so the two leading columns
    // must stay exactly these two.
    sachJahr.fields = {C("Konto", 5), C("SachKonto", 20), N("Summe", 12, 2), N("Mittel", 12, 2)};
    all << sachJahr;

    // Runs last, on the entries in the list themselves, because offsets depend on the finished
    // order and widths of the columns.
    for (TableDef& t : all)
        table::layoutFields(t.fields);
    return all;
}

// Matches the 22 global servers of opendbglobal.h. AutoEA has tags as well but is entry 23 and
// stays outside. A new indexed table goes in before AutoEA and raises this number; appended at the
// end, it would be missed by everything built on indexedTables().
constexpr int IndexedCount = 22;

} // namespace

// The static is built on the first call, once even when threads race for it, and is const
// afterwards. The addresses of its entries therefore never change.
const QList<TableDef>& tables()
{
    static const QList<TableDef> all = build();
    return all;
}

QList<const TableDef*> indexedTables()
{
    QList<const TableDef*> out;
    for (int i = 0; i < IndexedCount; ++i)
        out << &tables()[i];
    return out;
}

QList<QPair<QString, QString>> tagList(const TableDef& def)
{
    QList<QPair<QString, QString>> out;
    for (const TagDef& tag : def.tags)
        out.append({tag.name, tag.expression});
    return out;
}

// Leaves out Mandant and Nutzer, which common() puts into the data folder: 20 of the 22 remain, in
// schema order.
QList<const TableDef*> clientTables()
{
    QList<const TableDef*> out;
    for (const TableDef* t : indexedTables())
        if (t->folder == FolderKind::Client)
            out << t;
    return out;
}

// Ignores case, so "eadb" finds EADB. An unknown stem gives nullptr, which the caller has to
// check.
const TableDef* tableDef(const QString& stem)
{
    for (const TableDef& t : tables())
        if (t.stem.compare(stem, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TableDef* tableOfServer(const QString& serverClass)
{
    // Both SachKontoMonat and SachKontoJahr carry this class, so it does not identify a table; the
    // search below would answer with the monthly one every time.
    if (serverClass.compare(QLatin1String("DBEXPORTSK"), Qt::CaseInsensitive) == 0)
        return nullptr;
    for (const TableDef& t : tables())
        if (t.serverClass.compare(serverClass, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Builds the yearly table's real columns for a range, both ends included: 2019 to 2021 gives
// Konto, SachKonto, J2019, J2020, J2021, Summe, Mittel.
QList<table::FieldDef> sachKontoJahrFields(int firstYear, int lastYear)
{
    const TableDef* def = tableDef(QStringLiteral("SachKontoJahr"));
    QList<FieldDef> fields = def->fields.mid(0, 2);
    // At most 12 years, counted from the first: 2000 to 2020 would be 21 and stops at J2011. A
    // last year before the first gives no year column.
    const int years = std::max(0, std::min(12, lastYear - firstYear + 1));
    for (int i = 0; i < years; ++i)
        fields << FieldDef{QStringLiteral("J") + QString::number(firstYear + i), FieldType::Numeric, 12, 2};
    fields << def->fields.mid(2);
    // The columns copied from the schema still have the offsets of the four-column layout; Summe
    // and Mittel move behind the years, so the offsets are computed anew.
    table::layoutFields(fields);
    return fields;
}

// Counts the tags of the indexed tables only; those of AutoEA are not included.
int tagCount()
{
    int n = 0;
    for (const TableDef* t : indexedTables())
        n += int(t->tags.size());
    return n;
}

} // namespace data
