/*
 * Shows and saves the program options on one page with four groups: window, font and printing,
 * folders, and password. The form class builds the controls from a table of rows and looks them up
 * again by name; the page class then connects the signals and fills the groups. Window and font
 * settings are kept twice, in global variables for the running program and as keys in the INI
 * file, and the save methods update both. Folders and password are handed to two member services:
 * the page passes the field texts on and shows the state that comes back. The controls must exist
 * before the signals are connected, and the fill methods run last.
 */
#include "masterdata/tab_optionen.h"

#include "framework/globals.h"
#include "framework/icons.h"
#include "framework/inifilespec.h"
#include "framework/setglobalwerte.h"
#include "framework/slestandard.h"
#include "framework/tabdw_standard.h"
#include "platform/rt/numbers.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

using namespace ui;

namespace {

// kPage fills the page and its group boxes, kText the three bordered value labels, and kColour1
// colours the caption of GB_SCHRIFT.
const QColor kPage(176, 196, 222);
const QColor kText(220, 220, 220);
const QColor kColour1(0, 0, 128);
const QString kRuntime = QStringLiteral("Runtime");

FontSpec frameFont()
{
    return {QStringLiteral("Microsoft Sans Serif"), 8, true};
}

// Used as the make function of the two VS_ rows in formSpec, which is why it returns a plain
// QWidget. The constructor casts the result back to QScrollBar.
QWidget* makeSpinner(QWidget* parent)
{
    auto* s = new QScrollBar(Qt::Vertical, parent);
    s->setInvertedAppearance(true); // the upper arrow counts up
    // Wheel and keys are reversed along with the picture, so that up means a higher value there
    // too.
    s->setInvertedControls(true);
    return s;
}

// The two lock pictures, drawn: closed (shackle down) and open.
QPixmap lockPicture(bool closed)
{
    QPixmap pm(24, 28);
    // A new pixmap has undefined content. Filling it with transparent also lets the page colour
    // show around the lock.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 3));
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 = 2880 is a half circle. It
    // starts at the right and runs over the top.
    if (closed)
        p.drawArc(QRectF(6, 2, 12, 16), 0, 180 * 16);
    else
        p.drawArc(QRectF(12, 0, 12, 16), 0, 180 * 16);
    p.drawLine(closed ? QPointF(6, 10) : QPointF(12, 8), closed ? QPointF(6, 13) : QPointF(12, 13));
    p.drawLine(QPointF(18, 10), QPointF(18, 13));
    if (!closed)
        p.drawLine(QPointF(24, 8), QPointF(24, 8));
    // Without this the body and the keyhole would get the thick grey outline of the shackle.
    p.setPen(Qt::NoPen);
    p.setBrush(closed ? QColor(200, 160, 0) : QColor(120, 170, 60));
    // Drawn after the shackle, so the body covers the lower ends of its legs.
    p.drawRoundedRect(QRectF(2, 13, 20, 14), 2, 2);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QRectF(10, 17, 4, 4));
    return pm;
}

// Writes mixed case, while iniUpper returns upper case; the fill methods therefore compare with JA
// and NEIN.
QString flag(bool on)
{
    return on ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// May be null, so callers have to test the result before they use it.
INIFILESPEC* ini()
{
    return goIniDatei;
}

// Without an INI object the result is empty, which equals neither JA nor NEIN. A switch tested
// with == JA is then off, and one tested with != NEIN is on.
QString iniUpper(const QString& key)
{
    return ini() ? ini()->GETSTRING(kRuntime, key).trimmed().toUpper() : QString();
}

// The result is collected by the save methods, which pass the total to showSaved.
bool writeIni(const QString& key, const QString& value)
{
    return masterdata::writeRuntimeKey(key, value);
}

// The success box only when every key reached the INI file.
void showSaved(QWidget* owner, bool saved)
{
    if (saved)
        Dialogs::instance().info(owner, QStringLiteral("Die neuen Werte wurden gespeichert!"), gcAchtung);
    else
        Dialogs::instance().warning(owner, masterdata::notEnteredInIni(QStringLiteral("Die neuen Werte konnten")),
                                    gcAchtung);
}

// The cast to int cuts off decimals. No range is checked here; PB_SAVESCHRIFT does that for the
// font sizes.
int numberOf(const QString& text)
{
    // letters count as 0, as the run time's VAL reads them
    return int(rt::Val(text.trimmed()));
}

} // namespace

