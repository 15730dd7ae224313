/*
 * Shows the records of a table server, or the rows of an array server, as a grid and keeps the
 * grid's current row and the server's current record together. The model holds record numbers in
 * the server's order and reads bytes, texts and related rows when a cell needs them, into caches
 * that fall when a server's change serial moves. A server's notice leads to rebuild(), where the
 * row list may be stale, and to syncToServer(), which selects the server's record; a move by the
 * user goes the other way, through GOTO. While m_syncing is set, selection changes are the grid's
 * own and must not move the server. Deleted records stay in the list until verify() meets them,
 * shortly before they are painted or counted.
 */
#include "platform/ui/bbrowser.h"

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/rt/strings.h"
#include "platform/ui/keptormade.h"
#include "platform/ui/sectionheader.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

using table::DBSERVER;
using Notice = table::DBSERVER::Notice;

// ---- ArrayRows ------------------------------------------------------------------

ArrayRows::ArrayRows() : m_d(std::make_shared<Store>()) {}

ArrayRows::ArrayRows(QList<QVariantList> rows) : m_d(std::make_shared<Store>())
{
    m_d->rows = std::move(rows);
}

// Rows made on demand: `make` is called with a 0-based index when a row is first read. A count of
// 0 or less, or an empty maker, leaves the list empty.
ArrayRows::ArrayRows(qsizetype count, Maker make) : m_d(std::make_shared<Store>())
{
    if (count <= 0 || !make)
        return;
    m_d->count = count;
    m_d->make = std::move(make);
    m_d->rows.resize(count);
    m_d->isMade.assign(std::size_t(count), false);
}

// Const for the caller, yet it fills the shared store, so a row made through one holder is there
// for the others too. The index must lie within the list; it is not checked before isMade is read.
const QVariantList& ArrayRows::at(qsizetype i) const
{
    Store& d = *m_d;
    if (d.make && !d.isMade[std::size_t(i)]) {
        d.rows[i] = d.make(i);
        d.isMade[std::size_t(i)] = true;
        // The last row made turns the store into a plain list: with a count of 3, the third
        // different row asked for brings `made` to 3, and the maker is let go along with whatever
        // it captured.
        if (++d.made == d.count) {
            d.make = nullptr;
            d.isMade.clear();
        }
    }
    return d.rows.at(i);
}

const QList<QVariantList>& ArrayRows::all() const
{
    // The condition looks at `make` again each time round, because at() clears it once the last
    // missing row is made; the rest of the loop would have nothing to do.
    for (qsizetype i = 0; m_d->make && i < m_d->count; ++i)
        at(i);
    return m_d->rows;
}

// Gives the rows for changing. They are all made first, since the private copy below takes over
// the rows but no maker. The copy is taken when another holder shares the store, so that a change
// here does not show there. Ask again for each change rather than keep the reference: a holder
// that joins later would share what it points to.
QList<QVariantList>& ArrayRows::edit()
{
    all();
    if (m_d.use_count() > 1) {
        auto own = std::make_shared<Store>();
        own->rows = m_d->rows;
        m_d = std::move(own);
    }
    return m_d->rows;
}

// ---- BARRAYSERVER ----------------------------------------------------------------

BARRAYSERVER::BARRAYSERVER(QList<BARRAYCOLUMN> columns, ArrayRows rows, QObject* parent)
    : QObject(parent), m_columns(std::move(columns))
{
    setRows(std::move(rows));
}

// Starts at record 1, or with both end flags set when there are no rows. The FileChanged notice
// makes a bound grid rebuild; the one sent from the constructor reaches nobody, as nothing can be
// connected yet.
void BARRAYSERVER::setRows(ArrayRows rows)
{
    m_rows = std::move(rows);
    m_recno = 1;
    m_eof = m_rows.isEmpty();
    m_bof = m_rows.isEmpty();
    notify(Notice::FileChanged);
}

QString BARRAYSERVER::FIELDNAME(int position) const
{
    if (position < 1 || position > m_columns.size())
        return {};
    return m_columns[position - 1].name.toUpper();
}

// Positions count from 1, and 0 means that no column has the name. FIELDGET and FIELDPUT by name
// hand that 0 on, where it fails the range check: an unknown name reads as an empty QVariant and
// is not written. Of two columns with one name the first is found.
int BARRAYSERVER::FIELDPOS(const QString& name) const
{
    const QString n = name.trimmed();
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// Takes a 0-based column, unlike the field positions, which count from 1; callers pass position -
// 1. The type letter decides the kind of the empty value, and any other letter than N, D or L
// gives an empty text.
QVariant BARRAYSERVER::blank(int column) const
{
    const QString t = m_columns[column].type.toUpper();
    if (t == QLatin1String("N"))
        return 0.0;
    if (t == QLatin1String("D"))
        return QDate();
    if (t == QLatin1String("L"))
        return false;
    return QString();
}

// Both numbers count from 1. A row may hold fewer values than there are columns: in a row of 2
// values, position 3 reads as that column's blank, whereas a position past the columns gives an
// invalid QVariant.
QVariant BARRAYSERVER::valueAt(int row, int position) const
{
    if (row < 1 || row > m_rows.size() || position < 1 || position > m_columns.size())
        return {};
    const QVariantList& r = m_rows.at(row - 1);
    return position <= r.size() ? r[position - 1] : blank(position - 1);
}

QVariant BARRAYSERVER::FIELDGET(int position) const
{
    // Past the end there is no row, so a column reads as the blank of its type.
    if (m_eof)
        return position >= 1 && position <= m_columns.size() ? blank(position - 1) : QVariant();
    return valueAt(int(m_recno), position);
}

QVariant BARRAYSERVER::FIELDGET(const QString& name) const
{
    return FIELDGET(FIELDPOS(name));
}

bool BARRAYSERVER::FIELDPUT(int position, const QVariant& value)
{
    if (m_eof || position < 1 || position > m_columns.size())
        return false;
    QVariantList& r = m_rows.edit()[int(m_recno) - 1];
    // A short row is filled up to the column count first, so that the write below lands on an
    // existing value: a row of 2 values under 6 columns grows to 6 before position 5 is set.
    while (r.size() < m_columns.size())
        r.append(blank(r.size()));
    r[position - 1] = value;
    notify(Notice::FieldChanged);
    return true;
}

bool BARRAYSERVER::FIELDPUT(const QString& name, const QVariant& value)
{
    return FIELDPUT(FIELDPOS(name), value);
}

// A number outside 1..LASTREC(), 0 included, puts the cursor one past the last record with the end
// flag set. The notice goes out in both cases, so a bound grid also learns that there is no
// current record.
bool BARRAYSERVER::GOTO(std::uint32_t recno)
{
    if (recno >= 1 && recno <= LASTREC()) {
        m_recno = recno;
        m_eof = m_bof = false;
    } else {
        m_recno = LASTREC() + 1;
        m_eof = true;
        m_bof = false;
    }
    notify(Notice::RecordChanged);
    return !m_eof;
}

bool BARRAYSERVER::GOTOP()
{
    GOTO(1);
    // Set after GOTO, which clears m_bof on both of its ways.
    m_bof = m_rows.isEmpty();
    return !m_eof;
}

bool BARRAYSERVER::GOBOTTOM()
{
    // Without rows this is GOTO(0), which ends past the end.
    GOTO(LASTREC());
    m_bof = m_rows.isEmpty();
    return !m_eof;
}

// Moves by `count` and stops one past the last row or on the first. With 5 rows, SKIP(3) from 4
// aims at 7 and ends at 6 with the end flag; SKIP(-4) from 2 aims at -2 and ends at 1 with the
// begin flag. From the end the count starts at 6, so SKIP(-1) reaches row 5. The sum is made in 64
// bits, where it cannot overflow.
bool BARRAYSERVER::SKIP(int count)
{
    if (m_rows.isEmpty()) {
        m_eof = m_bof = true;
        notify(Notice::RecordChanged);
        return true;
    }
    const qint64 from = m_eof ? qint64(LASTREC()) + 1 : qint64(m_recno);
    const qint64 to = from + count;
    if (to > qint64(LASTREC())) {
        m_recno = LASTREC() + 1;
        m_eof = true;
        m_bof = false;
    } else if (to < 1) {
        m_recno = 1;
        m_eof = false;
        m_bof = true;
    } else {
        m_recno = std::uint32_t(to);
        m_eof = m_bof = false;
    }
    notify(Notice::RecordChanged);
    return true;
}

bool BARRAYSERVER::APPEND()
{
    QVariantList r;
    for (int i = 0; i < m_columns.size(); ++i)
        r.append(blank(i));
    m_rows.append(r);
    m_recno = LASTREC();
    m_eof = m_bof = false;
    notify(Notice::Appended);
    return true;
}

// Takes the row out of the list, so the next one moves up and becomes current under the same
// number. After the last row the new last one is current: deleting 5 of 5 ends on 4. When no row
// is left the cursor stays at 1 with the end flag set.
bool BARRAYSERVER::DELETE()
{
    if (m_eof)
        return false;
    m_rows.edit().removeAt(int(m_recno) - 1);
    if (m_recno > LASTREC()) {
        m_recno = LASTREC() + 1;
        m_eof = true;
        if (!m_rows.isEmpty()) {
            m_recno = LASTREC();
            m_eof = false;
        }
    }
    notify(Notice::Deleted);
    return true;
}

// Ends one level of suspension. Notices missed meanwhile, of whatever kind and number, come out as
// a single FileChanged when the outermost level ends, since a listener that rebuilds for it has
// then seen them all.
void BARRAYSERVER::RESETNOTIFICATION()
{
    if (m_suspended > 0)
        --m_suspended;
    if (m_suspended == 0 && m_missed) {
        m_missed = false;
        emit notified(Notice::FileChanged);
    }
}

void BARRAYSERVER::notify(Notice n)
{
    if (m_suspended > 0)
        m_missed = true;
    else
        emit notified(n);
}

// ---- compound values and columns ---------------------------------------------------

BCOMPOUNDVALUE::BCOMPOUNDVALUE(const QString& value, const QPoint& point, const QSize& size, std::optional<QFont> font)
{
    ADDVALUE(value, point, size, std::move(font));
}

void BCOMPOUNDVALUE::ADDVALUE(const QString& value, const QPoint& point, const QSize& size, std::optional<QFont> font)
{
    VALUELIST.append(BCOMPOUNDPART{value, point, size, std::move(font)});
}

// The first part of a compound caption stands for the whole; further parts, such as a sort mark,
// are not in the text.
QString BDATACOLUMN::CAPTION() const
{
    if (m_compound)
        return m_compound->VALUELIST.isEmpty() ? QString() : m_compound->VALUELIST.first().VALUE;
    return m_caption;
}

void BDATACOLUMN::CAPTION(const QString& caption)
{
    if (m_compound && !m_compound->VALUELIST.isEmpty())
        m_compound->VALUELIST.first().VALUE = caption;
    else
        m_caption = caption;
}

// The order of the calls counts: for each of the two colours the earliest condition that holds and
// has a valid one wins. An invalid colour leaves that choice to later conditions.
void BDATACOLUMN::ADDCOLORCONDITION(std::function<bool(const BROWSERROW&)> test, const QColor& foreground,
                                    const QColor& background)
{
    m_conditions.append(Condition{std::move(test), foreground, background});
}

namespace ui {

// ---- the model -------------------------------------------------------------------------

QString formatGridValue(const QVariant& v, int decimals)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rt::formatNumber(v.toDouble(), decimals, false);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Whole numbers take the route of the doubles when the column has decimals, so that 7
        // lines up with 7.25 in the same column; otherwise they stay plain digits.
        return decimals > 0 ? rt::formatNumber(v.toDouble(), decimals, false) : v.toString();
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // An empty date shows as an empty cell.
        return d.isValid() ? rt::DTOC(d) : QString();
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    default:
        return rt::RTrim(v.toString());
    }
}

