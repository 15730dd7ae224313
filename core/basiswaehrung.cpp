#include "core/basiswaehrung.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/saldo_neurechnen.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"
#include "platform/table/fileops.h"
#include "platform/ui/dialogs.h"
#include "platform/zip/ziparchive.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <functional>
#include <optional>

namespace {

using i128 = __int128;

std::int64_t units(double x, double scale) { return std::isfinite(x * scale) ? std::llround(x * scale) : 0; }

// a * num / den rounded once, half away from zero (den > 0).
std::optional<std::int64_t> mulDiv(std::int64_t a, i128 num, i128 den)
{
    i128 p = 0;
    if (den <= 0 || __builtin_mul_overflow(i128(a), num, &p))
        return std::nullopt;
    const bool neg = p < 0;
    const i128 m = neg ? -p : p;
    i128 q = m / den;
    if (2 * (m % den) >= den)
        ++q;
    if (q > i128(INT64_MAX))
        return std::nullopt;
    return neg ? -std::int64_t(q) : std::int64_t(q);
}

// The values of some fields of every record of a table, to put back.
class Snapshot {
public:
    Snapshot(table::DBSERVER* s, std::initializer_list<table::Field> fields) : m_server(s)
    {
        if (!m_server)
            return;
        // Positions once: the bookings' snapshot reads every record.
        for (table::Field f : fields)
            m_fields << m_server->FIELDPOS(f);
        for (std::uint32_t r = 1; r <= m_server->LASTREC(); ++r) {
            m_server->GOTO(r);
            QVariantList row;
            for (int f : m_fields)
                row << m_server->FIELDGET(f);
            m_rows << row;
        }
    }
    // False when the disk refuses the commit: then the table keeps nothing
    // of the values put back, in memory either, for a later commit to write.
    bool restore()
    {
        if (!m_server)
            return true;
        for (std::uint32_t r = 1; r <= std::uint32_t(m_rows.size()); ++r) {
            m_server->GOTO(r);
            // The values were read from these very fields: they fit again.
            for (int i = 0; i < m_fields.size(); ++i)
                (void)m_server->FIELDPUT(m_fields[i], m_rows[int(r) - 1][i]);
        }
        if (m_server->COMMIT())
            return true;
        m_server->discardChanges();
        return false;
    }
    table::DBSERVER& server() { return *m_server; }
    const table::DBSERVER& server() const { return *m_server; }

private:
    table::DBSERVER* m_server;
    QList<int> m_fields;
    QList<QVariantList> m_rows;
};

class Conversion {
public:
    // f = MW(new) / KursF(new) / MW(old), as whole numbers of the stored decimals.
    Conversion(std::int64_t mwNew, std::int64_t kursFNew, std::int64_t mwOld)
        : m_num(i128(mwNew) * 10000000), m_den(i128(kursFNew) * mwOld)
    {
    }
    std::optional<Money> money(Money m) const
    {
        auto c = mulDiv(m.cents(), m_num, m_den);
        return c ? std::optional<Money>(Money::fromCents(*c)) : std::nullopt;
    }
    std::optional<std::int64_t> whole(std::int64_t v) const { return mulDiv(v, m_num, m_den); }

private:
    i128 m_num, m_den;
};

bool putMoney(table::DBSERVER& s, table::Field field, const std::optional<Money>& m)
{
    return m && s.FIELDPUT(field, QVariant::fromValue(*m));
}

// Each row of the currency table of client cID, until `row` answers false;
// nothing when the client has no such table.
void eachCurrency(const QString& cID, const std::function<bool(table::DBSERVER&)>& row)
{
    const QString id = rt::AllTrim(cID);
    const QString code = !id.isEmpty() && id != rt::Right(gcMandant, 1) ? QStringLiteral("M") + id : gcMandant;
    const QString folder = gcDatenPfad + QStringLiteral("Mandant_") + code + QStringLiteral("/");
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    const QString file = folder + code + QStringLiteral("WKurs");
    if (!table::fileExists(file + QStringLiteral(".DBF")))
        return;
    WAEHRUNGDB server(file);
    if (!server.USED())
        return;
    for (server.GOTOP(); !server.EoF() && row(server); server.SKIP()) {
    }
}

QString lookUp(const QString& cID, table::Field flag)
{
    QString we = QStringLiteral(" ");
    eachCurrency(cID, [&](table::DBSERVER& server) {
        if (!server.FIELDGET(flag).toBool())
            return true;
        we = server.FIELDGET(fld::WKurs::WE).toString();
        return false;
    });
    return we;
}

} // namespace

