/*
 * Gives one cursor over a table that several cursors may share: it moves by record number or along
 * an index tag, reads fields out of a one-record buffer and hands changed records to the shared
 * table, which holds them until a commit. A move first leaves the record, then settles on a number
 * or on the end state, then calls moved(), which positions related child cursors and tells
 * observers. Field access goes through current(), which reloads the buffer when the cursor or the
 * table's serial has moved on. Scopes and direction are kept per cursor and per tag. Failures put
 * a text into the cursor's and the process-wide error and answer false or an empty value.
 */
#include "platform/table/dbserver.h"

#include "platform/os/paths.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/table/cdxfile.h"
#include "platform/table/dbffile.h"
#include "platform/table/keyexpr.h"
#include "platform/table/sharedtable.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace table {

namespace {

// How far ahead of an ordered walk its records are asked for.
constexpr int PrefetchAhead = 4;

// A field's bit in a set of fields (as IndexTag::fieldMask): those past the
// 64th share every bit.
quint64 fieldBit(int position)
{
    // Positions count from 1, so position 1 gives bit 0 (value 1) and position 3 gives value 4.
    // From 65 on the shift would leave the 64 bits, which is undefined in C++, so such a field
    // answers with the whole mask and a change to it counts as touching any field.
    return position <= 64 ? quint64(1) << (position - 1) : ~quint64(0);
}

// The resolved name of an existing file (os::resolve) and whether it is
// one (os::fileExists): a name that stands as written, as at every open,
// costs one stat instead of the resolver's probe and a second one.
// `identity` gets the file's when the name stands as written.
QString existingFile(QString path, bool* exists, std::optional<FileIdentity>* identity = nullptr)
{
    // Paths may come with backslashes; stat() takes them as ordinary characters of a name, so they
    // are turned before the first probe.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        *exists = true;
        // Filled only on this quick path. After the resolver it stays empty, and open() passes it
        // on like that.
        if (identity)
            *identity = identityOf(st);
        return path;
    }
    path = os::resolve(path);
    *exists = os::fileExists(path);
    return path;
}

// One text for the whole process, built at the first use, so it is ready however early another
// static object asks for it.
QString& globalError()
{
    static QString e;
    return e;
}

} // namespace

QString lastTableError()
{
    return globalError();
}

// Looks at the last part of the path only: "KUNDEN" becomes "KUNDEN.DBF", "KUNDEN.ALT" stays as it
// is, and a dot in a folder name does not count as an extension.
QString withExtension(const QString& file, const QString& ext)
{
    QFileInfo fi(file);
    return fi.suffix().isEmpty() ? file + ext : file;
}

// Creating replaces a file of that name, so a table that is open here is refused first. There is
// no cursor to hold a message, which is why it goes into the global text alone. The driver name
// has no effect.
bool DBCREATE(const QString& file, const QList<FieldDef>& fields, const QString& driver)
{
    Q_UNUSED(driver);
    const QString path = os::resolve(withExtension(file, QStringLiteral(".DBF")));
    if (SharedTable::isOpen(path)) {
        globalError() = QStringLiteral("Die Datei %1 ist geöffnet und kann nicht ersetzt werden").arg(path);
        return false;
    }
    QString error;
    if (!DbfFile::create(path, fields, &error)) {
        globalError() = error;
        return false;
    }
    return true;
}

// Answers the setting as it was, so a caller can put it back. It matters to an open() that is not
// told whether to share; tables already open keep their mode.
bool SetExclusive(bool exclusive)
{
    bool old = rt::settings().exclusive;
    rt::settings().exclusive = exclusive;
    return old;
}

// Answers the old setting. visible() and isHidden() ask for the setting at each call, so a change
// works from the next move on; a cursor standing on a record that is now hidden stays there until
// it moves.
bool SetDeleted(bool hideDeleted)
{
    bool old = rt::settings().deleted;
    rt::settings().deleted = hideDeleted;
    return old;
}

// ---- opening ---------------------------------------------------------------

DBSERVER::DBSERVER() = default;

// A constructor cannot answer whether the open worked: after a failure m_table is null and the
// error text says why.
DBSERVER::DBSERVER(const QString& file, std::optional<bool> shared, bool readOnly, const QString& driver)
{
    Q_UNUSED(driver);
    open(file, shared, readOnly);
}

// The answer of CLOSE() is lost here. A caller that must know whether held changes were stored
// calls CLOSE() itself before the cursor goes.
DBSERVER::~DBSERVER()
{
    CLOSE();
}

namespace {

void logUnknownField(const QString& table, const QString& field)
{
    qWarning("Feld %s fehlt in Tabelle %s", qPrintable(field), qPrintable(table));
}

// Not null at any time: setUnknownFieldHandler() puts the logger in place of a null handler, so
// reportUnknownField() can call it without a check.
UnknownFieldHandler g_unknownField = logUnknownField;

} // namespace

// Answers the handler that was in place, so a caller can restore it later; null brings back the
// logger.
UnknownFieldHandler setUnknownFieldHandler(UnknownFieldHandler handler)
{
    return std::exchange(g_unknownField, handler ? handler : logUnknownField);
}

void reportUnknownField(const QString& table, const QString& field)
{
    g_unknownField(table, field);
}

// Answers false in every case, so that a caller can write "return fail(...)". The cursor's text
// and the global one are set together, the latter for callers that reach no cursor.
bool DBSERVER::fail(const QString& text)
{
    m_lastError = text;
    globalError() = text;
    return false;
}

// Tells the handler first, then records the error, so the text a caller finds afterwards is this
// one whatever the handler did.
bool DBSERVER::unknownField(QAnyStringView name)
{
    reportUnknownField(m_name, name.toString());
    return fail(QStringLiteral("Das Feld %1 gibt es nicht in %2").arg(name.toString(), m_name));
}

// A tag whose pages could not be read: the walk that met it said so, and
// the tag is built again from the records for the next one.
void DBSERVER::checkOrder(const IndexTag* tag)
{
    // Called once a walk has ended, when its positions are no longer needed, because the repair
    // builds the tag again. The order's error text is taken before the repair for the same reason.
    if (!tag || !tag->order.failed())
        return;
    fail(tag->order.error());
    m_table->repairFailedTags();
}

// A report is no failure: the text is stored and logged, but SETORDER() still answers true and the
// tag stays selected.
void DBSERVER::checkTag(IndexTag* tag)
{
    QString report;
    m_table->checkTag(*tag, &report);
    if (!report.isEmpty()) {
        m_lastError = report;
        globalError() = report;
        qWarning("%s", qPrintable(report));
    }
}

bool DBSERVER::open(const QString& file, std::optional<bool> shared, bool readOnly)
{
    // The table open before goes first; what its close could not store is
    // answered, not passed over by the next open.
    if (m_table && !CLOSE())
        return false;
    m_heldElsewhere = false;
    bool exists = false;
    std::optional<FileIdentity> identity;
    const QString path = existingFile(withExtension(file, QStringLiteral(".DBF")), &exists, &identity);
    m_path = path;
    m_name = QFileInfo(path).completeBaseName();
    if (!exists)
        return fail(QStringLiteral("Die Datei %1 gibt es nicht").arg(path));
    // An explicit wish wins over the setting: shared = false opens exclusively even when the
    // setting says shared, and only a missing value asks the setting.
    const bool exclusive = shared.has_value() ? !*shared : rt::settings().exclusive;
    QString error;
    m_table = SharedTable::acquire(path, exclusive, !readOnly, &error, &m_heldElsewhere, identity);
    if (!m_table)
        return fail(error);
    // Belongs to the table just acquired, so CLOSE() clears it together with m_table.
    m_tableSerial = m_table->serialAddress();
    m_readOnly = readOnly;
    // Order, scopes and directions belonged to the table before. Clearing the states leaves the
    // pointer cached in orderState() without a target; the raised version keeps it from being used
    // again.
    m_order.clear();
    m_orderStates.clear();
    ++m_statesVersion;
    m_lastError.clear();
    // The answer is not looked at: a table without a visible record opens all the same, with both
    // the end and the beginning flag set.
    GOTOP();
    return true;
}