// Returns the one table from which the page is built. The name of a row is also the key by which
// the constructor finds the control, so a renamed row needs the same change there, or its pointer
// becomes null.
const FormSpec& TAB_OPTIONEN_FRM::formSpec()
{
    using K = ControlKind;
    // The caption is read as UTF-8 because it can hold umlauts, as in \"Fenster als Vollbild
    // öffnen\". The name is plain ASCII, for which Latin-1 is enough.
    auto box = [](int id, const char* name, const char* caption, QRect place) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::CheckBox,
                          .caption = QString::fromUtf8(caption), .place = place, .style = style::TabStop};
    };
    auto label = [](int id, const char* name, const char* caption, QRect place, unsigned st = 0) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::FixedText,
                          .caption = QString::fromUtf8(caption), .place = place, .style = st};
    };
    // The make entry creates an SLESTANDARD, the class the constructor casts to; with another
    // class the pointer would be null.
    auto edit = [](int id, const char* name, QRect place, unsigned st = 0, const char* picture = "") {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::Edit, .place = place,
                          .style = style::TabStop | style::Border | st, .picture = QString::fromLatin1(picture),
                          .make = makeControl<SLESTANDARD>};
    };
    auto button = [](int id, const char* name, const char* caption, QRect place) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::PushButton,
                          .caption = QString::fromUtf8(caption), .place = place, .style = style::TabStop};
    };
    // The three password rows differ in id, name, height on the page and status text. The
    // description is later read back as a property and becomes the status tip.
    auto password = [](int id, const char* name, int y, const char* status) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::Edit, .place = QRect(350, y, 100, 12),
                          .style = style::TabStop | style::Border | style::Password | style::UpperCase,
                          .description = QString::fromUtf8(status), .make = makeControl<SLESTANDARD>};
    };
    // Here the name is read as UTF-8 too, because GB_PAßWORT contains a ß. Read as Latin-1 its two
    // bytes would become two characters, and the lookup in the constructor would fail.
    auto group = [](int id, const char* name, const char* caption, QRect place) {
        return ControlRow{.id = id, .name = QString::fromUtf8(name), .kind = K::GroupBox,
                          .caption = QString::fromUtf8(caption), .place = place, .font = frameFont()};
    };
    // Both lock pictures get the same rectangle. UNLOCKEDBMP starts hidden, and showPassword later
    // shows one and hides the other.
    auto picture = [](int id, const char* name, unsigned st) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::FixedText,
                          .place = QRect(470, 142, 20, 22), .style = st};
    };
    // Static, so the table is built at the first call and the same object is returned after that.
    static const FormSpec spec{
        .name = QStringLiteral("TAB_OPTIONEN_FRM"),
        .place = QRect(0, 0, 518, 258),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            group(100, "GB_FENSTER", "Fenster", QRect(5, 4, 250, 122)),
            box(101, "CHB_AUTORUN", "Auto Start Haushaltsbuch", QRect(12, 78, 150, 10)),
            box(102, "CHB_GITTER", "mit Gitterlinien drucken", QRect(12, 204, 150, 10)),
            box(103, "CHB_ZEILEGRAU", "Zeilen grau hinterlegt", QRect(12, 217, 150, 10)),
            box(104, "CHB_SPALTEGRAU", "Spalten grau hinrlegt", QRect(12, 230, 150, 10)),
            edit(105, "SE_BUCHDAT", QRect(270, 27, 214, 12), style::AutoHScroll),
            edit(106, "SE_EXPORTDAT", QRect(270, 53, 214, 12), style::AutoHScroll),
            edit(107, "SE_TAGE", QRect(398, 95, 22, 12), style::Right, "999"),
            button(108, "PB_BUCHDAT", "", QRect(488, 27, 16, 12)),
            button(109, "PB_EXPORTDAT", "", QRect(488, 53, 16, 12)),
            label(110, "FT_BUCHDAT", "Buchungsdaten ", QRect(270, 17, 80, 9)),
            label(111, "FT_EXPORTDAT", "Exportdaten", QRect(270, 43, 80, 9)),
            label(112, "FT_TAGE", "Erinnerung an Datensicherung nach: ", QRect(270, 97, 126, 10)),
            label(113, "FT_TAGE1", "Tagen", QRect(424, 97, 26, 10)),
            label(114, "FT_AKTPWORT", "Aktuelles Paßwort:", QRect(270, 178, 78, 10)),
            password(115, "SE_AKTPWORT", 176, "Aktuelles Paßwort eingeben"),
            label(116, "FT_NEUPWORT", "&Neues Paßwort:", QRect(270, 194, 78, 10)),
            password(117, "SE_NEUPWORT", 192, "Neues Paßwort eingeben"),
            label(118, "FT_BESTPWORT", "&Paßwort bestätigen:", QRect(270, 210, 78, 10)),
            password(119, "SE_BESTPWORT", 208, "Neues Paßwort noch einmal eingeben"),
            label(120, "FT_LOGIN", "Login Name", QRect(270, 145, 60, 10)),
            box(121, "CHB_PASSWORT", "mit Paßwort", QRect(270, 160, 80, 10)),
            picture(122, "LOCKEDBMP", 0),
            picture(123, "UNLOCKEDBMP", style::Hidden),
            label(124, "FT_LOGINNAME", "", QRect(335, 144, 115, 11), style::Border),
            group(125, "GB_PAßWORT", "Paßwort", QRect(262, 130, 251, 124)),
            group(126, "GB_ORDNER", "Datenordner", QRect(262, 4, 251, 122)),
            box(127, "CHB_TOOLBARICON", "Toolbar Icon Shellfenster", QRect(12, 16, 150, 10)),
            box(128, "CHB_TOOLBARTEXT", "Toolbar Text ShellFenster", QRect(12, 28, 150, 10)),
            box(129, "CHB_TBFENSTERICON", "Toolbar Icon je Fenster", QRect(12, 40, 150, 10)),
            box(130, "CHB_TBFENSTERTEXT", "Toolbar Text je Fenster", QRect(12, 52, 150, 10)),
            button(131, "PB_SAVEFENSTER", "Speichern", QRect(190, 106, 55, 14)),
            box(132, "CHB_VOLLBILD", "Fenster als Vollbild öffnen", QRect(12, 65, 150, 10)),
            label(133, "FT_WINWIDTH", "1234", QRect(200, 16, 40, 11), style::Center | style::Border),
            label(134, "FT_WINHEIGHT", "1234", QRect(200, 30, 40, 11), style::Center | style::Border),
            label(135, "FT_WIDTH", "Width", QRect(168, 17, 30, 10)),
            label(136, "FT_HEIGHT", "Height", QRect(168, 31, 30, 10)),
            box(137, "CHB_FONTANPASS", "Schrift an Fenstergröße anpassen", QRect(12, 143, 170, 10)),
            edit(138, "SE_FONTMAX", QRect(70, 156, 20, 12), style::Right, "99"),
            {.id = 139, .name = QStringLiteral("VS_FONTMAX"), .kind = K::FixedText, .place = QRect(90, 156, 9, 12),
             .make = makeSpinner},
            box(140, "CHB_FONTBROWSER", "Schrift konstant im Datenbrowser", QRect(12, 174, 170, 10)),
            edit(141, "SE_FONTBROWSER", QRect(110, 187, 20, 12), style::Right, "99"),
            {.id = 142, .name = QStringLiteral("VS_FONTBROWSER"), .kind = K::FixedText, .place = QRect(130, 187, 9, 12),
             .make = makeSpinner},
            label(143, "FT_KONSTANT", "konstante Srchriftgröße", QRect(24, 189, 84, 10)),
            label(144, "FT_MAX", "Maximal", QRect(24, 158, 44, 10)),
            button(145, "PB_SAVESCHRIFT", "Speichern", QRect(190, 234, 55, 14)),
            group(146, "GB_SCHRIFT", "Schrift", QRect(5, 130, 250, 124)),
            button(147, "PB_SAVEORDNER", "Speichern", QRect(452, 108, 55, 14)),
            button(148, "PB_SICHERUNG", "", QRect(488, 79, 16, 12)),
            edit(149, "SE_SICHERUNG", QRect(270, 79, 214, 12), style::AutoHScroll),
            label(150, "FT_SICHERUNG", "Datensicherung", QRect(270, 69, 80, 9)),
            button(151, "PB_SAVEPASSWORT", "Speichern", QRect(452, 234, 55, 14)),
        },
    };
    return spec;
}

