/*
 * Runs the booking form shared by the journal, scheduled and automatic pages. The grid's selected
 * row is loaded into the form through FILLBUCHUNGSDATEN, and the other way round DRAFT copies the
 * form into a BookingDraft for the booking service. Three radio buttons hold the kind of booking
 * (A, E, U, or W when none is checked), and nearly every list, caption and visible field follows
 * from it. User choices arrive through wireEvents, refill the dependent lists and arm the booking
 * buttons again, while changes made by the program stay silent. Much of the code moves shared
 * table servers such as goEADB or goFinUGDB, so it selects the index order it needs before it
 * seeks in them.
 */
#include "household/tab_buchung.h"

#include "core/belegnummer.h"
#include "core/berechnesumme.h"
#include "core/fillers.h"
#include "core/ledger.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/dlg_find.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "framework/testerlaubt.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

namespace {

// Text comes back as the table holds it, padding included, so callers trim before they compare or
// display, but pass keys on untrimmed.
QString fieldText(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); }
Money fieldMoney(table::DBSERVER& s, table::Field f) { return Money::fromDouble(s.FIELDGET(f).toDouble()); }

// The fields of a row the page loads: the journal (EADB), the scheduled
// (Termin) and the automatic bookings (AutoEA) name them alike; the
// automatic ones keep no useful life.
struct RowFields {
    table::Field datum, ba, beleg, hg, ug, bemerkung, menge, me, betrag, we, kto, stkz, eak, eaName;
    // Empty for AutoEA rows, so it must be tested before use; FILLBUCHUNGSDATEN takes 0 when it is
    // missing.
    std::optional<table::Field> nd;
};

// The fields all three tables have, of table T.
#define VELKARO_ROW_FIELDS(T) \
    fld::T::Datum, fld::T::BA, fld::T::Beleg, fld::T::HG, fld::T::UG, fld::T::Bemerkung, fld::T::Menge, fld::T::ME, \
        fld::T::Betrag, fld::T::WE, fld::T::KTO, fld::T::STKZ, fld::T::EAK, fld::T::EAName
// Chooses the field set by the server's dynamic type, not by its table name. A server that is
// neither TERMINEADB nor AUTOEADB is read with the journal's fields, so a further row table would
// need its own test here.
const RowFields& rowFields(const table::DBSERVER& rows)
{
    // Built once on the first call and returned by reference, so callers may call rowFields for
    // each single field without cost worth noting.
    static const RowFields journal{VELKARO_ROW_FIELDS(EADB), fld::EADB::ND};
    static const RowFields scheduled{VELKARO_ROW_FIELDS(Termin), fld::Termin::ND};
    static const RowFields automatic{VELKARO_ROW_FIELDS(AutoEA), std::nullopt};
    if (dynamic_cast<const TERMINEADB*>(&rows))
        return scheduled;
    if (dynamic_cast<const AUTOEADB*>(&rows))
        return automatic;
    return journal;
}
#undef VELKARO_ROW_FIELDS

// Sets both text roles because labels paint with WindowText and push or radio buttons may paint
// with ButtonText; the rest of the widget's palette stays as it was.
void setCaptionColour(QWidget* w, int colour)
{
    // Colour 1 of the GUI library is blue, colour 0 black.
    QPalette pal = w->palette();
    const QColor c = colour == 1 ? QColor(0, 0, 255) : QColor(0, 0, 0);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}

void setChecked(QAbstractButton* b, bool on)
{
    // The earlier blocking state is restored rather than simply switched off, so a caller that has
    // already blocked the button's signals keeps them blocked.
    const bool was = b->blockSignals(true);
    b->setChecked(on);
    b->blockSignals(was);
}

// A stored voucher is a two-character type followed by a six-character number: "SB000123" splits
// into "SB" and "000123". A text of two characters or fewer has a type but no number.
QString voucherType(const QString& beleg) { return beleg.left(2); }
QString voucherNumber(const QString& beleg) { return beleg.size() > 2 ? rt::Right(beleg, 6) : QString(); }

} // namespace

// ======================================================================= set-up

TAB_BUCHUNG::TAB_BUCHUNG(TABDW_STANDARD* oOwner, QWidget* parent) : TAB_BUCHUNG_FRM(oOwner, parent), m_service(this)
{
    setObjectName(QStringLiteral("TAB_BUCHUNG"));
    oDCBB_BUCHDAT->setOwner(this);
    // 2. fonts follow the window size
    if (glFontAnpass)
        ZOOMFONT();
    // 3. tooltips from the descriptions
    ui::showDescriptionsAsToolTips(this);
    // 4. amount expressions in both amount fields
    ui::applyPicture(oDCSE_SUMME, gcPictureBetrag);
    oDCSE_BETRAG->MASKE(gcMaskeRechnen);
    oDCSE_SUMME->MASKE(gcMaskeRechnen);
    // 5. expenses, without a mode operation
    setChecked(oDCRB_AUSGABEN, true);
    // 6.
    oCCPB_REST->setText(QStringLiteral("Find"));
    // 7. voucher types
    FILL_BELEGART(oDCCB_BELEGART);
    FILL_BELEGART(oDCCB_BELEGART2);
    // 8.
    oDCFT_BELEGART->setText(value(oDCCB_BELEGART).value_or(QString()));
    // 9.
    FILL_ME();
    // 10.
    if (glFontBrowser) {
        QFont f(QStringLiteral("Microsoft Sans Serif"));
        f.setPointSize(gnFontKonstant);
        oDCBB_BUCHDAT->FONT(f);
    }
    // Connected last, so that filling the lists and setting the first kind above cause no
    // reactions, and so that wireEvents records the values the lists really start with.
    wireEvents();
}

TAB_BUCHUNG::~TAB_BUCHUNG() = default;

// Binds the push buttons by name, the check and radio buttons, combos, edits and the date to their
// handlers. PB_BUCHEN and PB_ANDERS are not bound here, because what they do depends on the page;
// TAB_AUTOBUCH, for example, registers its own.
void TAB_BUCHUNG::wireEvents()
{
    const QList<QPair<const char*, std::function<void()>>> buttons{
        {"PB_NEUBELEG", [this] { PB_NEUBELEG(); }}, {"PB_BEMALL", [this] { PB_BEMALL(); }},
        {"PB_BEMNEU", [this] { PB_BEMNEU(); }},     {"PB_EMPALL", [this] { PB_EMPALL(); }},
        {"PB_EMPNEU", [this] { PB_EMPNEU(); }},     {"PB_FINDBELEG", [this] { PB_FINDBELEG(); }},
        {"PB_FINDDATUM", [this] { PB_FINDDATUM(); }}, {"PB_NEUME", [this] { PB_NEUME(); }},
        {"PB_REST", [this] { PB_REST(); }},
    };
    for (const auto& [name, method] : buttons)
        setMethod(QString::fromLatin1(name), method);

    // The clicked signal is not emitted by setChecked, so a kind or option set while a row is
    // loaded does not run the mode operations a second time.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{oDCRB_AUSGABEN, oDCRB_EINNAHMEN, oDCRB_UMBUCHUNG,
                                                                      oDCCHB_AFA, oDCCHB_SPLITTING, oDCCHB_BUCHART})
        connect(b, &QAbstractButton::clicked, this, [this, b] { BUTTONCLICK(b); });

    for (QComboBox* c : findChildren<QComboBox*>()) {
        // Seeds the last known value, so that the first change of a list already has something to
        // be compared with.
        m_current[c] = value(c).value_or(QString());
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { onComboIndexChanged(c); });
        connect(c, &QComboBox::activated, this, [this, c] { onComboActivated(c); });
    }
    for (SLESTANDARD* e : {oDCSE_BETRAG, oDCSE_SUMME, oDCSE_BELEG, oDCSE_BELEG2, oDCSE_MENGE, oDCSE_ND}) {
        e->installEventFilter(this);
        // textEdited reports typing only. Texts written with setText during loading therefore do
        // not arm the booking buttons.
        connect(e, &QLineEdit::textEdited, this, [this, e] { EDITCHANGE(e); });
    }
    for (CMBSTANDARD* c : {oDCCB_BEMERK, oDCCB_EMPFANG, oDCCB_ME})
        c->installEventFilter(this);
    connect(oDCDP_DATUM, &QDateEdit::dateChanged, this, [this] {
        // setDate raises this flag around its own change, so only a date picked by the user arms
        // the buttons.
        if (!m_dateSetting)
            DATETIMESELECTIONCHANGED();
    });
}

// Records the step from the old to the new value and marks the combo as just changed. It starts no
// reaction itself: a programmatic change ends here, and a user's choice is acted on in
// onComboActivated, which Qt signals afterwards.
void TAB_BUCHUNG::onComboIndexChanged(QComboBox* combo)
{
    m_before[combo] = m_current.value(combo);
    m_current[combo] = value(combo).value_or(QString());
    // A user's choice reports its change and then its activation in one go;
    // a change made by the program is forgotten once control returns.
    m_pendingChange = combo;
    // The mark is cleared only if it still belongs to this combo; another list may have changed in
    // the meantime and set its own.
    QTimer::singleShot(0, this, [this, combo] {
        if (m_pendingChange == combo)
            m_pendingChange = nullptr;
    });
}

// Qt also reports an activation when the user picks the entry that was already selected. No index
// change comes before it then, so LISTBOXSELECT gets changed = false and does not refill dependent
// lists over what the user has entered.
void TAB_BUCHUNG::onComboActivated(QComboBox* combo)
{
    const bool changed = m_pendingChange == combo && m_before.value(combo) != m_current.value(combo);
    m_pendingChange = nullptr;
    LISTBOXSELECT(combo, changed);
}

// Selects a value from code but with the full reaction of a user's choice. Whether it changed is
// found by comparing the value before and after, since no activated signal follows.
void TAB_BUCHUNG::CHOOSE(QComboBox* combo, const QString& v)
{
    const QString before = value(combo).value_or(QString());
    setValue(combo, v);
    // setValue has just set this mark through the index change; left standing, it could make a
    // later activation look like a change.
    m_pendingChange = nullptr;
    LISTBOXSELECT(combo, before != value(combo).value_or(QString()));
}

// Only watches focus events and passes each event on to the base class, so the controls keep their
// normal behaviour.
bool TAB_BUCHUNG::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        if (auto* w = qobject_cast<QWidget*>(watched))
            EDITFOCUSCHANGE(w, e->type() == QEvent::FocusIn);
    return TAB_BUCHUNG_FRM::eventFilter(watched, e);
}

// Gives the one service object after copying the current form and the split's starting record into
// it. Each action should fetch it anew through this method: a reference kept from earlier still
// holds the draft as it was at that call.
BookingService& TAB_BUCHUNG::service()
{
    m_service.draft = DRAFT();
    m_service.nSplitLastRec = nSplitLastRec;
    return m_service;
}

// ======================================================================= helpers

