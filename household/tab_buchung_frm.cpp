/*
 * Describes the booking form as a table of control rows and turns that table into live widgets.
 * Small helpers each make one row with the defaults of its control kind, and formSpec() gathers
 * the rows into a single static FormSpec. The constructor hands that spec to buildForm() and then
 * looks every control up by name to fill the member pointers that the pages work with. The name
 * strings therefore tie table and constructor together: a new control needs a row, a member and a
 * lookup with the same spelling. Field limits and colours come last, because they work through the
 * filled pointers.
 */
#include "household/tab_buchung.h"

#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

using namespace ui;

namespace {

// The fonts are namespace-level objects that formSpec() reads when it first runs, so that first
// call must not come from a static initialiser in another source file, where they might not be
// constructed yet.
const FontSpec kCourier{QStringLiteral("Courier New"), 10};
const FontSpec kHeading{QStringLiteral("MS Sans Serif"), 10, true};
const FontSpec kBold8{QStringLiteral("Microsoft Sans Serif"), 8, true};

// For combos where the user can only pick an entry. Combos that also take typed text leave out
// DropDownList, and the voucher type combos leave out Sorted, so those rows spell out their own
// styles.
constexpr unsigned kList = style::DropDownList | style::Sorted | style::TabStop;
constexpr unsigned kInput = style::TabStop | style::Border;

// A combo's height is not that of the closed box: CB_HGRUPPE starts at y 30 with height 214 and so
// reaches 244, across the rows at 47 and 64. Changing these heights to fit the row would cut the
// room meant for the opened list.
ControlRow combo(int id, const char* name, QRect place, unsigned st, const char* description = nullptr)
{
    // Designated initialisers must follow the order in which ControlRow declares its members, and
    // members left out keep their defaults. Names are plain ASCII and read as Latin-1;
    // descriptions and captions contain umlauts and are read as UTF-8.
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::Combo, .place = place, .style = st,
            .description = description ? QString::fromUtf8(description) : QString()};
}

// `extra` is only ever added to the tab stop and border, never a replacement: SE_ND passes Hidden
// and ends up with TabStop, Border and Hidden together.
ControlRow edit(int id, const char* name, QRect place, const char* picture, const char* description, unsigned extra = 0,
                const FontSpec& font = kCourier)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::Edit, .place = place,
            .style = kInput | extra, .font = font, .description = QString::fromUtf8(description),
            .picture = QString::fromLatin1(picture)};
}

ControlRow button(int id, const char* name, const char* caption, QRect place, const char* description = nullptr)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::PushButton,
            .caption = QString::fromUtf8(caption), .place = place, .style = style::TabStop,
            .description = description ? QString::fromUtf8(description) : QString()};
}

// The style is taken as given, with no tab stop added, since a label takes no input. A caller that
// wants its own font must pass the style too, which is why FT_BA gives 0 before kBold8.
ControlRow label(int id, const char* name, const char* caption, QRect place, unsigned st = 0, const FontSpec& font = {})
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::FixedText,
            .caption = QString::fromUtf8(caption), .place = place, .style = st, .font = font};
}

// A value display: a framed text in the fixed-pitch font.
ControlRow display(int id, const char* name, QRect place, unsigned st = 0)
{
    // The row is a FixedText with an empty caption, so the control is a QLabel whatever its prefix
    // says: SE_SUMME2 is made here and its member is a QLabel pointer, while SE_SUMME beside it is
    // a real edit field.
    return label(id, name, "", place, st | style::Border, kCourier);
}

ControlRow check(int id, const char* name, const char* caption, QRect place, unsigned st = 0)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::CheckBox,
            .caption = QString::fromUtf8(caption), .place = place, .style = st | style::TabStop};
}

// Only the first of the three kind buttons passes style::Group, the Win32 way of marking where a
// group of radio buttons begins. A button placed before RB_AUSGABEN would have to take that style
// over.
ControlRow radio(int id, const char* name, const char* caption, QRect place, unsigned st = 0)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::RadioButton,
            .caption = QString::fromUtf8(caption), .place = place, .style = st | style::TabStop};
}

