/*
 * Keeps the depreciation objects and the bookings that belong to them: numbering, validation,
 * saving, deletion, the booking lists and their sum. An object and its bookings are tied only by
 * the inventory number stored in both tables, so renumbering or deleting an object also rewrites
 * its bookings in the same commit. Input arrives in draft, whose gridRecno names the selected
 * object; gotoObject moves the shared goAfaObj there, and bookingsOf collects the record numbers
 * of its bookings from goEADB. Both tables are shared and the methods move their cursors and
 * change their order, so a record is positioned again before it is read or written. Refusals are
 * shown in a box and answered with 0, false or an empty optional.
 */
#include "household/inventar.h"

#include "core/ledger.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "platform/rt/clock.h"
#include "platform/rt/storeddate.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

const QString kNoObject = QStringLiteral("Es wurde kein AbschreibungsObjekt ausgewählt!");
const QString kNoBooking = QStringLiteral("Es wurde kein Buchungssatz ausgewählt!");

// The text comes untrimmed, padding included. bookingsOf compares it with a key padded to six
// places and the category keys are built from it, so trimming here would break those matches.
QString fieldText(table::DBSERVER& s, int pos) { return s.FIELDGET(pos).toString(); }

// Field positions of the bookings table that the inventory reads and writes.
struct BookingFields {
    // Resolves the names once per list or save, so loops over many bookings work with plain
    // positions.
    explicit BookingFields(table::DBSERVER& s)
        : datum(s.FIELDPOS(fld::EADB::Datum)), hg(s.FIELDPOS(fld::EADB::HG)), ug(s.FIELDPOS(fld::EADB::UG)),
          bemerkung(s.FIELDPOS(fld::EADB::Bemerkung)), betragBW(s.FIELDPOS(fld::EADB::Betrag_BW)),
          nd(s.FIELDPOS(fld::EADB::ND)), invNr(s.FIELDPOS(fld::EADB::InvNr)), ausbuch(s.FIELDPOS(fld::EADB::AusBuchDat))
    {
    }
    int datum, hg, ug, bemerkung, betragBW, nd, invNr, ausbuch;
};

// Account kind ("H", "F") of the expense groups, and the names of the
// expense sub-accounts, each looked up once per list.
class CategoryCache {
public:
    // The reader takes its value from goHGDB's current row, which lookUp has just positioned; it
    // must not be called on its own.
    QString kind(const QString& hg)
    {
        return lookUp(m_kinds, goHGDB.get(), QStringLiteral("SaHG"), hg,
                      [] { return goHGDB->FIELDGET(fld::HGDB::KA).toString(); });
    }
    // The key is group and sub-group run together, so hg has to arrive at its full stored width
    // for the sub-group to start at the right place.
    QString name(const QString& hg, const QString& ug)
    {
        return lookUp(m_names, goUGDB.get(), QStringLiteral("SaUG"), hg + ug,
                      [] { return rt::Trim(goUGDB->FIELDGET(fld::UGDB::Benennung).toString()); });
    }

private:
    // The value `read` gives at the expense row of `key` in `order`, empty
    // when there is none; each key is sought once.
    template <class Read>
    static QString lookUp(QHash<QString, QString>& known, table::DBSERVER* server, const QString& order,
                          const QString& key, Read read)
    {
        auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
        // Stays empty when the table is not open or has no such row. That empty result is cached
        // too, so a missing group costs one seek, and a row added later is not noticed while this
        // cache lives.
        QString value;
        if (server) {
            server->SETORDER(order);
            if (server->SEEK(QStringLiteral("A") + key))
                value = read();
        }
        known.insert(key, value);
        return value;
    }

    QHash<QString, QString> m_kinds;
    QHash<QString, QString> m_names;
};

// A booking of the not-assigned view of kind `ka`: depreciable, in no
// object, not disposed, on an expense group of that kind. Every booking
// with a useful life passes here: its fields are read as stored bytes.
bool unassigned(table::DBSERVER& e, const BookingFields& f, CategoryCache& categories, const QString& ka)
{
    // The tests on the booking's own bytes come first, and the group lookup runs only for bookings
    // that pass them. A blank useful life converts to 0 and fails the first test, while " 5" gives
    // 5 and passes.
    return e.fieldBytes(f.nd).trimmed().toInt() > 0 && e.fieldBytes(f.invNr).trimmed().isEmpty()
           && !rt::storedDate(e.fieldBytes(f.ausbuch)).isValid() && categories.kind(fieldText(e, f.hg)) == ka;
}

