/*
 * Checks how the calculator turns numbers into field, list and INI text and back, and which public
 * holidays it lists for a year. The decimal and thousands signs sit in the shared rt::settings(),
 * so a test that formats numbers first applies a locale, and its expected texts hold for that
 * locale alone. The INI tests run whole rounds: values are saved as text under a page's section,
 * then read back as text or compared with the raw lines of the file. The Easter rule is compared
 * with a second, independent algorithm, and the holiday tests then build on dates that follow from
 * Easter.
 */
#include "calculator/anzeige.h"
#include "calculator/einstellungen.h"
#include "calculator/feiertage.h"

#include "framework/inifilespec.h"
#include "platform/rt/settings.h"
#include "platform/testing/testenv.h"
#include "qstringprint.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using calc::Seite;
using calc::Zahlung;

// Base fixture for the display and holiday tests. english() and german() replace the program-wide
// number signs, so a test may switch midway, and every formatting call after the switch uses the
// new signs.
class AnzeigeTest : public VelkaroTest {
protected:
    void english()
    {
        calc::applyNumberSettings(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void german()
    {
        calc::applyNumberSettings(QLocale(QLocale::German, QLocale::Germany));
    }
};

TEST_F(AnzeigeTest, NumberSettingsComeFromTheLocale)
{
    english();
    EXPECT_EQ(rt::settings().decimalSep, QLatin1Char('.'));
    EXPECT_EQ(rt::settings().thousandSep, QLatin1Char(','));
    german();
    EXPECT_EQ(rt::settings().decimalSep, QLatin1Char(','));
    EXPECT_EQ(rt::settings().thousandSep, QLatin1Char('.'));
    // A locale whose group separator is not a single character (a narrow
    // blank in French is one; the C locale has a comma) still gets two distinct signs.
    calc::applyNumberSettings(QLocale::c());
    // The C locale may offer a comma or no usable group sign, so the thousands sign is compared
    // with the decimal sign instead of with a fixed character.
    EXPECT_EQ(rt::settings().decimalSep, QLatin1Char('.'));
    EXPECT_NE(rt::settings().thousandSep, rt::settings().decimalSep);
}

TEST_F(AnzeigeTest, FieldsShowWholeValuesWithoutDecimalsAfterACalculation)
{
    german();
    // Field texts carry no thousands sign, since fokusText reads a point as a decimal sign. An
    // excess of 0.004 is under half a cent and the amount counts as whole.
    EXPECT_EQ(calc::anzeigeBetrag(125000.004), QStringLiteral("125000"));
    // The choice to drop decimals does not follow from the rounded text: 2499.999 rounds to 2500
    // but still shows ",00", because the value itself is almost a full unit above 2499.
    EXPECT_EQ(calc::anzeigeBetrag(2499.999), QStringLiteral("2500,00"));
    EXPECT_EQ(calc::anzeigeBetrag(1234.996), QStringLiteral("1235,00"));
    EXPECT_EQ(calc::anzeigeBetrag(50000), QStringLiteral("50000"));
    // A negative value that rounds to zero loses its minus sign as well as its decimals, so a
    // field does not show "-0". From -0.03 on, the sign stays.
    EXPECT_EQ(calc::anzeigeBetrag(-0.004), QStringLiteral("0"));
    EXPECT_EQ(calc::anzeigeBetrag(-0.03), QStringLiteral("-0,03"));
    EXPECT_EQ(calc::anzeigeBetrag(555.1), QStringLiteral("555,10"));
    EXPECT_EQ(calc::anzeigeZinssatz(4.25), QStringLiteral("4,250"));
    EXPECT_EQ(calc::anzeigeLaufzeit(7.5), QStringLiteral("7,500"));
    EXPECT_EQ(calc::anzeigeLaufzeit(12), QStringLiteral("12"));
    // Same rule as for amounts, with three decimals: 9.9999 is not whole, so it appears as 10,000,
    // unlike the plain 12 above.
    EXPECT_EQ(calc::anzeigeLaufzeit(9.9999), QStringLiteral("10,000"));
    EXPECT_EQ(calc::zahlText(-0.0008, 2), QStringLiteral("0,00"));
    english();
    EXPECT_EQ(calc::anzeigeBetrag(2499.999), QStringLiteral("2500.00"));
    EXPECT_EQ(calc::anzeigeZinssatz(4.25), QStringLiteral("4.250"));
}

TEST_F(AnzeigeTest, FieldsLeftByTheUserShowTheirFixedDecimals)
{
    german();
    // Unlike anzeigeBetrag, which gives "50000" for this value, the text for a field just left
    // keeps its two decimals even when the amount is whole.
    EXPECT_EQ(calc::fokusBetrag(50000), QStringLiteral("50000,00"));
    EXPECT_EQ(calc::fokusBetrag(1500.5), QStringLiteral("1500,50"));
    EXPECT_EQ(calc::fokusZinssatz(7), QStringLiteral("7,000"));
    EXPECT_EQ(calc::fokusLaufzeit(12.5), QStringLiteral("12,500"));
    // The term is the exception among the fields: a whole number of years stays without decimals
    // here too, while 12.5 gets three.
    EXPECT_EQ(calc::fokusLaufzeit(12), QStringLiteral("12"));
    english();
    EXPECT_EQ(calc::fokusBetrag(1800), QStringLiteral("1800.00"));
    EXPECT_EQ(calc::fokusZinssatz(7), QStringLiteral("7.000"));
}

TEST_F(AnzeigeTest, LeavingAFieldEvaluatesItsExpression)
{
    german();
    using calc::Feld;
    // The expression is worked out first and then formatted for the field: (20+5)*4 is 100, and an
    // amount field shows it as 100,00.
    EXPECT_EQ(calc::fokusText(Feld::Rate, QStringLiteral("(20+5)*4")), QStringLiteral("100,00"));
    // A point is accepted as the decimal sign under German settings as well; only the result takes
    // the sign of the locale.
    EXPECT_EQ(calc::fokusText(Feld::Rate, QStringLiteral("1500.5")), QStringLiteral("1500,50"));
    EXPECT_EQ(calc::fokusText(Feld::Kapital, QStringLiteral(" (100+50)*12 ")), QStringLiteral("1800,00"));
    EXPECT_EQ(calc::fokusText(Feld::Zinssatz, QStringLiteral("3,5")), QStringLiteral("3,500"));
    EXPECT_EQ(calc::fokusText(Feld::Laufzeit, QStringLiteral("7,25")), QStringLiteral("7,250"));
    EXPECT_EQ(calc::fokusText(Feld::Laufzeit, QStringLiteral("12")), QStringLiteral("12"));
    // The unrounded value is formatted: a third of a year keeps three decimals.
    EXPECT_EQ(calc::fokusText(Feld::Laufzeit, QStringLiteral("1/3")), QStringLiteral("0,333"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Empty or blank input yields no text and no message, so nullopt alone does not mean a faulty
    // entry. The dialog list is checked on both sides of these calls to pin that.
    EXPECT_EQ(calc::fokusText(Feld::Rate, QString()), std::nullopt);
    EXPECT_EQ(calc::fokusText(Feld::Rate, QStringLiteral("   ")), std::nullopt);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Commas become points whatever the settings, so this is no expression.
    EXPECT_EQ(calc::fokusText(Feld::Rate, QStringLiteral("1.234,5")), std::nullopt);
    // The list was empty just before, so this one entry belongs to the call above. ASSERT stops
    // the test here, as the next lines index the first entry.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Fehler"));
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Falsche Eingabe!")));
    english();
    EXPECT_EQ(calc::fokusText(Feld::Rate, QStringLiteral("(20+5)*4")), QStringLiteral("100.00"));
    EXPECT_EQ(calc::fokusText(Feld::Zinssatz, QStringLiteral("7")), QStringLiteral("7.000"));
}

TEST_F(AnzeigeTest, AmountPictureGroupsThousands)
{
    german();
    // Unlike the field texts, this form groups thousands and has two decimals for whole amounts
    // too, so fokusText would reject its "1.234,50" as input.
    EXPECT_EQ(calc::betragText(1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(calc::betragText(49708.333), QStringLiteral("49.708,33"));
    EXPECT_EQ(calc::betragText(-0.03), QStringLiteral("-0,03"));
    EXPECT_EQ(calc::betragText(-0.0008), QStringLiteral("0,00"));
    EXPECT_EQ(calc::betragText(0), QStringLiteral("0,00"));
    // Beyond the picture's eight places (the sign among them) whole.
    EXPECT_EQ(calc::betragText(99999999.99), QStringLiteral("99.999.999,99"));
    // Nine digits before the decimal sign must still come out in full, with one more group sign,
    // instead of being cut or replaced by filler.
    EXPECT_EQ(calc::betragText(150000000), QStringLiteral("150.000.000,00"));
    EXPECT_EQ(calc::betragText(-12345678.9), QStringLiteral("-12.345.678,90"));
    english();
    EXPECT_EQ(calc::betragText(150000000), QStringLiteral("150,000,000.00"));
    EXPECT_EQ(calc::betragText(1234.5), QStringLiteral("1,234.50"));
}

TEST_F(AnzeigeTest, TextsReadAsTheNumberAtTheirStart)
{
    german();
    // Reading takes a point and a comma alike as the decimal sign and stops at the first character
    // that is not part of the number, such as the blank before "%". Text without a number gives 0,
    // so a caller cannot tell it from a real zero.
    EXPECT_EQ(calc::zahlAusText(QString()), 0.0);
    EXPECT_EQ(calc::zahlAusText(QStringLiteral("5.00")), 5.0);
    EXPECT_EQ(calc::zahlAusText(QStringLiteral("7,32 %")), 7.32);
    EXPECT_EQ(calc::zahlAusText(QStringLiteral("-0,41")), -0.41);
    EXPECT_EQ(calc::zahlAusText(QStringLiteral("abc")), 0.0);
}

TEST_F(AnzeigeTest, TermInWordsCutsMonthsAndDays)
{
    // The fraction of a year is split into twelve months, and the rest of a month into thirty
    // days, both cut, not rounded. For 0.55: 6.6 months give 6, and 0.6 of a month gives 18 days.
    // For 1.083: 0.996 months give none, and 29.88 days give 29. Years appear even when 0, months
    // and days only when above 0, and each part ends with a blank.
    const struct {
        double years;
        const char* text;
    } cases[] = {
        {3.25, "3 Jahre 3 Monate "},
        {1.5, "1 Jahr 6 Monate "},
        {0.125, "0 Jahre 1 Monat 15 Tage "},
        {2, "2 Jahre "},
        {10, "10 Jahre "},
        {1, "1 Jahr "},
        {2.5, "2 Jahre 6 Monate "},
        {0.55, "0 Jahre 6 Monate 18 Tage "},
        {1.083, "1 Jahr 29 Tage "},
        {12.5, "12 Jahre 6 Monate "},
        // Whole days a binary fraction holds a hair below.
        {1.2, "1 Jahr 2 Monate 12 Tage "},
        {1.45, "1 Jahr 5 Monate 12 Tage "},
        {1.7, "1 Jahr 8 Monate 12 Tage "},
        {1.025, "1 Jahr 9 Tage "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.years);
        EXPECT_EQ(calc::dauerText(c.years), QString::fromUtf8(c.text));
    }
}

TEST_F(AnzeigeTest, TimingWordsCaptionsAndListLines)
{
    // Word and value are not a full round trip: Keine is written as an empty word, but an empty
    // word reads as Monatlich. Keine comes back only from a word that is not known.
    EXPECT_EQ(calc::zahlungAusWort(QString()), Zahlung::Monatlich);
    EXPECT_EQ(calc::zahlungAusWort(QStringLiteral("monatlich")), Zahlung::Monatlich);
    EXPECT_EQ(calc::zahlungAusWort(QStringLiteral("jährlich")), Zahlung::Jaehrlich);
    EXPECT_EQ(calc::zahlungAusWort(QStringLiteral("einmalig")), Zahlung::Einmalig);
    EXPECT_EQ(calc::zahlungAusWort(QStringLiteral("Quartal")), Zahlung::Keine);
    EXPECT_EQ(calc::zahlungsWort(Zahlung::Keine), QString());
    EXPECT_EQ(calc::zahlungsWort(Zahlung::Jaehrlich), QStringLiteral("jährlich"));
    EXPECT_EQ(calc::rateCaption(Zahlung::Monatlich), QStringLiteral("Monatsrate"));
    EXPECT_EQ(calc::rateCaption(Zahlung::Jaehrlich), QStringLiteral("Jahresrate"));
    EXPECT_EQ(calc::rateCaption(Zahlung::Einmalig), QStringLiteral("Einmalzahlung"));
    // The sentence depends on the page as well as on the timing: a one-off payment falls at the
    // start for Sparen but at the end for Kredit. With no timing chosen there is no sentence.
    EXPECT_EQ(calc::zahlungsText(Seite::Bankrente, Zahlung::Jaehrlich),
              QStringLiteral("Ratenzahlung am Jahresende, Zinsen am Jahresende"));
    EXPECT_EQ(calc::zahlungsText(Seite::Sparen, Zahlung::Monatlich),
              QStringLiteral("Ratenzahlung am Monatsanfang, Zinsen am Jahresende"));
    EXPECT_EQ(calc::zahlungsText(Seite::Sparen, Zahlung::Einmalig),
              QStringLiteral("Einmalzahlung am Anfang, Zinsen am Jahresende"));
    EXPECT_EQ(calc::zahlungsText(Seite::Kredit, Zahlung::Einmalig),
              QStringLiteral("Einmalzahlung am Ende, Zinsen am Jahresende"));
    EXPECT_TRUE(calc::zahlungsText(Seite::Kredit, Zahlung::Keine).isEmpty());
}

// Adds an INI file to the fixture. lines() reads the raw file, apart from the INI class, so the
// tests can check the order and the exact text of what was stored.
class IniSectionTest : public AnzeigeTest {
protected:
    QString file() const { return path(QStringLiteral("Talvero.INI")); }
    QStringList lines() const
    {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Both line endings are accepted and blank lines dropped, so the comparisons do not depend
        // on how sections are spaced. A file that cannot be opened gives an empty list.
        return QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                    Qt::SkipEmptyParts);
    }
};

TEST_F(IniSectionTest, MissingKeysGetTheirDefaultsWrittenBack)
{
    german();
    INIFILESPEC ini(file());
    // Reading a page also writes: each missing key is stored with its default. The defaults have a
    // point even under German settings, because they are fixed texts and not formatted numbers.
    const calc::SeitenTexte t = calc::leseSeite(ini, Seite::Sparen);
    EXPECT_EQ(t.zinssatz, QStringLiteral("5.00"));
    EXPECT_EQ(t.laufzeit, QStringLiteral("10"));
    EXPECT_EQ(t.rate, QStringLiteral("100.00"));
    EXPECT_EQ(t.rest, QStringLiteral("0.00"));
    // Sparen has no key for the capital, so that member stays empty; its "Anfang" key fills the
    // member rest.
    EXPECT_TRUE(t.kapital.isEmpty());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("[Sparen]"), QStringLiteral("Zins=5.00"),
                                    QStringLiteral("Dauer=10"), QStringLiteral("Rate=100.00"),
                                    QStringLiteral("Anfang=0.00")}));
    // Stored values are taken as they stand.
    ini.WRITESTRING(QStringLiteral("Kredit"), QStringLiteral("Zins"), QStringLiteral("4,750"));
    // The stored "4,750" comes back with its comma, next to defaults with points. One page can
    // thus hold both signs, which zahlAusText can read.
    const calc::SeitenTexte k = calc::leseSeite(ini, Seite::Kredit);
    EXPECT_EQ(k.kapital, QStringLiteral("50000.00"));
    EXPECT_EQ(k.zinssatz, QStringLiteral("4,750"));
    EXPECT_EQ(k.rest, QStringLiteral("0.00"));
    EXPECT_TRUE(k.rate.isEmpty());
    const calc::SeitenTexte b = calc::leseSeite(ini, Seite::Bankrente);
    EXPECT_EQ(b.kapital, QStringLiteral("50000.00"));
    EXPECT_EQ(b.rate, QStringLiteral("0.00"));
    EXPECT_TRUE(b.rest.isEmpty());
}

TEST_F(IniSectionTest, SavesWriteKeysInOrderWithTheirDecimals)
{
    german();
    INIFILESPEC ini(file());
    // The order of the arguments differs between the three saves and follows the keys of each
    // section: Sparen starts with the rate of interest, Kredit and Bankrente with the capital.
    // Swapped doubles would compile without a complaint.
    calc::saveSparen(ini, 4.5, 12, 75, 1000, Zahlung::Jaehrlich);
    calc::saveKredit(ini, 50000, 6, 12, 0.41, Zahlung::Monatlich);
    calc::saveBankrente(ini, -0.001, 5, 10, 0, Zahlung::Keine);
    // The term has three decimals for Sparen (12,000) but two for Kredit and Bankrente (12,00).
    // The -0.001 is stored as 0,00, without a sign.
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("[Sparen]"), QStringLiteral("Zins=4,500"), QStringLiteral("Dauer=12,000"),
                           QStringLiteral("Rate=75,00"), QStringLiteral("Anfang=1000,00"),
                           QStringLiteral("Zahlung=jährlich"), QStringLiteral("[Kredit]"),
                           QStringLiteral("Kredit=50000,00"), QStringLiteral("Zins=6,000"),
                           QStringLiteral("Dauer=12,00"), QStringLiteral("Restschuld=0,41"),
                           QStringLiteral("Zahlung=monatlich"), QStringLiteral("[Bankrente]"),
                           QStringLiteral("Anfangskapital=0,00"), QStringLiteral("Zins=5,000"),
                           QStringLiteral("Dauer=10,00"), QStringLiteral("Rate=0,00"), QStringLiteral("Zahlung=")}));
    // An empty word is read back as monthly; an unknown one presses nothing.
    EXPECT_EQ(calc::zahlungAusWort(calc::leseZahlungsWort(ini, Seite::Bankrente)), Zahlung::Monatlich);
    ini.WRITESTRING(QStringLiteral("Bankrente"), QStringLiteral("Zahlung"), QStringLiteral("Quartal"));
    EXPECT_EQ(calc::zahlungAusWort(calc::leseZahlungsWort(ini, Seite::Bankrente)), Zahlung::Keine);
    english();
    calc::saveSparen(ini, 4.5, 12, 75, 1000, Zahlung::Einmalig);
    // Saved numbers take the decimal sign in force at the time of the save, so a change of locale
    // changes the file's text from 4,500 to 4.500.
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Sparen"), QStringLiteral("Zins")), QStringLiteral("4.500"));
}