std::optional<QString> TAB_BUCHUNG::value(const QComboBox* combo)
{
    // No selection is reported as nullopt, apart from an entry whose key is blank. DRAFT keeps
    // this difference for the groups and accounts, and showBalance blanks the balance on nullopt.
    if (!combo || combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentData().toString();
}

void TAB_BUCHUNG::setValue(QComboBox* combo, const QString& v)
{
    if (!combo)
        return;
    // An exact match wins; only when there is none are both sides trimmed and compared, and the
    // first trimmed match is taken.
    int i = combo->findData(v);
    if (i < 0) {
        // Stored keys and names carry their padding; the lists may not.
        const QString t = rt::Trim(v);
        for (int k = 0; k < combo->count() && i < 0; ++k)
            if (rt::Trim(combo->itemData(k).toString()) == t)
                i = k;
    }
    // With no match the index is -1, which clears the selection instead of leaving the previous
    // booking's entry. An editable list then at least shows the wanted text.
    combo->setCurrentIndex(i);
    if (i < 0 && combo->isEditable())
        combo->setEditText(rt::Trim(v));
}

QString TAB_BUCHUNG::amountText(Money m)
{
    return m.toString();
}

QString TAB_BUCHUNG::amountText(double x)
{
    return rt::AllTrim(rt::Transform(x, QStringLiteral("999999999.99")));
}

// Reads a typed amount, which may be an expression. If the evaluator yields no number, the text is
// read plainly with the comma turned into a point: "12,50" becomes "12.50" and then 12.5.
double TAB_BUCHUNG::numberOf(const QString& text)
{
    const AmountResult r = evaluateAmount(rt::AllTrim(text));
    if (r.isNumber())
        return r.value;
    QString t = rt::AllTrim(text);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return rt::Val(t);
}

table::DBSERVER* TAB_BUCHUNG::gridServer() const
{
    return oDCBB_BUCHDAT->SERVER();
}

// Compares the whole table name, client prefix included and ignoring case, so the scheduled and
// automatic tables do not count. Without a server it answers false, which also switches off the
// options kept for the journal.
bool TAB_BUCHUNG::gridShowsJournal() const
{
    table::DBSERVER* s = gridServer();
    return s && s->NAME().compare(gcMandant + QStringLiteral("EADB"), Qt::CaseInsensitive) == 0;
}

bool TAB_BUCHUNG::isJournalPage() const
{
    // Asks the object's real class by name, so this base class needs no knowledge of the derived
    // page. During this class's own constructor the answer is still false, because the derived
    // part does not exist yet.
    return qstrcmp(metaObject()->className(), "TAB_BUCHUNGEN") == 0;
}

// Sets the date without the reaction to a user's change; otherwise loading a row would arm the
// booking buttons.
void TAB_BUCHUNG::setDate(const QDate& date)
{
    m_dateSetting = true;
    oDCDP_DATUM->setDate(date);
    m_dateSetting = false;
}

// A snapshot of the form that changes nothing. It serves two purposes: input for the service, and
// the comparison in reloadUntouchedForm. A new input field must be added here, or neither of the
// two will notice it.
BookingDraft TAB_BUCHUNG::DRAFT() const
{
    BookingDraft d;
    d.kind = BUCHART();
    d.datum = oDCDP_DATUM->date();
    d.betrag = oDCSE_BETRAG->text();
    d.summe = oDCSE_SUMME->text();
    d.menge = oDCSE_MENGE->text();
    d.hgruppe = value(oDCCB_HGRUPPE);
    d.ugruppe = value(oDCCB_UGRUPPE);
    d.kontoHG = value(oDCCB_KONTOHG);
    d.kontoUG = value(oDCCB_KONTOUG);
    d.steuerUG = value(oDCCB_STEUERUG).value_or(QString());
    d.empfangValue = chosenValue(oDCCB_EMPFANG);
    d.empfangText = oDCCB_EMPFANG->currentText();
    d.bemerk = oDCCB_BEMERK->currentText();
    d.me = oDCCB_ME->currentText();
    // No chosen voucher type is written as one blank, the same value the loading methods select
    // for a row without a type.
    d.belegart = value(oDCCB_BELEGART).value_or(QStringLiteral(" "));
    d.beleg = oDCSE_BELEG->text();
    d.belegart2 = value(oDCCB_BELEGART2).value_or(QStringLiteral(" "));
    d.beleg2 = oDCSE_BELEG2->text();
    d.splitting = oDCCHB_SPLITTING->isChecked();
    d.afa = oDCCHB_AFA->isChecked();
    d.nd = oDCSE_ND->text();
    // Only the booking the grid selects is the one the form shows; a server
    // moved to a row the grid does not list names none.
    if (table::DBSERVER* s = gridServer(); s && !s->EoF() && oDCBB_BUCHDAT->CURRENTROW() > 0)
        d.gridRecno = s->RECNO();
    return d;
}

// ======================================================================= units and zoom

void TAB_BUCHUNG::FILL_ME(const std::optional<QString>& cME)
{
    ::FILL_ME(oDCCB_ME, cME);
}

// Follows the window's font size. Nothing happens without a window, for a size of zero or less, or
// when the size is already applied, so it may be called on each resize.
void TAB_BUCHUNG::ZOOMFONT()
{
    TABDW_STANDARD* window = owner();
    if (!window || window->NEFONT <= 0 || window->NEFONT == nFontSize())
        return;
    // Must be read before appliedFontSize stores the new size; the grid is given both the old and
    // the new one.
    const double old = nFontSize();
    const double n = window->NEFONT;
    appliedFontSize(n);
    QFont plain(QStringLiteral("Microsoft Sans Serif"));
    plain.setPointSizeF(n);
    setFont(plain);
    // With glFontBrowser set the grid keeps the font given to it in the constructor and does not
    // follow the window.
    if (!glFontBrowser)
        oDCBB_BUCHDAT->ZOOMFONT(plain, n, old);
    const QList<QWidget*> labels{
        oDCCB_HGRUPPE,  oDCCB_UGRUPPE,    oDCCB_STEUERHG,  oDCCB_STEUERUG,   oDCCB_KONTOHG,    oDCCB_KONTOUG,
        oDCDP_DATUM,    oDCCB_BELEGART,   oDCCB_BELEGART2, oDCFT_BETRAG,     oDCCB_BEMERK,     oDCCB_EMPFANG,
        oDCCB_ME,       oDCRB_AUSGABEN,   oDCRB_EINNAHMEN, oDCRB_UMBUCHUNG,  oDCCHB_SPLITTING, oDCCHB_AFA,
        oDCCHB_BUCHART, oCCPB_FINDDATUM,  oCCPB_FINDBELEG, oCCPB_NEUBELEG,   oCCPB_REST,       oCCPB_BEMNEU,
        oCCPB_BEMALL,   oCCPB_EMPNEU,     oCCPB_EMPALL,    oCCPB_NEUME,      oCCPB_ANDERS,     oCCPB_BUCHEN,
        oDCFT_AFA,      oDCFT_AFA1,       oDCFT_MENGE,     oDCFT_SUMME2,     oDCFT_SUMME,      oDCFT_HAUPTGRUPPE,
        oDCFT_UNTERGRUPPE, oDCFT_SACHKONTO, oDCFT_STEUERKONTO, oDCFT_FINANZKONTO, oDCFT_DATUM, oDCFT_BEMERKUNG,
        oDCFT_EMPFANG,  oDCFT_VOM,        oDCFT_ZUM,       oDCFT_SALDOTEXT,  oDCFT_SALDOTEXT2, oDCFT_BA,
        oDCFT_BELART,   oDCFT_ME,         oDCFT_LISTE,     oDCFT_LETZTERSALDO, oDCFT_VOMFK,
    };
    for (QWidget* w : labels)
        w->setFont(plain);
    // Number and voucher fields use a fixed-width font two points larger than the rest, so a
    // window size of 10 gives 12 here.
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setPointSizeF(n + 2);
    for (QWidget* w : std::initializer_list<QWidget*>{oDCSE_ND, oDCFT_SALDO, oDCFT_SALDO2, oDCSE_MENGE, oDCFT_BELEGART,
                                                      oDCSE_BELEG, oDCFT_BELEGART2, oDCSE_BELEG2, oDCSE_BETRAG,
                                                      oDCSE_SUMME, oDCSE_SUMME2})
        w->setFont(fixed);
    QFont heading(QStringLiteral("Microsoft Sans Serif"));
    heading.setPointSizeF(n + 2);
    heading.setBold(true);
    oDCFT_BUCHART->setFont(heading);
}

// ======================================================================= kinds and modes

void TAB_BUCHUNG::colourKindButtons(const QString& cBA)
{
    // Checks and colours the button of the given kind and resets the others. "W" matches none of
    // the three, so all end up unchecked, which is exactly how BUCHART recognises a currency
    // change-over.
    const QList<QPair<QRadioButton*, QString>> kinds{
        {oDCRB_AUSGABEN, QStringLiteral("A")}, {oDCRB_EINNAHMEN, QStringLiteral("E")}, {oDCRB_UMBUCHUNG, QStringLiteral("U")}};
    // An exclusive group keeps one button checked; "W" needs none.
    auto* group = oDCRB_AUSGABEN->group();
    if (group)
        group->setExclusive(false);
    for (const auto& [button, kind] : kinds) {
        setChecked(button, kind == cBA);
        setCaptionColour(button, kind == cBA ? 1 : 0);
    }
    // After "W" the group stays non-exclusive; the next call with A, E or U makes it exclusive
    // again.
    if (group && cBA != QLatin1String("W"))
        group->setExclusive(true);
}

// Dispatches by object name, which is the name without the member's oDC prefix. Renaming a control
// in the form description therefore silently disconnects it from its branch here.
void TAB_BUCHUNG::BUTTONCLICK(QAbstractButton* oControl)
{
    if (!oControl)
        return;
    const QString name = oControl->objectName();
    if (name == QLatin1String("RB_AUSGABEN"))
        SETAUSGABEN();
    else if (name == QLatin1String("RB_EINNAHMEN"))
        SETEINNAHMEN();
    else if (name == QLatin1String("RB_UMBUCHUNG"))
        SETUMBUCHUNG();
    else if (name == QLatin1String("CHB_SPLITTING")) {
        if (oDCCHB_SPLITTING->isChecked()) {
            SETSPLITTING(true);
            // Remembers how many records the journal has before the first part is booked.
            // VORGABEWERT later compares this count to see whether a part has been booked, and
            // service() hands it on.
            nSplitLastRec = goEADB ? goEADB->LASTREC() : 0;
            oDCSE_SUMME->setText(QStringLiteral("0"));
            oDCSE_SUMME2->setText(QStringLiteral("0"));
            if (rt::Empty(value(oDCCB_BELEGART).value_or(QString()))) {
                // The type has to be set before PB_NEUBELEG, which reads it from the list to find
                // the next number. A type the user has already chosen is kept with its number.
                setValue(oDCCB_BELEGART, QStringLiteral("SB"));
                oDCFT_BELEGART->setText(QStringLiteral("SB"));
                PB_NEUBELEG();
            }
        } else {
            // Takes back only the type SB, which ticking the box may have set; a voucher of
            // another type stays.
            if (value(oDCCB_BELEGART) == QStringLiteral("SB")) {
                setValue(oDCCB_BELEGART, QStringLiteral(" "));
                oDCFT_BELEGART->setText(QStringLiteral(" "));
                oDCSE_BELEG->clear();
            }
            // Comes after the type was reset, because SETSPLITTING hides the voucher sum only when
            // no voucher type is selected.
            SETSPLITTING(false);
        }
    } else if (name == QLatin1String("CHB_AFA")) {
        if (oDCCHB_AFA->isChecked()) {
            SETAFA(true);
            oDCSE_ND->setText(QStringLiteral("5"));
        } else {
            SETAFA(false);
        }
    } else if (name == QLatin1String("CHB_BUCHART")) {
        table::DBSERVER* s = gridServer();
        // Hands over the current record so that the same booking stays selected when the filter
        // changes, provided it is visible under the new one.
        NEUSCOPE(s && !s->EoF() ? std::optional<std::uint32_t>(s->RECNO()) : std::nullopt);
    }
    // The list filter changes what the grid shows, not the booking in the form, so it does not arm
    // the buttons.
    if (name != QLatin1String("CHB_BUCHART"))
        SETPB_BUCHEN();
}

// Puts the form into expense mode. The kind button is set before anything else that depends on it,
// because BUCHART, and through it CHBAFATEXT and NEUSCOPE, read the kind from the buttons.
void TAB_BUCHUNG::SETAUSGABEN()
{
    oDCFT_BUCHART->setText(QStringLiteral("Ausgaben"));
    colourKindButtons(QStringLiteral("A"));
    oDCFT_ZUM->setText(QStringLiteral("vom"));
    oDCFT_EMPFANG->setText(QStringLiteral("Empfänger"));
    // The useful life is offered here only over the journal; on the other pages this method leaves
    // the box and its fields as they are.
    if (gridShowsJournal()) {
        oDCCHB_AFA->show();
        if (oDCCHB_AFA->isChecked()) {
            SETAFA(true);
            oDCSE_ND->setText(QStringLiteral("5"));
        } else {
            SETAFA(false);
        }
    }
    SETAUSEIN(QStringLiteral("A"));
    // Has to follow SETAUSEIN: the caption depends on the main group, and that list has only just
    // been refilled.
    CHBAFATEXT();
}

// Income has no useful life, so the box and its fields are hidden before the lists shared with
// expenses are filled.
void TAB_BUCHUNG::SETEINNAHMEN()
{
    oDCFT_BUCHART->setText(QStringLiteral("Einnahmen"));
    colourKindButtons(QStringLiteral("E"));
    oDCFT_ZUM->setText(QStringLiteral("zum"));
    oDCFT_EMPFANG->setText(QStringLiteral("Absender"));
    oDCCHB_AFA->hide();
    SETAFA(false);
    SETAUSEIN(QStringLiteral("E"));
}

// Turns the same controls into a transfer form. HGRUPPE and UGRUPPE now hold the from-account,
// KONTOHG and KONTOUG the to-account; BETRAG is the from-amount and SUMME the to-amount; BEMERK
// and EMPFANG hold the two remarks. The second voucher pair belongs to the from-account, the first
// to the to-account. fillFromHalf and SETWEUMBUCH rely on this assignment.
void TAB_BUCHUNG::SETUMBUCHUNG()
{
    oDCFT_BUCHART->setText(QStringLiteral("Umbuchung"));
    if (isJournalPage())
        oDCRB_UMBUCHUNG->setEnabled(true);
    colourKindButtons(QStringLiteral("U"));
    oDCCHB_AFA->hide();
    SETAFA(false);
    oDCFT_VOM->setText(QStringLiteral("vom"));
    oDCFT_VOM->show();
    oDCFT_ZUM->setText(QStringLiteral("zum"));
    oDCFT_SACHKONTO->setText(QStringLiteral("Finanzkonto"));
    oDCFT_BEMERKUNG->setText(QStringLiteral("Bemerkung"));
    for (QWidget* w : std::initializer_list<QWidget*>{oDCFT_STEUERKONTO, oDCCB_STEUERHG, oDCCB_STEUERUG})
        w->hide();
    oDCFT_EMPFANG->setText(QStringLiteral("Bemerkung zum FK"));
    oDCFT_SALDO2->show();
    oDCFT_SALDOTEXT2->show();
    oDCCHB_SPLITTING->hide();
    // Unticked silently, so BUTTONCLICK does not run; the fields that splitting uses are arranged
    // by the lines below.
    setChecked(oDCCHB_SPLITTING, false);
    oCCPB_REST->hide();
    oDCFT_BETRAG->hide();
    oDCFT_VOMFK->setText(QStringLiteral("vom FK"));
    oDCFT_VOMFK->show();
    oDCFT_SUMME->setText(QStringLiteral("zum FK"));
    oDCFT_SUMME->show();
    oDCSE_SUMME->show();
    for (QWidget* w : std::initializer_list<QWidget*>{oDCFT_BELEGART2, oDCSE_BELEG2, oDCCB_BELEGART2})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{oDCFT_ME, oDCCB_ME, oDCSE_MENGE, oDCFT_SUMME2, oDCSE_SUMME2})
        w->hide();
    FILL_FINHG(oDCCB_HGRUPPE);
    // Needs the main group selected by the line above, as the accounts listed are those of that
    // group.
    FILL_FINUG(oDCCB_UGRUPPE, value(oDCCB_HGRUPPE).value_or(QString()));
    FILLBEMERK(QStringLiteral("U"));
    oDCCB_BEMERK->setCurrentIndex(-1);
    oDCCB_BEMERK->setEditText(QString());
    oDCCB_EMPFANG->setCurrentIndex(-1);
    oDCCB_EMPFANG->setEditText(QString());
    oDCFT_MENGE->setText(QStringLiteral("Belegart vom FK"));
    if (oDCCHB_BUCHART->isChecked())
        NEUSCOPE();
    LETZTERSALDO2(value(oDCCB_UGRUPPE));
    LETZTERSALDO(value(oDCCB_KONTOUG));
    // Runs last because it needs both accounts, and it may hide the to-amount shown above again
    // when both use one currency.
    SETWEUMBUCH();
}