// Whether booking recno as stored now may join an object of kind `ka`. The
// list it was picked from is a snapshot: the journal may have changed the
// booking since, and a switch of the kind shown does not rebuild it.
bool assignable(std::uint32_t recno, const QString& ka)
{
    // Moves the shared bookings cursor to recno. The cache is created fresh here, so the group's
    // kind is also read as stored now and not as it was when the list was built.
    table::DBSERVER& e = *goEADB;
    if (!e.GOTO(recno) || e.EoF())
        return false;
    CategoryCache categories;
    return unassigned(e, BookingFields(e), categories, ka);
}

} // namespace

void InventoryService::warn(const QString& text, const QString& title) const
{
    ui::Dialogs::instance().warning(m_owner, text, title);
}

// ---- numbers and rates ----

std::optional<int> InventoryService::nextNumber(const QString& lastInvNr, const QDate& today)
{
    // Numbers run in steps of ten within a block for each year. In 2024 the block starts at
    // 240010: a last number of 230150 lies below it and gives 240010, while 240010 gives 240020.
    // After 999990 the next would need seven digits, so there is none.
    const int last = int(rt::Val(lastInvNr));
    const int start = (today.year() % 100) * 10000 + 10;
    const int next = last < start ? start : last + 10;
    if (next > 999999)
        return std::nullopt;
    return next;
}

std::optional<QString> InventoryService::PB_NEUINVNR()
{
    QString last;
    // A table instance of its own, so that looking for the highest number leaves order and
    // position of the shared goAfaObj alone. With no objects the text stays empty, counts as 0 and
    // the year's first number results.
    AFAOBJ numbers;
    if (numbers.SETORDER(QStringLiteral("InvNr")) && numbers.GOBOTTOM() && !numbers.EoF())
        last = numbers.FIELDGET(fld::AFAObj::InvNr).toString();
    numbers.CLOSE();
    const std::optional<int> next = nextNumber(last, rt::Clock::instance().today());
    if (!next) {
        warn(QStringLiteral("Nach der Inventar-Nr. ") + rt::AllTrim(last)
                 + QStringLiteral(" ist keine sechsstellige Nummer mehr frei."),
             gcAchtung);
        return std::nullopt;
    }
    // Leading zeros keep six places, because the numbers are compared as text in the index: 50010
    // for the year 2005 becomes "050010" and sorts before "240010".
    return QString::number(*next).rightJustified(6, QLatin1Char('0'));
}

double InventoryService::proposedRate(bool declining, int n)
{
    // A useful life of 0 means no rate. Otherwise linear is 100 / n, so 8 years give 12.5;
    // declining is three times that but at most 20, so 10 years give 20 and 20 years give 15.
    if (n == 0)
        return 0;
    const double years = std::max(n, 1);
    return declining ? std::min(20.0, 300.0 / years) : 100.0 / years;
}

QString InventoryService::numberText(double x, int width, int decimals)
{
    QString text = rt::Str(x, width, decimals);
    return text.replace(QLatin1Char('.'), rt::settings().decimalSep);
}

QString InventoryService::amountText(Money m)
{
    // The field holds twelve places: a wider amount keeps all of them.
    return m.toString().rightJustified(10);
}

SwitchYears InventoryService::FILLCBWJAHR(const QDate& start, int n, double rate)
{
    SwitchYears out;
    const int y = start.year();
    // A start in the first half of the year ends the list one year earlier. With 10 years, March
    // 2024 offers 2025 to 2033 and September 2024 offers 2025 to 2034.
    const int h = start.month() < 7 ? 1 : 0;
    for (int year = y + 1; year <= y + n - h; ++year)
        out.years << year;
    // The default item needs a rate; without one the list is offered unselected.
    if (rate > 0) {
        // The list size plus h is again n. For March 2024, 10 years and a rate of 20 this is 9 + 1
        // - 4 = 6, the sixth entry, 2030. Taking off 0.01 makes an exact quotient such as 5 count
        // as 4. An item outside the list leaves nothing selected.
        const int item = int(out.years.size()) + h - int(rt::Integer(100.0 / rate - 0.01));
        if (item >= 1 && item <= out.years.size())
            out.selected = item - 1;
    }
    return out;
}

// ---- objects ----

bool InventoryService::gotoObject() const
{
    // Besides answering, this leaves goAfaObj on the selected object, and callers read its fields
    // right afterwards. A row of the grid may have been deleted since it was listed, hence the
    // test for the deletion mark.
    return draft.gridRecno != 0 && goAfaObj && goAfaObj->GOTO(draft.gridRecno) && !goAfaObj->EoF()
           && !goAfaObj->DELETED();
}