// Creates the controls first, then fetches the pointers, and only then sets colours, pictures and
// limits, since those steps use the pointers without testing them.
TAB_OPTIONEN_FRM::TAB_OPTIONEN_FRM(TABDW_STANDARD* owner) : STDDTAWINDOW(owner)
{
    buildForm(formSpec());
    // Searches by object name. The result is null if no child has that name, and qobject_cast also
    // gives null if the class does not fit.
    auto c = [this](const char* n) { return findChild<QWidget*>(QString::fromUtf8(n)); };
    GB_FENSTER = qobject_cast<QGroupBox*>(c("GB_FENSTER"));
    CHB_AUTORUN = qobject_cast<QCheckBox*>(c("CHB_AUTORUN"));
    CHB_GITTER = qobject_cast<QCheckBox*>(c("CHB_GITTER"));
    CHB_ZEILEGRAU = qobject_cast<QCheckBox*>(c("CHB_ZEILEGRAU"));
    CHB_SPALTEGRAU = qobject_cast<QCheckBox*>(c("CHB_SPALTEGRAU"));
    SE_BUCHDAT = qobject_cast<SLESTANDARD*>(c("SE_BUCHDAT"));
    SE_EXPORTDAT = qobject_cast<SLESTANDARD*>(c("SE_EXPORTDAT"));
    SE_TAGE = qobject_cast<SLESTANDARD*>(c("SE_TAGE"));
    PB_BUCHDAT_BUTTON = qobject_cast<QPushButton*>(c("PB_BUCHDAT"));
    PB_EXPORTDAT_BUTTON = qobject_cast<QPushButton*>(c("PB_EXPORTDAT"));
    FT_BUCHDAT = qobject_cast<QLabel*>(c("FT_BUCHDAT"));
    FT_EXPORTDAT = qobject_cast<QLabel*>(c("FT_EXPORTDAT"));
    FT_TAGE = qobject_cast<QLabel*>(c("FT_TAGE"));
    FT_TAGE1 = qobject_cast<QLabel*>(c("FT_TAGE1"));
    FT_AKTPWORT = qobject_cast<QLabel*>(c("FT_AKTPWORT"));
    SE_AKTPWORT = qobject_cast<SLESTANDARD*>(c("SE_AKTPWORT"));
    FT_NEUPWORT = qobject_cast<QLabel*>(c("FT_NEUPWORT"));
    SE_NEUPWORT = qobject_cast<SLESTANDARD*>(c("SE_NEUPWORT"));
    FT_BESTPWORT = qobject_cast<QLabel*>(c("FT_BESTPWORT"));
    SE_BESTPWORT = qobject_cast<SLESTANDARD*>(c("SE_BESTPWORT"));
    FT_LOGIN = qobject_cast<QLabel*>(c("FT_LOGIN"));
    CHB_PASSWORT = qobject_cast<QCheckBox*>(c("CHB_PASSWORT"));
    LOCKEDBMP = qobject_cast<QLabel*>(c("LOCKEDBMP"));
    UNLOCKEDBMP = qobject_cast<QLabel*>(c("UNLOCKEDBMP"));
    FT_LOGINNAME = qobject_cast<QLabel*>(c("FT_LOGINNAME"));
    // The member is spelled with SS, the control name with ß; the text must match the row in
    // formSpec exactly.
    GB_PASSWORT = qobject_cast<QGroupBox*>(c("GB_PAßWORT"));
    GB_ORDNER = qobject_cast<QGroupBox*>(c("GB_ORDNER"));
    CHB_TOOLBARICON = qobject_cast<QCheckBox*>(c("CHB_TOOLBARICON"));
    CHB_TOOLBARTEXT = qobject_cast<QCheckBox*>(c("CHB_TOOLBARTEXT"));
    CHB_TBFENSTERICON = qobject_cast<QCheckBox*>(c("CHB_TBFENSTERICON"));
    CHB_TBFENSTERTEXT = qobject_cast<QCheckBox*>(c("CHB_TBFENSTERTEXT"));
    PB_SAVEFENSTER_BUTTON = qobject_cast<QPushButton*>(c("PB_SAVEFENSTER"));
    CHB_VOLLBILD = qobject_cast<QCheckBox*>(c("CHB_VOLLBILD"));
    FT_WINWIDTH = qobject_cast<QLabel*>(c("FT_WINWIDTH"));
    FT_WINHEIGHT = qobject_cast<QLabel*>(c("FT_WINHEIGHT"));
    FT_WIDTH = qobject_cast<QLabel*>(c("FT_WIDTH"));
    FT_HEIGHT = qobject_cast<QLabel*>(c("FT_HEIGHT"));
    CHB_FONTANPASS = qobject_cast<QCheckBox*>(c("CHB_FONTANPASS"));
    SE_FONTMAX = qobject_cast<SLESTANDARD*>(c("SE_FONTMAX"));
    VS_FONTMAX = qobject_cast<QScrollBar*>(c("VS_FONTMAX"));
    CHB_FONTBROWSER = qobject_cast<QCheckBox*>(c("CHB_FONTBROWSER"));
    SE_FONTBROWSER = qobject_cast<SLESTANDARD*>(c("SE_FONTBROWSER"));
    VS_FONTBROWSER = qobject_cast<QScrollBar*>(c("VS_FONTBROWSER"));
    FT_KONSTANT = qobject_cast<QLabel*>(c("FT_KONSTANT"));
    FT_MAX = qobject_cast<QLabel*>(c("FT_MAX"));
    PB_SAVESCHRIFT_BUTTON = qobject_cast<QPushButton*>(c("PB_SAVESCHRIFT"));
    GB_SCHRIFT = qobject_cast<QGroupBox*>(c("GB_SCHRIFT"));
    PB_SAVEORDNER_BUTTON = qobject_cast<QPushButton*>(c("PB_SAVEORDNER"));
    PB_SICHERUNG_BUTTON = qobject_cast<QPushButton*>(c("PB_SICHERUNG"));
    SE_SICHERUNG = qobject_cast<SLESTANDARD*>(c("SE_SICHERUNG"));
    FT_SICHERUNG = qobject_cast<QLabel*>(c("FT_SICHERUNG"));
    PB_SAVEPASSWORT_BUTTON = qobject_cast<QPushButton*>(c("PB_SAVEPASSWORT"));

    // Sends the group boxes to the bottom of the stacking order. They get a filled background
    // below and would otherwise cover controls lying on the same area.
    for (QGroupBox* g : {GB_PASSWORT, GB_ORDNER, GB_SCHRIFT, GB_FENSTER})
        g->lower();
    // Changes a copy of the widget's own palette, so its other colours stay as they are. With
    // autoFill false the widget does not paint the background itself.
    auto paint = [](QWidget* w, const QColor& bg, bool autoFill) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, bg);
        w->setPalette(pal);
        w->setAutoFillBackground(autoFill);
    };
    paint(this, kPage, true);
    for (QGroupBox* g : {GB_PASSWORT, GB_ORDNER, GB_SCHRIFT, GB_FENSTER})
        paint(g, kPage, true);
    // The check boxes are left unfilled, so the colour of the group box below them shows through.
    for (QCheckBox* b : findChildren<QCheckBox*>())
        paint(b, kPage, false);
    for (QLabel* l : {FT_WINWIDTH, FT_WINHEIGHT, FT_LOGINNAME}) {
        paint(l, kText, true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
    }
    // The palette is read after paint has run, so the background set there is kept and just the
    // caption colour changes.
    QPalette pal = GB_SCHRIFT->palette();
    pal.setColor(QPalette::WindowText, kColour1);
    GB_SCHRIFT->setPalette(pal);

    for (QPushButton* b : {PB_BUCHDAT_BUTTON, PB_EXPORTDAT_BUTTON, PB_SICHERUNG_BUTTON})
        b->setIcon(ICONSUCHEN::icon());
    LOCKEDBMP->setPixmap(lockPicture(true));
    UNLOCKEDBMP->setPixmap(lockPicture(false));
    for (QLabel* l : {LOCKEDBMP, UNLOCKEDBMP})
        l->setAlignment(Qt::AlignCenter);
    // The length limit comes from the master-data constant, so the fields cannot take more
    // characters than it allows.
    for (SLESTANDARD* e : {SE_AKTPWORT, SE_NEUPWORT, SE_BESTPWORT}) {
        e->setMaxLength(masterdata::kPasswordMaxLength);
        e->setStatusTip(e->property("description").toString());
    }
    SE_FONTMAX->setMaxLength(2);
    SE_FONTBROWSER->setMaxLength(2);
    SE_TAGE->setMaxLength(3);
    // These ranges repeat the limits tested in PB_SAVESCHRIFT, 8 to 12 and 7 to 16. Change them
    // together, or the spinner offers values that saving refuses.
    VS_FONTMAX->setRange(8, 12);
    VS_FONTBROWSER->setRange(7, 16);
    // A click beside the slider moves by one page step. Qt's default of 10 would jump from 8
    // straight to the upper limit of 12.
    for (QScrollBar* s : {VS_FONTMAX, VS_FONTBROWSER})
        s->setPageStep(1);
}

