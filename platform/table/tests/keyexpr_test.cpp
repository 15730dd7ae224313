/*
 * Checks index key expressions from compilation to finished key bytes. The tests share one field
 * list: an expression is compiled against it, and the result is run on a Record laid out by the
 * same list, so the offsets agree on both sides. Most key checks go through eval, which also holds
 * each key to the length announced at compile time. Other tests cover the order of numeric keys,
 * the expressions that must be refused, the comparison of two records by the fields a key reads,
 * and agreement with rt::Str.
 */
#include "platform/table/keyexpr.h"
#include "platform/rt/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace table;

namespace {

QList<FieldDef> eadbFields()
{
    using T = FieldType;
    QList<FieldDef> f = {
        {"DATUM", T::Date, 8, 0},       {"BA", T::Character, 1, 0},     {"BELEG", T::Character, 8, 0},
        {"HG", T::Character, 2, 0},      {"UG", T::Character, 2, 0},     {"BEMERKUNG", T::Character, 24, 0},
        {"MENGE", T::Character, 10, 0},  {"ME", T::Character, 8, 0},     {"BETRAG", T::Numeric, 12, 2},
        {"SALDO", T::Numeric, 12, 2},    {"WE", T::Character, 3, 0},     {"KTO", T::Character, 3, 0},
        {"STKZ", T::Character, 3, 0},    {"EAK", T::Character, 3, 0},    {"EANAME", T::Character, 20, 0},
        {"ZS2", T::Character, 2, 0},     {"ND", T::Numeric, 2, 0},       {"INVNR", T::Character, 6, 0},
        {"AUSBUCHDAT", T::Date, 8, 0},   {"BETRAG_BW", T::Numeric, 12, 2}, {"SALDO_BW", T::Numeric, 12, 2},
        {"BWE", T::Character, 3, 0},     {"ERFDATUM", T::Date, 8, 0},    {"ANDDATUM", T::Date, 8, 0},
        {"ID", T::Character, 2, 0},
    };
    // Must run before the list is used, since Record::set writes at the offset of each field.
    layoutFields(f);
    return f;
}

// A blank record with some fields set (text as stored in the file).
struct Record {
    // Kept beside the bytes so that eval compiles against the very layout the record was filled
    // with.
    QList<FieldDef> fields;
    QByteArray bytes;
    explicit Record(QList<FieldDef> f) : fields(std::move(f))
    {
        // Starts at 1 because a DBF record begins with its deletion mark, one byte ahead of the
        // first field; a blank there means not deleted.
        int len = 1;
        for (const auto& d : fields)
            len += d.width;
        bytes = QByteArray(len, ' ');
    }
    Record& set(const char* name, const QByteArray& stored)
    {
        // The result of findField is used as an index unchecked, so the name must exist. Case does
        // not matter: "Betrag" finds BETRAG.
        const FieldDef& f = fields[findField(fields, QString::fromLatin1(name))];
        // Numbers sit at the right of their field and everything else at the left, so "-12.50" in
        // the 12 bytes of BETRAG gets six leading blanks. Justifying does not cut a longer value;
        // it would lengthen the record in the replace below and shift the fields behind it, so
        // stored must fit the width.
        QByteArray v = f.type == FieldType::Numeric ? stored.rightJustified(f.width, ' ')
                                                    : stored.leftJustified(f.width, ' ');
        bytes.replace(f.offset, f.width, v);
        return *this;
    }
};

QByteArray eval(const char* expr, const Record& r)
{
    QString err;
    auto k = KeyExpression::compile(QString::fromLatin1(expr), r.fields, &err);
    EXPECT_TRUE(k.has_value()) << expr << ": " << err.toStdString();
    // The failure is already recorded above; an empty key lets the calling test go on without
    // touching an empty optional.
    if (!k)
        return {};
    QByteArray key = k->evaluate(r.bytes.constData());
    // Keys have a fixed width whatever the record holds, so blank dates and overflowing numbers
    // are held to this too.
    EXPECT_EQ(key.size(), k->keyLength()) << expr;
    return key;
}

} // namespace

