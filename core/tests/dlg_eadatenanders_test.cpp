/*
 * Tests the dialog that changes a stored booking, and changeBooking, which decides whether that
 * dialog opens at all. The fixture fills a small ledger; a test stores bookings, plays the user
 * through run() by setting controls and calling the dialog's handlers, and then reads back fields,
 * balances and the recorded message boxes. SHOW() answers 1 after a save and 0 after a refusal or
 * a cancel. Where nothing may be written, a digest of the client's files is compared before and
 * after. Messages pile up over several runs within a test, so tests clear the record where they
 * need a fresh one.
 */
#include "ledgerfixture.h"

#include "core/dlg_eadatenanders.h"
#include "core/ledger.h"
#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "platform/os/filesync.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The user leaves a field.
void leave(QWidget* w)
{
    // Sent straight to the widget, so the handler for leaving a field runs at once, without a
    // visible window or real focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
}

// The user chooses the entry of `text` in a combo box.
void choose(QComboBox* c, const QString& text)
{
    // findText matches the whole text and its case by default. A missing entry ends only this
    // helper, not the calling test, which then goes on with the old selection.
    const int at = c->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    c->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand to reach the dialog's handler.
    emit c->activated(at);
}

// The user types a text into the edit part of a combo box.
void type(QComboBox* c, const QString& text)
{
    c->lineEdit()->setText(text);
    // setText emits textChanged but not textEdited; without this line the dialog would not take
    // the text as typed by the user.
    emit c->lineEdit()->textEdited(text);
}

} // namespace

// Gives the tests one set of accounts, categories, payees, tax keys and currencies, and the steps
// to run the dialog and read the result. The expected texts and balances in the tests rest on
// these rows, so a change to an opening balance or a name shifts them.
class ChangeDialogTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The number of the signed-in user is what a saved booking later carries in its ID field.
        signIn(QStringLiteral("07"));
        gcPictureBetrag = QString(20, QLatin1Char('X'));
        // Contains the digits, comma, operators and brackets from which the tests build their
        // amount expressions, such as "4*2,5".
        gcMaskeRechnen = QStringLiteral("1234567890,.+-*/()");
        ASSERT_EQ(gcBasisWE, "EUR");
        // The rates enter the base amounts: 20 USD at 0.9 are 18 EUR.
        currency("CHF", 1, 1.1);
        currency("USD", 1, 0.9);
        // The first digit of an account number is its group here: 101 and 102 belong to "Banken",
        // 201 and 202 to "Ausland". A test that moves a booking to 202 therefore has to choose
        // "Ausland" first.
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Banken"}});
        addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Ausland"}});
        account("101", "100,00");
        account("102", "500,00");
        account("201", "0,00", "CHF");
        account("202", "0,00", "USD");
        // Group numbers count within a booking kind, "A" for expenses and "E" for income, so a
        // category is found by kind, group and sub-account together.
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "05"}, {"Benennung", "Auto"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "06"}, {"Benennung", "Haushalt"}});
        addRow(*goHGDB, {{"BA", "E"}, {"HG", "01"}, {"Benennung", "Einkommen"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Tanken"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "02"}, {"Benennung", "Kleidung"}});
        addRow(*goUGDB, {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Gehalt"}});
        // Ties expense category 05/01 to a car. For bookings there the remark is labelled "Km
        // Stand", and saving asks for the odometer reading and a quantity.
        addRow(*goKfzDB, {{"HG", "05"}, {"UG", "01"}, {"Benennung", "Golf"}});
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Markt"}});
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "002"}, {"Benennung", "Tankstelle"}});
        // Uses the code 001 a second time, for income; looking a payee up by code alone could
        // return "Markt" instead of "Arbeitgeber".
        addRow(*goEmpfangDB, {{"BA", "E"}, {"EAK", "001"}, {"Benennung", "Arbeitgeber"}});
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"Benennung", "Vorsteuer"}});
        // A booking's tax key joins group and sub-account: group 1 with 02 is stored as "102".
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "VSt 19"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "02"}, {"Benennung", "VSt 7"}});
        // Taken from the fixture's clock; the day limits are tested with dates counted from this
        // value.
        today = clock.today();
    }

    // An expense of the household category, as posting stores it.
    quint32 expense(const QString& kto, QDate date, const char* betrag, QVariantMap more = {})
    {
        // A group or sub-account given by the caller wins, and a missing one becomes 06 or 01. As
        // `more` is passed by value, the caller's map stays as it was.
        more.insert(QStringLiteral("HG"), more.value(QStringLiteral("HG"), QStringLiteral("06")));
        more.insert(QStringLiteral("UG"), more.value(QStringLiteral("UG"), QStringLiteral("01")));
        return booking(kto, date, betrag, more);
    }
    // Runs the dialog on booking `recno`; `user` plays the user's part.
    int run(quint32 recno, const std::function<void(DLG_EADATENANDERS&)>& user)
    {
        DLG_EADATENANDERS dlg;
        dlg.SETUP(recno);
        // Stands in for the modal loop: when SHOW() executes the dialog, `user` acts on it and the
        // hook returns. Its 0 does not decide the result; a successful PB_ANDERS still makes
        // SHOW() answer 1.
        dialogs.onExec = [&](QDialog*) {
            user(dlg);
            return 0;
        };
        const int r = dlg.SHOW();
        // The hook refers to the local dialog and to `user`, so it must not outlive this call.
        dialogs.onExec = {};
        return r;
    }
    QString fieldOf(quint32 recno, const char* f)
    {
        // Order 0 and GOTO address the record by its number. This moves the shared table and drops
        // its index order, so code that seeks afterwards has to set an order again.
        goEADB->SETORDER(0);
        goEADB->GOTO(recno);
        return rt::Trim(goEADB->FIELDGET(QString::fromLatin1(f)).toString());
    }
    QDate dateOf(quint32 recno, const char* f)
    {
        goEADB->SETORDER(0);
        goEADB->GOTO(recno);
        // An empty date field comes back as an invalid QDate, which is how a test sees that a date
        // was cleared.
        return goEADB->FIELDGET(QString::fromLatin1(f)).toDate();
    }
    // Digest of every file of the client, to see that nothing was written.
    QByteArray clientDigest() const
    {
        QCryptographicHash h(QCryptographicHash::Sha1);
        const QDir dir(dataRoot + QStringLiteral("Mandant_M1"));
        // Sorted by name, so equal folders give equal digests. The names are hashed with the
        // contents, which makes an added, removed or renamed file show as well.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) {
                h.addData(name.toUtf8());
                h.addData(f.readAll());
            }
        }
        return h.result();
    }

    QDate today;
};

