#include "core/basiswaehrung.h"

#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"
#include "platform/table/fileops.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QHash>
#include <cmath>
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
    Snapshot(table::DBSERVER* s, QStringList fields) : m_server(s), m_fields(std::move(fields))
    {
        if (!m_server)
            return;
        for (std::uint32_t r = 1; r <= m_server->LASTREC(); ++r) {
            m_server->GOTO(r);
            QVariantList row;
            for (const QString& f : m_fields)
                row << m_server->FIELDGET(f);
            m_rows << row;
        }
    }
    void restore()
    {
        if (!m_server)
            return;
        for (std::uint32_t r = 1; r <= std::uint32_t(m_rows.size()); ++r) {
            m_server->GOTO(r);
            // The values were read from these very fields: they fit again.
            for (int i = 0; i < m_fields.size(); ++i)
                (void)m_server->FIELDPUT(m_fields[i], m_rows[int(r) - 1][i]);
        }
        m_server->COMMIT();
    }

private:
    table::DBSERVER* m_server;
    QStringList m_fields;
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

bool putMoney(table::DBSERVER& s, const QString& field, const std::optional<Money>& m)
{
    return m && s.FIELDPUT(field, QVariant::fromValue(*m));
}

QString lookUp(const QString& cID, const char* flag)
{
    const QString id = rt::AllTrim(cID);
    const QString code = !id.isEmpty() && id != rt::Right(gcMandant, 1) ? QStringLiteral("M") + id : gcMandant;
    const QString folder = gcDatenPfad + QStringLiteral("Mandant_") + code + QStringLiteral("/");
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    const QString file = folder + code + QStringLiteral("WKurs");
    if (!table::fileExists(file + QStringLiteral(".DBF")))
        return QStringLiteral(" ");
    WAEHRUNGDB server(file);
    if (!server.USED())
        return QStringLiteral(" ");
    for (server.GOTOP(); !server.EoF(); server.SKIP())
        if (server.FIELDGET(QString::fromLatin1(flag)).toBool())
            return server.FIELDGET(QStringLiteral("WE")).toString();
    return QStringLiteral(" ");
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
    const std::int64_t kB = units(goWaehrungDB->FIELDGET(QStringLiteral("KursB")).toDouble(), 1e7);
    const std::int64_t kF = units(goWaehrungDB->FIELDGET(QStringLiteral("KursF")).toDouble(), 1e7);
    const std::int64_t mwNew = units(goWaehrungDB->FIELDGET(QStringLiteral("MW")).toDouble(), 1e6);
    if (kB <= 0 || kF <= 0 || mwNew <= 0)
        return refuse(QStringLiteral("Die Basiswährung kann nicht umgestellt werden:\r\nFür die Währung ") + rt::Trim(neu)
                      + QStringLiteral(" fehlt ein Kurs oder die Mengeneinheit."));
    std::int64_t mwOld = 0;
    if (!rt::Empty(alt) && goWaehrungDB->SEEK(alt))
        mwOld = units(goWaehrungDB->FIELDGET(QStringLiteral("MW")).toDouble(), 1e6);
    if (mwOld <= 0)
        return refuse(QStringLiteral("Die Basiswährung kann nicht umgestellt werden:\r\nDie bisherige Basiswährung ")
                      + rt::Trim(alt) + QStringLiteral(" wurde nicht gefunden oder hat keine Mengeneinheit."));
    const Conversion f(mwNew, kF, mwOld);

    // Everything this function writes, to put back when a write fails.
    QList<Snapshot> copies;
    copies << Snapshot(goWaehrungDB.get(), {"BW", "Datum", "KursB", "KursF"})
           << Snapshot(goKfzDB.get(), {"UnBuchWert", "NeuWert", "RestWert"})
           << Snapshot(goFinUGDB.get(), {"Anf_BetrBW"}) << Snapshot(goFsaDB.get(), {"Betrag"})
           << Snapshot(goBudgetDB.get(), {"PlanBetrag"})
           << Snapshot(goEADB.get(), {"Betrag_BW", "Saldo_BW", "BWE"});
    bool ok = true;
    auto check = [&ok](bool written) { ok = ok && written; };

    // Rates on the new base.
    for (goWaehrungDB->GOTOP(); ok && !goWaehrungDB->EoF(); goWaehrungDB->SKIP()) {
        if (goWaehrungDB->FIELDGET(QStringLiteral("WE")).toString() == neu) {
            check(goWaehrungDB->FIELDPUT(QStringLiteral("BW"), true));
            check(goWaehrungDB->FIELDPUT(QStringLiteral("Datum"), rt::Today()));
            check(goWaehrungDB->FIELDPUT(QStringLiteral("KursB"), 1.0));
            check(goWaehrungDB->FIELDPUT(QStringLiteral("KursF"), 1.0));
        } else {
            check(goWaehrungDB->FIELDPUT(QStringLiteral("BW"), false));
            for (auto [field, by] : {std::pair{"KursB", kB}, std::pair{"KursF", kF}}) {
                const auto r = mulDiv(units(goWaehrungDB->FIELDGET(QString::fromLatin1(field)).toDouble(), 1e7),
                                      10000000, by);
                check(r && goWaehrungDB->FIELDPUT(QString::fromLatin1(field), double(*r) / 1e7));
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
        for (const char* field : {"UnBuchWert", "NeuWert", "RestWert"})
            check(putMoney(*goKfzDB, QString::fromLatin1(field), f.money(goKfzDB->fieldMoney(QString::fromLatin1(field)))));
    });
    each(*goFinUGDB, [&] {
        QString we = rt::PadR(goFinUGDB->FIELDGET(QStringLiteral("WE")).toString(), 3);
        // An account of the new base currency keeps its opening balance as it is.
        const auto value = we == neu ? std::optional<Money>(goFinUGDB->fieldMoney(QStringLiteral("Anf_Betrag")))
                                     : f.money(goFinUGDB->fieldMoney(QStringLiteral("Anf_BetrBW")));
        check(putMoney(*goFinUGDB, QStringLiteral("Anf_BetrBW"), value));
    });
    each(*goFsaDB, [&] {
        const auto v = f.whole(std::llround(goFsaDB->FIELDGET(QStringLiteral("Betrag")).toDouble()));
        check(v && goFsaDB->FIELDPUT(QStringLiteral("Betrag"), double(*v)));
    });
    each(*goBudgetDB, [&] {
        check(putMoney(*goBudgetDB, QStringLiteral("PlanBetrag"), f.money(goBudgetDB->fieldMoney(QStringLiteral("PlanBetrag")))));
        step();
    });
    // A pass over every booking: fields are read typed, without a QVariant.
    const QByteArray neuBytes = rt::toCp1252(neu).value_or(QByteArray());
    each(*goEADB, [&] {
        const bool inNew = goEADB->fieldBytes("WE") == QByteArrayView(neuBytes);
        check(putMoney(*goEADB, QStringLiteral("Betrag_BW"),
                       inNew ? std::optional<Money>(goEADB->fieldMoney(QStringLiteral("Betrag")))
                             : f.money(goEADB->fieldMoney(QStringLiteral("Betrag_BW")))));
        check(goEADB->FIELDPUT(QStringLiteral("BWE"), neu));
        step();
    });

    // Base balances follow the rule of the running balance again: the
    // opening base balance plus the base amounts up to each booking.
    if (ok) {
        goEADB->SETORDER(QStringLiteral("EAKTO"));
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        const int fKto = goEADB->FIELDPOS(QStringLiteral("KTO")), fBetragBW = goEADB->FIELDPOS(QStringLiteral("Betrag_BW")),
                  fSaldoBW = goEADB->FIELDPOS(QStringLiteral("Saldo_BW"));
        QByteArray account;
        Money balance;
        for (goEADB->GOTOP(); ok && !goEADB->EoF(); goEADB->SKIP()) {
            if (const QByteArrayView kto = goEADB->fieldBytes(fKto); kto != account || account.isNull()) {
                account = kto.toByteArray();
                balance = goFinUGDB->SEEK(rt::fromCp1252(account)) ? goFinUGDB->fieldMoney("Anf_BetrBW") : Money();
            }
            balance += goEADB->fieldMoney(fBetragBW);
            check(goEADB->putMoney(fSaldoBW, balance));
        }
        ok = goEADB->COMMIT() && ok;
    }
    dlg.ENDDIALOG();

    if (!ok) {
        for (Snapshot& s : copies)
            s.restore();
        return refuse(QStringLiteral("Die Umstellung der Basiswährung ist fehlgeschlagen.\r\n")
                      + QStringLiteral("Alle Daten wurden auf den vorherigen Stand zurückgesetzt."));
    }
    goWaehrungDB->COMMIT();
    return true;
}

QString GET_BASISWE(const QString& cID) { return lookUp(cID, "BW"); }

QString GET_ZUSATZWE(const QString& cID) { return lookUp(cID, "ZW"); }

QString GET_ZUSATZWAEHRUNG()
{
    if (!goWaehrungDB)
        return QStringLiteral(" ");
    for (goWaehrungDB->GOTOP(); !goWaehrungDB->EoF(); goWaehrungDB->SKIP())
        if (goWaehrungDB->FIELDGET(QStringLiteral("ZW")).toBool())
            return goWaehrungDB->FIELDGET(QStringLiteral("WE")).toString();
    return QStringLiteral(" ");
}
