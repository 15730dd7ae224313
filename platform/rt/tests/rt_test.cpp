/*
 * Checks the rt helpers against fixed tables of input and wanted text, and against slower
 * reference routines fed with random values. Number, money and date helpers share the process-wide
 * settings, so tests that depend on or change the separators call resetSettings. Number parsing
 * and rounding are compared bit by bit or as exact integers where the quick path must match the
 * text path, and once more under a foreign C locale. The clock tests put a fake clock in place of
 * the global one or drive it directly, so nothing waits in real time.
 */
#include "platform/rt/cp1252.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/rt/storeddate.h"
#include "platform/rt/storednumber.h"
#include "platform/rt/strings.h"
#include "platform/rt/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <locale.h>
#include <string>
#include <vector>
#include <memory>

using namespace rt;

// The result fills the width w, right-justified. A number that doesn't fit becomes asterisks over
// the whole width: 12345678901.00 takes 14 characters, so a field of 12 shows twelve of them.
// Halves go away from zero on the decimal reading, which is why 2.675 gives 2.68 although the
// double lies just below it.
TEST(RtNumbers, StrPadsRoundsAndOverflows)
{
    struct Case { double x; int w; int d; const char* want; };
    const Case cases[] = {
        {-12.5, 12, 2, "      -12.50"},
        {5, 2, 0, " 5"},
        {2.675, 6, 2, "  2.68"},
        {-2.675, 6, 2, " -2.68"},
        {0.5, 3, 0, "  1"},
        {-0.5, 3, 0, " -1"},
        {1234.5, 12, 2, "     1234.50"},
        {0.934579439, 16, 7, "       0.9345794"},
        {12345678901.0, 12, 2, "************"},
        {0.0, 5, 1, "  0.0"},
        {1.005, 5, 2, " 1.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(c.x, c.w, c.d), QString::fromLatin1(c.want)) << c.x;
}

// EXPECT_DOUBLE_EQ lets a few units in the last place pass, so these cases fix the direction of
// rounding. QuickRoundingAgreesWithTheDecimalText checks the exact double.
TEST(RtNumbers, RoundHalfAwayFromZeroOnTheDecimalValue)
{
    EXPECT_DOUBLE_EQ(Round(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(Round(-2.675, 2), -2.68);
    EXPECT_DOUBLE_EQ(Round(1.15 * 1.5, 2), 1.73); // 1.7249999... stands for 1.725
    EXPECT_DOUBLE_EQ(Round(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(Round(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(Round(1234.4999, 2), 1234.5);
    EXPECT_DOUBLE_EQ(Round(0.0, 2), 0.0);
}

// Reading stops at the first character that cannot belong to the number, and text without leading
// digits counts as 0. In "1,2,3" the first comma is the decimal sign and the second ends the
// number, giving 1.2. In "1.5x,2" the x cuts the point off from the comma, so the point is a
// decimal sign and not a thousands separator.
TEST(RtNumbers, ValReadsLeadingNumber)
{
    struct Case { const char* in; double want; };
    const Case cases[] = {{"12,5", 12.5}, {"  -3.25abc", -3.25}, {"abc", 0}, {"", 0},
                          {"30", 30}, {"1,2,3", 1.2}, {"+7", 7}, {"-", 0},
                          // the program's decimal comma with thousands points
                          {"1.234,5", 1234.5}, {"-1.234.567,89", -1234567.89}, {"1.5", 1.5}, {"1.5x,2", 1.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.in)), c.want) << c.in;
}

// In the picture the comma groups and the point marks decimals, whatever separators the output
// uses. The text is as long as the picture: "9,999,999.99" has seven integer places, so the eight
// digits of 12345678 give twelve asterisks.
TEST(RtNumbers, PictureUsesGermanSeparators)
{
    struct Case { double x; const char* pic; const char* want; };
    const Case cases[] = {
        {1234.5, "999,999,999.99", "      1.234,50"},
        {-1234.5, "999,999,999.99", "     -1.234,50"},
        {-145.0, "999,999,999.99", "       -145,00"},
        {-145123.0, "999,999,999", "   -145.123"},
        {-0.05, "999,999,999.99", "         -0,05"},
        {0.5, "999.99", "  0,50"},
        {1234567.891, "9,999,999.99", "1.234.567,89"},
        {12345678.0, "9,999,999.99", "************"},
        {42, "999", " 42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transform(c.x, QString::fromLatin1(c.pic)), QString::fromLatin1(c.want)) << c.x;
    // A value that rounds to zero loses its minus sign, so -0.001 shows as 0,00 and not -0,00.
    EXPECT_EQ(formatNumber(-0.001, 2, true), QStringLiteral("0,00"));
    EXPECT_EQ(formatNumber(1234567.5, 2, true), QStringLiteral("1.234.567,50"));
}

// An amount shown or printed through a picture: Transform's text without
// its leading blanks where it fits, else the number whole.
TEST(RtNumbers, PictureTextIsWholeBeyondThePicture)
{
    // What counts is the rounded text, not the raw value: 999999999.995 becomes 1000000000.00, one
    // digit more than the nine places, and is written whole. A sign needs room too, so
    // -150.000.000 with 12 characters exceeds the 11 of "999,999,999". A picture without a comma
    // leaves the whole number ungrouped, and infinity, having no digits to show, keeps its
    // asterisks.
    struct Case { double x; const char* pic; const char* want; };
    const Case cases[] = {
        {1234.5, "999,999,999.99", "1.234,50"},
        {-0.004, "999,999,999.99", "0,00"},
        {999999999.99, "999,999,999.99", "999.999.999,99"},
        {-99999999.99, "999,999,999.99", "-99.999.999,99"},
        {1100000000.0, "999,999,999.99", "1.100.000.000,00"},
        {999999999.995, "999,999,999.99", "1.000.000.000,00"},
        {-150000000.0, "999,999,999", "-150.000.000"},
        {-999999999.4, "999,999,999", "-999.999.999"},
        {150000000.0, "99,999,999.99", "150.000.000,00"},
        {-12345678.9, "99,999,999.99", "-12.345.678,90"},
        {1234567.891, "999.99", "1234567,89"},
        {1e20, "999,999,999.99", "100.000.000.000.000.000.000,00"},
        {std::numeric_limits<double>::infinity(), "99", "**"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictureText(c.x, QString::fromLatin1(c.pic)), QString::fromLatin1(c.want)) << c.x;
}

// The direct grouped text is the picture's text (pictureText), for amounts
// and for doubles, with both separator settings.
TEST(RtNumbers, GroupedTextIsThePictureText)
{
    const std::int64_t cents[] = {0, 1, -1, 4, -4, 5, -5, 49, -49, 50, -50, 99, -99, 100, -100, 149, 150, -150,
                                  123456, -123456, 99999949, -99999950, 99999999949, 99999999950, 99999999999,
                                  -9999999949, -9999999950, -99999999999, 100000000000, -100000000000};
    const double doubles[] = {0.0, -0.0, 0.004, -0.004, 0.005, -0.005, 0.49, -0.5, 2.675, -2.675, 1234.5678,
                              -1234.5678, 999999999.4, 999999999.5, -99999999.4, -99999999.5, 1e20, -1e20};
    // The two numbers restate the picture for the direct functions: "9,999.99" has four places
    // before the point and two decimals. They must be kept in step with the picture text.
    const struct {
        const char* picture;
        int decimals;
        int places;
    } pictures[] = {{"999,999,999.99", 2, 9}, {"999,999,999", 0, 9}, {"999,999,999.9", 1, 9}, {"9,999.99", 2, 4}};
    for (bool german : {true, false}) {
        // Starting from the defaults in both rounds keeps changes made by an earlier test or round
        // out of this one. The defaults are the German separators.
        resetSettings();
        if (!german) {
            settings().decimalSep = QLatin1Char('.');
            settings().thousandSep = QLatin1Char(',');
        }
        for (const auto& p : pictures) {
            const QString picture = QString::fromLatin1(p.picture);
            for (std::int64_t c : cents) {
                const Money m = Money::fromCents(c);
                EXPECT_EQ(m.toGroupedText(p.decimals, p.places), pictureText(m.toDouble(), picture))
                    << c << " " << p.picture;
            }
            for (double x : doubles)
                EXPECT_EQ(groupedText(x, p.decimals, p.places), pictureText(x, picture)) << x << " " << p.picture;
        }
    }
    // The settings outlive this test, so the English separators must be undone before the German
    // texts below and the tests that follow.
    resetSettings();
    EXPECT_EQ(Money::fromCents(-1).toGroupedText(2), QStringLiteral("-0,01"));
    // The sign depends on the rounded amount: -49 cents round to 0 and lose it, while -1 cent at
    // two decimals keeps it.
    EXPECT_EQ(Money::fromCents(-49).toGroupedText(0), QStringLiteral("0"));
    EXPECT_EQ(Money::fromCents(-123456789).toGroupedText(0), QStringLiteral("-1.234.568"));
    // Beyond the 15 digits a double holds, the amount's own cents.
    EXPECT_EQ(Money::fromCents(INT64_C(922337203685477580)).toGroupedText(2),
              QStringLiteral("9.223.372.036.854.775,80"));
    // The fraction .80 rounds away from zero, from 775 to 776, which shows that the integer cents
    // are rounded and not a double that could no longer hold them.
    EXPECT_EQ(Money::fromCents(INT64_C(-922337203685477580)).toGroupedText(0),
              QStringLiteral("-9.223.372.036.854.776"));
    // The integer -5 at three decimals means -0.005, so zeros must be filled in before the digit
    // and the sign kept although the integer part is 0.
    EXPECT_EQ(decimalText(-5, 3, QLatin1Char(','), QChar()), QStringLiteral("-0,005"));
}

// Positions count from 1 and 0 means not found: in "a.DBF.DBF" the first match starts at 3 and the
// last at 7. Trim cuts trailing blanks and leaves leading ones, PadR also shortens a text that is
// too long, and Upper keeps ß as one character so that the length does not change.
TEST(RtStrings, TextFunctions)
{
    EXPECT_EQ(Trim(QStringLiteral("  ab  ")), QStringLiteral("  ab"));
    EXPECT_EQ(AllTrim(QStringLiteral("  ab  ")), QStringLiteral("ab"));
    EXPECT_EQ(LTrim(QStringLiteral("  ab ")), QStringLiteral("ab "));
    EXPECT_EQ(PadR(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    EXPECT_EQ(PadR(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(PadL(QStringLiteral("7"), 3, QLatin1Char('0')), QStringLiteral("007"));
    EXPECT_EQ(Upper(QStringLiteral("Geldbörse straße")), QStringLiteral("GELDBÖRSE STRAßE"));
    EXPECT_EQ(Lower(QStringLiteral("ÄÖÜ")), QStringLiteral("äöü"));
    EXPECT_EQ(SubStr(QStringLiteral("M0EADB"), 3), QStringLiteral("EADB"));
    EXPECT_EQ(SubStr(QStringLiteral("M0EADB"), 2, 2), QStringLiteral("0E"));
    EXPECT_EQ(SubStr(QStringLiteral("ab"), 5, 2), QString());
    EXPECT_EQ(Left(QStringLiteral("101"), 1), QStringLiteral("1"));
    EXPECT_EQ(Right(QStringLiteral("101"), 2), QStringLiteral("01"));
    EXPECT_EQ(At(QStringLiteral("DBF"), QStringLiteral("a.DBF.DBF")), 3);
    EXPECT_EQ(RAt(QStringLiteral("DBF"), QStringLiteral("a.DBF.DBF")), 7);
    EXPECT_EQ(At(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(StrTran(QStringLiteral("a.b.c"), QStringLiteral("."), QString()), QStringLiteral("abc"));
    EXPECT_TRUE(Empty(QStringLiteral("  \t\r\n")));
    EXPECT_FALSE(Empty(QStringLiteral(" x")));
}

// An invalid date and its blank text stand for each other: DTOS gives eight blanks, DTOC the dots
// without digits, and both STOD and CTOD return an invalid date for such text. Two-digit years
// split at 50, so 49 is 2049 and 50 is 1950.
TEST(RtDates, ConversionsAndEpoch)
{
    resetSettings();
    EXPECT_EQ(DTOS(QDate(2024, 3, 1)), QStringLiteral("20240301"));
    EXPECT_EQ(DTOS(QDate()), QString(8, QLatin1Char(' ')));
    EXPECT_EQ(STOD(QStringLiteral("20240229")), QDate(2024, 2, 29));
    EXPECT_FALSE(STOD(QStringLiteral("20230229")).isValid());
    EXPECT_FALSE(STOD(QStringLiteral("        ")).isValid());
    // Stored bytes read as their text does.
    for (const char* stored : {"20240229", "20230229", "        ", "2024 301", "0000010 ", "abcdefgh", "19991231", " 2024030"})
        EXPECT_EQ(storedDate(QByteArrayView(stored)), STOD(QString::fromLatin1(stored))) << stored;
    EXPECT_EQ(DTOC(QDate(2049, 3, 1)), QStringLiteral("01.03.2049"));
    EXPECT_EQ(DTOC(QDate()), QStringLiteral("  .  .    "));
    // Written digit by digit as the pattern writes it, years of fewer and
    // more than four digits and before the common era among them.
    for (const QDate d : {QDate(1, 1, 1), QDate(9, 9, 9), QDate(99, 10, 31), QDate(999, 12, 1), QDate(1000, 2, 28),
                          QDate(2024, 2, 29), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(123456, 7, 8),
                          QDate(-1, 3, 4), QDate(-2024, 11, 30)})
        EXPECT_EQ(DTOC(d), QStringLiteral("%1.%2.%3")
                               .arg(d.day(), 2, 10, QLatin1Char('0'))
                               .arg(d.month(), 2, 10, QLatin1Char('0'))
                               .arg(d.year(), 4, 10, QLatin1Char('0')));
    // Steps of 13 days visit some 5,600 dates from 1899 to 2100 with changing days and months,
    // compared with printf formatting as an independent reference. ASSERT stops at the first
    // mismatch instead of reporting thousands.
    for (QDate d(1899, 12, 25); d.year() < 2101; d = d.addDays(13))
        ASSERT_EQ(DTOC(d), QString::asprintf("%02d.%02d.%04d", d.day(), d.month(), d.year()));
    struct Case { const char* in; QDate want; };
    // Exactly three groups of digits are wanted. Blanks around a group and leading zeros in the
    // year are accepted, while signs, letters, a missing or a fourth group, days the month does
    // not have and a year too large for the date are refused.
    const Case cases[] = {
        {"01.03.49", QDate(2049, 3, 1)}, {"01.03.50", QDate(1950, 3, 1)},
        {"01.03.00", QDate(2000, 3, 1)}, {"31.12.99", QDate(1999, 12, 31)},
        {"1.3.2024", QDate(2024, 3, 1)}, {"29.02.2023", QDate()}, {"  .  .    ", QDate()},
        {"", QDate()}, {"12.2024", QDate()}, {" 01 . 03 . 2024 ", QDate(2024, 3, 1)},
        {"1.2.3.2024", QDate()}, {"01.03.", QDate()}, {"01.03. ", QDate()},
        {"01.03.0000002024", QDate(2024, 3, 1)}, {"01.03.99999999999", QDate()}, {"+1.-3.2024", QDate()},
        {"31.04.2024", QDate()}, {"01.0a.2024", QDate()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTOD(QString::fromLatin1(c.in)), c.want) << c.in;
        // The month alone, read without building the date, agrees.
        EXPECT_EQ(monthOfText(QString::fromLatin1(c.in)), c.want.isValid() ? c.want.month() : 0) << c.in;
    }
}

// Weekdays count from Sunday as 1 to Saturday as 7, which leaves 0 free for an invalid date. EoM
// of an invalid date stays invalid and its Year is 0.
TEST(RtDates, WeekdaysAndMonthEnds)
{
    EXPECT_EQ(DOW(QDate(2024, 6, 16)), 1); // Sunday
    EXPECT_EQ(DOW(QDate(2024, 6, 15)), 7); // Saturday
    EXPECT_EQ(DOW(QDate()), 0);
    EXPECT_EQ(EoM(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(EoM(QDate(2023, 2, 10)), QDate(2023, 2, 28));
    EXPECT_EQ(BoM(QDate(2023, 2, 10)), QDate(2023, 2, 1));
    EXPECT_FALSE(EoM(QDate()).isValid());
    EXPECT_EQ(CMonth(QDate(2024, 3, 1)), QStringLiteral("März"));
    EXPECT_EQ(Year(QDate()), 0);
}

TEST(RtMoney, ParseFormatAndArithmetic)
{
    struct Case { const char* in; long long cents; };
    // A point followed by a group of three digits separates thousands, so "1.234" is 1234 whole
    // units, while in "1234.50" it is the decimal sign.
    const Case good[] = {{"1.234,50", 123450}, {"-0,01", -1}, {"12,5", 1250}, {"12", 1200},
                         {"1234.50", 123450}, {"1.234", 123400}, {" 0,00 ", 0}, {",5", 50},
                         {"1.234.567,89", 123456789}};
    for (const auto& c : good) {
        auto m = Money::parse(QString::fromLatin1(c.in));
        // Parsing returns an optional; ASSERT leaves the test here because the next line
        // dereferences it.
        ASSERT_TRUE(m.has_value()) << c.in;
        EXPECT_EQ(m->cents(), c.cents) << c.in;
    }
    // A thousands group cannot lead with 0: "0.125" is no 125.
    for (const char* bad : {"", "abc", "1,234", "12,345", "1.23,4", "1,2,3", "--1", "12a", "0.125", "00.250",
                            "0.123,45", "-0.500"})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad)).has_value()) << bad;

    EXPECT_EQ(Money::fromCents(123450).toString(), QStringLiteral("1234,50"));
    EXPECT_EQ(Money::fromCents(123450).toStringGrouped(), QStringLiteral("1.234,50"));
    EXPECT_EQ(Money::fromCents(-1).toString(), QStringLiteral("-0,01"));
    EXPECT_EQ(Money::fromCents(-123456789).toStringGrouped(), QStringLiteral("-1.234.567,89"));
    EXPECT_EQ(Money::fromCents(5).toPlainString(), QStringLiteral("0.05"));

    // Amounts add up as whole cents. Ten doubles of 0.10 would sum to slightly less than 1, but
    // ten amounts of 10 cents make exactly 100.
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromDouble(0.10);
    EXPECT_EQ(sum, Money::fromCents(100));
    EXPECT_EQ(Money::fromDouble(2.675).cents(), 268);
    EXPECT_EQ(Money::fromDouble(-2.675).cents(), -268);
    // 100,00 CHF at 0,9345794 is 93,46 EUR; 200 at that factor 186,92
    EXPECT_EQ(Money::fromCents(10000).multiplied(0.9345794).cents(), 9346);
    EXPECT_EQ(Money::fromCents(20000).multiplied(0.9345794).cents(), 18692);
    // 101 cents times 0.5 is 50.5 cents; the half goes away from zero, to 51 and, for the negative
    // amount, to -51.
    EXPECT_EQ(Money::fromCents(101).multiplied(0.5).cents(), 51);
    EXPECT_EQ(Money::fromCents(-101).multiplied(0.5).cents(), -51);
}

namespace {

// Val as the text way reads it: the characters of the number gathered and
// handed to strtod. The quick way must give the same bits.
double valByText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    QString s;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        s += text[i++];
    bool point = false, digit = false;
    // Tells whether a point separates thousands: it does if nothing but digits and further points
    // lies between it and a comma. In "1.234,5" the scan passes 234 and meets the comma, so the
    // point is dropped; in "1.5x,2" the x ends the scan and the point stays decimal.
    auto commaFollows = [&](qsizetype from) {
        for (qsizetype j = from; j < n; ++j) {
            if (text[j] == QLatin1Char(','))
                return true;
            // QChar::isDigit also accepts digits of other scripts, which strtod cannot read, hence
            // the ASCII limit here and in the loop below.
            if (text[j] != QLatin1Char('.') && !(text[j].isDigit() && text[j].unicode() < 128))
                return false;
        }
        return false;
    };
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            s += c;
            digit = true;
        } else if (c == QLatin1Char('.') && !point && commaFollows(i + 1)) {
            continue;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            s += QLatin1Char('.');
            point = true;
        } else {
            break;
        }
    }
    // The explicit C locale keeps the reference independent of the process locale. It is made once
    // and kept for the life of the process.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // Without a digit the result is plain 0.0, so a lone "-" does not count as negative zero,
    // while "-0" does.
    return digit ? ::strtod_l(s.toLatin1().constData(), nullptr, c) : 0.0;
}

// Compares the reference with Val on the decoded text and with storedVal on the raw bytes. memcmp
// is used because == would take -0.0 and 0.0 as equal. A failing ASSERT returns from this function
// alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void expectSameBits(const QByteArray& stored)
{
    const double want = valByText(fromCp1252(stored));
    const double val = Val(fromCp1252(stored));
    const double bytes = storedVal(stored);
    ASSERT_EQ(std::memcmp(&val, &want, sizeof want), 0) << stored.constData() << " " << val << " " << want;
    ASSERT_EQ(std::memcmp(&bytes, &want, sizeof want), 0) << stored.constData() << " " << bytes << " " << want;
}

} // namespace

// Quantities and odometer readings are read from texts of every shape:
// both ways of Val must give the bits the text way gives.
TEST(RtNumbers, ValGivesTheBitsOfTheTextWay)
{
    // Among the shapes are numbers at the limits of a double, such as 9007199254740993, which is
    // 2^53 + 1 and has no exact double. Literals like "\x80" "5" are split because a hex escape
    // would otherwise swallow the digit after it.
    const char* const cases[] = {
        "", " ", "          ", "\t 12", "-", "+", "-0", "+0", "-0,0", "0", "00000000001", "-.5", ",5", ".",
        "12,5", "  -3.25abc", "1,2,3", "1.234,5", "-1.234.567,89", "1.5x,2", "45,67 Ltr", "123456 km",
        "  123456", "123456  ", "**********", "*", "1*", "-*5", "0.1", "0.2", "0.3", "2.675", "1.005",
        "9007199254740993", "900719925474099.3", "999999999999999", "9999999999999999", "0.000000000000000000001",
        "0.0000000000000000000001", "0.00000000000000000000001", "1.00000000000000000000000", "123456789012345",
        "1234567890123456", "12345678901234567890", "3.141592653589793238", "1e5", "1E-3", "0x1A", " + 5",
        "1..2", "1.,2", "1,.2", "1.2.3,4", "--1", "+-1", "12\xb5", "\x80" "5", "7\xa0", "12\x85" "5", "1\x00" "2",
        "4503599627370497", "0,30000000000000004", "-999999999,99", "99999999,995", "1.000.000", "1.000.000,",
    };
    for (const char* c : cases)
        ASSERT_NO_FATAL_FAILURE(expectSameBits(QByteArray(c)));
    // A C string ends at its first NUL, so this case gives its length: the three bytes are '1',
    // NUL and '2', as an octal escape takes at most three digits.
    ASSERT_NO_FATAL_FAILURE(expectSameBits(QByteArray("1\0002", 3)));
    // The fixed seed repeats the same texts on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937_64 random(11);
    const char alphabet[] = "0123456789000000000.,.,+- \t*x\xe4";
    // The upper bound of pick is sizeof - 2 because sizeof counts the terminating NUL, which must
    // not be picked.
    std::uniform_int_distribution<int> length(0, 24), pick(0, int(sizeof alphabet) - 2), digits(1, 19),
        decimals(0, 25);
    std::uniform_int_distribution<std::uint64_t> number;
    for (int i = 0; i < 100'000; ++i) {
        QByteArray text;
        // Odd rounds build arbitrary strings to exercise the stopping rules, even rounds build
        // well-formed numbers to exercise precision.
        if (i % 2) {
            const int n = length(random);
            for (int k = 0; k < n; ++k)
                text += alphabet[pick(random)];
        } else {
            // Numbers as the fields hold them: blanks, a sign, digits, decimals.
            text = QByteArray(length(random) % 4, ' ');
            if (i % 3 == 0)
                text += '-';
            text += QByteArray::number(number(random)).left(digits(random));
            // With 0 decimals no separator is written. Otherwise the random number is padded on
            // the left to d digits, so 25 decimals begin with at least five zeros and reach very
            // small fractions.
            const int d = decimals(random);
            if (d > 0)
                text += (i % 5 ? ',' : '.') + QByteArray::number(number(random)).rightJustified(d, '0').left(d);
            text += QByteArray(length(random) % 3, ' ');
        }
        ASSERT_NO_FATAL_FAILURE(expectSameBits(text));
    }
}

// Qt sets the process's locale to the user's; under a German one the C
// library reads "12.5" as 12. Numbers must read and round as under C.
TEST(RtNumbers, NumbersReadAlikeUnderADecimalCommaLocale)
{
    const QStringList texts{"12.5", "-1.234,56", "0,1", "1234567890123456.5", "99999999999999.99",
                            "3.141592653589793238", "0.00000000000000000000001"};
    const double rounded[] = {123456789012.345678, 9007199254740.9921, -45035996.273704995};
    // The wanted values are computed before the locale is switched and serve as the reference for
    // the second pass.
    std::vector<double> want;
    for (const QString& t : texts)
        want.push_back(Val(t));
    for (const double x : rounded)
        want.push_back(Round(x, 5));

    // A locale of its own, with the decimal comma, made where the test runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile def(dir.filePath("komma.def"));
    ASSERT_TRUE(def.open(QIODevice::WriteOnly));
    def.write("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    def.close();
    QProcess localedef;
    // The definition holds LC_NUMERIC alone, so -c is needed to make localedef write its output in
    // spite of warnings. Success is judged by the file it leaves, not by its exit code.
    localedef.start("localedef", {"-c", "-i", def.fileName(), "-f", "UTF-8", dir.filePath("komma.UTF-8")});
    localedef.waitForFinished(30000);
    if (!QFile::exists(dir.filePath("komma.UTF-8/LC_NUMERIC")))
        GTEST_SKIP() << "localedef or the charmaps (package locales) missing: "
                     << localedef.readAllStandardError().constData();
    const QByteArray oldPath = qgetenv("LOCPATH");
    // glibc searches the folders in LOCPATH for locales, so this must be set before setlocale asks
    // for the new one.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "komma.UTF-8"), nullptr);
    // A control: if the C library still read 12.5 here, the locale would not be in force and the
    // comparison would prove nothing.
    const double libc = std::strtod("12.5", nullptr);
    std::vector<double> got;
    for (const QString& t : texts)
        got.push_back(Val(t));
    for (const double x : rounded)
        got.push_back(Round(x, 5));
    // Locale and path are put back before the results are compared, so a failing ASSERT below
    // cannot leave the comma locale to later tests.
    std::setlocale(LC_NUMERIC, oldNumeric.c_str());
    if (oldPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldPath);

    EXPECT_EQ(libc, 12.0); // the locale is in force
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0) << i << ": " << got[i] << " " << want[i];
}

// The quick rounding must give what the decimal text gives: amounts near
// halves (x.xx5 in binary just below or above), cents, rates, big values.
TEST(RtNumbers, QuickRoundingAgreesWithTheDecimalText)
{
    std::mt19937_64 random(7);
    // Up to 100 million units either way, counted in cents.
    std::uniform_int_distribution<std::int64_t> cents(-100'000'000'00LL, 100'000'000'00LL);
    std::uniform_real_distribution<double> rate(-1000.0, 1000.0);
    for (int i = 0; i < 50'000; ++i) {
        const std::int64_t c = cents(random);
        // In order: whole cents, half cents, halves at the third decimal, a product that leaves
        // binary dust, an arbitrary rate, and values up to 10^13.
        const double values[] = {double(c) / 100, (double(c) + 0.5) / 100, double(c) / 1000 + 0.0005,
                                 double(c) / 100 * 1.19, rate(random), double(c) * 1e3};
        for (double x : values)
            for (int d : {0, 1, 2, 3, 4, 9}) {
                const auto scaled = roundScaledByText(x, d);
                // Both sides are optionals, so the quick way must also refuse exactly where the
                // text way does.
                ASSERT_EQ(roundScaled(x, d), scaled) << x << " " << d;
                // Round: the nearest double to the scaled integer over 10^d.
                char text[64];
                // The scaled integer is written with a decimal exponent so that strtod finds the
                // nearest double: 2.675 at two decimals gives 268E-2, hence 2.68. The 0 put in for
                // an empty result is not compared.
                std::snprintf(text, sizeof text, "%lldE-%d", static_cast<long long>(scaled.value_or(0)), d);
                if (scaled) {
                    ASSERT_EQ(Round(x, d), std::strtod(text, nullptr)) << x << " " << d;
                }
            }
    }
    for (double x : {2.675, -2.675, 1.005, 0.125, 1.15 * 1.5, 0.5, -0.5, 999999999.995, 1e-12})
        for (int d : {0, 1, 2, 3})
            EXPECT_EQ(roundScaled(x, d), roundScaledByText(x, d)) << x << " " << d;
}

// The literal is split after \xFC because the following c is a hex digit and would become part of
// the escape. A character without a place in the code page gives an empty optional and no
// substitute.
TEST(RtCp1252, RoundTripAndRefusal)
{
    auto b = toCp1252(QStringLiteral("Stück €"));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(*b, QByteArray("St\xFC" "ck \x80"));
    EXPECT_EQ(fromCp1252(*b), QStringLiteral("Stück €"));
    EXPECT_FALSE(toCp1252(QStringLiteral("Ω")).has_value());
    // Each of the 256 byte values must survive decoding and encoding, also those to which code
    // page 1252 assigns no character; otherwise rewriting stored text could change it.
    for (int i = 0; i < 256; ++i) {
        QByteArray one(1, char(i));
        EXPECT_EQ(toCp1252(fromCp1252(one)).value(), one) << i;
    }
}

TEST(RtClock, FakeClockAdvancesOnSleep)
{
    // One second before midnight at the end of a month, so a sleep of 1000 ms must carry into the
    // next day and month.
    FakeClock fake(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    Clock::setInstance(&fake);
    EXPECT_EQ(Today(), QDate(2024, 1, 31));
    Clock::instance().sleep(1000);
    EXPECT_EQ(Today(), QDate(2024, 2, 1));
    EXPECT_EQ(fake.sleptMs(), 1000);
    // The global clock points at a local object and must let go of it before the test returns.
    Clock::setInstance(nullptr);
    EXPECT_NE(&Clock::instance(), &fake);
}

TEST(RtClock, FakeClockFiresTimersWhenAdvancedPastThem)
{
    FakeClock fake;
    QObject context;
    auto gone = std::make_unique<QObject>();
    QStringList fired;
    fake.singleShot(700, &context, [&] { fired << QStringLiteral("700@%1").arg(fake.ticks()); });
    // The inner timer is started at 300 and due at 400, inside the same advance(699). It fires at
    // 400 if the clock moves from one due time to the next and looks for new timers after each
    // callback.
    fake.singleShot(300, &context, [&] {
        fired << QStringLiteral("300@%1").arg(fake.ticks());
        fake.singleShot(100, &context, [&] { fired << QStringLiteral("inner@%1").arg(fake.ticks()); });
    });
    fake.singleShot(200, gone.get(), [&] { fired << QStringLiteral("gone"); });
    // Destroying the context cancels its timer, so "gone" must not appear although 200 ms pass.
    gone.reset();

    fake.advance(699);
    EXPECT_EQ(fired, QStringList({"300@300", "inner@400"}));
    EXPECT_EQ(fake.pendingTimers(), 1);
    // A timer is due once the time reaches it: the last millisecond brings the clock to exactly
    // 700.
    fake.advance(1);
    EXPECT_EQ(fired, QStringList({"300@300", "inner@400", "700@700"}));
    EXPECT_EQ(fake.ticks(), 700);
    EXPECT_EQ(fake.pendingTimers(), 0);
}
