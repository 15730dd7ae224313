// Writes the sample household "Fam. Mustermann" (client M0) through the
// program's own store and booking service into the sample archive:
//   musterdaten <archive>
// Everything runs on a fixed clock and a fixed sequence of "random" numbers,
// so the same program always writes the same archive bytes.
#include "core/belegnummer.h"
#include "data/creators.h"
#include "data/opendbglobal.h"
#include "data/store.h"
#include "data/umbuchtext.h"
#include "framework/globals.h"
#include "household/bookingservice.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "platform/zip/ziparchive.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The first of these starts the month loop in plan() and the second only ends it, giving 36
// months. Prices, single events and master data name their years directly, so moving these two
// dates does not move them.
const QDate kFirstDay(2023, 1, 1);
const QDate kLastDay(2025, 12, 31);

// Set by fail() and never cleared. main() looks at it between the stages and turns it into exit
// code 1.
bool gFailed = false;

// Reports and marks the run, then returns to the caller. A caller that must not go on has to
// return by itself; addRow() goes on to the next field, so one run can name several bad ones.
void fail(const QString& what)
{
    std::fprintf(stderr, "musterdaten: %s\n", qPrintable(what));
    gFailed = true;
}

// A small linear congruential generator: the same numbers on every platform.
class Sequence {
public:
    // Each call moves the state on, so a number depends on how many were drawn before it. One more
    // draw in plan() changes the amounts drawn after it. `hi` must not be below `lo`: with hi = lo
    // - 1 the span is 0 and the remainder divides by zero.
    int next(int lo, int hi) // lo..hi inclusive
    {
        // The product may overflow; unsigned arithmetic wraps modulo 2^64, which is the modulus of
        // the generator.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        const quint64 span = quint64(hi - lo + 1);
        // The low bits of such a generator repeat after short periods, so the shift keeps the
        // upper 31 bits, which also fit an int. For next(165, 189) the span is 25 and the
        // remainder 0..24 is added to 165.
        return lo + int((m_state >> 33) % span);
    }

private:
    // The fixed start value: another one gives other amounts, litres and kilometre readings
    // throughout the sample.
    quint64 m_state = 20230101;
};

// Appends one record, fills it field by field and commits it. Without a new record nothing may be
// written, since the values would go to whatever record is current; that is why a failed APPEND
// ends the call.
void addRow(table::DBSERVER& server, const QVariantMap& values)
{
    if (!server.APPEND()) {
        fail(QStringLiteral("APPEND: ") + server.lastError());
        return;
    }
    // A QVariantMap runs in the order of its keys, so the fields are written alphabetically and
    // not as the caller lists them.
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Text is read back and compared after writing. Both sides are trimmed, so padding does
        // not count as a difference: the group "1 " of a budget row equals a stored "1".
        if (!server.FIELDPUT(it.key(), it.value()))
            fail(QStringLiteral("FIELDPUT ") + it.key());
        // The table cuts a text that is too long; the sample shows none cut.
        else if (it.value().typeId() == QMetaType::QString
                 && server.FIELDGET(it.key()).toString().trimmed() != it.value().toString().trimmed())
            fail(QStringLiteral("too long for ") + it.key() + QStringLiteral(": ") + it.value().toString());
    }
    // Runs after a field failure too; the half-filled record does no harm to the result because
    // the run then ends without an archive.
    if (!server.COMMIT())
        fail(QStringLiteral("COMMIT: ") + server.lastError());
}

// Amounts are whole cents up to this point, so no binary fraction comes in: 245000 stands for
// 2,450.00. Table fields take the Money value, booking drafts take the text from amountText().
QVariant money(qint64 cents) { return QVariant::fromValue(Money::fromCents(cents)); }
QString amountText(qint64 cents) { return Money::fromCents(cents).toString(); }

// The last weekday on or before d.
QDate workday(QDate d)
{
    // Qt counts Monday as 1 and Sunday as 7, so Saturday goes back one day and Sunday two. Public
    // holidays are not considered.
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return d;
}
// The first weekday on or after d.
QDate workdayAfter(QDate d)
{
    // Sunday, 1 January 2023 becomes Monday, 2 January, the day the first rent is booked and the
    // day its budget row begins.
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d;
}
// Receipts are typed in on the Saturday after the purchase.
QDate nextSaturday(const QDate& d) { return d.addDays((6 - d.dayOfWeek() + 7) % 7); }

// ---------------------------------------------------------------- master data

