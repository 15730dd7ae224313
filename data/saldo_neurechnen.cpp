#include "data/saldo_neurechnen.h"

#include "data/opendbglobal.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "framework/dlgprogress.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

QString field(table::DBSERVER& s, const char* name) { return s.FIELDGET(QString::fromLatin1(name)).toString(); }
Money amount(table::DBSERVER& s, const char* name) { return Money::fromDouble(s.FIELDGET(QString::fromLatin1(name)).toDouble()); }
QString group(table::DBSERVER& s) { return rt::Left(field(s, "KTO"), 1); }

// Factor of currency c into the base b; none when c has no row.
std::optional<double> factor(const QString& b, const QString& c)
{
    // Whole codes only: a shorter key (an empty one above all) would match
    // the leading part of another currency's code.
    auto seek = [](const QString& code) { return !code.isEmpty() && goWaehrungDB->SEEK(rt::PadR(code, 3)); };
    goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
    double mwBase = 0;
    if (seek(b))
        mwBase = goWaehrungDB->FIELDGET(QStringLiteral("MW")).toDouble();
    if (!seek(c))
        return std::nullopt;
    const double kursF = goWaehrungDB->FIELDGET(QStringLiteral("KursF")).toDouble();
    const double mw = goWaehrungDB->FIELDGET(QStringLiteral("MW")).toDouble();
    // MW 0 counts as one unit, as in every other conversion.
    return std::max(1.0, mwBase) * kursF / std::max(1.0, mw);
}

} // namespace

void SALDO_NEURECHNEN(const std::optional<QString>& cGruppe)
{
    if (!goEADB || !goFinUGDB || !goWaehrungDB)
        return;
    const QString arg = cGruppe.value_or(QString());
    const bool all = arg.isEmpty() || arg.compare(QLatin1String("alle"), Qt::CaseInsensitive) == 0;

    DLGPROGRESS dlg;
    dlg.CAPTION(QStringLiteral("Saldo Neu Berechnung..."));
    dlg.CANCEL(false);
    dlg.SHOW(3);
    dlg.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    goEADB->SETORDER(QStringLiteral("EAKTO"));

    QString current;
    if (all) {
        dlg.COUNT(goEADB->LASTREC());
        goEADB->GOTOP();
        current = group(*goEADB);
    } else {
        const QString g = rt::Left(arg, 1);
        qint64 n = 0;
        for (goEADB->SEEK(g); !goEADB->EoF() && group(*goEADB) == g; goEADB->SKIP())
            ++n;
        dlg.COUNT(n);
        goEADB->SEEK(g);
        current = g;
    }

    QStringList missing; // currencies without a row, told once each
    qint64 k = 0;
    while (!goEADB->EoF() && group(*goEADB) == current) {
        const QString account = field(*goEADB, "KTO");
        Money balance;
        const bool hasAccount = goFinUGDB->SEEK(account);
        if (hasAccount)
            balance = amount(*goFinUGDB, "Anf_Betrag");

        const QString b = rt::Trim(field(*goEADB, "BWE"));
        QString c = rt::Trim(field(*goEADB, "WE"));
        bool convert = false;
        std::optional<double> f;
        auto lookUp = [&] {
            convert = c != b;
            f = convert ? factor(b, c) : std::optional<double>(1.0);
            if (!f && !missing.contains(c))
                missing << c;
        };
        lookUp();
        if (convert && f && hasAccount)
            goFinUGDB->FIELDPUT(QStringLiteral("Anf_BetrBW"),
                               QVariant::fromValue(amount(*goFinUGDB, "Anf_Betrag").multiplied(*f)));

        while (!goEADB->EoF() && field(*goEADB, "KTO") == account) {
            balance += amount(*goEADB, "Betrag");
            goEADB->FIELDPUT(QStringLiteral("Saldo"), QVariant::fromValue(balance));
            const QString we = rt::Trim(field(*goEADB, "WE"));
            if (we != c) {
                c = we;
                lookUp();
            }
            if (!convert) {
                goEADB->FIELDPUT(QStringLiteral("Betrag_BW"), QVariant::fromValue(amount(*goEADB, "Betrag")));
                goEADB->FIELDPUT(QStringLiteral("Saldo_BW"), QVariant::fromValue(balance));
            } else if (f) {
                goEADB->FIELDPUT(QStringLiteral("Betrag_BW"),
                                 QVariant::fromValue(amount(*goEADB, "Betrag").multiplied(*f)));
                goEADB->FIELDPUT(QStringLiteral("Saldo_BW"), QVariant::fromValue(balance.multiplied(*f)));
            }
            // Without a rate the base amounts keep their values.
            goEADB->SKIP();
            if (k % 10 == 0) {
                ++k;
                dlg.UPDATEBAR(k);
            } else {
                ++k;
            }
        }
        if (all)
            current = group(*goEADB);
    }
    goEADB->COMMIT();
    goFinUGDB->COMMIT();
    dlg.ENDDIALOG();

    for (const QString& code : missing)
        ui::Dialogs::instance().warning(nullptr, QStringLiteral("Für die Währung ") + code
                                                     + QStringLiteral(" wurde kein Kurs gefunden!\r\nDie Beträge in Basiswährung wurden nicht neu berechnet."));
}