QString InventoryService::LESE_INVNR() const
{
    // An empty answer for a missing object is harmless to pass on: bookingsOf gives an empty list
    // for it.
    return gotoObject() ? goAfaObj->FIELDGET(fld::AFAObj::InvNr).toString() : QString();
}

QList<std::uint32_t> InventoryService::bookingsOf(const QString& invNr) const
{
    // A blank number would match every booking without one.
    QList<std::uint32_t> out;
    if (rt::Empty(invNr) || !goEADB)
        return out;
    // The soft seek stops at the first key not below this one, and the walk ends at the first
    // different number. Record numbers are returned instead of visiting the rows here, because
    // callers change InvNr, the very field this order follows, and would otherwise move rows
    // during the walk.
    const QString key = rt::PadR(invNr, 6).left(6);
    const int pos = goEADB->FIELDPOS(fld::EADB::InvNr);
    goEADB->SETORDER(QStringLiteral("EAInvNr"));
    for (goEADB->SEEK(key, true); !goEADB->EoF() && fieldText(*goEADB, pos) == key; goEADB->SKIP())
        out << goEADB->RECNO();
    return out;
}

std::uint32_t InventoryService::SAVE_AFADAT(bool lNeu)
{
    // Saving goes in fixed steps: check the draft, ask, rewrite the bookings, write the object,
    // commit both. Returns the object's record number, or 0 when refused, declined or failed.
    if (!goAfaObj || !goEADB)
        return 0;
    const QString number = rt::PadR(rt::LTrim(draft.invNr), 6).left(6);
    const int n = int(rt::Val(draft.nd));
    const QString method = draft.degressiv ? QStringLiteral("D") : QStringLiteral("L");
    Money amount;
    double rate = 0;
    int year = 0;

    // The first failure is kept and later checks run only while this is empty, so the user sees
    // one message and nothing has been written by then.
    QString error;
    if (rt::Empty(number))
        error = QStringLiteral("Es wurde keine Inventar-Nr. eingetragen!");
    else if (n < 0)
        error = QStringLiteral("Die Nutzungsdauer muß größer Null sein");
    else if (n > 99)
        error = QStringLiteral("Die Nutzungsdauer darf höchstens 99 Jahre betragen!");
    // With a useful life of 0 the rate and the switch year both stay 0, whatever the form holds. A
    // declining rate must reach the linear one, so 8 years need at least 12.5; a switch year of 0
    // means none was chosen and passes.
    if (error.isEmpty() && n > 0) {
        if (method == QLatin1String("D")) {
            rate = rt::Val(draft.afa);
            year = int(rt::Val(draft.wjahr));
            if (rate < 100.0 / n)
                error = QStringLiteral("Der Afa-Satz sollte größer als ") + numberText(100.0 / n, 5, 1)
                        + QStringLiteral(" sein,\r\noder Sie wählen die lineare Abschreibung.");
            // Above 100 a year would write off more than the object's value.
            else if (rt::Round(rate, 1) > 100.0)
                error = QStringLiteral("Der Afa-Satz darf höchstens 100,0 betragen!");
            // Only a year the list offers for this start and useful life: one
            // left over from another start date may lie before this one.
            else if (year != 0 && !FILLCBWJAHR(draft.datum, n, rate).years.contains(year))
                error = QStringLiteral("Das Jahr ") + QString::number(year)
                        + QStringLiteral(" für den Wechsel zu Linear\r\npaßt nicht zum Beginn und zur Nutzungsdauer!");
        } else {
            rate = 100.0 / n;
        }
    }
    if (error.isEmpty()) {
        // A blank amount is accepted and leaves the default Money value; only text that is present
        // has to parse.
        if (!rt::Empty(draft.betrag)) {
            if (const auto parsed = Money::parse(rt::AllTrim(draft.betrag)))
                amount = *parsed;
            else
                error = QStringLiteral("Der Betrag ") + rt::AllTrim(draft.betrag) + QStringLiteral(" ist keine Zahl!");
        }
        if (error.isEmpty() && !ledger::fitsAmountField(amount, 12))
            error = ledger::amountTooLargeText(amount);
        if (error.isEmpty())
            error = ledger::textFieldsRefusal(*goAfaObj,
                                              {{fld::AFAObj::InvNr, number}, {fld::AFAObj::Benennung, draft.benennung}});
    }
    // The old number is read before the duplicate check, whose seek moves goAfaObj off the
    // selected object.
    const QString old = lNeu ? QString() : LESE_INVNR();
    const bool renumber = !lNeu && number != old;
    // An unchanged number is not sought, since it would find the object itself and be refused as a
    // duplicate.
    if (error.isEmpty() && (lNeu || renumber)) {
        goAfaObj->SETORDER(QStringLiteral("InvNr"));
        if (goAfaObj->SEEK(number))
            error = QStringLiteral("Die Inventar-Nr. ") + number + QStringLiteral("\r\nwurde bereits verwendet!");
    }
    if (!error.isEmpty()) {
        warn(error, gcAchtung);
        return 0;
    }
    if (lNeu || renumber) {
        const QString question =
            lNeu ? QStringLiteral("Soll das Abschreibungsobjekt ") + draft.benennung
                       + QStringLiteral("\r\nneu angelegt werden?")
                 : QStringLiteral("Soll die Inventar-Nr. des AbschreibungsObjektes\r\nwirklich geändert werden?");
        if (!ui::Dialogs::instance().question(m_owner, question, QStringLiteral("AbschreibungsObjekt ändern")))
            return 0;
    }

    table::DBSERVER& o = *goAfaObj;
    // The duplicate check may have moved the cursor and the question stood open in between, so the
    // selected object is found again before any booking is touched.
    if (!lNeu && !gotoObject()) {
        warn(kNoObject, gcAchtung);
        return 0;
    }
    // With disposal unticked this is a null date, and it goes to the object and to all its
    // bookings: saving then also takes back disposal dates set on single bookings.
    const QDate end = draft.ausbuch ? draft.ausbuchDat : QDate();

    // The bookings and the object in one commit: a number no object has
    // would hand its bookings to the next object given it, and an object
    // without its bookings would list none.
    table::DBSERVER& e = *goEADB;
    table::CommitTogether together({&e, &o});
    auto refuse = [](table::DBSERVER& server) {
        reportRefusal(server);
        return 0;
    };
    const BookingFields f(e);
    // In the writes below the call stands before "&& ok", so a field is still written after an
    // earlier one failed; the other way round the remaining writes would be skipped.
    bool ok = true;
    // The bookings of the old number and those holding the new one already,
    // both looked up before any key changes: each visited once, with no
    // index update between the passes.
    const QList<std::uint32_t> moved = renumber ? bookingsOf(old) : QList<std::uint32_t>();
    const QList<std::uint32_t> kept = bookingsOf(number);
    for (const QList<std::uint32_t>* list : {&moved, &kept})
        for (const std::uint32_t r : *list) {
            if (!e.GOTO(r))
                continue;
            if (list == &moved)
                ok = e.FIELDPUT(f.invNr, number) && ok;
            // A useful life of 0 is not passed on; the bookings then keep their own, which the
            // not-assigned view depends on.
            if (n > 0)
                ok = e.FIELDPUT(f.nd, n) && ok;
            ok = e.FIELDPUT(f.ausbuch, end) && ok;
        }
    if (!ok)
        return refuse(e);

    // A new object gets its row only here, after the bookings accepted their values, so a refused
    // booking field does not leave an appended row behind.
    if (lNeu ? !o.APPEND() : !gotoObject()) {
        warn(lNeu ? o.lastError() : kNoObject, gcAchtung);
        return 0;
    }
    const std::uint32_t recno = o.RECNO();
    auto put = [&ok](table::DBSERVER& s, table::Field f, const QVariant& v) { ok = s.FIELDPUT(f, v) && ok; };
    put(o, fld::AFAObj::KA, draft.ka);
    put(o, fld::AFAObj::InvNr, number);
    put(o, fld::AFAObj::Datum, draft.datum);
    ok = o.putMoney(o.FIELDPOS(fld::AFAObj::Betrag_BW), amount) && ok;
    put(o, fld::AFAObj::BWE, gcBasisWE);
    put(o, fld::AFAObj::ND, n);
    // The rate is kept to one decimal, as in the upper limit check above: 3 years linear give
    // 33.333 and store 33.3.
    put(o, fld::AFAObj::AfaSatz, rt::Round(rate, 1));
    put(o, fld::AFAObj::WJahr, year);
    put(o, fld::AFAObj::HG, draft.hg);
    put(o, fld::AFAObj::UG, draft.ug);
    put(o, fld::AFAObj::Benennung, draft.benennung);
    put(o, fld::AFAObj::Art, method);
    put(o, fld::AFAObj::AusBuchDat, end);
    if (!ok)
        return refuse(o);
    if (!commitWhole(together))
        return 0;
    return recno;
}