// Connects first and fills afterwards. The spinner signals are therefore already live when
// FILL_SCHRIFT runs, which is why it blocks them.
TAB_OPTIONEN::TAB_OPTIONEN(TABDW_STANDARD* owner) : TAB_OPTIONEN_FRM(owner), m_folders(this), m_password(this)
{
    setObjectName(QStringLiteral("TAB_OPTIONEN"));
    // The string has to equal the control name of the button in formSpec, not the name of the
    // member with the ending _BUTTON.
    setMethod(QStringLiteral("PB_SAVEFENSTER"), [this] { PB_SAVEFENSTER(); });
    setMethod(QStringLiteral("PB_SAVESCHRIFT"), [this] { PB_SAVESCHRIFT(); });
    setMethod(QStringLiteral("PB_BUCHDAT"), [this] { PB_BUCHDAT(); });
    setMethod(QStringLiteral("PB_EXPORTDAT"), [this] { PB_EXPORTDAT(); });
    setMethod(QStringLiteral("PB_SICHERUNG"), [this] { PB_SICHERUNG(); });
    setMethod(QStringLiteral("PB_SAVEORDNER"), [this] { PB_SAVEORDNER(); });
    setMethod(QStringLiteral("PB_SAVEPASSWORT"), [this] { PB_SAVEPASSWORT(); });
    for (QScrollBar* s : {VS_FONTMAX, VS_FONTBROWSER})
        connect(s, &QScrollBar::valueChanged, this, [this, s] { VERTICALSPIN(s); });
    // Uses clicked, which Qt sends for user actions but not for setChecked. So showPassword can
    // set the box without calling BUTTONCLICK again.
    connect(CHB_PASSWORT, &QCheckBox::clicked, this, [this] { BUTTONCLICK(CHB_PASSWORT); });
    connect(SE_AKTPWORT, &QLineEdit::textChanged, this, [this] { EDITCHANGE(SE_AKTPWORT); });

    // With font adaptation off, the controls keep the font they were built with at this point.
    if (glFontAnpass)
        ZOOMFONT();
    FILL_FENSTER();
    FILL_SCHRIFT();
    FILL_PASSWORT();
    FILL_ORDNER();
}