// A page's values are one write: a save that stops partway (here the
// third write fails) leaves the last save whole, never a mix of two.
TEST_F(IniSectionTest, ASaveThatStopsLeavesThePreviousValuesWhole)
{
    // Counts the writes and makes the one numbered stopAt fail. The count is raised before it is
    // compared, so it starts at 1 and a stopAt of 0 lets every write through.
    class StoppingIni : public INIFILESPEC {
    public:
        using INIFILESPEC::INIFILESPEC;
        int writes = 0;
        int stopAt = 0;

    protected:
        bool writeContents(QIODevice& device, const QByteArray& contents) override
        {
            // When the numbers match, the base method is not called at all, so the failing write
            // puts nothing on the device.
            return ++writes != stopAt && INIFILESPEC::writeContents(device, contents);
        }
    };
    german();
    StoppingIni ini(file());
    calc::saveKredit(ini, 50000, 6, 12, 0.41, Zahlung::Monatlich);
    // Five keys, one write: this is what makes a save all or nothing. Writing key by key would
    // give a higher count here.
    EXPECT_EQ(ini.writes, 1);
    const QStringList saved = lines();
    ini.writes = 0;
    // With the count back at 0, the next save fails on its first write, and the file must still
    // hold the earlier lines.
    ini.stopAt = 1;
    calc::saveKredit(ini, 20000, 3, 5, 0, Zahlung::Jaehrlich);
    EXPECT_EQ(lines(), saved);
    // The count goes on from the failed save, so a save made of one write is number 2 and passes.
    // One that wrote each key by itself would reach number 3 and leave a mix of old and new
    // values.
    ini.stopAt = 3;
    calc::saveKredit(ini, 20000, 3, 5, 0, Zahlung::Jaehrlich);
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Kredit"), QStringLiteral("Kredit")), QStringLiteral("20000,00"));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Kredit"), QStringLiteral("Zahlung")), QStringLiteral("jährlich"));
}