TEST_F(ChangeDialogTest, SetupShowsAnIncomeInItsAccountCurrency)
{
    // Account 201 is kept in CHF, so the field must show the stored 1250,00 and not a value
    // converted to EUR.
    const quint32 r = booking("201", today, "1250,00",
                              {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"WE", "CHF"}, {"EAK", "001"},
                               {"EAName", "Arbeitgeber"}, {"Bemerkung", "Juni"}});
    DLG_EADATENANDERS dlg;
    dlg.SETUP(r);
    EXPECT_EQ(dlg.bookingKind(), "E");
    EXPECT_EQ(dlg.SE_BETRAG->text(), "1250,00");
    EXPECT_EQ(dlg.FT_EMPFANG->text(), "Absender");
    EXPECT_EQ(dlg.FT_BETRAG->text(), "Betrag in CHF");
    // isVisibleTo tells whether the control would show if the dialog did. The dialog is never
    // shown here, so isVisible would be false for every control.
    EXPECT_FALSE(dlg.CHB_AFA->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.CB_HGRUPPE->currentText(), "Einkommen");
    EXPECT_EQ(dlg.CB_UGRUPPE->currentText(), "Gehalt");
    EXPECT_EQ(dlg.CB_KONTOUG->currentText(), "Konto 201");
    EXPECT_EQ(dlg.CB_EMPFANG->currentText(), "Arbeitgeber");
    EXPECT_EQ(dlg.value(dlg.CB_EMPFANG), "001");
    EXPECT_EQ(dlg.CB_BEMERK->currentText(), "Juni");
    EXPECT_EQ(dlg.FT_BEMERKUNG->text(), "Bemerkung");
    EXPECT_EQ(dlg.CB_BELEGART->currentText(), "kein Beleg");
    EXPECT_EQ(dlg.DP_DATUM->date(), today);
    EXPECT_EQ(dlg.windowTitle(), "Buchungsdaten ändern");
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(255, 160, 0));
}

