/*
 * Pins the table layout that the data code builds on: names, widths, offsets, index expressions,
 * seed rows and the field constants. Expected values are spelled out by hand and compared with
 * what `data::tables()`, its client and indexed subsets and `tableDef` return, so a layout change
 * has to be made here as well. Nearly all comparisons go by position, which makes the order of
 * tables, fields and tags part of what is checked. The tests share no state and open no table, so
 * they can run in any order.
 */
#include "data/fields.h"
#include "data/schema.h"
#include "platform/testing/collect.h"

#include <gtest/gtest.h>
#include <span>

using data::tableDef;

// Compares by position, so moving a table within `clientTables()` fails just as dropping a field
// does.
TEST(Schema, FieldCountsOfTheClientTables)
{
    const QList<std::pair<QString, int>> expected = {
        {"EADB", 25}, {"Beleg", 10}, {"Termin", 18}, {"FinHG", 2}, {"FinUG", 10}, {"ZinsDB", 6}, {"BankDB", 5},
        {"FSA", 6},   {"WKurs", 8},  {"HGDB", 4},    {"UGDB", 4},  {"Budget", 19}, {"Bemerk", 4}, {"StHG", 4},
        {"StUG", 7},  {"KFZDB", 12}, {"Empf", 3},    {"EmpZu", 4}, {"AFAObj", 13}, {"MEDB", 1}};
    // The loop runs to the length of the expected list and indexes `clientTables()` with the same
    // number, so unequal lengths have to stop the test before it starts.
    ASSERT_EQ(data::clientTables().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const data::TableDef* t = data::clientTables()[i];
        EXPECT_EQ(t->stem, expected[i].first);
        EXPECT_EQ(t->fields.size(), expected[i].second) << t->stem.toStdString();
        EXPECT_EQ(t->folder, data::FolderKind::Client);
    }
}

TEST(Schema, CommonWorkAndExportTables)
{
    EXPECT_EQ(tableDef("Mandant")->fields.size(), 2);
    EXPECT_EQ(tableDef("Nutzer")->fields.size(), 4);
    EXPECT_EQ(tableDef("Mandant")->folder, data::FolderKind::Data);
    EXPECT_FALSE(tableDef("Nutzer")->prefixed);
    EXPECT_EQ(tableDef("AutoEA")->fields.size(), 14);
    EXPECT_EQ(tableDef("BuchDat")->fields.size(), 24);
    EXPECT_EQ(tableDef("BuchDat")->folder, data::FolderKind::Export);
    EXPECT_TRUE(tableDef("BuchDat")->tags.isEmpty());
    EXPECT_EQ(tableDef("DBFDaten")->fields.size(), 7);
    EXPECT_FALSE(tableDef("DBFDaten")->prefixed);
    EXPECT_EQ(tableDef("SachKontoMonat")->fields.size(), 16);
    // December sits at index 13 of 16, which leaves two fields behind it.
    EXPECT_EQ(tableDef("SachKontoMonat")->fields[13].name, "Dez");
    // Compares pointers: a name in another case must find the very same definition, not an equal
    // one.
    EXPECT_EQ(tableDef("nutzer"), tableDef("Nutzer"));
    // An unknown name yields null, so a caller that isn't sure of the name has to check before
    // dereferencing.
    EXPECT_EQ(tableDef("Nix"), nullptr);
}