// Goes first in the methods that need an open table. It can change the cursor: m_eof may still be
// false when EoF() is already true, and from here on the two agree.
bool DBSERVER::needTable()
{
    if (!m_table)
        return fail(QStringLiteral("Die Tabelle ist nicht geöffnet"));
    // Another cursor's discard may have dropped the appended record this
    // one stands on: it is past the last record now.
    if (!m_eof && EoF())
        setEof();
    return true;
}

// The check before a change: the blank record shown at the end is readable but has no place in the
// file to write to.
bool DBSERVER::needRecord()
{
    if (!needTable())
        return false;
    if (m_eof)
        return fail(QStringLiteral("Kein aktueller Datensatz in %1").arg(m_name));
    return true;
}

// ---- fields ----------------------------------------------------------------

const QList<FieldDef>& DBSERVER::fields() const
{
    static const QList<FieldDef> none;
    return m_table ? m_table->fields() : none;
}

int DBSERVER::FCOUNT() const
{
    return int(fields().size());
}

QString DBSERVER::FIELDNAME(int position) const
{
    // A position outside 1 to FCOUNT() gives an empty name and records no error, so callers may
    // probe with it.
    if (position < 1 || position > FCOUNT())
        return {};
    return fields()[position - 1].name.toUpper();
}

int DBSERVER::fieldIndex(QAnyStringView name) const
{
    return m_table ? m_table->fieldIndex(name) : -1;
}

// fieldIndex() counts from 0 and answers -1 for an unknown name, so the third field gives 3 and an
// unknown one 0, which no field has.
int DBSERVER::FIELDPOS(const QString& name) const
{
    return fieldIndex(name) + 1;
}

// The bytes of the record the cursor stands on, a blank record at the end, null without a table.
// The pointer leads to the cursor's own buffer, whose content changes with the next move or
// change. The buffer is read again when the cursor moved or when the table's serial differs from
// the one noted at the last load.
const QByteArray* DBSERVER::current()
{
    if (!m_table)
        return nullptr;
    if (m_eof) {
        // Record numbers begin at 1, so 0 marks the buffer as holding the blank record. The number
        // alone is not enough: CLOSE() leaves 0 with an empty buffer, and a table opened next may
        // have another record length, hence the look at the size.
        if (m_bufferRecno != 0 || m_buffer.size() != m_table->recordLength()) {
            m_buffer = m_table->blankRecord();
            m_bufferRecno = 0;
        }
        return &m_buffer;
    }
    if (m_bufferRecno != m_recno || m_bufferSerial != m_table->serial())
        load(m_recno);
    return &m_buffer;
}

bool DBSERVER::load(std::uint32_t recno)
{
    if (m_bufferRecno == recno && m_bufferSerial == m_table->serial())
        return true;
    if (m_buffer.size() != m_table->recordLength())
        m_buffer.resize(m_table->recordLength());
    // Number and serial are noted before the read. If it fails, the buffer becomes the blank
    // record under this number, so users of the buffer still find a full record length of bytes.
    m_bufferRecno = recno;
    m_bufferSerial = m_table->serial();
    if (m_table->readInto(recno, m_buffer.data()))
        return true;
    m_buffer = m_table->blankRecord();
    return false;
}

// At the end of the table this decodes the blank record, so the caller gets the field's blank
// value and no error. An invalid QVariant means a closed table or a wrong position.
QVariant DBSERVER::FIELDGET(int position)
{
    if (!needTable())
        return {};
    if (position < 1 || position > FCOUNT()) {
        fail(QStringLiteral("Feld Nummer %1 gibt es nicht in %2").arg(position).arg(m_name));
        return {};
    }
    return decodeField(fields()[position - 1], current()->constData());
}

QVariant DBSERVER::FIELDGET(QAnyStringView name)
{
    if (!needTable())
        return {};
    int i = fieldIndex(name);
    if (i < 0) {
        unknownField(name);
        return {};
    }
    return decodeField(fields()[i], current()->constData());
}

// Hands a complete new record to the table together with the old bytes. `fields` holds the bits of
// the fields that changed, as fieldBit() gives them. m_recno must be an existing record, which the
// callers make sure of with needRecord().
bool DBSERVER::putBytes(const QByteArray& bytes, quint64 fields)
{
    // The buffer holds what the record held: the table needs no read of it.
    current();
    QString error;
    if (!m_table->putRecord(m_recno, bytes.constData(), m_buffer.constData(), &error, fields))
        return fail(error.isEmpty() ? QStringLiteral("Der Datensatz %1 kann nicht geändert werden").arg(m_recno)
                                    : error);
    m_changed = true;
    // Compared by address, since changeRecord() passes m_scratch itself. After the swap m_scratch
    // holds the old record, which does no harm: the next change copies the current record over it
    // first.
    if (&bytes == &m_scratch)
        m_buffer.swap(m_scratch); // the change becomes the buffer without a copy
    else
        std::memcpy(m_buffer.data(), bytes.constData(), size_t(bytes.size()));
    m_bufferRecno = m_recno;
    // The serial is taken after the write. With the older one, current() would find a difference
    // and read back the record just written.
    m_bufferSerial = m_table->serial();
    return true;
}

// Common path of the field changes: `encode` works on a copy of the record, sets the bits of the
// fields it wrote and answers false to refuse. Nothing reaches the table before it has succeeded
// as a whole, so if the third of five values does not fit, the first two are not stored either.
// Several fields make one write and one notice.
template <class Encode>
bool DBSERVER::changeRecord(Encode encode)
{
    if (!needRecord())
        return false;
    if (m_readOnly)
        return fail(QStringLiteral("%1 ist nur zum Lesen geöffnet").arg(m_name));
    const QByteArray& now = *current();
    if (m_scratch.size() != now.size())
        m_scratch.resize(now.size());
    std::memcpy(m_scratch.data(), now.constData(), size_t(now.size()));
    quint64 touched = 0;
    if (!encode(m_scratch.data(), touched) || !putBytes(m_scratch, touched))
        return false;
    notify(Notice::FieldChanged);
    return true;
}

bool DBSERVER::FIELDPUT(int position, const QVariant& value)
{
    // The position is checked inside the callback, so a missing record or a read-only cursor is
    // reported before a wrong position.
    return changeRecord([&](char* record, quint64& touched) {
        if (position < 1 || position > FCOUNT())
            return fail(QStringLiteral("Feld Nummer %1 gibt es nicht in %2").arg(position).arg(m_name));
        QString error;
        if (!encodeField(fields()[position - 1], value, record, &error))
            return fail(error);
        touched = fieldBit(position);
        return true;
    });
}

