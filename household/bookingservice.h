#pragma once
// The logic of the booking entry page without its widgets: validation,
// posting, scheduled bookings and changes. The page fills a BookingDraft
// from its controls and calls the same operations, so every rule exists once.
// Boxes go through the Dialogs seam, "today" comes from the Clock.
#include "platform/rt/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>

namespace table {
class DBSERVER;
}

class QWidget;

// The form values the operations read (controls of the booking entry page).
struct BookingDraft {
    QString kind = QStringLiteral("A"); // BUCHART: "A", "E", "U"; "W" when no kind button is pressed
    QDate datum;                        // DP_DATUM
    QString betrag;                     // SE_BETRAG text (an amount expression)
    QString summe;                      // SE_SUMME text: split total, or the to-amount of a transfer
    QString menge;                      // SE_MENGE text
    // Values of the account boxes; none when no entry is selected.
    std::optional<QString> hgruppe;     // CB_HGRUPPE: category main group
    std::optional<QString> ugruppe;     // CB_UGRUPPE: category sub-account, or the from-account
    std::optional<QString> kontoHG;     // CB_KONTOHG: finance group
    std::optional<QString> kontoUG;     // CB_KONTOUG: finance account, or the to-account
    QString steuerUG;                   // CB_STEUERUG value
    QString empfangValue;               // CB_EMPFANG value (payee key of the chosen entry)
    QString empfangText;                // CB_EMPFANG current text
    QString bemerk;                     // CB_BEMERK current text
    QString me;                         // CB_ME current text
    QString belegart = QStringLiteral(" "); // CB_BELEGART value (a blank: "kein Beleg")
    QString beleg;                      // SE_BELEG text
    QString belegart2 = QStringLiteral(" "); // CB_BELEGART2 value (from-account of a transfer)
    QString beleg2;                     // SE_BELEG2 text
    bool splitting = false;             // CHB_SPLITTING
    bool afa = false;                   // CHB_AFA
    QString nd;                         // SE_ND text
    std::uint32_t gridRecno = 0;        // record number of the grid's current booking (0: none)

    bool operator==(const BookingDraft&) const = default;
};

// What a posting or change did.
struct BookingOutcome {
    enum class Status {
        Posted,    // journal record(s) written
        Scheduled, // stored as scheduled booking(s)
        Declined,  // the user answered No
        Refused,   // a check refused (its box was shown)
    };
    Status status = Status::Refused;
    std::uint32_t recno = 0; // first record written (outgoing half of a transfer)
    bool splitEnded = false; // the completing part of a split voucher was written
    std::optional<QString> summe2; // new text of SE_SUMME2 in split mode
    // The amount fields as evaluated, for the form to show.
    QString betragText;
    QString summeText;
    // The booking was changed elsewhere since the form loaded it: nothing
    // was written and the form is to show it as stored.
    bool changedElsewhere = false;

    bool written() const { return status == Status::Posted || status == Status::Scheduled; }
};

class BookingService {
public:
    explicit BookingService(QWidget* owner = nullptr) : m_owner(owner) {}

    BookingDraft draft;
    // Record count of the bookings table when split mode was switched on.
    std::uint32_t nSplitLastRec = 0;

    // ---- validation ----
    bool TESTERLAUBNIS(const QString& cBA, bool lNeu, bool lTermin);
    QString TESTABGLEICHEA(bool lNeu);
    QString TESTABGLEICHUMBUCH(bool lNeu);

    // ---- posting ----
    // "Buchen" of the journal page: right, kind, then BUCHEN or BUCHENUMBUCH.
    BookingOutcome PB_BUCHEN();
    BookingOutcome BUCHEN(const QString& cBA);
    BookingOutcome BUCHENUMBUCH();
    // A due scheduled booking of kind cBA ("A", "E", "U") from the form:
    // the checks of a new booking with the due test, the fuel test under
    // "Eingabefehler", then one journal record or a transfer pair.
    BookingOutcome BUCHENTERMIN(const QString& cBA);
    // The list row(s) a posting comes from (a scheduled or automatic
    // booking): `remove` takes them off `rows`, and goes in the posting's
    // commit, so that the booking is never stored with its row still
    // listed, nor the row gone without it. For the postings until it is
    // given again (null and none: a posting of its own).
    void takeAlong(table::DBSERVER* rows, std::function<bool()> remove);

    // ---- changing ----
    BookingOutcome PB_ANDERS();
    BookingOutcome ANDERS();
    BookingOutcome ANDERSUMBUCH();
    // Keeps the stored fields a change writes of journal booking `recno`
    // (and of its transfer partner) as the form loads it; 0 forgets them. A
    // change of that booking writes nothing once they differ from the file.
    void remember(std::uint32_t recno);
    // The text shown then.
    static QString changedElsewhereText();

