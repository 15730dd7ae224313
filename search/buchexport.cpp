#include "search/buchexport.h"

#include "data/creators.h"
#include "data/exporttarget.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/schema.h"
#include "data/store.h"
#include "framework/dlgprogress.h"
#include "platform/os/paths.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"
#include "reports/reportcells.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace recherche {

QString exportName(const QString& prefix, const QString& kindText, const QString& groupText)
{
    QString name = prefix + kindText + QLatin1Char(' ') + rt::Trim(groupText);
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

namespace {

// A name table looked up by key, each key once per export: the tables do
// not change while it runs.
class NameCache {
public:
    NameCache(table::DBSERVER* server, const char* order, table::Field name) : m_server(server), m_name(name)
    {
        if (m_server)
            m_server->SETORDER(QString::fromLatin1(order));
    }
    QString operator()(const QString& key)
    {
        auto it = m_names.constFind(key);
        if (it != m_names.cend())
            return *it;
        QString name;
        if (m_server && m_server->SEEK(key))
            name = m_server->FIELDGET(m_name).toString();
        m_names.insert(key, name);
        return name;
    }

private:
    table::DBSERVER* m_server;
    table::Field m_name;
    QHash<QString, QString> m_names;
};

// The export's fields in their order; the booking field each is copied from
// (none for the names).
struct Column {
    table::Field name;
    std::optional<table::Field> source;
};
constexpr std::array<Column, 24> kColumns{{
    {fld::BuchDat::Datum, fld::EADB::Datum}, {fld::BuchDat::BA, fld::EADB::BA},
    {fld::BuchDat::HG, fld::EADB::HG}, {fld::BuchDat::UG, fld::EADB::UG},
    {fld::BuchDat::SacheHG, std::nullopt}, {fld::BuchDat::SacheUG, std::nullopt},
    {fld::BuchDat::Bemerkung, fld::EADB::Bemerkung}, {fld::BuchDat::Menge, fld::EADB::Menge},
    {fld::BuchDat::ME, fld::EADB::ME}, {fld::BuchDat::Betrag, fld::EADB::Betrag},
    {fld::BuchDat::Saldo, fld::EADB::Saldo}, {fld::BuchDat::WE, fld::EADB::WE},
    {fld::BuchDat::KTO, fld::EADB::KTO}, {fld::BuchDat::FinkontoHG, std::nullopt},
    {fld::BuchDat::FinkontoUG, std::nullopt}, {fld::BuchDat::STKZ, fld::EADB::STKZ},
    {fld::BuchDat::SteuerHG, std::nullopt}, {fld::BuchDat::SteuerUG, std::nullopt},
    {fld::BuchDat::EAK, fld::EADB::EAK}, {fld::BuchDat::Emp_Abs, std::nullopt},
    {fld::BuchDat::ND, fld::EADB::ND}, {fld::BuchDat::InvNr, fld::EADB::InvNr},
    {fld::BuchDat::AusBuchDat, fld::EADB::AusBuchDat}, {fld::BuchDat::ErfDatum, fld::EADB::ErfDatum},
}};

QString fileNameOf(const QString& file)
{
    return QFileInfo(file).fileName();
}

// The export's records, built as bytes and written in blocks straight to the
// file (a plain table of the user's, never one of the program's): a copy per
// field through the table server would cost more than reading the bookings.
class RecordWriter {
public:
    bool open(const QString& file, QString* error)
    {
        // Its length and last byte (the end mark the first record covers):
        // an export that fails midway cuts the file back to them.
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            m_oldLength = f.size();
            if (m_oldLength > 0 && f.seek(m_oldLength - 1))
                m_oldLast = f.read(1);
            if (f.seek(0))
                m_oldHead = f.read(8); // version, date and count
        }
        m_path = file;
        return m_dbf.open(file, true, true, error);
    }
    const QList<table::FieldDef>& fields() const { return m_dbf.fields(); }
    QByteArray blankRecord() const { return m_dbf.blankRecord(); }
    bool append(const QByteArray& record)
    {
        m_block.append(record);
        return m_block.size() < kBlock * m_dbf.recordLength() || flush();
    }
    bool flush()
    {
        const int length = std::max(m_dbf.recordLength(), 1);
        const auto count = std::uint32_t(m_block.size() / length);
        const bool ok = count == 0 || m_dbf.writeRecords(m_dbf.recordCount() + 1, count, m_block.constData());
        m_block.clear();
        return ok;
    }
    // With `keep` what was written stays, on the disk before the export is
    // told done: the records first, then the count that names them, so that
    // a power cut leaves the old records or all. Without it, or when that
    // fails, the file goes back to what it was, its count too.
    bool close(bool keep)
    {
        const bool ok = keep && flush() && m_dbf.sync() && m_dbf.commit() && m_dbf.sync();
        m_dbf.close();
        if (!ok) {
            QFile f(m_path);
            if (f.open(QIODevice::ReadWrite) && f.resize(m_oldLength)) {
                if (!m_oldLast.isEmpty() && f.seek(m_oldLength - 1))
                    f.write(m_oldLast);
                if (f.seek(0))
                    f.write(m_oldHead);
            }
        }
        return ok;
    }

private:
    static constexpr int kBlock = 256;
    table::DbfFile m_dbf;
    QByteArray m_block;
    QString m_path;
    qint64 m_oldLength = 0;
    QByteArray m_oldLast;
    QByteArray m_oldHead;
};

// Up to eight key bytes of a booking as one number.
quint64 packKey(std::initializer_list<QByteArrayView> parts)
{
    quint64 key = 0;
    for (QByteArrayView p : parts)
        for (char c : p)
            key = key << 8 | quint8(c);
    return key;
}

// The names of one key as the bytes of their export fields (none where the
// file lacks the field), each key looked up and encoded once per export.
struct EncodedNames {
    QByteArray first;
    QByteArray second;
};

} // namespace