TEST_F(ChangeDialogTest, SetupShowsDepreciationVoucherAndFuelLabel)
{
    // The minus sign of an expense is dropped for display and two decimals are filled in: "-8,5"
    // shows as "8,50". The voucher "ER230040" is split into its kind "ER" and the number, and tax
    // key "101" selects "VSt 19".
    const quint32 r = expense("101", QDate(2023, 5, 2), "-8,5",
                              {{"ND", 3}, {"AusBuchDat", QDate(2023, 12, 31)}, {"Beleg", "ER230040"},
                               {"STKZ", "101"}, {"ME", "Liter"}, {"Menge", "12"}});
    DLG_EADATENANDERS dlg;
    dlg.SETUP(r);
    EXPECT_EQ(dlg.SE_BETRAG->text(), "8,50");
    EXPECT_TRUE(dlg.CHB_AFA->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.CHB_AFA->isChecked());
    EXPECT_TRUE(dlg.SE_ND->isVisibleTo(&dlg));
    // A stored useful life is shown right-aligned in two places, hence the blank before the 3; the
    // proposed five years further down come without it.
    EXPECT_EQ(dlg.SE_ND->text(), " 3");
    EXPECT_TRUE(dlg.CHB_AUSBUCH->isChecked());
    EXPECT_TRUE(dlg.DP_AUSBUCHDAT->isEnabled());
    EXPECT_EQ(dlg.DP_AUSBUCHDAT->date(), QDate(2023, 12, 31));
    EXPECT_EQ(dlg.CB_BELEGART->currentText(), "Eingangsrechnung");
    EXPECT_EQ(dlg.SE_BELEGART->text(), "ER");
    EXPECT_EQ(dlg.SE_BELEG->text(), "230040");
    EXPECT_EQ(dlg.CB_STEUERUG->currentText(), "VSt 19");
    EXPECT_EQ(dlg.CB_ME->currentText(), "Liter");
    EXPECT_EQ(dlg.SE_MENGE->text().trimmed(), "12");

    // Without a useful life: the box unticked, the years hidden.
    const quint32 plain = expense("101", QDate(2023, 5, 2), "-3", {{"HG", "05"}, {"UG", "01"}});
    DLG_EADATENANDERS other;
    other.SETUP(plain);
    EXPECT_TRUE(other.CHB_AFA->isVisibleTo(&other));
    EXPECT_FALSE(other.CHB_AFA->isChecked());
    EXPECT_FALSE(other.SE_ND->isVisibleTo(&other));
    EXPECT_FALSE(other.CHB_AUSBUCH->isVisibleTo(&other));
    EXPECT_EQ(other.FT_BEMERKUNG->text(), "Km Stand");

    // Ticking it proposes five years and keeps the write-off controls off.
    other.CHB_AFA->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand, with the box already in
    // its new state as after a real click.
    other.BUTTONCLICK(other.CHB_AFA);
    EXPECT_EQ(other.SE_ND->text(), "5");
    EXPECT_TRUE(other.CHB_AUSBUCH->isVisibleTo(&other));
    EXPECT_FALSE(other.CHB_AUSBUCH->isChecked());
    EXPECT_FALSE(other.DP_AUSBUCHDAT->isEnabled());
}

