/*
 * Finds deleted rows by stepping through record numbers and turns one, or a neighbouring pair,
 * into blank rows for new records, appending when none serves. The searches pass the walk a
 * visitor that keeps its find in captured variables; the recall functions then position the server
 * on that number. Walk, recall and append share the one cursor of the server, so a caller's own
 * position is lost.
 */
#include "core/recordreuse.h"

#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"

namespace {

// A recalled row starts blank, as an appended one does: nothing of the
// record deleted there shows through the fields the new record leaves out.
bool recallBlank(table::DBSERVER& server, std::uint32_t recno)
{
    if (!server.GOTO(recno) || !server.RECALL())
        return false;
    table::FieldValues blank;
    for (const table::FieldDef& f : server.fields())
        blank.append({f.name, table::blankValue(f)});
    return server.putFields(blank);
}

} // namespace

void walkWithDeleted(table::DBSERVER& server, const std::function<bool()>& visit, std::uint32_t from)
{
    // Read once, so rows appended while the walk runs are not visited.
    const std::uint32_t last = server.LASTREC();
    for (std::uint32_t r = from < 1 ? 1 : from; r <= last; ++r) {
        // GOTO reaches a record whether it is deleted or not.
        if (!server.GOTO(r))
            return;
        if (!visit())
            return;
    }
    server.GOTO(last + 1);
}

std::uint32_t firstDeletedRecord(table::DBSERVER& server)
{
    std::uint32_t found = 0;
    walkWithDeleted(server, [&] {
        if (server.DELETED()) {
            found = server.RECNO();
            return false;
        }
        return true;
    });
    return found;
}

std::uint32_t firstDeletedBy(table::DBSERVER& server, const std::function<QString()>& key,
                             const std::function<bool()>& accept)
{
    std::uint32_t best = 0;
    QString bestKey;
    walkWithDeleted(server, [&] {
        if (server.DELETED() && (!accept || accept())) {
            const QString k = key();
            // The strict comparison keeps the lower record number among equal keys; best == 0
            // marks the first candidate, as bestKey is still empty then.
            if (best == 0 || k < bestKey) {
                best = server.RECNO();
                bestKey = k;
            }
        }
        return true;
    });
    return best;
}

std::uint32_t recallOrAppend(table::DBSERVER& server)
{
    if (const std::uint32_t r = firstDeletedRecord(server)) {
        // A refused recall falls through to the append.
        if (recallBlank(server, r))
            return r;
    }
    return server.APPEND() ? server.RECNO() : 0;
}

std::uint32_t recallOrAppendBy(table::DBSERVER& server, const std::function<QString()>& key)
{
    if (const std::uint32_t r = firstDeletedBy(server, key)) {
        if (recallBlank(server, r))
            return r;
    }
    return server.APPEND() ? server.RECNO() : 0;
}

std::uint32_t recallOrAppendPair(table::DBSERVER& server)
{
    std::uint32_t previous = 0;
    std::uint32_t pair = 0;
    walkWithDeleted(server, [&] {
        if (!server.DELETED())
            return true;
        const std::uint32_t r = server.RECNO();
        // With rows 3, 5 and 6 deleted, previous is 5 when r is 6, so the pair is 5.
        if (previous != 0 && previous + 1 == r) {
            pair = previous;
            return false;
        }
        previous = r;
        return true;
    });
    if (pair != 0) {
        // The upper row goes first so that the server ends on the lower one, whose number is
        // answered.
        if (recallBlank(server, pair + 1) && recallBlank(server, pair))
            return pair;
        return 0;
    }
    if (!server.APPEND())
        return 0;
    const std::uint32_t first = server.RECNO();
    if (!server.APPEND())
        return 0;
    server.GOTO(first);
    return first;
}