void setBackground(QWidget* w, const QColor& colour)
{
    // Works on a copy of the widget's present palette, so the other colour roles stay as they are.
    // Child widgets inherit the Window colour unless they are given one of their own.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    // Qt does not paint a plain child widget's background from its palette by itself; without this
    // the parent's colour would show through.
    w->setAutoFillBackground(true);
}

} // namespace

// The spec is built on the first call and shared by every page made from this form. The returned
// reference stays valid until the program ends.
const FormSpec& TAB_BUCHUNG_FRM::formSpec()
{
    // A lambda that is called at once lets the spec be filled in several steps and still be const
    // afterwards.
    static const FormSpec spec = [] {
        // The three makers decide the class of each edit, combo and grid control. They must agree
        // with the member types in the class, because the constructor asks for each control by its
        // member's type.
        FormSpec s{
            .name = QStringLiteral("TAB_BUCHUNG_FRM"),
            .place = QRect(0, 0, 518, 257),
            .font = {QStringLiteral("MS Shell Dlg"), 8},
            .editMaker = makeControl<SLESTANDARD>,
            .comboMaker = makeControl<CMBSTANDARD>,
            .gridMaker = makeControl<STDBBROWSER>,
        };
        constexpr unsigned H = style::Hidden;
        // Built apart from the list because combo() has no parameter for a field spec. The maker
        // function is stored in the row, not called here.
        ControlRow bemerk = combo(102, "CB_BEMERK", {283, 30, 110, 219}, style::Sorted | style::TabStop);
        bemerk.fieldSpec = makeFieldSpec<FS_C24>;
        // Some rows share the same spot on purpose, and the Hidden style decides which one shows
        // at first. CB_BELEGART2 lies over SE_MENGE at (402, 30), SE_BELEG2 over the right part of
        // CB_ME, FT_VOMFK over FT_BETRAG, and FT_SALDO2 over CHB_AFA and the fields for the useful
        // life. Code that shows one of a pair has to hide the other. The ids run from 100 to 165
        // without a gap, one for each of the 66 members.
        s.controls = {
            combo(100, "CB_HGRUPPE", {52, 30, 107, 214}, kList, "Auswahl der Sachkonten Hauptgruppe"),
            combo(101, "CB_UGRUPPE", {164, 30, 107, 216}, kList),
            bemerk,
            edit(103, "SE_MENGE", {402, 30, 53, 13}, "XXXXXXXXXX", "Menge erfassen"),
            combo(104, "CB_ME", {459, 30, 53, 196}, style::Sorted | style::TabStop),
            combo(105, "CB_STEUERHG", {52, 47, 107, 197}, kList),
            combo(106, "CB_STEUERUG", {164, 47, 107, 194}, kList),
            combo(107, "CB_KONTOHG", {52, 64, 107, 182}, kList),
            combo(108, "CB_KONTOUG", {164, 64, 107, 184}, kList),
            combo(109, "CB_EMPFANG", {283, 64, 110, 184}, style::TabStop),
            combo(110, "CB_BELEGART2", {402, 30, 70, 197}, style::DropDownList | style::TabStop | H),
            edit(111, "SE_BELEG2", {474, 30, 38, 13}, "999999", "Belegnummer erfassen", H),
            combo(112, "CB_BELEGART", {402, 64, 70, 149}, style::DropDownList | style::TabStop),
            edit(113, "SE_BELEG", {474, 64, 38, 12}, "999999", "Belegnummer erfassen"),
            display(114, "SE_SUMME2", {283, 94, 53, 13}, style::Right | H),
            edit(115, "SE_SUMME", {340, 94, 53, 13}, "@!", "Summe erfassen", H),
            edit(116, "SE_BETRAG", {401, 94, 53, 13}, "@!", "Betrag erfassen"),
            {.id = 117, .name = QStringLiteral("DP_DATUM"), .kind = ControlKind::DatePicker,
             .place = QRect(459, 94, 53, 14), .style = style::TabStop},
            button(118, "PB_BUCHEN", "Buchen", {459, 112, 53, 12}, "Buchen der erfaßten Daten"),
            button(119, "PB_ANDERS", "Ändern", {401, 112, 53, 12}, "Ändern des gewählten Datensatzes "),
            radio(120, "RB_AUSGABEN", "Ausgaben", {60, 4, 60, 11}, style::Group),
            radio(121, "RB_EINNAHMEN", "Einnahmen", {132, 4, 66, 11}),
            radio(122, "RB_UMBUCHUNG", "Umbuchung", {204, 4, 67, 11}),
            check(123, "CHB_AFA", "Abschreibung", {164, 95, 58, 11}, H),
            check(124, "CHB_SPLITTING", "Splittbuchung", {340, 112, 58, 11}),
            check(125, "CHB_BUCHART", "nur ausgewählte Buchungsart anzeigen", {164, 112, 147, 11}, style::WordWrap),
            edit(126, "SE_ND", {251, 94, 20, 12}, "99", "Nutzungsdauer erfassen", H),
            button(127, "PB_FINDDATUM", "Find", {491, 82, 21, 11}, "Daten mit Buchungsdatum suchen"),
            button(128, "PB_REST", "Rest", {433, 82, 21, 11}, "Berechnung des Restbetrages"),
            button(129, "PB_FINDBELEG", "Find", {450, 51, 22, 11}, "Daten mit Belegnummer suchen"),
            button(130, "PB_NEUME", "Neu", {492, 17, 20, 11}, "Neue Mengeneinheit"),
            button(131, "PB_NEUBELEG", "Neu", {491, 51, 21, 11}, "Neue Belegnummer"),
            button(132, "PB_BEMALL", "Alle", {351, 18, 20, 11}),
            button(133, "PB_BEMNEU", "Neu", {373, 18, 20, 11}),
            button(134, "PB_EMPALL", "Alle", {351, 51, 20, 11}),
            button(135, "PB_EMPNEU", "Neu", {373, 51, 20, 11}),
            display(136, "FT_SALDO", {52, 94, 107, 13}, style::Right),
            display(137, "FT_BELEGART", {474, 51, 15, 11}),
            label(138, "FT_BETRAG", "Betrag", {401, 82, 30, 11}),
            display(139, "FT_BELEGART2", {474, 17, 15, 12}, H),
            label(140, "FT_AFA", "Jahre", {251, 82, 20, 11}, H),
            label(141, "FT_MENGE", "Menge", {402, 19, 53, 11}),
            label(142, "FT_BUCHART", "Ausgaben", {416, 3, 77, 12}, style::Center, kHeading),
            label(143, "FT_SUMME2", "bereits gebucht", {283, 82, 50, 11}, H),
            label(144, "FT_SUMME", "ges. Betrag", {340, 82, 53, 11}, H),
            label(145, "FT_HAUPTGRUPPE", "Hauptgruppe", {52, 19, 48, 11}),
            label(146, "FT_UNTERGRUPPE", "Untergruppe", {164, 19, 47, 11}),
            label(147, "FT_SACHKONTO", "Sachkonto", {9, 35, 41, 10}),
            label(148, "FT_STEUERKONTO", "Steuerkonto", {9, 49, 41, 10}),
            label(149, "FT_FINANZKONTO", "Finanzkonto", {9, 68, 41, 10}),
            label(150, "FT_DATUM", "Datum", {459, 82, 27, 11}),
            label(151, "FT_BEMERKUNG", "Bemerkung", {284, 19, 46, 11}),
            label(152, "FT_EMPFANG", "Empfänger", {284, 52, 66, 11}),
            label(153, "FT_VOM", "vom", {9, 26, 41, 10}, H),
            label(154, "FT_ZUM", "vom", {9, 59, 41, 10}),
            label(155, "FT_SALDOTEXT", "Saldo", {53, 82, 107, 11}),
            label(156, "FT_BA", "Buchungsart", {9, 4, 48, 10}, 0, kBold8),
            label(157, "FT_BELART", "Belegart", {402, 52, 46, 11}),
            label(158, "FT_ME", "ME", {459, 20, 13, 9}),
            label(159, "FT_LISTE", "Liste der Buchungsdaten", {8, 113, 100, 11}),
            label(160, "FT_VOMFK", "Betrag", {402, 82, 53, 11}, H),
            display(161, "FT_SALDO2", {164, 94, 106, 13}, style::Right | H),
            label(162, "FT_SALDOTEXT2", "Saldo", {164, 82, 106, 11}, H),
            label(163, "FT_LETZTERSALDO", "letzter Saldo", {9, 96, 41, 9}),
            {.id = 164, .name = QStringLiteral("BB_BUCHDAT"), .kind = ControlKind::Grid,
             .place = QRect(3, 126, 512, 128), .style = style::TabStop},
            label(165, "FT_AFA1", "Nutzung", {216, 95, 32, 11}, style::Right | H),
        };
        return s;
    }();
    return spec;
}