class BrowserModel : public QAbstractTableModel {
public:
    // For a table, row r shows record m_recs[r], and m_checked[r] tells whether that record is
    // known to be visible. The two lists must change together, and m_rowOfValid must be cleared
    // with them. For an array, row r is simply record r + 1 and both lists stay empty.
    explicit BrowserModel(BBROWSER* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        if (m_grid->m_array)
            return int(m_grid->m_array->LASTREC());
        return int(m_recs.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid->m_open.size();
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // ---- table rows ----
    void clear()
    {
        m_recs.clear();
        m_checked.clear();
        m_rowOf.clear();
        m_sortedRows.clear();
        m_rowOfValid = false;
        dropKept();
        m_lookups.clear();
    }
    // Fills the list without any row signal, so it must run between resetBegin() and resetEnd().
    // It also serves a grid without a table server, which gets an empty list.
    void rebuild()
    {
        DBSERVER* s = m_grid->m_server;
        setRecords(s ? s->orderRecords() : std::vector<std::uint32_t>());
        dropKept();
    }
    // The rows of a table-bound grid read afresh, told as rows gone, rows
    // added and values changed: a reset would lay out the views and their
    // headers anew and repaint the captions, although the columns stay.
    // The records read stay as long as the table does not change: a new
    // scope mostly shows records shown before.
    void replaceRows()
    {
        std::vector<std::uint32_t> recs = m_grid->m_server->orderRecords();
        // Rows come and go at the end of the list, whichever records really changed: from 100 to
        // 60 rows, 60..99 are told as removed and 0..59 as changed. The new list must be put in
        // between the begin and end calls, when the views expect the count to change.
        const int before = int(m_recs.size());
        const int now = int(recs.size());
        if (now < before)
            beginRemoveRows(QModelIndex(), now, before - 1);
        else if (now > before)
            beginInsertRows(QModelIndex(), before, now - 1);
        setRecords(std::move(recs));
        if (now < before)
            endRemoveRows();
        else if (now > before)
            endInsertRows();
        if (const int kept = std::min(before, now); kept > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
    }
    // Joins what decides which records are listed and in what order: the order's name, its
    // direction and both scope ends. A text that differs from the one kept by setRecords() means
    // that the list is stale, although the server told of no more than a new record.
    static QString signatureOf(DBSERVER* s)
    {
        return s->ORDERINFO(table::DBOI_NAME).toString() + QLatin1Char('|')
               + QString::number(s->ORDERINFO(table::DBOI_ISDESC).toBool()) + QLatin1Char('|')
               + s->ORDERINFO(table::DBOI_SCOPETOP).toString() + QLatin1Char('|')
               + s->ORDERINFO(table::DBOI_SCOPEBOTTOM).toString();
    }
    bool signatureChanged() const
    {
        return m_grid->m_server && signatureOf(m_grid->m_server) != m_signature;
    }
    quint64 builtSerial() const { return m_serial; }
    bool tableBound() const { return m_grid->m_server && !m_grid->m_array; }
    // Gives 0 for a row that does not exist, which no record has; an array's row -1 comes out as 0
    // as well.
    std::uint32_t recnoAt(int row) const
    {
        if (m_grid->m_array)
            return std::uint32_t(row + 1);
        return row >= 0 && row < int(m_recs.size()) ? m_recs[std::size_t(row)] : 0;
    }
    // The way back from record to row, -1 when the record is not listed. For a table the lookup is
    // built at the first question after the rows changed, so that several changes in a row cost
    // one build.
    int rowOf(std::uint32_t recno) const
    {
        if (m_grid->m_array)
            return recno >= 1 && recno <= m_grid->m_array->LASTREC() ? int(recno) - 1 : -1;
        if (!m_rowOfValid) {
            std::uint32_t maxRec = 0;
            for (std::uint32_t r : m_recs)
                maxRec = std::max(maxRec, r);
            m_rowOf.clear();
            m_sortedRows.clear();
            // A short scope of a long table is looked up among its rows:
            // a row for every record of the file would be cleared at every
            // new scope.
            if (maxRec / 16 > m_recs.size()) {
                // With a highest record of 100000, 500 rows give 6250 > 500 and are sorted here;
                // 10000 rows take the direct table of 100001 entries below.
                m_sortedRows.reserve(m_recs.size());
                for (std::size_t i = 0; i < m_recs.size(); ++i)
                    m_sortedRows.emplace_back(m_recs[i], int(i));
                std::sort(m_sortedRows.begin(), m_sortedRows.end());
            } else {
                m_rowOf.assign(std::size_t(maxRec) + 1, -1);
                for (std::size_t i = 0; i < m_recs.size(); ++i)
                    m_rowOf[m_recs[i]] = int(i);
            }
            m_rowOfValid = true;
        }
        if (!m_sortedRows.empty()) {
            // The last row of the record, as the full table keeps it.
            const auto after = std::upper_bound(m_sortedRows.begin(), m_sortedRows.end(), recno,
                                                [](std::uint32_t r, const auto& e) { return r < e.first; });
            // The pairs sort by record and then by row, so the one just before `after` is the
            // record's highest row, or belongs to a smaller record when this one is not listed.
            return after != m_sortedRows.begin() && std::prev(after)->first == recno ? std::prev(after)->second : -1;
        }
        return recno < m_rowOf.size() ? m_rowOf[recno] : -1;
    }
    // Drops the hidden (deleted) records among rows first..last; true when
    // every row of the range was visible.
    bool verify(int first, int last)
    {
        DBSERVER* s = m_grid->m_server;
        if (!s || m_recs.empty())
            return true;
        // Callers may ask past either end, as verifyVisibleRows() does with last + 1.
        first = std::max(first, 0);
        last = std::min(last, int(m_recs.size()) - 1);
        QList<int> hidden;
        for (int r = first; r <= last; ++r) {
            // A row found visible is not asked about again until setRecords() resets the marks, so
            // repeated paints of the same rows cost no reads.
            if (m_checked[std::size_t(r)])
                continue;
            if (s->isHidden(m_recs[std::size_t(r)]))
                hidden.append(r);
            else
                m_checked[std::size_t(r)] = 1;
        }
        // Remove runs from the back so the row numbers stay valid.
        for (int i = hidden.size() - 1; i >= 0;) {
            // For hidden rows 3, 4 and 7 the first round removes 7 and the second 3..4. Going
            // forward, the removal of 3..4 would have turned 7 into 5.
            int end = hidden[i];
            int start = end;
            while (i > 0 && hidden[i - 1] == start - 1)
                start = hidden[--i];
            --i;
            beginRemoveRows(QModelIndex(), start, end);
            m_recs.erase(m_recs.begin() + start, m_recs.begin() + end + 1);
            m_checked.erase(m_checked.begin() + start, m_checked.begin() + end + 1);
            // Cleared before endRemoveRows(), whose listeners run at once and may ask for a row.
            m_rowOfValid = false;
            endRemoveRows();
        }
        return hidden.isEmpty();
    }
    // First visible row from `from` on, -1 when none.
    int firstVisibleFrom(int from)
    {
        while (from < int(m_recs.size())) {
            // Checks 64 rows at a time and stops at the first block with a visible one, so a long
            // table is not read to its end. The loop comes to an end because a block with nothing
            // visible makes the list shorter.
            verify(from, std::min(from + 63, int(m_recs.size()) - 1));
            for (int r = from; r < int(m_recs.size()) && r < from + 64; ++r)
                if (m_checked[std::size_t(r)])
                    return r;
            // every row of the block was hidden and is gone: the next ones moved up
        }
        return -1;
    }
    void resetBegin() { beginResetModel(); }
    void resetEnd() { endResetModel(); }
    void columnsChanged()
    {
        beginResetModel();
        endResetModel();
    }
    // The records read and their texts: read afresh when next shown.
    void dropKept() const
    {
        m_cache.clear();
        dropTexts();
    }
    void invalidateCache()
    {
        // Goes further than dropKept(), which keeps the related rows: those are also forgotten
        // here, so the next paint seeks them again.
        dropKept();
        for (auto& l : m_lookups)
            l.second.values.clear();
    }
    void rowChanged(int row)
    {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    }
    void headerChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }

    // The value of a column in a row (0-based row).
    QVariant value(int row, const BDATACOLUMN* c) const;
    // Its text in the grid.
    QString text(int row, const BDATACOLUMN* c) const;
    // The colours of the first conditions that hold for a row, each test run
    // at most once (an invalid colour: none holds).
    std::pair<QColor, QColor> colours(int row, const BDATACOLUMN* c, bool foreground, bool background) const;
    static Qt::Alignment alignmentOf(const BDATACOLUMN* c)
    {
        const Qt::Alignment h = c->m_alignment == BALIGN_RIGHT    ? Qt::AlignRight
                                : c->m_alignment == BALIGN_CENTER ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
        return h | Qt::AlignVCenter;
    }
    // The value of a named field (of the grid's server or a related column) in a row.
    QVariant fieldValue(int row, const QString& name) const;

private:
    void setRecords(std::vector<std::uint32_t> recs)
    {
        DBSERVER* s = m_grid->m_server;
        // The marks, the signature and the serial are taken together with the records, as
        // signatureChanged() and autoRefresh() compare the server with the state this list was
        // made from. Every row starts unchecked.
        m_recs = std::move(recs);
        m_checked.assign(m_recs.size(), 0);
        m_rowOfValid = false;
        m_signature = s ? signatureOf(s) : QString();
        m_serial = s ? s->changeSerial() : 0;
    }
    struct Lookup {
        std::unique_ptr<DBSERVER> cursor;
        QHash<QString, QList<QVariant>> values; // key -> fields of the related row (empty: none)
        quint64 serial = 0;
        // The texts of its columns by record, field and decimals, kept with
        // the values and the grid's records they were made from.
        std::unordered_map<std::uint64_t, QString> texts;
    };
    void dropTexts() const
    {
        m_texts.clear();
        for (auto& l : m_lookups)
            l.second.texts.clear();
    }
    Lookup* lookupOf(DBSERVER* rel, bool make) const;
    const QByteArray* record(std::uint32_t recno) const
    {
        DBSERVER* s = m_grid->m_server;
        // Each read compares the serial first, so bytes and texts from before a change are not
        // shown after it.
        const quint64 serial = s->changeSerial();
        if (serial != m_cacheSerial) {
            dropKept();
            m_cacheSerial = serial;
        }
        auto it = m_cache.find(recno);
        if (it != m_cache.end())
            return &it->second;
        // The store is emptied as a whole past 2048 records, texts included. The pointer handed
        // out below therefore holds until a later call empties it: use it before asking for
        // another record.
        if (m_cache.size() > 2048)
            dropKept();
        QByteArray bytes;
        // An unreadable record is not kept and gives nullptr, which callers show as an empty
        // value; the next paint tries again.
        if (!s->readRecordAt(recno, bytes))
            return nullptr;
        return &m_cache.emplace(recno, std::move(bytes)).first->second;
    }
    QVariant related(DBSERVER* rel, int field, const QByteArray& bytes) const;

    BBROWSER* m_grid;
    std::vector<std::uint32_t> m_recs;
    std::vector<std::uint8_t> m_checked;
    mutable std::vector<int> m_rowOf;
    mutable std::vector<std::pair<std::uint32_t, int>> m_sortedRows; // (record, row), for a short scope
    mutable bool m_rowOfValid = false;
    QString m_signature;
    quint64 m_serial = 0;
    mutable std::unordered_map<std::uint32_t, QByteArray> m_cache;
    mutable quint64 m_cacheSerial = 0;
    // The texts of the kept records' own fields, by record, field and decimals:
    // a new scope mostly shows the same records again.
    mutable std::unordered_map<std::uint64_t, QString> m_texts;
    mutable QChar m_textSep; // the decimal separator they were written with
    mutable std::unordered_map<DBSERVER*, Lookup> m_lookups;
};

// The lookup of a related server, its values still those of the server's
// order and records; nullptr where it cannot read or, unless `make`, was
// never made.
BrowserModel::Lookup* BrowserModel::lookupOf(DBSERVER* rel, bool make) const
{
    if (!rel->USED())
        return nullptr;
    auto found = m_lookups.find(rel);
    if (found == m_lookups.end()) {
        if (!make)
            return nullptr;
        // Lookups stay until clear(), that is until the grid is unbound, so each related server's
        // file is opened once for the grid.
        found = m_lookups.try_emplace(rel).first;
    }
    Lookup& l = found->second;
    if (!l.cursor) {
        // A cursor of our own, so showing a row never moves the page's server.
        l.cursor = std::make_unique<DBSERVER>(rel->fileName(), true, true);
    }
    if (!l.cursor->USED())
        return nullptr;
    // Keys are sought in the order the related server has now. After a change of order the same
    // key may lead to another row, so everything found under the old one goes.
    const QString order = rel->ORDERINFO(table::DBOI_NAME).toString();
    if (l.cursor->ORDERINFO(table::DBOI_NAME).toString() != order) {
        l.cursor->SETORDER(order);
        l.values.clear();
        l.texts.clear();
    }
    // Changes are noticed by the serial of the related server, not of the cursor opened here.
    if (l.serial != rel->changeSerial()) {
        l.values.clear();
        l.texts.clear();
        l.serial = rel->changeSerial();
    }
    return &l;
}

// Finds a related field in two steps: the grid's record gives the relation's key, and the key
// gives the related row through the private cursor. Without a relation between the two servers the
// value stays empty.
QVariant BrowserModel::related(DBSERVER* rel, int field, const QByteArray& bytes) const
{
    DBSERVER* s = m_grid->m_server;
    const std::optional<QString> key = s->relationKey(rel, bytes);
    if (!key)
        return {};
    Lookup* found = lookupOf(rel, true);
    if (!found)
        return {};
    Lookup& l = *found;
    auto it = l.values.find(*key);
    if (it == l.values.end()) {
        // All fields of the row are kept under its key, so the other columns of the same related
        // table need no seek. A key without a row is kept as an empty list, which saves seeking it
        // again at every paint.
        QList<QVariant> row;
        if (l.cursor->SEEK(*key) && l.cursor->FOUND())
            for (int i = 1; i <= l.cursor->FCOUNT(); ++i)
                row.append(l.cursor->FIELDGET(i));
        if (l.values.size() > 4096)
            l.values.clear();
        // Inserted after the clearing above, which would have made `it` invalid; `it` is set anew
        // here.
        it = l.values.insert(*key, row);
    }
    return field >= 1 && field <= it->size() ? it->at(field - 1) : QVariant();
}

QVariant BrowserModel::value(int row, const BDATACOLUMN* c) const
{
    // Model rows count from 0, the array's from 1.
    if (m_grid->m_array)
        return m_grid->m_array->valueAt(row + 1, c->m_field);
    if (!m_grid->m_server || row < 0 || row >= int(m_recs.size()))
        return {};
    const QByteArray* bytes = record(m_recs[std::size_t(row)]);
    if (!bytes)
        return {};
    if (c->m_related)
        return related(c->m_related, c->m_field, *bytes);
    return m_grid->m_server->fieldIn(*bytes, c->m_field);
}

QString BrowserModel::text(int row, const BDATACOLUMN* c) const
{
    if (m_grid->m_array || !m_grid->m_server || row < 0 || row >= int(m_recs.size()))
        return formatGridValue(value(row, c), c->m_decimals);
    const std::uint32_t recno = m_recs[std::size_t(row)];
    // Must come before the look at the kept texts: record() is what notices a new serial and drops
    // them.
    const QByteArray* bytes = record(recno);
    if (!bytes)
        return formatGridValue(QVariant(), c->m_decimals);
    // Kept texts hold the separator they were written with, so a changed setting makes them all
    // stale.
    if (const QChar sep = rt::settings().decimalSep; sep != m_textSep) {
        dropTexts();
        m_textSep = sep;
    }
    // The record takes the upper 32 bits, the field those from bit 8 on and the decimals the
    // lowest 8: record 5, field 3 and 2 decimals give 5 * 2^32 + 770. The cast to a byte keeps an
    // odd decimals value out of the field's bits. Related texts can use the same key because each
    // lookup has a map of its own.
    const std::uint64_t key =
        std::uint64_t(recno) << 32 | std::uint64_t(c->m_field) << 8 | std::uint8_t(c->m_decimals);
    if (DBSERVER* rel = c->m_related) {
        // A related column's text: the related row is sought by a key made
        // from the record, but both stay while neither server changes. The
        // lookup, settled first, drops its texts when the related one has.
        Lookup* l = lookupOf(rel, true);
        if (!l)
            return formatGridValue(QVariant(), c->m_decimals);
        return keptOrMade(l->texts, key, 16384,
                          [&] { return formatGridValue(related(rel, c->m_field, *bytes), c->m_decimals); });
    }
    return keptOrMade(m_texts, key, 16384,
                      [&] { return formatGridValue(m_grid->m_server->fieldIn(*bytes, c->m_field), c->m_decimals); });
}

QVariant BrowserModel::fieldValue(int row, const QString& name) const
{
    if (m_grid->m_array)
        return m_grid->m_array->valueAt(row + 1, m_grid->m_array->FIELDPOS(name));
    DBSERVER* s = m_grid->m_server;
    if (!s || row < 0 || row >= int(m_recs.size()))
        return {};
    // The grid's own table comes first, so a field of the same name in a related table is hidden
    // by it.
    if (const int pos = s->FIELDPOS(name); pos > 0) {
        const QByteArray* bytes = record(m_recs[std::size_t(row)]);
        return bytes ? s->fieldIn(*bytes, pos) : QVariant();
    }
    // Related fields are found through the open columns alone; the name of a related column that
    // was not opened is reported as unknown.
    for (BDATACOLUMN* c : m_grid->m_open)
        if (c->m_related && c->NAME().compare(name, Qt::CaseInsensitive) == 0)
            return value(row, c);
    table::reportUnknownField(s->NAME(), name);
    return {};
}

namespace {

// What a colour condition gets to see: fields of the row being painted, read through the model's
// kept records, so a test leaves the server's cursor where it is. It holds a bare pointer to the
// model and must not outlive the call.
class RowView : public BROWSERROW {
public:
    RowView(const BrowserModel* m, int row) : m_model(m), m_row(row) {}
    QVariant FIELDGET(const QString& name) const override { return m_model->fieldValue(m_row, name); }

private:
    const BrowserModel* m_model;
    int m_row;
};

} // namespace

std::pair<QColor, QColor> BrowserModel::colours(int row, const BDATACOLUMN* c, bool foreground,
                                                bool background) const
{
    std::pair<QColor, QColor> found;
    if (c->m_conditions.isEmpty())
        return found;
    RowView rv(this, row);
    for (const auto& cond : c->m_conditions) {
        // A test runs when it could still settle a colour. Say the first condition sets a red
        // text, the second a blue text on yellow, and both hold: the text is red from the first,
        // the background yellow from the second, and no further test is run.
        const bool fg = foreground && !found.first.isValid() && cond.foreground.isValid();
        const bool bg = background && !found.second.isValid() && cond.background.isValid();
        if ((fg || bg) && cond.test && cond.test(rv)) {
            if (fg)
                found.first = cond.foreground;
            if (bg)
                found.second = cond.background;
        }
        if ((!foreground || found.first.isValid()) && (!background || found.second.isValid()))
            break;
    }
    return found;
}

QVariant BrowserModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_grid->m_open.size())
        return {};
    const BDATACOLUMN* c = m_grid->m_open[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), c);
    case Qt::EditRole:
        return value(index.row(), c);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(c));
    case Qt::FontRole:
        return c->FONT ? QVariant(*c->FONT) : QVariant();
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // Asks for the one colour wanted, so conditions that set just the other are not run.
        const bool fg = role == Qt::ForegroundRole;
        const auto [foreground, background] = colours(index.row(), c, fg, !fg);
        const QColor& col = fg ? foreground : background;
        return col.isValid() ? QVariant(QBrush(col)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant BrowserModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_grid->m_open.size())
        return m_grid->m_open[section]->CAPTION();
    return {};
}