// Without a stored write-off date the picker offers today, and a tick on
// "Ausbuchung" with the date left alone saves today.
TEST_F(ChangeDialogTest, WriteOffWithoutAStoredDateOffersToday)
{
    // The write-off date can be offered on two paths: when the user ticks depreciation in the
    // dialog, and when SETUP finds a useful life already stored.
    struct Fall {
        const char* what;
        QVariantMap felder;
        bool afaTicken;
    } const faelle[] = {
        {"depreciation ticked in the dialog", {}, true},
        {"stored depreciation", {{"ND", 4}}, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        // Booked thirty days ago, so a picker that offered the booking date instead of today would
        // be noticed.
        const quint32 r = expense("101", today.addDays(-30), "-800", f.felder);
        EXPECT_EQ(run(r, [&](DLG_EADATENANDERS& d) {
                      if (f.afaTicken) {
                          d.CHB_AFA->setChecked(true);
                          d.BUTTONCLICK(d.CHB_AFA);
                      }
                      EXPECT_EQ(d.DP_AUSBUCHDAT->date(), today);
                      d.CHB_AUSBUCH->setChecked(true);
                      d.BUTTONCLICK(d.CHB_AUSBUCH);
                      d.PB_ANDERS();
                  }),
                  1);
        EXPECT_EQ(dateOf(r, "AusBuchDat"), today);
    }
}

TEST_F(ChangeDialogTest, FieldEvents)
{
    // Uses up number 230010 for own vouchers. Choosing "Eigenbeleg" further down therefore
    // proposes 230020, the next step of ten.
    booking("101", QDate(2023, 2, 1), "-1", {{"Beleg", "EB230010"}});
    const quint32 r = expense("101", QDate(2023, 3, 1), "-5", {{"Beleg", "KA230010"}});
    DLG_EADATENANDERS dlg;
    dlg.SETUP(r);

    choose(dlg.CB_BELEGART, "Kontoauszug");
    // On leaving the field, the number is filled with zeros to six digits, "7" becoming "000007".
    dlg.SE_BELEG->setText("7");
    leave(dlg.SE_BELEG);
    EXPECT_EQ(dlg.SE_BELEG->text(), "000007");

    choose(dlg.CB_BELEGART, "kein Beleg");
    EXPECT_EQ(dlg.SE_BELEGART->text().trimmed(), "");
    EXPECT_EQ(dlg.SE_BELEG->text(), "");
    // With no voucher kind chosen, the empty number must stay empty and not be filled up to
    // "000000".
    leave(dlg.SE_BELEG);
    EXPECT_EQ(dlg.SE_BELEG->text(), "");

    choose(dlg.CB_BELEGART, "Eigenbeleg");
    EXPECT_EQ(dlg.SE_BELEGART->text(), "EB");
    EXPECT_EQ(dlg.SE_BELEG->text(), "230020");

    // Leaving the amount evaluates it: 4 times 2,5 becomes "10,00". An expression that cannot be
    // evaluated, such as the open bracket below, keeps its text for correction and brings one
    // message.
    dlg.SE_BETRAG->setText("4*2,5");
    leave(dlg.SE_BETRAG);
    EXPECT_EQ(dlg.SE_BETRAG->text(), "10,00");
    dlg.SE_BETRAG->setText("(2");
    leave(dlg.SE_BETRAG);
    EXPECT_EQ(dlg.SE_BETRAG->text(), "(2");
    EXPECT_EQ(dialogs.count(ui::BoxKind::Info), 1);

    // A new group lists its first sub-account and forgets the remark;
    // the sub-account brings the stored remark back.
    goEADB->SETORDER(0);
    // Written to the record after SETUP has read it. The remark was empty then, so "Brot" can only
    // appear in the dialog if the booking is read again when the sub-account is chosen.
    goEADB->GOTO(r);
    EXPECT_TRUE(goEADB->FIELDPUT(QStringLiteral("Bemerkung"), QStringLiteral("Brot")));
    goEADB->COMMIT();
    choose(dlg.CB_HGRUPPE, "Auto");
    EXPECT_EQ(dlg.CB_UGRUPPE->currentText(), "Tanken");
    EXPECT_EQ(dlg.FT_BEMERKUNG->text(), "Km Stand");
    EXPECT_EQ(dlg.CB_BEMERK->currentText(), "");
    choose(dlg.CB_HGRUPPE, "Haushalt");
    choose(dlg.CB_UGRUPPE, "Kleidung");
    EXPECT_EQ(dlg.CB_BEMERK->currentText().trimmed(), "Brot");
    EXPECT_EQ(dlg.FT_BEMERKUNG->text(), "Bemerkung");

    dlg.PB_EMPFALLE();
    EXPECT_EQ(dlg.CB_EMPFANG->count(), 3);
    EXPECT_EQ(dlg.CB_EMPFANG->itemText(2), "Tankstelle");
}

TEST_F(ChangeDialogTest, RightsAreTheBudgetPlanningRight)
{
    const quint32 r = expense("101", today, "-10");
    // The right checked is the second position of the string: it is the only one missing here, and
    // further down the only one granted.
    gcErlaubnis = QStringLiteral("101111");
    const QByteArray before = clientDigest();
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) { d.PB_ANDERS(); }), 0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Sie haben zum Erfassen der Budgetplanung\r\nkeine Berechtigung"});
    EXPECT_EQ(dialogs.shown.first().title, "A C H T U N G");
    EXPECT_EQ(clientDigest(), before);

    gcErlaubnis = QStringLiteral("010000");
    dialogs.clear();
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  // The user types an amount without a sign; the booking kind supplies it, so an
                  // expense of 12 is stored as -12.
                  d.SE_BETRAG->setText("12");
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(field(*goEADB, r, "Betrag"), eur("-12"));
    EXPECT_EQ(dateOf(r, "AndDatum"), today);
    EXPECT_EQ(fieldOf(r, "ID"), "07");
}

