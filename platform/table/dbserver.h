#pragma once
// The data-server cursor over one dBASE table with its compound index: the
// base of every table server of the program. All cursors on one file share
// one open table (sharedtable.h), so a write through one is seen by all.
//
// Errors: operations answer a logical result (false on failure) and keep the
// reason in lastError(); nothing throws and nothing shows a box.
#include "platform/table/fields.h"
#include "platform/rt/money.h"
#include "platform/table/indexorder.h"

#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <utility>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace table {

class SharedTable;
struct IndexTag;

// Field names and values for one change of a record (DBSERVER::putFields).
using FieldValues = QList<std::pair<QString, QVariant>>;

// Evaluation callback of SETORDERCONDITION: called once per record while a
// tag is built; a logical false stops the build, anything else goes on.
using EvalBlock = std::function<QVariant()>;
// Progress of a build of several tags: the records of one block whose keys
// are made; false stops the build.
using BuildProgress = std::function<bool(std::uint32_t records)>;

// ORDERSCOPE kinds.
enum ScopeKind { TOPSCOPE = 0, BOTTOMSCOPE = 1 };
// ORDERINFO questions.
enum OrderInfoKind {
    DBOI_ISDESC = 1,   // bool: the order runs descending
    DBOI_NAME,         // QString: tag name as created ("" for record order)
    DBOI_EXPRESSION,   // QString: key expression as written
    DBOI_KEYSIZE,      // int: key length
    DBOI_KEYCOUNT,     // int: entries of the tag (all records)
    DBOI_NUMBER,       // int: position of the tag in creation order, 0 for record order
    DBOI_SCOPETOP,     // QVariant: top scope or invalid
    DBOI_SCOPEBOTTOM,  // QVariant: bottom scope or invalid
};

// Creates an empty table (".DBF" added when the name has no extension),
// replacing a file of that name. False, with lastTableError(), on failure.
bool DBCREATE(const QString& file, const QList<FieldDef>& fields, const QString& driver = QStringLiteral("DBFCDX"));
// The run time's switches for the table layer; both answer the previous value.
bool SetExclusive(bool exclusive);
bool SetDeleted(bool hideDeleted);
// The reason of the last failure of DBCREATE or of any cursor.
QString lastTableError();

// File name with the extension added when it has none (".DBF", ".CDX").
QString withExtension(const QString& file, const QString& ext);

class DBSERVER : public QObject {
    Q_OBJECT
public:
    enum class Notice { RecordChanged, FieldChanged, Appended, Deleted, Recalled, FileChanged, Closed };
    Q_ENUM(Notice)

    // An unopened server (USED false).
    DBSERVER();
    // Opens `file` (".DBF" added when missing): shared unless `shared` is
    // false; without a value the run time's exclusive setting decides.
    explicit DBSERVER(const QString& file, std::optional<bool> shared = std::nullopt, bool readOnly = false,
                      const QString& driver = QStringLiteral("DBFCDX"));
    ~DBSERVER() override;

    bool open(const QString& file, std::optional<bool> shared = std::nullopt, bool readOnly = false);
    bool USED() const { return m_table != nullptr; }
    // Base name of the file ("M0EADB").
    QString NAME() const { return m_name; }
    QString fileName() const { return m_path; }
    QString lastError() const { return m_lastError; }
    // Whether the last open failed because another holds the file (another
    // program, or a cursor of this one against an exclusive use), not
    // because the file is missing or cannot be read.
    bool heldElsewhere() const { return m_heldElsewhere; }
    bool isReadOnly() const { return m_readOnly; }