// Goes from the stored digits straight to cents, with no double between that could round. A blank
// field gives 0; a field that is not numeric is refused with a message.
Money DBSERVER::fieldMoney(int position)
{
    if (!needTable())
        return {};
    if (position < 1 || position > FCOUNT() || fields()[position - 1].type != FieldType::Numeric) {
        fail(QStringLiteral("Feld Nummer %1 ist kein Zahlenfeld in %2").arg(position).arg(m_name));
        return {};
    }
    return Money::fromCents(decodeCents(fields()[position - 1], current()->constData()));
}

bool DBSERVER::putMoney(int position, Money value)
{
    return putMoney({{position, value}});
}

// Stores several amounts as one change: when one position is wrong or one amount too wide, none of
// them is stored. The single-value form above comes through here as well.
bool DBSERVER::putMoney(std::initializer_list<std::pair<int, Money>> values)
{
    return changeRecord([&](char* record, quint64& touched) {
        for (const auto& [position, value] : values) {
            if (position < 1 || position > FCOUNT())
                return fail(QStringLiteral("Feld Nummer %1 gibt es nicht in %2").arg(position).arg(m_name));
            QString error;
            if (!encodeCents(fields()[position - 1], value.cents(), record, &error))
                return fail(error);
            touched |= fieldBit(position);
        }
        return true;
    });
}

// A view into the cursor's buffer without a copy, padding included. It holds until the next move
// or change, so keep a copy for anything longer. A closed table or a wrong position gives an empty
// view and no error text.
QByteArrayView DBSERVER::fieldBytes(int position)
{
    if (!m_table || position < 1 || position > FCOUNT())
        return {};
    const FieldDef& f = fields()[position - 1];
    return QByteArrayView(current()->constData() + f.offset, f.width);
}

// Without a table the index is -1, and the call goes on with position 0, whose needTable() then
// reports the closed table instead of an unknown field.
Money DBSERVER::fieldMoney(QAnyStringView name)
{
    const int i = fieldIndex(name);
    if (i < 0 && m_table) {
        unknownField(name);
        return {};
    }
    return fieldMoney(i + 1);
}

QByteArrayView DBSERVER::fieldBytes(QAnyStringView name)
{
    const int i = fieldIndex(name);
    if (i < 0 && m_table) {
        unknownField(name);
        return {};
    }
    return fieldBytes(i + 1);
}

// Reads the date from the stored bytes without building a QVariant. At the end of the table the
// bytes are those of the blank record.
QDate DBSERVER::fieldDate(int position)
{
    if (!needTable())
        return {};
    if (position < 1 || position > FCOUNT() || fields()[position - 1].type != FieldType::Date) {
        fail(QStringLiteral("Feld Nummer %1 ist kein Datumsfeld in %2").arg(position).arg(m_name));
        return {};
    }
    return storedFieldDate(current()->constData() + fields()[position - 1].offset);
}

QDate DBSERVER::fieldDate(QAnyStringView name)
{
    const int i = fieldIndex(name);
    if (i < 0 && m_table) {
        unknownField(name);
        return {};
    }
    return fieldDate(i + 1);
}

bool DBSERVER::FIELDPUT(QAnyStringView name, const QVariant& value)
{
    if (!needTable())
        return false;
    int i = fieldIndex(name);
    if (i < 0)
        return unknownField(name);
    return FIELDPUT(i + 1, value);
}

// Names are looked up in the order given, and all values go into the same copy of the record. A
// name given twice therefore ends with its later value, and one unknown name stores nothing.
bool DBSERVER::putFields(const FieldValues& values)
{
    return changeRecord([&](char* record, quint64& touched) {
        for (const auto& [name, value] : values) {
            const int i = fieldIndex(name);
            if (i < 0)
                return unknownField(name);
            QString error;
            if (!encodeField(fields()[i], value, record, &error))
                return fail(error);
            touched |= fieldBit(i + 1);
        }
        return true;
    });
}

// ---- moving ----------------------------------------------------------------

std::uint32_t DBSERVER::LASTREC() const
{
    return m_table ? m_table->recordCount() : 0;
}

std::uint32_t DBSERVER::RECNO() const
{
    // At the end the number is worked out from the present record count, since m_recno may date
    // from a time when the table had fewer or more records.
    return EoF() ? LASTREC() + 1 : m_recno;
}

// Run before the cursor moves, commits or closes. Nothing is written here and the answer is true;
// callers still combine it with their own result.
bool DBSERVER::leaveRecord()
{
    // The table holds the change until the commit writes it.
    m_changed = false;
    return true;
}

// Clears the beginning flag too. A caller that wants both flags, as for a view without any visible
// record, sets m_bof after this call.
void DBSERVER::setEof()
{
    m_recno = LASTREC() + 1;
    m_eof = true;
    m_bof = false;
}

// Remembers the place in the tree with the tag, the tree's version and the record. orderedSkip()
// trusts the place only while the three still match, so a GOTO() to another record or a changed
// tree makes it search again. settle() goes first because m_posRecno copies the number it sets.
void DBSERVER::settleAt(const IndexTag* tag, IndexOrder::Pos p)
{
    settle(tag->order.recno(p));
    m_pos = p;
    m_posTag = tag;
    m_posVersion = tag->order.version();
    m_posRecno = m_recno;
}

// Expects an existing record number. The record is not read here; current() does that when someone
// asks for its bytes.
void DBSERVER::settle(std::uint32_t recno)
{
    m_recno = recno;
    m_eof = false;
    m_bof = false;
}

bool DBSERVER::visible(std::uint32_t recno)
{
    // Read into the buffer: the record the cursor settles on is read once.
    if (!rt::settings().deleted)
        return true;
    // This replaces the buffer's content even if the record turns out hidden. m_bufferRecno then
    // names the record tried, so current() sees the difference and loads the cursor's own record
    // again.
    load(recno);
    return m_buffer.constData()[0] != '*';
}

// While notices are suspended, they are not queued: one flag remembers that something was missed,
// and RESETNOTIFICATION() sends a single notice for it.
void DBSERVER::notify(Notice n)
{
    if (m_suspended == 0)
        emit notified(n);
    else
        m_missedNotice = true;
}

namespace {

// Joins the stored text of the fields with its padding, so the parts keep fixed places. With
// widths 6 and 4, "K12" fills six characters and the second field begins at the seventh, as in an
// index key built from the same fields at full width.
QString keyOf(const QList<FieldDef>& defs, const QList<int>& positions, const QByteArray& rec)
{
    QString key;
    for (int i : positions) {
        const FieldDef& f = defs[i];
        if (f.offset + f.width > rec.size())
            continue;
        switch (f.type) {
        case FieldType::Character: key += rt::fromCp1252(rec.constData() + f.offset, f.width); break;
        default: key += QString::fromLatin1(rec.constData() + f.offset, f.width); break;
        }
    }
    return key;
}

} // namespace

// Ends a move. The child cursors are positioned before this cursor's own notice goes out, so an
// observer that reads a child on the notice finds it in place. A child's move runs its own
// moved(), which carries the move on to its relations.
void DBSERVER::moved()
{
    for (auto& rel : std::as_const(m_relations)) {
        if (!rel.child || !rel.child->USED())
            continue;
        if (m_eof) {
            // Record 0 does not exist, so GOTO() puts the child into its end state and it shows
            // blank fields.
            rel.child->GOTO(0);
            continue;
        }
        rel.child->SEEK(keyOf(fields(), rel.fields, *current()));
    }
    notify(Notice::RecordChanged);
}

