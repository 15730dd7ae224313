/*
 * Keeps two page arrays, names and assignments, together with the current row of each, and changes
 * the assignment table behind the second one. Record numbers tie grid rows to table records, so a
 * grid that was filled anew can return to the same record. Adding and changing first seek the
 * draft's key to rule out a duplicate, then store, commit, refill the grid and select the record
 * again; deleting takes the row out of the array instead. Derived pages fill the arrays and name
 * the column that holds the record number.
 */
#include "masterdata/zuordnung.h"

#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/ui/dialogs.h"

ZuordnungService::ZuordnungService(QWidget* owner) : StammService(owner)
{
    // The record number must stay sixth: SELECT_BBZUORD and zuordSatz read it at index 5.
    aKopfZuord = {{QStringLiteral("BA"), QStringLiteral("C"), 3, 0},
                  {QStringLiteral("HG"), QStringLiteral("C"), 4, 0},
                  {QStringLiteral("UG"), QStringLiteral("C"), 4, 0},
                  {QStringLiteral("Hauptgruppe"), QStringLiteral("C"), 24, 0},
                  {QStringLiteral("Untergruppe"), QStringLiteral("C"), 24, 0},
                  {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
}

void ZuordnungService::SELECT_BBDATEN(std::uint32_t n)
{
    if (n == 0)
        return;
    // satzSpalte() counts from 1 and the row's values from 0, so column 4 is read at index 3.
    const int col = satzSpalte() - 1;
    for (int i = 0; i < aDaten.size(); ++i) {
        if (aDaten[i].value(col).toUInt() == n) {
            datenZeile = i;
            return;
        }
    }
}

void ZuordnungService::SELECT_BBZUORD(std::uint32_t n)
{
    if (n == 0)
        return;
    for (int i = 0; i < aZuord.size(); ++i) {
        if (aZuord[i].value(5).toUInt() == n) {
            zuordZeile = i;
            return;
        }
    }
}

std::uint32_t ZuordnungService::datenSatz() const
{
    // Without a current row the result is 0, which SELECT_BBDATEN ignores.
    return datenZeile >= 0 && datenZeile < aDaten.size() ? aDaten[datenZeile].value(satzSpalte() - 1).toUInt() : 0;
}

QString ZuordnungService::datenWert(int column) const
{
    return datenZeile >= 0 && datenZeile < aDaten.size() ? aDaten[datenZeile].value(column - 1).toString()
                                                          : QString();
}

std::uint32_t ZuordnungService::zuordSatz() const
{
    return zuordZeile >= 0 && zuordZeile < aZuord.size() ? aZuord[zuordZeile].value(5).toUInt() : 0;
}

ArrayDruck ZuordnungService::FILEREPORT() const
{
    ArrayDruck d;
    d.columns = aKopfDaten;
    d.rows = aDaten;
    d.title = titel();
    switch (entwurf.ebene) {
    case Ebene::BA: d.subtitle = QStringLiteral("je Buchungsart"); break;
    case Ebene::HG: d.subtitle = QStringLiteral("je Sachkonto HG ") + entwurf.hgText; break;
    case Ebene::UG: d.subtitle = QStringLiteral("je Sachkonto UG ") + entwurf.ugText; break;
    case Ebene::Keine: break;
    }
    return d;
}

void ZuordnungService::bindDaten(std::uint32_t remembered)
{
    // Row 0 is set first because SELECT_BBDATEN leaves the row alone when the remembered record is
    // no longer listed.
    datenZeile = aDaten.isEmpty() ? -1 : 0;
    if (remembered > 0)
        SELECT_BBDATEN(remembered);
}

void ZuordnungService::bindZuord()
{
    zuordZeile = aZuord.isEmpty() ? -1 : 0;
}

QString ZuordnungService::hg2() const
{
    return md::fit(entwurf.hg, 2);
}

void ZuordnungService::zuordnungAnlegen(table::DBSERVER& server, const table::FieldValues& values)
{
    if (!server.APPEND())
        return;
    // Kept for after the refill, when the new record's row has to be found by number.
    const std::uint32_t rec = server.RECNO();
    if (!storeFields(server, values)) {
        server.discardChanges();
        return;
    }
    if (!commitWhole(server))
        return;
    FILL_BBZUORD();
    SELECT_BBZUORD(rec);
}

ZuordnungSchluessel ZuordnungService::schluessel() const
{
    // Group and sub-account are fitted to two characters, the kind is passed on as it stands.
    return {entwurf.ba, hg2(), md::fit(entwurf.ug, 2)};
}

void ZuordnungService::zuordnungNeu(table::DBSERVER& server, const QString& order, const QString& key,
                                    const QString& bereits, const QString& frage,
                                    const QList<std::pair<QString, QVariant>>& values)
{
    server.SETORDER(order);
    if (server.SEEK(key)) {
        warn(bereits);
        return;
    }
    if (!ask(frage, QStringLiteral("Zuordnung hinzufügen")))
        return;
    zuordnungAnlegen(server, values);
}

void ZuordnungService::zuordnungAendern(table::DBSERVER& server, const QString& order, const QString& key,
                                        const QString& bereits, table::Field hg, table::Field ug)
{
    const std::uint32_t rec = zuordSatz();
    server.SETORDER(order);
    if (server.SEEK(key)) {
        // A hit on the current record itself means the draft equals what is stored; a hit on
        // another record is a real duplicate.
        warn(server.RECNO() == rec ? QStringLiteral("Es erfolgte keine Änderung der Zuordnung!") : bereits);
        return;
    }
    zuordnungUmhaengen(server, rec, hg, ug);
}

void ZuordnungService::zuordnungUmhaengen(table::DBSERVER& server, std::uint32_t rec, table::Field hg, table::Field ug)
{
    // The seek for a duplicate moves the server, so the record to change is fetched again by its
    // number.
    server.GOTO(rec);
    if (!storeFields(server, {{hg, entwurf.hg},
                              {ug, entwurf.ug}})
        || !commitWhole(server))
        return;
    FILL_BBZUORD();
    SELECT_BBZUORD(rec);
}

void ZuordnungService::zuordnungLoeschen(table::DBSERVER& server)
{
    if (!ask(QStringLiteral("Zuordnung wirklich löschen?"), QStringLiteral("Zuordnung löschen")))
        return;
    server.GOTO(zuordSatz());
    // The row leaves the grid only after the commit succeeded, so a refused deletion stays
    // visible.
    if (!commitWhole(server, server.DELETE()))
        return;
    zeileEntfernen(aZuord, zuordZeile);
}

void ZuordnungService::zeileEntfernen(QList<QVariantList>& rows, int& current)
{
    // `current` must be a valid index here. Deleting row 2 of three leaves two rows and moves
    // `current` to 1; deleting the only row gives -1, the mark for an empty grid.
    rows.removeAt(current);
    if (current >= rows.size())
        current = rows.size() - 1;
}