    // ---- fields ----
    int FCOUNT() const;
    QString FIELDNAME(int position) const;  // upper case; "" past the last field
    int FIELDPOS(const QString& name) const; // 0 when absent
    int FIELDPOS(Field field) const { return fieldIndex(field.view()) + 1; }
    const QList<FieldDef>& fields() const;
    QVariant FIELDGET(int position);
    QVariant FIELDGET(QAnyStringView name);
    QVariant FIELDGET(Field field) { return FIELDGET(field.view()); }
    // A write the field cannot hold (too wide, a character outside the code
    // page) is refused: the result must be looked at.
    [[nodiscard]] bool FIELDPUT(int position, const QVariant& value);
    [[nodiscard]] bool FIELDPUT(QAnyStringView name, const QVariant& value);
    [[nodiscard]] bool FIELDPUT(Field field, const QVariant& value) { return FIELDPUT(field.view(), value); }
    // Several fields of the current record by name in one change: all of them
    // are written, or (the first refusal in lastError()) none.
    [[nodiscard]] bool putFields(const FieldValues& values);
    // A numeric field as cents, read without a detour through text or a
    // double, and written the same way; `position` as FIELDPOS gives it, so
    // a pass over many records looks the name up once.
    Money fieldMoney(int position);
    [[nodiscard]] bool putMoney(int position, Money value);
    // Several numeric fields of the current record (position, cents) in one
    // change of the record: one write, one notice.
    [[nodiscard]] bool putMoney(std::initializer_list<std::pair<int, Money>> values);
    // The stored bytes of a field of the current record (Windows-1252,
    // blank-padded), valid until the cursor moves or the record changes: a
    // long pass compares them without building a QString.
    QByteArrayView fieldBytes(int position);
    // The same by name, any letter case: the name is found through a hash,
    // so a loop may name its fields at about the cost of positions.
    Money fieldMoney(QAnyStringView name);
    Money fieldMoney(Field field) { return fieldMoney(field.view()); }
    QByteArrayView fieldBytes(QAnyStringView name);
    QByteArrayView fieldBytes(Field field) { return fieldBytes(field.view()); }
    // A date field of the current record, read from its digits; null when
    // blank or no date.
    QDate fieldDate(int position);
    QDate fieldDate(QAnyStringView name);
    QDate fieldDate(Field field) { return fieldDate(field.view()); }

    // ---- position, record order or the current order ----
    std::uint32_t RECNO() const; // LASTREC()+1 at end-of-file
    void RECNO(std::uint32_t recno) { GOTO(recno); }
    std::uint32_t LASTREC() const;
    std::uint32_t COUNT() const { return LASTREC(); }
    bool EoF() const // EOF itself is a C library macro
    {
        // Also past the last record when another cursor's discard dropped the
        // appended one this cursor stands on; asked only once the table
        // changed since this cursor last read.
        return m_eof || (m_tableSerial && *m_tableSerial != m_bufferSerial && m_recno > LASTREC());
    }
    bool BOF() const { return m_bof; }
    bool FOUND() const { return m_found; }
    bool DELETED();
    bool GOTO(std::uint32_t recno);
    bool GOTOP();
    bool GOBOTTOM();
    bool SKIP(int count = 1);

    // ---- changes ----
    bool APPEND();
    bool DELETE();
    bool RECALL();
    bool COMMIT();
    // While held (the holds nest), a COMMIT of the table through any cursor
    // keeps its changes in memory and answers true; the release of the
    // last hold commits them all at once. For work of several commits that
    // must reach the disk whole or not at all.
    void holdCommits();
    bool releaseCommits();
    // Releases one hold of each server and commits what their tables
    // (of one folder) hold as one commit: after a stop or a power cut at
    // any moment, all of them as before it or all as after it. A table
    // still held elsewhere is left to its holder. False with the reason in
    // the refused server's lastError() (*refused, when given); nothing of
    // it is stored then. Null servers are passed over.
    static bool releaseCommitsTogether(const std::vector<DBSERVER*>& servers, DBSERVER** refused = nullptr);
    // Drops every change of the table not yet committed, by any cursor: a
    // pass that fails midway leaves nothing of itself.
    void discardChanges();
    // False, with the reason, when the last cursor's close did not store
    // what the table held: its commit was refused now, or one was before
    // (the table is then as its last commit left it).
    bool CLOSE();
    // Appends every live record of another table, fields matched by name.
    bool APPENDDB(const QString& file, const QStringList& fieldNames = {});

