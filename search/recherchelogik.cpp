/*
 * Turns the choices of the search pages into index ranges over the bookings, and reads, sums and
 * marks bookings through the shared table servers. A range is first worked out as a plain value
 * and only then set on a server, after which the list sum follows that range. The voucher
 * functions look up a voucher, its balances and its bookings' names. Marking reads the records in
 * file order, but writes in index order. Apart from the list sum, which returns to its record, the
 * functions that use the servers leave their order or position changed.
 */
#include "search/recherchelogik.h"

#include "core/belegnummer.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "reports/reportcells.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace recherche {

namespace {

// Above every date digit and blank of a key: a top scope of prefix + blanks
// + this passes over the entries whose text part is blank.
const QString kPastDates = QString(QChar(0xFF));

// The date follows the prefix as year, month and day digits, so text order within one prefix is
// date order.
QString prefixScope(const QString& prefix, const QDate& d)
{
    return prefix + rt::DTOS(d);
}

// The flag at the end is true for ranges bounded by dates and false for the others in this code.
Scope dated(const QString& tag, const QString& prefix, const ScopeChoice& c)
{
    return {tag, prefixScope(prefix, c.from), prefixScope(prefix, c.to), true};
}

// Every booking of kind K whose text part (of `width` characters after
// `lead`) is not blank.
Scope nonBlank(const QString& tag, const QString& kind, const QString& lead, int width)
{
    // The top lies past the blank entries, for instance "A", 20 blanks and the high character. The
    // bottom is just the bare prefix, meant to cover all longer keys that begin with it.
    return {tag, kind + lead + rt::Space(width) + kPastDates, kind + lead, false};
}

} // namespace

// Each range is a tag plus a key prefix in the order kind, group, account. Kind "A", group "01"
// and account "02" on the finance account page give the tag EABAKTO and bounds that start with
// "A0102", followed by the dates.
std::optional<Scope> scopeFor(const ScopeChoice& c)
{
    const QString k = rt::Empty(c.kind) ? QString() : c.kind;
    const QString& g = c.group;
    // An account has meaning only within its group, so it is dropped when no group is chosen.
    const QString u = g.isEmpty() ? QString() : c.account;
    switch (c.page) {
    case PageKind::Finanzkonto:
        // This page has separate tags for keys without a kind, because an empty kind here means
        // bookings of all kinds.
        if (g.isEmpty())
            return k.isEmpty() ? dated(QStringLiteral("EADatum"), {}, c) : dated(QStringLiteral("EABA"), k, c);
        if (u.isEmpty())
            return k.isEmpty() ? dated(QStringLiteral("EAKTOHG"), g, c) : dated(QStringLiteral("EABAKTOHG"), k + g, c);
        return k.isEmpty() ? dated(QStringLiteral("EAKTO"), g + u, c) : dated(QStringLiteral("EABAKTO"), k + g + u, c);
    case PageKind::Sachkonto:
        if (g.isEmpty())
            return dated(QStringLiteral("EABA"), k, c);
        if (u.isEmpty())
            return dated(QStringLiteral("EABAHG"), k + g, c);
        return dated(QStringLiteral("EABAHGUG"), k + g + u, c);
    case PageKind::Steuerkonto:
        // Both dates are required on this page; the caller gets no range and has to deal with
        // that.
        if (c.from.isNull() || c.to.isNull())
            return std::nullopt;
        if (g.isEmpty())
            return dated(QStringLiteral("EABA"), k, c);
        if (u.isEmpty())
            return dated(QStringLiteral("EABASTHG"), k + g, c);
        return dated(QStringLiteral("EABASTKZ"), k + g + u, c);
    case PageKind::EmpAbs: {
        // The keywords are recognised in any case and with blanks around them.
        const QString v = rt::Upper(rt::AllTrim(c.special));
        // The dates of the choice are not used here: the key has the name before the date, so one
        // range cannot limit both.
        if (v == QLatin1String("ALLE"))
            return nonBlank(QStringLiteral("BAEAName"), k, {}, 20);
        // Three blanks in place of the number, followed by a name that is not blank: payees
        // entered by name without a number.
        if (v == QLatin1String("OHNENR"))
            return nonBlank(QStringLiteral("BAEAKName"), k, rt::Space(3), 20);
        // Covers the three-digit numbers from 000 to 999, again without regard to the dates.
        if (v == QLatin1String("MITNR"))
            return Scope{QStringLiteral("EABAEAK"), k + QStringLiteral("000"), k + QStringLiteral("999"), false};
        // A blank name is one fixed prefix of 20 blanks, so the dates can limit the range here.
        if (v == QLatin1String("OHNE"))
            return dated(QStringLiteral("BAEAName"), k + rt::Space(20), c);
        // The number goes into the key as given; the trimmed, upper-cased copy serves only the
        // keyword tests.
        return dated(QStringLiteral("EABAEAK"), k + c.special, c);
    }
    case PageKind::Bemerkung:
        // Unlike the payee keywords, these must match exactly, dashes included.
        if (c.special == QLatin1String("-ALLE-"))
            return nonBlank(QStringLiteral("BABemerk"), k, {}, 24);
        if (c.special == QLatin1String("-OHNE-"))
            return dated(QStringLiteral("BABemerk"), k + rt::Space(24), c);
        // The remark takes 24 characters in the key. "Miete" gets 19 blanks behind it so that the
        // date starts at its place.
        return dated(QStringLiteral("BABemerk"), k + rt::PadR(c.special, 24), c);
    }
    return std::nullopt;
}