BookingExport::Result BookingExport::run(table::DBSERVER& list, const QString& file)
{
    Result result;
    if (data::isProgramTable(file)) {
        result.error = data::programTableText(file);
        return result;
    }
    const QString target = os::resolve(data::chosenExportFile(file));
    if (!goEADB) {
        result.error = QStringLiteral("Die Buchungsdaten sind nicht geöffnet!");
        return result;
    }
    table::DBSERVER& ea = *goEADB;
    const data::TableDef* def = data::tableDef(QStringLiteral("BuchDat"));
    const bool existed = os::fileExists(target);
    // A file with an index of its name gets the records through the table
    // server, which keeps that index in step: written to a staging file
    // first, appended in one go at the end.
    const QFileInfo info(target);
    const bool indexed = os::fileExists(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".CDX"));

    std::array<int, kColumns.size()> inPos{};
    for (size_t i = 0; i < kColumns.size(); ++i)
        if (kColumns[i].source)
            inPos[i] = ea.FIELDPOS(*kColumns[i].source);
    auto bytes = [&](int column) { return ea.fieldBytes(inPos[size_t(column)]); };
    auto text = [&](int column) { return rt::fromCp1252(bytes(column).toByteArray()); };

    NameCache category(goHGDB.get(), "SaHG", fld::HGDB::Benennung);
    NameCache subCategory(goUGDB.get(), "SaUG", fld::UGDB::Benennung);
    NameCache financeGroup(goFinHGDB.get(), "FinHG", fld::FinHG::Benennung);
    NameCache account(goFinUGDB.get(), "FinHGUG", fld::FinUG::Benennung);
    NameCache taxGroup(goSteuerHGDB.get(), "StHG", fld::StHG::Benennung);
    NameCache taxAccount(goSteuerUGDB.get(), "StUG", fld::StUG::Benennung);
    NameCache payee(goEmpfangDB.get(), "BAEAK", fld::Empf::Benennung);

    // A name into the bytes of its field (column i) of `layout`, the fields
    // of the file the records are built for. A name wider than its field
    // would lose characters, so it refuses the export.
    QList<table::FieldDef> layout;
    QString nameError;
    auto encode = [&](size_t i, const QString& name, QByteArray* out) {
        const int at = table::findField(layout, kColumns[i].name);
        if (at < 0)
            return true;
        table::FieldDef f = layout.at(at);
        const QString value = rt::RTrim(name);
        if (value.size() > f.width) {
            const QString field = kColumns[i].name;
            nameError = QStringLiteral("Der Text \"") + value + QStringLiteral("\" ist für das Feld \"") + field
                        + QStringLiteral("\" der Datei ") + fileNameOf(target)
                        + QStringLiteral(" zu lang:\nes fasst höchstens ") + QString::number(f.width)
                        + QStringLiteral(" Zeichen, der Text hat ") + QString::number(value.size())
                        + QStringLiteral(".\nEs wurde nichts exportiert!");
            return false;
        }
        f.offset = 0;
        *out = QByteArray(f.width, ' ');
        QString error;
        if (!table::encodeField(f, value, out->data(), &error)) {
            nameError = QStringLiteral("Der Export in die Datei ") + fileNameOf(target)
                        + QStringLiteral(" ist fehlgeschlagen!\n") + error;
            return false;
        }
        return true;
    };
    enum NameColumn : size_t { SacheHG = 4, SacheUG = 5, FinkontoHG = 13, FinkontoUG = 14, SteuerHG = 16, SteuerUG = 17,
                               EmpAbs = 19 };
    QHash<quint64, EncodedNames> categories, accounts, taxes, payees;
    // The names of columns a and b (0: none) of a key, looked up once.
    auto named = [&](QHash<quint64, EncodedNames>& cache, quint64 key, size_t a, size_t b,
                     auto names) -> std::optional<EncodedNames> {
        auto it = cache.constFind(key);
        if (it != cache.cend())
            return *it;
        const auto [first, second] = names();
        EncodedNames e;
        if (!encode(a, first, &e.first) || (b && !encode(b, second, &e.second)))
            return std::nullopt;
        cache.insert(key, e);
        return e;
    };
    // The names of the booking the bookings server stands on: category,
    // finance account, tax account, payee; none when one does not fit.
    auto bookingNames = [&]() -> std::optional<std::array<EncodedNames, 4>> {
        const QByteArrayView ba = bytes(1), hg = bytes(2), ug = bytes(3), kto = bytes(12), stkz = bytes(15);
        const auto c = named(categories, packKey({ba, hg, ug}), SacheHG, SacheUG, [&] {
            const QString cBa = text(1), cHg = text(2), cUg = text(3);
            QString sacheHG, sacheUG;
            if (cBa == QLatin1String("U")) {
                // Only the outgoing half (group "A...") goes "zum" the other account.
                sacheHG = cHg.startsWith(QLatin1Char('A')) ? QStringLiteral("Umbuchung zum")
                                                           : QStringLiteral("Umbuchung vom");
                sacheUG = account(reportcells::transferAccountKey(cHg, cUg));
            } else {
                sacheHG = reportcells::transferCategoryText(rt::Trim(cBa), cHg);
                if (sacheHG.isEmpty()) {
                    sacheHG = category(cBa + cHg);
                    sacheUG = subCategory(cBa + cHg + cUg);
                }
            }
            return std::pair{sacheHG, sacheUG};
        });
        if (!c)
            return std::nullopt;
        const auto a = named(accounts, packKey({kto}), FinkontoHG, FinkontoUG, [&] {
            const QString cKto = text(12);
            return std::pair{financeGroup(cKto.left(1)), account(cKto)};
        });
        if (!a)
            return std::nullopt;
        const auto t = named(taxes, packKey({ba, stkz}), SteuerHG, SteuerUG, [&] {
            const QString cBa = text(1), cStkz = text(15);
            return std::pair{taxGroup(cBa + cStkz.left(1)), taxAccount(cBa + cStkz)};
        });
        if (!t)
            return std::nullopt;
        const auto p = named(payees, packKey({ba, bytes(18)}), EmpAbs, 0, [&] {
            return std::pair{payee(text(1) + text(18)), QString()};
        });
        if (!p)
            return std::nullopt;
        return std::array<EncodedNames, 4>{*c, *a, *t, *p};
    };

    const std::uint32_t current = list.RECNO();
    std::vector<std::uint32_t> records;
    for (std::uint32_t r : list.orderRecords())
        if (!list.isHidden(r))
            records.push_back(r);
    result.total = int(records.size());
    // Every name the export is to write is checked against the file's fields
    // before anything is written.
    auto namesFit = [&](const QList<table::FieldDef>& fields) {
        layout = fields;
        for (std::uint32_t recno : records)
            if (ea.GOTO(recno) && !bookingNames())
                return false;
        return true;
    };
    // A new file and the staging file get the export's own fields.
    if ((!existed || indexed) && !namesFit(def ? def->fields : QList<table::FieldDef>{})) {
        result.error = nameError;
        return result;
    }

    if (!existed && !BUCHDATEXPORT_NEU(file)) {
        result.error = QStringLiteral("Die Exportdatei ") + fileNameOf(target)
                       + QStringLiteral(" konnte nicht angelegt werden!\n") + table::lastTableError();
        return result;
    }
    QTemporaryDir staging;
    const QString sink = indexed ? staging.path() + QStringLiteral("/EXPORT.DBF") : target;
    if (indexed && !BUCHDATEXPORT_NEU(sink)) {
        result.error = QStringLiteral("Die Exportdatei ") + fileNameOf(target)
                       + QStringLiteral(" konnte nicht angelegt werden!\n") + table::lastTableError();
        return result;
    }
    std::unique_ptr<table::DBSERVER> server;
    if (indexed) {
        server = std::make_unique<table::DBSERVER>(target, true);
        if (!server->USED()) {
            result.error = QStringLiteral("Die Datei ") + fileNameOf(target)
                           + QStringLiteral(" kann nicht als Exportdatei geöffnet werden!\n") + server->lastError();
            return result;
        }
    }
    RecordWriter out;
    QString openError;
    if (!out.open(sink, &openError)) {
        result.error = QStringLiteral("Die Datei ") + fileNameOf(target)
                       + QStringLiteral(" kann nicht als Exportdatei geöffnet werden!\n") + openError;
        return result;
    }

    // The fields the file has, by name; one narrower than the export's
    // would lose data, so such a file is refused as a whole.
    const QList<table::FieldDef>& outFields = indexed ? server->fields() : out.fields();
    std::array<int, kColumns.size()> outPos{};
    for (size_t i = 0; i < kColumns.size(); ++i) {
        const QString name = kColumns[i].name;
        outPos[i] = table::findField(out.fields(), name) + 1;
        if (outPos[i] == 0 || !def)
            continue;
        const table::FieldDef& want = def->fields.at(int(i));
        const int at = table::findField(outFields, name);
        if (at < 0)
            continue;
        const table::FieldDef& have = outFields.at(at);
        // A number needs as many places before its point as well.
        auto whole = [](const table::FieldDef& f) { return f.width - (f.decimals > 0 ? f.decimals + 1 : 0); };
        if (have.type != want.type || have.width < want.width || have.decimals < want.decimals
            || (want.type == table::FieldType::Numeric && whole(have) < whole(want))) {
            result.error = QStringLiteral("Die Datei ") + fileNameOf(target) + QStringLiteral(" hat ein Feld ")
                           + name + QStringLiteral(" anderer Art oder Länge und kann den Export nicht aufnehmen!");
            out.close(false);
            return result;
        }
    }
    // An existing file takes the names in its own fields.
    if (existed && !indexed && !namesFit(out.fields())) {
        result.error = nameError;
        out.close(false);
        return result;
    }
    // A booking field of the same kind and size as its export field is
    // copied as it is stored.
    std::array<bool, kColumns.size()> raw{};
    for (size_t i = 0; i < kColumns.size(); ++i) {
        if (inPos[i] > 0 && outPos[i] > 0) {
            const table::FieldDef& from = ea.fields().at(inPos[i] - 1);
            const table::FieldDef& to = out.fields().at(outPos[i] - 1);
            raw[i] = from.type == to.type && from.width == to.width && from.decimals == to.decimals;
        }
    }

    DLGPROGRESS progress(m_owner);
    progress.CAPTION(QStringLiteral("Export ..."));
    progress.SHOW();
    progress.UPDATETEXT(QStringLiteral("Bitte warten ..."));
    progress.COUNT(result.total);

    const QByteArray blank = out.blankRecord();
    QByteArray record(blank.size(), ' ');
    auto put = [&](size_t i, const QByteArray& b) {
        if (outPos[i] == 0 || b.isEmpty())
            return;
        const table::FieldDef& f = out.fields().at(outPos[i] - 1);
        std::memcpy(record.data() + f.offset, b.constData(), size_t(std::min<qsizetype>(b.size(), f.width)));
    };
    QString encodeError;
    bool ok = true;
    for (std::uint32_t recno : records) {
        if (beforeBooking)
            beforeBooking(progress, result.written);
        if (!progress.UPDATEBAR(result.written + 1)) {
            const QString question = QStringLiteral("Soll der Datenexport abgebrochen werden?\r\n\r\nEs wurden erst ")
                                     + QString::number(result.written) + QStringLiteral(" von ")
                                     + QString::number(result.total) + QStringLiteral(" Datensätze exportiert!");
            if (ui::Dialogs::instance().question(m_owner, question, QStringLiteral("Export")))
                break;
            progress.ABBRUCH(false);
        }
        if (!ea.GOTO(recno))
            continue;
        std::memcpy(record.data(), blank.constData(), size_t(blank.size()));
        for (size_t i = 0; ok && i < kColumns.size(); ++i) {
            if (!kColumns[i].source || outPos[i] == 0 || inPos[i] == 0)
                continue;
            const table::FieldDef& to = out.fields().at(outPos[i] - 1);
            const QByteArrayView b = ea.fieldBytes(inPos[i]);
            // A blank number is written as the 0 it reads as.
            if (raw[i] && (to.type != table::FieldType::Numeric || !std::all_of(b.begin(), b.end(), [](char c) { return c == ' '; }))) {
                std::memcpy(record.data() + to.offset, b.data(), size_t(to.width));
            } else {
                ok = table::encodeField(to, ea.FIELDGET(inPos[i]), record.data(), &encodeError);
            }
        }
        // Found in the caches the check above filled.
        const auto names = bookingNames();
        if (!names) {
            result.error = nameError;
            break;
        }
        put(SacheHG, (*names)[0].first);
        put(SacheUG, (*names)[0].second);
        put(FinkontoHG, (*names)[1].first);
        put(FinkontoUG, (*names)[1].second);
        put(SteuerHG, (*names)[2].first);
        put(SteuerUG, (*names)[2].second);
        put(EmpAbs, (*names)[3].first);
        ok = ok && out.append(record);
        if (!ok) {
            result.error = QStringLiteral("Der Export in die Datei ") + fileNameOf(target)
                           + QStringLiteral(" ist fehlgeschlagen!\n") + encodeError;
            break;
        }
        ++result.written;
    }
    list.GOTO(current);
    // A stop by the user keeps what was exported; a failure keeps nothing.
    if (!out.close(result.error.isEmpty()) && result.error.isEmpty())
        result.error = QStringLiteral("Der Export in die Datei ") + fileNameOf(target)
                       + QStringLiteral(" ist fehlgeschlagen!");
    if (indexed && result.error.isEmpty()) {
        if (!server->APPENDDB(sink) || !server->COMMIT()) {
            result.error = QStringLiteral("Der Export in die Datei ") + fileNameOf(target)
                           + QStringLiteral(" ist fehlgeschlagen!\n") + server->lastError();
            server->discardChanges();
        }
        server->CLOSE();
    }
    progress.ENDDIALOG();
    return result;
}

} // namespace recherche
