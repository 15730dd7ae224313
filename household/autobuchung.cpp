#include "household/autobuchung.h"

#include "core/ledger.h"
#include "core/monat.h"
#include "data/creators.h"
#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/store.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/table/fileops.h"

#include <functional>

namespace {

QString text(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); }
QDate date(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toDate(); }
bool flag(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toBool(); }

// Step of a W or M code: its last character as a digit 1 to 9, else 0.
int stepOf(const QString& code)
{
    if (code.isEmpty())
        return 0;
    const QChar c = code.back();
    return c >= QLatin1Char('1') && c <= QLatin1Char('9') ? c.digitValue() : 0;
}

// The plan amount (base currency) in the currency of a row's account:
// the inverse of the base amount, rounded to cents. Unconverted when the
// account or its rate is unknown.
Money inCurrencyOf(Money base, const QString& currency)
{
    if (currency.isEmpty())
        return base;
    const auto rate = ledger::currencyRate(currency);
    if (!rate)
        return base;
    return data::amountFromBase(base, ledger::baseCurrencyRate(), *rate).value_or(base);
}

// How the page names a plan it left out: kind, category, remark, account
// and the amount its rows would carry.
QString planLabel(table::DBSERVER& b, Money betrag, const QString& currency)
{
    QString label = rt::AllTrim(text(b, fld::Budget::BA)) + QLatin1Char(' ') + rt::AllTrim(text(b, fld::Budget::HG))
                    + QLatin1Char('/') + rt::AllTrim(text(b, fld::Budget::UG));
    if (const QString remark = rt::AllTrim(text(b, fld::Budget::Bemerkung)); !remark.isEmpty())
        label += QLatin1Char(' ') + remark;
    label += QStringLiteral(", Konto ") + ledger::accountLabel(text(b, fld::Budget::KTO)) + QStringLiteral(": ")
             + betrag.toStringGrouped();
    if (!currency.isEmpty())
        label += QLatin1Char(' ') + currency;
    return label;
}

} // namespace

QString AutoBookingGenerator::leftOutText(const QStringList& plans)
{
    return QStringLiteral("Für diese automatischen Buchungen ist der Betrag in der Währung des Kontos zu groß; "
                          "sie wurden nicht erstellt:\r\n")
           + plans.join(QStringLiteral("\r\n"));
}

QString AutoBookingGenerator::failureText(const QString& reason)
{
    return QStringLiteral("Die automatischen Buchungen konnten nicht erstellt werden.\r\n") + reason;
}

AutoBookingGenerator::Result AutoBookingGenerator::FILLAUTOEADB()
{
    Result result;
    m_leftOut.clear();
    m_writeError.clear();
    const QString base = data::tableBase(QStringLiteral("AutoEA"));
    QStringList stuck;
    for (const QString& ext : {QStringLiteral(".DBF"), QStringLiteral(".CDX")}) {
        const QString file = base + ext;
        if (table::fileExists(file) && !table::eraseFile(file))
            stuck << file;
    }
    if (!stuck.isEmpty()) {
        // The old rows must never be booked again: hide them all.
        if (table::fileExists(base + QStringLiteral(".DBF"))) {
            AUTOEADB old;
            if (old.USED()) {
                old.SETORDER(0);
                for (old.GOTOP(); !old.EoF(); old.SKIP())
                    old.DELETE();
                old.COMMIT();
            }
        }
        result.error = QStringLiteral("Die Datei ") + stuck.join(QStringLiteral(", "))
                       + QStringLiteral(" kann nicht gelöscht werden.");
        return result;
    }
    if (!AUTOEADB_NEU()) {
        result.error = QStringLiteral("Die Datei ") + base + QStringLiteral(".DBF kann nicht erstellt werden.");
        return result;
    }
    AUTOEADB autoEA;
    if (!autoEA.USED()) {
        result.error = QStringLiteral("Die Datei ") + base + QStringLiteral(".DBF kann nicht geöffnet werden.");
        return result;
    }
    result.ok = true;
    if (!goBudgetDB)
        return result;

    EADB eadb;
    QDate earliest(rt::Today().year() - 1, 1, 1);
    if (eadb.USED()) {
        eadb.SETORDER(QStringLiteral("EADatum"));
        eadb.GOBOTTOM();
        const QDate last = eadb.EoF() ? QDate() : date(eadb, fld::EADB::Datum);
        if (last.isValid())
            earliest = QDate(last.year() - 1, 1, 1);
    }

    goBudgetDB->SETORDER(QStringLiteral("BAHGUGBeg"));
    for (goBudgetDB->GOTOP(); !goBudgetDB->EoF(); goBudgetDB->SKIP()) {
        if (!flag(*goBudgetDB, fld::Budget::Auto))
            continue;
        const std::uint32_t plan = goBudgetDB->RECNO();
        result.rows += rowsOfPlan(autoEA, eadb, earliest);
        goBudgetDB->GOTO(plan);
    }
    if (!autoEA.COMMIT()) {
        if (m_writeError.isEmpty())
            m_writeError = autoEA.lastError();
        autoEA.discardChanges();
    }
    autoEA.CLOSE();
    eadb.CLOSE();
    result.leftOut = m_leftOut;
    if (!m_writeError.isEmpty()) {
        result.ok = false;
        result.error = m_writeError;
    }
    return result;
}

