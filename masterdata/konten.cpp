/*
 * Maintains two charts of accounts, one for categories and one for taxes, each made of groups with
 * sub-accounts. KontenService holds the shared steps for adding, renaming and deleting; plan() of
 * the derived service tells it which tables, tags, limits, texts and booking tests apply. A button
 * reads the draft `entwurf` and the selection `auswahl`, checks, asks and then writes. The table
 * servers are global, and checks move their current row and order, so a write goes back to the
 * selected record first. Changes that touch a group together with its accounts share one commit.
 */
#include "masterdata/konten.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

using md::CRLF;
using data::field;
using md::fit;
using data::trimmed;

namespace {

// The leading zero keeps the text order of the keys equal to the order of the numbers, on which
// ersteFreie relies: 7 becomes "07" and sorts before "10".
QString zweistellig(int n)
{
    return rt::PadL(QString::number(n), 2, QLatin1Char('0'));
}

// Whether a row of `server` (in its current order, positioned by a seek of
// `key`) with field `fieldName` equal to `name` exists while the key holds.
bool nameVergeben(table::DBSERVER& server, const QString& key, const QStringList& keyFields, const QString& name)
{
    for (server.SEEK(key); !server.EoF(); server.SKIP()) {
        QString k;
        for (const QString& f : keyFields)
            k += server.FIELDGET(f).toString();
        // The rows of one key lie together in the current order, so the first row that does not
        // begin with it ends the search.
        if (!k.startsWith(key))
            break;
        // The field is read by the name it has in the category groups; sub-accounts and tax tables
        // are searched the same way and must call it alike.
        if (server.FIELDGET(fld::HGDB::Benennung).toString() == name)
            return true;
    }
    return false;
}

// First free number in the range of `key`: the walk counts while the numbers
// run 1, 2, 3, ... in key order.
int ersteFreie(table::DBSERVER& server, const QString& key, const QStringList& keyFields, table::Field numberField)
{
    int n = 1;
    for (server.SEEK(key); !server.EoF(); server.SKIP()) {
        QString k;
        for (const QString& f : keyFields)
            k += server.FIELDGET(f).toString();
        // A gap ends the count as well as the end of the range. With 01, 02, 04 the third row
        // reads 4 while n is 3, so 3 is free. An empty range gives 1, a full one of 99 gives 100,
        // which callers compare with their limit.
        if (!k.startsWith(key) || int(rt::Val(server.FIELDGET(numberField).toString())) != n)
            break;
        ++n;
    }
    return n;
}

// Whether a vehicle, an inventory object or a booking to come uses the
// category group or sub-account `key` (kind, group `hg`, sub-account `ug`;
// no `ug` for a group). The next new one would get its number and them.
bool sachkontoBelegt(const QString& key, const QString& hg, const QString& ug)
{
    // Vehicles and inventory objects carry no booking kind: their numbers
    // count for both.
    KFZDB kfz;
    AFAOBJ objekte;
    // Searches one table for a row with the group and, in one of the given fields, the
    // sub-account. A vehicle has two such fields, for fuel and for purchase, and either one is
    // enough.
    const auto auf = [&](table::DBSERVER& s, table::Field hgFeld, std::initializer_list<table::Field> ugFelder) {
        return md::anyRow(s, [&] {
            if (field(s, hgFeld) != hg)
                return false;
            // For a whole group `ug` is empty and any text begins with it, so the group number
            // alone decides.
            for (const table::Field f : ugFelder)
                if (field(s, f).startsWith(ug))
                    return true;
            return false;
        });
    };
    // Planned bookings do carry a kind and are compared with the whole key: "A05" is met by a
    // planned "A0503", but not by one for "E05".
    return auf(kfz, fld::KFZDB::HG, {fld::KFZDB::UG, fld::KFZDB::UG2})
           || auf(objekte, fld::AFAObj::HG, {fld::AFAObj::UG})
           || md::geplant([&](const md::KontoBezug& z) { return (z.ba + z.hg + z.ug).startsWith(key); });
}

// The fields whose joined values are compared with a key: kind and group to search the
// sub-accounts of one group, the kind alone to search the groups.
const QStringList kBAHG = {fld::HGDB::BA, fld::HGDB::HG};
const QStringList kBA = {fld::HGDB::BA};

} // namespace