// The length follows from the expression alone, with no record. BA+HG+UG+KTO+DTOS(Datum) gives
// 1+2+2+3+8 = 16, and Left(STKZ,1) counts 1 instead of the field's 3. Betrag alone gives 8, the
// size of an encoded number, not its stored width of 12.
TEST(KeyExpression, LengthsOfTheBookingTags)
{
    const struct {
        const char* expr;
        int length;
    } cases[] = {
        {"DTOS(Datum)", 8},
        {"DTOS(AusBuchDat)", 8},
        {"BA+DTOS(Datum)", 9},
        {"BA+HG+DTOS(Datum)", 11},
        {"BA+HG+UG+DTOS(Datum)", 13},
        {"BA+HG+UG+KTO+DTOS(Datum)", 16},
        {"BA+Bemerkung+DTOS(Datum)", 33},
        {"BA+EAName+DTOS(Datum)", 29},
        {"BA+EAK+EAName+DTOS(Datum)", 32},
        {"BA+STKZ+DTOS(Datum)", 12},
        {"BA+Left(STKZ,1)+DTOS(Datum)", 10},
        {"BA+STKZ+Bemerkung+DTOS(Datum)", 36},
        {"BA+EAK+DTOS(Datum)", 12},
        {"ZS2+DTOS(Datum)", 10},
        {"InvNr+DTOS(Datum)", 14},
        {"Str(ND,2,0)+DTOS(Datum)", 10},
        {"BELEG+DTOS(Datum)", 16},
        {"Betrag", 8},
        {"BA + STR(Betrag,12,2)", 13},
        {"KTO+DTOS(Datum)", 11},
        {"BA+KTO+DTOS(Datum)", 12},
        {"Left(KTO,1)+DTOS(Datum)", 9},
        {"BA+Left(KTO,1)+DTOS(Datum)", 10},
        {"DTOS(ErfDatum)", 8},
        {"ID+DTOS(ErfDatum)", 10},
        {"WE+DTOS(Datum)", 11},
    };
    const auto fields = eadbFields();
    for (const auto& c : cases) {
        QString err;
        auto k = KeyExpression::compile(QString::fromLatin1(c.expr), fields, &err);
        ASSERT_TRUE(k) << c.expr << ": " << err.toStdString();
        EXPECT_EQ(k->keyLength(), c.length) << c.expr;
        // Only the bare numeric field makes a numeric key; once STR has turned it into text, the
        // key is a character key.
        EXPECT_EQ(k->isNumeric(), QByteArray(c.expr) == "Betrag") << c.expr;
        EXPECT_EQ(k->text(), QString::fromLatin1(c.expr));
    }
}

TEST(KeyExpression, EvaluatesCharacterKeys)
{
    Record r(eadbFields());
    // Fields not set here stay blank, which the AusBuchDat check below relies on.
    r.set("BA", "A").set("Betrag", "-12.50").set("ND", "5").set("Datum", "20160301").set("KTO", "101")
        .set("STKZ", "3  ").set("Bemerkung", "Gem\xFC" "se");
    EXPECT_EQ(eval("BA + STR(Betrag,12,2)", r), QByteArray("A      -12.50"));
    EXPECT_EQ(eval("Str(ND,2,0)+DTOS(Datum)", r), QByteArray(" 520160301"));
    EXPECT_EQ(eval("left(kto,1)+dtos(datum)", r), QByteArray("120160301"));
    EXPECT_EQ(eval("BA+Left(STKZ,1)+DTOS(Datum)", r), QByteArray("A320160301"));
    // The field is used at its full 24 bytes: 6 of text and 18 of padding.
    EXPECT_EQ(eval("BA+Bemerkung", r), QByteArray("AGem\xFC" "se") + QByteArray(18, ' '));
    EXPECT_EQ(eval("DTOS(AusBuchDat)", r), QByteArray(8, ' ')); // empty date
    EXPECT_EQ(eval("STR(Betrag)", r), QByteArray("       -13")); // default width 10, rounded away from zero
    EXPECT_EQ(eval("Left(BA+KTO,3)", r), QByteArray("A10"));
    EXPECT_EQ(eval("Left(KTO,9)", r), QByteArray("101")); // a count beyond the value keeps its length

    r.set("Betrag", "2.675").set("ND", "");
    // The double nearest to 2.675 lies slightly below it, so plain binary rounding would give
    // 2.67; the expected 2.68 follows the decimal digits.
    EXPECT_EQ(eval("STR(Betrag,6,2)", r), QByteArray("  2.68"));
    // A blank numeric field counts as 0.
    EXPECT_EQ(eval("Str(ND,2,0)", r), QByteArray(" 0"));
    r.set("Betrag", "123456.78");
    EXPECT_EQ(eval("STR(Betrag,5,2)", r), QByteArray("*****")); // overflow keeps the width
}

TEST(KeyExpression, NumericKeysSortLikeTheirValues)
{
    const double values[] = {-1e300, -12345.67, -12.5, -0.01, 0.0, 0.01, 1.0, 12.5, 99999999.99, 1e300};
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(decodeNumericKey(encodeNumericKey(values[i])), values[i]);
        if (i > 0) {
            // Neighbours are compared, so the values above must stay in ascending order.
            EXPECT_LT(compareKeys(encodeNumericKey(values[i - 1]), encodeNumericKey(values[i])), 0) << values[i];
        }
    }
    // The two zeros have different bit patterns but are equal, so they must share one key.
    EXPECT_EQ(encodeNumericKey(-0.0), encodeNumericKey(0.0));
    // Fixes the bytes themselves: an encoding that merely sorted correctly could still fail here.
    EXPECT_EQ(encodeNumericKey(0.0), QByteArray::fromHex("8000000000000000"));

    Record r(eadbFields());
    r.set("Betrag", "-12.50");
    EXPECT_EQ(eval("Betrag", r), encodeNumericKey(-12.5));
    r.set("Betrag", "");
    EXPECT_EQ(eval("BETRAG", r), encodeNumericKey(0.0));
}

