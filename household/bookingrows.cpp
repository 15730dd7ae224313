/*
 * Books or deletes the rows of two work lists, scheduled and automatic bookings, and describes
 * their printed lists. Booking goes through m_service: takeAlong hands it a callback that deletes
 * the list rows, so posting and removal share one commit. A transfer ("U") occupies two
 * neighbouring records that are handled together or not at all. The helpers that look for the
 * partner move the record pointer of the list, so callers note the record number first and go back
 * to it afterwards.
 */
#include "household/bookingrows.h"

#include "core/ledger.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"

#include <QSet>

namespace {

constexpr ledger::KeyFields terminFields{fld::Termin::BA, fld::Termin::HG, fld::Termin::Datum};
constexpr ledger::KeyFields autoFields{fld::AutoEA::BA, fld::AutoEA::HG, fld::AutoEA::Datum};

// The kind of the row the server stands on; empty without a row.
QString currentKind(table::DBSERVER& rows, const ledger::KeyFields& fields)
{
    if (rows.EoF() || rows.BOF() || rows.DELETED())
        return {};
    return rt::Trim(rows.FIELDGET(fields.ba).toString());
}

// Leaves the server on recno when that record can be reached. A number outside 1 to LASTREC or a
// deleted record gives an empty key, so transferPair can ask for a neighbour without checking the
// table's ends itself.
ledger::BookingKey keyOf(table::DBSERVER& rows, std::uint32_t recno, const ledger::KeyFields& fields)
{
    if (recno < 1 || recno > rows.LASTREC() || !rows.GOTO(recno) || rows.DELETED())
        return {};
    return ledger::bookingKey(rows, recno, fields);
}

} // namespace

namespace bookingrows {

// Pairs by physical record number, not by the active order: the outgoing half comes first and the
// incoming half directly after it. Record 7 outgoing is tested against 8, and record 8 incoming
// against 7; both give {7, 8}. Any other row, or a neighbour that does not match, gives nullopt.
// The pointer may end on the neighbour, so callers must GOTO their row again.
std::optional<Pair> transferPair(table::DBSERVER& rows, std::uint32_t recno, const ledger::KeyFields& fields)
{
    const ledger::BookingKey self = keyOf(rows, recno, fields);
    if (ledger::isTransferOutgoing(self.ba, self.hg)) {
        if (ledger::areTransferPartners(self, keyOf(rows, recno + 1, fields)))
            return Pair{recno, recno + 1};
    } else if (ledger::isTransferIncoming(self.ba, self.hg) && recno > 1) {
        if (ledger::areTransferPartners(keyOf(rows, recno - 1, fields), self))
            return Pair{recno - 1, recno};
    }
    return std::nullopt;
}

QString missingPartnerText()
{
    return QStringLiteral("Zu dieser Umbuchung wurde die Gegenbuchung nicht gefunden!\r\n"
                          "Die Umbuchung wird nicht bearbeitet.");
}

// On a live row this answers at once without moving. Otherwise it goes to the top, so a list that
// still has rows is left standing on its first one.
bool isEmpty(table::DBSERVER& rows)
{
    if (!rows.EoF() && !rows.BOF() && !rows.DELETED())
        return false;
    rows.GOTOP();
    return rows.EoF();
}

bool deleteRows(table::DBSERVER& rows, std::initializer_list<std::uint32_t> records)
{
    // DELETE stands before ok in the condition below, so a failure does not stop the remaining
    // deletions; commitWhole receives the combined result.
    bool ok = true;
    for (std::uint32_t r : records)
        if (rows.GOTO(r))
            ok = rows.DELETE() && ok;
    return commitWhole(rows, ok);
}

} // namespace bookingrows

using namespace bookingrows;

// ---- scheduled bookings ----

QString ScheduledBookings::noDataText()
{
    return QStringLiteral("Es sind keine Termin-Buchungsdaten vorhanden!");
}

