/*
 * Checks how single field values become the fixed-width bytes of a table record and how those
 * bytes are read back. Each test describes one field at offset 1, so byte 0 of the buffer lies in
 * front of it, and passes encodeField or the decoders the start of the record, not of the field.
 * Amounts, texts and dates each have their own rules for what fits, what is refused and what reads
 * as empty.
 */
#include "platform/rt/money.h"
#include "platform/table/dbffile.h"

#include <gtest/gtest.h>

using namespace table;

TEST(EncodeField, AmountsAreStoredLikeTheirNumbers)
{
    const std::int64_t cents[] = {0, 5, -5, 99, -100, 123456, -123456, 999999999, -99999999, 100000000000LL};
    for (int decimals : {0, 1, 2, 3, 4}) {
        FieldDef f{"BETRAG", FieldType::Numeric, 14, decimals, 1};
        for (std::int64_t c : cents) {
            const Money m = Money::fromCents(c);
            QByteArray viaMoney(16, 'x'), viaDouble(16, 'x');
            QString e1, e2;
            // Both routes must also agree on refusal: 100000000000 cents with 4 decimals is
            // 1000000000.0000, 15 characters for a field of 14.
            const bool ok1 = encodeField(f, QVariant::fromValue(m), viaMoney.data(), &e1);
            const bool ok2 = encodeField(f, m.toDouble(), viaDouble.data(), &e2);
            EXPECT_EQ(ok1, ok2) << c << " " << decimals;
            if (ok1 && ok2) {
                EXPECT_EQ(viaMoney, viaDouble) << c << " " << decimals;
            }
        }
    }
    // Too wide for the field: refused, not cut.
    FieldDef narrow{"BETRAG", FieldType::Numeric, 6, 2, 1};
    // 1234567 cents need the eight characters of 12345.67, while -9999 cents fill the six of the
    // field exactly, sign and point included.
    QByteArray rec(8, ' ');
    QString error;
    EXPECT_FALSE(encodeField(narrow, QVariant::fromValue(Money::fromCents(1234567)), rec.data(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(encodeField(narrow, QVariant::fromValue(Money::fromCents(-9999)), rec.data(), &error));
    EXPECT_EQ(rec.mid(1, 6), QByteArray("-99.99"));
}

TEST(EncodeField, NumericFieldsReadAsCentsLikeTheirText)
{
    struct Case {
        const char* text;
        int decimals;
        std::int64_t cents;
    };
    // Blanks count as a valid zero. Decimals past the cent round half away from zero: 12.345 gives
    // 1235, -12.345 gives -1235, but 12.3449 gives 1234.
    const Case cases[] = {
        {"", 2, 0},          {"      0.00", 2, 0},      {"   1234.50", 2, 123450}, {"  -1234.50", 2, -123450},
        {"      -.05", 2, -5}, {"        12", 0, 1200},  {"      12.3", 1, 1230},   {"    12.345", 3, 1235},
        {"   -12.345", 3, -1235}, {"  12.3449", 4, 1234}, {"  -0.004", 3, 0},     {"9999999.99", 2, 999999999},
    };
    for (const Case& c : cases) {
        FieldDef f{"BETRAG", FieldType::Numeric, 10, c.decimals, 1};
        QByteArray rec = " " + QByteArray(c.text).rightJustified(10, ' ');
        bool ok = false;
        EXPECT_EQ(decodeCents(f, rec.constData(), &ok), c.cents) << c.text;
        EXPECT_TRUE(ok) << c.text;
        // Written from cents and read back unchanged.
        if (c.decimals >= 2) {
            // Fewer than two decimals could not hold every cent. The text may change though the
            // cents do not: 12.345 was read as 1235 and is written back as 12.350.
            ASSERT_TRUE(encodeField(f, QVariant::fromValue(Money::fromCents(c.cents)), rec.data(), nullptr));
            EXPECT_EQ(decodeCents(f, rec.constData()), c.cents) << c.text;
        }
    }
}

TEST(EncodeField, TextsAreCutToTheFieldAndFilledWithBlanks)
{
    struct Case {
        QVariant value;
        QByteArray stored; // empty: refused
    };
    // Expected bytes are Windows-1252, one per character: ü is FC, € is 80. The literal is split
    // after \xFC because the c that follows would be taken as another hex digit.
    const Case cases[] = {
        {QStringLiteral("Stück €"), "St\xFC" "ck \x80 "},
        {QStringLiteral("Lebensmittel"), "Lebensmi"},
        {QString(), "        "},
        {42, "42      "},
        {QStringLiteral("Ω"), {}},
        // A character with no byte refuses the text even where it is cut off.
        {QStringLiteral("Kosten Ω"), {}},
    };
    const FieldDef f{"TEXT", FieldType::Character, 8, 0, 1};
    for (const Case& c : cases) {
        QByteArray rec(10, '#');
        QString error;
        const bool ok = encodeField(f, c.value, rec.data(), &error);
        // A null text is accepted and stored as eight blanks, so an empty expectation can stand
        // for refusal alone.
        EXPECT_EQ(ok, !c.stored.isEmpty()) << c.value.toString().toStdString();
        if (ok) {
            EXPECT_EQ(rec.mid(1, 8), c.stored) << c.value.toString().toStdString();
            EXPECT_EQ(rec.at(0), '#');
            EXPECT_EQ(rec.at(9), '#'); // nothing written past the field
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("kann das Zeichen nicht speichern"))) << error.toStdString();
        }
    }
}

// The eight stored bytes of a date field: a day of the calendar, or an
// invalid date for blanks, other characters and days that do not exist.
TEST(EncodeField, StoredDatesReadAsTheDayTheyName)
{
    const FieldDef f{"DATUM", FieldType::Date, 8, 0, 1};
    const struct {
        const char* stored;
        QDate day;
    } cases[] = {
        {"20240229", QDate(2024, 2, 29)}, {"19991231", QDate(1999, 12, 31)}, {"00010101", QDate(1, 1, 1)},
        {"20230229", QDate()},            {"20241301", QDate()},             {"00000101", QDate()},
        {"        ", QDate()},            {"2024 1 5", QDate()},             {"2024-1-5", QDate()},
    };
    for (const auto& c : cases) {
        // Read as FIELDGET reads it, from a record of one field.
        const QByteArray record = QByteArray(" ") + c.stored;
        EXPECT_EQ(decodeField(f, record.constData()).toDate(), c.day) << c.stored;
        // Takes the eight bytes themselves, without the leading record byte that decodeField skips
        // through the field's offset.
        EXPECT_EQ(storedFieldDate(c.stored), c.day) << c.stored;
    }
    // What is written reads back as the same day.
    QByteArray written(9, ' ');
    ASSERT_TRUE(encodeField(f, QDate(2031, 7, 4), written.data(), nullptr));
    EXPECT_EQ(decodeField(f, written.constData()).toDate(), QDate(2031, 7, 4));
}