// Both plans keep groups and sub-accounts in tables of one layout; they differ
// in the tables, their tags and the word for an account.
struct KontenPlan {
    // The two servers are references to the global ones, so whoever uses a plan moves their rows
    // for all others too. Both plan() methods fill this struct by position: a new member needs a
    // value at the same place in both lists.
    table::DBSERVER& hg;
    table::DBSERVER& ug;
    QString hgTag;
    QString ugTag;
    // One tag name for both tables: planDrucken sets it on the groups and on the sub-accounts.
    QString nameTag;
    QString konto;  // in messages: "Das einzige Sachkonto"
    QString konten; // in titles: "Sachkonten Untergruppe löschen"
    // Names go through fit() with this width before they are compared or stored, so that both
    // sides have the same form.
    int breite;     // of the names
    int maxHG;      // groups of a kind: 99, or 9 numbered by one digit
    int hgStellen;
    bool ugWiederverwenden; // a new group's first sub-account revives a deleted row
    QString kaNeu;          // the kind of a new group
    QString vergeben;       // follows the name of a new group that is taken
    QString ugFrage;        // asked before a sub-account is deleted
    // Whether a booking (or a vehicle) uses the group, or the sub-account of `key`.
    std::function<bool(const QString& ba, const QString& hg)> gruppeGebucht;
    // The key is kind, group and sub-account in one string, such as "A0503" for a category.
    std::function<bool(const QString& key)> kontoGebucht;
    // Drops group `rec` of `key` and its sub-accounts; false when refused.
    std::function<bool(const QString& key, std::uint32_t rec)> loescheGruppe;
};

// Anything but "E" and "H" counts as the second kind, so "F" and "M" do, and so does an empty
// kind.
bool zweiteKontenart(const QString& ka)
{
    return ka != QLatin1String("E") && ka != QLatin1String("H");
}

namespace {

// The printed plan of kind `ba`: title, and a row from `zeile(erste)` for each
// sub-account under its group, both tables in the order the grids show.
template <class Zeile>
void planDrucken(const KontenPlan& p, KontenplanDruck& d, const QString& ba, const QString& symSortHG,
                 const QString& symSortUG, Zeile zeile)
{
    d.title = p.konten + QLatin1Char(' ') +
              (ba == QStringLiteral("A") ? QStringLiteral("Ausgaben") : QStringLiteral("Einnahmen"));
    // A sort field other than the name, whatever its text, falls back to the order by number.
    const bool nameHG = symSortHG.compare(fld::HGDB::Benennung, Qt::CaseInsensitive) == 0;
    const bool nameUG = symSortUG.compare(fld::UGDB::Benennung, Qt::CaseInsensitive) == 0;
    p.hg.SETORDER(nameHG ? p.nameTag : p.hgTag);
    // A descending order may still be set on the server from elsewhere; the walk starts at the
    // first match and needs ascending order.
    p.hg.ORDERDESCEND(false);
    p.ug.SETORDER(nameUG ? p.nameTag : p.ugTag);
    p.ug.ORDERDESCEND(false);
    for (p.hg.SEEK(ba); !p.hg.EoF() && field(p.hg, fld::HGDB::BA) == ba; p.hg.SKIP()) {
        const QString hg = field(p.hg, fld::HGDB::HG);
        bool erste = true;
        // The inner walk starts at the group's first sub-account and ends at the first foreign
        // row, so the name tag too must keep kind and group together in front of the name. A group
        // without sub-accounts prints no row.
        for (p.ug.SEEK(ba + hg); !p.ug.EoF() && field(p.ug, fld::UGDB::BA) == ba && field(p.ug, fld::UGDB::HG) == hg;
             p.ug.SKIP()) {
            // `zeile` reads the current rows of both servers and must not move them, or the walks
            // would go on from a wrong place.
            d.rows.append(zeile(erste));
            erste = false;
        }
    }
}

} // namespace

// The common start of the buttons that act on a group: nothing when the right is refused or no row
// is selected, otherwise the stored values, not those of the draft. Callers keep them for
// comparison, since later checks move the server to other rows.
std::optional<KontenZeile> KontenService::gewaehlteHG()
{
    if (refused() || auswahl.hg == 0)
        return {};
    const KontenPlan p = plan();
    p.hg.GOTO(auswahl.hg);
    return KontenZeile{field(p.hg, fld::HGDB::BA), field(p.hg, fld::HGDB::HG), QString(),
                       field(p.hg, fld::HGDB::Benennung), field(p.hg, fld::HGDB::KA)};
}

// Like gewaehlteHG, for a sub-account. The server stays on the selected row, which the tax plan
// uses to read the rate right afterwards. The kind stays empty because the group holds it.
std::optional<KontenZeile> KontenService::gewaehlteUG()
{
    if (refused() || auswahl.ug == 0)
        return {};
    const KontenPlan p = plan();
    p.ug.GOTO(auswahl.ug);
    return KontenZeile{field(p.ug, fld::UGDB::BA), field(p.ug, fld::UGDB::HG), field(p.ug, fld::UGDB::UG),
                       field(p.ug, fld::UGDB::Benennung), QString()};
}

