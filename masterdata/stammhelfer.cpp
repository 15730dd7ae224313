/*
 * Does the record and text work that the master-data services build on. Typed text comes in and
 * leaves as a number or a key of fixed width; rows are found either by walking a server in record
 * order or by seeking in one of its orders. The helpers that take a server move its record
 * pointer, and anyRow and deleteFound change its order too, without putting either back. A caller
 * that still needs its place must note it first.
 */
#include "masterdata/stammhelfer.h"

#include "core/ledger.h"
#include "core/recordreuse.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "data/store.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/ui/dialogs.h"

#include <QDate>

namespace md {

QString fit(const QString& text, int width)
{
    return rt::PadR(text, width).left(width);
}

// "1.234,5" reaches Val as "1234,5", while "1.085" has no comma and keeps its point.
double readRate(const QString& text)
{
    QString t = text.trimmed();
    // With a decimal comma the points can only group thousands.
    if (t.contains(QLatin1Char(',')))
        t.remove(QLatin1Char('.'));
    return rt::Val(t);
}

double readNumber(const QString& text)
{
    // Read as every amount field reads it: "1.000" is a thousand, as the
    // number settings group it. Text no amount reads keeps the old reading.
    if (const auto betrag = Money::parse(text))
        return betrag->toDouble();
    return readRate(text);
}

QString refusedRight(QWidget* owner, int right)
{
    const QString refusal = TESTERLAUBT(right);
    if (!refusal.isEmpty())
        ui::Dialogs::instance().warning(owner, refusal, gcAchtung);
    return refusal;
}

// The order of the tests counts: record 0 fails before the server is moved, and DELETED and `same`
// read the record GOTO has just reached.
bool recordStillShows(table::DBSERVER& server, quint32 recNo, const std::function<bool()>& same)
{
    return recNo != 0 && server.GOTO(recNo) && !server.DELETED() && same();
}

bool StammService::refused() const
{
    return !refusedRight(m_owner, ErlaubnisStammdaten).isEmpty();
}

void StammService::warn(const QString& text, const QString& title) const
{
    ui::Dialogs::instance().warning(m_owner, text, title.isEmpty() ? gcAchtung : title);
}

bool StammService::ask(const QString& text, const QString& title) const
{
    return ui::Dialogs::instance().question(m_owner, text, title);
}

std::uint32_t takeRecord(table::DBSERVER& server, const QStringList& keyFields)
{
    // The fields are joined in the order given, so `keyFields` must follow the key of the order
    // meant. Dates go in as DTOS text, 5 March 2024 as "20240305", so that they compare by year,
    // month and day.
    const std::uint32_t frei = firstDeletedBy(server, [&] {
        QString key;
        for (const QString& f : keyFields) {
            const QVariant v = server.FIELDGET(f);
            key += v.typeId() == QMetaType::QDate ? rt::DTOS(v.toDate()) : v.toString();
        }
        return key;
    });
    // When the deleted row can't be reached or recalled, the code falls through and appends a
    // record instead.
    if (frei != 0 && server.GOTO(frei) && server.RECALL()) {
        // A revived row holds only what the new record writes.
        clearRecord(server);
        return frei;
    }
    return server.APPEND() ? server.RECNO() : 0;
}

void clearRecord(table::DBSERVER& server)
{
    const auto& fields = server.fields();
    // Field positions count from 1 and the list from 0, hence i + 1.
    for (int i = 0; i < fields.size(); ++i) {
        switch (fields[i].type) {
        // A blank value of the field's own type always fits it.
        case table::FieldType::Character: (void)server.FIELDPUT(i + 1, QString()); break;
        case table::FieldType::Numeric: (void)server.FIELDPUT(i + 1, 0); break;
        case table::FieldType::Date: (void)server.FIELDPUT(i + 1, QDate()); break;
        case table::FieldType::Logical: (void)server.FIELDPUT(i + 1, false); break;
        }
    }
}

std::optional<Money> baseAmountOf(Money amount, const QString& we)
{
    if (we == gcBasisWE)
        return amount;
    return ledger::baseAmountOf(amount, we);
}

bool anyRow(table::DBSERVER& server, const std::function<bool()>& match)
{
    if (!server.USED())
        return false;
    // Order 0 walks by record number. On a match the server stays on the matching row.
    server.SETORDER(0);
    for (server.GOTOP(); !server.EoF(); server.SKIP())
        if (match())
            return true;
    return false;
}

bool geplant(const std::function<bool(const KontoBezug&)>& nennt)
{
    struct Felder {
        table::Field ba, hg, ug, kto;
    };
    const auto nenntEine = [&](table::DBSERVER& s, const Felder& f) {
        return anyRow(s, [&] {
            return nennt({data::field(s, f.ba), data::field(s, f.hg), data::field(s, f.ug), data::field(s, f.kto)});
        });
    };
    TERMINEADB termin;
    BUDGETDB budget;
    if (nenntEine(termin, {fld::Termin::BA, fld::Termin::HG, fld::Termin::UG, fld::Termin::KTO})
        || nenntEine(budget, {fld::Budget::BA, fld::Budget::HG, fld::Budget::UG, fld::Budget::KTO}))
        return true;
    // The work table exists once the automatic-bookings page was shown.
    if (!table::fileExists(data::tableBase(QStringLiteral("AutoEA")) + QStringLiteral(".DBF")))
        return false;
    AUTOEADB autoEA;
    return nenntEine(autoEA, {fld::AutoEA::BA, fld::AutoEA::HG, fld::AutoEA::UG, fld::AutoEA::KTO});
}

bool deleteFound(table::DBSERVER& server, const QString& order, const QString& key)
{
    server.SETORDER(order);
    bool ok = true, found = false;
    // The same key is sought again after each deletion, so the loop relies on a deleted row no
    // longer being found. The first refused deletion ends it, and `ok` hands that failure to
    // commitWhole.
    while (ok && server.SEEK(key)) {
        found = true;
        ok = server.DELETE();
    }
    return !found || commitWhole(server, ok);
}

} // namespace md