// Reaches any record from 1 to LASTREC(), also a deleted one or one outside the scope; other
// numbers lead to the end state and answer false.
bool DBSERVER::GOTO(std::uint32_t recno)
{
    if (!needTable())
        return false;
    leaveRecord();
    if (recno >= 1 && recno <= LASTREC())
        settle(recno);
    else
        setEof();
    moved();
    return !m_eof;
}

IndexTag* DBSERVER::currentTag() const
{
    if (!m_table || m_order.isEmpty())
        return nullptr;
    // Looked up again only when the table's tags were replaced.
    // (The name kept is a shared copy of m_order: comparing it costs nothing.)
    if (m_tagGeneration != m_table->tagGeneration() || (!m_tagName.isSharedWith(m_order) && m_tagName != m_order)) {
        // The result is kept under name and generation, and a null result is kept as well. The
        // pointer is good until the table replaces its tags, which is why callers ask here again
        // instead of storing it.
        m_tag = m_table->findTag(m_order);
        m_tagName = m_order;
        m_tagGeneration = m_table->tagGeneration();
    }
    return m_tag;
}

// Scopes and direction of a tag for this cursor alone, created at the first use. m_state points
// into the container, so each insert, remove or clear raises m_statesVersion and forces a new
// lookup. The reference returned holds until the next such change.
DBSERVER::OrderState& DBSERVER::orderState(const IndexTag* tag)
{
    if (tag == m_stateTag && m_state && m_stateVersion == m_statesVersion)
        return *m_state;
    auto it = m_orderStates.find(tag->storedName);
    if (it == m_orderStates.end()) {
        OrderState st;
        st.descending = tag->descending; // a tag another tool built descending
        it = m_orderStates.insert(tag->storedName, st);
        ++m_statesVersion;
    }
    m_stateTag = tag;
    m_state = &*it;
    m_stateVersion = m_statesVersion;
    return *it;
}

// Answers -1 before the scope, 0 inside and 1 past it, in ascending key order whatever the
// direction of the view. Only as many bytes as the scope value has are compared: with the bottom
// "B", an entry "BERLIN" is equal in its first byte and so still inside.
int DBSERVER::scopeSide(const OrderState& st, const char* entry)
{
    if (st.hasTop && std::memcmp(entry, st.top.constData(), size_t(st.top.size())) < 0)
        return -1;
    if (st.hasBottom && std::memcmp(entry, st.bottom.constData(), size_t(st.bottom.size())) > 0)
        return 1;
    return 0;
}

namespace {

// First acceptable entry from p on in the given ascending direction: hidden
// records are passed over, so are entries before the scope; the scope's far
// end stops the walk.
template <class Accept, class Side>
IndexOrder::Pos walk(const IndexOrder& order, IndexOrder::Pos p, bool ascForward, Side side, Accept accept)
{
    while (p.valid()) {
        int s = side(order.entry(p));
        // Entries lie in key order, so once one is past the far end none behind it can be inside,
        // and reading on would cost pages for nothing.
        if (ascForward ? s > 0 : s < 0)
            return {};
        if (s == 0 && accept(order.recno(p)))
            return p;
        p = ascForward ? order.next(p) : order.prev(p);
    }
    return {};
}

} // namespace

// Settles on the first or last entry the view shows, or sets both flags when there is none. The
// logical top of a descending view is the highest key: bottom = false with descending = true makes
// ascFirst false, so the search starts at the upper end and walks down.
bool DBSERVER::orderedTop(bool bottom)
{
    IndexTag* tag = currentTag();
    OrderState& st = orderState(tag);
    const IndexOrder& order = tag->order;
    const bool ascFirst = bottom == st.descending; // logical top of an ascending order, or bottom of a descending one
    auto side = [&](const char* e) { return scopeSide(st, e); };
    auto accept = [&](std::uint32_t r) { return visible(r); };
    IndexOrder::Pos p;
    if (ascFirst) {
        p = st.hasTop ? order.lowerBound(st.top.constData(), int(st.top.size())) : order.first();
        p = walk(order, p, true, side, accept);
    } else {
        if (st.hasBottom) {
            // upperBound gives the first entry past the bottom value, and the one before it is the
            // last inside. For keys A, B, B, C and the bottom "B" it finds C and steps back to the
            // second B. If nothing lies past the value, the order's last entry is the start.
            IndexOrder::Pos u = order.upperBound(st.bottom.constData(), int(st.bottom.size()));
            p = u.valid() ? order.prev(u) : order.last();
        } else {
            p = order.last();
        }
        p = walk(order, p, false, side, accept);
    }
    if (p.valid()) {
        settleAt(tag, p);
    } else {
        setEof();
        m_bof = true;
    }
    // Comes after the position was used, since a repair builds the tag again.
    checkOrder(tag);
    return p.valid();
}

bool DBSERVER::GOTOP()
{
    return toEnd(false);
}

bool DBSERVER::GOBOTTOM()
{
    return toEnd(true);
}

bool DBSERVER::toEnd(bool bottom)
{
    if (!needTable())
        return false;
    leaveRecord();
    m_table->syncKeys();
    if (currentTag()) {
        orderedTop(bottom);
    } else {
        // The first (last) record the view shows, walking the record numbers.
        const std::uint32_t last = LASTREC();
        std::uint32_t r = bottom ? last : 1;
        // r is unsigned and the way down ends at 0, which the lower bound catches before another
        // step could wrap around. In an empty table r starts at 1 for the top and at 0 for the
        // bottom, and neither passes the test.
        while (r >= 1 && r <= last && !visible(r))
            r = bottom ? r - 1 : r + 1;
        if (r >= 1 && r <= last) {
            settle(r);
        } else {
            setEof();
            m_bof = true;
        }
    }
    moved();
    return !m_eof;
}

// Moves n visible records by number; hidden ones do not use up a step. From record 3 with record 4
// hidden, a skip of 2 passes 4, counts 5 and settles on 6. Running off either end is no error: the
// answer stays true and the flags tell.
bool DBSERVER::recordSkip(int n)
{
    const std::uint32_t last = LASTREC();
    if (n > 0) {
        if (m_eof)
            return true;
        std::uint32_t r = m_recno;
        for (int i = 0; i < n; ++i) {
            ++r;
            while (r <= last && !visible(r))
                ++r;
            if (r > last) {
                setEof();
                return true;
            }
        }
        settle(r);
        return true;
    }
    // Signed and wider than a record number, so that stepping below record 1 gives 0 and not a
    // huge value. From the end it starts one past the last record, so a skip of -1 lands on the
    // last visible one.
    std::int64_t r = m_eof ? std::int64_t(last) + 1 : std::int64_t(m_recno);
    for (int i = 0; i < -n; ++i) {
        --r;
        while (r >= 1 && !visible(std::uint32_t(r)))
            --r;
        if (r < 1) {
            // Before the first record: stay on it with the beginning flag.
            std::uint32_t t = 1;
            while (t <= last && !visible(t))
                ++t;
            if (t <= last)
                settle(t);
            else
                setEof();
            // Set after the cursor has settled, because both settle() and setEof() clear it.
            m_bof = true;
            return true;
        }
    }
    settle(std::uint32_t(r));
    return true;
}