void masterData()
{
    // The keys written in this function (categories, accounts, payees, tax categories, inventory
    // numbers) stand again as literals in plan() and in the tables below. Nothing compares the
    // two, so a key changed here has to be changed there as well.
    addRow(*goBankDB, {{"BLZ", "10020030"},
                       {"Bankname", "Musterbank eG"},
                       {"Anschrift", "Hauptstraße 12, 50667 Köln"},
                       {"Vertreter", "Frau Beispiel"},
                       {"Telefon", "0221 1234560"}});
    addRow(*goBankDB, {{"BLZ", "10020040"},
                       {"Bankname", "Direktbank AG"},
                       {"Anschrift", "Postf. 100, 60311 Frankfurt"},
                       {"Vertreter", "Kundenservice"},
                       {"Telefon", "069 9876540"}});

    addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Bankkonten"}});
    addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Bargeld"}});
    addRow(*goFinHGDB, {{"HG", "3"}, {"Benennung", "Fremdwährung"}});
    struct Account {
        const char* hg;
        const char* ug;
        const char* name;
        const char* blz;
        const char* nr;
        const char* we;
        qint64 opening;
        qint64 openingBW;
    };
    // The rest of the program text names an account by HG and UG run together: "1" and "01" are
    // 101, the purse is 201, the francs are 301. Opening amounts are in cents. The franc account
    // opens at 0 and is filled by the transfer of July 2024 before anything is spent from it.
    const Account accounts[] = {
        {"1", "01", "Girokonto", "10020030", "1234567890", "EUR", 245000, 245000},
        {"1", "02", "Sparbuch", "10020030", "2234567890", "EUR", 500000, 500000},
        {"1", "03", "Tagesgeld", "10020040", "0070123456", "EUR", 300000, 300000},
        {"2", "01", "Geldbörse", "", "", "EUR", 15000, 15000},
        {"3", "01", "Reisekasse CHF", "", "", "CHF", 0, 0},
    };
    for (const Account& a : accounts)
        addRow(*goFinUGDB, {{"HG", a.hg},
                            {"UG", a.ug},
                            {"Benennung", QString::fromUtf8(a.name)},
                            {"BLZ", a.blz},
                            {"KontoNr", a.nr},
                            {"WE", a.we},
                            {"Anf_Betrag", money(a.opening)},
                            {"Anf_BetrBW", money(a.openingBW)}});
    // KTO holds the joined account number. The interest bookings in plan() have amounts of their
    // own and are not worked out from these rates.
    addRow(*goZinsDB, {{"KTO", "102"}, {"ZinsArt", "H"}, {"ZinsWert", 0.5}, {"ZinsDatum", QDate(2023, 1, 1)},
                       {"Zahlung", "JE"}});
    addRow(*goZinsDB, {{"KTO", "103"}, {"ZinsArt", "H"}, {"ZinsWert", 2.75}, {"ZinsDatum", QDate(2023, 1, 1)},
                       {"Zahlung", "JE"}});
    addRow(*goFsaDB, {{"BLZ", "10020030"}, {"NVB", false}, {"Betrag", 1000}, {"Ab_Datum", QDate(2023, 1, 1)},
                      {"Bis_Datum", QDate(2025, 12, 31)}, {"Ert_Datum", QDate(2022, 11, 20)}});
    // The transfer categories of the new finance accounts.
    UPDATE_UMBUCHTEXT();

    struct Group {
        const char* ba;
        const char* hg;
        const char* name;
        QList<const char*> subs;
    };
    // The position in `subs` becomes the UG key: under "Auto", "Tanken" is 01 and "Anschaffung"
    // 03. New names belong at the end, since one put in the middle renumbers those behind it and
    // bookings would land in the wrong category.
    const QList<Group> groups{
        {"E", "01", "Arbeitseinkommen", {"Gehalt Max", "Gehalt Erika"}},
        {"E", "02", "Kapitalerträge", {"Zinsen"}},
        {"E", "03", "Sonstige Einnahmen", {"Sonstiges", "Kindergeld", "Steuererstattung"}},
        {"A", "01", "Wohnen", {"Miete", "Strom", "Nebenkosten"}},
        {"A", "02", "Lebensmittel", {"Supermarkt", "Bäcker"}},
        {"A", "03", "Versicherungen", {"Haftpflicht", "Hausrat", "Kfz-Versicherung"}},
        {"A", "04", "Auto", {"Tanken", "Werkstatt", "Anschaffung", "Kfz-Steuer"}},
        {"A", "05", "Freizeit", {"Urlaub", "Restaurant", "Sportverein"}},
        {"A", "06", "Haushalt", {"Kleidung", "Einrichtung", "Elektrogeräte"}},
        {"A", "07", "Kommunikation", {"Telefon/Internet", "Rundfunkbeitrag"}},
        {"A", "08", "Kinder", {"Kita", "Spielzeug"}},
    };
    for (const Group& g : groups) {
        addRow(*goHGDB, {{"BA", g.ba}, {"HG", g.hg}, {"KA", "H"}, {"Benennung", QString::fromUtf8(g.name)}});
        // Counting starts again for each group, and the number is padded to two digits, so the
        // first is "01".
        int n = 0;
        for (const char* sub : g.subs)
            addRow(*goUGDB, {{"BA", g.ba},
                             {"HG", g.hg},
                             {"UG", QString::number(++n).rightJustified(2, QLatin1Char('0'))},
                             {"Benennung", QString::fromUtf8(sub)}});
    }

    // Drafts name a tax category in steuerUG as HG and UG run together. 101 exists twice, under E
    // for wages and under A for liability insurance; 201 is the 19 % input tax.
    addRow(*goSteuerHGDB, {{"BA", "E"}, {"HG", "1"}, {"KA", "E"}, {"Benennung", "Nichtselbständige Arbeit"}});
    addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "E"}, {"Benennung", "Vorsorgeaufwendungen"}});
    addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "2"}, {"KA", "M"}, {"Benennung", "Vorsteuer"}});
    addRow(*goSteuerUGDB, {{"BA", "E"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Arbeitslohn"}, {"StSatz", 0.0},
                           {"Formular", "Anlage N"}, {"Zeile", "6"}});
    addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Haftpflichtversicherung"},
                           {"StSatz", 0.0}, {"Formular", "Anlage Vorsorgeaufwand"}, {"Zeile", "50"}});
    addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "2"}, {"UG", "01"}, {"Benennung", "Vorsteuer 19 %"},
                           {"StSatz", 19.0}, {"Formular", "Umsatzsteuer"}, {"Zeile", "66"}});
    addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "2"}, {"UG", "02"}, {"Benennung", "Vorsteuer 7 %"},
                           {"StSatz", 7.0}, {"Formular", "Umsatzsteuer"}, {"Zeile", "66"}});

    // The order gives the keys used in plan(): "Tankstelle am Ring" is the fourth A row and so
    // 004, "Finanzamt" the fourth E row and also 004. Insert new payees after the last one of
    // their kind.
    const QList<std::pair<const char*, const char*>> payees{
        {"A", "Hausverwaltung Meyer"}, {"A", "Frischemarkt"},        {"A", "Bäckerei Krause"},
        {"A", "Tankstelle am Ring"},   {"A", "Stadtwerke"},          {"A", "Musterversicherung"},
        {"A", "Autohaus Weber"},       {"A", "Netzanbieter"},        {"A", "Beitragsservice"},
        {"A", "Stadtkasse"},           {"A", "Kita Sonnenschein"},   {"A", "Elektromarkt"},
        {"A", "Kaufhaus am Markt"},    {"E", "Beispiel GmbH"},       {"E", "Stadtverwaltung"},
        {"E", "Familienkasse"},        {"E", "Finanzamt"},
    };
    // Expense and income payees are counted apart, so the two kinds could be mixed in the list
    // without changing a key.
    int a = 0, e = 0;
    for (const auto& [ba, name] : payees) {
        const int key = *ba == 'A' ? ++a : ++e;
        addRow(*goEmpfangDB, {{"BA", ba},
                              {"EAK", QString::number(key).rightJustified(3, QLatin1Char('0'))},
                              {"Benennung", QString::fromUtf8(name)}});
    }

    // The two U rows belong to transfers and name the receiving account: "A2" with "01" is 201,
    // the target of "Geldautomat", and "A1" with "03" is 103, the target of "Sparrate".
    const QList<std::tuple<const char*, const char*, const char*, const char*>> remarks{
        {"A", "01", "01", "Miete Wohnung"},   {"A", "01", "02", "Abschlag Strom"},
        {"A", "02", "01", "Wocheneinkauf"},   {"A", "02", "02", "Brötchen"},
        {"A", "05", "02", "Essen gehen"},     {"A", "06", "01", "Kleidung Kinder"},
        {"E", "01", "01", "Gehalt"},          {"E", "01", "02", "Gehalt"},
        {"E", "03", "02", "Kindergeld"},      {"U", "A2", "01", "Geldautomat"},
        {"U", "A1", "03", "Sparrate"},
    };
    for (const auto& [ba, hg, ug, text] : remarks)
        addRow(*goBemerkDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", QString::fromUtf8(text)}});

    // HG 04 with UG 01 and UG2 03 are the categories "Tanken" and "Anschaffung" written above.
    // KmAnfang is the reading from which plan() starts to count kilometres.
    addRow(*goKfzDB, {{"Benennung", "VW Golf"},
                      {"HG", "04"},
                      {"UG", "01"},
                      {"UG2", "03"},
                      {"KFZ_NR", "K-MM 1234"},
                      {"UnBuchWert", money(1450000)},
                      {"NeuWert", money(2690000)},
                      {"RestWert", money(0)},
                      {"ZulDatum", QDate(2019, 5, 10)},
                      {"KmAnfang", 41800},
                      {"KmEnde", 0}});

    for (const char* me : {"kWh", "kg", "Monat"})
        addRow(*goMeDB, {{"ME", me}});

    // The budget plan: the regular payments booked automatically, the rest planned.
    struct Plan {
        const char* ba;
        const char* hg;
        const char* ug;
        const char* kto;
        const char* hk;
        qint64 cents;
        bool autoPlan;
        const char* eak;
        const char* eaName;
        const char* bemerk;
        QDate beginn;
    };
    // These rows create no bookings here; plan() has its own amounts. The seven automatic rows
    // equal its figures for 2023, so a changed price belongs in both places. In the U row HG and
    // UG name the paying account, with HG padded to two characters, and KTO the receiving one: 101
    // to 103.
    const Plan plans[] = {
        {"E", "01", "01", "101", "M1", 315000, true, "001", "Beispiel GmbH", "Gehalt", QDate(2023, 1, 31)},
        {"E", "01", "02", "101", "M1", 128000, true, "002", "Stadtverwaltung", "Gehalt", QDate(2023, 1, 31)},
        {"A", "01", "01", "101", "M1", 89000, true, "001", "Hausverwaltung Meyer", "Miete Wohnung", QDate(2023, 1, 2)},
        {"A", "01", "02", "101", "M1", 8500, true, "005", "Stadtwerke", "Abschlag Strom", QDate(2023, 1, 16)},
        {"A", "07", "01", "101", "M1", 3999, true, "008", "Netzanbieter", "", QDate(2023, 1, 5)},
        {"A", "08", "01", "101", "M1", 18000, true, "011", "Kita Sonnenschein", "", QDate(2023, 1, 3)},
        {"U", "1 ", "01", "103", "M1", 50000, true, "", "", "Sparrate", QDate(2023, 1, 2)},
        {"A", "02", "01", "101", "M1", 45000, false, "", "", "Wocheneinkauf", QDate(2023, 1, 1)},
        {"A", "05", "01", "101", "J1", 180000, false, "", "", "Sommerurlaub", QDate(2023, 7, 1)},
    };
    // Planned and booked amount start out equal, and ZP1 follows the automatic flag, so a row that
    // is only planned has all three ZP flags off.
    for (const Plan& p : plans)
        addRow(*goBudgetDB, {{"Beginn", p.beginn},
                             {"PlanBetrag", money(p.cents)},
                             {"BuchBetrag", money(p.cents)},
                             {"HK", p.hk},
                             {"Auto", p.autoPlan},
                             {"ZP1", p.autoPlan},
                             {"ZP2", false},
                             {"ZP3", false},
                             {"Bemerkung", QString::fromUtf8(p.bemerk)},
                             {"BA", p.ba},
                             {"HG", p.hg},
                             {"UG", p.ug},
                             {"KTO", p.kto},
                             {"EAK", p.eak},
                             {"EAName", QString::fromUtf8(p.eaName)}});

    // Date, amount, useful life and inventory number return in the matching single event of
    // plan(), and post() writes the number into that booking. The rate is 100 divided by the
    // useful life: 3 years give 33.3, 10 years give 10.
    addRow(*goAfaObj, {{"InvNr", "000001"},
                       {"Datum", QDate(2023, 3, 14)},
                       {"HG", "06"},
                       {"UG", "03"},
                       {"Benennung", "Notebook"},
                       {"Betrag_BW", money(129900)},
                       {"BWE", "EUR"},
                       {"ND", 3},
                       {"Art", "L"},
                       {"AfaSatz", 33.3},
                       {"WJahr", 0},
                       {"KA", "H"}});
    addRow(*goAfaObj, {{"InvNr", "000002"},
                       {"Datum", QDate(2024, 2, 9)},
                       {"HG", "06"},
                       {"UG", "03"},
                       {"Benennung", "Waschmaschine"},
                       {"Betrag_BW", money(64900)},
                       {"BWE", "EUR"},
                       {"ND", 10},
                       {"Art", "L"},
                       {"AfaSatz", 10.0},
                       {"WJahr", 0},
                       {"KA", "H"}});
}