// The order comes first because the range belongs to the order in force. Afterwards the server
// stands on the last booking of the range.
void applyScope(table::DBSERVER& server, const Scope& scope)
{
    server.SETORDER(scope.tag);
    server.ORDERSCOPE(table::TOPSCOPE, scope.top);
    server.ORDERSCOPE(table::BOTTOMSCOPE, scope.bottom);
    server.GOBOTTOM();
}

// Sums whatever the server's current order and range let through, so the range must be set before.
// For kind "A" the sign is turned: -10 and -20 give 30.
Money listSum(table::DBSERVER& server, const QString& kind)
{
    const std::uint32_t recno = server.RECNO();
    const int pos = server.FIELDPOS(fld::EADB::Betrag_BW);
    Money sum;
    if (pos > 0)
        for (server.GOTOP(); !server.EoF(); server.SKIP())
            sum += server.fieldMoney(pos);
    // The walk ends past the last booking; this takes the server back to the record the list stood
    // on.
    server.GOTO(recno);
    return kind == QLatin1String("A") ? -sum : sum;
}

QString sumText(Money sum)
{
    // A sum over many bookings can pass the picture: it is shown whole.
    return rt::pictureText(sum.toDouble(), QStringLiteral("99,999,999.99"));
}

// Moves the shared booking server to the record and leaves it there. The result is empty when the
// table is not open or the record cannot be reached.
VoucherDisplay voucherDisplay(std::uint32_t nRecno)
{
    if (!goEADB || !goEADB->GOTO(nRecno))
        return {};
    const QString beleg = rt::Trim(goEADB->FIELDGET(fld::EADB::Beleg).toString());
    if (beleg.isEmpty())
        return {QStringLiteral("kein Beleg"), QStringLiteral(" ")};
    // A voucher for which no sum comes back is shown with a zero amount.
    return {beleg, voucherSum(nRecno).value_or(Money()).toString()};
}

namespace {

// The caller must have set the order that fits the key, since this only seeks. A closed table or
// an unknown key gives an empty name.
QString nameOf(table::DBSERVER* server, table::Field name, const QString& key)
{
    if (!server || !server->SEEK(key))
        return QString();
    return server->FIELDGET(name).toString();
}

} // namespace