// Moves n visible entries along the tag within its scope. It answers false only when the record's
// own entry cannot be found; an end that was reached shows in the flags.
bool DBSERVER::orderedSkip(int n)
{
    IndexTag* tag = currentTag();
    OrderState& st = orderState(tag);
    const IndexOrder& order = tag->order;
    const bool forward = n > 0;
    // Forward in a descending view means towards smaller keys: forward and descending both true
    // give false, and the walk uses prev().
    const bool ascForward = forward != st.descending;
    auto side = [&](const char* e) { return scopeSide(st, e); };
    auto accept = [&](std::uint32_t r) { return visible(r); };
    int steps = forward ? n : -n;
    IndexOrder::Pos p;
    if (m_eof) {
        if (forward)
            return true;
        // From the end, going back to the last visible entry is itself the first step. A skip of
        // -3 settles there, and two steps remain.
        if (!orderedTop(true))
            return true;
        --steps;
        p = m_pos;
    } else if (m_posTag == tag && m_posVersion == order.version() && m_posRecno == m_recno && m_pos.valid()) {
        // Where the last move left the cursor, while the tree stayed as it was.
        p = m_pos;
    } else {
        // The remembered place does not fit, as after a GOTO(). The key is computed from the
        // record's bytes and looked up together with the record number, because several records
        // may share a key.
        const QByteArray key = tag->expression.evaluate(current()->constData());
        p = order.find(key, m_recno);
        // An invalid position has two causes: pages that could not be read, which are reported and
        // repaired, or a record that has no entry in this tag, which gets its own message.
        if (!p.valid() && tag->order.failed()) {
            checkOrder(tag);
            return false;
        }
        if (!p.valid())
            return fail(QStringLiteral("Der Satz %1 fehlt im Index %2").arg(m_recno).arg(tag->name));
    }
    while (steps-- > 0 && p.valid()) {
        IndexOrder::Pos q = ascForward ? order.next(p) : order.prev(p);
        q = walk(order, q, ascForward, side, accept);
        if (!q.valid()) {
            if (forward) {
                setEof();
            } else {
                // Going back past the first entry leaves the cursor on that entry with the
                // beginning flag, as recordSkip() does. The flag comes second because settling
                // clears it.
                orderedTop(false);
                m_bof = true;
            }
            checkOrder(tag);
            return true;
        }
        p = q;
    }
    if (p.valid()) {
        settleAt(tag, p);
        // The records a few steps on in this order are most likely read
        // soon: asked for now, their reads overlap instead of waiting in turn.
        const IndexOrder::Pos ahead{p.node, p.index + (ascForward ? PrefetchAhead : -PrefetchAhead)};
        // The place ahead is only reckoned within the same node. Backward from index 2 it would be
        // -2, and nothing is asked for; a missed prefetch costs time, not correctness.
        if (ahead.index >= 0)
            m_table->prefetch(order.recnoIfCached(ahead));
    }
    checkOrder(tag);
    return true;
}

// A count of 0 keeps the position and both flags but still runs moved(), so children are
// positioned and observers told again.
bool DBSERVER::SKIP(int count)
{
    if (!needTable())
        return false;
    leaveRecord();
    m_table->syncKeys();
    bool ok = true;
    if (count != 0) {
        m_bof = false;
        ok = currentTag() ? orderedSkip(count) : recordSkip(count);
    }
    moved();
    return ok;
}

bool DBSERVER::DELETED()
{
    if (!m_table || m_eof)
        return false;
    return current()->at(0) == '*';
}

// ---- changes ---------------------------------------------------------------

bool DBSERVER::APPEND()
{
    if (!needTable())
        return false;
    if (m_readOnly)
        return fail(QStringLiteral("%1 ist nur zum Lesen geöffnet").arg(m_name));
    leaveRecord();
    QString error;
    // Record numbers begin at 1, so 0 is free to mean that the table refused.
    const std::uint32_t recno = m_table->appendBlank(&error);
    if (recno == 0)
        return fail(error);
    // The cursor stands on the new record before the notice, so an observer that reads on Appended
    // sees the blank record and not the previous one.
    settle(recno);
    notify(Notice::Appended);
    moved();
    return true;
}

bool DBSERVER::DELETE()
{
    return setDeletionFlag('*', Notice::Deleted);
}

bool DBSERVER::RECALL()
{
    return setDeletionFlag(' ', Notice::Recalled);
}

// DELETE() and RECALL() differ in the flag byte and the notice alone. The record keeps its place
// and number either way.
bool DBSERVER::setDeletionFlag(char flag, Notice notice)
{
    if (!needRecord())
        return false;
    if (m_readOnly)
        return fail(QStringLiteral("%1 ist nur zum Lesen geöffnet").arg(m_name));
    // A copy is changed, not the buffer: putBytes() gives the table the buffer as the old bytes,
    // and with the flag set in place old and new would look alike.
    QByteArray rec = *current();
    rec[0] = flag;
    if (!putBytes(rec))
        return false;
    notify(notice);
    return true;
}

bool DBSERVER::COMMIT()
{
    if (!needTable())
        return false;
    bool ok = leaveRecord();
    QString error;
    if (!m_table->commit(&error))
        return fail(error);
    return ok;
}

// The hold sits on the shared table and so affects its other cursors too. m_holds counts this
// cursor's share, which CLOSE() gives back if it was not released before.
void DBSERVER::holdCommits()
{
    if (!needTable())
        return;
    m_table->holdCommits();
    ++m_holds;
}

// The cursor's count goes down whether or not the write succeeds, so a refused release is not
// repeated by CLOSE().
bool DBSERVER::releaseCommits()
{
    if (!needTable())
        return false;
    if (m_holds > 0)
        --m_holds;
    bool ok = leaveRecord();
    QString error;
    if (!m_table->releaseCommits(&error))
        return fail(error);
    return ok;
}

// Works in two passes: first each cursor's hold is dropped without writing, then the tables are
// committed in one call. Releasing them one after another could store the first table before the
// second refuses. Null entries are passed over.
bool DBSERVER::releaseCommitsTogether(const std::vector<DBSERVER*>& servers, DBSERVER** refused)
{
    std::vector<SharedTable*> tables;
    std::vector<DBSERVER*> used;
    DBSERVER* closed = nullptr; // its holds went with its close
    for (DBSERVER* s : servers) {
        if (!s)
            continue;
        if (!s->needTable()) {
            closed = closed ? closed : s;
            continue;
        }
        if (s->m_holds > 0)
            --s->m_holds;
        s->leaveRecord();
        s->m_table->dropHold();
        tables.push_back(s->m_table.get());
        // Grows in step with `tables`, so the index that commitTogether() reports also finds the
        // cursor to blame.
        used.push_back(s);
    }
    QString error;
    std::size_t at = 0;
    if (!SharedTable::commitTogether(tables, &error, &at)) {
        closed = used[at];
        closed->fail(error);
    }
    if (closed && refused)
        *refused = closed;
    return !closed;
}

// Takes a hold on the table of each server for the time of the group. The servers are kept as
// plain pointers and must live at least until commit() or discard() is done.
CommitTogether::CommitTogether(std::vector<DBSERVER*> servers) : m_servers(std::move(servers))
{
    for (DBSERVER* s : m_servers)
        if (s)
            s->holdCommits();
}

// Works once: a further call writes nothing and gives the same answer again, so it may be asked
// for the result later.
bool CommitTogether::commit()
{
    if (m_state == Held)
        m_state = DBSERVER::releaseCommitsTogether(m_servers, &m_refused) ? Committed : Refused;
    return m_state == Committed;
}