// The member pointers hold no usable value until their lookup below has run, so nothing may touch
// them earlier. Virtual calls made from here stop at this class, because the derived page is not
// constructed yet.
TAB_BUCHUNG_FRM::TAB_BUCHUNG_FRM(TABDW_STANDARD* oOwner, QWidget* parent) : STDDTAWINDOW(oOwner, parent)
{
    PREINIT(oOwner, {});
    // Creates the widgets; the lookups that follow can find a control only after this.
    buildForm(formSpec());
    // T is deduced from the member, so its declared type also selects the type asked of control():
    // oDCSE_SUMME2 requests a QLabel, oDCSE_SUMME an SLESTANDARD. A changed member type needs a
    // matching row in formSpec().
    auto get = [this]<class T>(T*& member, const char* name) { member = control<T>(QString::fromLatin1(name)); };
    get(oDCCB_HGRUPPE, "CB_HGRUPPE");
    get(oDCCB_UGRUPPE, "CB_UGRUPPE");
    get(oDCCB_BEMERK, "CB_BEMERK");
    get(oDCSE_MENGE, "SE_MENGE");
    get(oDCCB_ME, "CB_ME");
    get(oDCCB_STEUERHG, "CB_STEUERHG");
    get(oDCCB_STEUERUG, "CB_STEUERUG");
    get(oDCCB_KONTOHG, "CB_KONTOHG");
    get(oDCCB_KONTOUG, "CB_KONTOUG");
    get(oDCCB_EMPFANG, "CB_EMPFANG");
    get(oDCCB_BELEGART2, "CB_BELEGART2");
    get(oDCSE_BELEG2, "SE_BELEG2");
    get(oDCCB_BELEGART, "CB_BELEGART");
    get(oDCSE_BELEG, "SE_BELEG");
    get(oDCSE_SUMME2, "SE_SUMME2");
    get(oDCSE_SUMME, "SE_SUMME");
    get(oDCSE_BETRAG, "SE_BETRAG");
    get(oDCDP_DATUM, "DP_DATUM");
    get(oCCPB_BUCHEN, "PB_BUCHEN");
    get(oCCPB_ANDERS, "PB_ANDERS");
    get(oDCRB_AUSGABEN, "RB_AUSGABEN");
    get(oDCRB_EINNAHMEN, "RB_EINNAHMEN");
    get(oDCRB_UMBUCHUNG, "RB_UMBUCHUNG");
    get(oDCCHB_AFA, "CHB_AFA");
    get(oDCCHB_SPLITTING, "CHB_SPLITTING");
    get(oDCCHB_BUCHART, "CHB_BUCHART");
    get(oDCSE_ND, "SE_ND");
    get(oCCPB_FINDDATUM, "PB_FINDDATUM");
    get(oCCPB_REST, "PB_REST");
    get(oCCPB_FINDBELEG, "PB_FINDBELEG");
    get(oCCPB_NEUME, "PB_NEUME");
    get(oCCPB_NEUBELEG, "PB_NEUBELEG");
    get(oCCPB_BEMALL, "PB_BEMALL");
    get(oCCPB_BEMNEU, "PB_BEMNEU");
    get(oCCPB_EMPALL, "PB_EMPALL");
    get(oCCPB_EMPNEU, "PB_EMPNEU");
    get(oDCFT_SALDO, "FT_SALDO");
    get(oDCFT_BELEGART, "FT_BELEGART");
    get(oDCFT_BETRAG, "FT_BETRAG");
    get(oDCFT_BELEGART2, "FT_BELEGART2");
    get(oDCFT_AFA, "FT_AFA");
    get(oDCFT_MENGE, "FT_MENGE");
    get(oDCFT_BUCHART, "FT_BUCHART");
    get(oDCFT_SUMME2, "FT_SUMME2");
    get(oDCFT_SUMME, "FT_SUMME");
    get(oDCFT_HAUPTGRUPPE, "FT_HAUPTGRUPPE");
    get(oDCFT_UNTERGRUPPE, "FT_UNTERGRUPPE");
    get(oDCFT_SACHKONTO, "FT_SACHKONTO");
    get(oDCFT_STEUERKONTO, "FT_STEUERKONTO");
    get(oDCFT_FINANZKONTO, "FT_FINANZKONTO");
    get(oDCFT_DATUM, "FT_DATUM");
    get(oDCFT_BEMERKUNG, "FT_BEMERKUNG");
    get(oDCFT_EMPFANG, "FT_EMPFANG");
    get(oDCFT_VOM, "FT_VOM");
    get(oDCFT_ZUM, "FT_ZUM");
    get(oDCFT_SALDOTEXT, "FT_SALDOTEXT");
    get(oDCFT_BA, "FT_BA");
    get(oDCFT_BELART, "FT_BELART");
    get(oDCFT_ME, "FT_ME");
    get(oDCFT_LISTE, "FT_LISTE");
    get(oDCFT_VOMFK, "FT_VOMFK");
    get(oDCFT_SALDO2, "FT_SALDO2");
    get(oDCFT_SALDOTEXT2, "FT_SALDOTEXT2");
    get(oDCFT_LETZTERSALDO, "FT_LETZTERSALDO");
    get(oDCBB_BUCHDAT, "BB_BUCHDAT");
    // The texts typed here go into the bookings' character fields.
    data::limitToField(oDCCB_BEMERK, fld::EADB::stem, fld::EADB::Bemerkung);
    // The limits come from EADB for every page built on this form, whichever table its grid shows.
    // Pick-only combos need none, as nothing can be typed into them.
    data::limitToField(oDCSE_MENGE, fld::EADB::stem, fld::EADB::Menge);
    data::limitToField(oDCCB_ME, fld::EADB::stem, fld::EADB::ME);
    // The payee box is stored under a differently named field, EAName.
    data::limitToField(oDCCB_EMPFANG, fld::EADB::stem, fld::EADB::EAName);
    get(oDCFT_AFA1, "FT_AFA1");

    // The page's brush; labels, radio buttons and check boxes share it, the
    // value displays are grey and the grid yellow.
    setBackground(this, QColor(255, 160, 0));
    // These are exactly the five rows made with display(). A further one must be added here, or it
    // keeps the page's orange.
    for (QLabel* d : {oDCSE_SUMME2, oDCFT_SALDO, oDCFT_BELEGART, oDCFT_BELEGART2, oDCFT_SALDO2})
        setBackground(d, QColor(220, 220, 220));
    oDCBB_BUCHDAT->BACKGROUND(QColor(255, 220, 0));
    // Read back with property() under the same name; the value is a key, not text shown on the
    // form.
    oDCCHB_SPLITTING->setProperty("helpContext", QStringLiteral("SplittBuchung"));
    // Runs last, so it finds the controls created, looked up, limited and coloured.
    POSTINIT(oOwner, {});
}