std::uint32_t InventoryService::PB_HINZU()
{
    if (const QString refusal = TESTERLAUBT(ErlaubnisBuchung); !refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return 0;
    }
    return SAVE_AFADAT(true);
}

std::uint32_t InventoryService::PB_ANDERS()
{
    QString refusal = TESTERLAUBT(ErlaubnisBuchung);
    // The permission text takes precedence; the selection is looked at only when changing is
    // allowed.
    if (refusal.isEmpty() && !gotoObject())
        refusal = kNoObject;
    if (!refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return 0;
    }
    return SAVE_AFADAT(false);
}

bool InventoryService::PB_DELETE()
{
    QString refusal = TESTERLAUBT(ErlaubnisBuchung);
    if (refusal.isEmpty() && (!goEADB || !gotoObject()))
        refusal = kNoObject;
    if (!refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return false;
    }
    const QString number = LESE_INVNR();
    const QString name = goAfaObj->FIELDGET(fld::AFAObj::Benennung).toString();
    if (!ui::Dialogs::instance().question(m_owner,
                                          QStringLiteral("Soll das AbschreibungsObjekt ") + name
                                              + QStringLiteral("\r\nwirklich gelöscht werden?"),
                                          QStringLiteral("AbschreibungsObjekt löschen")))
        return false;
    // The bookings lose the number in the commit that deletes the object.
    table::CommitTogether together({goEADB.get(), goAfaObj.get()});
    bool ok = true;
    const int pos = goEADB->FIELDPOS(fld::EADB::InvNr);
    // The complete list exists before the first number is blanked, so the changing index cannot
    // skip a booking. Once blank, a booking counts as belonging to no object and can show up in
    // the not-assigned view again.
    for (const std::uint32_t r : bookingsOf(number))
        if (goEADB->GOTO(r))
            ok = goEADB->FIELDPUT(pos, QStringLiteral(" ")) && ok;
    if (!ok) {
        reportRefusal(*goEADB);
        return false;
    }
    // Returns to the object explicitly before deleting it, so that the deletion hits the row the
    // user confirmed.
    if (!goAfaObj->GOTO(draft.gridRecno) || !goAfaObj->DELETE()) {
        warn(goAfaObj->lastError(), gcAchtung);
        return false;
    }
    return commitWhole(together);
}