TEST_F(ChangeDialogTest, ADateMovedFarAsksFirst)
{
    const quint32 r = expense("101", today, "-10");
    const QDate back = today.addDays(-45);
    const QByteArray before = clientDigest();
    // Answers the coming question with no. The refusal brings a second message and leaves the
    // booking where it was.
    dialogs.answers = {false};
    EXPECT_EQ(run(r, [&](DLG_EADATENANDERS& d) {
                  d.DP_DATUM->setDate(back);
                  d.PB_ANDERS();
              }),
              0);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Ist das Datum " + rt::DTOC(back) + " korrekt ?", "Das Datum bitte korrigieren"}));
    EXPECT_EQ(clientDigest(), before);

    dialogs.clear();
    dialogs.answers = {true};
    EXPECT_EQ(run(r, [&](DLG_EADATENANDERS& d) {
                  d.DP_DATUM->setDate(back);
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_EQ(dateOf(r, "Datum"), back);

    // Thirty days asks nothing; a date after today is refused.
    dialogs.clear();
    EXPECT_EQ(run(r, [&](DLG_EADATENANDERS& d) {
                  // The booking now stands 45 days before today, so this moves it by exactly 30
                  // days, to 15 days before today.
                  d.DP_DATUM->setDate(back.addDays(30));
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(run(r, [&](DLG_EADATENANDERS& d) {
                  // Only 16 days from the stored date, so it is the future date and not the
                  // distance that stops the save; no question is asked.
                  d.DP_DATUM->setDate(today.addDays(1));
                  d.PB_ANDERS();
              }),
              0);
    EXPECT_EQ(dialogs.texts(), QStringList{"Das Buchungsdatum ist fehlerhaft"});
}

TEST_F(ChangeDialogTest, AReconciledBookingKeepsAccountDateAndAmount)
{
    const quint32 r = expense("101", today.addDays(-5), "-10");
    // The index joins group and account, so "101" finds the first account of group 1. Its
    // reconciliation date is then set to the booking's own day, which locks the booking.
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    ASSERT_TRUE(goFinUGDB->SEEK("101"));
    EXPECT_TRUE(goFinUGDB->FIELDPUT(QStringLiteral("Abgleich"), today.addDays(-5)));
    goFinUGDB->COMMIT();

    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  // The tax key touches neither account, date nor amount, so it may still change
                  // on a reconciled booking.
                  choose(d.CB_STEUERHG, "Vorsteuer");
                  choose(d.CB_STEUERUG, "VSt 7");
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_EQ(fieldOf(r, "STKZ"), "102");

    // Each change is tried alone, in a fresh dialog. Even a date after the reconciliation is
    // refused, because the booking would leave the reconciled period.
    for (const auto& change : std::vector<std::function<void(DLG_EADATENANDERS&)>>{
             [&](DLG_EADATENANDERS& d) { d.DP_DATUM->setDate(today.addDays(-4)); },
             [](DLG_EADATENANDERS& d) { d.SE_BETRAG->setText("11"); },
             [](DLG_EADATENANDERS& d) { choose(d.CB_KONTOUG, "Konto 102"); }}) {
        dialogs.clear();
        const QByteArray before = clientDigest();
        EXPECT_EQ(run(r, [&](DLG_EADATENANDERS& d) {
                      change(d);
                      d.PB_ANDERS();
                  }),
                  0);
        EXPECT_EQ(dialogs.texts(), QStringList{"Konto wegen Salden-Abgleich gesperrt"});
        EXPECT_EQ(clientDigest(), before);
    }
}

TEST_F(ChangeDialogTest, MovingToAnotherCurrencyRebalancesBothAccounts)
{
    const quint32 a = expense("101", today.addDays(-3), "-20");
    const quint32 b = expense("101", today.addDays(-1), "-5");
    const quint32 c = expense("202", today.addDays(-2), "-1", {{"WE", "USD"}});
    // Works out the balances of an account from the given booking onwards, so the earliest booking
    // of each account is passed. Account 101 opens with 100: 80 after the first booking, 75 after
    // the second.
    EXPECT_TRUE(SALDO_BERECHNE(a));
    EXPECT_TRUE(SALDO_BERECHNE(c));
    ASSERT_EQ(saldo(b), eur("75"));

    EXPECT_EQ(run(a, [](DLG_EADATENANDERS& d) {
                  choose(d.CB_KONTOHG, "Ausland");
                  choose(d.CB_KONTOUG, "Konto 202");
                  d.PB_ANDERS();
              }),
              1);
    // The figure itself stays -20 and is now read as USD; only the base amount is recalculated, 20
    // times 0.9 being 18.
    EXPECT_EQ(field(*goEADB, a, "Betrag"), eur("-20"));
    EXPECT_EQ(field(*goEADB, a, "Betrag_BW"), eur("-18"));
    EXPECT_EQ(fieldOf(a, "WE"), "USD");
    EXPECT_EQ(fieldOf(a, "KTO"), "202");
    // Account 101 gets the 20 back, 75 becoming 95. On account 202 the moved booking comes a day
    // before the one already there, so the balances run 0, -20, -21.
    EXPECT_EQ(saldo(b), eur("95"));
    EXPECT_EQ(saldo(a), eur("-20"));
    EXPECT_EQ(saldo(c), eur("-21"));
    // Adds the new -18 and the -1 that the other booking already had as base amount; that one is
    // not converted again.
    EXPECT_EQ(saldoBW(c), eur("-19"));
}

TEST_F(ChangeDialogTest, TheBaseAmountFollowsThePostingFormula)
{
    // A base currency counted per hundred units.
    currency("JPY", 100, 1, true);
    // The base currency is switched before the account and the booking are created, so all of them
    // are in JPY.
    gcBasisWE = QStringLiteral("JPY");
    addRow(*goFinHGDB, {{"HG", "3"}, {"Benennung", "Yen"}});
    account("301", "0,00", "JPY");
    const quint32 r = expense("301", today, "-100", {{"WE", "JPY"}});
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  d.SE_BETRAG->setText("5000");
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(field(*goEADB, r, "Betrag"), eur("-5000"));
    // Dividing by the hundred units would leave 50 of the 5000; in the base currency itself both
    // amounts have to be equal.
    EXPECT_EQ(field(*goEADB, r, "Betrag_BW"), eur("-5000"));
    EXPECT_EQ(fieldOf(r, "BWE"), "JPY");
}

TEST_F(ChangeDialogTest, AnAmountTheEvaluatorRefusesSavesNothing)
{
    const quint32 r = expense("101", today, "-10");
    const QByteArray before = clientDigest();
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  // The field is not left before saving, so PB_ANDERS must evaluate the text
                  // itself and stop when that fails.
                  d.SE_BETRAG->setText("12+(");
                  d.PB_ANDERS();
              }),
              0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown.first().title, "Fehler");
    EXPECT_EQ(clientDigest(), before);

    // An expression saves its value.
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  d.SE_BETRAG->setText("3*2,5");
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_EQ(field(*goEADB, r, "Betrag"), eur("-7,50"));
}

TEST_F(ChangeDialogTest, PayeeTypedByName)
{
    const quint32 r = expense("101", today, "-10");
    // The booking changed with the payee typed as `name`; the dialog's result.
    const auto retyped = [&](const char* name) {
        // Each call opens a new dialog on the same booking, so the second name is typed over what
        // the first save stored.
        return run(r, [name](DLG_EADATENANDERS& d) {
            type(d.CB_EMPFANG, name);
            d.PB_ANDERS();
        });
    };
    EXPECT_EQ(retyped("Tankstelle"), 1);
    EXPECT_EQ(fieldOf(r, "EAK"), "002");
    EXPECT_EQ(fieldOf(r, "EAName"), "Tankstelle");
    goEmpZuordDB->SETORDER(QStringLiteral("BAEAKHGUG"));
    // Saving also records that this payee goes with this category. The key is built from kind A,
    // payee 002, group 06 and sub-account 01.
    EXPECT_TRUE(goEmpZuordDB->SEEK("A0020601"));

    // Payee names are matched with their case. "tankstelle" matches none, so it is saved as free
    // text with an empty code, and the count shows that no assignment is added.
    const std::uint32_t assignments = goEmpZuordDB->LASTREC();
    EXPECT_EQ(retyped("tankstelle"), 1);
    EXPECT_EQ(fieldOf(r, "EAK"), "");
    EXPECT_EQ(fieldOf(r, "EAName"), "tankstelle");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), assignments);
}

// Remark, payee, quantity and unit take no more than the booking's fields
// hold, as on the booking page: a key past the field's end goes nowhere, so
// nothing typed is cut unseen on saving.
TEST_F(ChangeDialogTest, TextBoxesTakeNoMoreThanTheirFields)
{
    const quint32 r = expense("101", today, "-10");
    EXPECT_EQ(run(r,
                  [](DLG_EADATENANDERS& d) {
                      // The kept texts show the limits: 24 characters for the remark, 20 for the
                      // payee, 8 for the unit and 10 for the quantity.
                      const struct {
                          QLineEdit* edit;
                          const char* typed;
                          const char* kept;
                      } boxes[] = {
                          {d.CB_BEMERK->lineEdit(), "Eine Bemerkung laenger als ihr Feld", "Eine Bemerkung laenger a"},
                          {d.CB_EMPFANG->lineEdit(), "Ein Empfaenger mit langem Namen", "Ein Empfaenger mit l"},
                          {d.CB_ME->lineEdit(), "Kilogramm", "Kilogram"},
                          {d.SE_MENGE, "12345678901", "1234567890"},
                      };
                      for (const auto& b : boxes) {
                          b.edit->clear();
                          // Sent key by key, as a user types, so the limit of the edit itself has
                          // to stop the surplus characters.
                          QTest::keyClicks(b.edit, QString::fromLatin1(b.typed));
                          EXPECT_EQ(b.edit->text(), QString::fromLatin1(b.kept));
                      }
                      d.PB_ANDERS();
                  }),
              1);
    EXPECT_EQ(fieldOf(r, "Bemerkung"), "Eine Bemerkung laenger a");
    EXPECT_EQ(fieldOf(r, "ME"), "Kilogram");
}

TEST_F(ChangeDialogTest, CancelWritesNothing)
{
    const quint32 r = expense("101", today, "-10", {{"Beleg", "KA230010"}});
    const QByteArray before = clientDigest();
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  // Two controls are changed first, so the digest would show it if leaving the
                  // dialog stored pending input.
                  d.SE_BETRAG->setText("99");
                  choose(d.CB_BELEGART, "Eigenbeleg");
                  d.PB_ABBRUCH();
              }),
              0);
    // The close box answers 0 as well.
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) { d.reject(); }), 0);
    EXPECT_EQ(clientDigest(), before);
}