// ---- header with compound captions --------------------------------------------------

class BrowserHeader : public QHeaderView {
public:
    BrowserHeader(BBROWSER* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
    {
        setSectionsClickable(true);
        // Two overrides below rest on this: with highlighting off they skip the repaints for a new
        // selection or current cell.
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        // The style is to draw the bare section; the caption follows below, part by part.
        opt.text.clear();
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
        if (logical < 0 || logical >= m_grid->m_open.size())
            return;
        const BDATACOLUMN* c = m_grid->m_open[logical];
        p->save();
        p->setClipRect(rect.adjusted(1, 0, -1, 0));
        p->setPen(palette().color(QPalette::ButtonText));
        const QRect inner = rect.adjusted(3, 0, -3, 0);
        if (const BCOMPOUNDVALUE* cv = c->compoundCaption()) {
            for (const BCOMPOUNDPART& part : cv->VALUELIST) {
                // A negative size means the rest of the section: in one 100 wide, a part at x = 10
                // gets 94 - 10 = 84. A negative y centres the part: 12 high in a section of 20, it
                // starts 4 below the top.
                const int w = part.SIZE.width() >= 0 ? part.SIZE.width() : inner.width() - part.POINT.x();
                const int h = part.SIZE.height() >= 0 ? part.SIZE.height() : rect.height();
                const int y = part.POINT.y() >= 0 ? rect.top() + part.POINT.y() : rect.top() + (rect.height() - h) / 2;
                const QRect box(rect.left() + part.POINT.x(), y, w, h);
                // Parts in this symbol font are drawn as shapes, so the sort mark does not depend
                // on the font being installed.
                if (part.FONT && part.FONT->family().compare(QLatin1String("Marlett"), Qt::CaseInsensitive) == 0) {
                    drawMark(p, box, part.VALUE);
                } else {
                    p->setFont(part.FONT ? *part.FONT : font());
                    p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, part.VALUE);
                }
            }
        } else {
            p->setFont(font());
            p->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, c->CAPTION());
        }
        p->restore();
    }

    // The symbol font's "5" is an upward, its "6" a downward triangle.
    static void drawMark(QPainter* p, const QRect& box, const QString& glyph)
    {
        if (glyph != QLatin1String("5") && glyph != QLatin1String("6"))
            return;
        // Keeps 3 pixels free on each side but does not go below 5: a box of 16 by 20 gives a side
        // of 10.
        const int side = std::max(5, std::min(box.width(), box.height()) - 6);
        const QPointF c = QRectF(box).center();
        const double half = side / 2.0;
        QPolygonF tri;
        if (glyph == QLatin1String("5"))
            tri << QPointF(c.x() - half, c.y() + half / 2) << QPointF(c.x() + half, c.y() + half / 2)
                << QPointF(c.x(), c.y() - half / 2 - 1);
        else
            tri << QPointF(c.x() - half, c.y() - half / 2) << QPointF(c.x() + half, c.y() - half / 2)
                << QPointF(c.x(), c.y() + half / 2 + 1);
        p->setRenderHint(QPainter::Antialiasing);
        p->setBrush(p->pen().color());
        p->drawPolygon(tri);
    }

    // The view asks the header's height after every reset of the rows, and
    // measuring a caption shapes its text again. The size hangs on the
    // caption, the sort mark, the font and the style only.
    QSize sectionSizeFromContents(int logical) const override
    {
        const QString caption =
            model() ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString() : QString();
        return keptOrMade(m_sizes, caption + QLatin1Char(isSortIndicatorShown() ? '1' : '0'), 256,
                          [&] { return QHeaderView::sectionSizeFromContents(logical); });
    }

    void changeEvent(QEvent* e) override
    {
        // The kept sizes have neither font nor style in their key, so they must go when one of
        // these changes, and before the base class reacts, as it may measure the sections again.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_sizes.clear();
        QHeaderView::changeEvent(e);
    }

    // The captions show neither the selection nor the current cell, so a
    // new current row leaves them as they are.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override
    {
        return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& old) override
    {
        if (highlightSections())
            QHeaderView::currentChanged(current, old);
    }