// ---- bookings ----

QList<InventoryBooking> InventoryService::bookings(InventoryView view) const
{
    QList<InventoryBooking> rows;
    if (!goEADB)
        return rows;
    table::DBSERVER& e = *goEADB;
    const BookingFields f(e);
    CategoryCache categories;
    // Reads the record e stands on, so the caller has to position it first. Without a remark of
    // its own the booking shows the name of its sub-account. The amount changes sign: a stored
    // -250.00 is listed as 250.00.
    auto row = [&] {
        InventoryBooking b;
        b.datum = rt::storedDate(e.fieldBytes(f.datum));
        const QString hg = fieldText(e, f.hg);
        b.benennung = rt::Trim(fieldText(e, f.bemerkung));
        if (rt::Empty(b.benennung))
            b.benennung = categories.name(hg, fieldText(e, f.ug));
        b.betrag = -e.fieldMoney(f.betragBW);
        b.bwe = gcBasisWE;
        b.nd = int(e.FIELDGET(f.nd).toDouble());
        b.recno = e.RECNO();
        return b;
    };
    auto ofKind = [&] { return categories.kind(fieldText(e, f.hg)) == draft.ka; };

    switch (view) {
    case InventoryView::Zugeordnet: {
        const QString n = LESE_INVNR();
        // The object's own bookings are listed whatever their group's kind; the other two views
        // filter by draft.ka.
        for (const std::uint32_t r : bookingsOf(n)) {
            e.GOTO(r);
            InventoryBooking b = row();
            b.invNr = n;
            rows << b;
        }
        break;
    }
    case InventoryView::NichtZugeordnet:
        e.SETORDER(QStringLiteral("EAND"));
        // The order is by useful life, so the soft seek for " 1" passes the bookings without one
        // and the walk can stop at the first row whose life is not above 0. The bounds only narrow
        // the range; unassigned decides on each row.
        for (e.SEEK(QStringLiteral(" 1"), true); !e.EoF() && e.fieldBytes(f.nd).trimmed().toInt() > 0; e.SKIP()) {
            if (unassigned(e, f, categories, draft.ka))
                rows << row();
        }
        break;
    case InventoryView::Ausgebucht:
        e.SETORDER(QStringLiteral("EAAusBuch"));
        // The soft seek skips keys that sort below "1", blank ones among them, and the walk then
        // runs to the end of the table.
        for (e.SEEK(QStringLiteral("1"), true); !e.EoF(); e.SKIP()) {
            if (!ofKind())
                continue;
            InventoryBooking b = row();
            b.ausbuchDat = e.FIELDGET(f.ausbuch).toDate();
            rows << b;
        }
        break;
    }
    return rows;
}