TEST(Schema, FieldTypesWidthsAndOffsets)
{
    // `width` is the full width of the field in characters and `dec` the decimals within it, so 12
    // and 2 describe a numeric field such as `Betrag_BW`.
    struct Case { const char* table; const char* field; table::FieldType type; int width; int dec; };
    const Case cases[] = {
        {"EADB", "Datum", table::FieldType::Date, 8, 0},     {"EADB", "Betrag_BW", table::FieldType::Numeric, 12, 2},
        {"Termin", "WE", table::FieldType::Character, 4, 0}, {"Termin", "Betrag", table::FieldType::Numeric, 10, 2},
        {"WKurs", "KursF", table::FieldType::Numeric, 16, 7}, {"WKurs", "BW", table::FieldType::Logical, 1, 0},
        {"FSA", "Betrag", table::FieldType::Numeric, 8, 0},  {"ZinsDB", "ZinsWert", table::FieldType::Numeric, 7, 3},
        {"AutoEA", "ME", table::FieldType::Character, 8, 0}, {"AFAObj", "AfaSatz", table::FieldType::Numeric, 5, 1},
    };
    for (const Case& c : cases) {
        const auto& fields = tableDef(c.table)->fields;
        int i = table::findField(fields, c.field);
        // A negative index means the field is absent. The assertion ends the test there, before
        // `fields[i]` is read with it.
        ASSERT_GE(i, 0) << c.table << "." << c.field;
        EXPECT_EQ(fields[i].type, c.type);
        EXPECT_EQ(fields[i].width, c.width);
        EXPECT_EQ(fields[i].decimals, c.dec);
    }
    // Records are laid out after the deletion flag.
    const auto& ea = tableDef("EADB")->fields;
    EXPECT_EQ(ea[0].offset, 1);
    // The first field is 8 wide and starts at 1, so the second starts at 1 + 8 = 9.
    EXPECT_EQ(ea[1].offset, 9);
    // The end of the last field is the length of the whole record: the leading 1 is the deletion
    // flag, followed by the widths of the 25 fields in order, 183 in all. Checking the end catches
    // a wrong width or offset between fields that the two checks above don't reach.
    EXPECT_EQ(ea.last().offset + ea.last().width, 1 + 8 + 1 + 8 + 2 + 2 + 24 + 10 + 8 + 12 + 12 + 3 + 3 + 3 + 3 + 20 + 2
                                                       + 2 + 6 + 8 + 12 + 12 + 3 + 8 + 8 + 2);
    // A DBF field descriptor holds 11 bytes for the name including its terminating zero, so ten
    // characters are the most that fit.
    for (const data::TableDef& t : data::tables())
        for (const auto& f : t.fields)
            EXPECT_LE(f.name.size(), 10) << f.name.toStdString();
}