void CommitTogether::discard()
{
    // Changes are thrown away before the holds are released, otherwise the release would write
    // them. After a refused commit the holds are already gone with releaseCommitsTogether(), so
    // only the changes remain to be dropped. A committed group is left alone.
    if (m_state == Held || m_state == Refused)
        for (DBSERVER* s : m_servers)
            if (s)
                s->discardChanges();
    if (m_state == Held)
        for (DBSERVER* s : m_servers)
            if (s)
                s->releaseCommits();
    if (m_state != Committed)
        m_state = Dropped;
}

void DBSERVER::discardChanges()
{
    if (!m_table)
        return;
    m_changed = false;
    m_table->discardChanges();
    // A record appended since the last commit goes with the changes. With 10 records stored and
    // the cursor on the new record 11, the count falls back to 10 and the cursor goes to the end.
    if (m_recno > LASTREC())
        setEof();
}

bool DBSERVER::CLOSE()
{
    if (!m_table)
        return false;
    leaveRecord();
    // Holds this cursor still has go with it: left on the table, they would
    // keep every other cursor's commits in memory, answered as stored.
    QString error;
    bool stored = true;
    // The release stands before "&& stored", so the remaining holds are given back even after one
    // was refused; the other way round the short circuit would skip them.
    for (; m_holds > 0; --m_holds)
        stored = m_table->releaseCommits(&error) && stored;
    // The last cursor's close writes what the table still holds; a refusal
    // is answered, and the table put back at once.
    if (stored && m_table.use_count() == 1)
        stored = m_table->commitHeld(&error);
    m_relations.clear();
    m_table.reset();
    m_tableSerial = nullptr;
    // The closed cursor is in its end state before the notice goes out, so observers that look at
    // it find no table and no record. The failure, if there was one, is recorded after the notice
    // and stays the last text.
    m_eof = m_bof = true;
    m_recno = 1;
    m_bufferRecno = 0;
    m_buffer.clear();
    notify(Notice::Closed);
    if (!stored)
        return fail(error.isEmpty() ? QStringLiteral("Der Satz kann nicht geschrieben werden") : error);
    return true;
}

// Copies the undeleted records of another table into this one, matching fields by name; a
// non-empty name list limits which fields are filled. The cursor ends on the last record added, or
// stays where it was when none was.
bool DBSERVER::APPENDDB(const QString& file, const QStringList& fieldNames)
{
    if (!needTable())
        return false;
    if (m_readOnly)
        return fail(QStringLiteral("%1 ist nur zum Lesen geöffnet").arg(m_name));
    bool exists = false;
    const QString path = existingFile(withExtension(file, QStringLiteral(".DBF")), &exists);
    if (!exists)
        return fail(QStringLiteral("Die Datei %1 gibt es nicht").arg(path));
    // Canonical names see through links and relative parts, so the same file is recognised under
    // two spellings. Appending to itself would read from the table that is growing.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(m_path).canonicalFilePath())
        return fail(QStringLiteral("Eine Tabelle kann nicht an sich selbst angehängt werden"));
    QString error;
    auto source = SharedTable::acquire(path, false, false, &error);
    if (!source)
        return fail(error);
    leaveRecord();
    struct Pair {
        int from, to;
        bool raw;
    };
    QList<Pair> pairs;
    const auto& dst = fields();
    const auto& src = source->fields();
    for (int i = 0; i < dst.size(); ++i) {
        if (!fieldNames.isEmpty() && !fieldNames.contains(dst[i].name, Qt::CaseInsensitive))
            continue;
        int j = findField(src, dst[i].name);
        if (j < 0)
            continue;
        // Fields of the same type, width and decimals are copied byte for byte, which keeps the
        // stored text exactly. Others go through a value and are encoded for the new width, where
        // they can be refused.
        const bool raw = src[j].type == dst[i].type && src[j].width == dst[i].width
                         && src[j].decimals == dst[i].decimals;
        pairs.append({j, i, raw});
    }
    QByteArray in;
    const std::uint32_t n = source->recordCount();
    for (std::uint32_t r = 1; r <= n; ++r) {
        if (!source->readRecord(r, in))
            return fail(QStringLiteral("Die Datei %1 kann nicht gelesen werden").arg(path));
        // Deleted records are left out whatever the SetDeleted() setting says.
        if (in[0] == '*')
            continue;
        // Starts from a blank record, so fields without a partner in the source stay blank.
        QByteArray out = m_table->blankRecord();
        for (const Pair& p : pairs) {
            const FieldDef& s = src[p.from];
            const FieldDef& d = dst[p.to];
            if (p.raw) {
                std::memcpy(out.data() + d.offset, in.constData() + s.offset, size_t(d.width));
            } else if (!encodeField(d, decodeField(s, in.constData()), out.data(), &error)) {
                return fail(error);
            }
        }
        const std::uint32_t recno = m_table->appendBlank(&error);
        if (recno == 0)
            return fail(error);
        if (!m_table->putRecord(recno, out, &error))
            return fail(error.isEmpty() ? QStringLiteral("Der Satz kann nicht geschrieben werden") : error);
        settle(recno);
    }
    notify(Notice::FileChanged);
    moved();
    return true;
}

// ---- orders ----------------------------------------------------------------

bool DBSERVER::SETINDEX(const QString& file)
{
    if (!needTable())
        return false;
    bool exists = false;
    const QString path = existingFile(withExtension(file, QStringLiteral(".CDX")), &exists);
    if (!exists)
        return fail(QStringLiteral("Die Indexdatei %1 gibt es nicht").arg(path));
    leaveRecord();
    QString error, report;
    // A failed load leaves the current order as it is, while a report alone is stored and logged
    // and the file's first tag is selected all the same.
    if (!m_table->loadIndex(path, &error, &report))
        return fail(error);
    if (!report.isEmpty()) {
        m_lastError = report;
        globalError() = report;
        qWarning("%s", qPrintable(report));
    }
    SETORDER(1);
    GOTOP();
    return true;
}

void DBSERVER::SETORDERCONDITION(EvalBlock eval)
{
    // Stays in force until replaced; both CREATEORDER() and createOrders() hand it to their
    // builds.
    m_eval = std::move(eval);
}

bool DBSERVER::CREATEORDER(const QString& tag, const QString& file, const QString& expression)
{
    if (!needTable())
        return false;
    if (m_readOnly)
        return fail(QStringLiteral("%1 ist nur zum Lesen geöffnet").arg(m_name));
    // Without a file name the tag goes into the index file the table already uses. If it has none,
    // the table's own name gives it: KUNDEN.DBF leads to KUNDEN.CDX in the same folder.
    QString cdx = file.trimmed().isEmpty() ? m_table->indexPath() : QString();
    if (cdx.isEmpty()) {
        QString base = file.trimmed().isEmpty() ? QFileInfo(m_path).path() + QLatin1Char('/') + m_name : file;
        cdx = os::resolve(withExtension(base, QStringLiteral(".CDX")));
    }
    leaveRecord();
    QString error;
    if (!m_table->createTag(tag, expression, cdx, m_eval, &error))
        return fail(error);
    // The new tag becomes the current order. A state kept under the same name belonged to the tag
    // before it, and its scope or direction must not apply to the new one.
    m_order = storedTagName(tag.trimmed());
    m_orderStates.remove(m_order);
    ++m_statesVersion;
    GOTOP();
    return true;
}