// Takes the font size from the owning window and does nothing if it has not changed since the last
// call, so repeated calls cost little.
void TAB_OPTIONEN::ZOOMFONT()
{
    TABDW_STANDARD* window = owner();
    if (!window || window->NEFONT == m_zoomSize)
        return;
    m_zoomSize = window->NEFONT;
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    // Qt accepts only point sizes above zero; for zero or less the font keeps its default size.
    if (m_zoomSize > 0)
        font.setPointSizeF(m_zoomSize);
    for (QPushButton* b : {PB_SAVEFENSTER_BUTTON, PB_SAVESCHRIFT_BUTTON, PB_SAVEORDNER_BUTTON, PB_SAVEPASSWORT_BUTTON})
        b->setFont(font);
    for (QCheckBox* b : findChildren<QCheckBox*>())
        b->setFont(font);
    // The two lock labels show a pixmap and no text, so they are left out.
    for (QLabel* l : findChildren<QLabel*>())
        if (l != LOCKEDBMP && l != UNLOCKEDBMP)
            l->setFont(font);
    for (SLESTANDARD* e : findChildren<SLESTANDARD*>())
        e->setFont(font);
    // Set to bold last. The widgets above received their own copy of the font and stay normal.
    font.setBold(true);
    for (QGroupBox* g : {GB_FENSTER, GB_SCHRIFT, GB_ORDNER, GB_PASSWORT})
        g->setFont(font);
}