// The old balance is the one before the voucher's first booking, the new one adds the voucher's
// sum. With a first booking of -50 and a balance of 950 the old balance is 1000; a voucher sum of
// -80 then gives 920.
VoucherDetails voucherDetails(const VoucherRow& voucher)
{
    VoucherDetails d;
    d.zugang = voucher.zugang;
    d.abgang = voucher.abgang;
    d.belSumme = voucher.belSumme;
    // Bookings without a voucher are never a voucher's bookings.
    d.lookup = rt::Empty(voucher.beleg) ? QStringLiteral("XXXXXXXX") : voucher.beleg;
    // Without the booking table the old balance stays at its initial value and no rows are
    // collected.
    if (!goEADB) {
        d.newBalance = d.belSumme;
        return d;
    }
    table::DBSERVER& ea = *goEADB;
    ea.SETORDER(QStringLiteral("Beleg"));
    const bool found = ea.SEEK(d.lookup);
    const int posBetrag = ea.FIELDPOS(fld::EADB::Betrag);
    const int posSaldo = ea.FIELDPOS(fld::EADB::Saldo);
    if (found)
        d.oldBalance = ea.fieldMoney(posSaldo) - ea.fieldMoney(posBetrag);
    d.newBalance = d.oldBalance + d.belSumme;

    // The name tables get their orders once before the loop, because nameOf relies on them for
    // each row.
    if (goFinUGDB)
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    if (goHGDB)
        goHGDB->SETORDER(QStringLiteral("SaHG"));
    if (goUGDB)
        goUGDB->SETORDER(QStringLiteral("SaUG"));
    if (goEmpfangDB)
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));

    // Both sides are trimmed, as the field's text can carry trailing blanks that the lookup lacks.
    const QString wanted = rt::Trim(d.lookup);
    auto text = [&](table::Field f) { return ea.FIELDGET(f).toString(); };
    // Read while the server still stands on the first booking; the loop moves it on.
    const QString firstKto = found ? text(fld::EADB::KTO) : QString();
    for (; found && !ea.EoF() && rt::Trim(text(fld::EADB::Beleg)) == wanted; ea.SKIP()) {
        const QString ba = text(fld::EADB::BA);
        const QString kto = text(fld::EADB::KTO);
        const QString hg = text(fld::EADB::HG);
        // The order of the cells is fixed: voucherList drops the fourth, the balance, and matches
        // the rest to its captions by position.
        d.rows.append({ba,
                       rt::DTOC(ea.FIELDGET(fld::EADB::Datum).toDate()),
                       reportcells::amountText(ea.fieldMoney(posBetrag).toDouble()),
                       reportcells::amountText(ea.fieldMoney(posSaldo).toDouble()),
                       text(fld::EADB::WE),
                       rt::Trim(nameOf(goFinUGDB.get(), fld::FinUG::Benennung, kto)),
                       nameOf(goHGDB.get(), fld::HGDB::Benennung, ba + hg),
                       nameOf(goUGDB.get(), fld::UGDB::Benennung, ba + hg + text(fld::EADB::UG)),
                       rt::Trim(text(fld::EADB::Bemerkung)),
                       nameOf(goEmpfangDB.get(), fld::Empf::Benennung, ba + text(fld::EADB::EAK))});
        // The test comes after the append, so the first booking on another finance account is
        // still in the rows, and the walk ends with it.
        if (kto != firstKto) {
            d.otherAccounts = true;
            break;
        }
    }
    return d;
}

// The seek is a soft one: when the number does not exist, the server stops at the next higher one
// and that record is returned. 0 means that there is none, or that the table is not open.
std::uint32_t findVoucher(const QString& number)
{
    if (!goBelegDB)
        return 0;
    goBelegDB->SETORDER(QStringLiteral("Beleg"));
    goBelegDB->SEEK(number, true);
    return goBelegDB->EoF() ? 0 : goBelegDB->RECNO();
}

// ---------------------------------------------------------------- marking

namespace {

// Windows-1252 byte → byte of its upper case (rt::Upper one character at a
// time); a character whose upper case has no byte keeps its own.
const std::array<char, 256>& upperBytes()
{
    // Built on the first call and kept, so the search over many records costs one table access per
    // byte.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QString c = rt::fromCp1252(QByteArray(1, char(b)));
            // The byte of "ä" becomes that of "Ä". The upper case of the micro sign is a Greek
            // capital letter without a byte, so that sign stays as it is.
            const int u = c.isEmpty() ? -1 : rt::cp1252Byte(c.at(0).toUpper());
            t[size_t(b)] = char(u >= 0 ? u : b);
        }
        return t;
    }();
    return table;
}

