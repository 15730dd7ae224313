#pragma once
// Field lists and small helpers shared by the cursor tests.
#include "platform/table/cdxfile.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/keyexpr.h"
#include "platform/table/sharedtable.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <map>
#include <utility>
#include <vector>

namespace tabletest {

using table::FieldDef;
using table::FieldType;

// The bookings table, field by field as the program creates it.
inline QList<FieldDef> bookingFields()
{
    using T = FieldType;
    return {
        {"Datum", T::Date, 8, 0},       {"BA", T::Character, 1, 0},        {"Beleg", T::Character, 8, 0},
        {"HG", T::Character, 2, 0},      {"UG", T::Character, 2, 0},        {"Bemerkung", T::Character, 24, 0},
        {"Menge", T::Character, 10, 0},  {"ME", T::Character, 8, 0},        {"Betrag", T::Numeric, 12, 2},
        {"Saldo", T::Numeric, 12, 2},    {"WE", T::Character, 3, 0},        {"KTO", T::Character, 3, 0},
        {"STKZ", T::Character, 3, 0},    {"EAK", T::Character, 3, 0},       {"EAName", T::Character, 20, 0},
        {"ZS2", T::Character, 2, 0},     {"ND", T::Numeric, 2, 0},          {"InvNr", T::Character, 6, 0},
        {"AusBuchDat", T::Date, 8, 0},   {"Betrag_BW", T::Numeric, 12, 2},  {"Saldo_BW", T::Numeric, 12, 2},
        {"BWE", T::Character, 3, 0},     {"ErfDatum", T::Date, 8, 0},       {"AndDatum", T::Date, 8, 0},
        {"ID", T::Character, 2, 0},
    };
}

// The bookings table's tags in creation order, as the index builder makes them.
inline const std::pair<const char*, const char*> bookingTags[] = {
    {"EADatum", "DTOS(Datum)"},
    {"EAAusBuch", "DTOS(AusBuchDat)"},
    {"EABA", "BA+DTOS(Datum)"},
    {"EABAHG", "BA+HG+DTOS(Datum)"},
    {"EABAHGUG", "BA+HG+UG+DTOS(Datum)"},
    {"BAHGUGKTO", "BA+HG+UG+KTO+DTOS(Datum)"},
    {"BABemerk", "BA+Bemerkung+DTOS(Datum)"},
    {"BAEAName", "BA+EAName+DTOS(Datum)"},
    {"BAEAKName", "BA+EAK+EAName+DTOS(Datum)"},
    {"EABASTKZ", "BA+STKZ+DTOS(Datum)"},
    {"EABASTHG", "BA+Left(STKZ,1)+DTOS(Datum)"},
    {"EABASTKZBM", "BA+STKZ+Bemerkung+DTOS(Datum)"},
    {"EABAEAK", "BA+EAK+DTOS(Datum)"},
    {"EAZS2", "ZS2+DTOS(Datum)"},
    {"EAInvNr", "InvNr+DTOS(Datum)"},
    {"EAND", "Str(ND,2,0)+DTOS(Datum)"},
    {"BELEG", "BELEG+DTOS(Datum)"},
    {"BETRAG", "Betrag"},
    {"BABETRAG", "BA + STR(Betrag,12,2)"},
    {"EAKTO", "KTO+DTOS(Datum)"},
    {"EABAKTO", "BA+KTO+DTOS(Datum)"},
    {"EAKTOHG", "Left(KTO,1)+DTOS(Datum)"},
    {"EABAKTOHG", "BA+Left(KTO,1)+DTOS(Datum)"},
    {"EAErfDatum", "DTOS(ErfDatum)"},
    {"EAID", "ID+DTOS(ErfDatum)"},
    {"EAWE", "WE+DTOS(Datum)"},
};

// The budget table.
inline QList<FieldDef> budgetFields()
{
    using T = FieldType;
    return {
        {"Beginn", T::Date, 8, 0},        {"Ende", T::Date, 8, 0},          {"PlanBetrag", T::Numeric, 10, 2},
        {"BuchBetrag", T::Numeric, 10, 2}, {"HK", T::Character, 2, 0},       {"Auto", T::Logical, 1, 0},
        {"ZP1", T::Logical, 1, 0},         {"ZP2", T::Logical, 1, 0},        {"ZP3", T::Logical, 1, 0},
        {"Bemerkung", T::Character, 24, 0}, {"Menge", T::Character, 10, 0},  {"ME", T::Character, 8, 0},
        {"BA", T::Character, 1, 0},        {"HG", T::Character, 2, 0},       {"UG", T::Character, 2, 0},
        {"KTO", T::Character, 3, 0},       {"STK", T::Character, 3, 0},      {"EAK", T::Character, 3, 0},
        {"EAName", T::Character, 20, 0},
    };
}

// A new bookings table `file` (no extension) of `records` rows written
// straight into its file, without an index: `fill(n, set)` fills row n
// through set(field name, value). Answers what failed, or nothing.
template <class Fill>
QString writeBookingRows(const QString& file, int records, Fill fill)
{
    if (!table::DBCREATE(file, bookingFields()))
        return table::lastTableError();
    table::DbfFile dbf;
    QString error;
    if (!dbf.open(file + QStringLiteral(".DBF"), true, true, &error))
        return error;
    const auto& f = dbf.fields();
    // The fields by the address of their name: `fill` names them by literals.
    std::map<const char*, table::FieldDef> byName;
    std::vector<char> all;
    for (int n = 1; n <= records; ++n) {
        QByteArray rec = dbf.blankRecord();
        const auto set = [&](const char* name, const QVariant& value) {
            auto it = byName.find(name);
            if (it == byName.end())
                it = byName.emplace(name, f[table::findField(f, QString::fromLatin1(name))]).first;
            table::encodeField(it->second, value, rec.data(), nullptr);
        };
        fill(n, set);
        all.insert(all.end(), rec.constBegin(), rec.constEnd());
    }
    if (records > 0 && !dbf.writeRecords(1, quint32(records), all.data()))
        return QStringLiteral("write failed");
    if (!dbf.commit())
        return QStringLiteral("commit failed");
    return {};
}

// Runs `script` in perl with XBase::Index, another reader of index files,
// on `args`: its output trimmed, or "failed: " and its errors; empty when
// perl or the module is absent.
inline QString otherReader(const QString& script, const QStringList& args, int timeoutMs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("perl")).isEmpty())
        return {};
    QProcess probe;
    probe.start(QStringLiteral("perl"), {QStringLiteral("-MXBase::Index"), QStringLiteral("-e1")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return {};
    QProcess p;
    p.start(QStringLiteral("perl"), QStringList{QStringLiteral("-MXBase::Index"), QStringLiteral("-e"), script} + args);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Record numbers met walking the server from the top in its current order.
inline std::vector<quint32> walk(table::DBSERVER& db)
{
    std::vector<quint32> seen;
    db.GOTOP();
    while (!db.EoF() && seen.size() < 100000) {
        seen.push_back(db.RECNO());
        db.SKIP(1);
    }
    return seen;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Where the index file of `file` (no extension), or `index` (no extension)
// when given, and the sorted keys of the table's records disagree; empty
// when every tag agrees.
inline QString tagsDisagree(const QString& file, const QString& index = {})
{
    QString err;
    auto table = table::SharedTable::acquire(file + ".DBF", false, false, &err);
    if (!table)
        return err;
    auto tags = table::CdxFile::read((index.isEmpty() ? file : index) + ".CDX", &err, &table->fields());
    if (!tags)
        return err;
    for (const auto& t : *tags) {
        auto expr = table::KeyExpression::compile(t.expression, table->fields());
        if (!expr)
            return t.name + ": expression";
        std::vector<table::IndexEntry> want;
        QByteArray rec;
        for (quint32 r = 1; r <= table->recordCount(); ++r) {
            if (!table->readRecord(r, rec))
                return QStringLiteral("record %1 unreadable").arg(r);
            want.push_back({expr->evaluate(rec.constData()), r});
        }
        table::sortEntries(want);
        if (t.entries.size() != want.size())
            return QStringLiteral("%1: %2 entries, %3 records").arg(t.name).arg(t.entries.size()).arg(want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            if (t.entries[i].key != want[i].key || t.entries[i].recno != want[i].recno)
                return QStringLiteral("%1: entry %2").arg(t.name).arg(i);
    }
    return {};
}

} // namespace tabletest