// ------------------------------------------------------------------- bookings

// One entry of the household book, as typed into the booking page.
struct Entry {
    // The day of the purchase, copied from the draft. main() sorts by it, and voucher numbers are
    // asked for with it.
    QDate datum;
    QDate entered;         // the day it is typed in
    // Copied into the booking service by post(), which adds an automatic voucher to that copy; the
    // entry itself stays as planned.
    BookingDraft draft;
    QString autoVoucher;   // voucher type whose next number the page proposes
    // Set on the first part of a split purchase only. post() then notes the last record that stood
    // before the purchase.
    bool splitStart = false;
    QString invNr;         // the inventory object the booking belongs to
};

// Collects the entries in memory and touches no table, so plan() can run even when opening the
// store has failed. Its methods build a draft and pass it to add().
class Book {
public:
    QList<Entry> entries;

    // Builds the part that income and expense share. The account is given as one text, and its
    // first character is the account group: "201" becomes group "2" and account "201".
    BookingDraft category(const char* ba, const char* hg, const char* ug, const char* kto, const QDate& d,
                          qint64 cents)
    {
        BookingDraft draft;
        draft.kind = QString::fromLatin1(ba);
        draft.datum = d;
        draft.betrag = amountText(cents);
        draft.hgruppe = QString::fromLatin1(hg);
        draft.ugruppe = QString::fromLatin1(ug);
        draft.kontoHG = QString(QLatin1Char(kto[0]));
        draft.kontoUG = QString::fromLatin1(kto);
        return draft;
    }
    // The reference points into `entries` and holds only until the next add(), because a growing
    // list may move its elements. Callers finish an entry, voucher included, before they add
    // another.
    Entry& add(BookingDraft draft, const QDate& entered = {})
    {
        Entry e;
        e.datum = draft.datum;
        // The day of typing in is never earlier than the purchase: an earlier day is raised to it,
        // and a missing one becomes the purchase day. This reads draft.datum and must stay ahead
        // of the move below.
        e.entered = entered.isValid() ? std::max(entered, draft.datum) : draft.datum;
        e.draft = std::move(draft);
        entries << e;
        return entries.last();
    }
    Entry& booking(const char* ba, const char* hg, const char* ug, const char* kto, const QDate& d, qint64 cents,
                   const char* payeeKey = nullptr, const char* payee = nullptr, const QString& bemerk = {},
                   const QDate& entered = {})
    {
        BookingDraft draft = category(ba, hg, ug, kto, d, cents);
        // Without a key both payee fields stay empty, as for the sports club or a restaurant; a
        // payee name given without a key is ignored.
        if (payeeKey) {
            draft.empfangValue = QString::fromLatin1(payeeKey);
            draft.empfangText = QString::fromUtf8(payee);
        }
        draft.bemerk = bemerk;
        return add(draft, entered);
    }
    Entry& transfer(const char* from, const char* to, const QDate& d, qint64 cents, const QString& bemerk,
                    const QString& inText, qint64 toCents = 0)
    {
        BookingDraft draft;
        draft.kind = QStringLiteral("U");
        draft.datum = d;
        draft.betrag = amountText(cents);
        // `summe` holds what arrives and `betrag` what leaves. A toCents of 0 means both are the
        // same; changing money passes it, as in 60000 euro cents leaving and 64200 centimes
        // arriving.
        draft.summe = amountText(toCents ? toCents : cents);
        // A transfer has no category, so the category fields take the paying account and the
        // account fields the receiving one. Swapping them reverses the transfer.
        draft.hgruppe = QString(QLatin1Char(from[0]));
        draft.ugruppe = QString::fromLatin1(from);
        draft.kontoHG = QString(QLatin1Char(to[0]));
        draft.kontoUG = QString::fromLatin1(to);
        draft.bemerk = bemerk;
        // There is no payee either; the field takes the second text, "vom Girokonto" for cash
        // drawn from the machine.
        draft.empfangText = inText;
        return add(draft);
    }
};