TEST_F(ChangeDialogTest, LeavingAnAmountForAbbruchAsksNothing)
{
    const quint32 r = expense("101", today, "-10");
    const QByteArray before = clientDigest();
    // The focus goes where a click puts it, so the window must be active.
    auto typeThenLeaveFor = [](DLG_EADATENANDERS& d, QWidget* next, bool click) {
        // A real window is needed here: Qt delivers focus changes only within an active window,
        // and leave() would skip the order of events that a click causes.
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.SE_BETRAG->setFocus();
        d.SE_BETRAG->setText("12+(");
        // A click moves the focus to the button before the button reports it, so the amount field
        // is left first. The other branch moves the focus without a click.
        if (click)
            QTest::mouseClick(next, Qt::LeftButton);
        else
            next->setFocus();
    };
    bool closed = false;
    run(r, [&](DLG_EADATENANDERS& d) {
        typeThenLeaveFor(d, d.PB_ABBRUCH_BUTTON, true);
        // Noted while the dialog still exists, since run() destroys it on return.
        closed = !d.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(clientDigest(), before);

    // Any other way out of the field still has the amount checked.
    run(r, [&](DLG_EADATENANDERS& d) { typeThenLeaveFor(d, d.SE_BELEG, false); });
    // The same broken amount is now reported, as the focus went to another input field and not to
    // the cancel button.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().title, "Fehler");
}

TEST_F(ChangeDialogTest, UntickingDepreciationClearsIt)
{
    const quint32 r = expense("101", today, "-800", {{"ND", 4}, {"AusBuchDat", today}});
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  // Unticking has to clear both stored values, the four years and the write-off
                  // date, not merely hide their controls.
                  d.CHB_AFA->setChecked(false);
                  d.BUTTONCLICK(d.CHB_AFA);
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_EQ(fieldOf(r, "ND"), "0");
    EXPECT_FALSE(dateOf(r, "AusBuchDat").isValid());
    // Balances and base amount stay when the key fields stay.
    EXPECT_EQ(field(*goEADB, r, "Betrag_BW"), eur("-800"));
}

TEST_F(ChangeDialogTest, MovingLaterTakesTheAmountOutOfTheBookingsBetween)
{
    const quint32 a = expense("101", today.addDays(-20), "-10");
    const quint32 b = expense("101", today.addDays(-15), "-1");
    const quint32 c = expense("101", today.addDays(-5), "-2");
    EXPECT_TRUE(SALDO_BERECHNE(a));
    EXPECT_EQ(run(a, [&](DLG_EADATENANDERS& d) {
                  d.DP_DATUM->setDate(today.addDays(-10));
                  d.PB_ANDERS();
              }),
              1);
    // The account opens with 100. Before the move the balances were 90, 89 and 87; with the 10
    // booked between the other two they are 99, 89 and 87, so only the total at the end stays.
    EXPECT_EQ(saldo(b), eur("99"));
    EXPECT_EQ(saldo(a), eur("89"));
    EXPECT_EQ(saldo(c), eur("87"));
}

TEST_F(ChangeDialogTest, FuelCategoryNeedsOdometerAndQuantity)
{
    const quint32 r = expense("101", today, "-40", {{"HG", "05"}, {"UG", "01"}});
    // The checks stop at the first gap: the odometer is asked for first, and the quantity only
    // once a reading is there. Each run starts a new dialog, so the reading is typed again.
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) { d.PB_ANDERS(); }), 0);
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  type(d.CB_BEMERK, "45000");
                  d.PB_ANDERS();
              }),
              0);
    EXPECT_EQ(run(r, [](DLG_EADATENANDERS& d) {
                  type(d.CB_BEMERK, "45000");
                  d.SE_MENGE->setText("30");
                  d.PB_ANDERS();
              }),
              1);
    // The messages of all three runs are collected here; the last run, being complete, adds none.
    EXPECT_EQ(dialogs.texts(), (QStringList{"Es fehlt der Km-Stand", "Es fehlt die Mengenangabe"}));
    EXPECT_EQ(fieldOf(r, "Bemerkung"), "45000");
}