// The search text as upper-cased field bytes; none when no field can hold it.
std::optional<QByteArray> needleOf(const QString& text)
{
    const auto& up = upperBytes();
    QByteArray out;
    for (QChar c : text) {
        const QChar wanted = c.toUpper();
        int byte = -1;
        // Looks for a byte whose upper case equals the wanted one instead of converting the
        // character itself. A Greek small mu, which has no byte, thus still finds the micro sign.
        for (int b = 0; b < 256 && byte < 0; ++b) {
            const QString f = rt::fromCp1252(QByteArray(1, char(b)));
            if (!f.isEmpty() && f.at(0).toUpper() == wanted)
                byte = b;
        }
        // One character that no field can hold makes the whole text impossible to find.
        if (byte < 0)
            return std::nullopt;
        out.append(up[size_t(byte)]);
    }
    return out;
}

// The needle must already be upper-cased by the same table. Only the first 256 bytes of a field
// are searched.
bool containsUpper(QByteArrayView field, const QByteArray& needle)
{
    const auto& up = upperBytes();
    std::array<char, 256> buf;
    const qsizetype n = std::min<qsizetype>(field.size(), qsizetype(buf.size()));
    // The cast is needed because char may be signed, and a byte such as that of "ä" would then
    // give a negative index.
    for (qsizetype i = 0; i < n; ++i)
        buf[size_t(i)] = up[static_cast<unsigned char>(field[i])];
    return std::string_view(buf.data(), size_t(n)).find(std::string_view(needle.constData(), size_t(needle.size())))
           != std::string_view::npos;
}

} // namespace

QString markOf(MarkField field)
{
    return field == MarkField::Payee ? QStringLiteral("B ") : QStringLiteral("A ");
}