// A bank statement per month and account: the bookings of the month carry its number.
// For a transfer the statement belongs to the outgoing half.
Entry& statement(Entry& e, const QDate& d, int account)
{
    // Six digits: the year in two, then account times 100 plus month in four. March 2024 on
    // account 1 gives 24 and 0103, so "240103". The account must stay below 100 to keep the
    // length.
    const QString number = QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                           + QString::number(account * 100 + d.month()).rightJustified(4, QLatin1Char('0'));
    if (e.draft.kind == QLatin1String("U")) {
        e.draft.belegart2 = QStringLiteral("KA");
        e.draft.beleg2 = number;
    } else {
        e.draft.belegart = QStringLiteral("KA");
        e.draft.beleg = number;
    }
    return e;
}

// Only marks the entry. The number is fetched in post(), right before the booking is made, when
// the earlier entries are already in the table.
void receipt(Entry& e) { e.autoVoucher = QStringLiteral("KB"); }

// Fills the book month by month, grouped by kind of payment and not by date; main() sorts
// afterwards. The fixed payments follow from year and month, the varying ones from the sequence.
// Entries of the same day keep the order in which they are added here.
void plan(Book& book)
{
    Sequence rnd;
    // Starts at the vehicle's KmAnfang plus a distance driven before the first fill-up. The
    // counter runs on over the whole period, so the readings in the fuel bookings only rise.
    int km = 41800 + 6350;
    // `month` is the first of a month throughout, so adding a month never meets a day that the
    // next month lacks.
    for (QDate month = kFirstDay; month <= kLastDay; month = month.addMonths(1)) {
        const int y = month.year(), m = month.month();
        const QDate last = QDate(y, m, month.daysInMonth());
        const int raise = y - 2023; // yearly pay rise and price changes

        // Regular payments on the first working days.
        const QDate first = workdayAfter(month);
        // The rent is 890.00 up to June 2024 and 920.00 from July 2024 on; unlike the other prices
        // it does not follow `raise`.
        statement(book.booking("A", "01", "01", "101", first, y == 2023 || (y == 2024 && m < 7) ? 89000 : 92000,
                               "001", "Hausverwaltung Meyer", QStringLiteral("Miete Wohnung")),
                  first, 1);
        statement(book.transfer("101", "103", first, 50000, QStringLiteral("Sparrate"), QStringLiteral("Sparrate")),
                  first, 1);
        statement(book.transfer("101", "201", first, 20000, QStringLiteral("Geldautomat"),
                                QStringLiteral("vom Girokonto")),
                  first, 1);
        const QDate kita = workdayAfter(QDate(y, m, 3));
        statement(book.booking("A", "08", "01", "101", kita, 18000 + raise * 1000, "011", "Kita Sonnenschein"), kita,
                  1);
        const QDate tel = workdayAfter(QDate(y, m, 5));
        statement(book.booking("A", "07", "01", "101", tel, 3999, "008", "Netzanbieter"), tel, 1);
        const QDate mid = workdayAfter(QDate(y, m, 15));
        statement(book.booking("A", "01", "02", "101", mid, 8500 + raise * 700, "005", "Stadtwerke",
                               QStringLiteral("Abschlag Strom")),
                  mid, 1);
        statement(book.transfer("101", "201", mid, 20000, QStringLiteral("Geldautomat"),
                                QStringLiteral("vom Girokonto")),
                  mid, 1);
        const QDate verein = workdayAfter(QDate(y, m, 10));
        statement(book.booking("A", "05", "03", "101", verein, 2500), verein, 1);
        // True for January, April, July and October, the quarterly payments.
        if (m % 3 == 1) {
            const QDate q = workdayAfter(QDate(y, m, 15));
            statement(book.booking("A", "07", "02", "101", q, 5508, "009", "Beitragsservice"), q, 1);
            const QDate k = workdayAfter(QDate(y, m, 20));
            Entry& kfz = book.booking("A", "03", "03", "101", k, 18740 + raise * 900, "006", "Musterversicherung");
            kfz.draft.steuerUG = QStringLiteral("101");
            statement(kfz, k, 1);
        }

        // Salaries and child benefit at the end of the month.
        const QDate pay = workday(last.addDays(-2));
        // Pay day is two days before the end of the month, moved back to a weekday. In January
        // 2023 that is the 29th, a Sunday, so the salaries come on Friday the 27th, before the
        // last weekend's shopping.
        Entry& max = book.booking("E", "01", "01", "101", pay, 315000 + raise * 8500, "001", "Beispiel GmbH",
                                  QStringLiteral("Gehalt"));
        max.draft.steuerUG = QStringLiteral("101");
        statement(max, pay, 1);
        Entry& erika = book.booking("E", "01", "02", "101", pay, 128000 + raise * 3500, "002", "Stadtverwaltung",
                                    QStringLiteral("Gehalt"));
        erika.draft.steuerUG = QStringLiteral("101");
        statement(erika, pay, 1);
        const QDate kg = workdayAfter(QDate(y, m, 12));
        statement(book.booking("E", "03", "02", "101", kg, y == 2025 ? 25500 : 25000, "003", "Familienkasse",
                               QStringLiteral("Kindergeld")),
                  kg, 1);

        // Shopping every Saturday, the bakery every Sunday, from the purse
        // or the giro account; fuel about every other week.
        int week = 0;
        // The weekday branches exclude each other, so a day gets at most one of these purchases,
        // and the draws follow the calendar.
        for (QDate d = month; d <= last; d = d.addDays(1)) {
            if (d.dayOfWeek() == 6) {
                // `week` restarts each month: the first, third and fifth Saturday are paid from
                // the giro account, the second and fourth from the purse.
                const bool cash = week % 2 == 1;
                Entry& shop = book.booking("A", "02", "01", cash ? "201" : "101", d, rnd.next(6200, 14800), "002",
                                           "Frischemarkt", QStringLiteral("Wocheneinkauf"));
                receipt(shop);
                ++week;
            } else if (d.dayOfWeek() == 7) {
                // For a Sunday the next Saturday is six days on, since (6 - 7 + 7) % 7 is 6. A
                // purchase on a Saturday would give 0, the same day, which is why the weekly
                // shopping passes no day of its own.
                receipt(book.booking("A", "02", "02", "201", d, rnd.next(850, 1650), "003", "Bäckerei Krause",
                                     QStringLiteral("Brötchen"), nextSaturday(d)));
            } else if (d.dayOfWeek() == 4 && (d.day() <= 7 || (d.day() > 14 && d.day() <= 21))) {
                // Reached on the first and the third Thursday, days 1 to 7 and 15 to 21, so a
                // month has exactly two fill-ups. The three draws are separate statements because
                // C++ leaves the order of evaluating call arguments open, and the order decides
                // the numbers.
                const int liters = rnd.next(3400, 4900); // hundredths of a litre
                const int price = rnd.next(165, 189);    // cents per litre
                km += rnd.next(520, 760);
                // Hundredths of a litre times cents per litre gives hundredths of a cent; adding
                // 50 before the division rounds to the nearest cent. 43.33 litres at 175 cents
                // make 758275, and with 50 added 7583 cents. The kilometre reading travels in the
                // remark.
                Entry& fuel = book.booking("A", "04", "01", "101", d, (qint64(liters) * price + 50) / 100, "004",
                                           "Tankstelle am Ring", QString::number(km), nextSaturday(d));
                // The fraction is padded to two digits: 3405 becomes "34.05", where plain digits
                // would read "34.5".
                fuel.draft.menge = QString::number(liters / 100) + QLatin1Char('.')
                                   + QString::number(liters % 100).rightJustified(2, QLatin1Char('0'));
                fuel.draft.me = QStringLiteral("Liter");
                receipt(fuel);
            }
        }
        // Eating out once a month, paid in cash.
        const QDate dinner = workday(QDate(y, m, 20)).addDays(1 + (m % 2));
        // Dinner falls one day after the weekday found for the 20th in even months and two days
        // after it in odd ones, so between the 19th and the 22nd. In January 2023 the 20th is a
        // Friday, dinner is on Sunday the 22nd and is typed in on the 28th.
        receipt(book.booking("A", "05", "02", "201", dinner, rnd.next(4800, 9600), nullptr, nullptr,
                             QStringLiteral("Essen gehen"), nextSaturday(dinner)));

        // Seasonal payments.
        if (m == 1) {
            const QDate d = workdayAfter(QDate(y, 1, 10));
            Entry& h = book.booking("A", "03", "01", "101", d, 8950 + raise * 300, "006", "Musterversicherung");
            h.draft.steuerUG = QStringLiteral("101");
            statement(h, d, 1);
        }
        if (m == 3) {
            const QDate d = workdayAfter(QDate(y, 3, 1));
            statement(book.booking("A", "03", "02", "101", d, 12400, "006", "Musterversicherung"), d, 1);
            const QDate s = workdayAfter(QDate(y, 3, 22));
            statement(book.booking("A", "04", "04", "101", s, 14600, "010", "Stadtkasse"), s, 1);
        }
        if (m == 4 || m == 10) {
            const QDate d = workdayAfter(QDate(y, m, 8));
            // A draw made only in April and October. Giving another month a workshop visit also
            // shifts the random amounts that come after it.
            Entry& w = book.booking("A", "04", "02", "101", d, rnd.next(18000, 46000), "007", "Autohaus Weber",
                                    m == 4 ? QStringLiteral("Reifenwechsel") : QStringLiteral("Inspektion"));
            w.draft.steuerUG = QStringLiteral("201");
            statement(w, d, 1);
        }
        if (m == 5) {
            const QDate d = workdayAfter(QDate(y, 5, 24));
            statement(book.booking("A", "01", "03", "101", d, 21480 + raise * 2500, "005", "Stadtwerke",
                                   QStringLiteral("Nebenkosten ") + QString::number(y - 1)),
                      d, 1);
        }
        if (m == 9) {
            const QDate d = workdayAfter(QDate(y, 9, 14));
            statement(book.booking("E", "03", "03", "101", d, 64300 + raise * 11000, "004", "Finanzamt",
                                   QStringLiteral("Einkommensteuer ") + QString::number(y - 1)),
                      d, 1);
        }
        if (m == 12) {
            const QDate d(y, 12, 31);
            // Interest is dated 31 December even on a weekend. It goes to the savings accounts 102
            // and 103, whose statements are numbered as accounts 2 and 3: "230212" and "230312"
            // for 2023.
            statement(book.booking("E", "02", "01", "102", d, 2500 + raise * 40, nullptr, nullptr,
                                   QStringLiteral("Zinsen ") + QString::number(y)),
                      d, 2);
            statement(book.booking("E", "02", "01", "103", d, 8200 + raise * 3100, nullptr, nullptr,
                                   QStringLiteral("Zinsen ") + QString::number(y)),
                      d, 3);
        }
        if (m == 11) {
            // One visit to the department store, split into its parts.
            const QDate d = QDate(y, 11, 18).addDays(6 - QDate(y, 11, 18).dayOfWeek());
            // The day above is the Saturday in the week of 18 November: the 18th in 2023, the 23rd
            // in 2024, the 22nd in 2025. In 2023 the parts are 89.90, 45.99 and 23.50, together
            // 159.39.
            const qint64 parts[] = {8990 + raise * 500, 4599, 2350};
            const qint64 total = parts[0] + parts[1] + parts[2];
            // Read together with `hgs` and `parts` by index: clothing 06/01, toys 08/02, bakery
            // goods 02/02.
            const char* ugs[] = {"01", "02", "02"};
            const char* hgs[] = {"06", "08", "02"};
            for (int i = 0; i < 3; ++i) {
                Entry& part = book.booking("A", hgs[i], ugs[i], "101", d, parts[i], "013", "Kaufhaus am Markt",
                                           {}, nextSaturday(d));
                // The three parts share one voucher number and each carries the total of the visit
                // in `summe`. The fixed ending 0001 is enough because a year has a single split
                // purchase; a second one would need its own number.
                part.draft.splitting = true;
                part.draft.summe = amountText(total);
                part.draft.belegart = QStringLiteral("SB");
                part.draft.beleg = QString::number(y % 100) + QStringLiteral("0001");
                part.splitStart = i == 0;
            }
        }
    }

    // Single events.
    {
        // The two purchases of this block and the next are the inventory objects of masterData();
        // date, price, useful life and number must agree with them.
        const QDate d(2023, 3, 14);
        Entry& nb = book.booking("A", "06", "03", "101", d, 129900, "012", "Elektromarkt", QStringLiteral("Notebook"));
        nb.draft.afa = true;
        nb.draft.nd = QStringLiteral("3");
        nb.draft.steuerUG = QStringLiteral("201");
        nb.invNr = QStringLiteral("000001");
        receipt(nb);
    }
    {
        const QDate d(2024, 2, 9);
        Entry& wm = book.booking("A", "06", "03", "101", d, 64900, "012", "Elektromarkt",
                                 QStringLiteral("Waschmaschine"));
        wm.draft.afa = true;
        wm.draft.nd = QStringLiteral("10");
        wm.draft.steuerUG = QStringLiteral("201");
        wm.invNr = QStringLiteral("000002");
        receipt(wm);
    }
    statement(book.booking("A", "05", "01", "101", QDate(2023, 7, 24), 124000, nullptr, nullptr,
                           QStringLiteral("Ferienwohnung Ostsee")),
              QDate(2023, 7, 24), 1);
    statement(book.booking("A", "05", "01", "101", QDate(2025, 8, 4), 168000, nullptr, nullptr,
                           QStringLiteral("Ferienhaus Toskana")),
              QDate(2025, 8, 4), 1);
    book.transfer("102", "103", QDate(2023, 6, 1), 200000, QStringLiteral("Umschichtung"),
                  QStringLiteral("vom Sparbuch"));
    // Holidays in Switzerland: francs bought from the giro account, spent
    // there. Every amount is a whole multiple of 1,07 CHF, so it has an
    // exact euro value at the table's rate.
    statement(book.transfer("101", "301", QDate(2024, 7, 15), 60000, QStringLiteral("Franken für Urlaub"),
                            QStringLiteral("Umtausch"), 64200),
              QDate(2024, 7, 15), 1);
    // The five payments come to 599.20 of the 642.00 francs bought, so 42.80 stay in the account.
    // The first, 321.00 francs, is exactly 300.00 euros at 1.07.
    const std::pair<QDate, qint64> swiss[] = {{QDate(2024, 7, 20), 32100}, {QDate(2024, 7, 22), 8560},
                                              {QDate(2024, 7, 24), 5350},  {QDate(2024, 7, 25), 3210},
                                              {QDate(2024, 7, 26), 10700}};
    // Runs parallel to `swiss`. Items 2 and 3 are the meals and go to category 02, the others to
    // 01; all are typed in together on Saturday, 27 July.
    const char* what[] = {"Hotel Interlaken", "Bergbahn", "Essen gehen", "Essen gehen", "Hotel Luzern"};
    for (int i = 0; i < 5; ++i)
        book.booking("A", "05", i == 2 || i == 3 ? "02" : "01", "301", swiss[i].first, swiss[i].second, nullptr,
                     nullptr, QString::fromUtf8(what[i]), QDate(2024, 7, 27));
}