bool InventoryService::PB_ZUORD(InventoryView view, std::uint32_t recno)
{
    QString error = TESTERLAUBT(ErlaubnisBuchung);
    if (error.isEmpty() && recno == 0)
        error = kNoBooking;
    QString n;
    // The selected object's number must begin with the one in the form, which catches a form that
    // shows another object than the grid. A prefix is enough because the stored number may carry
    // trailing blanks. The booking is checked against the object's stored kind, not the kind now
    // shown.
    if (error.isEmpty()) {
        if (!goEADB || !gotoObject())
            error = kNoObject;
        else if (n = LESE_INVNR(); !n.startsWith(draft.invNr))
            error = QStringLiteral("keine Übereinstimmung bei der InvNr.: ") + n;
        else if (view != InventoryView::Zugeordnet
                 && !assignable(recno, goAfaObj->FIELDGET(fld::AFAObj::KA).toString()))
            error = QStringLiteral("Der Buchungssatz paßt nicht zu diesem InventarObjekt\r\n"
                                   "oder wurde inzwischen geändert!");
    }
    // One button works both ways: in the assigned view it blanks the number and releases the
    // booking, elsewhere it writes the object's number.
    return writeBooking(error, recno, fld::EADB::InvNr, view == InventoryView::Zugeordnet ? QStringLiteral(" ") : n);
}

bool InventoryService::PB_AUSBUCH(InventoryView view, std::uint32_t recno, const QDate& date)
{
    // Works both ways like the assignment: a booking in the disposed view gets a null date and is
    // taken back, otherwise the given date is written.
    return writeBooking(TESTERLAUBT(ErlaubnisBuchung), recno, fld::EADB::AusBuchDat,
                        view == InventoryView::Ausgebucht ? QDate() : date);
}

bool InventoryService::writeBooking(QString error, std::uint32_t recno, table::Field field, const QVariant& value)
{
    // An error handed in by the caller wins and keeps the cursor where it is. Otherwise the
    // booking is positioned here, which is needed because the checks before may have moved goEADB.
    if (error.isEmpty() && (recno == 0 || !goEADB || !goEADB->GOTO(recno) || goEADB->EoF()))
        error = kNoBooking;
    if (!error.isEmpty()) {
        warn(error, QStringLiteral("Achtung"));
        return false;
    }
    return commitWhole(*goEADB, goEADB->FIELDPUT(field, value));
}

QString InventoryService::PB_SUMME() const
{
    // Adds the amounts as stored and turns the sign once at the end, matching the list: -100.00
    // and -50.50 show as 150.50. Without a selected object the sum is that of an empty list.
    Money sum;
    if (goEADB) {
        const int pos = goEADB->FIELDPOS(fld::EADB::Betrag_BW);
        for (const std::uint32_t r : bookingsOf(LESE_INVNR()))
            if (goEADB->GOTO(r))
                sum = sum + goEADB->fieldMoney(pos);
    }
    return amountText(-sum);
}

QDate InventoryService::disposalDate(std::uint32_t recno) const
{
    // A null date is the answer both for a booking that cannot be found and for one not disposed,
    // so callers cannot tell the two apart.
    if (recno == 0 || !goEADB || !goEADB->GOTO(recno) || goEADB->EoF())
        return {};
    return goEADB->FIELDGET(fld::EADB::AusBuchDat).toDate();
}

std::optional<InventoryService::Category> InventoryService::PB_BUCHDAT(std::uint32_t recno)
{
    if (recno == 0 || !goEADB || !goEADB->GOTO(recno) || goEADB->EoF()) {
        warn(kNoBooking, QStringLiteral("Achtung"));
        return std::nullopt;
    }
    // Both parts are handed out as stored, without trimming, and goEADB stays on the booking.
    return Category{goEADB->FIELDGET(fld::EADB::HG).toString(), goEADB->FIELDGET(fld::EADB::UG).toString()};
}