TEST_F(IniSectionTest, AnOlderWindows1252FileReadsItsUmlauts)
{
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte E4 is "ä" in Windows-1252. Before an "h" it is not valid UTF-8, so the reader has
    // to fall back to the older encoding; otherwise the word would not match and the result would
    // be Keine. The escape ends at the "h", which is no hex digit.
    f.write("[Sparen]\r\nZahlung=j\xe4hrlich\r\n");
    f.close();
    INIFILESPEC ini(file());
    EXPECT_EQ(calc::zahlungAusWort(calc::leseZahlungsWort(ini, Seite::Sparen)), Zahlung::Jaehrlich);
}

// Gregorian Easter by the anonymous (Meeus/Jones/Butcher) algorithm.
QDate gregorianEaster(int Y)
{
    // All divisions are whole-number divisions, and the steps depend on that. For 2014: a = 0, b =
    // 20, c = 14, d = 5, e = 0, then g = 6, h = 24, l = 5 and m = 0. The sum 24 + 5 + 114 = 143
    // gives month 4 and day 19 + 1, so 20 April.
    const int a = Y % 19, b = Y / 100, c = Y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(Y, month, day);
}

TEST_F(AnzeigeTest, EasterRuleIsGregorianFrom1583To2399)
{
    // ASSERT ends the loop at the first year that differs and prints it, instead of reporting up
    // to 817 failures.
    for (int y = 1583; y <= 2399; ++y)
        ASSERT_EQ(calc::ostersonntag(y), gregorianEaster(y)) << y;
    EXPECT_EQ(calc::ostersonntag(2014), QDate(2014, 4, 20));
    // 22 March is the earliest date Easter can have: h and l are both 0 for this year, which
    // leaves 114, so month 3 and day 22.
    EXPECT_EQ(calc::ostersonntag(2285), QDate(2285, 3, 22));
}