TEST(Schema, TheSeventyTwoTags)
{
    const QStringList expected = {
        "Mandant|MandantID|ID", "Nutzer|NutzerNr|Nr", "EADB|EADatum|DTOS(Datum)",
        "EADB|EAAusBuch|DTOS(AusBuchDat)", "EADB|EABA|BA+DTOS(Datum)", "EADB|EABAHG|BA+HG+DTOS(Datum)",
        "EADB|EABAHGUG|BA+HG+UG+DTOS(Datum)", "EADB|BAHGUGKTO|BA+HG+UG+KTO+DTOS(Datum)",
        "EADB|BABemerk|BA+Bemerkung+DTOS(Datum)", "EADB|BAEAName|BA+EAName+DTOS(Datum)",
        "EADB|BAEAKName|BA+EAK+EAName+DTOS(Datum)", "EADB|EABASTKZ|BA+STKZ+DTOS(Datum)",
        "EADB|EABASTHG|BA+Left(STKZ,1)+DTOS(Datum)", "EADB|EABASTKZBM|BA+STKZ+Bemerkung+DTOS(Datum)",
        "EADB|EABAEAK|BA+EAK+DTOS(Datum)", "EADB|EAZS2|ZS2+DTOS(Datum)", "EADB|EAInvNr|InvNr+DTOS(Datum)",
        "EADB|EAND|Str(ND,2,0)+DTOS(Datum)", "EADB|BELEG|BELEG+DTOS(Datum)", "EADB|BETRAG|Betrag",
        "EADB|BABETRAG|BA + STR(Betrag,12,2)", "EADB|EAKTO|KTO+DTOS(Datum)", "EADB|EABAKTO|BA+KTO+DTOS(Datum)",
        "EADB|EAKTOHG|Left(KTO,1)+DTOS(Datum)", "EADB|EABAKTOHG|BA+Left(KTO,1)+DTOS(Datum)",
        "EADB|EAErfDatum|DTOS(ErfDatum)", "EADB|EAID|ID+DTOS(ErfDatum)", "EADB|EAWE|WE+DTOS(Datum)",
        "Beleg|Beleg|Beleg + DTOS(Datum)", "Beleg|Datum|DTOS(Datum) + Beleg", "Termin|Datum|DTOS(Datum)",
        "Termin|BAEAK|BA+EAK", "FinHG|FinHG|HG", "FinHG|FinBen|Benennung", "FinUG|FinHGUG|HG+UG",
        "FinUG|FinHGBen|HG+Benennung", "FinUG|FinBLZ|BLZ+HG+UG", "FinUG|FinBLZBen|BLZ+Benennung",
        "ZinsDB|KtoDatum|KTO+DTOS(ZINSDATUM)", "ZinsDB|KtoZADatum|KTO+ZinsArt+DTOS(ZINSDATUM)", "BankDB|BLZ|BLZ",
        "BankDB|BankName|BankName", "FSA|BLZ|BLZ+DTOS(AB_Datum)", "WKurs|WaehrungWE|WE",
        "WKurs|Benennung|Benennung", "HGDB|SaHG|BA+HG", "HGDB|SaBenennung|BA+Benennung", "UGDB|SaUG|BA+HG+UG",
        "UGDB|SaBenennung|BA+HG+Benennung", "Budget|BAHGUGBeg|BA+HG+UG+DToS(Beginn)", "Budget|BAEAK|BA+EAK",
        "Budget|BABemerk|BA+Bemerkung", "Bemerk|BemerkBA|Benennung+BA+HG+UG", "Bemerk|BABemerk|BA+Benennung",
        "Bemerk|BAHGBem|BA+HG+Benennung", "Bemerk|BAHGUGBem|BA+HG+UG+Benennung", "StHG|StHG|BA+HG",
        "StHG|StBenennung|BA+Benennung", "StUG|StUG|BA+HG+UG", "StUG|StBenennung|BA+HG+Benennung",
        "KFZDB|KFZHGUG|HG+UG", "Empf|BAEAK|BA+EAK", "Empf|BABenenn|BA+Benennung", "EmpZu|BAEAKHGUG|BA+EAK+HG+UG",
        "EmpZu|BAHGEAK|BA+HG+EAK", "EmpZu|BAHGUGEAK|BA+HG+UG+EAK", "AFAObj|KAInvNr|KA+InvNr",
        "AFAObj|KADatum|KA+DTos(Datum)", "AFAObj|KABenenn|KA+Benennung", "AFAObj|InvNr|InvNr",
        "AFAObj|HGUG|HG+UG+InvNr", "MEDB|ME|ME"};
    // Checks the literal list itself first, so that an entry lost while editing it shows up as
    // such and not as a difference in the schema.
    ASSERT_EQ(expected.size(), 72);
    QStringList actual;
    for (const data::TableDef* t : data::indexedTables())
        for (const data::TagDef& tag : t->tags)
            actual << t->stem + "|" + tag.name + "|" + tag.expression;
    // Compares text and order exactly, including spaces and case inside an expression: `BA +
    // STR(Betrag,12,2)` would not match the same key written without the blanks.
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(data::tagCount(), 72);
    // These are the 20 client tables plus Mandant and Nutzer. AutoEA has tags too but isn't among
    // them, so its two are checked at the end and are not part of the 72.
    EXPECT_EQ(data::indexedTables().size(), 22);

    // Every tag names only fields of its table.
    for (const data::TableDef* t : data::indexedTables())
        for (const data::TagDef& tag : t->tags) {
            QString expr = tag.expression;
            // Blanks out functions and operators until only field names are left. The argument
            // tails must go before the bare `)`: `Str(ND,2,0)+DTOS(Datum)` becomes ND and Datum,
            // whereas removing `)` first would leave `,2,0` stuck to ND. A tag using a new
            // function or other arguments needs its pieces added here.
            for (const char* fn : {"DTOS(", "STR(", "LEFT(", ",1)", ",2,0)", ",12,2)", ")", "+"})
                expr.replace(fn, " ", Qt::CaseInsensitive);
            // Neighbouring replacements leave runs of blanks, as between BA and Datum in
            // `BA+DTOS(Datum)`, so empty parts are skipped.
            for (const QString& name : expr.split(' ', Qt::SkipEmptyParts))
                EXPECT_GE(table::findField(t->fields, name), 0) << t->stem.toStdString() << " " << name.toStdString();
        }

    const auto& auto_ = tableDef("AutoEA")->tags;
    ASSERT_EQ(auto_.size(), 2);
    EXPECT_EQ(auto_[0].name, "EADatum");
    EXPECT_EQ(auto_[0].expression, "DToS(Datum)");
    EXPECT_EQ(auto_[1].expression, "BA+DToS(Datum)");
}