int AutoBookingGenerator::rowsOfPlan(table::DBSERVER& autoEA, table::DBSERVER& eadb, const QDate& earliest)
{
    table::DBSERVER& b = *goBudgetDB;
    const QString ba = rt::PadR(text(b, fld::Budget::BA), 1);
    const QString hg = rt::PadR(text(b, fld::Budget::HG), 2), ug = rt::PadR(text(b, fld::Budget::UG), 2);
    const QString kto = rt::PadR(text(b, fld::Budget::KTO), 3);
    const QString code = rt::AllTrim(text(b, fld::Budget::HK));
    const QString bemerkung = text(b, fld::Budget::Bemerkung), eaName = text(b, fld::Budget::EAName);
    const QDate beginn = date(b, fld::Budget::Beginn);
    const QDate ende = date(b, fld::Budget::Ende);
    const bool zp1 = flag(b, fld::Budget::ZP1), zp2 = flag(b, fld::Budget::ZP2), zp3 = flag(b, fld::Budget::ZP3);
    Money amount = Money::fromDouble(b.FIELDGET(fld::Budget::PlanBetrag).toDouble());

    const bool monthly = code == QLatin1String("J1") || code.startsWith(QLatin1Char('M'));
    const bool weekly = code.startsWith(QLatin1Char('W'));
    const bool daily = code == QLatin1String("T1");
    const int n = code == QLatin1String("J1") ? 12 : stepOf(code);
    // Codes that cannot step, and plans without a begin, yield nothing.
    if (!beginn.isValid() || (!daily && !((monthly || weekly) && n > 0)))
        return 0;

    const QDate today = rt::Today();
    const QDate last = !ende.isValid() || today < ende ? today : ende;

    // The last journal booking that matches the plan.
    const bool isTransfer = ba == QLatin1String("U");
    QString group = hg;
    QString key;
    if (isTransfer) {
        group = QStringLiteral("E") + hg.left(1);
        eadb.SETORDER(QStringLiteral("BAHGUGKTO"));
        key = ba + group + ug + kto;
    } else {
        if (ba == QLatin1String("A"))
            amount = -amount;
        eadb.SETORDER(QStringLiteral("EABAHGUG"));
        key = ba + hg + ug;
    }
    // A row books the plan amount in its account's currency; booked as it
    // stands, its base amount can come back a cent off the plan's, and the
    // booking must cover the plan all the same.
    const QString rowCurrency = ledger::accountCurrency(kto);
    const Money inRowCurrency = inCurrencyOf(amount, rowCurrency);
    auto amountMatches = [&] {
        return eadb.fieldMoney(fld::EADB::Betrag_BW) == amount
               || (eadb.fieldMoney(fld::EADB::Betrag) == inRowCurrency
                   && rt::AllTrim(text(eadb, fld::EADB::WE)) == rowCurrency);
    };
    QDate covered = beginn.addDays(-1);
    bool found = false;
    if (eadb.USED() && eadb.SEEK(key, false, true)) {
        for (; !eadb.BOF() && !eadb.EoF(); eadb.SKIP(-1)) {
            if (text(eadb, fld::EADB::UG) != ug || text(eadb, fld::EADB::HG) != group
                || text(eadb, fld::EADB::BA) != ba)
                break;
            // A transfer to another account never covers this plan.
            if (isTransfer && text(eadb, fld::EADB::KTO) != kto)
                break;
            const bool match = (!zp1 || amountMatches())
                               && (!zp2 || text(eadb, fld::EADB::Bemerkung) == bemerkung)
                               && (!zp3 || isTransfer || text(eadb, fld::EADB::EAName) == eaName);
            if (match) {
                found = true;
                covered = date(eadb, fld::EADB::Datum);
                break;
            }
        }
    }
    if (last < covered)
        return 0;

    int rows = 0;
    auto write = [&](const QDate& d) { rows += FILLAUTODATEN(autoEA, d, ba, amount, earliest); };
    if (daily) {
        QDate d = beginn;
        while (!(covered < d))
            d = d.addDays(1);
        for (; !(last < d); d = d.addDays(1))
            write(d);
    } else if (weekly) {
        const int step = 7 * n;
        QDate d = beginn;
        while (!(covered < d))
            d = d.addDays(step);
        if (found && !(covered < d.addDays(-3)))
            d = d.addDays(step);
        for (; !(last < d); d = d.addDays(step))
            write(d);
    } else {
        int k = 0;
        QDate d = beginn;
        while (!(covered < d)) {
            k += n;
            d = MONATADD(beginn, k);
        }
        if (found && !(covered < d.addDays(-15))) {
            k += n;
            d = MONATADD(beginn, k);
        }
        // Every due date is stepped from the begin, so a day clamped in a
        // short month does not stay for the months after it.
        for (; !(last < d); k += n, d = MONATADD(beginn, k))
            write(d);
    }
    return rows;
}