    // ---- checks of the form ----
    Money REST(const QString& cBA);
    QString TESTFEHLERBENZIN(double nMenge);
    QString TESTFEHLERSPLITTBUCH(Money nSumme, Money nRest);
    QString TEST_EAK(const QString& cBA);
    QString TEST_EMPFANG(const QString& cBA);

    // ---- quick additions from the form ----
    // "Neu" beside the unit box (kinds "A" and "E"): stores the unit typed in
    // CB_ME after the question; answers it padded to 8, none when nothing
    // was stored.
    std::optional<QString> PB_NEUME();
    // "Neu" beside the payee box: a new payee (payer) of the kind, which the
    // bookings already carrying its name exactly take as their key; in a
    // transfer a remark of kind "U" for the to-account. Answers the new key
    // ("000" when none).
    QString PB_EMPNEU();
    // "Neu" beside the remark box; answers the record number (0: none).
    std::uint32_t PB_BEMNEU();

    // The split-voucher test with what it decides besides its text.
    struct SplitCheck {
        QString message;
        bool completes = false;        // this entry completes the voucher
        std::optional<QString> summe2; // SE_SUMME2 for a voucher not yet complete
    };
    SplitCheck checkSplit(Money nSumme, Money nRest) const;

    // Text of the refusal for an amount that does not fit its field.
    static QString amountTooLargeText(Money amount);
    // Text of the refusal for a currency without a rate row.
    static QString missingRateText(const QString& currency);
    // Texts of the refusals of a zero amount and of a transfer to its own account.
    static QString noAmountText();
    static QString sameAccountsText();
    // The refusal when a key a form still holds no longer names a row, as
    // after another window deleted it: `category` kind + HG + UG, `accounts`
    // finance-account keys, `taxAccount` kind + STK (empty or blank ones
    // name none). Empty while every one is there.
    static QString goneText(const QString& category, const QStringList& accounts, const QString& taxAccount);

private:
    // Writes one journal record ("A", "E", "UA", "UE"); lNeu false rewrites
    // the current record of goEADB. Answers its record number (0 on
    // failure). Called under a BookingCommit, which commits or drops it.
    std::uint32_t BUCHENEADB(const QString& cBA, Money nBetrag, bool lNeu);
    // Stores one scheduled record in a free row; "UA" takes two adjacent
    // rows and the following "UE" the second of them. Under a BookingCommit too.
    std::uint32_t BUCHENTERMINDB(const QString& cBA, Money nBetrag, bool lNeu = true);
    struct Planned {
        QString kto;
        Money betrag;
        bool needsRate = true; // the base fields will be written
        QString ba;            // as BUCHENEADB takes it: "A", "E", "UA", "UE"
        std::uint32_t recno = 0; // the booking rewritten, 0 for a new one
    };
    // The fields of the grid's current booking the checks compare.
    struct GridRecord {
        bool valid = false;
        QString ba, hg, ug, kto;
        QDate datum;
        Money betrag;
    };
    GridRecord gridRecord(std::uint32_t recno);
    // Evaluates SE_BETRAG and SE_SUMME as the focus loss would; false after
    // the evaluator's box.
    bool evaluateAmounts(bool withSumme, BookingOutcome& outcome);
    Money number(const QString& text) const;
    // Checks done before the first write: the amounts fit their field, and
    // for the journal every account currency has a rate, every base amount
    // fits, and so does every running balance and voucher total the write
    // moves. Empty when all is well.
    QString checkWrite(const QList<Planned>& records, bool journal) const;
    void warn(const QString& text, const QString& title) const;
    QString voucher(const QString& type, const QString& number) const;
    void payee(const QString& cBA, QString& eak, QString& name);
    QDate lockDate(const QString& kto) const;
    bool questionScheduled();
    // The check of the records a booking writes, then the question before a
    // scheduled one: false when the booking stops (declined when told no).
    bool mayWrite(const QList<Planned>& records, bool scheduled, BookingOutcome& outcome);

    // The written fields of journal record `recno` (and their deletion mark).
    QVariantList storedFields(std::uint32_t recno) const;
    // True after its box when the booking the form loaded is no longer
    // stored as it was then.
    bool changedSinceLoaded(BookingOutcome& outcome);

    // The posting's commit: the bookings, the vouchers (or the scheduled
    // rows) and the list row taken along; answers whether it is kept.
    bool endPosting(table::DBSERVER* bookings, table::DBSERVER* vouchers,
                    const std::function<bool()>& write);

    QWidget* m_owner = nullptr;
    table::DBSERVER* m_alongRows = nullptr;
    std::function<bool()> m_alongRemove;
    std::uint32_t m_pendingTerminPartner = 0;
    // What remember() took: the grid's record and each record read.
    std::uint32_t m_loadedRecno = 0;
    QList<std::pair<std::uint32_t, QVariantList>> m_loaded;
};