// Switches between split booking and single booking. The button PB_REST changes its meaning along
// with its caption: "Rest" fills in what is left of the voucher, "Find" opens the search.
void TAB_BUCHUNG::SETSPLITTING(bool lOn)
{
    if (lOn) {
        oCCPB_REST->setText(QStringLiteral("Rest"));
        oCCPB_REST->show();
        oDCFT_SUMME->show();
        // An earlier transfer within one currency may have left this field read-only.
        oDCSE_SUMME->setReadOnly(false);
        oDCSE_SUMME->show();
        oDCFT_SUMME2->setText(QStringLiteral("bereits gebucht"));
        oDCFT_SUMME2->show();
        oDCSE_SUMME2->show();
        // A split and a transfer exclude each other, as both use SUMME for different amounts. Only
        // the journal page gets the button back when splitting ends.
        oDCRB_UMBUCHUNG->setEnabled(false);
        return;
    }
    oCCPB_REST->setText(QStringLiteral("Find"));
    oDCFT_SUMME->hide();
    oDCSE_SUMME->hide();
    oDCFT_SUMME2->setText(QStringLiteral("Beleg Summe"));
    // The voucher sum stays visible while a voucher type is selected; only without one is there
    // nothing to sum.
    if (rt::Empty(value(oDCCB_BELEGART).value_or(QString()))) {
        oDCFT_SUMME2->hide();
        oDCSE_SUMME2->hide();
    }
    if (isJournalPage())
        oDCRB_UMBUCHUNG->setEnabled(true);
}

void TAB_BUCHUNG::SETAFA(bool lOn)
{
    for (QWidget* w : std::initializer_list<QWidget*>{oDCFT_AFA, oDCFT_AFA1, oDCSE_ND})
        w->setVisible(lOn);
    if (lOn)
        CHBAFATEXT();
}

void TAB_BUCHUNG::PB_NEUBELEG()
{
    SETNEUBELEG(false, true);
    // During a split this field shows what was already booked, so it is reset only outside of one.
    if (!oDCCHB_SPLITTING->isChecked())
        oDCSE_SUMME2->setText(amountText(Money()));
}

// Applies or lifts the grid's filter by kind and selects a row again. With the filter on, both
// ends of the scope are set to the current kind, so just its rows are listed; without it all rows
// appear by date. The given record is kept if it fits, otherwise the last row is selected.
void TAB_BUCHUNG::NEUSCOPE(std::optional<std::uint32_t> nRecno)
{
    table::DBSERVER* s = gridServer();
    if (!s)
        return;
    const QString kind = BUCHART();
    // Holds back drawing while order, scope and position pass through intermediate states; the
    // refresh at the end shows the final row.
    oDCBB_BUCHDAT->SUSPENDUPDATE();
    std::uint32_t recno = nRecno.value_or(0);
    if (oDCCHB_BUCHART->isChecked()) {
        // A record of another kind lies outside the new scope and cannot stay selected, so the
        // last row of the kind is taken instead.
        if (recno > 0 && !s->EoF() && rt::Trim(s->FIELDGET(rowFields(*s).ba).toString()) != kind)
            recno = 0;
        s->SETORDER(QStringLiteral("EABA"));
        s->ORDERSCOPE(table::TOPSCOPE, kind);
        s->ORDERSCOPE(table::BOTTOMSCOPE, kind);
    } else {
        s->SETORDER(QStringLiteral("EADatum"));
        s->ORDERSCOPE(table::TOPSCOPE);
        s->ORDERSCOPE(table::BOTTOMSCOPE);
    }
    if (recno > 0)
        s->GOTO(recno);
    else
        s->GOBOTTOM();
    oDCBB_BUCHDAT->RESTOREUPDATE();
    oDCBB_BUCHDAT->REFRESH();
}

// ======================================================================= selection reactions

QString TAB_BUCHUNG::BUCHART() const
{
    // The buttons are the only place the kind is kept. None checked means a currency change-over.
    if (oDCRB_AUSGABEN->isChecked())
        return QStringLiteral("A");
    if (oDCRB_EINNAHMEN->isChecked())
        return QStringLiteral("E");
    if (oDCRB_UMBUCHUNG->isChecked())
        return QStringLiteral("U");
    return QStringLiteral("W");
}

