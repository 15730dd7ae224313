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
#include "platform/table/memoryorder.h"
#include "platform/ui/dialogs.h"
#include "platform/zip/ziparchive.h"
#include "framework/dlgprogress.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <numeric>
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

bool SALDO_NEURECHNEN(const std::optional<QString>& cGruppe)
{
    if (!goEADB || !goFinUGDB || !goWaehrungDB)
        return false;
    const QString arg = cGruppe.value_or(QString());
    const bool all = arg.isEmpty() || arg.compare(QLatin1String("alle"), Qt::CaseInsensitive) == 0;

    DLGPROGRESS dlg;
    dlg.CAPTION(QStringLiteral("Saldo Neu Berechnung..."));
    dlg.CANCEL(false);
    dlg.SHOW(3);
    dlg.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    // Without these orders (an index file missing) the walk would take the
    // bookings as they lie in the file and give each account the balances
    // of others: nothing is computed.
    const std::pair<table::DBSERVER*, const char*> orders[] = {{goFinUGDB.get(), "FinHGUG"}, {goEADB.get(), "EAKTO"}};
    for (const auto& [server, order] : orders) {
        if (!server->SETORDER(QString::fromLatin1(order))) {
            dlg.ENDDIALOG();
            ui::Dialogs::instance().warning(
                nullptr, server->lastError() + QStringLiteral(" Es wurde nichts neu berechnet."), gcAchtung);
            return false;
        }
    }

    table::DBSERVER& ea = *goEADB;
    const QString g = rt::Left(arg, 1);
    // The bookings in EAKTO order, of one group through a scope on it.
    std::vector<std::uint32_t> order;
    if (all) {
        order = ea.orderRecords();
    } else {
        const QVariant top = ea.ORDERSCOPE(table::TOPSCOPE, g), bottom = ea.ORDERSCOPE(table::BOTTOMSCOPE, g);
        order = ea.orderRecords();
        ea.ORDERSCOPE(table::TOPSCOPE, top);
        ea.ORDERSCOPE(table::BOTTOMSCOPE, bottom);
    }

    // What the walk needs of each booking, read once in file order into a
    // small record of its own at the booking's place in the walk: the walk
    // then goes through memory one record after the other, and only the
    // copies land out of order (a store need not be waited for, a read
    // does). Such a record holds the fields the walk reads (in their order
    // in the table, so neighbours are copied at once). The walk leaves
    // each booking's values and the fields whose stored bytes they change
    // in a second array by record number, which the writes go through in
    // file order.
    enum Part { Kto, We, Bwe, Datum, Betrag, Saldo, BetragBW, SaldoBW, Parts };
    const QList<table::FieldDef>& defs = ea.fields();
    const int positions[Parts] = {ea.FIELDPOS(fld::EADB::KTO),    ea.FIELDPOS(fld::EADB::WE),
                                  ea.FIELDPOS(fld::EADB::BWE),    ea.FIELDPOS(fld::EADB::Datum),
                                  ea.FIELDPOS(fld::EADB::Betrag), ea.FIELDPOS(fld::EADB::Saldo),
                                  ea.FIELDPOS(fld::EADB::Betrag_BW), ea.FIELDPOS(fld::EADB::Saldo_BW)};
    int byOffset[Parts];
    std::iota(std::begin(byOffset), std::end(byOffset), 0);
    std::sort(std::begin(byOffset), std::end(byOffset),
              [&](int x, int y) { return defs[positions[x] - 1].offset < defs[positions[y] - 1].offset; });
    QList<table::FieldDef> laidOut;
    for (const int k : byOffset)
        laidOut << defs[positions[k] - 1];
    table::layoutFields(laidOut);
    table::FieldDef parts[Parts];
    struct Run {
        int from, to, width;
    };
    std::vector<Run> runs; // spans of the booking copied as they are
    for (int j = 0; j < Parts; ++j) {
        const table::FieldDef& from = defs[positions[byOffset[j]] - 1];
        parts[byOffset[j]] = laidOut[j];
        if (!runs.empty() && runs.back().from + runs.back().width == from.offset)
            runs.back().width += from.width;
        else
            runs.push_back({from.offset, laidOut[j].offset, from.width});
    }
    const std::size_t length = std::size_t(laidOut.back().offset + laidOut.back().width);
    // A large table's buffers cost more to make (fresh pages) than to
    // fill: they are kept between passes, and new ones have huge pages.
    const std::uint32_t lastRec = ea.LASTREC();
    std::vector<char> booked = table::MemoryOrder::buffer(order.size() * length);
    // The walk's bookings by record number: their place in the walk + 1,
    // 0 for none.
    std::vector<std::uint32_t> place(std::size_t(lastRec) + 1, 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        place[order[i]] = std::uint32_t(i + 1);
    std::vector<std::uint32_t> inFileOrder;
    inFileOrder.reserve(order.size());
    for (std::uint32_t r = 1; r <= lastRec; ++r)
        if (place[r] != 0)
            inFileOrder.push_back(r);
    std::vector<char> hidden(order.size(), 0); // by place: passed over as a walk would
    ea.readRecordsAt(inFileOrder, [&](std::uint32_t recno, const char* record) {
        const std::size_t at = place[recno] - 1;
        // Only a deleted booking can be hidden.
        if (record[0] == '*' && ea.isHidden(recno)) {
            hidden[at] = 1;
            place[recno] = 0;
            return;
        }
        char* to = booked.data() + at * length;
        for (const Run& run : runs)
            std::memcpy(to + run.to, record + run.from, std::size_t(run.width));
    });
    // What the walk leaves for a booking: the values and which to write
    // (bit k: values[k]). The walk leaves them by place, one after the
    // other; those that change anything are then put by record number in
    // a loop of their own (stores out of order would hold up the walk's).
    struct Outcome {
        std::int64_t values[3];
        char differs;
    };
    std::vector<char> byPlace = table::MemoryOrder::buffer(order.size() * sizeof(Outcome));
    std::vector<char> outcomes = table::MemoryOrder::buffer((std::size_t(lastRec) + 1) * sizeof(Outcome));
    auto outcomeAt = [](std::vector<char>& in, std::size_t k) {
        return reinterpret_cast<Outcome*>(in.data() + k * sizeof(Outcome));
    };
    auto outcomeOf = [&](std::uint32_t recno) { return outcomeAt(outcomes, recno); };
    const qint64 walked = qint64(std::count(hidden.begin(), hidden.end(), char(0)));
    const qint64 barCount = all ? qint64(lastRec) : walked;
    dlg.COUNT(barCount);

    const table::FieldDef* const fields[] = {&parts[Saldo], &parts[BetragBW], &parts[SaldoBW]};
    const bool balancesAlike = parts[Saldo].width == parts[SaldoBW].width
                               && parts[Saldo].decimals == parts[SaldoBW].decimals;
    const table::FieldDef* openingField = data::numericField(*goFinUGDB, fld::FinUG::Anf_BetrBW);
    char* rec = nullptr; // the booking at hand
    auto bytes = [&](Part part) {
        const table::FieldDef& f = parts[part];
        return QByteArrayView(rec + f.offset, f.width);
    };
    auto text = [&](Part part) { return table::decodeField(parts[part], rec).toString(); };
    auto money = [&](Part part) { return Money::fromCents(table::decodeCents(parts[part], rec)); };
    // The currency as stored, without its trailing blanks: compared as
    // bytes, turned into text only when it changes.
    auto currencyBytes = [&] {
        QByteArrayView we = bytes(We);
        while (!we.isEmpty() && we.back() == ' ')
            we.chop(1);
        return we;
    };

    QStringList missing; // currencies without a row, told once each
    // The walk computes every value first and answers the first that would
    // not fit (nothing is written then); the values are written afterwards
    // in record order, a sequential pass over the file. Only the fields
    // whose stored bytes change are written.
    struct Opening {
        std::uint32_t recno;
        Money value;
        Money was; // to put back
    };
    std::vector<Opening> openings;
    auto walk = [&]() -> QString {
        std::vector<char> encoded(length); // the values as the fields would hold them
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
        auto date = [&] { return rt::DTOC(table::decodeField(parts[Datum], rec).toDate()); };
        auto label = [&] {
            return QStringLiteral("Der Kontostand von ") + rt::AllTrim(account) + QStringLiteral(" am ") + date();
        };
        qint64 barShare = -1;
        std::size_t i = 0; // bookings walked
        for (std::size_t at = 0; at < order.size(); ++at) {
            if (hidden[at] != 0)
                continue;
            rec = booked.data() + at * length;
            if (i == 0 || bytes(Kto) != accountBytes) {
                // The first booking of an account.
                account = text(Kto);
                accountBytes = bytes(Kto).toByteArray();
                balance = Money();
                const bool hasAccount = goFinUGDB->SEEK(account);
                if (hasAccount)
                    balance = amount(*goFinUGDB, fld::FinUG::Anf_Betrag);
                b = rt::Trim(text(Bwe));
                c = rt::Trim(text(We));
                lookUp();
                cBytes = currencyBytes().toByteArray();
                if (convert && f && hasAccount) {
                    const Money opening = f->convert(amount(*goFinUGDB, fld::FinUG::Anf_Betrag));
                    if (!data::fitsField(openingField, opening))
                        return data::tooLargeText(QStringLiteral("Der Anfangssaldo in Basiswährung von ")
                                                      + rt::AllTrim(account),
                                                  opening, *openingField);
                    // Only a changed one: with none, the pass needs no copies to commit whole.
                    if (opening != amount(*goFinUGDB, fld::FinUG::Anf_BetrBW))
                        openings.push_back({goFinUGDB->RECNO(), opening, Money()});
                }
            }
            const Money betrag = money(Betrag);
            balance += betrag;
            if (const QByteArrayView we = currencyBytes(); we != cBytes) {
                cBytes = we.toByteArray();
                c = rt::Trim(text(We));
                lookUp();
            }
            // Without a rate the base amounts keep their values.
            const Money values[3] = {balance, !convert ? betrag : f ? f->convert(betrag) : money(BetragBW),
                                     !convert ? balance : f ? f->convert(balance) : money(SaldoBW)};
            char differs = 0;
            for (int k = 0; k < 3; ++k) {
                const table::FieldDef* field = fields[k];
                // The encoder the table writes with decides what fits. The
                // balance in base currency is mostly the balance: its text
                // is taken over.
                if (k == 2 && balancesAlike && values[2] == values[0])
                    std::memcpy(encoded.data() + field->offset, encoded.data() + fields[0]->offset,
                                std::size_t(field->width));
                else if (!table::encodeCents(*field, values[k].cents(), encoded.data(), nullptr))
                    return data::tooLargeText(k == 1 ? QStringLiteral("Der Betrag in Basiswährung einer Buchung von ")
                                                           + rt::AllTrim(account) + QStringLiteral(" am ") + date()
                                                     : label() + (k == 2 ? QStringLiteral(" in Basiswährung") : QString()),
                                              values[k], *field);
                if (std::memcmp(encoded.data() + field->offset, rec + field->offset, std::size_t(field->width)) != 0)
                    differs |= char(1 << k);
            }
            Outcome& o = *outcomeAt(byPlace, at);
            for (int k = 0; k < 3; ++k)
                o.values[k] = values[k].cents();
            o.differs = differs;
            // The bar shows whole percents: it is told when its percent
            // changes, and every few hundred bookings so events go through.
            if (i % 10 == 0) {
                const qint64 share = (qint64(i) + 1) * 100 / std::max<qint64>(barCount, 1);
                if (share != barShare || i % 500 == 0) {
                    barShare = share;
                    dlg.UPDATEBAR(qint64(i) + 1);
                }
            }
            ++i;
        }
        for (std::size_t at = 0; at < order.size(); ++at)
            if (const Outcome* o = outcomeAt(byPlace, at); o->differs != 0)
                *outcomeOf(order[at]) = *o;
        return {};
    };
    // The values into the records, in file order, or (back) the values
    // they had; the cursors end where the walk left them. Views hear of it
    // once, at the end. The bar has followed the walk, which is most of the work.
    const int fOpening = goFinUGDB->FIELDPOS(fld::FinUG::Anf_BetrBW);
    auto putOpenings = [&](bool back) -> QString {
        const std::uint32_t finEnd = goFinUGDB->RECNO();
        QString refused;
        goFinUGDB->SUSPENDNOTIFICATION();
        for (std::size_t k = 0; k < openings.size(); ++k) {
            Opening& o = openings[back ? openings.size() - 1 - k : k];
            goFinUGDB->GOTO(o.recno);
            if (!back)
                o.was = goFinUGDB->fieldMoney(fOpening);
            if (!goFinUGDB->putMoney(fOpening, back ? o.was : o.value)) {
                refused = goFinUGDB->lastError();
                break;
            }
        }
        goFinUGDB->GOTO(finEnd);
        goFinUGDB->RESETNOTIFICATION();
        return refused;
    };
    auto putBookings = [&](bool back) -> QString {
        QString refused;
        ea.SUSPENDNOTIFICATION();
        for (const std::uint32_t recno : inFileOrder) {
            const Outcome& o = *outcomeOf(recno);
            if (o.differs == 0)
                continue;
            const char* was = booked.data() + (place[recno] - 1) * length;
            // The fields that change; the others would be written as they are.
            std::pair<int, Money> put[3];
            int n = 0;
            for (int k = 0; k < 3; ++k)
                if (o.differs & (1 << k))
                    put[n++] = {positions[Saldo + k],
                                Money::fromCents(back ? table::decodeCents(parts[Saldo + k], was) : o.values[k])};
            ea.GOTO(recno);
            const bool written = n == 1   ? ea.putMoney(put[0].first, put[0].second)
                                 : n == 2 ? ea.putMoney({put[0], put[1]})
                                          : ea.putMoney({put[0], put[1], put[2]});
            if (!written) {
                refused = ea.lastError();
                break;
            }
        }
        ea.RESETNOTIFICATION();
        return refused;
    };
    // Both tables or neither: with the accounts changed too, copies of both
    // are kept on the disk until both are in. A stop in between puts them
    // back at the next open; a refusal here puts back what was committed.
    // Empty, or the first refusal; `partly` when a put-back was refused
    // too, whose reason is told instead.
    bool partly = false;
    auto commit = [&]() -> QString {
        if (openings.empty())
            return goEADB->COMMIT() ? QString() : goEADB->lastError();
        const QFileInfo accounts(goFinUGDB->fileName());
        const QString folder = accounts.absolutePath();
        QString refused;
        const std::optional<QString> kept = ziparc::keepCopies(
            folder, {accounts.fileName(), QFileInfo(goEADB->fileName()).fileName()}, &refused);
        if (!kept)
            return refused;
        const bool accountsIn = goFinUGDB->COMMIT();
        const bool bookingsIn = accountsIn && goEADB->COMMIT();
        if (!accountsIn)
            refused = goFinUGDB->lastError();
        else if (!bookingsIn)
            refused = goEADB->lastError();
        else if (!ziparc::dropCopies(folder, *kept))
            refused = QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(folder);
        if (refused.isEmpty())
            return {};
        goEADB->discardChanges();
        goFinUGDB->discardChanges();
        auto putBack = [&](table::DBSERVER& server, const std::function<QString(bool)>& put) {
            QString why = put(true);
            if (why.isEmpty() && !server.COMMIT())
                why = server.lastError();
            if (!why.isEmpty()) {
                server.discardChanges();
                refused = why;
                partly = true;
            }
        };
        if (bookingsIn)
            putBack(*goEADB, putBookings);
        if (accountsIn)
            putBack(*goFinUGDB, putOpenings);
        // What the program goes on with is what stays: later work must not
        // be undone by the copy at the next open.
        ziparc::dropCopies(folder, *kept);
        return refused;
    };

    QString refusal = walk();
    if (refusal.isEmpty()) {
        refusal = putOpenings(false);
        if (refusal.isEmpty())
            refusal = putBookings(false);
        if (refusal.isEmpty())
            refusal = commit();
        if (!refusal.isEmpty()) {
            goEADB->discardChanges();
            goFinUGDB->discardChanges();
        }
    }
    if (!refusal.isEmpty()) {
        missing.clear(); // told only when the values are written
        if (!partly)
            refusal += QStringLiteral(" Es wurde nichts neu berechnet.");
    }
    // The cursor where a walk would have ended: past the last booking of
    // the pass, or where the seek of a group without bookings left it.
    std::size_t end = order.size();
    while (end > 0 && hidden[end - 1] != 0)
        --end;
    if (end == 0) {
        if (all)
            ea.GOTOP();
        else
            ea.SEEK(g);
    } else {
        ea.GOTO(order[end - 1]);
        ea.SKIP();
    }
    table::MemoryOrder::giveBack(std::move(booked));
    table::MemoryOrder::giveBack(std::move(outcomes));
    table::MemoryOrder::giveBack(std::move(byPlace));
    dlg.ENDDIALOG();

    if (!refusal.isEmpty())
        ui::Dialogs::instance().warning(nullptr, refusal, gcAchtung);
    for (const QString& code : missing)
        ui::Dialogs::instance().warning(nullptr, QStringLiteral("Für die Währung ") + code
                                                     + QStringLiteral(" wurde kein Kurs gefunden!\r\nDie Beträge in Basiswährung wurden nicht neu berechnet."));
    return refusal.isEmpty();
}

QString openingCurrency(const QString& kto, const QString& accountWe)
{
    const QString key = rt::PadR(kto, 3);
    if (goEADB && goEADB->SETORDER(QStringLiteral("EAKTO")) && goEADB->SEEK(key))
        return rt::AllTrim(goEADB->FIELDGET(fld::EADB::WE).toString());
    return rt::AllTrim(accountWe);
}
