#include "data/saldo_neurechnen.h"

#include "data/fields.h"
#include "data/baseamount.h"
#include "data/fieldfit.h"
#include "framework/globals.h"
#include "data/opendbglobal.h"
#include "platform/rt/money.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"
#include "framework/dlgprogress.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

Money amount(table::DBSERVER& s, table::Field field) { return s.fieldMoney(field); }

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

    table::DBSERVER& ea = *goEADB;
    const QString g = rt::Left(arg, 1);
    // The bookings in EAKTO order, of one group through a scope on it, read
    // straight from the table without moving the cursor: a pass knows the
    // records ahead and has them fetched early. Hidden ones are passed over
    // as a walk would.
    std::vector<std::uint32_t> order;
    if (all) {
        order = ea.orderRecords();
    } else {
        const QVariant top = ea.ORDERSCOPE(table::TOPSCOPE, g), bottom = ea.ORDERSCOPE(table::BOTTOMSCOPE, g);
        order = ea.orderRecords();
        ea.ORDERSCOPE(table::TOPSCOPE, top);
        ea.ORDERSCOPE(table::BOTTOMSCOPE, bottom);
    }
    order.erase(std::remove_if(order.begin(), order.end(), [&](std::uint32_t r) { return ea.isHidden(r); }),
                order.end());
    const qint64 barCount = all ? qint64(ea.LASTREC()) : qint64(order.size());
    dlg.COUNT(barCount);

    // Field positions once: the loop below runs over every booking.
    const QList<table::FieldDef>& defs = ea.fields();
    const int fKto = ea.FIELDPOS(fld::EADB::KTO), fWe = ea.FIELDPOS(fld::EADB::WE),
              fBwe = ea.FIELDPOS(fld::EADB::BWE), fBetrag = ea.FIELDPOS(fld::EADB::Betrag),
              fSaldo = ea.FIELDPOS(fld::EADB::Saldo), fBetragBW = ea.FIELDPOS(fld::EADB::Betrag_BW),
              fSaldoBW = ea.FIELDPOS(fld::EADB::Saldo_BW), fDatum = ea.FIELDPOS(fld::EADB::Datum);
    const table::FieldDef* fields[] = {data::numericField(ea, fld::EADB::Saldo),
                                       data::numericField(ea, fld::EADB::Betrag_BW),
                                       data::numericField(ea, fld::EADB::Saldo_BW)};
    const table::FieldDef* openingField = data::numericField(*goFinUGDB, fld::FinUG::Anf_BetrBW);
    QByteArray rec; // the booking at hand
    auto bytes = [&](int position) {
        const table::FieldDef& f = defs[position - 1];
        return QByteArrayView(rec.constData() + f.offset, f.width);
    };
    auto text = [&](int position) { return table::decodeField(defs[position - 1], rec.constData()).toString(); };
    auto money = [&](int position) {
        return Money::fromCents(table::decodeCents(defs[position - 1], rec.constData()));
    };
    // The currency as stored, without its trailing blanks: compared as
    // bytes, turned into text only when it changes.
    auto currencyBytes = [&] {
        QByteArrayView we = bytes(fWe);
        while (!we.isEmpty() && we.back() == ' ')
            we.chop(1);
        return we;
    };

    QStringList missing; // currencies without a row, told once each
    // The walk computes every value first and answers the first that would
    // not fit (nothing is written then); the values are written afterwards
    // in record order, a sequential pass over the file instead of a second
    // walk through the index. A booking whose fields already hold its
    // values is left as it is.
    struct Change {
        std::uint32_t recno;
        Money values[3];
    };
    struct Opening {
        std::uint32_t recno;
        Money value;
    };
    // By record number (recno 0: nothing to write), kept from call to
    // call: a large table's vector costs more to make than to fill.
    static std::vector<Change> changes;
    changes.assign(std::size_t(ea.LASTREC()) + 1, Change{});
    std::vector<Opening> openings;
    auto walk = [&]() -> QString {
        QByteArray encoded; // the values as the fields would hold them
        QByteArray accountBytes;
        QString account, b, c;
        Money balance;
        bool convert = false;
        std::optional<Rates> f;
        QByteArray cBytes;
        auto lookUp = [&] {
            convert = c != b;
            f = convert ? rates(b, c) : std::optional<Rates>(Rates{});
            if (!f && !missing.contains(c))
                missing << c;
        };
        auto date = [&] { return rt::DTOC(table::decodeField(defs[fDatum - 1], rec.constData()).toDate()); };
        auto label = [&] {
            return QStringLiteral("Der Kontostand von ") + rt::AllTrim(account) + QStringLiteral(" am ") + date();
        };
        qint64 barShare = -1;
        constexpr std::size_t Ahead = 16;
        for (std::size_t i = 0; i < std::min(Ahead, order.size()); ++i)
            ea.prefetchRecord(order[i]);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i + Ahead < order.size())
                ea.prefetchRecord(order[i + Ahead]);
            const std::uint32_t recno = order[i];
            ea.readRecordAt(recno, rec);
            if (i == 0 || bytes(fKto) != accountBytes) {
                // The first booking of an account.
                account = text(fKto);
                accountBytes = bytes(fKto).toByteArray();
                balance = Money();
                const bool hasAccount = goFinUGDB->SEEK(account);
                if (hasAccount)
                    balance = amount(*goFinUGDB, fld::FinUG::Anf_Betrag);
                b = rt::Trim(text(fBwe));
                c = rt::Trim(text(fWe));
                lookUp();
                cBytes = currencyBytes().toByteArray();
                if (convert && f && hasAccount) {
                    const Money opening = f->convert(amount(*goFinUGDB, fld::FinUG::Anf_Betrag));
                    if (!data::fitsField(openingField, opening))
                        return data::tooLargeText(QStringLiteral("Der Anfangssaldo in Basiswährung von ")
                                                      + rt::AllTrim(account),
                                                  opening, *openingField);
                    openings.push_back({goFinUGDB->RECNO(), opening});
                }
            }
            const Money betrag = money(fBetrag);
            balance += betrag;
            if (const QByteArrayView we = currencyBytes(); we != cBytes) {
                cBytes = we.toByteArray();
                c = rt::Trim(text(fWe));
                lookUp();
            }
            // Without a rate the base amounts keep their values.
            const Change change{recno,
                                {balance, !convert ? betrag : f ? f->convert(betrag) : money(fBetragBW),
                                 !convert ? balance : f ? f->convert(balance) : money(fSaldoBW)}};
            if (encoded.size() != rec.size())
                encoded = rec;
            bool differs = false;
            for (int k = 0; k < 3; ++k) {
                const table::FieldDef* field = fields[k];
                // The encoder the table writes with decides what fits.
                if (!table::encodeCents(*field, change.values[k].cents(), encoded.data(), nullptr))
                    return data::tooLargeText(k == 1 ? QStringLiteral("Der Betrag in Basiswährung einer Buchung von ")
                                                           + rt::AllTrim(account) + QStringLiteral(" am ") + date()
                                                     : label() + (k == 2 ? QStringLiteral(" in Basiswährung") : QString()),
                                              change.values[k], *field);
                differs = differs
                          || std::memcmp(encoded.constData() + field->offset, rec.constData() + field->offset,
                                         std::size_t(field->width)) != 0;
            }
            if (differs)
                changes[recno] = change;
            // The bar shows whole percents: it is told when its percent
            // changes, and every few hundred bookings so events go through.
            if (i % 10 == 0) {
                const qint64 share = (qint64(i) + 1) * 100 / std::max<qint64>(barCount, 1);
                if (share != barShare || i % 500 == 0) {
                    barShare = share;
                    dlg.UPDATEBAR(qint64(i) + 1);
                }
            }
        }
        return {};
    };
    // The values into the records, in file order; the cursors end where
    // the walk left them. Views hear of it once, at the end. The bar has
    // followed the walk, which is most of the work.
    auto write = [&]() -> QString {
        const std::uint32_t finEnd = goFinUGDB->RECNO();
        QString refused;
        goFinUGDB->SUSPENDNOTIFICATION();
        const int fOpening = goFinUGDB->FIELDPOS(fld::FinUG::Anf_BetrBW);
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
        ea.RESETNOTIFICATION();
        return refused;
    };

    QString refusal = walk();
    if (refusal.isEmpty()) {
        refusal = write();
        // A write or commit refused midway: nothing of the pass stays.
        if (refusal.isEmpty() && !goEADB->COMMIT())
            refusal = goEADB->lastError();
        if (refusal.isEmpty() && !goFinUGDB->COMMIT())
            refusal = goFinUGDB->lastError();
        if (!refusal.isEmpty()) {
            goEADB->discardChanges();
            goFinUGDB->discardChanges();
            missing.clear();
        }
    } else {
        missing.clear(); // told only when the values are written
        refusal += QStringLiteral(" Es wurde nichts neu berechnet.");
    }
    // The cursor where a walk would have ended: past the last booking of
    // the pass, or where the seek of a group without bookings left it.
    if (order.empty()) {
        if (all)
            ea.GOTOP();
        else
            ea.SEEK(g);
    } else {
        ea.GOTO(order.back());
        ea.SKIP();
    }
    dlg.ENDDIALOG();

    if (!refusal.isEmpty())
        ui::Dialogs::instance().warning(nullptr, refusal, gcAchtung);
    for (const QString& code : missing)
        ui::Dialogs::instance().warning(nullptr, QStringLiteral("Für die Währung ") + code
                                                     + QStringLiteral(" wurde kein Kurs gefunden!\r\nDie Beträge in Basiswährung wurden nicht neu berechnet."));
}