// Keeps the order and any repeated dates of the rows, so a comparison with a list also checks
// sorting and doubles.
QStringList dates(const QList<calc::Feiertag>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.datum.toString(QStringLiteral("dd.MM.yyyy"));
    return out;
}

bool hasName(const QList<calc::Feiertag>& rows, const QString& name)
{
    for (const auto& r : rows)
        if (r.name == name)
            return true;
    return false;
}

TEST_F(AnzeigeTest, PublicHolidaysOfGermanyAndAustria)
{
    // The movable rows hang on Easter, 13 April 2031: Good Friday is 2 days before, Easter Monday
    // 1 day after, Ascension 39, Whit Sunday 49 and Whit Monday 50 days after.
    const auto d = calc::FEIERTAGGESETZ(2031, QStringLiteral("D"), QStringLiteral("0000000"));
    EXPECT_EQ(dates(d), (QStringList{"01.01.2031", "11.04.2031", "13.04.2031", "14.04.2031", "01.05.2031",
                                     "22.05.2031", "01.06.2031", "02.06.2031", "03.10.2031", "25.12.2031",
                                     "26.12.2031"}));
    EXPECT_EQ(d[1].name, QStringLiteral("Karfreitag"));
    // The blank at the end belongs to the value; code that compares this text has to include it.
    EXPECT_EQ(d[1].art, QStringLiteral("gemeinsam und beweglich "));
    EXPECT_EQ(d[0].art, QStringLiteral("gemeinsam und feststehend "));

    const auto a = calc::FEIERTAGGESETZ(2032, QStringLiteral("A"), QStringLiteral("0000000"));
    EXPECT_EQ(a.size(), 15);
    EXPECT_FALSE(hasName(a, QStringLiteral("Karfreitag")));
    EXPECT_FALSE(hasName(a, QStringLiteral("Tag der Einheit")));
    const auto fron = std::find_if(a.begin(), a.end(), [](const auto& r) { return r.name == "Fronleichnam"; });
    ASSERT_NE(fron, a.end());
    // Corpus Christi is 60 days after Easter, which falls on 28 March in 2032.
    EXPECT_EQ(fron->datum, QDate(2032, 5, 27));

    // Flag 7: the Wednesday before 23 November.
    for (const auto& [year, date] : {std::pair{2031, QDate(2031, 11, 19)}, std::pair{2032, QDate(2032, 11, 17)}}) {
        // Only the seventh flag is set. 23 November 2031 is a Sunday, so the Wednesday lies 4 days
        // back, on the 19th; in 2032 it is a Tuesday, which puts the Wednesday 6 days back, on the
        // 17th.
        const auto r = calc::FEIERTAGGESETZ(year, QStringLiteral("D"), QStringLiteral("0000001"));
        const auto it = std::find_if(r.begin(), r.end(), [](const auto& x) { return x.name == "Buß- und Bettag"; });
        // Must come before the iterator is used, since find_if returns end() when the name is not
        // in the list.
        ASSERT_NE(it, r.end());
        EXPECT_EQ(it->datum, date);
        EXPECT_EQ(it->art, QStringLiteral("regional und beweglich "));
    }
    // Any other country code: only the nine rows of every country.
    EXPECT_EQ(calc::FEIERTAGGESETZ(2031, QStringLiteral("d"), QStringLiteral("0000000")).size(), 9);
    // The code is compared exactly: a trailing blank makes it unknown, just as the small letter
    // does above.
    EXPECT_EQ(calc::FEIERTAGGESETZ(2031, QStringLiteral("D "), QStringLiteral("0000000")).size(), 9);
    // Austria with flag 1: Epiphany twice, once common, once regional.
    const auto twice = calc::FEIERTAGGESETZ(2031, QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(twice.size(), 16);
    EXPECT_EQ(std::count_if(twice.begin(), twice.end(), [](const auto& r) { return r.name == "Heilige Drei Könige"; }),
              2);
    // Flags from "1" upwards; a short string leaves the rest unset.
    EXPECT_EQ(calc::FEIERTAGGESETZ(2031, QStringLiteral("D"), QStringLiteral("a0 1")).size(), 13);
    // 2008: Ascension and Labour Day share 1 May.
    const auto y2008 = calc::FEIERTAGGESETZ(2008, QStringLiteral("D"), QStringLiteral("0000000"));
    // Easter 2008 is 23 March, and 39 days later is 1 May. Holidays on the same day are not
    // merged, so counting rows is not the same as counting days off.
    EXPECT_EQ(std::count_if(y2008.begin(), y2008.end(), [](const auto& r) { return r.datum == QDate(2008, 5, 1); }), 2);
    // Sorted by date.
    for (int i = 1; i < y2008.size(); ++i)
        EXPECT_LE(y2008[i - 1].datum, y2008[i].datum);
}

TEST_F(AnzeigeTest, PublicHolidayArgumentsThatAreNotGiven)
{
    // Fixes the current date, which the call without arguments takes its year from; otherwise the
    // expected dates would change with the real year.
    clock.setToday(QDate(2031, 3, 1));
    // No arguments: this year, Germany, no regional holidays.
    const auto none = calc::FEIERTAGGESETZ();
    // Eleven rows are the nine common to every country plus the two for Germany.
    EXPECT_EQ(none.size(), 11);
    EXPECT_EQ(none.first().datum, QDate(2031, 1, 1));
    // A country that is not a text resets the regions too.
    EXPECT_EQ(calc::FEIERTAGGESETZ(2031, std::nullopt, QStringLiteral("1111111")).size(), 11);
    // Regions that are not a text: none.
    EXPECT_EQ(calc::FEIERTAGGESETZ(2031, QStringLiteral("D"), std::nullopt).size(), 11);
    // All seven flags add one row each to the eleven. The same flags had no effect above, where
    // the country was not given.
    EXPECT_EQ(calc::FEIERTAGGESETZ(2031, QStringLiteral("D"), QStringLiteral("1111111")).size(), 18);
}

} // namespace
