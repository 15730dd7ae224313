/*
 * Lets the user change one stored booking of goEADB. The form class builds the controls from a
 * fixed description; the derived class fills them in SETUP, which has to run before the dialog is
 * shown, and keeps dependent lists in step with the user's choices. Saving reads the booking
 * again, runs the checks and then writes the record, balances and voucher totals as one commit.
 * The tables are shared globals, so methods set order and record before reading them.
 * changeBooking is the way in: it turns away kinds this dialog does not handle and translates the
 * dialog's result for the caller.
 */
#include "core/dlg_eadatenanders.h"

#include "core/belegnummer.h"
#include "core/berechnesumme.h"
#include "core/fillers.h"
#include "core/ledger.h"
#include "core/neuanlage.h"
#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>

using namespace ui;

namespace {

const QColor kOrange(255, 160, 0);
// Shown when either the old or the new account of a changed booking is reconciled up to its date
// or later.
const QString kLockText = QStringLiteral("Konto wegen Salden-Abgleich gesperrt");

// A box that is not editable becomes a plain drop-down list. CB_BELEGART is the one row that
// passes sorted = false.
ControlRow combo(int id, const char* name, QRect place, bool editable, bool sorted = true)
{
    unsigned st = style::TabStop;
    if (!editable)
        st |= style::DropDownList;
    if (sorted)
        st |= style::Sorted;
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::Combo, .place = place, .style = st};
}

ControlRow label(int id, const char* name, const QString& caption, QRect place, unsigned st = 0)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::FixedText, .caption = caption,
            .place = place, .style = st};
}

ControlRow button(int id, const char* name, const QString& caption, QRect place)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::PushButton, .caption = caption,
            .place = place, .style = style::TabStop};
}

const FontSpec kCourier{QStringLiteral("Courier New"), 10};

// Colouring the palette alone is not enough: a child widget lets its parent show through until
// autoFillBackground makes it paint its own ground.
void paintOrange(QWidget* w, bool button = false)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kOrange);
    // A check box fills its background in the button colour.
    if (button)
        pal.setColor(QPalette::Button, kOrange);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The day of reconciliation itself is still locked: with abgleich on 31.03. a booking of 31.03. is
// refused and one of 01.04. passes. An account without a valid date locks nothing.
bool locks(const QDate& abgleich, const QDate& datum) { return abgleich.isValid() && !(abgleich < datum); }

// Gives the field as stored, possibly with trailing blanks. Callers trim for display and keep the
// blanks where the text serves as a key.
QString fieldText(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); }
QDate fieldDate(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toDate(); }

} // namespace

// Built on the first call and shared by every dialog after that. The names tie the parts together:
// the constructor fetches the controls by them and setMethod binds the buttons by them, so a
// renamed row needs the same change there. The depreciation controls start hidden, because only
// SETUP knows whether the booking can have them. The two makers supply the edit and combo types
// that the constructor asks for.
const FormSpec& DLG_EADATENANDERS_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("DLG_EADATENANDERS_FRM"),
        .caption = QStringLiteral("Buchungsdaten ändern"),
        .place = QRect(54, 64, 387, 167),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            combo(100, "CB_HGRUPPE", QRect(62, 16, 100, 153), false),
            combo(101, "CB_UGRUPPE", QRect(168, 16, 100, 153), false),
            combo(102, "CB_BEMERK", QRect(275, 16, 100, 153), true),
            combo(103, "CB_STEUERHG", QRect(62, 33, 100, 133), false),
            combo(104, "CB_STEUERUG", QRect(168, 33, 100, 133), false),
            label(105, "FT_HAUPTGRUPPE", QStringLiteral("Hauptgruppe"), QRect(62, 6, 94, 9)),
            label(106, "FT_UNTERGRUPPE", QStringLiteral("Untergruppe"), QRect(168, 6, 94, 9)),
            combo(107, "CB_KONTOHG", QRect(62, 50, 100, 114), false),
            combo(108, "CB_KONTOUG", QRect(168, 50, 100, 114), false),
            combo(109, "CB_EMPFANG", QRect(275, 50, 100, 119), true),
            {.id = 110, .name = QStringLiteral("CHB_AFA"), .kind = ControlKind::CheckBox,
             .caption = QStringLiteral("Abschreibung"), .place = QRect(11, 70, 60, 11),
             .style = style::Hidden | style::TabStop},
            {.id = 111, .name = QStringLiteral("SE_ND"), .kind = ControlKind::Edit, .place = QRect(97, 70, 19, 12),
             .style = style::Hidden | style::TabStop | style::Border, .font = kCourier,
             .picture = QStringLiteral("99")},
            {.id = 112, .name = QStringLiteral("CHB_AUSBUCH"), .kind = ControlKind::CheckBox,
             .caption = QStringLiteral("Ausbuchung"), .place = QRect(138, 70, 60, 11),
             .style = style::Hidden | style::TabStop},
            {.id = 113, .name = QStringLiteral("DP_AUSBUCHDAT"), .kind = ControlKind::DatePicker,
             .place = QRect(215, 69, 53, 14), .style = style::Hidden | style::TabStop},
            {.id = 114, .name = QStringLiteral("DP_DATUM"), .kind = ControlKind::DatePicker,
             .place = QRect(62, 87, 54, 13), .style = style::TabStop},
            {.id = 115, .name = QStringLiteral("SE_BETRAG"), .kind = ControlKind::Edit,
             .place = QRect(62, 103, 54, 12), .style = style::TabStop | style::Border, .font = kCourier},
            combo(116, "CB_BELEGART", QRect(188, 87, 80, 82), false, false),
            {.id = 117, .name = QStringLiteral("SE_BELEG"), .kind = ControlKind::Edit,
             .place = QRect(204, 103, 38, 12), .style = style::TabStop | style::Border, .font = kCourier,
             .picture = QStringLiteral("999999")},
            {.id = 118, .name = QStringLiteral("SE_BELEGART"), .kind = ControlKind::Edit,
             .place = QRect(188, 103, 15, 12), .style = style::ReadOnly | style::Border,
             .picture = QStringLiteral("XX")},
            {.id = 119, .name = QStringLiteral("SE_MENGE"), .kind = ControlKind::Edit,
             .place = QRect(275, 87, 49, 12), .style = style::TabStop | style::Border, .font = kCourier,
             .picture = QStringLiteral("XXXXXXXXXX")},
            combo(120, "CB_ME", QRect(326, 87, 49, 82), true),
            label(121, "FT_SACHKONTO", QStringLiteral("Sachkonto"), QRect(11, 17, 47, 10)),
            label(122, "FT_STEUERKONTO", QStringLiteral("Steuerkonto"), QRect(11, 34, 47, 10)),
            label(123, "FT_FINANZKONTO", QStringLiteral("Finanzkonto"), QRect(11, 51, 47, 10)),
            label(124, "FT_BEMERKUNG", QStringLiteral("Bemerkung"), QRect(275, 6, 47, 9)),
            label(125, "FT_EMPFANG", QStringLiteral("Empfänger"), QRect(275, 40, 47, 9)),
            label(126, "FT_MENGE", QStringLiteral("Menge"), QRect(276, 76, 47, 10)),
            label(127, "FT_BETRAG", QStringLiteral("Betrag"), QRect(11, 105, 47, 10)),
            label(128, "FT_DATUM", QStringLiteral("Datum"), QRect(11, 89, 47, 10)),
            button(129, "PB_NEUBELEG", QStringLiteral("Neu"), QRect(244, 103, 23, 12)),
            button(130, "PB_ABBRUCH", QStringLiteral("Abbruch"), QRect(328, 148, 47, 13)),
            button(131, "PB_ANDERS", QStringLiteral("Ändern"), QRect(275, 148, 47, 13)),
            label(132, "FT_ND", QStringLiteral("Jahre"), QRect(76, 72, 19, 9), style::Hidden),
            label(133, "FT_BELEGART", QStringLiteral("Belegart"), QRect(154, 89, 33, 10)),
            label(134, "FT_BELEGNR", QStringLiteral("Beleg-Nr."), QRect(154, 105, 33, 10)),
            label(135, "FT_ME", QStringLiteral("ME"), QRect(326, 76, 20, 10)),
            button(136, "PB_BEMALLE", QStringLiteral("Alle"), QRect(352, 4, 23, 11)),
            button(137, "PB_EMPFALLE", QStringLiteral("Alle"), QRect(352, 38, 23, 11)),
        },
        .editMaker = makeControl<SLESTANDARD>,
        .comboMaker = makeControl<CMBSTANDARD>,
    };
    return spec;
}