bool DBSERVER::createOrders(const QString& file, const QList<QPair<QString, QString>>& tags,
                            const std::function<bool()>& keepGoing, const BuildProgress& progress)
{
    if (!needTable())
        return false;
    if (m_readOnly)
        return fail(QStringLiteral("%1 ist nur zum Lesen geöffnet").arg(m_name));
    // An empty list is a success without any work; the code further down takes the last tag and
    // needs at least one.
    if (tags.isEmpty())
        return true;
    QString cdx = file.trimmed().isEmpty() ? m_table->indexPath() : QString();
    if (cdx.isEmpty()) {
        QString base = file.trimmed().isEmpty() ? QFileInfo(m_path).path() + QLatin1Char('/') + m_name : file;
        cdx = os::resolve(withExtension(base, QStringLiteral(".CDX")));
    }
    leaveRecord();
    std::vector<std::pair<QString, QString>> defs;
    for (const auto& t : tags)
        defs.emplace_back(t.first, t.second);
    QString error;
    BuildProgress told = progress;
    // A progress callback given by the caller wins over the block from SETORDERCONDITION(). The
    // block's value may be of any type: only a bool false is passed on as false, anything else
    // reads as going on.
    if (!told && m_eval)
        told = [this](std::uint32_t) {
            const QVariant v = m_eval();
            return v.typeId() != QMetaType::Bool || v.toBool();
        };
    if (!m_table->createTags(defs, cdx, told, keepGoing, &error))
        return fail(error);
    for (const auto& t : tags)
        m_orderStates.remove(storedTagName(t.first.trimmed()));
    m_order = storedTagName(tags.last().first.trimmed());
    ++m_statesVersion;
    GOTOP();
    return true;
}

// A blank name or "0" returns to record number order. An unknown tag is refused with the old order
// still set. The cursor stays on its record; the next skip looks up that record's place in the new
// order.
bool DBSERVER::SETORDER(const QString& tag)
{
    if (!needTable())
        return false;
    const QString t = tag.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return SETORDER(0);
    IndexTag* found = m_table->findTag(t);
    if (!found)
        return fail(QStringLiteral("Den Index %1 gibt es nicht für %2").arg(t, m_name));
    leaveRecord();
    m_order = found->storedName;
    checkTag(found);
    return true;
}

bool DBSERVER::SETORDER(int number)
{
    if (!needTable())
        return false;
    leaveRecord();
    if (number == 0) {
        m_order.clear();
        return true;
    }
    IndexTag* found = m_table->tagAt(number);
    if (!found)
        return fail(QStringLiteral("Den Index Nummer %1 gibt es nicht für %2").arg(number).arg(m_name));
    m_order = found->storedName;
    checkTag(found);
    return true;
}

QStringList DBSERVER::orderNames() const
{
    QStringList names;
    if (m_table)
        for (const auto& t : m_table->tags())
            names << t->name;
    return names;
}

// Brings a search value into the byte form of the tag's keys. An empty result with *ok true stands
// for no particular key, and SEEK() then goes to the top of the view; *ok false means a text that
// is no number or a character outside Windows-1252.
QByteArray DBSERVER::seekBytes(const IndexTag* tag, const QVariant& key, bool* ok) const
{
    *ok = true;
    if (tag->expression.isNumeric()) {
        double x = 0;
        if (key.metaType() == QMetaType::fromType<Money>())
            x = key.value<Money>().toDouble();
        else if (key.typeId() == QMetaType::QString && key.toString().trimmed().isEmpty())
            return {}; // the first record of the order
        else if (key.typeId() == QMetaType::QString)
            x = key.toString().trimmed().toDouble(ok);
        else
            x = key.toDouble(ok);
        return *ok ? encodeNumericKey(x) : QByteArray();
    }
    QString text;
    // A null date becomes eight blanks instead of an empty text, so it searches for blank dates
    // and does not count as an empty key.
    if (key.typeId() == QMetaType::QDate)
        text = key.toDate().isValid() ? key.toDate().toString(QStringLiteral("yyyyMMdd")) : QString(8, QLatin1Char(' '));
    else
        text = key.toString();
    auto bytes = rt::toCp1252(text);
    if (!bytes) {
        *ok = false;
        return {};
    }
    // Cut to the key length because the callers compare as many bytes as the probe has: with a
    // length of 5, "BERLIN" searches as "BERLI". A shorter text is left short and finds keys that
    // begin with it.
    return bytes->left(tag->expression.keyLength());
}

// Finds a key or the beginning of one. `last` asks for the last match in the view's direction, and
// `soft` keeps the cursor on the entry reached when nothing matches; otherwise a miss goes to the
// end. With soft the answer is still false for a miss.
bool DBSERVER::SEEK(const QVariant& key, bool soft, bool last)
{
    if (!needTable())
        return false;
    leaveRecord();
    m_table->syncKeys();
    m_found = false;
    IndexTag* tag = currentTag();
    if (!tag) {
        setEof();
        moved();
        return fail(QStringLiteral("Für %1 ist kein Index gesetzt").arg(m_name));
    }
    bool ok = true;
    const QByteArray probe = seekBytes(tag, key, &ok);
    if (!ok) {
        setEof();
        moved();
        return false;
    }
    if (probe.isEmpty()) {
        orderedTop(false);
        m_found = !m_eof;
        moved();
        return m_found;
    }
    OrderState& st = orderState(tag);
    const IndexOrder& order = tag->order;
    auto side = [&](const char* e) { return scopeSide(st, e); };
    auto accept = [&](std::uint32_t r) { return visible(r); };
    const int m = int(probe.size());
    IndexOrder::Pos p;
    // The first match of an ascending view and the last of a descending one are both the lowest in
    // key order, so they are found from below. The other two come from above: for keys A, B, B, C
    // and the probe "B", upperBound gives C and one step back is the second B.
    if (st.descending == last) {
        p = walk(order, order.lowerBound(probe.constData(), m), true, side, accept);
    } else {
        IndexOrder::Pos u = order.upperBound(probe.constData(), m);
        p = walk(order, u.valid() ? order.prev(u) : order.last(), false, side, accept);
    }
    // The walk passes over hidden records and may have ended on a different key, so the bytes are
    // compared again before it counts as found.
    if (p.valid() && std::memcmp(order.entry(p), probe.constData(), size_t(m)) == 0) {
        settleAt(tag, p);
        m_found = true;
    } else if (soft && p.valid()) {
        settleAt(tag, p);
    } else {
        setEof();
    }
    checkOrder(tag);
    moved();
    return m_found;
}

// Sets one end of the scope and answers its former value. An invalid, null or empty value removes
// that end, so a mere question belongs to ORDERINFO(). The cursor does not move; the scope works
// from the next ordered move on.
QVariant DBSERVER::ORDERSCOPE(int kind, const QVariant& value)
{
    if (!needTable())
        return {};
    IndexTag* tag = currentTag();
    if (!tag) {
        fail(QStringLiteral("Für %1 ist kein Index gesetzt").arg(m_name));
        return {};
    }
    OrderState& st = orderState(tag);
    QVariant& slot = kind == BOTTOMSCOPE ? st.bottomValue : st.topValue;
    const QVariant old = slot;
    const bool remove = !value.isValid() || value.isNull()
                        || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    bool ok = true;
    QByteArray bytes = remove ? QByteArray() : seekBytes(tag, value, &ok);
    if (!ok) {
        fail(QStringLiteral("Ungültiger Bereich für %1").arg(tag->name));
        // The old scope stays in force when the new value has no key form.
        return old;
    }
    if (kind == BOTTOMSCOPE) {
        st.bottom = bytes;
        st.hasBottom = !remove;
    } else {
        st.top = bytes;
        st.hasTop = !remove;
    }
    slot = remove ? QVariant() : value;
    return old;
}