// Reacts to a list choice. Main groups refill their sub-lists only when changed is true, as a
// refill drops the current sub-selection. CB_KONTOUG reacts even without a change, so picking the
// same account again refreshes its balance.
void TAB_BUCHUNG::LISTBOXSELECT(QComboBox* oControl, bool changed)
{
    if (!oControl)
        return;
    const QString name = oControl->objectName();
    const QString kind = BUCHART();
    auto v = [](QComboBox* c) { return value(c).value_or(QString()); };
    if (name == QLatin1String("CB_BELEGART")) {
        oDCFT_BELEGART->setText(v(oDCCB_BELEGART));
        oDCSE_SUMME2->setText(QStringLiteral("0,00"));
        SETNEUBELEG(false, false);
        // Not for a split, which must go on, nor for a transfer, where SUMME is the to-amount and
        // must not be hidden.
        if (!oDCCHB_SPLITTING->isChecked() && !oDCRB_UMBUCHUNG->isChecked())
            SETSPLITTING(false);
    } else if (name == QLatin1String("CB_BELEGART2")) {
        oDCFT_BELEGART2->setText(v(oDCCB_BELEGART2));
        SETNEUBELEG(true, false);
    } else if (kind == QLatin1String("U")) {
        auto fillFromRemarks = [&] {
            // An account key is one character of main group and two of the account within it:
            // "B01" belongs to group "B" and passes "01" on here.
            FILL_BEMERK(oDCCB_BEMERK, QStringLiteral("U"), v(oDCCB_HGRUPPE), rt::Right(v(oDCCB_UGRUPPE), 2));
        };
        auto fillToRemarks = [&] {
            FILL_BEMERK(oDCCB_EMPFANG, QStringLiteral("U"), v(oDCCB_KONTOHG), rt::Right(v(oDCCB_KONTOUG), 2));
        };
        if (name == QLatin1String("CB_HGRUPPE") && changed) {
            FILL_FINUG(oDCCB_UGRUPPE, v(oDCCB_HGRUPPE));
            LETZTERSALDO2(value(oDCCB_UGRUPPE));
            fillFromRemarks();
        } else if (name == QLatin1String("CB_UGRUPPE") && changed) {
            LETZTERSALDO2(value(oDCCB_UGRUPPE));
            fillFromRemarks();
        } else if (name == QLatin1String("CB_KONTOHG") && changed) {
            FILL_FINUG(oDCCB_KONTOUG, v(oDCCB_KONTOHG));
            LETZTERSALDO(value(oDCCB_KONTOUG));
            fillToRemarks();
        } else if (name == QLatin1String("CB_KONTOUG")) {
            LETZTERSALDO(value(oDCCB_KONTOUG));
            fillToRemarks();
        }
        // Either account may have changed, and with it the currencies, the captions and the
        // proposed to-amount.
        SETWEUMBUCH();
    } else {
        if (name == QLatin1String("CB_KONTOHG") && changed) {
            FILL_FINUG(oDCCB_KONTOUG, v(oDCCB_KONTOHG));
            LETZTERSALDO(value(oDCCB_KONTOUG));
        } else if (name == QLatin1String("CB_KONTOUG")) {
            LETZTERSALDO(value(oDCCB_KONTOUG));
        } else if (name == QLatin1String("CB_HGRUPPE") && changed) {
            // The order matters: the subgroups depend on the main group, and remarks and defaults
            // on both. VORGABEWERT may also switch the finance account, so the balance is fetched
            // after it.
            FILL_UGRUPPE(oDCCB_UGRUPPE, kind, v(oDCCB_HGRUPPE));
            FILLBEMERK(kind);
            VORGABEWERT(kind);
            LETZTERSALDO(value(oDCCB_KONTOUG));
            CHBAFATEXT();
        } else if (name == QLatin1String("CB_UGRUPPE") && changed) {
            FILLBEMERK(kind);
            VORGABEWERT(kind);
            LETZTERSALDO(value(oDCCB_KONTOUG));
        } else if (name == QLatin1String("CB_STEUERHG") && changed) {
            FILL_STEUERUG(oDCCB_STEUERUG, kind, v(oDCCB_STEUERHG));
        }
    }
    SETPB_BUCHEN();
}

// The part common to expenses and income. Each list is filled after the list it depends on,
// because its filling reads the selection of the other; then the labels and fields a transfer had
// changed are put back.
void TAB_BUCHUNG::SETAUSEIN(const QString& cBA)
{
    auto v = [](QComboBox* c) { return value(c).value_or(QString()); };
    FILL_HGRUPPE(oDCCB_HGRUPPE, cBA, false, true);
    FILL_UGRUPPE(oDCCB_UGRUPPE, cBA, v(oDCCB_HGRUPPE));
    FILL_STEUERHG(oDCCB_STEUERHG, cBA);
    FILL_STEUERUG(oDCCB_STEUERUG, cBA, v(oDCCB_STEUERHG));
    FILLBEMERK(cBA);
    oDCCB_BEMERK->setCurrentIndex(-1);
    oDCCB_BEMERK->setEditText(QString());
    // The payee key of the selected row is passed along to the list; with no row it stays empty.
    QString eak;
    if (table::DBSERVER* s = gridServer(); s && !s->EoF())
        eak = fieldText(*s, rowFields(*s).eak);
    FILL_EMPFANG(oDCCB_EMPFANG, cBA, v(oDCCB_HGRUPPE), v(oDCCB_UGRUPPE), eak);

    oDCFT_VOM->hide();
    oDCFT_SACHKONTO->setText(QStringLiteral("Sachkonto"));
    oCCPB_REST->show();
    oDCFT_BETRAG->setText(QStringLiteral("Betrag"));
    oDCFT_BETRAG->show();
    oDCFT_SUMME->setText(QStringLiteral("ges. Betrag"));
    for (QWidget* w : std::initializer_list<QWidget*>{oDCFT_STEUERKONTO, oDCCB_STEUERHG, oDCCB_STEUERUG, oDCFT_ME,
                                                      oDCCB_ME, oDCFT_MENGE, oDCSE_MENGE, oCCPB_NEUME})
        w->show();
    oDCFT_MENGE->setText(QStringLiteral("Menge"));
    for (QWidget* w : std::initializer_list<QWidget*>{oDCFT_BELEGART2, oDCCB_BELEGART2, oDCSE_BELEG2, oDCFT_VOMFK,
                                                      oDCFT_SALDO2, oDCFT_SALDOTEXT2})
        w->hide();
    // Splitting is offered over the journal only. There the current tick is applied again, so
    // switching between expense and income does not end a running split.
    if (gridShowsJournal()) {
        oDCCHB_SPLITTING->show();
        SETSPLITTING(oDCCHB_SPLITTING->isChecked());
    } else {
        SETSPLITTING(false);
    }
    if (oDCCHB_BUCHART->isChecked())
        NEUSCOPE();
    LETZTERSALDO(value(oDCCB_KONTOUG));
}

void TAB_BUCHUNG::FILLBEMERK(const QString& cBA)
{
    auto v = [](QComboBox* c) { return value(c).value_or(QString()); };
    if (cBA == QLatin1String("U")) {
        FILL_BEMERK(oDCCB_BEMERK, QStringLiteral("U"), v(oDCCB_HGRUPPE), rt::Right(v(oDCCB_UGRUPPE), 2));
        // Without a to-account there are no remarks to offer, so the second list is emptied rather
        // than left with those of another account.
        if (rt::Empty(v(oDCCB_KONTOUG)))
            oDCCB_EMPFANG->clear();
        else
            FILL_BEMERK(oDCCB_EMPFANG, QStringLiteral("U"), v(oDCCB_KONTOHG), rt::Right(v(oDCCB_KONTOUG), 2));
        return;
    }
    FILL_BEMERK(oDCCB_BEMERK, cBA, v(oDCCB_HGRUPPE), v(oDCCB_UGRUPPE));
}

// Offers the remark of the latest expense row in the index for this main and subgroup, which for a
// vehicle holds the kilometre reading. The scope is narrowed to the key "A" plus two padded
// characters each, and its last row is taken.
void TAB_BUCHUNG::FILLKMSTAND(const QString& cHG, const QString& cUG)
{
    if (!goEADB)
        return;
    const QString key = QStringLiteral("A") + rt::PadR(cHG, 2) + rt::PadR(cUG, 2);
    goEADB->SETORDER(QStringLiteral("EABAHGUG"));
    goEADB->ORDERSCOPE(table::TOPSCOPE, key);
    goEADB->ORDERSCOPE(table::BOTTOMSCOPE, key);
    goEADB->GOBOTTOM();
    oDCCB_BEMERK->clear();
    if (!goEADB->EoF()) {
        const QString remark = fieldText(*goEADB, fld::EADB::Bemerkung);
        // The entry shows the trimmed text but keeps the padded one as its value; setValue can
        // match either form.
        oDCCB_BEMERK->addItem(rt::Trim(remark), remark);
        oDCCB_BEMERK->setCurrentIndex(0);
    }
    // The journal server is shared, so scope and order are put back on the way out, also when no
    // row was found; otherwise its other users would see just this group's rows.
    goEADB->ORDERSCOPE(table::TOPSCOPE);
    goEADB->ORDERSCOPE(table::BOTTOMSCOPE);
    goEADB->SETORDER(QStringLiteral("EADatum"));
}

// Names the useful-life box after the chosen main group: "Abschreibung" if the group's KA field is
// "F", otherwise "Inventarliste". The latter also stands when no group is selected or the group
// table is not open.
void TAB_BUCHUNG::CHBAFATEXT()
{
    if (BUCHART() != QLatin1String("A"))
        return;
    QString caption = QStringLiteral("Inventarliste");
    const QString hg = value(oDCCB_HGRUPPE).value_or(QString());
    if (!hg.isEmpty() && goHGDB) {
        goHGDB->SETORDER(QStringLiteral("SaHG"));
        if (goHGDB->SEEK(QStringLiteral("A") + hg) && rt::Trim(fieldText(*goHGDB, fld::HGDB::KA)) == QLatin1String("F"))
            caption = QStringLiteral("Abschreibung");
    }
    oDCCHB_AFA->setText(caption);
}

// ======================================================================= voucher numbers

void openRelatedColumn(BBROWSER* grid, table::DBSERVER& main, std::unique_ptr<table::DBSERVER>& server,
                       const QString& serverClass, const QString& order, const QStringList& relationFields,
                       const QString& caption)
{
    // The server belongs to the caller's pointer; the grid and the relation merely refer to it. It
    // must therefore live until closeGridServers has released both.
    server = data::newServer(serverClass);
    if (!server || !server->USED()) {
        server.reset();
        return; // its column only is left out
    }
    server->SETORDER(order);
    // The relation makes the name table follow the main row through the given fields, so the
    // column shows the name that belongs to each booking.
    main.SETRELATION(server.get(), relationFields);
    grid->OPENCOLUMN(grid->ADDCOLUMN(server.get(), QStringLiteral("Benennung"), caption));
}

void openBookingColumns(BBROWSER* grid, table::DBSERVER& main, const BookingColumns& c,
                        std::unique_ptr<table::DBSERVER>& finug, std::unique_ptr<table::DBSERVER>& hgdb,
                        std::unique_ptr<table::DBSERVER>& ugdb, std::unique_ptr<table::DBSERVER>& stug)
{
    // The columns are added in the order of these calls: finance account, main group, subgroup,
    // the plain fields, payee and tax account. If a name table cannot be opened, its column is
    // missing and the remaining ones are still added.
    openRelatedColumn(grid, main, finug, QStringLiteral("FINUGDB"), QStringLiteral("FinHGUG"), {c.kto}, c.finCaption);
    openRelatedColumn(grid, main, hgdb, QStringLiteral("HGDB"), QStringLiteral("SaHG"), {c.ba, c.hg},
                      QStringLiteral("Sachkonto HG"));
    openRelatedColumn(grid, main, ugdb, QStringLiteral("UGDB"), QStringLiteral("SaUG"), {c.ba, c.hg, c.ug},
                      QStringLiteral("Sachkonto UG"));
    for (table::Field f : c.plain)
        grid->OPENCOLUMN(grid->ADDCOLUMN(f));
    grid->OPENCOLUMN(grid->ADDCOLUMN(c.eaName, QStringLiteral("Empfänger/Absender")));
    openRelatedColumn(grid, main, stug, QStringLiteral("STEUERUGDB"), QStringLiteral("StUG"), {c.ba, c.stkz},
                      c.taxCaption);
}