private:
    BBROWSER* m_grid;
    mutable std::map<QString, QSize> m_sizes;
};

// The row selector: a narrow margin that marks the current row.
class SelectorHeader : public ui::SectionHeader {
public:
    SelectorHeader(BBROWSER* grid, QWidget* parent) : SectionHeader(Qt::Vertical, parent), m_grid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
    }
    // Not from the sections' contents: measuring them costs a long list's
    // rebinding most of its time, and only the width is used.
    QSize sizeHint() const override { return QSize(14, defaultSectionSize()); }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        paintFrame(p, rect, logical, QStyle::CE_HeaderSection);
        // The margin does not hear of a new current row by itself: currentChanged() and
        // syncToServer() ask for its repaint.
        if (logical == m_grid->currentIndex().row()) {
            p->save();
            const QPointF c = QRectF(rect).center();
            paintMark(p, QPolygonF{{c.x() - 2.5, c.y() - 4}, {c.x() - 2.5, c.y() + 4}, {c.x() + 2.5, c.y()}});
            p->restore();
        }
    }

private:
    BBROWSER* m_grid;
};

namespace {

// A cell's text laid out for a cell of its size, kept for the next paint:
// a grid repaints the same texts over and over (a re-scope, a scroll back),
// and shaping them is most of a cell's cost.
struct PlainKey {
    // The key must hold everything layOut() reads; an input left out would show a text laid out
    // for a different cell. The colour is missing on purpose, as it is set when the text is drawn.
    QString text;
    QFont font;
    QSize size;
    int align;
    int margin;
    bool rtl;
    bool wholeCell;
    bool operator==(const PlainKey&) const = default;
};

struct PlainKeyHash {
    size_t operator()(const PlainKey& k) const
    {
        return qHashMulti(0, k.text, k.font, k.size.width(), k.size.height(), k.align, k.margin, k.rtl, k.wholeCell);
    }
};

struct PlainText {
    std::unique_ptr<QTextLayout> layout; // null: not plain, the style draws it
    QPoint at;                           // the text's place in the cell
    bool inside = false;                 // its glyphs lie inside the cell, a pixel off every edge
};

// Lays the text out relative to a cell at (0, 0), so one result serves all cells of that size.
// Gives nullptr for a text that does not fit on one line, which the caller leaves to the style.
std::unique_ptr<QTextLayout> layOut(const QStyleOptionViewItem& opt, int margin, QPoint& at, bool& inside)
{
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    auto layout = std::make_unique<QTextLayout>(opt.text, opt.font);
    layout->setTextOption(textOption);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (!line.isValid()) {
        layout->endLayout();
        return nullptr;
    }
    // First measured without a limit, to learn the natural width; the real width is set further
    // down, once the text is known to fit.
    line.setLineWidth(std::numeric_limits<int>::max());
    // The style's text box: the text's own size, aligned in the cell,
    // unless the whole cell shows as selected.
    const QRect cell(QPoint(0, 0), opt.rect.size());
    QRect box = cell;
    if (!opt.showDecorationSelected) {
        // A text 41.3 wide with a margin of 3 gives a box of 42 + 6 = 48. Aligned right in a cell
        // of 100, the box starts at 52 and the text at 55.
        const QSize size(qCeil(line.naturalTextWidth()) + 2 * margin, qCeil(line.height()));
        box = QStyle::alignedRect(opt.direction, opt.displayAlignment, size.boundedTo(cell.size()), cell);
    }
    const QRect textRect = box.adjusted(margin, 0, -margin, 0);
    if (line.naturalTextWidth() > textRect.width() || layout->createLine().isValid()) {
        layout->endLayout();
        return nullptr; // cut short with an ellipsis by the style
    }
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    at = QStyle::alignedRect(opt.direction, opt.displayAlignment, layout->boundingRect().size().toSize(), textRect)
             .topLeft();
    QRectF ink;
    for (const QGlyphRun& run : layout->glyphRuns())
        ink |= run.boundingRect();
    // The pixel kept free on each edge leaves room for smoothed glyph borders. Where this is true
    // the painter can do without a clip; a text without ink counts as inside.
    inside = ink.isEmpty() || cell.adjusted(1, 1, -1, -1).contains(ink.translated(at).toAlignedRect());
    return layout;
}

} // namespace