QString ScheduledBookings::noMoreDataText()
{
    return QStringLiteral("Es sind keine Termin-Buchungsdaten mehr vorhanden!");
}

// Returns true only when the booking was posted. An empty text from TESTERLAUBT means permission.
// The kind is read from the row itself, and a transfer without its partner is refused before the
// service is called.
bool ScheduledBookings::PB_BUCHEN(table::DBSERVER& rows)
{
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    if (const QString refusal = TESTERLAUBT(ErlaubnisBuchung); !refusal.isEmpty()) {
        dialogs.warning(m_owner, refusal, gcAchtung);
        return false;
    }
    const QString kind = currentKind(rows, terminFields);
    if (kind.isEmpty()) {
        dialogs.info(m_owner, noDataText(), gcAchtung);
        return false;
    }
    const std::uint32_t n = rows.RECNO();
    std::optional<Pair> pair;
    if (kind == QLatin1String("U")) {
        // Only the partner of this half may leave with it.
        pair = transferPair(rows, n, terminFields);
        rows.GOTO(n);
        if (!pair) {
            dialogs.warning(m_owner, missingPartnerText(), gcAchtung);
            return false;
        }
    }
    // The scheduled row(s) go in the posting's commit.
    m_service.takeAlong(&rows, [&] {
        return pair ? deleteRows(rows, {pair->outgoing, pair->incoming}) : deleteRows(rows, {n});
    });
    const BookingOutcome outcome = m_service.BUCHENTERMIN(kind);
    // The callback refers to locals of this method (pair, n) and must be withdrawn before they go
    // out of scope, on success and refusal alike.
    m_service.takeAlong(nullptr, {});
    if (outcome.status != BookingOutcome::Status::Posted) {
        rows.GOTO(n);
        return false;
    }
    const std::uint32_t last = pair ? pair->incoming : n;
    // Steps on from the removed row to its successor in list order; for a transfer on records 4
    // and 5 the step starts at 5.
    rows.GOTO(last);
    rows.SKIP(1);
    // After the last row in date order the grid stands on the new last one.
    if (rows.EoF())
        rows.GOBOTTOM();
    if (isEmpty(rows))
        dialogs.info(m_owner, noMoreDataText(), gcAchtung);
    return true;
}

// Deletes the selected row, or both halves of a transfer, without booking it. Refusals and the
// notice that the list is now empty collect in msg and are shown once at the end, so a message can
// also accompany a result of true.
bool ScheduledBookings::PB_ANDERS(table::DBSERVER& rows)
{
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    QString msg = TESTERLAUBT(ErlaubnisBuchung);
    const QString kind = msg.isEmpty() ? currentKind(rows, terminFields) : QString();
    if (msg.isEmpty() && kind.isEmpty())
        msg = noDataText();
    bool deleted = false;
    if (msg.isEmpty()) {
        const std::uint32_t n = rows.RECNO();
        std::optional<Pair> pair;
        if (kind == QLatin1String("U")) {
            pair = transferPair(rows, n, terminFields);
            rows.GOTO(n);
            if (!pair)
                msg = missingPartnerText();
        }
        if (msg.isEmpty()
            && dialogs.question(m_owner, QStringLiteral("Soll die ausgewählte Buchung wirklich gelöscht werden?"),
                                QStringLiteral("Löschen"))) {
            // The record numbers were found in rows but are used on goTerminEADB when it is open,
            // so both must stand on the same table.
            table::DBSERVER& termin = goTerminEADB ? static_cast<table::DBSERVER&>(*goTerminEADB) : rows;
            deleted = pair ? deleteRows(termin, {pair->outgoing, pair->incoming}) : deleteRows(termin, {n});
            rows.GOTOP();
            if (deleted && rows.EoF())
                msg = noMoreDataText();
        }
    }
    if (!msg.isEmpty())
        dialogs.warning(m_owner, msg, gcAchtung);
    return deleted;
}

// ---- automatic bookings ----

