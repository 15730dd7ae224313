/*
 * Carries out the change-over of a finance account from one currency to another, in a modal dialog
 * described by a static form table. SETUP positions on the account, remembers its record number
 * and fills the fields with a proposed date and a proposed new balance. PB_OK reads those fields
 * back as text, checks them, moves the reconciliation date and appends two bookings to goEADB, one
 * for the old currency and one for the new. SETUP therefore has to run before PB_OK, which relies
 * on the record number and base balance kept there. The changes are stored but not committed here;
 * wechselGebucht tells the caller whether bookings were written.
 */
#include "masterdata/dlg_waehrungswechsel.h"

#include "core/berechnesumme.h"
#include "core/ledger.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/storefields.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

using namespace ui;
using md::CRLF;
using data::field;

namespace {
// Factory for the edit controls of the form table. The form constructor fetches these same
// controls as SLESTANDARD, so the type made here and the type asked for there must stay the same.
QWidget* makeEdit(QWidget* parent)
{
    return new SLESTANDARD(parent);
}

QString betragText(Money m)
{
    return m.toString();
}

// The rates of the base currency and of `we`; a currency without a row
// counts with a rate of 0.
data::CurrencyRate kurs(const QString& we)
{
    // The zero rate lets SETUP and PB_OK call the conversion without a separate branch for an
    // unknown currency.
    return ledger::currencyRate(we).value_or(data::CurrencyRate::fromFields(1, 0));
}
} // namespace