TEST_F(ChangeDialogTest, CallersOrder)
{
    // A currency exchange has kind W and a transfer kind U. Neither is changed in this dialog, so
    // changeBooking answers before opening one.
    const quint32 w = booking("101", today, "-10", {{"BA", "W"}, {"HG", "A"}});
    const quint32 u = booking("101", today, "-10", {{"BA", "U"}, {"HG", "A1"}, {"UG", "02"}});
    const quint32 e = expense("101", today, "-10");

    // Record number 0 stands for no selection and is answered with a message.
    EXPECT_EQ(changeBooking(nullptr, 0), ChangeBookingResult::NoBooking);
    EXPECT_EQ(changeBooking(nullptr, w), ChangeBookingResult::ChangeOver);
    EXPECT_EQ(dialogs.texts(), (QStringList{"Es wurde keine Buchung ausgewählt!",
                                            "der Währungswechsel\r\nkann nicht geändert werden!"}));
    EXPECT_EQ(dialogs.shown.last().title, "Hinweis");
    EXPECT_EQ(changeBooking(nullptr, u), ChangeBookingResult::Transfer);
    EXPECT_TRUE(dialogs.executed.isEmpty());

    // No hook is set at this point, so the dialog ends without a save and the result is Cancelled.
    EXPECT_EQ(changeBooking(nullptr, e), ChangeBookingResult::Cancelled);
    dialogs.onExec = [](QDialog* d) {
        // The cast is unchecked and relies on changeBooking executing this dialog and no other for
        // an expense.
        auto* dlg = static_cast<DLG_EADATENANDERS*>(d);
        dlg->SE_BETRAG->setText("11");
        dlg->PB_ANDERS();
        return 0;
    };
    EXPECT_EQ(changeBooking(nullptr, e), ChangeBookingResult::Saved);
    dialogs.onExec = {};
    EXPECT_EQ(field(*goEADB, e, "Betrag"), eur("-11"));
}