// A missing key leaves its box unticked. The window size comes from the globals rather than from
// the INI file.
void TAB_OPTIONEN::FILL_FENSTER()
{
    CHB_TOOLBARICON->setChecked(iniUpper(QStringLiteral("ToolBarIcon")) == QLatin1String("JA"));
    CHB_TOOLBARTEXT->setChecked(iniUpper(QStringLiteral("ToolBarText")) == QLatin1String("JA"));
    CHB_TBFENSTERICON->setChecked(iniUpper(QStringLiteral("ToolBarFensterIcon")) == QLatin1String("JA"));
    CHB_TBFENSTERTEXT->setChecked(iniUpper(QStringLiteral("ToolBarFensterText")) == QLatin1String("JA"));
    // On a screen up to 600 high the box is ticked whatever the INI file says; at 601 the key
    // decides. PB_SAVEFENSTER applies the same limit.
    CHB_VOLLBILD->setChecked(iniUpper(QStringLiteral("FensterVollBild")) == QLatin1String("JA") || GETSCREENY() < 601);
    CHB_AUTORUN->setChecked(iniUpper(QStringLiteral("AutoRun")) == QLatin1String("JA"));
    FT_WINWIDTH->setText(QString::number(gnWinWidth));
    FT_WINHEIGHT->setText(QString::number(gnWinHeight));
}

// The print switches are read from the INI file, the font settings from the globals that
// PB_SAVESCHRIFT also sets.
void TAB_OPTIONEN::FILL_SCHRIFT()
{
    CHB_GITTER->setChecked(iniUpper(QStringLiteral("Gitter")) == QLatin1String("JA"));
    // Grey rows are on unless the key says NEIN, so a missing key counts as on. The neighbouring
    // switches work the other way round and need JA.
    CHB_ZEILEGRAU->setChecked(iniUpper(QStringLiteral("ZeileGrau")) != QLatin1String("NEIN"));
    CHB_SPALTEGRAU->setChecked(iniUpper(QStringLiteral("SpalteGrau")) == QLatin1String("JA"));
    CHB_FONTANPASS->setChecked(glFontAnpass);
    CHB_FONTBROWSER->setChecked(glFontBrowser);
    {
        // Keeps setValue from calling VERTICALSPIN; the field is set from the global below. The
        // scroll bar limits itself to its range, so a gnFontMax of 14 puts the spinner at 12 while
        // the field shows 14.
        const QSignalBlocker quiet(VS_FONTMAX);
        VS_FONTMAX->setValue(gnFontMax);
    }
    SE_FONTMAX->setText(QString::number(gnFontMax));
    {
        const QSignalBlocker quiet(VS_FONTBROWSER);
        VS_FONTBROWSER->setValue(gnFontKonstant);
    }
    SE_FONTBROWSER->setText(QString::number(gnFontKonstant));
}

// Copies the new spinner value into the field beside it. Saving reads the field, not the spinner,
// so without this copy a click on the arrows would have no effect on the stored value.
void TAB_OPTIONEN::VERTICALSPIN(QScrollBar* spinner)
{
    if (spinner == VS_FONTMAX)
        SE_FONTMAX->setText(QString::number(spinner->value()));
    else if (spinner == VS_FONTBROWSER)
        SE_FONTBROWSER->setText(QString::number(spinner->value()));
}

// Puts the present window size into the two labels. Nothing is stored until PB_SAVEFENSTER reads
// the label texts; without an owner the old numbers stay.
void TAB_OPTIONEN::SETWINSIZE()
{
    TABDW_STANDARD* window = owner();
    if (!window)
        return;
    const QSize size = window->GETWINSIZE();
    FT_WINWIDTH->setText(QString::number(size.width()));
    FT_WINHEIGHT->setText(QString::number(size.height()));
}