// Refusal happens at compile time, before any record is read, and must come with a message.
TEST(KeyExpression, RejectsWhatItDoesNotUnderstand)
{
    const char* bad[] = {
        "",                    // nothing
        "Unbekannt",           // no such field
        "BA+",                 // dangling plus
        "BA+Betrag",           // number joined to text
        "Datum",               // date without DTOS
        "BA+Datum",            //
        "DTOS(BA)",            // DTOS of text
        "STR(BA,2,0)",         // STR of text
        "STR(Betrag,12,2",     // missing parenthesis
        "STR(Betrag,0)",       // zero width
        "STR(Betrag,4,4)",     // no room for the digits
        "Left(Betrag,1)",      // LEFT of a number
        "Left(KTO)",           // LEFT without count
        "Left(KTO,0)",         // empty key
        "UPPER(BA)",           // function we do not evaluate
        "BA-HG",               // operator we do not evaluate
        "BA HG",               // two names
        "Betrag+Saldo",        // numeric sum
        "'A'+BA",              // literals are not part of index keys here
    };
    const auto fields = eadbFields();
    for (const char* e : bad) {
        QString err;
        EXPECT_FALSE(KeyExpression::compile(QString::fromLatin1(e), fields, &err)) << e;
        // err is new for each expression, so the word must come from this very failure.
        EXPECT_TRUE(err.contains(QStringLiteral("Indexausdruck"))) << e << ": " << err.toStdString();
    }
}

// A true result promises equal keys, but false does not promise different ones: KTO going from 101
// to 102 gives false although Left(KTO,1) is "1" in both records.
TEST(KeyExpression, SameFieldsComparesOnlyTheFieldsTheKeyReads)
{
    Record a(eadbFields());
    a.set("BA", "A").set("KTO", "101").set("Datum", "20160301").set("Betrag", "-12.50").set("Saldo", "5.00");
    struct Case {
        const char* expression;
        const char* field;
        const char* value;
        bool same;
    };
    const Case cases[] = {
        {"BA+Left(KTO,1)+DTOS(Datum)", "Saldo", "7.00", true},
        {"BA+Left(KTO,1)+DTOS(Datum)", "KTO", "102", false}, // the whole field counts, not just its first byte
        {"BA+Left(KTO,1)+DTOS(Datum)", "Datum", "20160302", false},
        {"BA + STR(Betrag,12,2)", "Betrag", "-12.51", false},
        {"BA + STR(Betrag,12,2)", "Bemerkung", "Miete", true},
        {"Betrag", "Betrag", "1.00", false},
        {"Betrag", "Saldo_BW", "1.00", true},
    };
    for (const Case& c : cases) {
        // A copy with a single field changed, so the result depends on that field alone.
        Record b = a;
        b.set(c.field, c.value);
        auto k = KeyExpression::compile(QString::fromLatin1(c.expression), a.fields);
        ASSERT_TRUE(k.has_value()) << c.expression;
        EXPECT_EQ(k->sameFields(a.bytes.constData(), b.bytes.constData()), c.same) << c.expression << " " << c.field;
        // Checked in this direction only, because keys may be equal even where sameFields says
        // false.
        if (c.same) {
            EXPECT_EQ(k->evaluate(a.bytes.constData()), k->evaluate(b.bytes.constData())) << c.expression;
        }
    }
}

TEST(KeyExpression, StrOfStoredNumbersMatchesTheRunTime)
{
    // The stored text is taken as it is only where it already is STR's
    // answer; odd forms from other programs go through the number.
    const char* stored[] = {"-12.50", "0.00", "-0.00", "12.5", "007.50", "+3.10", "123456789.99", "",
                            "-0.01", "1e3", "99999999.99", "12.345"};
    for (const char* text : stored) {
        Record r(eadbFields());
        r.set("Betrag", text);
        for (const char* expression : {"STR(Betrag,12,2)", "STR(Betrag,8,2)", "STR(Betrag,12,1)"}) {
            auto k = KeyExpression::compile(QString::fromLatin1(expression), r.fields);
            ASSERT_TRUE(k.has_value());
            // Width and decimals are picked out of the expression's text, so an expression added
            // above with other numbers needs its own case here.
            const int width = QByteArray(expression).contains(",8,") ? 8 : 12;
            const int decimals = QByteArray(expression).endsWith(",1)") ? 1 : 2;
            // A blank field fails to convert and yields 0, while "1e3" becomes 1000.
            const double value = QByteArray(text).trimmed().toDouble();
            // "007.50" shows why copying is not enough: with two decimals the answer is 7.50
            // padded to the width. "99999999.99" has 11 characters, so it fits a width of 12 but
            // not 8.
            EXPECT_EQ(k->evaluate(r.bytes.constData()), rt::Str(value, width, decimals).toLatin1())
                << expression << " of \"" << text << "\"";
        }
    }
}