// Draws a simple one-line cell and returns true. On false nothing has been drawn, and the caller
// must let the style paint the whole cell.
bool paintPlainItem(QPainter* p, const QStyleOptionViewItem& opt)
{
    constexpr auto notPlain = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
                              | QStyleOptionViewItem::WrapText;
    if ((opt.features & notPlain) || (opt.state & QStyle::State_Editing) || opt.text.contains(QLatin1Char('\n'))
        || opt.text.contains(QChar::LineSeparator) || opt.decorationPosition != QStyleOptionViewItem::Left)
        return false;
    const QWidget* w = opt.widget;
    const QStyle* style = w ? w->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, w) + 1;

    // Shared by every grid. A text that did not fit is kept too, with a null layout, so the next
    // paint goes to the style without measuring it again.
    static std::unordered_map<PlainKey, PlainText, PlainKeyHash> cache;
    const PlainText& laid = keptOrMade(cache,
                                       {opt.text, opt.font, opt.rect.size(), int(opt.displayAlignment), margin,
                                        opt.direction == Qt::RightToLeft, opt.showDecorationSelected},
                                       4096, [&] {
                                           PlainText made;
                                           made.layout = layOut(opt, margin, made.at, made.inside);
                                           return made;
                                       });
    const QTextLayout* layout = laid.layout.get();
    if (!layout)
        return false;

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // Chooses the palette group by the option's state. markState() sets State_Active on selected
    // cells of a grid that shows its selection without focus, which is how those escape the
    // Inactive colours here.
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QColor& colour =
        opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    if (laid.inside) {
        // Nothing reaches past the cell: no clip, and only the pen to put back.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, w);
        if (!opt.text.isEmpty()) {
            const QPen pen = p->pen();
            p->setPen(colour);
            layout->lineAt(0).draw(p, opt.rect.topLeft() + laid.at);
            p->setPen(pen);
        }
        return true;
    }
    // Some glyph comes close to the cell's edge or crosses it, so this way clips, and pays for a
    // full save and restore.
    p->save();
    p->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, w);
    if (!opt.text.isEmpty()) {
        p->setPen(colour);
        layout->lineAt(0).draw(p, opt.rect.topLeft() + laid.at);
    }
    p->restore();
    return true;
}

// Cells with the grid-line object's brushes: the first draws the lines
// between cells, the second the edge of the frozen columns.
class BrowserDelegate : public QStyledItemDelegate {
public:
    explicit BrowserDelegate(BBROWSER* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style lays each text out three times; most cells need it once.
        // One option for every cell: a new one starts from the application's
        // font, palette and locale before it takes the view's.
        QStyleOptionViewItem& item = m_item;
        item = option;
        // Comes before initStyleOption(), which may swap the palette for a coloured copy made from
        // the one set here.
        markState(item);
        initStyleOption(&item, index);
        if (!paintPlainItem(p, item)) {
            // The base class calls initStyleOption() itself, so it starts from the view's option
            // again and not from the filled one.
            QStyleOptionViewItem opt(option);
            markState(opt);
            QStyledItemDelegate::paint(p, opt, index);
        }
        const QList<QBrush>& b = m_grid->m_grid.brushes;
        if (b.isEmpty())
            return;
        const QRect r = option.rect;
        // With 2 frozen columns, column 1 (counted from 0) gets the second brush on its right
        // edge. With one brush in the grid object the edge looks like the others.
        const bool frozenEdge = m_grid->m_freeze > 0 && index.column() == m_grid->m_freeze - 1 && b.size() > 1;
        const QColor& bottom = b.first().color();
        const QColor& right = (frozenEdge ? b[1] : b[0]).color();
        if (p->deviceTransform().type() <= QTransform::TxTranslate) {
            // The same pixels as the hairlines below, without stroking them.
            p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottom);
            p->fillRect(QRect(r.right(), r.top(), 1, r.height()), right);
            return;
        }
        p->save();
        // A pen of width 0 stays one device pixel wide at any scale, as needed when the painter is
        // scaled, for instance for a printer.
        p->setPen(QPen(bottom, 0));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->setPen(QPen(right, 0));
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }

protected:
    // As the base class's, from one pass over the cell: the model's roles
    // each evaluate the column and its conditions anew.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        const BrowserModel* model = m_grid->m_model;
        // An index of another model or past the open columns has no column object here; the base
        // class handles it.
        if (index.model() != model || !index.isValid() || index.column() >= m_grid->m_open.size()) {
            QStyledItemDelegate::initStyleOption(option, index);
            return;
        }
        option->index = index;
        const BDATACOLUMN* c = m_grid->m_open[index.column()];
        if (c->FONT) {
            // What the column's font leaves unset, such as the size, is taken from the grid's
            // font.
            option->font = c->FONT->resolve(option->font);
            option->fontMetrics = QFontMetrics(option->font);
        }
        option->displayAlignment = BrowserModel::alignmentOf(c);
        const auto [foreground, background] = model->colours(index.row(), c, true, true);
        if (foreground.isValid()) {
            // Setting a brush copies the whole palette: the coloured one is kept.
            if (foreground != m_colour || !m_plain.isCopyOf(option->palette)) {
                // isCopyOf() asks whether two palettes share their data, which is cheap. Holding
                // the source in m_plain keeps that data alive, so a different palette cannot come
                // to stand in its place and pass for it.
                m_plain = option->palette;
                m_colour = foreground;
                m_coloured = option->palette;
                m_coloured.setBrush(QPalette::Text, QBrush(foreground));
            }
            option->palette = m_coloured;
        }
        option->features |= QStyleOptionViewItem::HasDisplay;
        option->text = displayText(model->text(index.row(), c), option->locale);
        option->backgroundBrush = background.isValid() ? QBrush(background) : QBrush();
        option->styleObject = nullptr;
    }

private:
    void markState(QStyleOptionViewItem& opt) const
    {
        // The selection stays marked while the grid has no focus.
        if ((opt.state & QStyle::State_Selected) && m_grid->m_inactiveSelection) {
            // With State_Active set, painting takes the palette's Active group. The colours meant
            // for a grid without focus must therefore be written into that group, on this cell's
            // copy of the palette.
            opt.state |= QStyle::State_Active;
            if (!m_grid->hasFocus() && m_grid->m_inactiveBackground.style() != Qt::NoBrush) {
                opt.palette.setBrush(QPalette::Active, QPalette::Highlight, m_grid->m_inactiveBackground);
                if (m_grid->m_inactiveForeground.isValid())
                    opt.palette.setColor(QPalette::Active, QPalette::HighlightedText, m_grid->m_inactiveForeground);
            }
        }
        // The whole row is the unit here; without this flag the style draws no focus frame round a
        // single cell.
        opt.state &= ~QStyle::State_HasFocus;
    }

    BBROWSER* m_grid;
    mutable QStyleOptionViewItem m_item;
    mutable QPalette m_plain;
    mutable QPalette m_coloured;
    mutable QColor m_colour;
};

} // namespace ui

// ---- BBROWSER ----------------------------------------------------------------------