// Controls can be fetched only after buildForm has made them. The pointers are used from here on
// without a null check, so every name asked for must exist in formSpec with a matching kind.
// POSTINIT comes last, when limits, colours and window flags are set.
DLG_EADATENANDERS_FRM::DLG_EADATENANDERS_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    CB_HGRUPPE = control<CMBSTANDARD>(QStringLiteral("CB_HGRUPPE"));
    CB_UGRUPPE = control<CMBSTANDARD>(QStringLiteral("CB_UGRUPPE"));
    CB_BEMERK = control<CMBSTANDARD>(QStringLiteral("CB_BEMERK"));
    CB_STEUERHG = control<CMBSTANDARD>(QStringLiteral("CB_STEUERHG"));
    CB_STEUERUG = control<CMBSTANDARD>(QStringLiteral("CB_STEUERUG"));
    FT_HAUPTGRUPPE = control<QLabel>(QStringLiteral("FT_HAUPTGRUPPE"));
    FT_UNTERGRUPPE = control<QLabel>(QStringLiteral("FT_UNTERGRUPPE"));
    CB_KONTOHG = control<CMBSTANDARD>(QStringLiteral("CB_KONTOHG"));
    CB_KONTOUG = control<CMBSTANDARD>(QStringLiteral("CB_KONTOUG"));
    CB_EMPFANG = control<CMBSTANDARD>(QStringLiteral("CB_EMPFANG"));
    CHB_AFA = control<QCheckBox>(QStringLiteral("CHB_AFA"));
    SE_ND = control<SLESTANDARD>(QStringLiteral("SE_ND"));
    CHB_AUSBUCH = control<QCheckBox>(QStringLiteral("CHB_AUSBUCH"));
    DP_AUSBUCHDAT = control<QDateEdit>(QStringLiteral("DP_AUSBUCHDAT"));
    DP_DATUM = control<QDateEdit>(QStringLiteral("DP_DATUM"));
    SE_BETRAG = control<SLESTANDARD>(QStringLiteral("SE_BETRAG"));
    CB_BELEGART = control<CMBSTANDARD>(QStringLiteral("CB_BELEGART"));
    SE_BELEG = control<SLESTANDARD>(QStringLiteral("SE_BELEG"));
    SE_BELEGART = control<SLESTANDARD>(QStringLiteral("SE_BELEGART"));
    SE_MENGE = control<SLESTANDARD>(QStringLiteral("SE_MENGE"));
    CB_ME = control<CMBSTANDARD>(QStringLiteral("CB_ME"));
    FT_SACHKONTO = control<QLabel>(QStringLiteral("FT_SACHKONTO"));
    FT_STEUERKONTO = control<QLabel>(QStringLiteral("FT_STEUERKONTO"));
    FT_FINANZKONTO = control<QLabel>(QStringLiteral("FT_FINANZKONTO"));
    FT_BEMERKUNG = control<QLabel>(QStringLiteral("FT_BEMERKUNG"));
    FT_EMPFANG = control<QLabel>(QStringLiteral("FT_EMPFANG"));
    FT_MENGE = control<QLabel>(QStringLiteral("FT_MENGE"));
    FT_BETRAG = control<QLabel>(QStringLiteral("FT_BETRAG"));
    FT_DATUM = control<QLabel>(QStringLiteral("FT_DATUM"));
    PB_NEUBELEG_BUTTON = control<QPushButton>(QStringLiteral("PB_NEUBELEG"));
    PB_ABBRUCH_BUTTON = control<QPushButton>(QStringLiteral("PB_ABBRUCH"));
    PB_ANDERS_BUTTON = control<QPushButton>(QStringLiteral("PB_ANDERS"));
    FT_ND = control<QLabel>(QStringLiteral("FT_ND"));
    FT_BELEGART = control<QLabel>(QStringLiteral("FT_BELEGART"));
    FT_BELEGNR = control<QLabel>(QStringLiteral("FT_BELEGNR"));
    FT_ME = control<QLabel>(QStringLiteral("FT_ME"));
    PB_BEMALLE_BUTTON = control<QPushButton>(QStringLiteral("PB_BEMALLE"));
    PB_EMPFALLE_BUTTON = control<QPushButton>(QStringLiteral("PB_EMPFALLE"));

    // Typed text stays text: an editable box never adds it as an entry.
    for (QComboBox* c : {static_cast<QComboBox*>(CB_BEMERK), static_cast<QComboBox*>(CB_EMPFANG),
                         static_cast<QComboBox*>(CB_ME)})
        c->setInsertPolicy(QComboBox::NoInsert);
    // The texts typed here go into the booking's character fields, as on
    // the booking page: none takes more than its field holds.
    data::limitToField(CB_BEMERK, fld::EADB::stem, fld::EADB::Bemerkung);
    data::limitToField(SE_MENGE, fld::EADB::stem, fld::EADB::Menge);
    data::limitToField(CB_ME, fld::EADB::stem, fld::EADB::ME);
    data::limitToField(CB_EMPFANG, fld::EADB::stem, fld::EADB::EAName);
    // The longer lists keep their scroll bar even when short.
    for (QComboBox* c : {static_cast<QComboBox*>(CB_STEUERHG), static_cast<QComboBox*>(CB_KONTOHG),
                         static_cast<QComboBox*>(CB_KONTOUG), static_cast<QComboBox*>(CB_EMPFANG),
                         static_cast<QComboBox*>(CB_BELEGART), static_cast<QComboBox*>(CB_ME)})
        c->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Modal frame with caption and system menu.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Their text stands left of the box.
    CHB_AFA->setLayoutDirection(Qt::RightToLeft);
    CHB_AUSBUCH->setLayoutDirection(Qt::RightToLeft);
    paintOrange(this);
    paintOrange(CHB_AFA, true);
    paintOrange(CHB_AUSBUCH, true);
    POSTINIT(owner, extra);
}