TEST(Schema, ServerClassesAndSeeds)
{
    EXPECT_EQ(tableDef("WKurs")->serverClass, "WAEHRUNGDB");
    EXPECT_EQ(tableDef("AFAObj")->serverClass, "AFAOBJ");
    EXPECT_EQ(tableDef("BuchDat")->serverClass, "DBEXPORTBD");
    EXPECT_EQ(tableDef("SachKontoJahr")->serverClass, "DBEXPORTSK");
    const auto& wk = tableDef("WKurs")->seeds;
    ASSERT_EQ(wk.size(), 2);
    EXPECT_EQ(wk[0][1].value.toString(), "EUR");
    EXPECT_EQ(wk[1][1].value.toString(), "CHF");
    // The CHF rate is the reciprocal of 1.07. Kept to seven decimals it is 0.9345794, and times
    // 1.07 that gives about 0.99999996, hence a tolerance instead of equality.
    EXPECT_NEAR(wk[1][5].value.toDouble() * 1.07, 1.0, 1e-6);
    const auto& me = tableDef("MEDB")->seeds;
    ASSERT_EQ(me.size(), 2);
    EXPECT_EQ(me[0][0].value.toString(), QString::fromUtf8("Stück"));
    EXPECT_EQ(me[1][0].value.toString(), "Liter");
    EXPECT_EQ(tableDef("Mandant")->seeds.size(), 1);
    EXPECT_TRUE(tableDef("Nutzer")->seeds.isEmpty());
    EXPECT_TRUE(tableDef("EADB")->seeds.isEmpty());
}

// The year columns stand between two leading and two closing fields and are limited to twelve,
// counted from the first year.
TEST(Schema, YearColumnsOfTheCategoryExport)
{
    auto names = [](int a, int b) { return eachOf(data::sachKontoJahrFields(a, b), &table::FieldDef::name); };
    EXPECT_EQ(names(2010, 2010), QStringList({"Konto", "SachKonto", "J2010", "Summe", "Mittel"}));
    QStringList wide = names(2000, 2020);
    // 21 years are asked for, but 2 + 12 + 2 = 16 fields come back: J2000 to J2011 at indexes 2 to
    // 13, then Summe. The years from 2012 on get no column.
    EXPECT_EQ(wide.size(), 16);
    EXPECT_EQ(wide[2], "J2000");
    EXPECT_EQ(wide[13], "J2011");
    EXPECT_EQ(wide[14], "Summe");
}

// The constants code names fields by are the layout's names, in its order,
// for every table: a field added, renamed or dropped on one side fails here.
TEST(Schema, TheFieldConstantsAreEachTablesFields)
{
// A namespace can't be passed as a value or looped over, so the macro pastes its name into both
// `stem` and `all`, and each table has to be listed by hand.
#define TABLE(ns) std::pair<const char*, std::span<const table::Field>>(fld::ns::stem, fld::ns::all)
    const std::pair<const char*, std::span<const table::Field>> constants[] = {
        TABLE(Mandant), TABLE(Nutzer), TABLE(EADB),  TABLE(Beleg),  TABLE(Termin),  TABLE(FinHG),
        TABLE(FinUG),   TABLE(ZinsDB), TABLE(BankDB), TABLE(FSA),   TABLE(WKurs),   TABLE(HGDB),
        TABLE(UGDB),    TABLE(Budget), TABLE(Bemerk), TABLE(StHG),  TABLE(StUG),    TABLE(KFZDB),
        TABLE(Empf),    TABLE(EmpZu),  TABLE(AFAObj), TABLE(MEDB),  TABLE(AutoEA),  TABLE(BuchDat),
        TABLE(DBFDaten), TABLE(SachKontoMonat), TABLE(SachKontoJahr)};
#undef TABLE
    // Catches a table added to the schema but not to the list above, which the loop below would
    // never visit.
    ASSERT_EQ(std::size(constants), size_t(data::tables().size()));
    for (const auto& [stem, fields] : constants) {
        const data::TableDef* def = tableDef(QString::fromLatin1(stem));
        ASSERT_NE(def, nullptr) << stem;
        QStringList names;
        for (const table::Field& f : fields)
            names << f.toString();
        QStringList layout;
        for (const table::FieldDef& f : def->fields)
            layout << f.name;
        // Comparing whole lists covers number, spelling and order of the fields at once, and a
        // failure prints both lists.
        EXPECT_EQ(names, layout) << stem;
    }
}