BBROWSER::BBROWSER(QWidget* ownerWidget)
    : QTableView(ownerWidget), m_model(new ui::BrowserModel(this)), m_header(new ui::BrowserHeader(this, this)),
      m_delegate(new ui::BrowserDelegate(this))
{
    setHorizontalHeader(m_header);
    setVerticalHeader(new ui::SelectorHeader(this, this));
    verticalHeader()->setVisible(false);
    verticalHeader()->setMinimumSectionSize(8);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    // The filter sees the viewport's paint event before the view draws, which gives
    // verifyVisibleRows() its chance to take hidden records out.
    viewport()->installEventFilter(this);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_captionClick || logical < 0 || logical >= m_open.size())
            return;
        BDATACOLUMN* c = m_open[logical];
        emit captionClicked(c);
        if (BROWSEROWNER* o = owner())
            o->CAPTIONCLICK(this, c);
    });
    // A stored width may be fractional: 80.4 is shown as 80, and the rounded comparison keeps the
    // 80.4 from being overwritten by its own display. m_syncing shuts out the widths set by
    // applyWidths().
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // The user widened a column.
        if (logical >= 0 && logical < m_open.size() && qRound(m_open[logical]->m_width) != size && !m_syncing)
            m_open[logical]->m_width = size;
        updateFrozen();
    });
    applySelectionPalette();
}

BBROWSER::~BBROWSER()
{
    // Cut before the base destructors run, so that a notice or a dying server no longer reaches a
    // grid that is half gone.
    for (auto& c : m_connections)
        disconnect(c);
}

// An owner set explicitly wins; otherwise the nearest ancestor that is one. The search runs at
// every call, so a grid moved to another parent finds its new owner.
BROWSEROWNER* BBROWSER::owner() const
{
    if (m_owner)
        return m_owner;
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* o = dynamic_cast<BROWSEROWNER*>(p))
            return o;
    return nullptr;
}

// Unbinds the grid and destroys its columns, so every BDATACOLUMN pointer handed out before is
// dead afterwards. The order matters: connections go first, the model reset brackets the clearing
// so that no view reads half of it, and m_open is emptied before m_columns, which owns what it
// points to.
void BBROWSER::UNUSE()
{
    for (auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_model->resetBegin();
    m_server = nullptr;
    m_array = nullptr;
    m_open.clear();
    m_columns.clear();
    m_model->clear();
    m_model->resetEnd();
    m_hasReported = false;
    m_reported = 0;
}

// Makes a column for a 1-based field of the array, of `related` or of the grid's server, in that
// order of choice. The grid owns it through m_columns, but it is not shown until it is in m_open.
// The field number must be valid; callers check it.
BDATACOLUMN* BBROWSER::makeColumn(table::DBSERVER* related, int field)
{
    auto c = std::make_unique<BDATACOLUMN>();
    c->m_field = field;
    c->m_related = related;
    int width = 10;
    if (m_array) {
        const BARRAYCOLUMN& ac = m_array->columns()[field - 1];
        c->m_name = ac.name.toUpper();
        c->m_type = ac.type.toUpper();
        c->m_decimals = ac.decimals;
        width = ac.width;
    } else {
        DBSERVER* s = related ? related : m_server.data();
        const table::FieldDef& f = s->fields()[field - 1];
        c->m_name = f.name.toUpper();
        c->m_type = QString(QChar(char(f.type)));
        c->m_decimals = f.decimals;
        // A date is stored as 8 digits, but its text has separators.
        width = f.type == table::FieldType::Date ? 10 : f.width;
    }
    c->m_caption = c->m_name;
    c->m_chars = width;
    c->m_alignment = c->m_type == QLatin1String("N") ? BALIGN_RIGHT : BALIGN_LEFT;
    const QFontMetrics fm(font());
    // With an average character of 7 pixels, a field 10 wide named AMOUNT gets 7 * 10 + 8 = 78, or
    // more if its caption or widest value needs it.
    c->m_width = std::max(double(fm.averageCharWidth() * std::max<qsizetype>(width, c->m_caption.size()) + 8),
                          minimumColumnWidth(c.get()));
    m_columns.push_back(std::move(c));
    return m_columns.back().get();
}

// Binds the grid to a table server, after letting go of the old one: when the new server is
// missing or not open, the grid is left empty. Without a field list all fields are shown; names
// the server does not know are passed over.
bool BBROWSER::USE(table::DBSERVER* server, const QStringList& fields)
{
    UNUSE();
    if (!server || !server->USED())
        return false;
    m_server = server;
    m_connections.append(connect(server, &DBSERVER::notified, this, &BBROWSER::onNotice));
    m_connections.append(connect(server, &QObject::destroyed, this, [this] { UNUSE(); }));
    const QStringList names = fields.isEmpty() ? [server] {
        QStringList all;
        for (int i = 1; i <= server->FCOUNT(); ++i)
            all.append(server->FIELDNAME(i));
        return all;
    }() : fields;
    for (const QString& n : names) {
        const int pos = server->FIELDPOS(n);
        if (pos > 0)
            m_open.append(makeColumn(nullptr, pos));
    }
    // The columns were added without a signal, so the views learn of them by this reset, while
    // there are still no rows. It must come before rebuild(), which tells a table's rows as
    // insertions and expects the columns to be known.
    m_model->columnsChanged();
    rebuild();
    RECALCULATE();
    syncToServer(true);
    return true;
}

// As for a table, but without rebuild(): the model asks the array for its row count directly, so
// the reset in columnsChanged() already brings the rows.
bool BBROWSER::USE(BARRAYSERVER* server, const QStringList& fields)
{
    UNUSE();
    if (!server)
        return false;
    m_array = server;
    m_connections.append(connect(server, &BARRAYSERVER::notified, this, &BBROWSER::onArrayNotice));
    m_connections.append(connect(server, &QObject::destroyed, this, [this] { UNUSE(); }));
    if (fields.isEmpty()) {
        for (int i = 1; i <= server->FCOUNT(); ++i)
            m_open.append(makeColumn(nullptr, i));
    } else {
        for (const QString& n : fields)
            if (const int pos = server->FIELDPOS(n); pos > 0)
                m_open.append(makeColumn(nullptr, pos));
    }
    m_model->columnsChanged();
    RECALCULATE();
    syncToServer(true);
    return true;
}

// Makes a column but does not show it; that takes OPENCOLUMN(). The pointer belongs to the grid
// and ends with the next USE() or UNUSE(). An unknown field gives nullptr.
BDATACOLUMN* BBROWSER::ADDCOLUMN(const QString& field, const QString& caption)
{
    int pos = 0;
    if (m_server)
        pos = m_server->FIELDPOS(field);
    else if (m_array)
        pos = m_array->FIELDPOS(field);
    if (pos <= 0)
        return nullptr;
    BDATACOLUMN* c = makeColumn(nullptr, pos);
    if (!caption.isEmpty()) {
        c->m_caption = caption;
        c->m_width = std::max(c->m_width, minimumColumnWidth(c));
    }
    return c;
}

// A column from another table, filled by way of the relation that the grid's server has to
// `related`. It needs a grid bound to a table, since array rows have no relation to follow.
BDATACOLUMN* BBROWSER::ADDCOLUMN(table::DBSERVER* related, const QString& field, const QString& caption)
{
    if (!m_server || !related || !related->USED())
        return nullptr;
    const int pos = related->FIELDPOS(field);
    if (pos <= 0)
        return nullptr;
    BDATACOLUMN* c = makeColumn(related, pos);
    if (!caption.isEmpty()) {
        c->m_caption = caption;
        const QFontMetrics fm(font());
        c->m_width = std::max({c->m_width, double(fm.averageCharWidth() * caption.size() + 8),
                               minimumColumnWidth(c)});
    }
    return c;
}

// A column can be open once; a second call does nothing. The model reset takes the current row
// away, so the server's record is selected again, without a report if it is the one last reported.
void BBROWSER::OPENCOLUMN(BDATACOLUMN* column)
{
    if (!column || m_open.contains(column))
        return;
    m_open.append(column);
    m_model->columnsChanged();
    RECALCULATE();
    syncToServer(false);
}

BDATACOLUMN* BBROWSER::GETCOLUMN(const QString& name) const
{
    const QString n = name.trimmed();
    for (BDATACOLUMN* c : m_open)
        if (c->NAME().compare(n, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

BDATACOLUMN* BBROWSER::GETCOLUMN(int number) const
{
    return number >= 1 && number <= m_open.size() ? m_open[number - 1] : nullptr;
}

void BBROWSER::applyWidths()
{
    const bool was = m_syncing;
    m_syncing = true;
    bool changed = false;
    {
        // Each resize the header reports makes the view queue a relayout and
        // a repaint for later, after the one the new rows already asked for:
        // the widths are set quietly and the view laid out once below.
        const QSignalBlocker quiet(m_header);
        for (int i = 0; i < m_open.size(); ++i) {
            // A width of 0 or less hides the column and is not raised to the minimum. Others are
            // widened to it: 20 with a minimum of 64 becomes 64 on screen, while m_width keeps the
            // 20.
            const int w =
                m_open[i]->m_width > 0 ? qRound(std::max(m_open[i]->m_width, minimumColumnWidth(m_open[i]))) : 0;
            const bool hide = w <= 0;
            if (isColumnHidden(i) != hide) {
                setColumnHidden(i, hide);
                changed = true;
            }
            if (!hide && m_header->sectionSize(i) != w) {
                m_header->resizeSection(i, w);
                changed = true;
            }
        }
    }
    if (changed) {
        // The blocked header has told the view nothing, so the view must be made to work out its
        // layout here.
        updateGeometries();
        viewport()->update();
        updateFrozen();
    }
    m_syncing = was;
}

namespace {

// Setting the height walks every row's section, even when it stays.
void setDefaultRowHeight(QHeaderView* header, int height)
{
    if (header->defaultSectionSize() != height)
        header->setDefaultSectionSize(height);
}

// The width of a text in a font. Asked for every column at each rebuild of
// the rows, where shaping the same captions again cost more than the rows.
int advanceOf(const QFont& font, const QString& text)
{
    static std::map<std::pair<QFont, QString>, int> widths;
    return ui::keptOrMade(widths, {font, text}, 1024, [&] { return QFontMetrics(font).horizontalAdvance(text); });
}

} // namespace

// The least width at which caption and values can be read. At 7 pixels a digit, a number field of
// 8 needs 8 * 7 + 8 = 64; a caption of 90 raises that to 98. Texts longer than 3 characters ask
// for no more than their caption, as they may be cut, and a compound caption asks for nothing.
double BBROWSER::minimumColumnWidth(const BDATACOLUMN* c) const
{
    // Cells and captions keep a few pixels off the edges on each side.
    constexpr int margin = 8;
    double w = 0;
    if (!c->compoundCaption())
        w = advanceOf(m_header->font(), c->m_caption) + margin;
    QString widest;
    if (c->m_type == QLatin1String("D"))
        widest = QString(10, QLatin1Char('0'));
    else if (c->m_type == QLatin1String("N"))
        widest = QString(c->m_chars, QLatin1Char('0'));
    else if (c->m_chars <= 3)
        widest = QString(c->m_chars, QLatin1Char('M')); // a code such as a currency
    if (!widest.isEmpty())
        w = std::max(w, double(advanceOf(c->FONT ? *c->FONT : font(), widest) + margin));
    return w;
}

// Brings widths, row height and captions in line with the columns as they are now; call it after
// changing a column or the font. The rows are not read again.
void BBROWSER::RECALCULATE()
{
    applyWidths();
    const QFontMetrics fm(font());
    setDefaultRowHeight(verticalHeader(), fm.height() + 4);
    m_model->headerChanged();
    if (!m_open.isEmpty())
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(std::max(0, m_model->rowCount() - 1), m_open.size() - 1));
    updateFrozen();
    viewport()->update();
    m_header->viewport()->update();
}

// Forgets the kept values and repaints, but leaves the list of records alone: added or re-ordered
// records need REFRESH().
void BBROWSER::REDRAW()
{
    m_model->invalidateCache();
    viewport()->update();
    m_header->viewport()->update();
    if (m_frozen) {
        m_frozen->viewport()->update();
        m_frozen->horizontalHeader()->viewport()->update();
    }
}

void BBROWSER::GRID(const BGRID& grid)
{
    m_grid = grid;
    viewport()->update();
}

void BBROWSER::FONT(const QFont& f)
{
    setFont(f);
    m_header->setFont(f);
    if (m_frozen)
        m_frozen->setFont(f);
    RECALCULATE();
}

void BBROWSER::BACKGROUND(const QBrush& brush)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Base, brush);
    setPalette(pal);
    if (m_frozen)
        m_frozen->setPalette(pal);
}

void BBROWSER::ENABLESELECTOR(bool on)
{
    m_selector = on;
    verticalHeader()->setVisible(on);
    // The margin shifts the cells sideways, and the frozen columns must move with them.
    updateFrozen();
}

void BBROWSER::ENABLEINACTIVESELECTION(bool on)
{
    m_inactiveSelection = on;
    applySelectionPalette();
}

void BBROWSER::INACTIVESELECTEDBACKGROUND(const QBrush& brush)
{
    m_inactiveBackground = brush;
    applySelectionPalette();
}

void BBROWSER::INACTIVESELECTEDFOREGROUND(const QColor& colour)
{
    m_inactiveForeground = colour;
    applySelectionPalette();
}

void BBROWSER::applySelectionPalette()
{
    QPalette pal = palette();
    if (m_inactiveSelection) {
        const QBrush bg = m_inactiveBackground.style() != Qt::NoBrush ? m_inactiveBackground
                                                                      : pal.brush(QPalette::Active, QPalette::Highlight);
        const QColor fg = m_inactiveForeground.isValid() ? m_inactiveForeground
                                                         : pal.color(QPalette::Active, QPalette::HighlightedText);
        pal.setBrush(QPalette::Inactive, QPalette::Highlight, bg);
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, fg);
    } else {
        // Without the setting, a selected row in an inactive grid gets the plain background and
        // text colours, so the selection cannot be seen.
        pal.setBrush(QPalette::Inactive, QPalette::Highlight, pal.brush(QPalette::Inactive, QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Inactive, QPalette::Text));
    }
    setPalette(pal);
    viewport()->update();
}