int AutoBookingGenerator::FILLAUTODATEN(table::DBSERVER& server, const QDate& dDatum, const QString& cBA,
                                        Money nBetrag, const QDate& dErste)
{
    if (dDatum < dErste || !goBudgetDB)
        return 0;
    table::DBSERVER& b = *goBudgetDB;
    const QString hg = rt::PadR(text(b, fld::Budget::HG), 2), ug = rt::PadR(text(b, fld::Budget::UG), 2);
    const QString kto = rt::PadR(text(b, fld::Budget::KTO), 3);
    const QString bemerkung = text(b, fld::Budget::Bemerkung);

    // The plan amount is one of the base currency; each row books it in
    // the currency of its own account. Both halves of a transfer are
    // checked before either is written.
    struct Row {
        QString ba, hg, ug, kto, currency;
        Money betrag;
    };
    QList<Row> rows;
    auto add = [&](const QString& rowBA, const QString& rowHG, const QString& rowUG, const QString& rowKTO,
                   Money base) {
        const QString currency = ledger::accountCurrency(rowKTO);
        rows.append({rowBA, rowHG, rowUG, rowKTO, currency, inCurrencyOf(base, currency)});
    };
    if (cBA == QLatin1String("U")) {
        add(QStringLiteral("U"), ledger::transferHG(true, kto), ledger::transferUG(kto), hg.left(1) + ug, -nBetrag);
        add(QStringLiteral("U"), QStringLiteral("E") + hg.left(1), ug, kto, nBetrag);
    } else {
        add(cBA, hg, ug, kto, nBetrag);
    }
    const table::FieldDef* betragField = data::numericField(server, fld::AutoEA::Betrag);
    for (const Row& r : rows)
        if (!data::fitsField(betragField, r.betrag)) {
            const QString label = planLabel(b, r.betrag, r.currency);
            if (!m_leftOut.contains(label))
                m_leftOut << label;
            return 0;
        }
    int written = 0;
    for (const Row& r : rows) {
        table::FieldValues values{{fld::AutoEA::Datum, dDatum},  {fld::AutoEA::BA, r.ba},
                                  {fld::AutoEA::HG, r.hg},       {fld::AutoEA::UG, r.ug},
                                  {fld::AutoEA::KTO, r.kto},     {fld::AutoEA::Betrag, QVariant::fromValue(r.betrag)},
                                  {fld::AutoEA::WE, r.currency}, {fld::AutoEA::Bemerkung, bemerkung}};
        if (cBA != QLatin1String("U"))
            // The plan's tax account goes into the row's STKZ.
            for (auto [to, from] :
                 {std::pair{fld::AutoEA::STKZ, fld::Budget::STK}, std::pair{fld::AutoEA::EAK, fld::Budget::EAK},
                  std::pair{fld::AutoEA::EAName, fld::Budget::EAName},
                  std::pair{fld::AutoEA::Menge, fld::Budget::Menge}, std::pair{fld::AutoEA::ME, fld::Budget::ME}})
                values.append({to, text(b, from)});
        if (!server.APPEND())
            break;
        // The row's texts come from plan fields no wider than the row's
        // (the unit too: a cut one would match no unit when booked); a
        // refusal is kept for the page and the row taken back.
        if (!server.putFields(values)) {
            m_writeError = server.lastError();
            server.DELETE();
            break;
        }
        ++written;
    }
    if (!server.COMMIT()) {
        // None of the plan's rows stays for a later commit to carry along.
        if (m_writeError.isEmpty())
            m_writeError = server.lastError();
        server.discardChanges();
        return 0;
    }
    return written;
}