void post(rt::FakeClock& clock, ui::RecordingDialogs& dialogs, const QList<Entry>& entries)
{
    // One service takes the entries in turn. Only the first part of a split purchase sets
    // nSplitLastRec, so the object must live on through the parts that follow.
    BookingService service;
    for (const Entry& e : entries) {
        // The clock is set outright and may step back, because entries come in order of purchase:
        // the rolls of Sunday, 1 January 2023 are typed in on the 7th, the rent after them on the
        // 2nd.
        clock.setNow(QDateTime(e.entered, QTime(19, 30)));
        service.draft = e.draft;
        // The number is asked for with the day of purchase, not the day of typing in. If none is
        // returned, the voucher number stays empty.
        if (!e.autoVoucher.isEmpty()) {
            service.draft.belegart = e.autoVoucher;
            service.draft.beleg = nextVoucherNumber(e.autoVoucher, e.datum).value_or(QString());
        }
        if (e.splitStart)
            service.nSplitLastRec = goEADB->LASTREC();
        const BookingOutcome out = service.PB_BUCHEN();
        // A recorded dialog counts as a failure even if the booking was posted, since nobody is
        // there to answer it. The list is not cleared in between, so a dialog shown while the
        // store was opened or filled stops the first booking. Posting ends at the first failure.
        if (out.status != BookingOutcome::Status::Posted || !dialogs.shown.isEmpty()) {
            fail(QStringLiteral("Buchung vom ") + e.datum.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": ")
                 + dialogs.texts().join(QStringLiteral(" | ")));
            return;
        }
        // Writing a field needs the right current record, so the table first goes to the record
        // the booking reported.
        if (!e.invNr.isEmpty()) {
            // The inventory page ties the purchase to its object.
            goEADB->GOTO(out.recno);
            if (!goEADB->FIELDPUT(QStringLiteral("InvNr"), e.invNr)) {
                fail(QStringLiteral("FIELDPUT InvNr"));
                return;
            }
            goEADB->COMMIT();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform when it is constructed. The
    // offscreen platform needs no display; a value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: musterdaten <archive>\n");
        return 2;
    }
    const QString archive = QString::fromLocal8Bit(argv[1]);
    // Measures real time, apart from the fixed clock. The result is only printed and does not
    // reach the archive.
    QElapsedTimer timer;
    timer.start();

    // The store is built in a folder that disappears when main() returns, on failure too; only the
    // archive remains.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return 1;
    }
    // Clock and dialogs are in place before the store is created, so code that asks them sees the
    // fixed time and the recorder from the start. The clock begins two days before the first
    // booking day.
    rt::FakeClock clock(QDateTime(QDate(2022, 12, 30), QTime(18, 0)));
    rt::Clock::setInstance(&clock);
    ui::RecordingDialogs dialogs;
    ui::Dialogs::setInstance(&dialogs);

    resetGlobals();
    gcDatenPfad = os::withSlash(tmp.path()) + QStringLiteral("data/");
    QDir().mkpath(gcDatenPfad);
    gcAchtung = QStringLiteral("A C H T U N G");
    gcMandant = QStringLiteral("M0");
    gcNutzerNr = QStringLiteral("00");
    gcErlaubnis = QStringLiteral("111111");
    MANDANTDB_NEU();
    NUTZERDB_NEU();
    OPENDBGLOBAL();
    // The opening euro amounts and the franc rate assume EUR as base currency, so another one is
    // treated like a client that did not open.
    if (!goEADB || gcBasisWE != QLatin1String("EUR"))
        fail(QStringLiteral("der Mandant M0 wurde nicht geöffnet"));

    if (!gFailed)
        masterData();
    Book book;
    plan(book);
    // The sort must be stable: it keeps the parts of a split purchase together and in order, with
    // the one that has splitStart first. It also fixes the order within a day, which std::sort
    // would leave to the library.
    std::stable_sort(book.entries.begin(), book.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.datum < b.datum; });
    if (!gFailed)
        post(clock, dialogs, book.entries);
    // Copied before closing, so the path does not depend on what closing does to the globals.
    const QString folder = gcMandantPfad;
    // The tables are closed before their files are packed, and also when a stage has failed; only
    // then does the run end.
    CLOSEDBGLOBAL();
    if (gFailed)
        return 1;

    std::vector<ziparc::FileToAdd> files;
    // A file on the list that does not exist ends the run before writing starts, so no incomplete
    // archive is made. The name is passed beside the full path, which changes with each temporary
    // folder.
    for (const QString& name : FILL_ARRAYDB(false)) {
        const QString file = os::resolve(folder + name);
        if (!QFileInfo(file).isFile()) {
            fail(QStringLiteral("es fehlt ") + name);
            return 1;
        }
        files.push_back({file, name});
    }
    QString error;
    if (!ziparc::writeArchive(archive, files, &error)) {
        fail(error);
        return 1;
    }
    // Both objects live on the stack of main(), so the global pointers to them are taken back
    // before they go.
    rt::Clock::setInstance(nullptr);
    ui::Dialogs::setInstance(nullptr);
    std::printf("musterdaten: %lld Buchungen in %s (%lld ms)\n", qlonglong(book.entries.size()), qPrintable(archive),
                qlonglong(timer.elapsed()));
    return 0;
}