void BBROWSER::AUTOREFRESHTIME(int ms)
{
    if (ms <= 0) {
        delete m_refreshTimer;
        m_refreshTimer = nullptr;
        return;
    }
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, &BBROWSER::autoRefresh);
    }
    m_refreshTimer->start(ms);
}

// Compares serials, which is cheap, and rebuilds when the table has changed since the list was
// made. A tick skipped while suspended or hidden loses nothing: the serials still differ at the
// next one.
void BBROWSER::autoRefresh()
{
    if (!m_server || m_suspended > 0 || !isVisible())
        return;
    if (m_server->changeSerial() != m_model->builtSerial()) {
        rebuild();
        syncToServer(false);
    }
}

// ---- frozen columns: a second view over the first columns, scrolled along vertically ----

void BBROWSER::FREEZE(int columns)
{
    m_freeze = std::max(0, columns);
    // The second view is made once; later calls change the number of columns it shows, and 0 hides
    // it.
    if (m_freeze > 0 && !m_frozen) {
        m_frozen = new QTableView(this);
        m_frozen->setHorizontalHeader(new ui::BrowserHeader(this, m_frozen));
        m_frozen->setModel(m_model);
        // Must follow setModel(), which gives the view a selection model of its own. Sharing the
        // grid's makes both views mark the same row.
        m_frozen->setSelectionModel(selectionModel());
        m_frozen->setItemDelegate(m_delegate);
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->setShowGrid(false);
        m_frozen->setWordWrap(false);
        m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_frozen->setSelectionMode(QAbstractItemView::SingleSelection);
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameStyle(QFrame::NoFrame);
        m_frozen->setPalette(palette());
        m_frozen->setFont(font());
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        viewport()->stackUnder(m_frozen);
        // The two scroll bars drive each other. This does not go round in circles, because setting
        // a value a bar already has sends no signal.
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, m_header, &QHeaderView::sectionClicked);
        connect(m_frozen, &QAbstractItemView::doubleClicked, this, [this] {
            emit cellDoubleClicked();
            if (BROWSEROWNER* o = owner())
                o->CELLDOUBLECLICK(this);
        });
    }
    updateFrozen();
}

// Lays the second view over the first columns again. It has all columns of the model and hides
// those past the frozen count, so its widths, row height and header height must be copied from the
// grid after each change, or the rows and columns would not meet.
void BBROWSER::updateFrozen()
{
    if (!m_frozen)
        return;
    const int n = std::min<int>(m_freeze, m_open.size());
    if (n <= 0) {
        m_frozen->hide();
        return;
    }
    int width = 0;
    for (int i = 0; i < m_open.size(); ++i) {
        const bool show = i < n && !isColumnHidden(i);
        m_frozen->setColumnHidden(i, !show);
        if (show) {
            m_frozen->setColumnWidth(i, columnWidth(i));
            width += columnWidth(i);
        }
    }
    setDefaultRowHeight(m_frozen->verticalHeader(), verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // With a selector 14 wide and a frame of 1 it starts at x = 15, y = 1 and covers the header
    // and the cells.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                          viewport()->height() + horizontalHeader()->height());
    // Raised once: every raise repaints the frozen columns and the cells
    // beneath them.
    if (m_frozen->isHidden()) {
        m_frozen->show();
        m_frozen->raise();
    }
}

void BBROWSER::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    updateFrozen();
}

void BBROWSER::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (m_frozen)
        m_frozen->viewport()->update();
}

void BBROWSER::paintEvent(QPaintEvent* e)
{
    // The frozen columns' own view hides what lies beneath it: the cells
    // there are left out here, not drawn twice.
    if (m_frozen && m_frozen->isVisible()) {
        const QWidget* cover = m_frozen->viewport();
        // Cells may be left out only where the cover really hides them, so its background must be
        // opaque.
        if (cover->autoFillBackground() && cover->palette().brush(cover->backgroundRole()).isOpaque()) {
            const QRect hidden(cover->mapTo(this, QPoint()) - viewport()->pos(), cover->size());
            QPaintEvent rest(e->region() - hidden);
            QTableView::paintEvent(&rest);
            return;
        }
    }
    QTableView::paintEvent(e);
}

// ---- rows and the server's record ----------------------------------------------------

void BBROWSER::rebuild()
{
    // The old value is kept and put back rather than set to false, because syncToServer() calls
    // this with the flag already set and still needs it afterwards.
    const bool was = m_syncing;
    m_syncing = true;
    if (m_model->tableBound()) {
        // The selection goes as at a reset, without a word: the caller
        // selects the server's row in the new rows.
        selectionModel()->reset();
        m_model->replaceRows();
    } else {
        m_model->resetBegin();
        m_model->rebuild();
        m_model->resetEnd();
    }
    m_syncing = was;
    // Minimum widths are applied again, and the frozen view follows the new rows.
    applyWidths();
    updateFrozen();
}