void TAB_OPTIONEN::PB_SAVEFENSTER()
{
    // Collected with &=, which calls writeIni every time. One failed key makes the total false but
    // does not keep the later keys from being written, as && would.
    bool saved = true;
    const bool icon = CHB_TOOLBARICON->isChecked();
    const bool text = CHB_TOOLBARTEXT->isChecked();
    glShellToolbar = icon || text;
    // Both ticked gives 2, the icon alone 1, the text alone 0. With neither ticked the mode keeps
    // its last value and glShellToolbar is false.
    if (icon || text)
        gnShellToolbarModus = icon && text ? 2 : icon ? 1 : 0;
    saved &= writeIni(QStringLiteral("ToolBarIcon"), flag(icon));
    saved &= writeIni(QStringLiteral("ToolBarText"), flag(text));

    const bool wIcon = CHB_TBFENSTERICON->isChecked();
    const bool wText = CHB_TBFENSTERTEXT->isChecked();
    glFensterToolbar = wIcon || wText;
    // Same coding as for the shell toolbar: 2 for both, 1 for the icon, 0 for the text.
    if (wIcon || wText)
        gnFensterToolbarModus = wIcon && wText ? 2 : wIcon ? 1 : 0;
    saved &= writeIni(QStringLiteral("ToolBarFensterIcon"), flag(wIcon));
    saved &= writeIni(QStringLiteral("ToolBarFensterText"), flag(wText));

    // A screen height of 600 or less forces full screen even if the box was unticked, and JA is
    // then written to the INI file.
    const bool full = CHB_VOLLBILD->isChecked() || GETSCREENY() <= 600;
    saved &= writeIni(QStringLiteral("FensterVollBild"), flag(full));
    gnFensterModus = full ? 2 : 0;
    saved &= writeIni(QStringLiteral("AutoRun"), flag(CHB_AUTORUN->isChecked()));

    // The INI keys and the globals are both taken from the label texts, so they hold the same size
    // after saving.
    saved &= writeIni(QStringLiteral("WinWidth"), FT_WINWIDTH->text());
    saved &= writeIni(QStringLiteral("WinHeight"), FT_WINHEIGHT->text());
    gnWinWidth = numberOf(FT_WINWIDTH->text());
    gnWinHeight = numberOf(FT_WINHEIGHT->text());
    showSaved(this, saved);
}

void TAB_OPTIONEN::PB_SAVESCHRIFT()
{
    bool saved = true;
    // The switches are applied and written before the numbers are checked, so they stay saved even
    // if a font size is refused.
    glFontAnpass = CHB_FONTANPASS->isChecked();
    saved &= writeIni(QStringLiteral("FontAnpass"), flag(glFontAnpass));
    glFontBrowser = CHB_FONTBROWSER->isChecked();
    saved &= writeIni(QStringLiteral("FontBrowser"), flag(glFontBrowser));
    // the print switches take effect at the next printout, which reads them
    saved &= writeIni(QStringLiteral("Gitter"), flag(CHB_GITTER->isChecked()));
    saved &= writeIni(QStringLiteral("ZeileGrau"), flag(CHB_ZEILEGRAU->isChecked()));
    saved &= writeIni(QStringLiteral("SpalteGrau"), flag(CHB_SPALTEGRAU->isChecked()));

    // Doubles as the error flag: as long as it is empty, no number has been refused.
    QString message;
    // The field can be typed into freely, so the spinner range is no protection here. Letters
    // count as 0 and lead to the message about the minimum of 8.
    const int max = numberOf(SE_FONTMAX->text());
    if (max < 8)
        message = QStringLiteral("Der Wert 8 ist minimal zulässig!");
    else if (max > 12)
        message = QStringLiteral("Der Wert 12 ist maximal zulässig!");
    else {
        saved &= writeIni(QStringLiteral("FontMax"), QString::number(max));
        gnFontMax = max;
    }
    // Stored only if the first number was accepted as well. With 10 and 9 both are written; with 7
    // and 9 neither is, and the message names the minimum of 8.
    const int konstant = numberOf(SE_FONTBROWSER->text());
    if (konstant < 7)
        message = QStringLiteral("Der Wert 7 ist minimal zulässig!");
    else if (konstant > 16)
        message = QStringLiteral("Der Wert 16 ist maximal zulässig!");
    else if (message.isEmpty()) {
        saved &= writeIni(QStringLiteral("FontKonstant"), QString::number(konstant));
        gnFontKonstant = konstant;
    }
    // Either the range warning or the result of the writing is shown, not both.
    if (message.isEmpty())
        showSaved(this, saved);
    else
        Dialogs::instance().warning(this, message, gcAchtung);
}

// ---- folders