TEST_F(ChangeDialogTest, VoucherTotalsOfOldAndNewVoucher)
{
    const quint32 a = expense("101", today, "-10", {{"Beleg", "KB230010"}});
    expense("101", today, "-5", {{"Beleg", "KB230010"}});
    // Builds the voucher's totals row from its two bookings, 10 and 5, so there is an old total to
    // correct.
    EXPECT_TRUE(BELEGDATEN("KB230010"));
    EXPECT_EQ(run(a, [](DLG_EADATENANDERS& d) {
                  // Only the number changes; the kind stays KB. The old voucher must fall from 15
                  // to 5 and a new one appear with 10.
                  d.SE_BELEG->setText("230020");
                  d.PB_ANDERS();
              }),
              1);
    goBelegDB->SETORDER(QStringLiteral("Beleg"));
    ASSERT_TRUE(goBelegDB->SEEK("KB230010"));
    EXPECT_EQ(Money::fromDouble(goBelegDB->FIELDGET("Abgang").toDouble()), eur("5"));
    ASSERT_TRUE(goBelegDB->SEEK("KB230020"));
    EXPECT_EQ(Money::fromDouble(goBelegDB->FIELDGET("Abgang").toDouble()), eur("10"));

    // "kein Beleg" blanks the voucher; only the old one is recomputed.
    EXPECT_EQ(run(a, [](DLG_EADATENANDERS& d) {
                  choose(d.CB_BELEGART, "kein Beleg");
                  d.PB_ANDERS();
              }),
              1);
    EXPECT_EQ(fieldOf(a, "Beleg"), "");
    // The booking was the last one on this voucher, so its totals row has to disappear and not
    // stay behind with zero.
    EXPECT_FALSE(goBelegDB->SEEK("KB230020"));
}

// A save whose commit the disk refuses is told and changes nothing: the
// booking keeps its amount and place, in memory and after a reopen, and the
// dialog stays open for another try.
TEST_F(ChangeDialogTest, ASaveTheDiskRefusesKeepsTheBookingAsItWas)
{
    const quint32 a = expense("101", today.addDays(-20), "-10");
    const quint32 b = expense("101", today.addDays(-5), "-2");
    EXPECT_TRUE(SALDO_BERECHNE(a));
    // Keeps the field values of the bookings table, so the later comparison also covers balances
    // and bookings the user did not touch.
    const QList<QVariantList> before = fieldValues(*goEADB);
    // Makes every sync to disk report failure, which refuses the commit at the end of the save.
    os::setSyncHook([](int) { return false; });
    EXPECT_EQ(run(a, [&](DLG_EADATENANDERS& d) {
                  // The new date lies after the other booking, whose balance would rise from 88 to
                  // 98; a save undone only in part would therefore show there too.
                  d.DP_DATUM->setDate(today.addDays(-1));
                  d.SE_BETRAG->setText("-15");
                  d.PB_ANDERS();
              }),
              0);
    // The hook is global, so it is removed before the reopening below and before other tests
    // write.
    os::setSyncHook(nullptr);
    EXPECT_TRUE(dialogs.texts().join("|").contains("Die Daten konnten nicht gespeichert werden"))
        << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(fieldValues(*goEADB), before);
    // Opening the client again reads the tables from disk; the comparison before it only covered
    // what was held in memory.
    open(QStringLiteral("M1"));
    EXPECT_EQ(fieldValues(*goEADB), before);
    EXPECT_EQ(field(*goEADB, a, "Betrag"), eur("-10"));
    EXPECT_EQ(saldo(b), eur("88"));
}