const FormSpec& DLG_WAEHRUNGSWECHSEL_FRM::formSpec()
{
    // Built once, on the first call, and shared by later dialogs. The names are the link to the
    // rest of the code: the constructor looks controls up by them and setMethod attaches the
    // button handlers to them, so a renamed entry has to be renamed there too.
    static const FormSpec spec{
        .name = QStringLiteral("DLG_WAEHRUNGSWECHSEL_FRM"),
        .caption = QStringLiteral("Währungswechsel durchführen"),
        .place = QRect(0, 0, 249, 118),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("PB_OK"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Übernahme"), .place = QRect(190, 10, 50, 14),
             .style = style::Default | style::TabStop},
            {.id = 101, .name = QStringLiteral("PB_ABBRUCH"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Abbruch"), .place = QRect(190, 30, 50, 14), .style = style::TabStop},
            {.id = 102, .name = QStringLiteral("FT_AKT"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("alter Saldo"), .place = QRect(10, 56, 50, 10)},
            {.id = 103, .name = QStringLiteral("SE_SALDOALT"), .kind = ControlKind::Edit,
             .place = QRect(64, 54, 80, 12), .style = style::ReadOnly, .font = {QStringLiteral("Courier New"), 10},
             .picture = QString(32, QLatin1Char('X')), .make = makeEdit},
            {.id = 104, .name = QStringLiteral("FT_DATUM"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("gültig ab:"), .place = QRect(10, 34, 50, 10)},
            {.id = 105, .name = QStringLiteral("SE_DATUM"), .kind = ControlKind::Edit, .place = QRect(64, 32, 60, 12),
             .style = style::TabStop, .picture = QStringLiteral("@D"), .make = makeEdit},
            {.id = 106, .name = QStringLiteral("FT_NEU"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("neuer Saldo"), .place = QRect(10, 78, 50, 10)},
            {.id = 107, .name = QStringLiteral("SE_SALDONEU"), .kind = ControlKind::Edit,
             .place = QRect(64, 76, 80, 12), .style = style::TabStop, .font = {QStringLiteral("Courier New"), 10},
             .picture = QString(32, QLatin1Char('X')), .make = makeEdit},
            {.id = 108, .name = QStringLiteral("FT_WEALT"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("DM"), .place = QRect(150, 56, 30, 10)},
            {.id = 109, .name = QStringLiteral("FT_WENEU"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("DM"), .place = QRect(150, 78, 30, 10)},
            {.id = 110, .name = QStringLiteral("SE_ABGLEICH"), .kind = ControlKind::Edit,
             .place = QRect(64, 10, 60, 12), .style = style::ReadOnly, .picture = QStringLiteral("@D"),
             .make = makeEdit},
            {.id = 111, .name = QStringLiteral("FT_ABGLEICH"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Letzter Abgleich"), .place = QRect(10, 12, 52, 10)},
        },
    };
    return spec;
}

DLG_WAEHRUNGSWECHSEL_FRM::DLG_WAEHRUNGSWECHSEL_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    // The lookups need the controls that buildForm has just created, and each name must match an
    // entry of formSpec in spelling and control type.
    PB_OK_BUTTON = control<QPushButton>(QStringLiteral("PB_OK"));
    PB_ABBRUCH_BUTTON = control<QPushButton>(QStringLiteral("PB_ABBRUCH"));
    FT_ABGLEICH = control<QLabel>(QStringLiteral("FT_ABGLEICH"));
    SE_ABGLEICH = control<SLESTANDARD>(QStringLiteral("SE_ABGLEICH"));
    FT_DATUM = control<QLabel>(QStringLiteral("FT_DATUM"));
    SE_DATUM = control<SLESTANDARD>(QStringLiteral("SE_DATUM"));
    FT_AKT = control<QLabel>(QStringLiteral("FT_AKT"));
    SE_SALDOALT = control<SLESTANDARD>(QStringLiteral("SE_SALDOALT"));
    FT_WEALT = control<QLabel>(QStringLiteral("FT_WEALT"));
    FT_NEU = control<QLabel>(QStringLiteral("FT_NEU"));
    SE_SALDONEU = control<SLESTANDARD>(QStringLiteral("SE_SALDONEU"));
    FT_WENEU = control<QLabel>(QStringLiteral("FT_WENEU"));
    POSTINIT(owner, extra);
}

DLG_WAEHRUNGSWECHSEL::DLG_WAEHRUNGSWECHSEL(QWidget* owner) : DLG_WAEHRUNGSWECHSEL_FRM(owner)
{
    setMethod(QStringLiteral("PB_OK"), [this] { PB_OK(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
    // The base constructor has already created the field, so the filter can be installed here. It
    // is what triggers EDITFOCUSCHANGE when the field is left.
    SE_SALDONEU->installEventFilter(this);
}

bool DLG_WAEHRUNGSWECHSEL::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving for "Abbruch" discards the balance: its box would put the
    // focus back and swallow the click.
    if (watched == SE_SALDONEU && event->type() == QEvent::FocusOut && QApplication::focusWidget() != PB_ABBRUCH_BUTTON)
        EDITFOCUSCHANGE();
    // The event is passed on in either case, so the field still handles its own loss of focus
    // after the calculation.
    return DLG_WAEHRUNGSWECHSEL_FRM::eventFilter(watched, event);
}

void DLG_WAEHRUNGSWECHSEL::SETUP(const QString& kto, Money saldoAlt, Money saldoBW, const QString& weAlt,
                                 const QString& weNeu)
{
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    goFinUGDB->SEEK(kto);
    // PB_OK returns to the account by this number, because goFinUGDB is a shared table whose
    // position may change while the dialog is open.
    m_recno = goFinUGDB->RECNO();
    const QDate abgleich = goFinUGDB->FIELDGET(fld::FinUG::Abgleich).toDate();
    SE_ABGLEICH->setText(abgleich.isValid() ? rt::DTOC(abgleich) : QString());
    // The day after the last reconciliation leaves that date unchanged if accepted: 31.03.
    // proposes 01.04., and PB_OK then stores the day before, 31.03. again. An account never
    // reconciled gets today's date.
    SE_DATUM->setText(rt::DTOC(abgleich.isValid() ? abgleich.addDays(1) : rt::Today()));

    // The proposal goes through the base currency, rounded only at the end; a
    // new currency without a rate gives none, and the user types the new balance.
    const auto vorschlag = data::convertAmount(saldoAlt, kurs(weAlt), kurs(weNeu));
    SE_SALDOALT->setText(betragText(saldoAlt));
    SE_SALDONEU->setText(vorschlag ? betragText(*vorschlag) : QString());
    FT_WEALT->setText(weAlt);
    FT_WENEU->setText(weNeu);
    // Not shown in the dialog; it is kept for the base-currency balance of the incoming booking in
    // PB_OK.
    m_saldoBW = saldoBW;
}

void DLG_WAEHRUNGSWECHSEL::EDITFOCUSCHANGE()
{
    // The result is not judged here. PB_OK evaluates the field again and decides there what an
    // empty or unusable entry means.
    BERECHNESUMME(SE_SALDONEU);
}

void DLG_WAEHRUNGSWECHSEL::PB_OK()
{
    const QDate abgleich = rt::CTOD(SE_ABGLEICH->text());
    const QDate datum = rt::CTOD(SE_DATUM->text());
    // The date may not lie in the future or before the last reconciliation, but may equal it. With
    // a reconciliation on 31.03., 31.03. passes and 30.03. is refused. Without a reconciliation
    // only the upper limit applies.
    if (!datum.isValid() || datum > rt::Today() || (abgleich.isValid() && datum < abgleich)) {
        Dialogs::instance().warning(this, QStringLiteral("Das Datum ist fehlerhaft!"), gcAchtung);
        return;
    }
    const Money saldoAlt = Money::fromDouble(md::readNumber(SE_SALDOALT->text()));
    // Enter clicks "Übernahme" before the field loses the focus, so the
    // expression is evaluated here; an empty field would book the balance away.
    const AmountResult neu = BERECHNESUMME(SE_SALDONEU);
    if (neu.kind == AmountResult::Kind::Empty) {
        Dialogs::instance().warning(this, QStringLiteral("Es wurde kein neuer Saldo erfasst!"), gcAchtung);
        refocusAfterError(SE_SALDONEU);
    }
    // Without a number nothing has been written yet, and the dialog stays open for a correction.
    if (!neu.isNumber())
        return;
    const Money saldoNeu = neu.money();
    const QString weAlt = FT_WEALT->text();
    const QString weNeu = FT_WENEU->text();

    // The booking key and the currency for the base amount are both read from this record, so the
    // table must stand on the account before them.
    goFinUGDB->GOTO(m_recno);
    const QString kto = field(*goFinUGDB, fld::FinUG::HG) + field(*goFinUGDB, fld::FinUG::UG);
    // The base amount of the change-over is the base amount of the old
    // balance, by the rule of every booking.
    const Money betragBW =
        data::baseAmount(saldoAlt, ledger::baseCurrencyRate(), kurs(rt::AllTrim(field(*goFinUGDB, fld::FinUG::WE))));

    goEADB->SETORDER(QStringLiteral("EAKTO"));
    const bool gebucht = goEADB->SEEK(kto);
    // An account with zero balances that already has bookings still gets its two change-over rows.
    // Only one without bookings ends here, before the reconciliation date is touched and with
    // wechselGebucht still false, although the dialog result is 1 as after a success.
    if (saldoAlt.isZero() && saldoNeu.isZero() && !gebucht) {
        Dialogs::instance().warning(this,
                                    QStringLiteral("Es liegen keine Buchwerte vor,") + CRLF +
                                        QStringLiteral("deshalb wurde kein WährungsWechsel gebucht"),
                                    gcAchtung);
        ENDDIALOG(1);
        return;
    }
    // The reconciliation date only moves forward, to the day before the change-over. With 31.03.
    // on record, a change-over on 15.04. stores 14.04., while one on 31.03. leaves the date alone.
    if (!abgleich.isValid() || datum > abgleich) {
        goFinUGDB->GOTO(m_recno);
        if (!storeFields(*goFinUGDB, {{fld::FinUG::Abgleich, datum.addDays(-1)}}))
            return;
    }
    goEADB->SETORDER(QStringLiteral("EADatum"));
    // The first row empties the old currency, the second opens the new one. For an old balance of
    // 1000.00, a new one of 511.29 and a base amount of 511.29, "A" books -1000.00 with balance 0
    // and "E" books 511.29 with balance 511.29. The base amounts -511.29 and 511.29 cancel out, so
    // the change-over itself adds nothing in the base currency.
    const struct {
        const char* hg;
        QString we;
        Money betrag;
        Money saldo;
        Money betragBW;
        Money saldoBW;
    } buchungen[] = {{"A", weAlt, -saldoAlt, Money(), -betragBW, Money()},
                     {"E", weNeu, saldoNeu, saldoNeu, betragBW, m_saldoBW}};
    for (const auto& b : buchungen) {
        goEADB->APPEND();
        if (!storeFields(*goEADB, {{fld::EADB::BA, QStringLiteral("W")},
                                   {fld::EADB::HG, QString::fromLatin1(b.hg)},
                                   {fld::EADB::Datum, datum},
                                   {fld::EADB::KTO, kto},
                                   {fld::EADB::WE, b.we},
                                   {fld::EADB::Betrag, QVariant::fromValue(b.betrag)},
                                   {fld::EADB::Saldo, QVariant::fromValue(b.saldo)},
                                   {fld::EADB::Betrag_BW, QVariant::fromValue(b.betragBW)},
                                   {fld::EADB::Saldo_BW, QVariant::fromValue(b.saldoBW)},
                                   {fld::EADB::BWE, gcBasisWE},
                                   {fld::EADB::ErfDatum, rt::Today()},
                                   {fld::EADB::ID, gcNutzerNr}})) {
            // Neither half of the change stays; the dialog stays open.
            goEADB->discardChanges();
            return;
        }
    }
    // The caller commits the bookings with the account's new currency and
    // reconciliation date, and tells of them once both are in.
    m_wechselGebucht = true;
    goEADB->GOTOP();
    ENDDIALOG(1);
}

void DLG_WAEHRUNGSWECHSEL::PB_ABBRUCH()
{
    // Result 0 sets this apart from the 1 with which PB_OK closes. The handler itself writes
    // nothing.
    ENDDIALOG(0);
}
