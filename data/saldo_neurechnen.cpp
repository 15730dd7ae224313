#include "data/saldo_neurechnen.h"

#include "data/baseamount.h"
#include "data/fieldfit.h"
#include "framework/globals.h"
#include "data/opendbglobal.h"
#include "platform/rt/money.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"
#include "framework/dlgprogress.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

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

    // The first booking of the pass and the group it starts with.
    auto first = [&] {
        if (all) {
            goEADB->GOTOP();
            return group(*goEADB);
        }
        const QString g = rt::Left(arg, 1);
        goEADB->SEEK(g);
        return g;
    };
    if (all) {
        dlg.COUNT(goEADB->LASTREC());
    } else {
        const QString g = first();
        qint64 n = 0;
        for (; !goEADB->EoF() && group(*goEADB) == g; goEADB->SKIP())
            ++n;
        dlg.COUNT(n);
    }

    // Field positions once: the loop below runs over every booking.
    table::DBSERVER& ea = *goEADB;
    const int fKto = ea.FIELDPOS(QStringLiteral("KTO")), fWe = ea.FIELDPOS(QStringLiteral("WE")),
              fBwe = ea.FIELDPOS(QStringLiteral("BWE")), fBetrag = ea.FIELDPOS(QStringLiteral("Betrag")),
              fSaldo = ea.FIELDPOS(QStringLiteral("Saldo")), fBetragBW = ea.FIELDPOS(QStringLiteral("Betrag_BW")),
              fSaldoBW = ea.FIELDPOS(QStringLiteral("Saldo_BW")), fDatum = ea.FIELDPOS(QStringLiteral("Datum"));
    const table::FieldDef* fields[] = {data::numericField(ea, QStringLiteral("Saldo")),
                                       data::numericField(ea, QStringLiteral("Betrag_BW")),
                                       data::numericField(ea, QStringLiteral("Saldo_BW"))};
    const table::FieldDef* openingField = data::numericField(*goFinUGDB, QStringLiteral("Anf_BetrBW"));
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
    // The walk computes every value first and answers the first that would
    // not fit (nothing is written then); the values are written afterwards
    // in record order, a sequential pass over the file instead of a second
    // walk through the index.
    struct Change {
        std::uint32_t recno;
        Money values[3];
    };
    struct Opening {
        std::uint32_t recno;
        Money value;
    };
    // By record number (recno 0: not walked), kept from call to call: a
    // large table's vector costs more to make than to fill.
    static std::vector<Change> changes;
    changes.assign(std::size_t(ea.LASTREC()) + 1, Change{});
    std::vector<Opening> openings;
    auto walk = [&]() -> QString {
        qint64 k = 0;
        QString current = first();
        auto label = [&](const QString& account) {
            return QStringLiteral("Der Kontostand von ") + rt::AllTrim(account) + QStringLiteral(" am ")
                   + rt::DTOC(ea.FIELDGET(fDatum).toDate());
        };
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
            if (convert && f && hasAccount) {
                const Money opening = f->convert(amount(*goFinUGDB, "Anf_Betrag"));
                if (!data::fitsField(openingField, opening))
                    return data::tooLargeText(QStringLiteral("Der Anfangssaldo in Basiswährung von ")
                                                  + rt::AllTrim(account),
                                              opening, *openingField);
                openings.push_back({goFinUGDB->RECNO(), opening});
            }

            while (!ea.EoF() && ea.fieldBytes(fKto) == accountBytes) {
                const Money betrag = ea.fieldMoney(fBetrag);
                balance += betrag;
                if (const QByteArrayView we = currencyBytes(); we != cBytes) {
                    cBytes = we.toByteArray();
                    c = rt::Trim(text(fWe));
                    lookUp();
                }
                // Without a rate the base amounts keep their values.
                const Change change{ea.RECNO(),
                                    {balance, !convert ? betrag : f ? f->convert(betrag) : ea.fieldMoney(fBetragBW),
                                     !convert ? balance : f ? f->convert(balance) : ea.fieldMoney(fSaldoBW)}};
                for (int i = 0; i < 3; ++i)
                    if (!data::fitsField(fields[i], change.values[i]))
                        return data::tooLargeText(i == 1 ? QStringLiteral("Der Betrag in Basiswährung einer Buchung von ")
                                                               + rt::AllTrim(account) + QStringLiteral(" am ")
                                                               + rt::DTOC(ea.FIELDGET(fDatum).toDate())
                                                         : label(account) + (i == 2 ? QStringLiteral(" in Basiswährung")
                                                                                    : QString()),
                                                  change.values[i], *fields[i]);
                changes[change.recno] = change;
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
        return {};
    };
    // The values into the records, in file order; the cursors end where
    // the walk left them. Views hear of it once, at the end. The bar has
    // followed the walk, which is most of the work.
    auto write = [&]() -> QString {
        const std::uint32_t eaEnd = ea.RECNO(), finEnd = goFinUGDB->RECNO();
        QString refused;
        goFinUGDB->SUSPENDNOTIFICATION();
        const int fOpening = goFinUGDB->FIELDPOS(QStringLiteral("Anf_BetrBW"));
        for (const Opening& o : openings) {
            goFinUGDB->GOTO(o.recno);
            if (!goFinUGDB->putMoney(fOpening, o.value)) {
                refused = goFinUGDB->lastError();
                break;
            }
        }
        goFinUGDB->GOTO(finEnd);
        goFinUGDB->RESETNOTIFICATION();
        if (!refused.isEmpty())
            return refused;
        ea.SUSPENDNOTIFICATION();
        for (const Change& c : changes) {
            if (c.recno == 0)
                continue;
            ea.GOTO(c.recno);
            if (!ea.putMoney({{fSaldo, c.values[0]}, {fBetragBW, c.values[1]}, {fSaldoBW, c.values[2]}})) {
                refused = ea.lastError();
                break;
            }
        }
        ea.GOTO(eaEnd);
        ea.RESETNOTIFICATION();
        return refused;
    };

    QString refusal = walk();
    if (refusal.isEmpty()) {
        refusal = write();
        goEADB->COMMIT();
        goFinUGDB->COMMIT();
    } else {
        missing.clear(); // told only when the values are written
        refusal += QStringLiteral(" Es wurde nichts neu berechnet.");
    }
    dlg.ENDDIALOG();

    if (!refusal.isEmpty())
        ui::Dialogs::instance().warning(nullptr, refusal, gcAchtung);
    for (const QString& code : missing)
        ui::Dialogs::instance().warning(nullptr, QStringLiteral("Für die Währung ") + code
                                                     + QStringLiteral(" wurde kein Kurs gefunden!\r\nDie Beträge in Basiswährung wurden nicht neu berechnet."));
}
