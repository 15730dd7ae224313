/*
 * Checks the calculator behind the amount fields, from typed expression to field text. Tables of
 * inputs go through BERECHNESUMME and amountFieldText, which must agree on whether there is a
 * number; the fixture's recorded dialogs show whether the user was told. Results fall into three
 * kinds: a number, an invalid input with one error box, and an empty input handed back silently.
 * The last test repeats this on a real line edit.
 */
#include "core/berechnesumme.h"

#include "platform/testing/testenv.h"

#include <QLineEdit>

namespace {

const QString kErrorText = QStringLiteral("Falsche Eingabe!\r\nKorrektes Beispiel: 3+2*4 + (18-3)/3");

class AmountExpressionTest : public VelkaroTest {};

struct Good {
    const char* input;
    const char* shown;
};

TEST_F(AmountExpressionTest, ValidInputsAreComputedAndRoundedOnce)
{
    // Dot and comma are both decimal marks, so "1.000" is one. Rounding comes once, at the end:
    // 100/3*3 gives 100,00, where rounding 33,33 first would give 99,99. Halves go away from zero,
    // and a result rounded to zero loses its minus. The two largest results both fill twelve
    // characters, the minus taking one digit's place. Operands may be far longer as long as the
    // result fits.
    const Good cases[] = {
        {"3+2*4 + (18-3)/3", "16,00"},
        {"1,5*2", "3,00"},
        {"1.5*2", "3,00"},
        {"10/4", "2,50"},
        {"-5", "-5,00"},
        {"-(2+3)*2", "-10,00"},
        {"1.000", "1,00"},
        {"12,345", "12,35"},
        {"2*-3", "-6,00"},
        {"2--3", "5,00"},
        {"+4", "4,00"},
        {",5", "0,50"},
        {"5,", "5,00"},
        {"  7 ", "7,00"},
        // exact decimal arithmetic: binary doubles would give 1,72 / 0,72 / 1,00 / 2,67
        {"1,15*1,5", "1,73"},
        {"1,45*0,5", "0,73"},
        {"1,005", "1,01"},
        {"2,675", "2,68"},
        {"-2,675", "-2,68"},
        {"1/3", "0,33"},
        {"2/3", "0,67"},
        {"0,1+0,2-0,3", "0,00"},
        {"-0,001", "0,00"},
        {"100/3*3", "100,00"},
        {"999999999,99", "999999999,99"},
        {"-99999999,99", "-99999999,99"},
        {"123456789012345678901234567890/123456789012345678901234567890", "1,00"},
        {"1000000000000000000000000000000000000000/3000000000000000000000000000000000000000", "0,33"},
        {"((((((1+1))))))", "2,00"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.input);
        // Boxes add up over the loop; clearing ties the check below to this input.
        dialogs.clear();
        AmountResult r = BERECHNESUMME(QString::fromUtf8(c.input));
        ASSERT_TRUE(r.isNumber());
        EXPECT_EQ(r.fieldText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(amountFieldText(QString::fromUtf8(c.input)), QString::fromUtf8(c.shown));
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

TEST_F(AmountExpressionTest, EvaluatorReturnsTheUnroundedValue)
{
    AmountResult r = evaluateAmount(QStringLiteral("12,345"));
    ASSERT_TRUE(r.isNumber());
    EXPECT_DOUBLE_EQ(r.value, 12.345);
    // The value keeps its third decimal; money() does the rounding, 12,345 to 1235 cents.
    EXPECT_EQ(r.money(), Money::fromCents(1235));
    EXPECT_DOUBLE_EQ(evaluateAmount(QStringLiteral("10/4")).value, 2.5);
}

TEST_F(AmountExpressionTest, ErrorsShowTheBoxAndGiveNoValue)
{
    const QString deep = QString(10000, QLatin1Char('('));
    // Well formed, as is the long sum with its result of 2001, so these two are refused for their
    // size alone.
    const QString deepBalanced = QString(200, QLatin1Char('(')) + QStringLiteral("1") + QString(200, QLatin1Char(')'));
    const QString longSum = QStringLiteral("1+").repeated(2000) + QStringLiteral("1");
    // A sign may follow an operator, as in "2--3" above, but not another sign, hence "--5" fails.
    // The limit applies after rounding: 999999999,995 would become 1000000000,00, one character
    // too long.
    const QStringList inputs = {
        QStringLiteral("2*(3"), QStringLiteral("(1+2))"), QStringLiteral("3*"), QStringLiteral("12a"),
        QStringLiteral("1/0"), QStringLiteral("1/(2-2)"), deep, deepBalanced, longSum,
        QStringLiteral("1.234,56"), QStringLiteral("1,2,3"), QStringLiteral("()"), QStringLiteral("1 2"),
        QStringLiteral("2**3"), QStringLiteral("--5"), QStringLiteral("."), QStringLiteral("+"),
        QStringLiteral("٣"), // a digit, but not one of ours
        QStringLiteral("1000000000"), QStringLiteral("-100000000"), QStringLiteral("999999999,995"),
        QStringLiteral("1") + QString(60, QLatin1Char('0')) + QStringLiteral("*1") + QString(60, QLatin1Char('0')),
    };
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.left(40).toStdString());
        dialogs.clear();
        AmountResult r = BERECHNESUMME(input);
        EXPECT_EQ(r.kind, AmountResult::Kind::Invalid);
        EXPECT_FALSE(amountFieldText(input).has_value());
        // Counted after both calls, so amountFieldText must not open a box of its own.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Fehler"));
        EXPECT_EQ(dialogs.shown[0].text, kErrorText);
    }
}

TEST_F(AmountExpressionTest, EmptyInputIsHandedBackWithoutBox)
{
    for (const QString& input : {QString(), QStringLiteral("   ")}) {
        AmountResult r = BERECHNESUMME(input);
        EXPECT_EQ(r.kind, AmountResult::Kind::Empty);
        // The input comes back as it was, blanks included, not trimmed.
        EXPECT_EQ(r.argument, input);
        EXPECT_FALSE(amountFieldText(input).has_value());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(AmountExpressionTest, FieldIsReplacedOnlyByANumber)
{
    QLineEdit edit;
    edit.setText(QStringLiteral(" 12,50+3,80 "));
    EXPECT_TRUE(BERECHNESUMME(&edit).isNumber());
    // 12,50 + 3,80; the blanks around the input are gone as well.
    EXPECT_EQ(edit.text(), QStringLiteral("16,30"));

    edit.setText(QStringLiteral("1.234,56"));
    EXPECT_FALSE(BERECHNESUMME(&edit).isNumber());
    // The rejected text stays in the field, where the user can correct it.
    EXPECT_EQ(edit.text(), QStringLiteral("1.234,56"));
    EXPECT_EQ(dialogs.shown.size(), 1);

    // Removes the box of the wrong input, or the last check would count it.
    dialogs.clear();
    edit.setText(QStringLiteral("  "));
    EXPECT_EQ(BERECHNESUMME(&edit).kind, AmountResult::Kind::Empty);
    EXPECT_EQ(edit.text(), QStringLiteral("  "));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

} // namespace