QString AutoBookings::noDataText()
{
    return QStringLiteral("Es sind keine Auto-Buchungsdaten vorhanden!");
}

QString AutoBookings::noMoreDataText()
{
    return QStringLiteral("Es sind keine Auto-Buchungsdaten mehr vorhanden!");
}

// The kind comes from the service's draft, not from the row, so the form must already hold the row
// that rows stands on. Returns the number of records removed: 0 when nothing was booked, 1 for a
// single row, 2 for a transfer. kind may be null and is set only on success.
int AutoBookings::bookCurrent(table::DBSERVER& rows, QString* kind)
{
    const QString cBA = m_service.draft.kind;
    const std::uint32_t n = rows.RECNO();
    std::optional<Pair> pair;
    if (cBA == QLatin1String("U")) {
        pair = transferPair(rows, n, autoFields);
        rows.GOTO(n);
        if (!pair) {
            ui::Dialogs::instance().warning(m_owner, missingPartnerText(), gcAchtung);
            return 0;
        }
    }
    // The row(s) go in the posting's commit.
    m_service.takeAlong(&rows, [&] {
        return pair ? deleteRows(rows, {pair->outgoing, pair->incoming}) : deleteRows(rows, {n});
    });
    const BookingOutcome outcome = cBA == QLatin1String("U") ? m_service.BUCHENUMBUCH() : m_service.BUCHEN(cBA);
    m_service.takeAlong(nullptr, {});
    // A refused or declined booking leaves its row(s) listed.
    if (!outcome.written()) {
        rows.GOTO(n);
        return 0;
    }
    if (kind)
        *kind = cBA;
    return pair ? 2 : 1;
}

// Returns the kind booked, or an empty string when nothing was; the list moves to its top only
// after a success.
QString AutoBookings::PB_BUCHEN(table::DBSERVER& rows)
{
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    QString msg = TESTERLAUBT(ErlaubnisBuchung);
    if (msg.isEmpty() && currentKind(rows, autoFields).isEmpty())
        msg = noDataText();
    QString kind;
    if (msg.isEmpty()) {
        bookCurrent(rows, &kind);
        // A refused row stays selected, to be put right in the form.
        if (!kind.isEmpty()) {
            rows.GOTOP();
            if (currentKind(rows, autoFields).isEmpty())
                msg = noMoreDataText();
        }
    }
    if (!msg.isEmpty())
        dialogs.info(m_owner, msg, gcAchtung);
    return kind;
}

AutoBookings::Run AutoBookings::PB_ANDERS(table::DBSERVER& rows)
{
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    Run run;
    QString msg = TESTERLAUBT(ErlaubnisBuchung);
    if (msg.isEmpty() && currentKind(rows, autoFields).isEmpty())
        msg = noDataText();
    if (!msg.isEmpty()) {
        dialogs.warning(m_owner, msg, gcAchtung);
        return run;
    }
    if (!dialogs.question(m_owner, QStringLiteral("Alle Daten buchen ?"), QStringLiteral("Auto Buchung")))
        return run;
    run.started = true;

    // Every row is tried once, in list order, whatever becomes of the others.
    QList<std::uint32_t> order;
    // The numbers are collected before any booking, because booking deletes rows and moves the
    // pointer this loop depends on.
    for (rows.GOTOP(); !rows.EoF(); rows.SKIP())
        order << rows.RECNO();
    run.total = order.size();

    DLGPROGRESS progress(m_owner);
    progress.CAPTION(QStringLiteral("Autobuchung ..."));
    progress.CANCEL(true);
    progress.COUNT(run.total);
    progress.SHOW(3);
    progress.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    // Both halves of a transfer are entered here, so a refused one is not tried again from its
    // second half.
    QSet<std::uint32_t> tried;
    for (std::uint32_t n : order) {
        if (tried.contains(n) || !rows.GOTO(n) || rows.DELETED())
            continue;
        // The form is loaded here, not by a grid event that may come late.
        if (loadRow)
            loadRow();
        // bookCurrent works on the current record, and loadRow is outside code that may have moved
        // it.
        rows.GOTO(n);
        tried.insert(n);
        int rowsOfBooking = 1;
        if (m_service.draft.kind == QLatin1String("U")) {
            if (const auto pair = transferPair(rows, n, autoFields)) {
                tried.insert(pair->outgoing);
                tried.insert(pair->incoming);
                rowsOfBooking = 2;
            }
            rows.GOTO(n);
        }
        const int removed = bookCurrent(rows, nullptr);
        run.booked += removed;
        if (removed == 1)
            run.expenseOrIncome = true;
        // Counts rows handled, booked or not, so the bar can reach run.total: a single row, a
        // transfer and another single row give 1, 3, 4.
        run.count += rowsOfBooking;
        // Stopping here keeps the bookings already made; the remaining rows stay listed.
        if (!progress.UPDATEBAR(run.count))
            break;
    }
    progress.ENDDIALOG();
    rows.GOTOP();
    return run;
}