void closeGridServers(BBROWSER* grid, const std::unique_ptr<table::DBSERVER>& main,
                      std::initializer_list<const std::unique_ptr<table::DBSERVER>*> related)
{
    // Releases from the user back to the source: first the grid lets go of the servers, then the
    // main server drops its relations and closes, and last the related servers close. The pointers
    // are left set; TAB_AUTOBUCH resets them afterwards.
    grid->UNUSE();
    if (main) {
        main->CLEARRELATION();
        main->CLOSE();
    }
    for (const auto* s : related)
        if (*s)
            (*s)->CLOSE();
}

// Puts the next free number of the selected type into the first voucher field, or into the
// from-account's when lVomKonto is set. The number also depends on the date in the form. lMeldung
// decides whether a missing type or used-up numbers are reported; after a mere change of type the
// field is just emptied.
void TAB_BUCHUNG::SETNEUBELEG(bool lVomKonto, bool lMeldung)
{
    const QString type = value(lVomKonto ? oDCCB_BELEGART2 : oDCCB_BELEGART).value_or(QString());
    SLESTANDARD* field = lVomKonto ? oDCSE_BELEG2 : oDCSE_BELEG;
    if (rt::Empty(type)) {
        if (lMeldung)
            ui::Dialogs::instance().info(this, QStringLiteral("Es wurde keine Belegart ausgewählt!"),
                                         QStringLiteral("A C H T U N G"));
        field->clear();
    } else {
        bool exhausted = false;
        const auto next = nextVoucherNumber(type, oDCDP_DATUM->date(), &exhausted);
        if (next) {
            field->setText(*next);
        } else {
            field->clear();
            if (exhausted && lMeldung)
                ui::Dialogs::instance().info(this, voucherNumbersUsedUpText(type, oDCDP_DATUM->date()),
                                             QStringLiteral("A C H T U N G"));
        }
    }
    SETPB_BUCHEN();
}

void TAB_BUCHUNG::SETBELEGSUMME(std::uint32_t nRecno)
{
    const VoucherSumDisplay d = ::SETBELEGSUMME(nRecno);
    // During a split these fields show the amount already booked and must not be replaced by the
    // voucher's sum.
    if (oDCCHB_SPLITTING->isChecked())
        return;
    oDCFT_SUMME2->setVisible(d.show);
    oDCSE_SUMME2->setVisible(d.show);
    if (d.show) {
        oDCFT_SUMME2->setText(d.caption);
        oDCSE_SUMME2->setText(d.text);
    }
}

// ======================================================================= balances and currency

void TAB_BUCHUNG::showBalance(QLabel* text, QLabel* saldo, const std::optional<QString>& cKto)
{
    // Without an account, or without the journal, the previous account's balance must not remain
    // on display.
    if (!cKto || !goEADB) {
        saldo->setText(QStringLiteral(" "));
        text->setText(QStringLiteral("Saldo"));
        return;
    }
    const QString kto = rt::PadR(*cKto, 3);
    // After today's bookings, or the opening balance while the account has none.
    const Money shown = ledger::balanceAt(kto, rt::Today(), goEADB.get()).saldo;
    QString we;
    QString name;
    if (goFinUGDB) {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        // If the account is not found, name and currency stay empty and the amount is shown
        // without them.
        if (goFinUGDB->SEEK(kto)) {
            we = rt::Trim(fieldText(*goFinUGDB, fld::FinUG::WE));
            name = rt::Trim(fieldText(*goFinUGDB, fld::FinUG::Benennung));
        }
    }
    text->setText(name);
    saldo->setText(rt::AllTrim(rt::Transform(shown.toDouble(), QStringLiteral("999,999,999.99"))) + QLatin1Char(' ') + we);
}

void TAB_BUCHUNG::LETZTERSALDO(const std::optional<QString>& cKto)
{
    showBalance(oDCFT_SALDOTEXT, oDCFT_SALDO, cKto);
}

void TAB_BUCHUNG::LETZTERSALDO2(const std::optional<QString>& cKto)
{
    showBalance(oDCFT_SALDOTEXT2, oDCFT_SALDO2, cKto);
}