// Brings the marks in line with the search and writes only where something changes. A match
// without the full mark gets it, even over the other search's letter; a booking that no longer
// matches loses the mark only if it carries this search's own letter.
MarkResult markBookings(const MarkRequest& request)
{
    MarkResult result;
    // An empty text would be found in each field, so it ends here and leaves existing marks as
    // they are.
    if (request.text.isEmpty() || !goEADB)
        return result;
    const bool payee = request.field == MarkField::Payee;
    const QString mark = markOf(request.field);
    const char own = mark.at(0).toLatin1();
    const std::optional<QByteArray> needle = needleOf(request.text);
    // No byte equals -1, so without a kind nothing matches and the pass only clears marks.
    const int kindByte = request.kind.isEmpty() ? -1 : rt::cp1252Byte(request.kind.at(0));

    DLGPROGRESS progress(nullptr);
    progress.CAPTION(payee ? QStringLiteral("Suche ") + request.label + QStringLiteral(" ...")
                           : QStringLiteral("Suche Bemerkung..."));
    progress.CANCEL(false);
    table::DBSERVER& ea = *goEADB;
    progress.COUNT(ea.LASTREC());
    progress.SHOW();
    progress.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    ea.SETORDER(payee ? QStringLiteral("BAEAName") : QStringLiteral("BABemerk"));
    const int posBA = ea.FIELDPOS(fld::EADB::BA);
    const int posText = ea.FIELDPOS(payee ? fld::EADB::EAName : fld::EADB::Bemerkung);
    const int posMark = ea.FIELDPOS(fld::EADB::ZS2);
    const QList<table::FieldDef>& fields = ea.fields();
    // Starts at 1 for the deletion flag in front of the fields. Fields at offset 1 with width 2
    // and offset 3 with width 8 make 11.
    int recordLength = 1;
    for (const table::FieldDef& f : fields)
        recordLength = std::max(recordLength, f.offset + f.width);
    auto field = [&](const char* record, int pos) {
        // Positions count from 1; a field the table lacks gives an empty view, which the tests
        // below treat as no match and no mark.
        if (pos < 1)
            return QByteArrayView();
        const table::FieldDef& f = fields.at(pos - 1);
        return QByteArrayView(record + f.offset, f.width);
    };
    // What the pass does to a booking, from its bytes.
    enum Step : std::uint8_t { Keep = 0, Mark = 1, Clear = 2, Flagged = 4 }; // Flagged: marked deleted
    auto stepOf = [&](const char* record) {
        const QByteArrayView ba = field(record, posBA);
        const bool match = needle && !ba.isEmpty() && static_cast<unsigned char>(ba[0]) == kindByte
                           && containsUpper(field(record, posText), *needle);
        const QByteArrayView current = field(record, posMark);
        // The letter alone decides about clearing, while a booking counts as marked only if a
        // blank follows it. "A" followed by another character is therefore written again on a
        // match.
        const bool carries = !current.isEmpty() && current[0] == own;
        const bool marked = carries && (current.size() < 2 || current[1] == ' ');
        // A dBASE record starts with "*" when it is marked deleted. This bit is kept beside the
        // step, so both fit one byte.
        const std::uint8_t flag = record[0] == '*' ? Flagged : Keep;
        return std::uint8_t((match && !marked ? Mark : !match && carries ? Clear : Keep) | flag);
    };
    // Every booking is looked at, in file order by blocks: in the order's
    // walk the records lie scattered over the file and each would be waited
    // for. The marks are then written in the order's walk, as the table
    // stood when read; should anything else change it meanwhile, the rest
    // of the bookings are read as they come.
    std::uint64_t expected = ea.changeSerial();
    // One more than the number of records, as record numbers start at 1 and serve directly as
    // index.
    std::vector<std::uint8_t> steps(std::size_t(ea.LASTREC()) + 1);
    // If the block read fails, the steps are not relied on and each booking is read singly from
    // the start.
    bool live = !ea.readRecordsAt(1, ea.LASTREC(),
                                  [&](std::uint32_t recno, const char* record) { steps[recno] = stepOf(record); });
    QByteArray record;
    qint64 counter = 0;
    for (const std::uint32_t recno : ea.orderRecords()) {
        // Once set, this stays set: after a change from elsewhere the steps worked out beforehand
        // may be out of date.
        live = live || ea.changeSerial() != expected;
        std::uint8_t step = recno < steps.size() ? steps[recno] : std::uint8_t(Keep);
        if (live) {
            if (!ea.readRecordAt(recno, record) || record.size() < recordLength)
                record = QByteArray(recordLength, ' '); // what the server shows of a record it cannot read
            step = stepOf(record.constData());
        }
        // The flag alone does not skip a booking; the server decides whether deleted ones are
        // hidden at present. Skipped bookings do not count for the progress bar.
        if ((step & Flagged) && ea.isHidden(recno))
            continue;
        bool ok = true;
        if (step & (Mark | Clear)) {
            // Writing goes to the current record, so the server has to be moved there first;
            // bookings that need no change are spared this.
            ea.GOTO(recno);
            if (step & Mark) {
                ok = ea.FIELDPUT(posMark, mark.left(1));
                ++result.marked;
            } else {
                ok = ea.FIELDPUT(posMark, QStringLiteral(" "));
                ++result.cleared;
            }
            // The orders take the change in at once, as at the walk's next
            // step: their pages come out the same as that walk's.
            if (ok)
                ea.SKIP(0);
            // The pass's own write can change the serial too. Taking the new value keeps it from
            // being mistaken for a change from elsewhere.
            expected = ea.changeSerial();
        }
        if (!ok) {
            result.error = ea.lastError();
            break;
        }
        // The bar moves on every tenth booking, at 1, 11, 21 and so on.
        if (counter % 10 == 0)
            progress.UPDATEBAR(++counter);
        else
            ++counter;
    }
    // Where the walk through the order would have ended: past its last
    // booking (on the one whose mark failed).
    if (result.error.isEmpty())
        counter == 0 ? void(ea.GOTOP()) : void(ea.GOTO(0));
    // Also runs after a failed mark, so the marks written until then are committed. An error of
    // the commit is reported only if there was none before it.
    if (!ea.COMMIT() && result.error.isEmpty())
        result.error = ea.lastError();
    progress.ENDDIALOG();
    return result;
}

} // namespace recherche