// Selects the row of the server's current record, or nothing when the server is at its end or the
// record is hidden. The owner is told when the record differs from the one last reported, or in
// any case with `forceReport`; having no row is not reported.
void BBROWSER::syncToServer(bool forceReport)
{
    // Rows dropped on the way must not move the server through the view.
    const bool was = m_syncing;
    m_syncing = true;
    std::uint32_t rec = 0;
    int row = -1;
    if (m_array) {
        rec = m_array->EoF() ? 0 : m_array->RECNO();
        row = rec ? m_model->rowOf(rec) : -1;
    } else if (m_server) {
        rec = m_server->EoF() ? 0 : m_server->RECNO();
        if (rec) {
            row = m_model->rowOf(rec);
            if (row < 0) { // a record new to the order or scope
                rebuild();
                row = m_model->rowOf(rec);
            }
            // verify() takes a hidden row out of the list, and the server itself is not moved off
            // the record.
            if (row >= 0 && !m_model->verify(row, row))
                row = -1; // the cursor stands on a record the run time hides
            else if (row >= 0)
                row = m_model->rowOf(rec);
        }
    }
    if (row >= 0) {
        // Stays in the column that was current, as far as it still exists.
        const int col = std::max(0, currentIndex().column());
        const QModelIndex idx = m_model->index(row, std::min(col, std::max(0, m_model->columnCount() - 1)));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (m_suspended == 0)
            scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Put back before report(): its handlers may move the selection, and that must reach the
    // server again.
    m_syncing = was;
    verticalHeader()->viewport()->update();
    if (row >= 0 && (forceReport || !m_hasReported || rec != m_reported)) {
        // Noted before report(), so a handler that leads back here on the same record does not set
        // off another report.
        m_reported = rec;
        m_hasReported = true;
        report();
    }
}

void BBROWSER::report()
{
    emit cellSelected();
    if (BROWSEROWNER* o = owner())
        o->CELLSELECT(this);
}

// Turns the table's notices into the least work that shows them. While updates are suspended a
// notice just leaves a mark, and RESTOREUPDATE() catches up with one rebuild.
void BBROWSER::onNotice(table::DBSERVER::Notice notice)
{
    if (m_suspended > 0) {
        m_pending = true;
        return;
    }
    switch (notice) {
    case Notice::RecordChanged:
        // A new order or scope also arrives as a mere move. The rows are then read anew, and the
        // report is forced, because the same record now stands among other rows.
        if (m_model->signatureChanged()) {
            rebuild();
            syncToServer(true);
        } else {
            syncToServer(false);
        }
        break;
    case Notice::FieldChanged:
        // The values changed but not the list of records, so no rebuild is needed here.
        m_model->invalidateCache();
        viewport()->update();
        break;
    case Notice::Appended:
    case Notice::Deleted:
    case Notice::Recalled:
    case Notice::FileChanged:
        rebuild();
        syncToServer(false);
        break;
    case Notice::Closed:
        UNUSE();
        break;
    }
}

void BBROWSER::onArrayNotice(table::DBSERVER::Notice notice)
{
    if (m_suspended > 0) {
        m_pending = true;
        return;
    }
    switch (notice) {
    case Notice::RecordChanged:
        syncToServer(false);
        break;
    case Notice::FieldChanged:
        viewport()->update();
        break;
    default:
        rebuild();
        // After FileChanged the same number may stand for a different row: setRows() goes back to
        // record 1, which may have been the one last reported. Hence the forced report.
        syncToServer(notice == Notice::FileChanged);
        break;
    }
}

void BBROWSER::SUSPENDUPDATE()
{
    if (m_suspended++ == 0)
        viewport()->setUpdatesEnabled(false);
}

// Calls nest, and the outermost one does the work; a call without a matching SUSPENDUPDATE() is
// ignored. The count is 0 before the rows are synchronised, so scrolling to the current row works
// again.
void BBROWSER::RESTOREUPDATE()
{
    if (m_suspended == 0)
        return;
    if (--m_suspended > 0)
        return;
    if (m_pending) {
        // The new rows repaint the whole grid, so moving its old pixels for
        // the scrolls on the way would be wasted.
        QList<QWidget*> held;
        for (QWidget* w : {verticalHeader()->viewport(), m_frozen ? m_frozen->viewport() : nullptr})
            if (w && w->updatesEnabled()) {
                w->setUpdatesEnabled(false);
                held.append(w);
            }
        m_pending = false;
        rebuild();
        syncToServer(false);
        for (QWidget* w : held)
            w->setUpdatesEnabled(true);
    }
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

void BBROWSER::reread(bool forceReport)
{
    if (!USED())
        return;
    // This reading covers the notices held back so far, so the end of a suspension need not repeat
    // it.
    m_pending = false;
    // rebuild() keeps the records already read as long as the serial stands still; dropping them
    // makes the rows come from the table again.
    m_model->dropKept();
    rebuild();
    syncToServer(forceReport);
}

void BBROWSER::REFRESH()
{
    reread(true);
}

void BBROWSER::refreshRows()
{
    reread(false);
}

// An exact count has to ask about every record not yet checked, which is slow on a long table;
// HASROWS() stops at the first visible one. m_syncing is set because rows removed on the way can
// shift the current index.
int BBROWSER::ROWCOUNT()
{
    if (m_server) {
        const bool was = m_syncing;
        m_syncing = true;
        m_model->verify(0, m_model->rowCount() - 1);
        m_syncing = was;
    }
    return m_model->rowCount();
}

bool BBROWSER::HASROWS()
{
    if (!m_server)
        return m_model->rowCount() > 0;
    const bool was = m_syncing;
    m_syncing = true;
    const bool any = m_model->firstVisibleFrom(0) >= 0;
    m_syncing = was;
    return any;
}

int BBROWSER::CURRENTROW() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

QVariant BBROWSER::FIELDGET(const QString& name)
{
    if (m_array)
        return m_array->FIELDGET(name);
    if (!m_server)
        return {};
    // The server's own fields come from its cursor, which may stand on a record the grid does not
    // show. Other names are looked up in the grid's current row, where related columns are found.
    if (m_server->FIELDPOS(name) > 0)
        return m_server->FIELDGET(name);
    const int row = currentIndex().row();
    return row >= 0 ? m_model->fieldValue(row, name) : QVariant();
}

// Moves the server and not the selection; the grid follows through the notice.
bool BBROWSER::GOTOP()
{
    return m_array ? m_array->GOTOP() : m_server ? m_server->GOTOP() : false;
}

bool BBROWSER::GOBOTTOM()
{
    return m_array ? m_array->GOBOTTOM() : m_server ? m_server->GOBOTTOM() : false;
}

bool BBROWSER::SKIP(int count)
{
    return m_array ? m_array->SKIP(count) : m_server ? m_server->SKIP(count) : false;
}

// Row and column count from 1, as in CURRENTROW().
QString BBROWSER::cellText(int row, int column)
{
    return m_model->data(m_model->index(row - 1, column - 1), Qt::DisplayRole).toString();
}

QColor BBROWSER::cellForeground(int row, int column)
{
    const QVariant v = m_model->data(m_model->index(row - 1, column - 1), Qt::ForegroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

// ---- events -----------------------------------------------------------------------------

void BBROWSER::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    // A move from column 1 to column 3 of the same row is no change of record, so the server is
    // left alone.
    if (m_syncing || !current.isValid() || (previous.isValid() && current.row() == previous.row()))
        return;
    // The user moved the selection: the server follows, and its notice reports it.
    const std::uint32_t rec = m_model->recnoAt(current.row());
    if (m_array)
        m_array->GOTO(rec);
    else if (m_server)
        m_server->GOTO(rec);
}

void BBROWSER::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    updateFrozen();
    // At the first show the view has its real size, so the current row is scrolled to again, and
    // the owner is told even if it was before.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (USED())
            syncToServer(true);
    }
}

void BBROWSER::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (indexAt(e->position().toPoint()).isValid()) {
        emit cellDoubleClicked();
        if (BROWSEROWNER* o = owner())
            o->CELLDOUBLECLICK(this);
    }
}

void BBROWSER::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Home and Ctrl+End go to the first and last row through the server,
    // so hidden rows at either end never become current.
    if (USED() && (e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
        if (e->key() == Qt::Key_Home)
            GOTOP();
        else
            GOBOTTOM();
        return;
    }
    QTableView::keyPressEvent(e);
}

bool BBROWSER::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == viewport() && e->type() == QEvent::Paint)
        verifyVisibleRows();
    return QTableView::eventFilter(watched, e);
}

// Takes hidden records out of the rows about to be painted. Each removal moves rows into view that
// were not checked yet, so the range is looked at again until nothing is removed, at most 50 times
// for one paint.
void BBROWSER::verifyVisibleRows()
{
    if (!m_server || m_model->rowCount() == 0)
        return;
    const bool was = m_syncing;
    m_syncing = true;
    const std::uint32_t current = m_model->recnoAt(currentIndex().row());
    bool removed = false;
    for (int guard = 0; guard < 50; ++guard) {
        int first = rowAt(0);
        if (first < 0)
            break;
        int last = rowAt(viewport()->height() - 1);
        // The rows end above the lower edge, so the last one in the list is taken.
        if (last < 0)
            last = m_model->rowCount() - 1;
        if (m_model->verify(first, last + 1))
            break;
        removed = true;
    }
    // Removing rows can leave the current index on another record; the one noted before is made
    // current again. If that record was itself removed, rowOf() gives -1 and the view's choice
    // stands.
    if (removed && current) {
        const int row = m_model->rowOf(current);
        if (row >= 0)
            selectionModel()->setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = was;
}