// Runs after the base constructor has built the form, so findChildren already sees all the combo
// boxes. The handlers are connected before SETUP fills anything, which makes it matter which
// signals also fire for changes made by code.
DLG_EADATENANDERS::DLG_EADATENANDERS(QWidget* owner) : DLG_EADATENANDERS_FRM(owner)
{
    setMethod(QStringLiteral("PB_NEUBELEG"), [this] { PB_NEUBELEG(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
    setMethod(QStringLiteral("PB_ANDERS"), [this] { PB_ANDERS(); });
    setMethod(QStringLiteral("PB_BEMALLE"), [this] { PB_BEMALLE(); });
    setMethod(QStringLiteral("PB_EMPFALLE"), [this] { PB_EMPFALLE(); });

    for (QComboBox* c : findChildren<QComboBox*>()) {
        // activated fires for a choice by the user, not for setCurrentIndex, so filling the lists
        // in SETUP does not start LISTBOXSELECT.
        connect(c, &QComboBox::activated, this, [this, c] {
            // Cleared before the comparison below: while the flag is set, value() answers an empty
            // text and the chosen entry would not be seen.
            m_typed[c] = false;
            LISTBOXSELECT(c, value(c) != m_before.value(c));
            // Remembered after the handler, because that may have refilled other boxes, whose new
            // entries are then the basis for the next comparison.
            rememberValues();
        });
        // Boxes that are not editable have no line edit. textEdited reports typing alone, so
        // setEditText leaves the typed flag as it is.
        if (QLineEdit* e = c->lineEdit()) {
            connect(e, &QLineEdit::textEdited, this, [this, c] { m_typed[c] = true; });
            e->installEventFilter(this);
        }
        // The box needs the filter as well as its line edit: a box that is not editable takes the
        // focus itself.
        c->installEventFilter(this);
    }
    // clicked does not fire for setChecked. SETUP therefore has to show and hide the depreciation
    // controls itself instead of relying on BUTTONCLICK.
    for (QCheckBox* b : {CHB_AFA, CHB_AUSBUCH})
        connect(b, &QCheckBox::clicked, this, [this, b] { BUTTONCLICK(b); });
    // Unlike the signals above, dateChanged also fires when code sets a different date, so this
    // handler has to cope with being called while SETUP is still filling the form.
    connect(DP_DATUM, &QDateEdit::dateChanged, this, [this] { DATETIMESELECTIONCHANGED(); });
    connect(DP_AUSBUCHDAT, &QDateEdit::dateChanged, this, [this] { DATETIMESELECTIONCHANGED(); });
    SE_BETRAG->installEventFilter(this);
    SE_BELEG->installEventFilter(this);
}

// Watches focus changes without consuming them: EDITFOCUSCHANGE is told, then the base class
// decides whether the event goes on.
bool DLG_EADATENANDERS::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        // The edit part of a combo box reports for its box.
        if (w && qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
            w = w->parentWidget();
        if (w)
            EDITFOCUSCHANGE(w, t == QEvent::FocusIn);
    }
    return DLG_EADATENANDERS_FRM::eventFilter(watched, event);
}

// ---- helpers ----

QString DLG_EADATENANDERS::value(const QComboBox* combo) const
{
    // Typed text belongs to no list entry, so no key is answered until an entry is chosen again.
    // Callers that want the text itself read currentText.
    if (!combo || m_typed.value(combo))
        return {};
    return comboValue(combo);
}

void DLG_EADATENANDERS::selectValue(QComboBox* combo, const QString& v)
{
    // The comparison is exact, including blanks. A stored "  " does not find an entry whose key is
    // " "; the loop below then takes the first entry with a blank key. A key that is not blank and
    // not listed stays at -1, which leaves the box without a choice.
    int at = combo->findData(v);
    // A blank field selects the entry that stands for none ("kein Beleg",
    // "ohne Zuordnung"), whatever number of blanks it carries.
    for (int i = 0; at < 0 && rt::Empty(v) && i < combo->count(); ++i)
        if (rt::Empty(combo->itemData(i).toString()))
            at = i;
    combo->setCurrentIndex(at);
    // setCurrentIndex does not fire activated, so the flag has to be cleared here by hand.
    m_typed[combo] = false;
}

// Keeps the entries against which the next choice is compared. It belongs at the end of every fill
// by code; otherwise choosing an entry could count as changed, or unchanged, against an outdated
// list.
void DLG_EADATENANDERS::rememberValues()
{
    for (const QComboBox* c : findChildren<QComboBox*>())
        m_before[c] = value(c);
}

// Shared by loading and by a new tick on "Abschreibung". The date can be edited only while the box
// is ticked, the same rule BUTTONCLICK applies on a click.
void DLG_EADATENANDERS::showWriteOff(const QDate& stored)
{
    CHB_AUSBUCH->show();
    DP_AUSBUCHDAT->show();
    CHB_AUSBUCH->setChecked(stored.isValid());
    DP_AUSBUCHDAT->setEnabled(stored.isValid());
    // Without a stored date the picker offers today, not its own 01.01.2000,
    // which a tick on "Ausbuchung" would otherwise save.
    DP_AUSBUCHDAT->setDate(stored.isValid() ? stored : rt::Today());
}

void DLG_EADATENANDERS::warn(const QString& text)
{
    Dialogs::instance().warning(this, text, gcAchtung);
}

// Reads the booking's record, not what the dialog shows. It leaves goEADB in order 0 and on that
// record, so a caller that needs another order or position must set it afterwards. Without a table
// or a booking the answer is empty.
QString DLG_EADATENANDERS::storedText(table::Field field)
{
    if (!goEADB || m_recno == 0)
        return {};
    goEADB->SETORDER(0);
    if (!goEADB->GOTO(m_recno))
        return {};
    return fieldText(*goEADB, field);
}

// Works like storedText and has the same effect on goEADB. Where nothing is found the date is
// invalid, which showWriteOff takes as no write-off.
QDate DLG_EADATENANDERS::storedDate(table::Field field)
{
    if (!goEADB || m_recno == 0)
        return {};
    goEADB->SETORDER(0);
    if (!goEADB->GOTO(m_recno))
        return {};
    return fieldDate(*goEADB, field);
}

// ---- loading ----

DLG_EADATENANDERS& DLG_EADATENANDERS::SETUP(std::uint32_t nRecno)
{
    // Kept even if the record turns out not to exist: storedText, storedDate and PB_ANDERS look
    // the booking up again by this number and handle a failure themselves.
    m_recno = nRecno;
    // The doubled picture gives the field twice the places of one amount, which leaves room for a
    // calculation that BERECHNESUMME turns into a single amount.
    if (!gcPictureBetrag.isEmpty())
        applyPicture(SE_BETRAG, gcPictureBetrag + gcPictureBetrag);
    SE_BETRAG->MASKE(gcMaskeRechnen);

    // Without a booking the fields stay empty and saving refuses.
    bool found = false;
    if (goEADB && nRecno != 0) {
        goEADB->SETORDER(QStringLiteral("EAKTO"));
        found = nRecno <= goEADB->LASTREC() && goEADB->GOTO(nRecno);
    }
    // Answers an empty text for a booking that was not found, so the filling below needs no second
    // path. All fields are copied into locals before the first list is filled; a later move of
    // goEADB then cannot mix in values of another record.
    auto f = [&](table::Field field) { return found ? fieldText(*goEADB, field) : QString(); };
    const QString ba = rt::Trim(f(fld::EADB::BA));
    const QString hg = f(fld::EADB::HG), ug = f(fld::EADB::UG), bemerkung = f(fld::EADB::Bemerkung),
                  stkz = f(fld::EADB::STKZ);
    const QString eak = f(fld::EADB::EAK), eaName = f(fld::EADB::EAName), kto = f(fld::EADB::KTO),
                  beleg = f(fld::EADB::Beleg);
    const QString we = rt::AllTrim(f(fld::EADB::WE)), menge = f(fld::EADB::Menge), me = f(fld::EADB::ME);
    const Money betrag = found ? goEADB->fieldMoney(fld::EADB::Betrag) : Money();
    const double nd = found ? goEADB->FIELDGET(fld::EADB::ND).toDouble() : 0.0;
    const QDate ausBuchDat = found ? fieldDate(*goEADB, fld::EADB::AusBuchDat) : QDate();
    const QDate datum = found ? fieldDate(*goEADB, fld::EADB::Datum) : QDate();
    // Stored trimmed, because the comparisons with "A" here and in PB_ANDERS need the bare letter.
    m_ba = ba;

    // The order matters: each finer list is filled from the entry chosen in the coarser one.
    // Filling the subgroups before hg is selected would offer those of another group.
    FILL_HGRUPPE(CB_HGRUPPE, m_ba);
    selectValue(CB_HGRUPPE, hg);
    FILL_UGRUPPE(CB_UGRUPPE, m_ba, value(CB_HGRUPPE));
    selectValue(CB_UGRUPPE, ug);

    FILL_BEMERK(CB_BEMERK, m_ba, value(CB_HGRUPPE), value(CB_UGRUPPE));
    // Set after the fill, since the stored remark need not be in the list. Saving reads the box's
    // text, so a listed and a free remark are treated alike.
    CB_BEMERK->setEditText(rt::Trim(bemerkung));

    FILL_STEUERHG(CB_STEUERHG, m_ba);
    // The first character of the key is its group, the whole key is the entry in the second list.
    // A stored "12" selects group "1" and then "12". The finance account below is split the same
    // way.
    selectValue(CB_STEUERHG, stkz.left(1));
    FILL_STEUERUG(CB_STEUERUG, m_ba, value(CB_STEUERHG));
    selectValue(CB_STEUERUG, stkz);

    // The booking's own payee is listed even when no longer assigned.
    FILL_EMPFANG(CB_EMPFANG, m_ba, hg, ug, eak);
    // The booking's payee stays chosen behind the stored name, so a payee
    // renamed since keeps its key on saving.
    if (!rt::Empty(eak))
        selectValue(CB_EMPFANG, eak);
    // Needed for a booking without a payee key, where selectValue was not called. Setting the text
    // afterwards does not raise the flag, so value() still answers the key of the chosen entry
    // even if the name shown differs from it.
    m_typed[CB_EMPFANG] = false;
    CB_EMPFANG->setEditText(rt::Trim(eaName));

    FILL_FINHG(CB_KONTOHG);
    selectValue(CB_KONTOHG, kto.left(1));
    // A closed account stays listed for its own booking.
    FILL_FINUG(CB_KONTOUG, value(CB_KONTOHG), kto);
    selectValue(CB_KONTOUG, kto);

    // Has to follow the choice of both groups, as it reads them from the boxes.
    KFZZUSATZ();

    FILL_BELEGART(CB_BELEGART);
    // A voucher is two characters of type followed by six of number: "RE000123" gives "RE" and
    // "000123". Padding first keeps the cut right for short or empty texts; an empty one becomes
    // blanks, which select the entry for no voucher.
    selectValue(CB_BELEGART, rt::PadR(beleg, 2).left(2));
    SE_BELEGART->setText(value(CB_BELEGART));
    SE_BELEG->setText(rt::Right(rt::PadR(beleg, 8), 6));

    if (m_ba == QLatin1String("A")) {
        CHB_AFA->show();
        // Bookings of kind "A" are shown with the opposite sign: a stored -50.00 appears as 50.00,
        // and PB_ANDERS turns it back before comparing and saving. Both places have to change
        // together.
        SE_BETRAG->setText((-betrag).toString());
        // The number of years decides whether a booking counts as depreciated; there is no
        // separate mark for it. Zero hides the years and the write-off.
        if (nd > 0) {
            CHB_AFA->setChecked(true);
            FT_ND->show();
            SE_ND->show();
            SE_ND->setText(rt::Str(nd, 2, 0));
            showWriteOff(ausBuchDat);
        } else {
            CHB_AFA->setChecked(false);
            FT_ND->hide();
            SE_ND->hide();
            SE_ND->setText(QStringLiteral("0"));
            CHB_AUSBUCH->setChecked(false);
            CHB_AUSBUCH->hide();
            DP_AUSBUCHDAT->hide();
        }
    } else {
        // Other kinds keep the stored sign, and their depreciation controls stay hidden as the
        // form created them.
        SE_BETRAG->setText(betrag.toString());
        FT_EMPFANG->setText(QStringLiteral("Absender"));
    }
    FT_BETRAG->setText(QStringLiteral("Betrag in ") + we);
    if (datum.isValid())
        DP_DATUM->setDate(datum);
    // Shown from its start, not scrolled to the trailing blanks of the field.
    SE_MENGE->setText(rt::Trim(menge));
    FILL_ME(me);
    rememberValues();
    return *this;
}

// Switches the caption of the remark, which holds the mileage for fuel categories. The chosen
// groups lead to their row in goUGDB, and that row's groups must have an entry in goKfzDB.
// PB_ANDERS repeats the look-up and then insists on a number in the remark.
void DLG_EADATENANDERS::KFZZUSATZ()
{
    bool fuel = false;
    if (goUGDB && goKfzDB) {
        // SEEK follows the active order, so both are set first. The key is one character of kind
        // and two each for the groups, padded: kind "A" with groups "1" and "12" seeks "A1 12".
        goUGDB->SETORDER(QStringLiteral("SaUG"));
        goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
        // A category without its row is no fuel category.
        if (!rt::Empty(m_ba)
            && goUGDB->SEEK(m_ba.left(1) + rt::PadR(value(CB_HGRUPPE), 2) + rt::PadR(value(CB_UGRUPPE), 2)))
            fuel = goKfzDB->SEEK(fieldText(*goUGDB, fld::UGDB::HG) + fieldText(*goUGDB, fld::UGDB::UG));
    }
    FT_BEMERKUNG->setText(fuel ? QStringLiteral("Km Stand") : QStringLiteral("Bemerkung"));
}

// Each entry shows the trimmed unit but carries the stored text as its data, so that the field
// value of a booking finds it again with its blanks.
void DLG_EADATENANDERS::FILL_ME(const QString& cME)
{
    CB_ME->clear();
    if (goMeDB) {
        goMeDB->SETORDER(QStringLiteral("ME"));
        for (goMeDB->GOTOP(); !goMeDB->EoF(); goMeDB->SKIP()) {
            const QString me = fieldText(*goMeDB, fld::MEDB::ME);
            CB_ME->addItem(rt::Trim(me), me);
        }
    }
    // The empty entry stands at index 0 and is the fallback for a blank unit as well as for one
    // that is not in the list.
    CB_ME->insertItem(0, QString(), QString());
    const int at = CB_ME->findData(cME);
    CB_ME->setCurrentIndex(at >= 0 ? at : 0);
    // A unit typed at posting and never stored is kept, not lost on saving.
    if (at < 0 && !rt::Empty(cME))
        CB_ME->setEditText(rt::Trim(cME));
    m_typed[CB_ME] = false;
}

// Any result other than 1 reaches the caller of changeBooking as Cancelled.
void DLG_EADATENANDERS::PB_ABBRUCH()
{
    ENDDIALOG(0);
}

// ---- events ----

void DLG_EADATENANDERS::LISTBOXSELECT(QComboBox* oControl, bool changed)
{
    // The voucher type reacts even when the same entry is chosen again, which fetches a number
    // anew. The other boxes react to a real change only, so that opening a list and confirming its
    // entry does not reset the boxes that depend on it.
    if (oControl == CB_BELEGART) {
        SE_BELEGART->setText(value(CB_BELEGART));
        if (rt::Empty(value(CB_BELEGART)))
            SE_BELEG->clear();
        else
            PB_NEUBELEG();
    } else if (oControl == CB_KONTOHG && changed) {
        // Closed accounts of the new group are not offered.
        FILL_FINUG(CB_KONTOUG, value(CB_KONTOHG));
    } else if (oControl == CB_HGRUPPE && changed) {
        // The subgroups come first, because the caption, the remarks and the payees are all taken
        // from the subgroup that is chosen after this fill.
        FILL_UGRUPPE(CB_UGRUPPE, m_ba, value(CB_HGRUPPE));
        KFZZUSATZ();
        FILL_BEMERK(CB_BEMERK, m_ba, value(CB_HGRUPPE), value(CB_UGRUPPE));
        // A blank key is passed instead of the booking's own payee, which SETUP adds to the list.
        FILL_EMPFANG(CB_EMPFANG, m_ba, value(CB_HGRUPPE), value(CB_UGRUPPE), QStringLiteral("  "));
        m_typed[CB_BEMERK] = m_typed[CB_EMPFANG] = false;
    } else if (oControl == CB_UGRUPPE && changed) {
        FILL_BEMERK(CB_BEMERK, m_ba, value(CB_HGRUPPE), value(CB_UGRUPPE));
        // Puts the stored remark back into the box in place of whatever it held before the
        // subgroup changed. The call also moves goEADB to the booking.
        CB_BEMERK->setEditText(storedText(fld::EADB::Bemerkung));
        KFZZUSATZ();
        FILL_EMPFANG(CB_EMPFANG, m_ba, value(CB_HGRUPPE), value(CB_UGRUPPE), QStringLiteral("  "));
        m_typed[CB_BEMERK] = m_typed[CB_EMPFANG] = false;
    } else if (oControl == CB_STEUERHG && changed) {
        FILL_STEUERUG(CB_STEUERUG, m_ba, value(CB_STEUERHG));
    }
}

// Remark and unit just change their colour with the focus. Amount and voucher number are put into
// their final form when they are left, and gaining the focus does nothing to them.
void DLG_EADATENANDERS::EDITFOCUSCHANGE(QWidget* oControl, bool gotFocus)
{
    if (oControl == CB_BEMERK || oControl == CB_ME) {
        setFieldBackground(oControl, gotFocus ? goBrushFokus : goBrushNormal);
        return;
    }
    if (gotFocus)
        return;
    // Leaving for "Abbruch" discards the amount: its box would put the
    // focus back and swallow the click.
    if (oControl == SE_BETRAG && QApplication::focusWidget() != PB_ABBRUCH_BUTTON) {
        BERECHNESUMME(SE_BETRAG);
    } else if (oControl == SE_BELEG) {
        // Without a voucher type there can be no number. Otherwise the number is filled up to six
        // digits, 42 becoming 000042, because the stored voucher is cut by position when it is
        // loaded.
        if (value(CB_BELEGART) == QLatin1String(" ") || rt::Empty(value(CB_BELEGART)))
            SE_BELEG->clear();
        else
            SE_BELEG->setText(QString::number(qint64(rt::Val(SE_BELEG->text()))).rightJustified(6, QLatin1Char('0')));
    }
}

void DLG_EADATENANDERS::BUTTONCLICK(QAbstractButton* oControl)
{
    if (oControl == CHB_AFA) {
        if (CHB_AFA->isChecked()) {
            FT_ND->show();
            SE_ND->show();
            // A fresh tick proposes 5 years, while the write-off date comes from the stored
            // record. Until the user clicks, the years loaded by SETUP stand.
            SE_ND->setText(QStringLiteral("5"));
            showWriteOff(storedDate(fld::EADB::AusBuchDat));
        } else {
            FT_ND->hide();
            SE_ND->hide();
            CHB_AUSBUCH->setChecked(false);
            CHB_AUSBUCH->hide();
            DP_AUSBUCHDAT->hide();
        }
    } else if (oControl == CHB_AUSBUCH) {
        // Clearing the tick leaves the date visible but locked; PB_ANDERS then saves an empty date
        // in its place.
        DP_AUSBUCHDAT->setEnabled(CHB_AUSBUCH->isChecked());
    }
}

// Serves both the button and the choice of a voucher type. The number depends on the type and on
// the booking date currently in the picker, not on the stored date.
void DLG_EADATENANDERS::PB_NEUBELEG()
{
    const QString type = value(CB_BELEGART);
    if (rt::Empty(type)) {
        SE_BELEG->clear();
        return;
    }
    bool exhausted = false;
    const auto next = nextVoucherNumber(type, DP_DATUM->date(), &exhausted);
    if (exhausted)
        Dialogs::instance().info(this, voucherNumbersUsedUpText(type, DP_DATUM->date()), gcAchtung);
    // If there is no next number the field is cleared, so that the number of the former type does
    // not stay behind under the new one.
    SE_BELEG->setText(next.value_or(QString()));
}

// Offers the payees by kind alone, without the limit to the chosen groups. The new list counts as
// untouched, and its entry becomes the basis for the next comparison.
void DLG_EADATENANDERS::PB_EMPFALLE()
{
    FILL_EMPFANGALL(CB_EMPFANG, m_ba);
    m_typed[CB_EMPFANG] = false;
    rememberValues();
}

// The counterpart of PB_EMPFALLE for the remarks.
void DLG_EADATENANDERS::PB_BEMALLE()
{
    FILL_BEMERKALL(CB_BEMERK, m_ba);
    m_typed[CB_BEMERK] = false;
    rememberValues();
}

// Looks for a payee by the text in the box, for the case that no list entry supplies a key.
// PB_ANDERS treats a blank answer as a payee without a key: the name is saved and no assignment is
// made.
QString DLG_EADATENANDERS::TEST_EAK(const QString& cBA)
{
    return payeeKeyByName(cBA, CB_EMPFANG->currentText());
}

// ---- saving ----

void DLG_EADATENANDERS::PB_ANDERS()
{
    // Everything up to the creation of the BookingCommit only checks; a return before it leaves
    // the tables unwritten and the dialog open. goEADB and goFinUGDB are required, while the
    // tables for categories, fuel and payees may be absent, which skips the look-ups in them.
    if (!goEADB || !goFinUGDB)
        return;
    // Preparation: the proposal of a voucher number may have moved the server.
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    const bool found = m_recno != 0 && m_recno <= goEADB->LASTREC() && goEADB->GOTO(m_recno);
    if (goUGDB)
        goUGDB->SETORDER(QStringLiteral("SaUG"));
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));

    // An empty text means permission is given. The same convention holds for all checks below: msg
    // stays empty as long as nothing objects, and the first objection is the one shown.
    QString msg = TESTERLAUBT(ErlaubnisBudget);
    if (msg.isEmpty() && (rt::Empty(m_ba) || !found))
        msg = QStringLiteral("Keine Buchung vorhanden");
    if (!msg.isEmpty()) {
        warn(msg);
        return;
    }

    // The amount is read as the focus loss would compute it; a text the
    // evaluator refuses saves nothing.
    const QString typed = rt::AllTrim(SE_BETRAG->text());
    Money newAmount;
    if (!typed.isEmpty()) {
        const AmountResult r = BERECHNESUMME(typed);
        if (!r.isNumber())
            return;
        SE_BETRAG->setText(r.fieldText());
        newAmount = r.money();
    }
    // Back to the stored sign, so that the comparison with the old amount below is between like
    // values: a shown 50.00 becomes -50.00.
    if (m_ba == QLatin1String("A"))
        newAmount = -newAmount;

    // The old values have to be taken now. The comparison, the lock of the old account and, after
    // the record is overwritten, the recount of the old voucher all depend on them.
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    goEADB->GOTO(m_recno);
    const QDate oldDatum = fieldDate(*goEADB, fld::EADB::Datum);
    const QString oldKto = fieldText(*goEADB, fld::EADB::KTO);
    const Money oldBetrag = goEADB->fieldMoney(fld::EADB::Betrag);
    const QString oldBeleg = fieldText(*goEADB, fld::EADB::Beleg);
    const QDate newDatum = DP_DATUM->date();
    const double menge = rt::Val(SE_MENGE->text());
    const QString newKto = value(CB_KONTOUG);
    const QString type = value(CB_BELEGART);
    // The type is padded to two characters so that the number starts at the third place, where
    // SETUP cuts it: "R" and "000123" give "R 000123". A blank type stores no voucher, whatever
    // the number field holds.
    const QString newBeleg = rt::Empty(type) ? QString() : rt::PadR(type, 2).left(2) + SE_BELEG->text();
    // Tells whether account, date or amount differ from the stored ones. If none does, the locks,
    // the currency and the amounts are left alone, so the remark or payee of a reconciled booking
    // can still be changed.
    const bool keyChange = ledger::keyFieldsChange(oldKto, oldDatum, oldBetrag, newKto, newDatum, newAmount);

    bool fuel = false;
    if (goUGDB && goKfzDB) {
        goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
        if (goUGDB->SEEK(m_ba.left(1) + rt::PadR(value(CB_HGRUPPE), 2) + rt::PadR(value(CB_UGRUPPE), 2)))
            fuel = goKfzDB->SEEK(fieldText(*goUGDB, fld::UGDB::HG) + fieldText(*goUGDB, fld::UGDB::UG));
    }
    // An account that is not found gives an invalid date, which locks() takes as not reconciled.
    auto abgleich = [](const QString& kto) {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        return goFinUGDB->SEEK(rt::PadR(kto, 3)) ? fieldDate(*goFinUGDB, fld::FinUG::Abgleich) : QDate();
    };

    // The question about the date comes last, so the user is asked only when no other check
    // objects. It appears for more than 30 days in either direction: from 01.03. to 31.03. is 30
    // days and passes silently, to 01.04. is 31 and asks. Both accounts are tested for a lock,
    // since a move changes the balances of the one it leaves as well as the one it enters.
    if (rt::Empty(newKto))
        msg = QStringLiteral("Es wurde kein Finanzkonto ausgewählt");
    else if (newDatum > rt::Today())
        msg = QStringLiteral("Das Buchungsdatum ist fehlerhaft");
    else if (fuel && rt::Val(CB_BEMERK->currentText()) == 0)
        msg = QStringLiteral("Es fehlt der Km-Stand");
    else if (fuel && menge == 0)
        msg = QStringLiteral("Es fehlt die Mengenangabe");
    else if (keyChange && locks(abgleich(newKto), newDatum))
        msg = kLockText;
    else if (keyChange && locks(abgleich(oldKto), oldDatum))
        msg = kLockText;
    else if (std::abs(oldDatum.daysTo(newDatum)) > 30
             && !Dialogs::instance().question(this,
                                              QStringLiteral("Ist das Datum ") + rt::DTOC(newDatum)
                                                  + QStringLiteral(" korrekt ?"),
                                              gcAchtung))
        msg = QStringLiteral("Das Datum bitte korrigieren");

    // What the tables cannot hold is refused before anything is written,
    // with the texts of the posting.
    const QString remark = rt::LTrim(CB_BEMERK->currentText());
    // Filled for a change of the key fields alone. No value means that the rate is missing, and
    // the checks below stop before it is read in that case.
    std::optional<Money> baseAmount;
    QString currency;
    if (msg.isEmpty())
        msg = ledger::unstorableText({remark, CB_EMPFANG->currentText(), SE_MENGE->text(), CB_ME->currentText()});
    if (msg.isEmpty() && keyChange) {
        // The currency follows the new account, not the old booking. The converted amount is
        // tested separately, since a rate can make it too large even though the amount itself
        // fits.
        currency = ledger::accountCurrency(newKto);
        baseAmount = ledger::baseAmountOf(newAmount, currency);
        if (!ledger::fitsAmountField(newAmount, 12))
            msg = ledger::amountTooLargeText(newAmount);
        else if (!baseAmount)
            msg = ledger::missingRateText(currency);
        else if (!ledger::fitsAmountField(*baseAmount, 12))
            msg = ledger::amountTooLargeText(*baseAmount);
    }
    if (msg.isEmpty()) {
        // The running balances and voucher totals the change moves.
        ledger::PlannedBooking planned;
        planned.recno = m_recno;
        // Without a change of the key fields the old values are passed, because these are what the
        // record will keep. The voucher and main group are always the new ones, as they are
        // written either way.
        planned.kto = keyChange ? newKto : oldKto;
        planned.datum = keyChange ? newDatum : oldDatum;
        planned.betrag = keyChange ? newAmount : oldBetrag;
        if (keyChange)
            planned.betragBW = baseAmount;
        planned.beleg = newBeleg;
        planned.ba = m_ba;
        planned.hg = value(CB_HGRUPPE);
        msg = ledger::derivedFieldsRefusal({planned});
    }
    if (!msg.isEmpty()) {
        warn(msg);
        return;
    }

    // Out of the old place and into the new one, balances and voucher
    // totals with it: one commit, or nothing of it.
    ledger::BookingCommit work(goEADB.get(), goBelegDB.get());
    // 1. Out of the balances of the old place.
    ledger::takeOutOfOldPlace(m_recno, newKto, newDatum);

    // 4. Payee: the chosen entry, else a stored payee of the typed name.
    QString key, name;
    // The payee is settled before the fields are written, since key and name are part of them. A
    // chosen key counts only if goEmpfangDB still has it, and then the name stored there replaces
    // the text in the box. For typed text value() is empty, which leads to the search by name.
    const QString chosen = value(CB_EMPFANG);
    bool known = false;
    if (goEmpfangDB && !rt::Empty(chosen)) {
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        if (goEmpfangDB->SEEK(m_ba.left(1) + rt::PadR(chosen, 3))) {
            known = true;
            key = chosen;
            name = fieldText(*goEmpfangDB, fld::Empf::Benennung);
        }
    }
    if (!known) {
        key = TEST_EAK(m_ba);
        name = rt::AllTrim(CB_EMPFANG->currentText());
    }

    // putFields writes to the record the server stands on, so it is set on the booking again after
    // the steps in between.
    goEADB->SETORDER(0);
    goEADB->GOTO(m_recno);
    // 2. and 3.
    table::FieldValues values{{fld::EADB::Beleg, newBeleg},
                              {fld::EADB::Menge, SE_MENGE->text()},
                              {fld::EADB::ME, CB_ME->currentText()},
                              {fld::EADB::STKZ, value(CB_STEUERUG)},
                              {fld::EADB::AndDatum, rt::Today()},
                              {fld::EADB::ID, gcNutzerNr},
                              {fld::EADB::HG, value(CB_HGRUPPE)},
                              {fld::EADB::UG, value(CB_UGRUPPE)},
                              {fld::EADB::Bemerkung, remark},
                              {fld::EADB::EAK, key},
                              {fld::EADB::EAName, name}};
    // 6. A booking without depreciation carries none, as posting writes it.
    if (m_ba == QLatin1String("A") && CHB_AFA->isChecked())
        values << std::pair{fld::EADB::ND, QVariant(rt::Val(SE_ND->text()))}
               << std::pair{fld::EADB::AusBuchDat,
                            QVariant(CHB_AUSBUCH->isChecked() ? DP_AUSBUCHDAT->date() : QDate())};
    else
        values << std::pair{fld::EADB::ND, QVariant(0)} << std::pair{fld::EADB::AusBuchDat, QVariant(QDate())};
    // 7. The key fields with the base amount posting would give.
    if (keyChange)
        values << std::pair{fld::EADB::Datum, QVariant(newDatum)} << std::pair{fld::EADB::KTO, QVariant(newKto)}
               << std::pair{fld::EADB::Betrag, QVariant::fromValue(newAmount)}
               << std::pair{fld::EADB::Betrag_BW, QVariant::fromValue(*baseAmount)}
               << std::pair{fld::EADB::WE, QVariant(currency)} << std::pair{fld::EADB::BWE, QVariant(gcBasisWE)};
    // On a refusal the balances already taken out must not remain, so the commit is ended with
    // false. The dialog stays open with the user's entries.
    if (!goEADB->putFields(values)) {
        reportRefusal(*goEADB);
        work.end(false);
        return;
    }
    // 8.
    if (!commitWhole(*goEADB)) {
        work.end(false);
        return;
    }

    // 5. Assignments.
    if (!rt::Empty(key))
        EMPABSZUORD(key, m_ba, value(CB_HGRUPPE), value(CB_UGRUPPE));
    // The remark is handed over even when it is blank, the payee above only with a key.
    BEMERKUNGZUORD(m_ba, value(CB_HGRUPPE), value(CB_UGRUPPE), remark);
    // Balances need a new calculation only after a change of the key fields. The vouchers are
    // recounted in any case, the old one too, because it may have lost this booking; blank ones
    // are skipped.
    if (keyChange && !SALDO_BERECHNE(m_recno))
        reportRefusal(*goEADB);
    // 9.
    else if ((!rt::Empty(oldBeleg) && !BELEGDATEN(oldBeleg)) || (!rt::Empty(newBeleg) && !BELEGDATEN(newBeleg)))
        reportRefusal(*goBelegDB);
    // The answer of the commit decides: on false the dialog stays open, and the result 1, which
    // the caller sees as Saved, is not given.
    if (!work.end(true))
        return;
    ENDDIALOG(1);
}