// ---- printed lists ----

QList<RelatedTable> bookingListRelations(int ktoField)
{
    if (goHGDB)
        goHGDB->SETORDER(QStringLiteral("SaHG"));
    if (goUGDB)
        goUGDB->SETORDER(QStringLiteral("SaUG"));
    if (goFinUGDB)
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    // The position in this list matters: the last number of a report column picks the relation, 1
    // for the first, while 0 means the booking row itself. A table that is not open still takes
    // its place as a null pointer, so the numbers of the others do not shift.
    return {{goHGDB.get(), {2, 4}}, {goUGDB.get(), {2, 4, 5}}, {goFinUGDB.get(), {ktoField}}};
}

BookingListReport ScheduledBookings::report()
{
    BookingListReport r;
    r.title = QStringLiteral("Terminbuchungen");
    // The journal's relations; Termin's fields 1 to 12 are those of the journal.
    r.relations = bookingListRelations(12);
    r.columns = {
        {2, QStringLiteral("BA"), 2, 0},
        {1, QStringLiteral("Datum"), 7, 0},
        {3, QStringLiteral("Beleg"), 7, 0},
        {4, QStringLiteral("Sachkonto HG"), 16, 1},
        {4, QStringLiteral("Sachkonto UG"), 16, 2},
        {6, QStringLiteral("Bemerkung"), 18, 0},
        {9, QStringLiteral("Betrag"), 9, 0},
        {11, QStringLiteral("WE"), 3, 0},
        {3, QStringLiteral("Finanzkonto"), 16, 3},
        {7, QStringLiteral("Menge"), 6, 0},
        {8, QStringLiteral("ME"), 4, 0},
    };
    return r;
}

BookingListReport AutoBookings::report()
{
    BookingListReport r;
    r.title = QStringLiteral("Autobuchungen");
    // AutoEA: 1 Datum, 2 BA, 3 Beleg, 4 HG, 5 UG, ..., 8 Betrag, 9 WE, 10 KTO, 12 EAK, 14 Bemerkung.
    r.relations = bookingListRelations(10);
    if (goEmpfangDB)
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
    // Must be appended fourth, since the last column below refers to it as 4.
    r.relations.append({goEmpfangDB.get(), {2, 12}});
    r.columns = {
        {2, QStringLiteral("BA"), 2, 0},
        {1, QStringLiteral("Datum"), 7, 0},
        {4, QStringLiteral("Sachkonto HG"), 16, 1},
        {4, QStringLiteral("Sachkonto UG"), 16, 2},
        {14, QStringLiteral("Bemerkung"), 18, 0},
        {8, QStringLiteral("Betrag"), 9, 0},
        {9, QStringLiteral("WE"), 3, 0},
        {3, QStringLiteral("Finanzkonto"), 16, 3},
        {3, QStringLiteral("Empfänger/Absender"), 16, 4},
    };
    return r;
}