// Warns and answers false when another row within `key` has the name. An unchanged name passes
// without a search, or the record would be in conflict with itself. `tag` must sort by
// `keyFields`, and after a search the server is no longer on the caller's row.
bool KontenService::benennungFrei(table::DBSERVER& server, const QString& tag, const QString& key,
                                  const QStringList& keyFields, const QString& name, const QString& alt)
{
    server.SETORDER(tag);
    if (name != alt && nameVergeben(server, key, keyFields, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return false;
    }
    return true;
}

QString KontenService::schonGebucht(const QString& was, const QString& name, const QString& frage)
{
    return was + name + CRLF + gcBereitsVerwendet + CRLF + CRLF + frage;
}

// Creates a group for PB_NEUHG and PB_KOPIEHG: name check, free number, question, then the record.
// It answers the record number together with the group number, which the callers need to write the
// sub-accounts. Nothing means refused, declined or not written.
std::optional<std::pair<std::uint32_t, QString>> KontenService::neueHG(const KontenPlan& p, const QString& name,
                                                                       const QString& ka, const QString& vergeben,
                                                                       const QString& unmoeglich, const QString& frage,
                                                                       const QString& titel,
                                                                       const std::function<void()>& bestaetigt)
{
    const QString ba = entwurf.ba;
    p.hg.SETORDER(p.hgTag);
    if (nameVergeben(p.hg, ba, kBA, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + vergeben);
        return {};
    }
    p.hg.SETORDER(p.hgTag);
    const int n = ersteFreie(p.hg, ba, kBA, fld::HGDB::HG);
    // The plan sets the limit: n = 100 ends the category groups and n = 10 the tax groups, whose
    // number has one digit.
    if (n > p.maxHG) {
        warn(unmoeglich + CRLF + QStringLiteral("Es können nur ") + QString::number(p.maxHG) +
             QStringLiteral(" Hauptgruppen erstellt werden"));
        return {};
    }
    if (!ask(frage, titel))
        return {};
    // Runs after the yes and before the first write. The callers open their joint commit here, so
    // the group's own commit below already belongs to it, and no commit is held while the question
    // is open.
    if (bestaetigt)
        bestaetigt();
    // A free 7 becomes "07" with two places and "7" with one.
    const QString hg = rt::PadL(QString::number(n), p.hgStellen, QLatin1Char('0'));
    p.hg.SETORDER(p.hgTag);
    const std::uint32_t rec = md::takeRecord(p.hg, {fld::HGDB::BA, fld::HGDB::HG});
    if (rec == 0)
        return {};
    if (!storeFields(p.hg, {{fld::HGDB::BA, ba},
                            {fld::HGDB::HG, hg},
                            {fld::HGDB::KA, ka},
                            {fld::HGDB::Benennung, name}})) {
        // The record was already taken, so a refusal must also drop the fields that did go in.
        p.hg.discardChanges();
        return {};
    }
    if (!commitWhole(p.hg))
        return {};
    return std::make_pair(rec, hg);
}

// A group is never left alone on purpose: its first sub-account is written under the number neueHG
// answers, and `zusammen` commits both. Any return before the last commit gives up the group as
// well.
std::optional<std::uint32_t> KontenService::PB_NEUHG()
{
    if (refused())
        return {};
    const KontenPlan p = plan();
    const QString ba = entwurf.ba;
    const QString name = fit(entwurf.benennungHG, p.breite);
    // The group and its first account in one commit, held once the user
    // confirmed.
    std::optional<table::CommitTogether> zusammen;
    const auto neu = neueHG(p, name, p.kaNeu, p.vergeben, QStringLiteral("Hinzufügen nicht möglich"),
                            QStringLiteral("Neue Hauptgruppe : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
                            p.konten + QStringLiteral(" Hauptgruppe hinzufügen"),
                            [&] { zusammen.emplace(std::vector<table::DBSERVER*>{&p.hg, &p.ug}); });
    if (!neu)
        return {};
    // Every group starts with the sub-account "Sonstiges"; the tax plan
    // revives a deleted row for it where there is one.
    bool zeile = true;
    if (p.ugWiederverwenden) {
        p.ug.SETORDER(p.ugTag);
        zeile = md::takeRecord(p.ug, {fld::UGDB::BA, fld::UGDB::HG, fld::UGDB::UG}) != 0;
    } else {
        p.ug.APPEND();
    }
    // The number "01" is where ersteFreie starts counting, so the next sub-account of this group
    // gets 02.
    if (zeile && !(storeFields(p.ug, {{fld::UGDB::BA, ba},
                                      {fld::UGDB::HG, neu->second},
                                      {fld::UGDB::UG, QStringLiteral("01")},
                                      {fld::UGDB::Benennung, QStringLiteral("Sonstiges")}})
                       ? commitWhole(p.ug)
                       : dropUncommitted(p.ug)))
        return {};
    if (!commitWhole(*zusammen))
        return {};
    return neu->first;
}

// Writes kind and name into the selected group. The callers have already checked right, selection
// and name; those checks moved the server, hence the GOTO before writing.
std::optional<std::uint32_t> KontenService::schreibeHG(const QString& ka, const QString& name)
{
    const KontenPlan p = plan();
    p.hg.GOTO(auswahl.hg);
    if (!storeFields(p.hg, {{fld::HGDB::KA, ka},
                            {fld::HGDB::Benennung, name}})
        || !commitWhole(p.hg))
        return {};
    return auswahl.hg;
}

// A group in use is refused before the question is asked, since its number would be given to the
// next new group and old entries would then point to that one.
bool KontenService::PB_DELETEHG()
{
    const auto z = gewaehlteHG();
    if (!z)
        return false;
    const KontenPlan p = plan();
    if (p.gruppeGebucht(z->ba, z->hg)) {
        warn(QStringLiteral("Die Hauptgruppe ") + z->name + CRLF + gcBereitsVerwendet + CRLF +
             QStringLiteral("und darf deshalb nicht gelöscht werden!"));
        return false;
    }
    if (!ask(QStringLiteral("Die Hauptgruppe ") + z->name + CRLF + QStringLiteral("mit Untergruppen wirklich löschen?"),
             p.konten + QStringLiteral(" Hauptgruppe löschen")))
        return false;
    // The accounts go in the commit of their group: after a refusal or a
    // power cut the group is listed with them, or gone with them.
    table::CommitTogether zusammen({&p.ug, &p.hg});
    // The key, such as "A05", finds the sub-accounts. If the plan's delete step fails, the joint
    // commit is not reached.
    return p.loescheGruppe(z->ba + z->hg, auswahl.hg) && commitWhole(zusammen);
}

std::optional<std::uint32_t> KontenService::PB_NEUUG()
{
    return neueUG([] { return true; }, [] { return true; });
}

// The shared way to add a sub-account, with two places for a derived service. `pruefen` runs
// before the question and can still refuse without a trace; `ergaenzen` stores further fields once
// the record is taken, and its refusal drops the record's changes.
std::optional<std::uint32_t> KontenService::neueUG(const std::function<bool()>& pruefen,
                                                   const std::function<bool()>& ergaenzen)
{
    if (refused() || auswahl.hg == 0)
        return {};
    const KontenPlan p = plan();
    const QString ba = entwurf.ba;
    p.hg.GOTO(auswahl.hg);
    // The group number comes from the selected row, the kind from the draft; together they form
    // the range in which the name must be unique and the number free.
    const QString hg = field(p.hg, fld::HGDB::HG);
    const QString name = fit(entwurf.benennungUG, p.breite);
    p.ug.SETORDER(p.ugTag);
    if (nameVergeben(p.ug, ba + hg, kBAHG, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return {};
    }
    const int n = ersteFreie(p.ug, ba + hg, kBAHG, fld::UGDB::UG);
    // Sub-account numbers have two digits in both plans, so the limit is 99 whatever the plan
    // allows for groups.
    if (n > 99) {
        warn(QStringLiteral("Hinzufügen nicht möglich") + CRLF +
             QStringLiteral("Es können nur 99 Untergruppen erstellt werden"));
        return {};
    }
    if (!pruefen())
        return {};
    if (!ask(QStringLiteral("Neue Untergruppe : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             p.konten + QStringLiteral(" Untergruppe hinzufügen")))
        return {};
    p.ug.SETORDER(p.ugTag);
    const std::uint32_t rec = md::takeRecord(p.ug, {fld::UGDB::BA, fld::UGDB::HG, fld::UGDB::UG});
    if (rec == 0)
        return {};
    // `ergaenzen` works on the current row of the same server, so it has to follow the basic
    // fields and come before the commit.
    if (!storeFields(p.ug, {{fld::UGDB::BA, ba},
                            {fld::UGDB::HG, hg},
                            {fld::UGDB::UG, zweistellig(n)},
                            {fld::UGDB::Benennung, name}})
        || !ergaenzen()) {
        p.ug.discardChanges();
        return {};
    }
    if (!commitWhole(p.ug))
        return {};
    return rec;
}

// Refuses the last sub-account of a group and one that is in use, then asks and deletes.
bool KontenService::PB_DELETEUG()
{
    const auto z = gewaehlteUG();
    if (!z)
        return false;
    const KontenPlan p = plan();
    p.ug.SETORDER(p.ugTag);
    // The seek finds the group's first sub-account and the skip looks at the next row. If that is
    // the end or belongs to another group, the selected one is the only one: with just "A0501" the
    // next row may be "A0601", and the deletion is refused.
    p.ug.SEEK(z->ba + z->hg);
    p.ug.SKIP();
    if (p.ug.EoF() || field(p.ug, fld::UGDB::BA) + field(p.ug, fld::UGDB::HG) != z->ba + z->hg) {
        warn(QStringLiteral("Die Untergruppe ") + z->name + CRLF + QStringLiteral("ist das einzige ") + p.konto +
             QStringLiteral(" einer Hauptgruppe,") + CRLF + QStringLiteral("und darf deshalb nicht gelöscht werden !"));
        return false;
    }
    if (p.kontoGebucht(z->ba + z->hg + z->ug)) {
        warn(QStringLiteral("Die Untergruppe ") + z->name + CRLF + gcBereitsVerwendet + CRLF +
             QStringLiteral("und darf deshalb nicht gelöscht werden !"));
        return false;
    }
    if (!ask(QStringLiteral("Die Untergruppe ") + z->name + CRLF + p.ugFrage,
             p.konten + QStringLiteral(" Untergruppe löschen")))
        return false;
    // The count above moved the server, so without this step another sub-account would be deleted.
    p.ug.GOTO(auswahl.ug);
    return commitWhole(p.ug, p.ug.DELETE());
}

// ---- category accounts ------------------------------------------------------

int SachkontoService::ersteFreieHG(const QString& ba)
{
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    return ersteFreie(*goHGDB, ba, kBA, fld::HGDB::HG);
}

// The category plan: group numbers of two digits, up to 99 groups of a kind, names of 20
// characters. Bookings, planned bookings, vehicles and inventory objects all count as use.
KontenPlan SachkontoService::plan() const
{
    const auto gruppeGebucht = [](const QString& ba, const QString& hg) {
        goEADB->SETORDER(QStringLiteral("EABAHG"));
        return goEADB->SEEK(ba + hg) || sachkontoBelegt(ba + hg, hg, {});
    };
    const auto kontoGebucht = [](const QString& key) {
        goEADB->SETORDER(QStringLiteral("EABAHGUG"));
        // The key is taken apart for the tables without a kind: "A0503" gives group "05" and
        // sub-account "03".
        return goEADB->SEEK(key) || sachkontoBelegt(key, key.mid(1, 2), key.mid(3, 2));
    };
    // The sub-accounts go first; if one cannot be deleted, the group is not touched.
    const auto loescheGruppe = [](const QString& key, std::uint32_t rec) {
        if (!md::deleteFound(*goUGDB, QStringLiteral("SaUG"), key))
            return false;
        goHGDB->GOTO(rec);
        return commitWhole(*goHGDB, goHGDB->DELETE());
    };
    return {*goHGDB,
            *goUGDB,
            QStringLiteral("SaHG"),
            QStringLiteral("SaUG"),
            QStringLiteral("SaBenennung"),
            QStringLiteral("Sachkonto"),
            QStringLiteral("Sachkonten"),
            20,
            99,
            2,
            false,
            QStringLiteral("H"),
            QStringLiteral("wurde bereits für eine Sachkonten Hauptgruppe verwendet!"),
            QStringLiteral("wirklich löschen?"),
            gruppeGebucht,
            kontoGebucht,
            loescheGruppe};
}

// Changes name and kind of a group. Use in bookings does not prevent it, since bookings refer to
// the number; the question just says so.
std::optional<std::uint32_t> SachkontoService::PB_ANDERSHG()
{
    const auto z = gewaehlteHG();
    if (!z)
        return {};
    const QString name = fit(entwurf.benennungHG, 20);
    if (!benennungFrei(*goHGDB, QStringLiteral("SaHG"), z->ba, kBA, name, z->name))
        return {};
    const QString ka = entwurf.art2 ? QStringLiteral("F") : QStringLiteral("H");
    // With nothing changed there is neither a question nor a write, and the grid gets no record to
    // move to.
    if (name == z->name && ka == z->ka)
        return {};
    const QString frage = QStringLiteral("Benennung bzw. Kontenart der Hauptgruppe wirklich ändern ?");
    goEADB->SETORDER(QStringLiteral("EABAHG"));
    const QString text =
        goEADB->SEEK(z->ba + z->hg) ? schonGebucht(QStringLiteral("Die Hauptgruppe "), z->name, frage) : frage;
    if (!ask(text, QStringLiteral("Sachkonten Hauptgruppe ändern")))
        return {};
    return schreibeHG(ka, name);
}

std::optional<std::uint32_t> SachkontoService::PB_ANDERSUG()
{
    const auto z = gewaehlteUG();
    if (!z)
        return {};
    const QString name = fit(entwurf.benennungUG, 20);
    // The name check and the question are skipped when the name is the same; the record is still
    // written and its number answered.
    if (name != z->name) {
        if (!benennungFrei(*goUGDB, QStringLiteral("SaUG"), z->ba + z->hg, kBAHG, name, z->name))
            return {};
        const QString frage = QStringLiteral("Benennung der Untergruppe wirklich ändern ?");
        goEADB->SETORDER(QStringLiteral("EABAHGUG"));
        const QString text = goEADB->SEEK(z->ba + z->hg + z->ug)
                                 ? schonGebucht(QStringLiteral("Das Sachkonto "), z->name, frage)
                                 : frage;
        if (!ask(text, QStringLiteral("Sachkonten Untergruppe ändern")))
            return {};
    }
    // Needed because the search for the name may have moved goUGDB to another row.
    goUGDB->GOTO(auswahl.ug);
    if (!storeFields(*goUGDB, {{fld::UGDB::Benennung, name}}) || !commitWhole(*goUGDB))
        return {};
    return auswahl.ug;
}

// Creates a new group named after the draft, with the sub-accounts of the selected one under the
// same numbers.
std::optional<std::uint32_t> SachkontoService::PB_KOPIEHG()
{
    if (refused())
        return {};
    if (auswahl.hg == 0) {
        warn(QStringLiteral("Es wurde keine Sachkonten Hauptgruppe ausgewählt!"));
        return {};
    }
    const QString ba = entwurf.ba;
    const QString name = fit(entwurf.benennungHG, 20);
    // Number and name of the source are read now, because neueHG walks goHGDB and then stands on
    // the new record.
    goHGDB->GOTO(auswahl.hg);
    const QString quelleHG = field(*goHGDB, fld::HGDB::HG);
    const QString quelleName = field(*goHGDB, fld::HGDB::Benennung);
    // The group and its copied accounts in one commit, held once the user
    // confirmed: after a refusal or a power cut neither is there, or both are.
    std::optional<table::CommitTogether> zusammen;
    const auto neu = neueHG(
        plan(), name, QStringLiteral("H"), QStringLiteral("wude bereits für eine Sachkonten Hauptgruppe verwendet!"),
        QStringLiteral("Kopie nicht möglich"),
        QStringLiteral("Es wird eine neue Hauptgruppe") + CRLF + QStringLiteral("mit der Benennung: ") + name + CRLF +
            QStringLiteral("als Kopie der ausgewählten") + CRLF + QStringLiteral("Hauptgruppe: ") + quelleName + CRLF +
            QStringLiteral("erstellt.") + CRLF + CRLF + QStringLiteral("Möchten Sie diese Funktion jetzt ausführen?"),
        QStringLiteral("Neue Sachkonten Hauptgruppe"),
        [&zusammen] { zusammen.emplace(std::vector<table::DBSERVER*>{goHGDB.get(), goUGDB.get()}); });
    // The order matters: the copy needs the new group's number, and the joint commit comes last so
    // that a failed copy gives up the group too.
    if (!neu || !kopiereUntergruppen(ba, quelleHG, neu->second) || !commitWhole(*zusammen))
        return {};
    return neu->first;
}

// Copies the sub-accounts of group `quelle` to group `ziel`, keeping number and name. `ziel` must
// be another group, or the walk could meet its own copies. A source without sub-accounts copies
// nothing.
bool SachkontoService::kopiereUntergruppen(const QString& ba, const QString& quelle, const QString& ziel)
{
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    goUGDB->SEEK(ba + quelle);
    while (!goUGDB->EoF() && field(*goUGDB, fld::UGDB::BA) == ba && field(*goUGDB, fld::UGDB::HG) == quelle) {
        // The row and its values are kept before APPEND, which makes the new row the current one.
        const std::uint32_t vorlage = goUGDB->RECNO();
        const QString ug = field(*goUGDB, fld::UGDB::UG);
        const QString benennung = field(*goUGDB, fld::UGDB::Benennung);
        goUGDB->APPEND();
        if (!storeFields(*goUGDB, {{fld::UGDB::BA, ba},
                                   {fld::UGDB::HG, ziel},
                                   {fld::UGDB::UG, ug},
                                   {fld::UGDB::Benennung, benennung}}))
            return dropUncommitted(*goUGDB);
        // The copy sorts under its own group: go on from the template row.
        goUGDB->GOTO(vorlage);
        goUGDB->SKIP();
    }
    // The copies in one commit: a refusal keeps none of them.
    return commitWhole(*goUGDB);
}

// Builds the printed category plan for one kind. It works on the global servers and leaves their
// order and row changed.
KontenplanDruck SachkontoService::FILEREPORT(const QString& ba, const QString& symSortHG, const QString& symSortUG)
{
    KontenplanDruck d;
    d.columns = {{QStringLiteral("Hauptgruppe"), 14},
                 {QStringLiteral("Kontenart"), 7},
                 {QStringLiteral("Untergruppe"), 14},
                 {QStringLiteral("Konto"), 5}};
    planDrucken(SachkontoService().plan(), d, ba, symSortHG, symSortUG, [&](bool erste) {
        // Group name and kind appear in the group's first row alone and stay blank below it. Any
        // kind but "H" prints as "Firma". The last column joins kind, group and sub-account, as in
        // "A0503".
        return QStringList{erste ? trimmed(*goHGDB, fld::HGDB::Benennung) : QString(),
                           erste ? (field(*goHGDB, fld::HGDB::KA) == QStringLiteral("H") ? QStringLiteral("Haushalt")
                                                                                         : QStringLiteral("Firma"))
                                 : QString(),
                           trimmed(*goUGDB, fld::UGDB::Benennung),
                           ba + field(*goUGDB, fld::UGDB::HG) + field(*goUGDB, fld::UGDB::UG)};
    });
    return d;
}

// ---- tax accounts -------------------------------------------------------------

namespace {

// One test for groups and sub-accounts: a group passes a shorter key, such as "A5", a sub-account
// "A503". It relies on the seek finding a booking by the beginning of its key.
bool steuerGebucht(const QString& key)
{
    goEADB->SETORDER(QStringLiteral("EABASTKZ"));
    return goEADB->SEEK(key);
}

// The stored kind of tax group `baHg`; the group server stays on its row.
QString steuerArt(const QString& baHg)
{
    // The row is put back at the end, but the order StHG stays set. A group that is not found
    // gives an empty kind, which zweiteKontenart counts as the second one.
    const std::uint32_t rec = goSteuerHGDB->RECNO();
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    const QString ka = goSteuerHGDB->SEEK(baHg) ? field(*goSteuerHGDB, fld::StHG::KA) : QString();
    goSteuerHGDB->GOTO(rec);
    return ka;
}

// A rate as the page shows and prints it: two decimals in five characters.
QString satzText(double x)
{
    // A rate of 7 becomes "7,00" with a space in front, 19 becomes "19,00". PB_ANDERSUG also
    // compares rates in this form, so differences beyond the second decimal do not count.
    return rt::PadL(rt::formatNumber(x, 2, false), 5);
}

} // namespace

// Reads the rate of the draft, or warns and answers nothing when it does not fit. The optional is
// needed because 0 is a valid rate. 99.99 has five characters and passes, 100.00 has six and is
// refused.
std::optional<double> SteuerkontoService::satz()
{
    const double x = md::readRate(entwurf.stSatz);
    // StSatz holds five places with two decimals; the table refuses more.
    if (rt::fixedText(x, 2).size() > 5) {
        warn(QStringLiteral("Der Steuersatz ") + rt::AllTrim(entwurf.stSatz) + CRLF + QStringLiteral("ist zu groß!"));
        return {};
    }
    return x;
}

// The tax plan: group numbers of one digit, at most 9 groups of a kind, names of 24 characters.
// The kind of a new group follows the kind button as it stands when plan() is called.
KontenPlan SteuerkontoService::plan() const
{
    const auto gruppeGebucht = [](const QString& ba, const QString& hg) { return steuerGebucht(ba + hg); };
    // The record number is not needed here, as the group is found by its key like its
    // sub-accounts. These go first, and a failure there leaves the group untouched.
    const auto loescheGruppe = [](const QString& key, std::uint32_t) {
        return md::deleteFound(*goSteuerUGDB, QStringLiteral("StUG"), key)
               && md::deleteFound(*goSteuerHGDB, QStringLiteral("StHG"), key);
    };
    // The spelling of the question is the program's own.
    return {*goSteuerHGDB,
            *goSteuerUGDB,
            QStringLiteral("StHG"),
            QStringLiteral("StUG"),
            QStringLiteral("StBenennung"),
            QStringLiteral("Steuerkonto"),
            QStringLiteral("Steuerkonten"),
            24,
            9,
            1,
            true,
            entwurf.art2 ? QStringLiteral("M") : QStringLiteral("E"),
            gcBereitsVerwendet,
            QStringLiteral("wiklich löschen?"),
            gruppeGebucht,
            steuerGebucht,
            loescheGruppe};
}

// Changes name and kind of a tax group. Unlike in the category plan, bookings lock the kind; the
// name can still be changed after a question that mentions them.
std::optional<std::uint32_t> SteuerkontoService::PB_ANDERSHG()
{
    const auto z = gewaehlteHG();
    if (!z)
        return {};
    const QString ka = entwurf.art2 ? QStringLiteral("M") : QStringLiteral("E");
    const QString name = fit(entwurf.benennungHG, 24);
    const bool gebucht = steuerGebucht(z->ba + z->hg);
    // Tested before the name, so a locked kind is reported first. An unchanged kind passes even
    // when the group is booked.
    if (ka != z->ka && gebucht) {
        warn(QStringLiteral("Die Kontenart kann nicht mehr geändert werden!"));
        return {};
    }
    if (!benennungFrei(*goSteuerHGDB, QStringLiteral("StHG"), z->ba, kBA, name, z->name))
        return {};
    const QString text = gebucht ? schonGebucht(QStringLiteral("Die Hauptgruppe "), z->name,
                                                QStringLiteral("Hauptgruppe trotzdem ändern?"))
                                 : QStringLiteral("Hauptgruppe wirklich ändern?");
    if (ask(text, QStringLiteral("Steuerkonten Hauptgruppe ändern")))
        return schreibeHG(ka, name);
    // The tax plan goes back to the group and commits even when told no.
    goSteuerHGDB->GOTO(auswahl.hg);
    goSteuerHGDB->COMMIT();
    return {};
}

std::optional<std::uint32_t> SteuerkontoService::PB_NEUUG()
{
    // Shared by the two steps passed to neueUG: the first reads and checks the rate before the
    // question, the second stores that same value in the new record. With the first kind selected
    // neither touches the rate.
    std::optional<double> rate = 0.0;
    return neueUG(
        [&] { return !entwurf.art2 || (rate = satz()).has_value(); },
        [&] { return !entwurf.art2 || storeFields(*goSteuerUGDB, {{fld::StUG::StSatz, *rate}}); });
}

// Changes name and rate of a tax account. A booked account keeps its rate, since its bookings were
// made under it, and the user is sent to a new account instead.
std::optional<std::uint32_t> SteuerkontoService::PB_ANDERSUG()
{
    const auto z = gewaehlteUG();
    if (!z)
        return {};
    // Read straight after gewaehlteUG, while the server is still on the selected row; the name
    // search below may move it.
    const double altSatz = data::number(*goSteuerUGDB, fld::StUG::StSatz);
    const QString name = fit(entwurf.benennungUG, 24);
    const bool gebucht = steuerGebucht(z->ba + z->hg + z->ug);
    // Both rates are compared as printed text, so 19 and 19.00 are equal and rewriting the same
    // rate is allowed.
    if (gebucht && satzText(md::readRate(entwurf.stSatz)) != satzText(altSatz)) {
        warn(QStringLiteral("Da dieses Steuerkonto bereits bebucht wurde,") + CRLF +
             QStringLiteral("darf der Steuersatz nicht mehr geändert werden.") + CRLF + CRLF +
             QStringLiteral("Legen Sie für diesen Steuersatz ein neues Steuerkonto an !"));
        return {};
    }
    if (!benennungFrei(*goSteuerUGDB, QStringLiteral("StUG"), z->ba + z->hg, kBAHG, name, z->name))
        return {};
    // The group's stored kind decides, not the kind button: selecting an
    // account leaves that as it was, and a booked rate must not become 0.
    std::optional<double> rate = 0.0;
    // The rate is read and checked for a group of the second kind alone; for the first kind it
    // stays 0.0 and is stored as such.
    if (zweiteKontenart(steuerArt(z->ba + z->hg)) && !(rate = satz()))
        return {};
    const QString text = gebucht ? schonGebucht(QStringLiteral("Das Steuerkonto "), z->name,
                                                QStringLiteral("Untergruppe trotzdem ändern ?"))
                                 : QStringLiteral("Untergruppe wirklich ändern ?");
    if (!ask(text, QStringLiteral("Steuerkonten Untergruppe ändern")))
        return {};
    // Back to the selected account, as the checks above may have left the server on another row.
    goSteuerUGDB->GOTO(auswahl.ug);
    if (!storeFields(*goSteuerUGDB, {{fld::StUG::Benennung, name},
                                     {fld::StUG::StSatz, *rate}})
        || !commitWhole(*goSteuerUGDB))
        return {};
    return auswahl.ug;
}

// Builds the printed tax plan for one kind through the same walk as the category plan, with the
// rate as a fifth column.
KontenplanDruck SteuerkontoService::FILEREPORT(const QString& ba, const QString& symSortHG, const QString& symSortUG)
{
    KontenplanDruck d;
    d.columns = {{QStringLiteral("Hauptgruppe"), 20, 0},
                 {QStringLiteral("Kontenart"), 8, 0},
                 {QStringLiteral("Untergruppe"), 20, 0},
                 {QStringLiteral("Konto"), 5, 0},
                 {QStringLiteral("Steuersatz"), 8, 1}};
    planDrucken(SteuerkontoService().plan(), d, ba, symSortHG, symSortUG, [&](bool erste) {
        // Worked out for every row but shown just in the group's first one. Any kind other than
        // "E" prints as "MwSt".
        const QString art = (field(*goSteuerHGDB, fld::StHG::KA) == QStringLiteral("E") ? QStringLiteral("Est")
                                                                               : QStringLiteral("MwSt")) +
                            QStringLiteral("-Konto");
        return QStringList{erste ? trimmed(*goSteuerHGDB, fld::StHG::Benennung) : QString(), erste ? art : QString(),
                           trimmed(*goSteuerUGDB, fld::StUG::Benennung),
                           ba + field(*goSteuerUGDB, fld::StUG::HG) + field(*goSteuerUGDB, fld::StUG::UG),
                           satzText(data::number(*goSteuerUGDB, fld::StUG::StSatz))};
    });
    return d;
}