    // ---- orders ----
    bool SETINDEX(const QString& file);
    void SETORDERCONDITION(EvalBlock eval = {});
    // Builds tag `tag` in index file `file` (".CDX" added) and makes it the order.
    bool CREATEORDER(const QString& tag, const QString& file, const QString& expression);
    // Builds several tags (name, expression) of index file `file` at once and
    // writes the file: each tag's keys are made from the records, sorted and
    // laid out as a tree, then the trees are written in file order.
    // `progress` is told each block of records whose keys are made (the
    // blocks add up to the records times the tags); without it the
    // evaluation callback is called once per block. `keepGoing` is asked
    // between tags. A false from any of them stops the build and leaves none
    // of these tags. The last tag becomes the order.
    bool createOrders(const QString& file, const QList<QPair<QString, QString>>& tags,
                      const std::function<bool()>& keepGoing = {}, const BuildProgress& progress = {});
    // By tag name (any case, first ten characters) or creation number; 0 or
    // "" is record order. False when there is no such tag (order unchanged).
    bool SETORDER(const QString& tag);
    bool SETORDER(int number);
    QStringList orderNames() const; // in creation order
    // Exact (a shorter key matches the leading bytes; "" the first record) or
    // soft (the first key not below); `last` finds the last match instead.
    bool SEEK(const QVariant& key, bool soft = false, bool last = false);
    // Sets (or, without a value or with "", removes) a scope of the current
    // order; answers the previous value.
    QVariant ORDERSCOPE(int kind, const QVariant& value = {});
    // Switches the current order (or the named one) descending or back;
    // answers the setting before the call. Without a value only asks.
    bool ORDERDESCEND(std::optional<bool> descend = std::nullopt, const QString& tag = {});
    QVariant ORDERINFO(int kind, const QString& tag = {});

    // Positions `child` on the record whose key (in its current order) is the
    // concatenation of these fields of this server after every move.
    bool SETRELATION(DBSERVER* child, const QStringList& fieldNames);
    void CLEARRELATION();

    // ---- for views (grids, data list views): rows without moving the cursor ----
    // Record numbers of the current order within its scope, in its direction
    // (record order: 1..LASTREC). Walks the index only, so deleted records are
    // in the list; isHidden() tells which of them the run time hides.
    std::vector<std::uint32_t> orderRecords();
    bool isHidden(std::uint32_t recno) const;
    // The bytes of a record (blank-free reads of changes not yet written).
    bool readRecordAt(std::uint32_t recno, QByteArray& record) const;
    // readRecordAt for many records (ascending), each handed to `take`
    // (recno, bytes); false when one is missing. For a pass over records
    // spread through the table: read by blocks, not through the mapping.
    bool readRecordsAt(const std::vector<std::uint32_t>& recnos,
                       const std::function<void(std::uint32_t, const char*)>& take) const;
    // The same for every record from `first` to `last`.
    bool readRecordsAt(std::uint32_t first, std::uint32_t last,
                       const std::function<void(std::uint32_t, const char*)>& take) const;
    // A hint that readRecordAt() asks for the record soon: a pass over a
    // list of records names a few ahead, so it need not wait for each.
    void prefetchRecord(std::uint32_t recno) const;
    // A field's value in record bytes read by readRecordAt (1-based position).
    QVariant fieldIn(const QByteArray& record, int position) const;
    // The key that positions `child` for this record when the two are related.
    std::optional<QString> relationKey(const DBSERVER* child, const QByteArray& record) const;
    // Changes with every write to the table through any cursor of this process.
    quint64 changeSerial() const;

    // Nested; the last RESETNOTIFICATION sends one FileChanged when notices
    // were held back meanwhile.
    void SUSPENDNOTIFICATION();
    void RESETNOTIFICATION();

signals:
    void notified(table::DBSERVER::Notice notice);

private:
    struct OrderState {
        QByteArray top, bottom;
        bool hasTop = false, hasBottom = false;
        bool descending = false;
        QVariant topValue, bottomValue;
    };

