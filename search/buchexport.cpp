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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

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
    // The bytes of the next record, built in place in the block; append()
    // takes it.
    char* next()
    {
        const std::size_t length = std::size_t(std::max(m_dbf.recordLength(), 1));
        if (m_block.empty())
            m_block.resize(kBlock * length);
        return m_block.data() + m_used * length;
    }
    bool append()
    {
        ++m_used;
        return m_used < kBlock || flush();
    }
    bool flush()
    {
        const auto count = std::uint32_t(m_used);
        const bool ok = count == 0 || m_dbf.writeRecords(m_dbf.recordCount() + 1, count, m_block.data());
        m_used = 0;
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
    static constexpr std::size_t kBlock = 256;
    table::DbfFile m_dbf;
    std::vector<char> m_block;
    std::size_t m_used = 0;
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

// Bookings lie scattered over the file in a list's order: the one this many
// ahead is asked for early, so its record need not be waited for.
constexpr std::size_t kAhead = 16;

// The deletion flag and then the bytes of `parts` (offset, width) of each
// record of `recnos`, `width` bytes a record in the order of `recnos`, read
// in file order; none when a record is named twice or cannot be read.
std::optional<std::vector<char>> gather(const table::DBSERVER& table, const std::vector<std::uint32_t>& recnos,
                                        const std::vector<std::pair<int, int>>& parts, int width)
{
    const std::uint32_t last = table.LASTREC();
    std::vector<std::uint32_t> at(std::size_t(last) + 1, 0); // 1 + its place in `recnos`
    for (std::size_t i = 0; i < recnos.size(); ++i) {
        const std::uint32_t r = recnos[i];
        if (r < 1 || r > last || at[r] != 0)
            return std::nullopt;
        at[r] = std::uint32_t(i + 1);
    }
    std::vector<std::uint32_t> ascending;
    ascending.reserve(recnos.size());
    for (std::uint32_t r = 1; r <= last; ++r)
        if (at[r] != 0)
            ascending.push_back(r);
    std::vector<char> out(recnos.size() * std::size_t(width));
    const bool read = table.readRecordsAt(ascending, [&](std::uint32_t recno, const char* record) {
        char* o = out.data() + std::size_t(at[recno] - 1) * std::size_t(width);
        *o++ = record[0];
        for (const auto& [offset, length] : parts) {
            std::memcpy(o, record + offset, std::size_t(length));
            o += length;
        }
    });
    if (!read)
        return std::nullopt;
    return out;
}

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
    const QList<table::FieldDef>& inFields = ea.fields();

    // Where the names are made from: the key fields of a booking at
    // `keys` + `keyAt` (the record read last, or its bytes gathered below).
    std::array<int, kColumns.size()> recordAt{};
    for (size_t i = 0; i < kColumns.size(); ++i)
        if (inPos[i] > 0)
            recordAt[i] = inFields.at(inPos[i] - 1).offset;
    const char* keys = nullptr;
    const std::array<int, kColumns.size()>* keyAt = &recordAt;

    // The bookings are read as record bytes, not by standing the bookings
    // server on each: a move and a call per field cost more than the copy.
    // The server is stood where those moves would have left it once the
    // export is through (or gives up).
    QByteArray booking;
    std::optional<std::uint32_t> stoodOn;
    auto read = [&](std::uint32_t recno) {
        stoodOn = recno;
        if (recno < 1 || recno > ea.LASTREC())
            return false;
        if (!ea.readRecordAt(recno, booking)) {
            // What the server shows of a record it cannot read.
            booking.fill(' ');
            for (const table::FieldDef& f : inFields)
                if (f.type == table::FieldType::Logical)
                    booking[f.offset] = 'F';
        }
        keys = booking.constData();
        keyAt = &recordAt;
        return true;
    };
    auto standOn = [&] {
        if (stoodOn)
            ea.GOTO(*std::exchange(stoodOn, std::nullopt));
    };
    const auto standOnAtExit = qScopeGuard(standOn);
    auto bytes = [&](int column) {
        const int pos = inPos[size_t(column)];
        if (pos < 1)
            return QByteArrayView();
        return QByteArrayView(keys + (*keyAt)[size_t(column)], inFields.at(pos - 1).width);
    };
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
    std::deque<EncodedNames> encoded; // where the caches point, for the run
    QHash<quint64, const EncodedNames*> categories, accounts, taxes, payees;
    // The names of columns a and b (0: none) of a key, looked up once; null
    // when they do not fit.
    auto named = [&](QHash<quint64, const EncodedNames*>& cache, quint64 key, size_t a, size_t b,
                     auto names) -> const EncodedNames* {
        auto it = cache.constFind(key);
        if (it != cache.cend())
            return *it;
        const auto [first, second] = names();
        EncodedNames e;
        if (!encode(a, first, &e.first) || (b && !encode(b, second, &e.second)))
            return nullptr;
        encoded.push_back(std::move(e));
        cache.insert(key, &encoded.back());
        return &encoded.back();
    };
    // The names of the booking at `keys`: category, finance account, tax
    // account, payee; none when one does not fit.
    auto bookingNames = [&]() -> std::optional<std::array<const EncodedNames*, 4>> {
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
        return std::array<const EncodedNames*, 4>{c, a, t, p};
    };

    const std::uint32_t current = list.RECNO();
    const std::vector<std::uint32_t> listed = list.orderRecords();
    // A list of a good part of the bookings has the key fields of its
    // bookings (and their deletion flags) read in file order first: in the
    // list's order they lie scattered over the file, and the names of each
    // booking are looked up before a record is written.
    constexpr std::array<size_t, 6> kKeyColumns{1, 2, 3, 12, 15, 18};
    std::array<int, kColumns.size()> gatheredAt{};
    std::vector<std::pair<int, int>> keyParts;
    int keyWidth = 1;
    for (size_t c : kKeyColumns) {
        if (inPos[c] > 0) {
            const table::FieldDef& f = inFields.at(inPos[c] - 1);
            gatheredAt[c] = keyWidth;
            keyParts.emplace_back(f.offset, f.width);
            keyWidth += f.width;
        }
    }
    const quint64 gatheredSerial = ea.changeSerial();
    std::optional<std::vector<char>> gathered;
    if (list.fileName() == ea.fileName() && listed.size() >= ea.LASTREC() / 4)
        gathered = gather(ea, listed, keyParts, keyWidth);
    std::vector<std::uint32_t> records;
    std::vector<const char*> keysOf; // with `gathered`: each record's key bytes
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const char* k = gathered ? gathered->data() + i * std::size_t(keyWidth) : nullptr;
        // Only a record marked deleted may be hidden.
        if ((!k || *k == '*') && list.isHidden(listed[i]))
            continue;
        records.push_back(listed[i]);
        if (k)
            keysOf.push_back(k);
    }
    result.total = int(records.size());
    // Every name the export is to write is checked against the file's fields
    // before anything is written. The names found serve the records while
    // the bookings stay as they were read.
    std::vector<std::array<const EncodedNames*, 4>> namesOf;
    auto namesFit = [&](const QList<table::FieldDef>& fields) {
        layout = fields;
        namesOf.resize(gathered ? records.size() : 0);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (gathered) {
                keys = keysOf[i];
                keyAt = &gatheredAt;
            } else {
                if (i + kAhead < records.size())
                    ea.prefetchRecord(records[i + kAhead]);
                if (!read(records[i]))
                    continue;
            }
            const auto names = bookingNames();
            if (!names) {
                stoodOn = records[i];
                return false;
            }
            if (gathered)
                namesOf[i] = *names;
        }
        if (!records.empty())
            stoodOn = records.back();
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
    // How each booking field goes into its export field: copied as it is
    // stored when of the same kind and size; a blank number is written as
    // the 0 it reads as, encoded once here (else, or when that fails, for
    // each booking as any other field).
    enum class Copy { None, Raw, Encode };
    struct Plan {
        Copy copy = Copy::None;
        table::FieldDef from;
        table::FieldDef to;
        std::optional<QByteArray> zero; // the bytes of the 0 a blank number reads as
    };
    std::array<Plan, kColumns.size()> plan{};
    for (size_t i = 0; i < kColumns.size(); ++i) {
        if (!kColumns[i].source || outPos[i] == 0 || inPos[i] == 0)
            continue;
        Plan& p = plan[i];
        p.from = inFields.at(inPos[i] - 1);
        p.to = out.fields().at(outPos[i] - 1);
        const bool raw = p.from.type == p.to.type && p.from.width == p.to.width && p.from.decimals == p.to.decimals;
        p.copy = raw ? Copy::Raw : Copy::Encode;
        if (raw && p.to.type == table::FieldType::Numeric) {
            table::FieldDef from = p.from, to = p.to;
            from.offset = to.offset = 0;
            QByteArray zero(to.width, ' ');
            QString error;
            if (table::encodeField(to, table::decodeField(from, QByteArray(from.width, ' ').constData()), zero.data(),
                                   &error))
                p.zero = zero;
        }
    }

    DLGPROGRESS progress(m_owner);
    progress.CAPTION(QStringLiteral("Export ..."));
    progress.SHOW();
    progress.UPDATETEXT(QStringLiteral("Bitte warten ..."));
    progress.COUNT(result.total);

    const QByteArray blank = out.blankRecord();
    char* record = nullptr;
    auto put = [&](size_t i, const QByteArray& b) {
        if (outPos[i] == 0 || b.isEmpty())
            return;
        const table::FieldDef& f = out.fields().at(outPos[i] - 1);
        std::memcpy(record + f.offset, b.constData(), size_t(std::min<qsizetype>(b.size(), f.width)));
    };
    QString encodeError;
    bool ok = true;
    for (std::size_t at = 0; at < records.size(); ++at) {
        const std::uint32_t recno = records[at];
        if (at + kAhead < records.size())
            ea.prefetchRecord(records[at + kAhead]);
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
        if (!read(recno))
            continue;
        record = out.next();
        std::memcpy(record, blank.constData(), size_t(blank.size()));
        for (size_t i = 0; ok && i < kColumns.size(); ++i) {
            const Plan& p = plan[i];
            if (p.copy == Copy::None)
                continue;
            const char* b = booking.constData() + p.from.offset;
            const bool blankNumber = p.to.type == table::FieldType::Numeric
                                     && std::all_of(b, b + p.from.width, [](char c) { return c == ' '; });
            if (p.copy == Copy::Raw && !blankNumber)
                std::memcpy(record + p.to.offset, b, size_t(p.to.width));
            else if (p.copy == Copy::Raw && p.zero)
                std::memcpy(record + p.to.offset, p.zero->constData(), size_t(p.to.width));
            else
                ok = table::encodeField(p.to, table::decodeField(p.from, booking.constData()), record, &encodeError);
        }
        // Found by the check above (or in the caches it filled).
        const auto names =
            gathered && ea.changeSerial() == gatheredSerial ? std::optional(namesOf[at]) : bookingNames();
        if (!names) {
            result.error = nameError;
            break;
        }
        put(SacheHG, (*names)[0]->first);
        put(SacheUG, (*names)[0]->second);
        put(FinkontoHG, (*names)[1]->first);
        put(FinkontoUG, (*names)[1]->second);
        put(SteuerHG, (*names)[2]->first);
        put(SteuerUG, (*names)[2]->second);
        put(EmpAbs, (*names)[3]->first);
        ok = ok && out.append();
        if (!ok) {
            result.error = QStringLiteral("Der Export in die Datei ") + fileNameOf(target)
                           + QStringLiteral(" ist fehlgeschlagen!\n") + encodeError;
            break;
        }
        ++result.written;
    }
    standOn();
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