// ---- callers ----

ChangeBookingResult changeBooking(QWidget* owner, std::uint32_t nRecno)
{
    // Stays empty if the table is absent, the record does not exist or its kind is blank. All
    // these cases end in the same message below, and no dialog is opened.
    QString kind;
    if (nRecno != 0 && goEADB) {
        goEADB->SETORDER(0);
        if (nRecno <= goEADB->LASTREC() && goEADB->GOTO(nRecno))
            kind = rt::Trim(fieldText(*goEADB, fld::EADB::BA));
    }
    if (nRecno == 0 || kind.isEmpty()) {
        Dialogs::instance().warning(owner, QStringLiteral("Es wurde keine Buchung ausgewählt!"),
                                    QStringLiteral("Hinweis"));
        return ChangeBookingResult::NoBooking;
    }
    if (kind == QLatin1String("W")) {
        Dialogs::instance().warning(owner, QStringLiteral("der Währungswechsel\r\nkann nicht geändert werden!"),
                                    QStringLiteral("Hinweis"));
        return ChangeBookingResult::ChangeOver;
    }
    // Answered without a message or a dialog, so the caller has to deal with a booking of this
    // kind itself.
    if (kind == QLatin1String("U"))
        return ChangeBookingResult::Transfer;
    // SETUP must run before SHOW, otherwise the boxes are empty and saving finds no booking. Only
    // the 1 that PB_ANDERS passes to ENDDIALOG counts as saved.
    DLG_EADATENANDERS dlg(owner);
    dlg.SETUP(nRecno);
    return dlg.SHOW() == 1 ? ChangeBookingResult::Saved : ChangeBookingResult::Cancelled;
}
