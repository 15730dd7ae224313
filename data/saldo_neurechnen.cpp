#include "data/saldo_neurechnen.h"

#include "data/baseamount.h"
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
Money amount(table::DBSERVER& s, const char* name) { return s.fieldMoney(name); }
QString group(table::DBSERVER& s) { return rt::Left(field(s, "KTO"), 1); }

// Rates of base b and currency c; none when c has no row. A base without a
// row counts as one unit, as in every other conversion.
struct Rates {
    data::CurrencyRate base;
    data::CurrencyRate account;
    Money convert(Money m) const { return data::baseAmount(m, base, account); }
};

std::optional<Rates> rates(const QString& b, const QString& c)
{
    const auto account = data::readCurrencyRate(*goWaehrungDB, c);
    if (!account)
        return std::nullopt;
    Rates r;
    r.base = data::readCurrencyRate(*goWaehrungDB, b).value_or(data::CurrencyRate{});
    r.account = *account;
    return r;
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

    // Field positions once: the loop below runs over every booking.
    table::DBSERVER& ea = *goEADB;
    const int fKto = ea.FIELDPOS(QStringLiteral("KTO")), fWe = ea.FIELDPOS(QStringLiteral("WE")),
              fBwe = ea.FIELDPOS(QStringLiteral("BWE")), fBetrag = ea.FIELDPOS(QStringLiteral("Betrag")),
              fSaldo = ea.FIELDPOS(QStringLiteral("Saldo")), fBetragBW = ea.FIELDPOS(QStringLiteral("Betrag_BW")),
              fSaldoBW = ea.FIELDPOS(QStringLiteral("Saldo_BW"));
    auto text = [&](int position) { return ea.FIELDGET(position).toString(); };
    // The currency as stored, without its trailing blanks: compared as
    // bytes, turned into text only when it changes.
    auto currencyBytes = [&] {
        QByteArrayView we = ea.fieldBytes(fWe);
        while (!we.isEmpty() && we.back() == ' ')
            we.chop(1);
        return we;
    };

    QStringList missing; // currencies without a row, told once each
    qint64 k = 0;
    while (!goEADB->EoF() && group(*goEADB) == current) {
        const QString account = text(fKto);
        const QByteArray accountBytes = ea.fieldBytes(fKto).toByteArray();
        Money balance;
        const bool hasAccount = goFinUGDB->SEEK(account);
        if (hasAccount)
            balance = amount(*goFinUGDB, "Anf_Betrag");

        const QString b = rt::Trim(text(fBwe));
        QString c = rt::Trim(text(fWe));
        bool convert = false;
        std::optional<Rates> f;
        auto lookUp = [&] {
            convert = c != b;
            f = convert ? rates(b, c) : std::optional<Rates>(Rates{});
            if (!f && !missing.contains(c))
                missing << c;
        };
        lookUp();
        QByteArray cBytes = currencyBytes().toByteArray();
        if (convert && f && hasAccount)
            goFinUGDB->FIELDPUT(QStringLiteral("Anf_BetrBW"),
                               QVariant::fromValue(f->convert(amount(*goFinUGDB, "Anf_Betrag"))));

        while (!ea.EoF() && ea.fieldBytes(fKto) == accountBytes) {
            const Money betrag = ea.fieldMoney(fBetrag);
            balance += betrag;
            if (const QByteArrayView we = currencyBytes(); we != cBytes) {
                cBytes = we.toByteArray();
                c = rt::Trim(text(fWe));
                lookUp();
            }
            // The three fields in one change of the record.
            if (!convert)
                ea.putMoney({{fSaldo, balance}, {fBetragBW, betrag}, {fSaldoBW, balance}});
            else if (f)
                ea.putMoney({{fSaldo, balance}, {fBetragBW, f->convert(betrag)}, {fSaldoBW, f->convert(balance)}});
            else
                ea.putMoney(fSaldo, balance); // without a rate the base amounts keep their values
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