    bool fail(const QString& text);
    bool unknownField(QAnyStringView name);
    void checkOrder(const IndexTag* tag);
    bool needTable();
    bool needRecord();
    bool leaveRecord();
    const QByteArray* current();
    void setEof();
    void settle(std::uint32_t recno);
    void settleAt(const IndexTag* tag, IndexOrder::Pos p);
    void checkTag(IndexTag* tag);
    void moved();
    void notify(Notice n);
    int fieldIndex(QAnyStringView name) const;
    bool visible(std::uint32_t recno);
    bool load(std::uint32_t recno);
    IndexTag* currentTag() const;
    OrderState& orderState(const IndexTag* tag);
    QByteArray seekBytes(const IndexTag* tag, const QVariant& key, bool* ok) const;
    static int scopeSide(const OrderState& st, const char* entry);
    bool orderedTop(bool bottom);
    // GOTOP and GOBOTTOM.
    bool toEnd(bool bottom);
    bool orderedSkip(int n);
    bool recordSkip(int n);
    bool putBytes(const QByteArray& bytes, quint64 fields = ~quint64(0));
    // A change of the current record: `encode(record, touched)` writes into
    // a copy of it and names the fields it touched; one write, one notice.
    template <class Encode>
    bool changeRecord(Encode encode);
    bool setDeletionFlag(char flag, Notice notice);

    std::shared_ptr<SharedTable> m_table;
    QString m_path;
    QString m_name;
    bool m_readOnly = false;
    bool m_heldElsewhere = false;
    QString m_lastError;

    std::uint32_t m_recno = 1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_found = false;
    bool m_changed = false;

    QByteArray m_buffer;  // the record at m_bufferRecno as the table holds it
    QByteArray m_scratch; // a field change is made here, then handed to the table
    std::uint32_t m_bufferRecno = 0;
    quint64 m_bufferSerial = 0;
    const quint64* m_tableSerial = nullptr; // the open table's serial, for EoF()

    // Where the cursor stands in the tag it last moved in, and the tag's
    // version then: a skip goes on from there instead of searching again.
    IndexOrder::Pos m_pos;
    const IndexTag* m_posTag = nullptr;
    quint64 m_posVersion = 0;
    std::uint32_t m_posRecno = 0;

    QString m_order; // stored tag name; empty = record order
    mutable IndexTag* m_tag = nullptr; // m_order's tag, found in the table's tags of m_tagGeneration
    mutable QString m_tagName;
    mutable quint64 m_tagGeneration = 0;
    QHash<QString, OrderState> m_orderStates;
    quint64 m_statesVersion = 0; // changes when m_orderStates gains or loses one
    const IndexTag* m_stateTag = nullptr; // the state orderState() answered last
    OrderState* m_state = nullptr;
    quint64 m_stateVersion = 0;
    EvalBlock m_eval;

    struct Relation {
        QPointer<DBSERVER> child;
        QList<int> fields;
    };
    QList<Relation> m_relations;
    int m_suspended = 0;
    int m_holds = 0; // holdCommits() of this cursor not yet released
    bool m_missedNotice = false;
};

// Holds the commits of several servers' tables while it lives (see
// holdCommits): commit() commits what gathered, as one commit over the
// tables (see DBSERVER::releaseCommitsTogether). What is not committed
// when it ends is dropped, as by discard(): work that returns early
// leaves nothing of itself. Null servers hold nothing.
class CommitTogether {
public:
    explicit CommitTogether(std::vector<DBSERVER*> servers);
    ~CommitTogether() { discard(); }
    CommitTogether(const CommitTogether&) = delete;
    CommitTogether& operator=(const CommitTogether&) = delete;
    bool commit();
    // The server whose table refused the commit, else null.
    DBSERVER* refused() const { return m_refused; }
    // Drops what gathered, or what a refused commit() left in memory, with
    // every other change of the tables not yet committed: work that cannot
    // be stored whole leaves nothing of itself.
    void discard();

private:
    enum State { Held, Committed, Refused, Dropped };
    std::vector<DBSERVER*> m_servers;
    State m_state = Held;
    DBSERVER* m_refused = nullptr;
};

// The commits of one server's table held so.
class CommitGroup : public CommitTogether {
public:
    explicit CommitGroup(DBSERVER* server) : CommitTogether({server}) {}
};

} // namespace table
