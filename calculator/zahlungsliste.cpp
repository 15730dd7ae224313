#include "calculator/zahlungsliste.h"

#include "platform/rt/numbers.h"

#include <cmath>

namespace calc {

namespace {

const QString kMonat = QStringLiteral("MONAT");
const QString kJahr = QStringLiteral("JAHR");
const QString kRate = QStringLiteral("RATE");
const QString kSumme = QStringLiteral("Summe");

QString rateSpalte(Zahlung zahlung)
{
    switch (zahlung) {
    case Zahlung::Einmalig: return QStringLiteral("Einmalrate");
    case Zahlung::Jaehrlich: return QStringLiteral("Jahresrate");
    case Zahlung::Monatlich: return QStringLiteral("Monatsrate");
    case Zahlung::Keine: break;
    }
    return {};
}

// The month and year columns and the payment column of every page.
void kopfSpalten(QList<ListenSpalte>& s, Zahlung zahlung, int rateBreite)
{
    if (zahlung == Zahlung::Monatlich)
        s.append({kMonat, 7, QStringLiteral("Monat"), 0});
    s.append({kJahr, 4, QStringLiteral("Jahr"), 0});
    if (zahlung != Zahlung::Keine)
        s.append({kRate, rateBreite, rateSpalte(zahlung), 1});
}

// The columns of the savings plan and of the bank annuity, which differ only
// in the capital column at the end.
QList<ListenSpalte> zinsSpalten(Zahlung zahlung, const QString& kapitalName, const QString& kapitalTitel)
{
    QList<ListenSpalte> s;
    kopfSpalten(s, zahlung, 9);
    s.append({QStringLiteral("ZAHLBETRAG"), 10, QStringLiteral("ges. Zalbetrag"), 1});
    s.append({QStringLiteral("ZINSEN"), 7, QStringLiteral("Zinsen"), 1});
    s.append({QStringLiteral("GZINSEN"), 9, QStringLiteral("ges. Zinsen"), 1});
    s.append({QStringLiteral("ZINSESZINS"), 12, QStringLiteral("davon Zinseszins"), 1});
    s.append({kapitalName, 9, kapitalTitel, 1});
    return s;
}

// Collects the rows of one build.
class Zeilen {
public:
    explicit Zeilen(QList<ListenZeile>* out) : m_out(out) {}
    void add(int jahr, const QString& monat, double a, double b, double c, double d, double e, double f,
             bool ohneRate = false)
    {
        if (!m_out)
            return;
        ListenZeile z;
        z.jahr = jahr;
        z.monat = monat;
        const double werte[6] = {a, b, c, d, e, f};
        std::copy(std::begin(werte), std::end(werte), std::begin(z.werte));
        z.ohneRate = ohneRate;
        m_out->append(z);
    }

private:
    QList<ListenZeile>* m_out;
};

const QString kLeer;

void splitTerm(double D, int& N, double& f)
{
    const double whole = std::trunc(D);
    N = int(whole);
    f = D - whole;
}

// The single payment R at the end of the term of a bank annuity or a loan:
// yearly interest on C rounded to cents, added to G; R is paid with the last
// year. `zeile(jahr, rate, zinsen, restJahr)` is told each year after its
// figures are in C, G and W (the sum paid).
template <class Zeile>
void einmalRate(double& C, double& G, double& W, double p, int N, double f, double R, Zeile zeile)
{
    double q = 0;
    for (int n = 1; n <= N; ++n) {
        const double z = round2(C * p / 100);
        G = G + z;
        C = C + z;
        if (n == N && f == 0) {
            C = C - R;
            q = R;
            W = R;
        }
        zeile(n, q, z, false);
    }
    if (f > 0) {
        const double z = round2(C * p / 100 * f);
        G = G + z;
        C = C + z - R;
        W = R;
        zeile(N + 1, R, z, true);
    }
}

// The savings schedule; rows only when asked for. Answers K, G and Z.
void sparPlan(Zahlung zahlung, double A, double R, double p, double D, bool nurJahr, QList<ListenZeile>* rows,
              double& K, double& G, double& Z)
{
    Zeilen zeilen(rows);
    K = A;
    double E = A;
    const double i = p / 100;
    int N;
    double f;
    splitTerm(D, N, f);
    G = 0;
    Z = 0;
    double C = 0;
    switch (zahlung) {
    case Zahlung::Einmalig:
        K = A + R;
        E = A + R;
        for (int n = 1; n <= N; ++n) {
            const double z = K * i;
            Z = Z + G * i;
            G = G + z;
            K = K + z;
            zeilen.add(n, kLeer, R, E, z, G, Z, K, n != 1);
        }
        if (f > 0) {
            const double z = K * i * f;
            Z = Z + G * i * f;
            G = G + z;
            K = K + z;
            zeilen.add(N + 1, kLeer, R, E, z, G, Z, K, N + 1 != 1);
        }
        break;
    case Zahlung::Jaehrlich:
        for (int n = 1; n <= N; ++n) {
            K = K + R;
            E = E + R;
            const double z = K * i;
            Z = Z + G * i;
            G = G + z;
            K = K + z;
            zeilen.add(n, kLeer, R, E, z, G, Z, K);
        }
        if (f > 0) {
            K = K + R * f;
            E = E + R * f;
            const double z = K * i * f;
            Z = Z + G * i * f;
            G = G + z;
            K = K + z;
            zeilen.add(N + 1, kLeer, R * f, E, z, G, Z, K);
        }
        break;
    case Zahlung::Monatlich: {
        double Y = 0;
        double S = 0;
        // Month m of year `jahr`: the interest of a year is added at its end.
        auto monat = [&](int jahr, int m, bool jahresende) {
            K = K + R;
            E = E + R;
            S = S + R;
            const double z = K * i / 12;
            Y = Y + z;
            Z = Z + C * i / 12;
            G = G + z;
            if (jahresende) {
                C = C + Y;
                K = K + Y;
            }
            if (!nurJahr)
                zeilen.add(jahr, QString::number(m), R, E, z, G, Z, K);
        };
        for (int n = 1; n <= N; ++n) {
            Y = 0;
            for (int m = 1; m <= 12; ++m)
                monat(n, m, m == 12);
            zeilen.add(n, kSumme, 12 * R, E, Y, G, Z, K);
        }
        if (f > 0) {
            S = 0;
            Y = 0;
            const int M = int(std::trunc(12 * f));
            for (int m = 1; m <= M; ++m)
                monat(N + 1, m, false);
            const double d = (12 * f - M) * 30;
            if (d > 0) {
                const double P = R / 30 * d;
                K = K + P;
                E = E + P;
                S = S + P;
                const double z = K * i * d / 360;
                Y = Y + z;
                Z = Z + G * i * d / 360;
                G = G + z;
                if (!nurJahr) {
                    const QString label = QString::number(M + 1) + QStringLiteral(" (")
                        + QString::number(qint64(rt::Round(d, 0))) + QStringLiteral(" Tg)");
                    zeilen.add(N + 1, label, P, E, z, G, Z, K);
                }
            }
            C = C + Y;
            K = K + Y;
            zeilen.add(N + 1, kSumme, S, E, Y, G, Z, K);
        }
        break;
    }
    case Zahlung::Keine:
        break;
    }
}

} // namespace

bool laufzeitGueltig(double D)
{
    return D >= 0 && D <= kMaxLaufzeit;
}

QList<ListenSpalte> spaltenBankrente(Zahlung zahlung)
{
    return zinsSpalten(zahlung, QStringLiteral("RESTKAPITAL"), QStringLiteral("Restkapital"));
}

QList<ListenSpalte> spaltenKredit(Zahlung zahlung)
{
    QList<ListenSpalte> s;
    kopfSpalten(s, zahlung, zahlung == Zahlung::Monatlich ? 8 : 9);
    if (zahlung != Zahlung::Einmalig)
        s.append({QStringLiteral("TILGUNG"), 8, QStringLiteral("Tilgung"), 1});
    s.append({QStringLiteral("ZINSEN"), 8, QStringLiteral("Zinsen"), 1});
    s.append({QStringLiteral("GZINSEN"), 9, QStringLiteral("ges. Zinsen"), 1});
    s.append({QStringLiteral("ZAHLBETRAG"), 10, QStringLiteral("ges. Zalbetrag"), 1});
    s.append({QStringLiteral("RESTSCHULD"), 9, QStringLiteral("Restschuld"), 1});
    return s;
}

QList<ListenSpalte> spaltenSparen(Zahlung zahlung)
{
    return zinsSpalten(zahlung, QStringLiteral("KAPITAL"), QStringLiteral("Endkapital"));
}

QList<ListenSpalte> spalten(Seite seite, Zahlung zahlung)
{
    switch (seite) {
    case Seite::Sparen: return spaltenSparen(zahlung);
    case Seite::Bankrente: return spaltenBankrente(zahlung);
    case Seite::Kredit: return spaltenKredit(zahlung);
    }
    return {};
}

QStringList zeilenSpalten(Seite seite)
{
    switch (seite) {
    case Seite::Sparen:
        return {kRate, QStringLiteral("ZAHLBETRAG"), QStringLiteral("ZINSEN"), QStringLiteral("GZINSEN"),
                QStringLiteral("ZINSESZINS"), QStringLiteral("KAPITAL")};
    case Seite::Bankrente:
        return {kRate, QStringLiteral("ZAHLBETRAG"), QStringLiteral("ZINSEN"), QStringLiteral("GZINSEN"),
                QStringLiteral("ZINSESZINS"), QStringLiteral("RESTKAPITAL")};
    case Seite::Kredit:
        return {kRate, QStringLiteral("TILGUNG"), QStringLiteral("ZINSEN"), QStringLiteral("GZINSEN"),
                QStringLiteral("ZAHLBETRAG"), QStringLiteral("RESTSCHULD")};
    }
    return {};
}

QList<QPair<QString, QString>> zellen(Seite seite, const ListenZeile& zeile)
{
    QList<QPair<QString, QString>> out;
    out.append({kJahr, QString::number(zeile.jahr)});
    if (!zeile.monat.isEmpty())
        out.append({kMonat, zeile.monat});
    const QStringList names = zeilenSpalten(seite);
    for (int k = 0; k < 6; ++k) {
        if (k == 0 && zeile.ohneRate)
            continue;
        out.append({names[k], betragText(zeile.werte[k])});
    }
    return out;
}

namespace {

// A list for a term that builds none.
Zahlungsliste ungueltig()
{
    Zahlungsliste l;
    l.gueltig = false;
    return l;
}

// The yearly payments of a bank annuity or a loan: `jahr(n, rate, zins,
// voll)` for each whole year and the part year, with the interest of an
// amount for that year (rounded to cents by the caller).
template <class Jahr>
void jahresPlan(int N, double f, double R, double p, Jahr jahr)
{
    for (int n = 1; n <= N; ++n)
        jahr(n, R, [p](double x) { return x * p / 100; }, true);
    if (f > 0)
        jahr(N + 1, R * f, [p, f](double x) { return x * p / 100 * f; }, false);
}

// The monthly payments of a bank annuity or a loan: `monat(jahr, m, rate,
// zins)` for each month and the days left of the part year, with the
// interest of an amount for that time; `summe(jahr, voll)` closes a year.
template <class Monat, class Summe>
void monatsPlan(int N, double f, double R, double p, Monat monat, Summe summe)
{
    const auto monatsZins = [p](double x) { return x * p / 1200; };
    for (int n = 1; n <= N; ++n) {
        for (int m = 1; m <= 12; ++m)
            monat(n, m, R, monatsZins);
        summe(n, true);
    }
    if (f > 0) {
        const int M = int(std::trunc(f * 12));
        for (int m = 1; m <= M; ++m)
            monat(N + 1, m, R, monatsZins);
        const double d = (f * 12 - M) * 30;
        if (d > 0)
            monat(N + 1, M + 1, R / 30 * d, [p, d](double x) { return x * p / 36000 * d; });
        summe(N + 1, false);
    }
}

// A bank annuity pays its payments out of the capital and keeps the
// interest on interest; a loan's payments repay the debt, and its yearly
// and monthly lists give the initial repayment. The rows differ in the
// columns they show.
Zahlungsliste annuitaet(bool kredit, Zahlung zahlung, double K, double p, double D, double R, bool nurJahr)
{
    if (!laufzeitGueltig(D))
        return ungueltig();
    Zahlungsliste l;
    Zeilen zeilen(&l.zeilen);
    double C = K;  // capital left, rest debt
    double W = 0;  // sum paid
    double G = 0;  // interest in all
    double Z = 0;  // bank: interest on interest
    double T = 0;  // loan: initial repayment in percent
    double A = 0;  // paid in the year
    double B = 0;  // interest of the year
    double U = 0;  // loan: repaid in the year
    int N;
    double f;
    splitTerm(D, N, f);
    // One payment with its interest z for `zins` of the time; a row when `zeigen`.
    const auto zeile = [&](int jahr, const QString& monat, double rate, double z, auto zins, bool zinseszins,
                           bool zeigen) {
        G = G + z;
        W = W + rate;
        if (kredit) {
            const double t = rate - z;
            C = C - t;
            U = U + t;
            if (zeigen)
                zeilen.add(jahr, monat, rate, t, z, G, W, C);
        } else {
            C = C + z - rate;
            if (zeigen)
                zeilen.add(jahr, monat, rate, W, z, G, Z, C);
            if (zinseszins)
                Z = Z + zins(z);
        }
    };
    switch (zahlung) {
    case Zahlung::Einmalig:
        einmalRate(C, G, W, p, N, f, R, [&](int jahr, double q, double z, bool restJahr) {
            if (kredit)
                zeilen.add(jahr, kLeer, q, 0, z, G, W, C);
            else
                zeilen.add(jahr, kLeer, q, W, z, G, Z, C);
            if (!kredit && !restJahr)
                Z = Z + z * p / 100;
        });
        break;
    case Zahlung::Jaehrlich:
        // No loan, no share of it: the initial repayment stays 0.
        if (kredit && K != 0)
            T = (R - K * p / 100) / K * 100;
        jahresPlan(N, f, R, p, [&](int jahr, double rate, auto zins, bool voll) {
            zeile(jahr, kLeer, rate, round2(zins(C)), zins, voll, true);
        });
        break;
    case Zahlung::Monatlich: {
        if (kredit && K != 0)
            T = (R - K * p / 1200) * 12 / K * 100;
        const auto monat = [&](int jahr, int m, double rate, auto zins) {
            const double z = zins(C);
            A = A + rate;
            B = B + z;
            zeile(jahr, QString::number(m), rate, z, zins, true, !nurJahr);
        };
        monatsPlan(N, f, R, p, monat, [&](int jahr, bool voll) {
            if (kredit)
                zeilen.add(jahr, kSumme, A, U, B, G, W, C);
            else
                zeilen.add(jahr, kSumme, voll ? 12 * R : A, W, B, G, Z, C);
            A = B = U = 0;
        });
        break;
    }
    case Zahlung::Keine:
        break;
    }
    l.ende = C;
    l.zinsen = G;
    l.zinseszins = Z;
    l.tilgung = T;
    return l;
}

} // namespace

Zahlungsliste listeBankrente(Zahlung zahlung, double K, double p, double D, double R, bool nurJahr)
{
    return annuitaet(false, zahlung, K, p, D, R, nurJahr);
}

Zahlungsliste listeKredit(Zahlung zahlung, double K, double p, double D, double R, bool nurJahr)
{
    return annuitaet(true, zahlung, K, p, D, R, nurJahr);
}

Zahlungsliste listeSparen(Zahlung zahlung, double A, double R, double p, double D, bool nurJahr)
{
    if (!laufzeitGueltig(D))
        return ungueltig();
    Zahlungsliste l;
    sparPlan(zahlung, A, R, p, D, nurJahr, &l.zeilen, l.ende, l.zinsen, l.zinseszins);
    return l;
}

double sparEndkapital(Zahlung zahlung, double A, double R, double p, double D)
{
    double K;
    double G;
    double Z;
    sparPlan(zahlung, A, R, p, D, true, nullptr, K, G, Z);
    return K;
}

} // namespace calc
