/*
 * Turns the calculator's numbers, terms and payment timings into text and back. Formatting goes
 * through zahlText, which reads the decimal separator from the shared run time settings, so
 * applyNumberSettings has to run before the first text is made. The anzeige functions shorten
 * whole values, while fokusText evaluates what was typed and picks a fokus format by field. The
 * functions for words and captions depend on nothing but their arguments.
 */
#include "calculator/anzeige.h"

#include "core/berechnesumme.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"

#include <cmath>

namespace calc {

// The two separators always end up different. A locale with a decimal comma and no group separator
// gets the point for thousands; with any other decimal mark the fallback is the comma.
void applyNumberSettings(const QLocale& locale)
{
    auto& s = rt::settings();
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    s.decimalSep = decimal.size() == 1 ? decimal.at(0) : QLatin1Char('.');
    if (group.size() == 1 && group.at(0) != s.decimalSep)
        s.thousandSep = group.at(0);
    else
        s.thousandSep = s.decimalSep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
}

QString zahlText(double value, int decimals)
{
    QString t = rt::fixedText(value, decimals);
    // fixedText writes a point whatever the settings say, so the separator is exchanged
    // afterwards.
    t.replace(QLatin1Char('.'), rt::settings().decimalSep);
    return t;
}

// Compares with the cut value, not the rounded one: 5.004 counts as whole and shows as "5", but
// 5.996 rounds to 6 against a cut 5, so it shows with decimals as "6,00" (with a decimal comma).
bool ganzInCent(double value)
{
    return rt::Round(value, 2) == std::trunc(value);
}

// The same test at three decimals: 2.0004 is whole, 1.9996 is not and shows as "2,000".
bool ganzInTausendstel(double value)
{
    return rt::Round(value, 3) == std::trunc(value);
}

QString anzeigeBetrag(double value)
{
    return zahlText(value, ganzInCent(value) ? 0 : 2);
}

QString anzeigeZinssatz(double value)
{
    return zahlText(value, 3);
}

QString anzeigeLaufzeit(double value)
{
    return zahlText(value, ganzInTausendstel(value) ? 0 : 3);
}

// Keeps two decimals even for whole amounts: 1000 becomes "1000,00", where anzeigeBetrag gives
// "1000".
QString fokusBetrag(double value)
{
    return zahlText(value, 2);
}

QString fokusZinssatz(double value)
{
    return zahlText(value, 3);
}

QString fokusLaufzeit(double value)
{
    return zahlText(value, ganzInTausendstel(value) ? 0 : 3);
}

std::optional<QString> fokusText(Feld feld, const QString& text)
{
    const AmountResult r = BERECHNESUMME(text.trimmed());
    if (!r.isNumber())
        return std::nullopt;
    // Without a default a compiler can warn when a new Feld is not handled; the three amount
    // fields share the return below.
    switch (feld) {
    case Feld::Zinssatz: return fokusZinssatz(r.value);
    case Feld::Laufzeit: return fokusLaufzeit(r.value);
    case Feld::Kapital:
    case Feld::Rate:
    case Feld::Rest: break;
    }
    return fokusBetrag(r.value);
}

QString betragText(double value)
{
    return rt::pictureText(value, kBetragPicture);
}

double zahlAusText(const QString& text)
{
    return rt::Val(text);
}

// Splits the term step by step: 2.5 gives J = 2 and f = 0.5, then M = 6 and T = 0. The years are
// written even when 0, months and days only above 0, so 0.5 reads "0 Jahre 6 Monate ".
QString dauerText(double years)
{
    const double J = std::trunc(years);
    const double f = years - J;
    // Cut after a nudge of 1e-9: 1.2 years are held as 1.19999..., and
    // their twelve days must not be cut to eleven.
    constexpr double nudge = 1e-9;
    const double M = std::trunc(f * 12 + nudge);
    // When the nudge has lifted M to the next month, the remainder is a hair below zero; it cuts
    // to 0 and no days are written.
    const double T = std::trunc((f * 12 - M) * 30 + nudge);
    auto whole = [](double v) { return QString::number(qint64(std::fabs(v))); };
    QString text = whole(J) + QStringLiteral(" Jahr") + (J == 1 ? QStringLiteral(" ") : QStringLiteral("e "));
    if (M > 0)
        text += whole(M) + QStringLiteral(" Monat") + (M == 1 ? QStringLiteral(" ") : QStringLiteral("e "));
    if (T > 0)
        text += whole(T) + QStringLiteral(" Tag") + (T == 1 ? QStringLiteral(" ") : QStringLiteral("e "));
    return text;
}

QString zahlungsWort(Zahlung zahlung)
{
    switch (zahlung) {
    case Zahlung::Monatlich: return QStringLiteral("monatlich");
    case Zahlung::Jaehrlich: return QStringLiteral("jährlich");
    case Zahlung::Einmalig: return QStringLiteral("einmalig");
    case Zahlung::Keine: break;
    }
    return {};
}

// Not a full inverse of zahlungsWort: Keine is written as an empty word, which reads back as
// Monatlich. The comparison is case-sensitive, so "Monatlich" gives Keine.
Zahlung zahlungAusWort(const QString& word)
{
    const QString w = word.trimmed();
    if (w.isEmpty() || w == QLatin1String("monatlich"))
        return Zahlung::Monatlich;
    // The umlaut needs QStringLiteral; QLatin1String would take its UTF-8 bytes for two characters
    // and never match.
    if (w == QStringLiteral("jährlich"))
        return Zahlung::Jaehrlich;
    if (w == QLatin1String("einmalig"))
        return Zahlung::Einmalig;
    return Zahlung::Keine;
}

QString rateCaption(Zahlung zahlung)
{
    switch (zahlung) {
    case Zahlung::Monatlich: return QStringLiteral("Monatsrate");
    case Zahlung::Jaehrlich: return QStringLiteral("Jahresrate");
    case Zahlung::Einmalig: return QStringLiteral("Einmalzahlung");
    case Zahlung::Keine: break;
    }
    return {};
}

// Savings are paid at the start of a period, the other two pages share the texts for payment at
// its end. Monthly payments differ in interest too: credited at year's end for savings, at month's
// end otherwise.
QString zahlungsText(Seite seite, Zahlung zahlung)
{
    if (seite == Seite::Sparen) {
        switch (zahlung) {
        case Zahlung::Monatlich: return QStringLiteral("Ratenzahlung am Monatsanfang, Zinsen am Jahresende");
        case Zahlung::Jaehrlich: return QStringLiteral("Ratenzahlung am Jahresanfang, Zinsen am Jahresende");
        case Zahlung::Einmalig: return QStringLiteral("Einmalzahlung am Anfang, Zinsen am Jahresende");
        case Zahlung::Keine: break;
        }
        return {};
    }
    switch (zahlung) {
    case Zahlung::Monatlich: return QStringLiteral("Ratenzahlung am Monatsende, Zinsen am Monatsende");
    case Zahlung::Jaehrlich: return QStringLiteral("Ratenzahlung am Jahresende, Zinsen am Jahresende");
    case Zahlung::Einmalig: return QStringLiteral("Einmalzahlung am Ende, Zinsen am Jahresende");
    case Zahlung::Keine: break;
    }
    return {};
}

// These words are lookup keys, not captions: after a change, values stored under the old section
// are no longer found.
QString iniSection(Seite seite)
{
    switch (seite) {
    case Seite::Sparen: return QStringLiteral("Sparen");
    case Seite::Bankrente: return QStringLiteral("Bankrente");
    case Seite::Kredit: return QStringLiteral("Kredit");
    }
    return {};
}

} // namespace calc