// Without a value it only asks. It answers the direction before the change, and false also when
// there is no tag. Turning the view does not invalidate the remembered place, since places count
// in key order.
bool DBSERVER::ORDERDESCEND(std::optional<bool> descend, const QString& tagName)
{
    if (!needTable())
        return false;
    IndexTag* tag = tagName.trimmed().isEmpty() ? currentTag() : m_table->findTag(tagName);
    if (!tag)
        return fail(QStringLiteral("Für %1 ist kein Index gesetzt").arg(m_name));
    OrderState& st = orderState(tag);
    const bool old = st.descending;
    if (descend)
        st.descending = *descend;
    return old;
}

QVariant DBSERVER::ORDERINFO(int kind, const QString& tagName)
{
    if (!m_table)
        return {};
    IndexTag* tag = tagName.trimmed().isEmpty() ? currentTag() : m_table->findTag(tagName);
    // Without a tag the answers have fixed types, so callers need no special case; the key count
    // is then the number of records.
    if (!tag) {
        switch (kind) {
        case DBOI_ISDESC: return false;
        case DBOI_NAME:
        case DBOI_EXPRESSION: return QString();
        case DBOI_NUMBER:
        case DBOI_KEYSIZE: return 0;
        case DBOI_KEYCOUNT: return int(LASTREC());
        default: return {};
        }
    }
    const OrderState& st = orderState(tag);
    switch (kind) {
    case DBOI_ISDESC: return st.descending;
    case DBOI_NAME: return tag->name;
    case DBOI_EXPRESSION: return tag->expression.text();
    case DBOI_KEYSIZE: return tag->expression.keyLength();
    // The keys are brought up to date first, as before a walk, so the count fits the records.
    case DBOI_KEYCOUNT: m_table->syncKeys(); return int(tag->order.size());
    case DBOI_NUMBER:
        for (std::size_t i = 0; i < m_table->tags().size(); ++i)
            if (m_table->tags()[i].get() == tag)
                return int(i + 1);
        return 0;
    case DBOI_SCOPETOP: return st.topValue;
    case DBOI_SCOPEBOTTOM: return st.bottomValue;
    default: return {};
    }
}

bool DBSERVER::SETRELATION(DBSERVER* child, const QStringList& fieldNames)
{
    if (!needTable())
        return false;
    if (!child || child == this)
        return fail(QStringLiteral("Keine Tabelle für die Beziehung"));
    Relation rel;
    rel.child = child;
    // All names are looked up before the relation is stored, so an unknown one leaves the
    // relations as they were. The order of the names is the order of the parts in the key the
    // child is searched with.
    for (const QString& name : fieldNames) {
        int i = fieldIndex(name);
        if (i < 0)
            return unknownField(name);
        rel.fields.append(i);
    }
    m_relations.append(rel);
    // Puts the new child in place at once instead of at the next move.
    moved();
    return true;
}

void DBSERVER::CLEARRELATION()
{
    m_relations.clear();
}

// The record numbers of the view in its order, without moving the cursor. Deleted records are
// included; a caller that wants them out asks isHidden().
std::vector<std::uint32_t> DBSERVER::orderRecords()
{
    std::vector<std::uint32_t> out;
    if (!m_table)
        return out;
    m_table->syncKeys();
    IndexTag* tag = currentTag();
    if (!tag) {
        out.resize(LASTREC());
        for (std::uint32_t i = 0; i < out.size(); ++i)
            out[i] = i + 1;
        return out;
    }
    OrderState& st = orderState(tag);
    const IndexOrder& order = tag->order;
    // Without a scope nearly every record has its entry: room for all
    // records, as counting a paged tag's entries reads every leaf once more.
    if (!st.hasTop && !st.hasBottom)
        out.reserve(LASTREC());
    IndexOrder::Pos p = st.hasTop ? order.lowerBound(st.top.constData(), int(st.top.size())) : order.first();
    while (p.valid()) {
        const int side = scopeSide(st, order.entry(p));
        if (side > 0)
            break;
        if (side == 0)
            out.push_back(order.recno(p));
        p = order.next(p);
    }
    // The tree is read in ascending order in either case, and a descending view is the same list
    // turned round.
    if (st.descending)
        std::reverse(out.begin(), out.end());
    checkOrder(tag);
    return out;
}

bool DBSERVER::isHidden(std::uint32_t recno) const
{
    // Asks the table, so the cursor's buffer stays on its own record.
    return m_table && rt::settings().deleted && m_table->isDeleted(recno);
}

bool DBSERVER::readRecordAt(std::uint32_t recno, QByteArray& record) const
{
    // Fills the caller's own array, so the cursor and its buffer stay as they are.
    if (!m_table || recno < 1 || recno > LASTREC())
        return false;
    return m_table->readRecord(recno, record);
}

bool DBSERVER::readRecordsAt(const std::vector<std::uint32_t>& recnos,
                             const std::function<void(std::uint32_t, const char*)>& take) const
{
    return m_table && m_table->readSorted(recnos, take);
}

bool DBSERVER::readRecordsAt(std::uint32_t first, std::uint32_t last,
                             const std::function<void(std::uint32_t, const char*)>& take) const
{
    return m_table && m_table->readRange(first, last, take);
}

void DBSERVER::prefetchRecord(std::uint32_t recno) const
{
    if (m_table && recno <= LASTREC())
        m_table->prefetch(recno);
}

QVariant DBSERVER::fieldIn(const QByteArray& record, int position) const
{
    // The size check turns away bytes that do not have this table's record length, for which the
    // field offsets would not hold.
    if (!m_table || position < 1 || position > FCOUNT() || record.size() != m_table->recordLength())
        return {};
    return decodeField(fields()[position - 1], record.constData());
}

// The key moved() would search the child with, for a record other than the current one. With
// several relations to the same child the first one counts; no value means there is none or the
// record's length is wrong.
std::optional<QString> DBSERVER::relationKey(const DBSERVER* child, const QByteArray& record) const
{
    if (!m_table || record.size() != m_table->recordLength())
        return std::nullopt;
    for (const Relation& rel : m_relations)
        if (rel.child == child)
            return keyOf(fields(), rel.fields, record);
    return std::nullopt;
}

quint64 DBSERVER::changeSerial() const
{
    return m_table ? m_table->serial() : 0;
}

void DBSERVER::SUSPENDNOTIFICATION()
{
    ++m_suspended;
}

void DBSERVER::RESETNOTIFICATION()
{
    // Suspensions nest, and only the reset that ends the outermost one may send the notice. A
    // reset too many changes nothing.
    if (m_suspended > 0)
        --m_suspended;
    // Observers missed moves and changes meanwhile: one notice lets them
    // read the server afresh instead of showing a stale row.
    if (m_suspended == 0 && m_missedNotice) {
        m_missedNotice = false;
        emit notified(Notice::FileChanged);
    }
}

} // namespace table