masterdata::FolderDraft TAB_OPTIONEN::folderDraft() const
{
    // The values are matched by position, so their order must follow the members of FolderDraft.
    // The days are passed on as text, not as a number.
    return {SE_BUCHDAT->text(), SE_EXPORTDAT->text(), SE_SICHERUNG->text(), SE_TAGE->text()};
}

// Counterpart of folderDraft: both must cover the same four fields, or an entry is lost between
// reading and showing.
void TAB_OPTIONEN::showFolders(const masterdata::FolderDraft& draft)
{
    SE_BUCHDAT->setText(draft.daten);
    SE_EXPORTDAT->setText(draft.exportPfad);
    SE_SICHERUNG->setText(draft.sicherung);
    SE_TAGE->setText(draft.tage);
}

void TAB_OPTIONEN::FILL_ORDNER()
{
    showFolders(m_folders.FILL_ORDNER());
}

// Hands the service a draft of the present field texts and compares the folder before and after.
// If it is unchanged, the field and the focus are left alone.
void TAB_OPTIONEN::PB_BUCHDAT()
{
    masterdata::FolderDraft d = folderDraft();
    const QString before = d.daten;
    m_folders.PB_BUCHDAT(d);
    if (d.daten != before) {
        SE_BUCHDAT->setText(d.daten);
        SE_BUCHDAT->setFocus();
    }
}

// Works like PB_BUCHDAT, with the export folder as the value compared.
void TAB_OPTIONEN::PB_EXPORTDAT()
{
    masterdata::FolderDraft d = folderDraft();
    const QString before = d.exportPfad;
    m_folders.PB_EXPORTDAT(d);
    if (d.exportPfad != before) {
        SE_EXPORTDAT->setText(d.exportPfad);
        SE_EXPORTDAT->setFocus();
    }
}

// Works like PB_BUCHDAT, with the backup folder as the value compared.
void TAB_OPTIONEN::PB_SICHERUNG()
{
    masterdata::FolderDraft d = folderDraft();
    const QString before = d.sicherung;
    m_folders.PB_SICHERUNG(d);
    if (d.sicherung != before) {
        SE_SICHERUNG->setText(d.sicherung);
        SE_SICHERUNG->setFocus();
    }
}

void TAB_OPTIONEN::PB_SAVEORDNER()
{
    masterdata::FolderDraft d = folderDraft();
    m_folders.PB_SAVEORDNER(d);
    // Fills the fields again from the draft, so the page shows the values as they stand after
    // saving.
    showFolders(d);
}

// ---- password

void TAB_OPTIONEN::showPassword()
{
    // The service holds the state and this method copies it to the controls. The other password
    // methods end with this call, so a new state value has to be shown here to become visible.
    const masterdata::PasswordView& v = m_password.view();
    FT_LOGINNAME->setText(v.loginName);
    CHB_PASSWORT->setChecked(v.checked);
    // sectionEnabled is the main switch: if it is false, the box, the three fields and the save
    // button are disabled whatever the single flags say.
    CHB_PASSWORT->setEnabled(v.sectionEnabled && v.checkEnabled);
    SE_AKTPWORT->setEnabled(v.sectionEnabled && v.currentEnabled);
    SE_NEUPWORT->setEnabled(v.sectionEnabled && v.newEnabled);
    SE_BESTPWORT->setEnabled(v.sectionEnabled && v.newEnabled);
    PB_SAVEPASSWORT_BUTTON->setEnabled(v.sectionEnabled);
    // The two pictures share one place and get opposite values, so exactly one of them is set
    // visible.
    LOCKEDBMP->setVisible(v.lockedShown);
    UNLOCKEDBMP->setVisible(!v.lockedShown);
    // Has to come after the enabling above, because a disabled field cannot take the focus.
    if (v.focusNew && SE_NEUPWORT->isEnabled())
        SE_NEUPWORT->setFocus();
}

void TAB_OPTIONEN::FILL_PASSWORT()
{
    m_password.FILL_PASSWORT();
    showPassword();
}

// By the time clicked arrives the box already has its new state, and that is what the service
// receives.
void TAB_OPTIONEN::BUTTONCLICK(QCheckBox* box)
{
    if (box != CHB_PASSWORT)
        return;
    m_password.checkBoxClicked(CHB_PASSWORT->isChecked());
    showPassword();
}

// Runs at each change of the text, so the service can react while the current password is being
// typed. Changes to a disabled field are ignored.
void TAB_OPTIONEN::EDITCHANGE(SLESTANDARD* edit)
{
    if (edit != SE_AKTPWORT || !SE_AKTPWORT->isEnabled())
        return;
    m_password.currentPasswordChanged(SE_AKTPWORT->text());
    showPassword();
}

// Passes the three texts on as typed; the page does not compare the new password with its
// confirmation itself.
void TAB_OPTIONEN::PB_SAVEPASSWORT()
{
    m_password.PB_SAVEPASSWORT(SE_AKTPWORT->text(), SE_NEUPWORT->text(), SE_BESTPWORT->text());
    showPassword();
}