bool SET_BASISWAEHRUNG(const QString& cNeu, const QString& cAlt)
{
    auto refuse = [](const QString& text) {
        ui::Dialogs::instance().warning(nullptr, text, gcAchtung);
        return false;
    };
    if (!goWaehrungDB || !goEADB || !goFinUGDB || !goBudgetDB || !goKfzDB || !goFsaDB)
        return refuse(QStringLiteral("Die Basiswährung kann nicht umgestellt werden: der Mandant ist nicht geöffnet."));
    const QString neu = rt::PadR(rt::AllTrim(cNeu), 3), alt = rt::PadR(rt::AllTrim(cAlt), 3);
    goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
    if (rt::Empty(neu) || !goWaehrungDB->SEEK(neu)) {
        goWaehrungDB->COMMIT();
        return refuse(QStringLiteral("Die neue Basiswährung wurde nicht gefunden!"));
    }
    const std::int64_t kB = units(goWaehrungDB->FIELDGET(fld::WKurs::KursB).toDouble(), 1e7);
    const std::int64_t kF = units(goWaehrungDB->FIELDGET(fld::WKurs::KursF).toDouble(), 1e7);
    const std::int64_t mwNew = units(goWaehrungDB->FIELDGET(fld::WKurs::MW).toDouble(), 1e6);
    if (kB <= 0 || kF <= 0 || mwNew <= 0)
        return refuse(QStringLiteral("Die Basiswährung kann nicht umgestellt werden:\r\nFür die Währung ") + rt::Trim(neu)
                      + QStringLiteral(" fehlt ein Kurs oder die Mengeneinheit."));
    std::int64_t mwOld = 0;
    if (!rt::Empty(alt) && goWaehrungDB->SEEK(alt))
        mwOld = units(goWaehrungDB->FIELDGET(fld::WKurs::MW).toDouble(), 1e6);
    if (mwOld <= 0)
        return refuse(QStringLiteral("Die Basiswährung kann nicht umgestellt werden:\r\nDie bisherige Basiswährung ")
                      + rt::Trim(alt) + QStringLiteral(" wurde nicht gefunden oder hat keine Mengeneinheit."));
    const Conversion f(mwNew, kF, mwOld);

    // Everything this function writes, to put back when a write fails.
    QList<Snapshot> copies;
    copies << Snapshot(goWaehrungDB.get(), {fld::WKurs::BW, fld::WKurs::Datum, fld::WKurs::KursB, fld::WKurs::KursF})
           << Snapshot(goKfzDB.get(), {fld::KFZDB::UnBuchWert, fld::KFZDB::NeuWert, fld::KFZDB::RestWert})
           << Snapshot(goFinUGDB.get(), {fld::FinUG::Anf_BetrBW}) << Snapshot(goFsaDB.get(), {fld::FSA::Betrag})
           << Snapshot(goBudgetDB.get(), {fld::Budget::PlanBetrag})
           << Snapshot(goEADB.get(), {fld::EADB::Betrag_BW, fld::EADB::Saldo_BW, fld::EADB::BWE});

    // The same tables copied on the disk until the last commit is done: a
    // power cut or a kill in between puts them all back at the next open,
    // so that rates and amounts never stand on two bases.
    const QString folder = QFileInfo(goEADB->fileName()).absolutePath();
    QStringList names;
    for (Snapshot& s : copies) {
        if (!s.server().COMMIT())
            return refuse(QStringLiteral("Die Basiswährung kann nicht umgestellt werden:\r\n") + refusalText(s.server()));
        names << QFileInfo(s.server().fileName()).fileName();
    }
    QString why;
    const std::optional<QString> kept = ziparc::keepCopies(folder, names, &why);
    if (!kept)
        return refuse(QStringLiteral("Die Basiswährung kann nicht umgestellt werden:\r\n") + why);
    bool ok = true;
    auto check = [&ok](bool written) { ok = ok && written; };

    // Rates on the new base.
    for (goWaehrungDB->GOTOP(); ok && !goWaehrungDB->EoF(); goWaehrungDB->SKIP()) {
        if (goWaehrungDB->FIELDGET(fld::WKurs::WE).toString() == neu) {
            check(goWaehrungDB->FIELDPUT(fld::WKurs::BW, true));
            check(goWaehrungDB->FIELDPUT(fld::WKurs::Datum, rt::Today()));
            check(goWaehrungDB->FIELDPUT(fld::WKurs::KursB, 1.0));
            check(goWaehrungDB->FIELDPUT(fld::WKurs::KursF, 1.0));
        } else {
            check(goWaehrungDB->FIELDPUT(fld::WKurs::BW, false));
            for (auto [field, by] : {std::pair{fld::WKurs::KursB, kB}, std::pair{fld::WKurs::KursF, kF}}) {
                const auto r = mulDiv(units(goWaehrungDB->FIELDGET(field).toDouble(), 1e7), 10000000, by);
                check(r && goWaehrungDB->FIELDPUT(field, double(*r) / 1e7));
            }
        }
    }
    check(goWaehrungDB->COMMIT());

    DLGPROGRESS dlg;
    dlg.CAPTION(QStringLiteral("Umrechnung Buchbetrag ..."));
    dlg.CANCEL(false);
    dlg.COUNT(qint64(goBudgetDB->LASTREC()) + goEADB->LASTREC());
    dlg.SHOW(3);
    dlg.UPDATETEXT(QStringLiteral("Bitte warten ..."));
    qint64 n = 0;
    auto step = [&] {
        if (n % 10 == 0)
            dlg.UPDATEBAR(n + 1);
        ++n;
    };
    // Every record by number, deleted ones included, whatever order is set.
    auto each = [&ok](table::DBSERVER& s, const std::function<void()>& fn) {
        for (std::uint32_t r = 1; ok && r <= s.LASTREC(); ++r)
            if (s.GOTO(r))
                fn();
        ok = s.COMMIT() && ok;
    };

    each(*goKfzDB, [&] {
        for (table::Field field : {fld::KFZDB::UnBuchWert, fld::KFZDB::NeuWert, fld::KFZDB::RestWert})
            check(putMoney(*goKfzDB, field, f.money(goKfzDB->fieldMoney(field))));
    });
    each(*goFinUGDB, [&] {
        // An opening balance kept in the new base currency is taken as it
        // is; that of an account changed over since is in its old currency.
        const QString kto =
            goFinUGDB->FIELDGET(fld::FinUG::HG).toString() + goFinUGDB->FIELDGET(fld::FinUG::UG).toString();
        const QString we = rt::PadR(openingCurrency(kto, goFinUGDB->FIELDGET(fld::FinUG::WE).toString()), 3);
        const auto value = we == neu ? std::optional<Money>(goFinUGDB->fieldMoney(fld::FinUG::Anf_Betrag))
                                     : f.money(goFinUGDB->fieldMoney(fld::FinUG::Anf_BetrBW));
        check(putMoney(*goFinUGDB, fld::FinUG::Anf_BetrBW, value));
    });
    each(*goFsaDB, [&] {
        const auto v = f.whole(std::llround(goFsaDB->FIELDGET(fld::FSA::Betrag).toDouble()));
        check(v && goFsaDB->FIELDPUT(fld::FSA::Betrag, double(*v)));
    });
    each(*goBudgetDB, [&] {
        check(putMoney(*goBudgetDB, fld::Budget::PlanBetrag, f.money(goBudgetDB->fieldMoney(fld::Budget::PlanBetrag))));
        step();
    });
    // A pass over every booking: fields are read typed, without a QVariant,
    // by positions found once.
    const QByteArray neuBytes = rt::toCp1252(neu).value_or(QByteArray());
    const int fWe = goEADB->FIELDPOS(fld::EADB::WE), fBetrag = goEADB->FIELDPOS(fld::EADB::Betrag),
              fBetragBW = goEADB->FIELDPOS(fld::EADB::Betrag_BW), fBwe = goEADB->FIELDPOS(fld::EADB::BWE);
    each(*goEADB, [&] {
        const bool inNew = goEADB->fieldBytes(fWe) == QByteArrayView(neuBytes);
        const auto value =
            inNew ? std::optional<Money>(goEADB->fieldMoney(fBetrag)) : f.money(goEADB->fieldMoney(fBetragBW));
        check(value && goEADB->FIELDPUT(fBetragBW, QVariant::fromValue(*value)));
        check(goEADB->FIELDPUT(fBwe, neu));
        step();
    });

    // Base balances follow the rule of the running balance again: the
    // opening base balance plus the base amounts up to each booking.
    if (ok) {
        goEADB->SETORDER(QStringLiteral("EAKTO"));
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        const int fKto = goEADB->FIELDPOS(fld::EADB::KTO), fBetragBW = goEADB->FIELDPOS(fld::EADB::Betrag_BW),
                  fSaldoBW = goEADB->FIELDPOS(fld::EADB::Saldo_BW);
        QByteArray account;
        Money balance;
        for (goEADB->GOTOP(); ok && !goEADB->EoF(); goEADB->SKIP()) {
            if (const QByteArrayView kto = goEADB->fieldBytes(fKto); kto != account || account.isNull()) {
                account = kto.toByteArray();
                balance =
                    goFinUGDB->SEEK(rt::fromCp1252(account)) ? goFinUGDB->fieldMoney(fld::FinUG::Anf_BetrBW) : Money();
            }
            balance += goEADB->fieldMoney(fBetragBW);
            check(goEADB->putMoney(fSaldoBW, balance));
        }
        ok = goEADB->COMMIT() && ok;
    }
    dlg.ENDDIALOG();
    // Kept, the copies would undo the change at the next open.
    ok = ok && ziparc::dropCopies(folder, *kept);

    if (!ok) {
        // Every table is put back that can be; the first refusal is told.
        const Snapshot* refused = nullptr;
        for (Snapshot& s : copies)
            if (!s.restore() && !refused)
                refused = &s;
        // What the program goes on with is what stays: a put-back refused
        // is told now, not undone behind later work at the next open.
        ziparc::dropCopies(folder, *kept);
        const QString failed = QStringLiteral("Die Umstellung der Basiswährung ist fehlgeschlagen.\r\n");
        if (refused)
            return refuse(failed + refusalText(refused->server()));
        return refuse(failed + QStringLiteral("Alle Daten wurden auf den vorherigen Stand zurückgesetzt."));
    }
    goWaehrungDB->COMMIT();
    return true;
}

QString GET_BASISWE(const QString& cID) { return lookUp(cID, fld::WKurs::BW); }

QString GET_ZUSATZWE(const QString& cID) { return lookUp(cID, fld::WKurs::ZW); }

QStringList clientCurrencies(const QString& cID)
{
    QStringList codes;
    eachCurrency(cID, [&](table::DBSERVER& server) {
        codes << rt::AllTrim(server.FIELDGET(fld::WKurs::WE).toString());
        return true;
    });
    return codes;
}

QString GET_ZUSATZWAEHRUNG()
{
    if (!goWaehrungDB)
        return QStringLiteral(" ");
    for (goWaehrungDB->GOTOP(); !goWaehrungDB->EoF(); goWaehrungDB->SKIP())
        if (goWaehrungDB->FIELDGET(fld::WKurs::ZW).toBool())
            return goWaehrungDB->FIELDGET(fld::WKurs::WE).toString();
    return QStringLiteral(" ");
}