std::optional<double> TAB_BUCHUNG::convertTransfer(double amount, const QString& fromWE, const QString& toWE) const
{
    // Converts between two currencies by way of their rate rows, as amount * KursF / MW of the
    // source * MW / KursF of the target. With MW 1 and KursF 2 on one side and MW 100 and KursF 50
    // on the other, 10 becomes 10 * 2 / 1 * 100 / 50 = 40. On nullopt the callers empty the
    // to-amount.
    if (!goWaehrungDB)
        return std::nullopt;
    goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
    auto rate = [](const QString& we) -> std::optional<std::pair<double, double>> {
        if (rt::Empty(we) || !goWaehrungDB->SEEK(rt::PadR(we, 3)))
            return std::nullopt;
        return std::make_pair(goWaehrungDB->FIELDGET(fld::WKurs::MW).toDouble(),
                              goWaehrungDB->FIELDGET(fld::WKurs::KursF).toDouble());
    };
    const auto from = rate(fromWE), to = rate(toWE);
    // No row, or a row that would divide by zero, gives no proposal.
    if (!from || !to || from->first == 0 || to->second == 0)
        return std::nullopt;
    const double result = amount * from->second / from->first * to->first / to->second;
    // Extreme rates can still overflow without a zero divisor; such a result is not proposed
    // either.
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

// Brings captions and to-amount in line with the currencies of the two accounts. Different
// currencies open the to-amount for editing with a converted proposal; with one currency it
// mirrors the from-amount and is hidden.
void TAB_BUCHUNG::SETWEUMBUCH()
{
    if (goFinUGDB)
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    const QString from = value(oDCCB_UGRUPPE).value_or(QString());
    const QString fromWE = ledger::accountCurrency(from);
    oDCFT_VOMFK->setText(QStringLiteral("vom FK in ") + fromWE);
    const std::optional<QString> toKto = value(oDCCB_KONTOUG);
    // As long as no to-account is chosen, its currency counts as that of the from-account, so no
    // conversion is attempted.
    const QString toWE = !toKto || rt::Empty(*toKto) ? fromWE : ledger::accountCurrency(*toKto);
    oDCFT_SUMME->setText(QStringLiteral("zum FK in ") + toWE);
    if (fromWE != toWE) {
        // The to-amount is proposed again only when what it follows changed:
        // a loaded transfer keeps its stored amount.
        const ConversionBasis now{from, toKto.value_or(QString()), oDCSE_BETRAG->text(), true};
        const bool same = m_conv.valid && m_conv.from == now.from && m_conv.to == now.to && m_conv.betrag == now.betrag;
        if (!same) {
            const auto converted = convertTransfer(numberOf(oDCSE_BETRAG->text()), fromWE, toWE);
            oDCSE_SUMME->setText(converted ? amountText(*converted) : QString());
            // Remembered even when no rate was found, so the emptied field can be filled by hand
            // and is not emptied again until an account or the from-amount changes.
            m_conv = now;
        }
        oDCSE_SUMME->setReadOnly(false);
        oDCSE_SUMME->show();
        oDCFT_SUMME->show();
    } else {
        oDCSE_SUMME->setText(oDCSE_BETRAG->text());
        oDCSE_SUMME->setReadOnly(true);
        oDCSE_SUMME->hide();
        oDCFT_SUMME->hide();
        // Forgets the basis, so the next pair of different currencies gets a fresh proposal.
        m_conv = {};
    }
}

// Belongs after SETUMBUCHUNG, which lays out the two-account form; here its heading is replaced
// and its kind button is released, so that BUCHART answers "W".
void TAB_BUCHUNG::SETWEWECHSEL()
{
    if (TABDW_STANDARD* window = owner())
        window->setWindowTitle(QStringLiteral("Haushaltsbuch Währungswechsel"));
    oDCFT_BUCHART->setText(QStringLiteral("Währungswechsel"));
    colourKindButtons(QStringLiteral("W"));
}

// ======================================================================= loading a booking

void TAB_BUCHUNG::CELLSELECT(BBROWSER* oBrowser)
{
    // While a posting or change runs, the grid's refresh must not reload
    // the form or move the shared servers under it.
    if (isBusy())
        return;
    if (oBrowser && oBrowser->objectName() == QLatin1String("BB_BUCHDAT"))
        FILLBUCHUNGSDATEN();
}

// Loads the grid's current row into the form: first the mode of its kind, then useful life and
// voucher, then the fields special to the kind. At the end of the table the kind is empty, and
// most of the steps then fall back to empty or zero values.
void TAB_BUCHUNG::FILLBUCHUNGSDATEN()
{
    table::DBSERVER* s = gridServer();
    if (!s)
        return;
    const bool record = !s->EoF();
    const QString kind = record ? rt::Trim(fieldText(*s, rowFields(*s).ba)) : QString();
    if (kind == QLatin1String("A")) {
        // The mode is switched only when the kind differs, since that refills all lists and would
        // be wasted work when moving between rows of one kind.
        if (!oDCRB_AUSGABEN->isChecked())
            SETAUSGABEN();
        FILL_HGRUPPE(oDCCB_HGRUPPE, QStringLiteral("A"), false, true, fieldText(*s, rowFields(*s).hg));
        // Expenses are stored as negative amounts and shown as positive ones: a stored -12.50
        // appears as 12.50. Income is stored as shown.
        oDCSE_BETRAG->setText(amountText(-fieldMoney(*s, rowFields(*s).betrag)));
    } else if (kind == QLatin1String("E")) {
        if (!oDCRB_EINNAHMEN->isChecked())
            SETEINNAHMEN();
        oDCSE_BETRAG->setText(amountText(fieldMoney(*s, rowFields(*s).betrag)));
    } else if (kind == QLatin1String("U")) {
        if (!oDCRB_UMBUCHUNG->isChecked())
            SETUMBUCHUNG();
    } else if (kind == QLatin1String("W")) {
        // Run for each change-over, because "W" has no button that could tell whether the layout
        // is already in place.
        SETUMBUCHUNG();
        SETWEWECHSEL();
    }
    // object mode: the journal's and the scheduled bookings' useful life
    const bool journal = gridShowsJournal();
    const std::optional<table::Field> ndField = rowFields(*s).nd;
    // Four conditions guard the read: a row must exist, its table must name the field, the opened
    // table must really contain it, and otherwise the life counts as 0.
    const int nd = record && ndField && s->FIELDPOS(*ndField) > 0 ? s->FIELDGET(*ndField).toInt() : 0;
    if (kind == QLatin1String("A") && nd > 0) {
        setChecked(oDCCHB_AFA, true);
        SETAFA(true);
        oDCSE_ND->setText(rt::PadL(QString::number(nd), 2));
    } else {
        setChecked(oDCCHB_AFA, false);
        SETAFA(false);
        oDCSE_ND->setText(QStringLiteral("0"));
    }
    // voucher
    const QString beleg = record ? fieldText(*s, rowFields(*s).beleg) : QString();
    // A transfer carries two vouchers, one on each half, and fillFromHalf fills both; here just
    // the other kinds are handled.
    if (kind != QLatin1String("U")) {
        const QString type = rt::PadR(voucherType(beleg), 2).left(2);
        setValue(oDCCB_BELEGART, rt::Empty(type) ? QStringLiteral(" ") : type);
        oDCFT_BELEGART->setText(rt::Empty(type) ? QStringLiteral(" ") : type);
        oDCSE_BELEG->setText(rt::Trim(voucherNumber(beleg)));
    }
    if (!rt::Empty(beleg) && journal)
        SETBELEGSUMME(s->RECNO());
    else if (rt::Empty(beleg) && !oDCCHB_SPLITTING->isChecked()) {
        oDCFT_SUMME2->hide();
        oDCSE_SUMME2->hide();
    }
    if (kind == QLatin1String("U")) {
        const QString name = s->NAME().toUpper();
        // Tells FILL_UMBUCHUNGSDATEN where the second half is to be found: 2 for the scheduled
        // rows, 3 for the automatic ones, 1 for the journal.
        const int table = name.endsWith(QLatin1String("TERMIN")) ? 2 : name.endsWith(QLatin1String("AUTOEA")) ? 3 : 1;
        FILL_UMBUCHUNGSDATEN(table);
    } else if (kind == QLatin1String("W")) {
        FILL_WEWECHSELDATEN();
    } else {
        FILL_BUCHUNGSDATEN(kind);
    }
    // A booking just loaded on the journal page has nothing to save yet; an edit arms the buttons
    // again through SETPB_BUCHEN.
    if (isJournalPage()) {
        oCCPB_ANDERS->setEnabled(false);
        oCCPB_BUCHEN->setEnabled(false);
    }
    // Only a journal row can be remembered by its number; 0 stands for none, as with an empty grid
    // or a row of another table.
    m_service.remember(record && journal ? s->RECNO() : 0);
    // Taken last, when all fields are filled. Taken any earlier, the later filling would look like
    // the user's input to reloadUntouchedForm.
    m_formAsLoaded = DRAFT();
}

void TAB_BUCHUNG::reloadUntouchedForm()
{
    // The form is compared, not the buttons: leaving the remark arms them
    // without anything typed.
    BookingDraft now = DRAFT();
    // The grid may have moved since loading. The row number is made equal so that only the entered
    // contents are compared.
    now.gridRecno = m_formAsLoaded.gridRecno;
    if (now == m_formAsLoaded)
        FILLBUCHUNGSDATEN();
}

void TAB_BUCHUNG::FILL_BUCHUNGSDATEN(const QString& cBA)
{
    table::DBSERVER* s = gridServer();
    // For an empty kind the fields below are left alone, and only the balance and the caption are
    // brought up to date.
    if (!rt::Empty(cBA) && s) {
        auto v = [](QComboBox* c) { return value(c).value_or(QString()); };
        setDate(s->FIELDGET(rowFields(*s).datum).toDate());
        setValue(oDCCB_HGRUPPE, fieldText(*s, rowFields(*s).hg));
        // Each sub-list is filled between its group and its own value: setValue can find the
        // subgroup only once the list of its group is there. The tax and finance accounts below
        // follow the same pattern.
        FILL_UGRUPPE(oDCCB_UGRUPPE, cBA, v(oDCCB_HGRUPPE));
        setValue(oDCCB_UGRUPPE, fieldText(*s, rowFields(*s).ug));
        const QString stkz = fieldText(*s, rowFields(*s).stkz);
        // The first character of the tax key is its main group, just as with the finance account.
        setValue(oDCCB_STEUERHG, stkz.left(1));
        FILL_STEUERUG(oDCCB_STEUERUG, cBA, v(oDCCB_STEUERHG));
        setValue(oDCCB_STEUERUG, stkz);
        const QString kto = fieldText(*s, rowFields(*s).kto);
        setValue(oDCCB_KONTOHG, kto.left(1));
        FILL_FINUG(oDCCB_KONTOUG, kto.left(1), kto);
        setValue(oDCCB_KONTOUG, kto);
        FILL_EMPFANG(oDCCB_EMPFANG, cBA, v(oDCCB_HGRUPPE), v(oDCCB_UGRUPPE), fieldText(*s, rowFields(*s).eak));
        const QString eaName = rt::Trim(fieldText(*s, rowFields(*s).eaName));
        const int i = oDCCB_EMPFANG->findData(fieldText(*s, rowFields(*s).eak));
        // The list entry is selected only if its key and its name both match the row. If the payee
        // has been renamed since, the name stored in the booking is shown as free text instead of
        // the new one.
        if (i >= 0 && !rt::Empty(fieldText(*s, rowFields(*s).eak)) && oDCCB_EMPFANG->itemText(i) == eaName)
            oDCCB_EMPFANG->setCurrentIndex(i);
        else {
            oDCCB_EMPFANG->setCurrentIndex(-1);
            oDCCB_EMPFANG->setEditText(eaName);
        }
        FILLBEMERK(cBA);
        oDCCB_BEMERK->setCurrentIndex(-1);
        oDCCB_BEMERK->setEditText(rt::Trim(fieldText(*s, rowFields(*s).bemerkung)));
        oDCSE_MENGE->setText(rt::Trim(fieldText(*s, rowFields(*s).menge)));
        setValue(oDCCB_ME, fieldText(*s, rowFields(*s).me));
        bool vehicle = false;
        if (goKfzDB) {
            goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
            // A main and subgroup listed in the vehicle table marks a vehicle's costs. For such an
            // expense the remark is a kilometre reading, so the unit is set to "Liter" and the two
            // remark buttons are disabled.
            vehicle = goKfzDB->SEEK(rt::PadR(v(oDCCB_HGRUPPE), 2) + rt::PadR(v(oDCCB_UGRUPPE), 2));
        }
        if (cBA == QLatin1String("A") && vehicle) {
            oDCFT_BEMERKUNG->setText(QStringLiteral("Km Stand"));
            setValue(oDCCB_ME, QStringLiteral("Liter"));
            oCCPB_BEMALL->setEnabled(false);
            oCCPB_BEMNEU->setEnabled(false);
        } else {
            oDCFT_BEMERKUNG->setText(QStringLiteral("Bemerkung"));
            oCCPB_BEMALL->setEnabled(true);
            oCCPB_BEMNEU->setEnabled(true);
        }
    }
    LETZTERSALDO(value(oDCCB_KONTOUG));
    CHBAFATEXT();
}

// Puts one row of a transfer or change-over on its side of the form and returns its currency in
// we. The outgoing half is stored negative and shown positive, so -50.00 fills BETRAG with 50.00;
// the incoming half goes to SUMME as it is.
void TAB_BUCHUNG::fillFromHalf(table::DBSERVER& s, bool outgoing, bool transfer, QString& we)
{
    const QString kto = fieldText(s, rowFields(s).kto);
    QComboBox* group = outgoing ? oDCCB_HGRUPPE : oDCCB_KONTOHG;
    QComboBox* account = outgoing ? oDCCB_UGRUPPE : oDCCB_KONTOUG;
    setValue(group, kto.left(1));
    FILL_FINUG(account, kto.left(1), kto);
    setValue(account, kto);
    we = fieldText(s, rowFields(s).we);
    const Money betrag = fieldMoney(s, rowFields(s).betrag);
    if (outgoing)
        oDCSE_BETRAG->setText(amountText(-betrag));
    else
        oDCSE_SUMME->setText(amountText(betrag));
    // A change-over shows one voucher and one remark for both halves, and FILL_WEWECHSELDATEN sets
    // them from the selected row.
    if (!transfer)
        return;
    const QString beleg = fieldText(s, rowFields(s).beleg);
    const QString type = rt::PadR(voucherType(beleg), 2).left(2);
    const QString shownType = rt::Empty(type) ? QStringLiteral(" ") : type;
    QComboBox* typeBox = outgoing ? oDCCB_BELEGART2 : oDCCB_BELEGART;
    setValue(typeBox, shownType);
    (outgoing ? oDCFT_BELEGART2 : oDCFT_BELEGART)->setText(shownType);
    (outgoing ? oDCSE_BELEG2 : oDCSE_BELEG)->setText(rt::Trim(voucherNumber(beleg)));
    QComboBox* remark = outgoing ? oDCCB_BEMERK : oDCCB_EMPFANG;
    remark->setCurrentIndex(-1);
    remark->setEditText(rt::Trim(fieldText(s, rowFields(s).bemerkung)));
}

// Fills both sides of a transfer from whichever half is selected. The selected row fills its own
// side, then the neighbouring record is checked and fills the other. Balances and currencies come
// last, when both accounts are known.
void TAB_BUCHUNG::FILL_UMBUCHUNGSDATEN(int nTabelle)
{
    table::DBSERVER* grid = gridServer();
    if (!grid)
        return;
    std::unique_ptr<AUTOEADB> own;
    table::DBSERVER* partners = nullptr;
    if (nTabelle == 3) {
        // A second server on the automatic table is opened for the partner, so the grid's own
        // server stays on the selected row.
        own = std::make_unique<AUTOEADB>();
        partners = own->USED() ? own.get() : nullptr;
    } else {
        partners = nTabelle == 2 ? static_cast<table::DBSERVER*>(goTerminEADB.get())
                                 : static_cast<table::DBSERVER*>(goEADB.get());
    }
    if (goFinUGDB)
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    setDate(grid->FIELDGET(rowFields(*grid).datum).toDate());
    const std::uint32_t n = grid->RECNO();
    const bool outgoing =
        ledger::isTransferOutgoing(fieldText(*grid, rowFields(*grid).ba), fieldText(*grid, rowFields(*grid).hg));
    QString fromWE, toWE;
    fillFromHalf(*grid, outgoing, true, outgoing ? fromWE : toWE);
    // The partner stands next to the selected half; a neighbour that is not
    // its partner is no part of this transfer and leaves the other side empty.
    bool partnerFound = false;
    if (partners) {
        // The partner is found by record number, so index order must be off.
        partners->SETORDER(0);
        // The outgoing half comes directly before the incoming one: from outgoing record 41 the
        // partner is 42, from incoming record 42 it is 41. The range check rejects 0 before the
        // first record and numbers past the last.
        const std::uint32_t other = outgoing ? n + 1 : n - 1;
        if (other >= 1 && other <= partners->LASTREC() && partners->GOTO(other)) {
            const ledger::BookingKey self{rt::Trim(fieldText(*grid, rowFields(*grid).ba)),
                                          fieldText(*grid, rowFields(*grid).hg),
                                          grid->FIELDGET(rowFields(*grid).datum).toDate()};
            const ledger::BookingKey neighbour{rt::Trim(fieldText(*partners, rowFields(*partners).ba)),
                                               fieldText(*partners, rowFields(*partners).hg),
                                               partners->FIELDGET(rowFields(*partners).datum).toDate()};
            // The outgoing half must be the first argument, whichever of the two is selected in
            // the grid.
            partnerFound = outgoing ? ledger::areTransferPartners(self, neighbour)
                                    : ledger::areTransferPartners(neighbour, self);
            if (partnerFound)
                fillFromHalf(*partners, !outgoing, true, outgoing ? toWE : fromWE);
        }
    }
    // Clears every field of the missing side, so that nothing of the booking shown before is taken
    // for its partner.
    if (!partnerFound) {
        QComboBox* group = outgoing ? oDCCB_KONTOHG : oDCCB_HGRUPPE;
        QComboBox* account = outgoing ? oDCCB_KONTOUG : oDCCB_UGRUPPE;
        group->setCurrentIndex(-1);
        account->clear();
        (outgoing ? oDCSE_SUMME : oDCSE_BETRAG)->clear();
        QComboBox* remark = outgoing ? oDCCB_EMPFANG : oDCCB_BEMERK;
        remark->setCurrentIndex(-1);
        remark->setEditText(QString());
        setValue(outgoing ? oDCCB_BELEGART : oDCCB_BELEGART2, QStringLiteral(" "));
        (outgoing ? oDCFT_BELEGART : oDCFT_BELEGART2)->setText(QStringLiteral(" "));
        (outgoing ? oDCSE_BELEG : oDCSE_BELEG2)->clear();
    }
    oDCSE_SUMME->setReadOnly(fromWE == toWE);
    // Closes the extra server; partners may have pointed to it and must not be used below this
    // line.
    own.reset();
    // The stored to-amount stands: automatic rows too carry it in the
    // to-account's currency, and converting the rounded from-amount again
    // could miss it by a cent.
    if (partnerFound)
        m_conv = {value(oDCCB_UGRUPPE).value_or(QString()), value(oDCCB_KONTOUG).value_or(QString()),
                  oDCSE_BETRAG->text(), true};
    else
        m_conv = {};
    LETZTERSALDO(value(oDCCB_KONTOUG));
    LETZTERSALDO2(value(oDCCB_UGRUPPE));
    // Comes after m_conv was set. With a matching basis it keeps the stored to-amount; in the
    // other order it would replace it with a new proposal.
    SETWEUMBUCH();
}

void TAB_BUCHUNG::FILL_WEWECHSELDATEN()
{
    table::DBSERVER* grid = gridServer();
    if (!grid || !goEADB)
        return;
    if (goFinUGDB)
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    setDate(grid->FIELDGET(rowFields(*grid).datum).toDate());
    FILLBEMERK(QStringLiteral("W"));
    oDCCB_BEMERK->setCurrentIndex(-1);
    oDCCB_BEMERK->setEditText(rt::Trim(fieldText(*grid, rowFields(*grid).bemerkung)));
    const std::uint32_t n = grid->RECNO();
    // The direction of a change-over row is in the first character of its HG field: "A" for the
    // outgoing half, otherwise incoming.
    const bool outgoing = fieldText(*grid, rowFields(*grid).hg).startsWith(QLatin1Char('A'));
    QString fromWE, toWE;
    fillFromHalf(*grid, outgoing, false, outgoing ? fromWE : toWE);
    goEADB->SETORDER(0);
    const std::uint32_t other = outgoing ? n + 1 : n - 1;
    // The neighbour counts as the other half only if it is also of kind "W" and has the opposite
    // direction letter; its record number follows the same rule as for transfers.
    if (other >= 1 && other <= goEADB->LASTREC() && goEADB->GOTO(other)
        && rt::Trim(fieldText(*goEADB, fld::EADB::BA)) == QLatin1String("W")
        && fieldText(*goEADB, fld::EADB::HG).startsWith(QLatin1Char(outgoing ? 'E' : 'A')))
        fillFromHalf(*goEADB, !outgoing, false, outgoing ? toWE : fromWE);
    const QString beleg = fieldText(*grid, rowFields(*grid).beleg);
    const QString type = rt::PadR(voucherType(beleg), 2).left(2);
    setValue(oDCCB_BELEGART, rt::Empty(type) ? QStringLiteral(" ") : type);
    oDCFT_BELEGART->setText(rt::Empty(type) ? QStringLiteral(" ") : type);
    oDCSE_BELEG->setText(rt::Trim(voucherNumber(beleg)));
    oDCSE_SUMME->setReadOnly(fromWE == toWE);
    m_conv = {};
}

// ======================================================================= field events

void TAB_BUCHUNG::EDITFOCUSCHANGE(QWidget* oControl, bool lGotFocus)
{
    if (!oControl)
        return;
    const QString name = oControl->objectName();
    if (name == QLatin1String("CB_BEMERK") || name == QLatin1String("CB_EMPFANG") || name == QLatin1String("CB_ME")) {
        ui::setFieldBackground(oControl, lGotFocus ? goBrushFokus : goBrushNormal);
        if (!lGotFocus)
            SETPB_BUCHEN();
        return;
    }
    // The remaining fields are checked only when they are left, so the user can type an unfinished
    // expression undisturbed.
    if (lGotFocus)
        return;
    if (name == QLatin1String("SE_BETRAG")) {
        // The amount is brought into its final text first, because the conversion below compares
        // that text with the remembered one; comparing raw input could trigger a new proposal for
        // the same amount.
        if (const auto text = amountFieldText(oDCSE_BETRAG->text()))
            oDCSE_BETRAG->setText(*text);
        else if (!rt::Empty(oDCSE_BETRAG->text()))
            BERECHNESUMME(oDCSE_BETRAG); // shows the evaluator's box, back into the field
        if (BUCHART() == QLatin1String("U")) {
            const QString fromWE = ledger::accountCurrency(value(oDCCB_UGRUPPE).value_or(QString()));
            const QString toWE = ledger::accountCurrency(value(oDCCB_KONTOUG).value_or(QString()));
            if (fromWE != toWE) {
                const ConversionBasis now{value(oDCCB_UGRUPPE).value_or(QString()),
                                          value(oDCCB_KONTOUG).value_or(QString()), oDCSE_BETRAG->text(), true};
                // If neither the accounts nor the from-amount changed, a to-amount corrected by
                // hand survives a mere pass through the field.
                const bool same = m_conv.valid && m_conv.from == now.from && m_conv.to == now.to
                                  && m_conv.betrag == now.betrag;
                if (!same) {
                    const auto converted = convertTransfer(numberOf(oDCSE_BETRAG->text()), fromWE, toWE);
                    oDCSE_SUMME->setText(converted ? amountText(*converted) : QString());
                    m_conv = now;
                }
                oDCSE_SUMME->setReadOnly(false);
            } else {
                oDCSE_SUMME->setText(oDCSE_BETRAG->text());
                oDCSE_SUMME->setReadOnly(true);
            }
        }
    } else if (name == QLatin1String("SE_SUMME")) {
        if (const auto text = amountFieldText(oDCSE_SUMME->text()))
            oDCSE_SUMME->setText(*text);
        else if (!rt::Empty(oDCSE_SUMME->text()))
            BERECHNESUMME(oDCSE_SUMME);
    } else if (name == QLatin1String("SE_BELEG") || name == QLatin1String("SE_BELEG2")) {
        const bool second = name == QLatin1String("SE_BELEG2");
        SLESTANDARD* field = second ? oDCSE_BELEG2 : oDCSE_BELEG;
        const QString type = value(second ? oDCCB_BELEGART2 : oDCCB_BELEGART).value_or(QStringLiteral(" "));
        // A number without a voucher type has no meaning and is dropped. Otherwise it is brought
        // to exactly six characters, the length voucherNumber takes from a stored voucher.
        if (type.isEmpty() || type.startsWith(QLatin1Char(' ')))
            field->clear();
        else
            field->setText(rt::PadR(rt::AllTrim(field->text()), 6, QLatin1Char('0')).left(6));
    }
}

void TAB_BUCHUNG::EDITCHANGE(QWidget* oControl)
{
    if (!oControl)
        return;
    static const QStringList names{QStringLiteral("SE_BETRAG"), QStringLiteral("SE_MENGE"), QStringLiteral("SE_BELEG"),
                                   QStringLiteral("SE_BELEG2"), QStringLiteral("SE_ND")};
    if (names.contains(oControl->objectName()))
        SETPB_BUCHEN();
}

void TAB_BUCHUNG::DATETIMESELECTIONCHANGED()
{
    SETPB_BUCHEN();
}

// Arms both buttons after any change and takes back the "Gebucht!" that TAB_AUTOBUCH shows once a
// row has been booked.
void TAB_BUCHUNG::SETPB_BUCHEN()
{
    oCCPB_ANDERS->setEnabled(true);
    oCCPB_BUCHEN->setEnabled(true);
    oCCPB_BUCHEN->setText(QStringLiteral("Buchen"));
}

Money TAB_BUCHUNG::REST(const QString& cBA)
{
    return service().REST(cBA);
}

// ======================================================================= buttons and navigation

void TAB_BUCHUNG::PB_BEMALL()
{
    FILL_BEMERKALL(oDCCB_BEMERK, BUCHART());
}

void TAB_BUCHUNG::PB_EMPALL()
{
    const QString kind = BUCHART();
    // In a transfer this box holds the remark of the to-account, so it is filled with remarks
    // instead of payees.
    if (kind == QLatin1String("U"))
        FILL_BEMERKALL(oDCCB_EMPFANG, QStringLiteral("U"));
    else
        FILL_EMPFANGALL(oDCCB_EMPFANG, kind);
}

void TAB_BUCHUNG::PB_BEMNEU()
{
    const QString text = oDCCB_BEMERK->currentText();
    // List, text and index are saved before the service call, because the call may refill the
    // list, and with that the user's typed remark would be lost.
    const auto list = [&] {
        QList<QPair<QString, QVariant>> items;
        for (int i = 0; i < oDCCB_BEMERK->count(); ++i)
            items.append({oDCCB_BEMERK->itemText(i), oDCCB_BEMERK->itemData(i)});
        return items;
    }();
    const int index = oDCCB_BEMERK->currentIndex();
    service().PB_BEMNEU();
    // The remark box keeps its text and its list.
    if (oDCCB_BEMERK->count() != list.size()) {
        oDCCB_BEMERK->clear();
        for (const auto& [t, d] : list)
            oDCCB_BEMERK->addItem(t, d);
    }
    oDCCB_BEMERK->setCurrentIndex(index);
    // The text is restored after the index, since selecting an index replaces the text of an
    // editable list.
    oDCCB_BEMERK->setEditText(text);
}

void TAB_BUCHUNG::PB_EMPNEU()
{
    const QString kind = BUCHART();
    const QString key = service().PB_EMPNEU();
    // A key up to "000", the empty one included, means there is no new payee to show. In a
    // transfer the box holds remarks, so the list is not refilled there either.
    if (kind == QLatin1String("U") || key <= QLatin1String("000"))
        return;
    // The list is refilled with the new key included before it is selected; the old list does not
    // yet know it.
    FILL_EMPFANG(oDCCB_EMPFANG, kind, value(oDCCB_HGRUPPE).value_or(QString()),
                 value(oDCCB_UGRUPPE).value_or(QString()), key);
    setValue(oDCCB_EMPFANG, key);
}

void TAB_BUCHUNG::PB_NEUME()
{
    // In a transfer the button next to the second voucher draws the from-account's number, and
    // units do not apply.
    if (BUCHART() == QLatin1String("U")) {
        SETNEUBELEG(true, true);
        return;
    }
    if (const auto unit = service().PB_NEUME())
        FILL_ME(*unit);
}

void TAB_BUCHUNG::PB_FINDBELEG()
{
    const QString number = rt::AllTrim(oDCSE_BELEG->text());
    if (number.isEmpty()) {
        ui::Dialogs::instance().info(this, QStringLiteral("Es wurde keine Belegart ausgewählt!"), gcAchtung);
        return;
    }
    const QString type = value(oDCCB_BELEGART).value_or(QString());
    // With a type selected the search key is type plus number, for example "SB" and "000123" give
    // "SB000123"; without one the number alone is searched.
    const QString key = rt::Empty(type) ? number : type + number;
    table::DBSERVER* s = gridServer();
    if (!s)
        return;
    if (gridShowsJournal()) {
        if (!goEADB)
            return;
        // The search runs in the shared journal server, so the grid keeps its own order and is
        // only moved to the record found.
        goEADB->SETORDER(QStringLiteral("Beleg"));
        goEADB->SEEK(key, true);
        s->GOTO(goEADB->RECNO());
        return;
    }
    // The scheduled and automatic pages look among their own rows and stay
    // where they are when none carries the voucher.
    const std::uint32_t keep = s->RECNO();
    // Compares the start of the voucher, so an incompletely typed number finds the first row that
    // begins with it. The grid's server itself is moved, and on a hit it simply stays there.
    for (s->GOTOP(); !s->EoF(); s->SKIP())
        if (fieldText(*s, rowFields(*s).beleg).startsWith(key))
            return;
    s->GOTO(keep);
}

void TAB_BUCHUNG::PB_FINDDATUM()
{
    table::DBSERVER* s = gridServer();
    if (!s)
        return;
    const QString date = rt::DTOS(oDCDP_DATUM->date());
    // The key must fit the order NEUSCOPE has set. With the filter on, the kind comes before the
    // date, as in "A20240305"; without it the date alone is used, "20240305".
    s->SEEK(oDCCHB_BUCHART->isChecked() ? BUCHART() + date : date, true);
}

void TAB_BUCHUNG::PB_REST()
{
    if (oDCCHB_SPLITTING->isChecked()) {
        oDCSE_BETRAG->setText(amountText(REST(BUCHART())));
        return;
    }
    // The dialog reports its hit through this global, so an earlier hit must be cleared before it
    // opens.
    gnFindRecNo = 0;
    DLG_FIND dialog(this, BUCHART(), numberOf(oDCSE_BETRAG->text()));
    const int result = ui::Dialogs::instance().exec(&dialog);
    if (result > 0 && gnFindRecNo > 0)
        if (table::DBSERVER* s = gridServer())
            s->GOTO(std::uint32_t(gnFindRecNo));
}

void TAB_BUCHUNG::GOTOP()
{
    if (table::DBSERVER* s = gridServer())
        s->GOTOP();
}

void TAB_BUCHUNG::GOBOTTOM()
{
    if (table::DBSERVER* s = gridServer())
        s->GOBOTTOM();
}

void TAB_BUCHUNG::SKIPNEXT()
{
    table::DBSERVER* s = gridServer();
    if (!s)
        return;
    s->SKIP(1);
    // Steps back from the end of the table, so the last booking stays selected instead of an empty
    // position.
    if (s->EoF())
        s->SKIP(-1);
}

void TAB_BUCHUNG::SKIPPREVIOUS()
{
    table::DBSERVER* s = gridServer();
    if (!s)
        return;
    s->SKIP(-1);
    if (s->BOF())
        s->GOTOP();
}

// Selects a booking by its record number. Zero and negative numbers are ignored, and without the
// filter moving the grid's server is all that is needed.
void TAB_BUCHUNG::GOTO(int nRecno)
{
    table::DBSERVER* s = gridServer();
    if (!s || nRecno <= 0)
        return;
    s->GOTO(std::uint32_t(nRecno));
    if (!oDCCHB_BUCHART->isChecked() || s->EoF())
        return;
    // The list filter hides the other kinds: it switches to the booking's
    // kind (a change-over has no kind button: the filter is lifted), so that
    // the grid and the form show the booking asked for.
    const QString kind = rt::Trim(fieldText(*s, rowFields(*s).ba));
    if (kind == BUCHART())
        return;
    if (kind == QLatin1String("A"))
        SETAUSGABEN();
    else if (kind == QLatin1String("E"))
        SETEINNAHMEN();
    else if (kind == QLatin1String("U"))
        SETUMBUCHUNG();
    else
        setChecked(oDCCHB_BUCHART, false);
    // Must come last and with the record number: the mode methods above call NEUSCOPE without one,
    // which selects the last row of the kind.
    NEUSCOPE(std::uint32_t(nRecno));
}

// ======================================================================= defaults

void TAB_BUCHUNG::VORGABEWERT(const QString& cBA)
{
    // Proposes tax account, finance account, amount, payee, remark and unit for a newly chosen
    // group. The budget plan supplies them where one is found; otherwise the first tax group and
    // the payee already chosen are used. Amount and quantity from before are cleared in either
    // case.
    auto v = [](QComboBox* c) { return value(c).value_or(QString()); };
    const QString hg = v(oDCCB_HGRUPPE), ug = v(oDCCB_UGRUPPE);
    oDCSE_BETRAG->clear();
    QString planEAK;
    bool found = false;
    Money plan;
    bool autoPlan = false;
    if (goBudgetDB) {
        goBudgetDB->SETORDER(QStringLiteral("BAHGUGBeg"));
        // Searched downwards, so among several plans with the same five-character key SEEK meets
        // the one highest in the index first. The direction is turned back below, as the server is
        // shared.
        goBudgetDB->ORDERDESCEND(true);
        const QString key = rt::PadR(cBA, 1) + rt::PadR(hg, 2) + rt::PadR(ug, 2);
        found = goBudgetDB->SEEK(key);
        if (found) {
            autoPlan = goBudgetDB->FIELDGET(fld::Budget::Auto).toBool();
            plan = fieldMoney(*goBudgetDB, fld::Budget::PlanBetrag);
            const QString stk = fieldText(*goBudgetDB, fld::Budget::STK);
            const QString kto = fieldText(*goBudgetDB, fld::Budget::KTO);
            planEAK = fieldText(*goBudgetDB, fld::Budget::EAK);
            setValue(oDCCB_STEUERHG, stk.left(1));
            FILL_STEUERUG(oDCCB_STEUERUG, cBA, stk.left(1));
            setValue(oDCCB_STEUERUG, stk);
            oDCCB_BEMERK->setCurrentIndex(-1);
            oDCCB_BEMERK->setEditText(QString());
            // All parts of a split voucher stay on the finance account already chosen, so the plan
            // does not replace it then.
            if (!rt::Empty(kto) && !oDCCHB_SPLITTING->isChecked()) {
                setValue(oDCCB_KONTOHG, kto.left(1));
                FILL_FINUG(oDCCB_KONTOUG, kto.left(1), kto);
                setValue(oDCCB_KONTOUG, kto);
            }
            if (autoPlan && !plan.isZero()) {
                // The plan is kept in the base currency; the form shows the
                // amount in the currency of its finance account.
                Money shown = plan;
                const QString we = ledger::accountCurrency(v(oDCCB_KONTOUG));
                // If a rate is missing or the conversion fails, the plan's amount is proposed
                // unconverted.
                if (!we.isEmpty())
                    if (const auto rate = ledger::currencyRate(we))
                        shown = data::amountFromBase(plan, ledger::baseCurrencyRate(), *rate).value_or(plan);
                oDCSE_BETRAG->setText(amountText(shown));
            }
        }
        goBudgetDB->ORDERDESCEND(false);
    }
    if (!found) {
        if (oDCCB_STEUERHG->count() > 0)
            oDCCB_STEUERHG->setCurrentIndex(0);
        FILL_STEUERUG(oDCCB_STEUERUG, cBA, v(oDCCB_STEUERHG));
        planEAK.clear();
    }
    // payee
    const bool payeeFree = !oDCCHB_SPLITTING->isChecked() || (goEADB && goEADB->LASTREC() == nSplitLastRec);
    // During a split the payee may change only until the first part is booked. If the journal had
    // 120 records when splitting began and now has 121, the payee of the first part stays.
    if (payeeFree) {
        const QString remembered = v(oDCCB_EMPFANG);
        // Stands for a grid row of another kind or group, whose payee would not suit this one; the
        // row's own key replaces it if kind, main group and subgroup all match.
        QString gridEAK = QStringLiteral("XXX");
        if (table::DBSERVER* s = gridServer(); s && !s->EoF())
            if (rt::Trim(fieldText(*s, rowFields(*s).ba)) == cBA && fieldText(*s, rowFields(*s).hg) == rt::PadR(hg, 2)
                && fieldText(*s, rowFields(*s).ug) == rt::PadR(ug, 2))
                gridEAK = fieldText(*s, rowFields(*s).eak);
        FILL_EMPFANG(oDCCB_EMPFANG, cBA, hg, ug, gridEAK);
        if (rt::Empty(planEAK)) {
            const int i = oDCCB_EMPFANG->findData(remembered);
            // The payee chosen before stays if the new list still has it; otherwise the first
            // entry is taken, or none if the list is empty.
            oDCCB_EMPFANG->setCurrentIndex(i >= 0 ? i : (oDCCB_EMPFANG->count() > 0 ? 0 : -1));
        } else {
            // The list was filled for the grid row's payee, so it is filled again for the plan's,
            // which is then looked up in it.
            if (planEAK != gridEAK)
                FILL_EMPFANG(oDCCB_EMPFANG, cBA, hg, ug, planEAK);
            oDCCB_EMPFANG->setCurrentIndex(oDCCB_EMPFANG->findData(planEAK));
        }
    }
    oDCSE_MENGE->clear();
    bool vehicle = false;
    if (goKfzDB) {
        goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
        vehicle = goKfzDB->SEEK(rt::PadR(hg, 2) + rt::PadR(ug, 2));
    }
    if (vehicle) {
        oDCFT_BEMERKUNG->setText(QStringLiteral("Km Stand"));
        setValue(oDCCB_ME, QStringLiteral("Liter"));
        oCCPB_BEMNEU->setEnabled(false);
        oCCPB_BEMALL->setEnabled(false);
        // Fills the remark list last, after the plan branch above has emptied the remark, so the
        // kilometre reading remains selected.
        FILLKMSTAND(hg, ug);
    } else {
        oDCFT_BEMERKUNG->setText(QStringLiteral("Bemerkung"));
        oCCPB_BEMNEU->setEnabled(true);
        oCCPB_BEMALL->setEnabled(true);
        setValue(oDCCB_ME, QString());
    }
}
