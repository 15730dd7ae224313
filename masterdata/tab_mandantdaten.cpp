/*
 * Lets clients and users be listed, changed, created, deleted and, for clients, opened, with a
 * grid and a set of fields for both. The services m_clients and m_users hold the rows and the
 * current one; the bind methods copy the rows into an in-memory server for the grid, and the show
 * methods write the current row into the fields. A row picked in a grid goes back through
 * CELLSELECT to the service and on to the fields. The buttons gather the fields into a draft, pass
 * it to the service and bind again if the list was read anew. While a grid is being bound,
 * m_binding keeps CELLSELECT silent.
 */
#include "masterdata/tab_mandantdaten.h"

#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/fieldspecs.h"
#include "data/opendbglobal.h"
#include "framework/cmbstandard.h"
#include "framework/dlg_auswahl.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "platform/rt/strings.h"
#include "reports/rptbarray.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace ui;
using masterdata::OpenChoice;

namespace {

const QColor kPage(176, 196, 222);
const QColor kClientGrid(255, 220, 0);
const QColor kUserGrid(255, 200, 0);
const QColor kText(220, 220, 220);
const QString kCaption = QStringLiteral("Stammdaten Mandant/Nutzer");

// Named as a factory in the rows of the client name and the login name, so both edits get a spec
// object of their own.
std::shared_ptr<const FIELDSPEC> c20()
{
    return std::make_shared<FS_C20>();
}

FontSpec frameFont()
{
    return {QStringLiteral("Microsoft Sans Serif"), 8, true};
}

// A child widget paints no background of its own unless autoFillBackground is set, so the palette
// alone would not do. Without a valid text colour the widget keeps the one it has.
void fill(QWidget* w, const QColor& background, const QColor& text = {})
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Button, background);
    if (text.isValid())
        pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
}

QFont pageFont(double size, bool bold = false)
{
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

} // namespace

const FormSpec& TAB_MANDANTDATEN_FRM::formSpec()
{
    using K = ControlKind;
    // These helpers hold what rows of one kind have in common; the style bits passed for a button
    // are added to TabStop, not put in its place.
    auto button = [](int id, const char* name, const char* caption, QRect place, unsigned st = 0) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::PushButton,
                          .caption = QString::fromUtf8(caption), .place = place, .style = style::TabStop | st};
    };
    auto label = [](int id, const char* name, const char* caption, QRect place) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::FixedText,
                          .caption = QString::fromUtf8(caption), .place = place};
    };
    // The boxes share their column and size and differ in height alone: from 155 to 230 in steps
    // of 15, which sets the six rights evenly below one another.
    auto check = [](int id, const char* name, const char* caption, int y) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = K::CheckBox,
                          .caption = QString::fromUtf8(caption), .place = QRect(280, y, 145, 10), .style = style::TabStop};
    };
    // Built at the first call and kept for the rest of the run. The heading from
    // userGroupHeading() is therefore read once, and a later change of it would not reach a page
    // opened afterwards.
    static const FormSpec spec{
        .name = QStringLiteral("TAB_MANDANTDATEN_FRM"),
        .place = QRect(0, 0, 519, 257),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("GB_MANDANTDATEN"), .kind = K::GroupBox,
             .caption = QStringLiteral("Mandantdaten"), .place = QRect(5, 4, 254, 248), .font = frameFont()},
            {.id = 101, .name = QStringLiteral("SE_MANDANTNAME"), .kind = K::Edit, .place = QRect(75, 110, 100, 12),
             .style = style::TabStop | style::Border, .fieldSpec = c20, .make = makeControl<SLESTANDARD>},
            {.id = 102, .name = QStringLiteral("CB_BW"), .kind = K::Combo, .place = QRect(75, 140, 100, 80),
             .style = style::TabStop | style::Sorted | style::DropDownList, .make = makeControl<CMBSTANDARD>},
            {.id = 103, .name = QStringLiteral("RBG_NEU"), .kind = K::GroupBox,
             .caption = QStringLiteral("Kontenübernahme bei Neuerstellung"), .place = QRect(12, 157, 163, 37),
             .font = frameFont()},
            {.id = 104, .name = QStringLiteral("RB_MANDANT"), .kind = K::RadioButton,
             .caption = QStringLiteral("vom Mandant"), .place = QRect(20, 168, 150, 10), .style = style::Group | style::TabStop},
            {.id = 105, .name = QStringLiteral("RB_KEINE"), .kind = K::RadioButton, .caption = QStringLiteral("keine"),
             .place = QRect(20, 180, 100, 10)},
            {.id = 106, .name = QStringLiteral("GB_NUTZER"), .kind = K::GroupBox, .caption = masterdata::userGroupHeading(),
             .place = QRect(265, 4, 249, 248), .font = frameFont()},
            {.id = 107, .name = QStringLiteral("SE_LOGINNAME"), .kind = K::Edit, .place = QRect(330, 110, 100, 12),
             .style = style::TabStop | style::Border | style::UpperCase, .fieldSpec = c20, .make = makeControl<SLESTANDARD>},
            check(108, "CHB_B1", "Buchungsdaten erfassen", 155),
            check(109, "CHB_B2", "Budgetplanung erfassen", 170),
            check(110, "CHB_B3", "Stammdaten erfassen", 185),
            check(111, "CHB_B4", "Datenrücksicherung", 200),
            check(112, "CHB_B5", "Mandanten einrichten", 215),
            check(113, "CHB_B6", "Nutzer einrichten", 230),
            button(114, "PB_ANDERSMANDANT", "Ändern", QRect(185, 109, 67, 14)),
            button(115, "PB_NEUMANDANT", "Neu", QRect(185, 127, 67, 14)),
            button(116, "PB_DELETEMANDANT", "Löschen", QRect(185, 145, 67, 14)),
            button(117, "PB_ANDERSNUTZER", "Ändern", QRect(440, 109, 67, 14)),
            button(118, "PB_NEUNUTZER", "Neu", QRect(440, 127, 67, 14)),
            label(119, "FT_MANDANT", "Mandanten Name", QRect(12, 112, 62, 10)),
            button(120, "PB_DELETENUTZER", "Löschen", QRect(440, 145, 67, 14)),
            label(121, "FT_STATUSNR", "Status/Mand.-Nr.", QRect(12, 127, 62, 10)),
            label(122, "FT_BW", "Basis Währung", QRect(12, 142, 62, 10)),
            label(123, "FT_LOGINNAME", "Login Name", QRect(272, 112, 55, 10)),
            label(124, "FT_ID", "Nutzer ID", QRect(272, 127, 55, 10)),
            button(125, "PB_OPENMANDANT", "Öffnen", QRect(185, 204, 67, 14)),
            {.id = 126, .name = QStringLiteral("RB_COPYNEU"), .kind = K::RadioButton,
             .caption = QStringLiteral("neue Kopie"), .place = QRect(20, 208, 100, 10), .style = style::Group | style::TabStop},
            {.id = 127, .name = QStringLiteral("RB_COPYALT"), .kind = K::RadioButton,
             .caption = QStringLiteral("alte Kopie"), .place = QRect(20, 220, 100, 10)},
            {.id = 128, .name = QStringLiteral("RB_ORGINAL"), .kind = K::RadioButton,
             .caption = QStringLiteral("Orginal"), .place = QRect(20, 232, 100, 10)},
            {.id = 129, .name = QStringLiteral("RBG_OPEN"), .kind = K::GroupBox,
             .caption = QStringLiteral("Mandant öffnen"), .place = QRect(12, 197, 163, 49), .font = frameFont()},
            {.id = 130, .name = QStringLiteral("GB_BERECHTIGUNG"), .kind = K::GroupBox,
             .caption = QStringLiteral("Berechtigung"), .place = QRect(272, 142, 160, 104), .font = frameFont()},
            button(131, "PB_COPYDAT", "Kopiedaten übernehmen", QRect(185, 222, 67, 22), style::Disabled | style::WordWrap),
            {.id = 132, .name = QStringLiteral("BB_NUTZER"), .kind = K::Grid, .place = QRect(272, 16, 235, 88),
             .style = style::TabStop, .make = makeControl<STDBBROWSER>},
            {.id = 133, .name = QStringLiteral("BB_MANDANT"), .kind = K::Grid, .place = QRect(12, 16, 240, 88),
             .style = style::TabStop, .make = makeControl<STDBBROWSER>},
            {.id = 134, .name = QStringLiteral("FT_STATUS"), .kind = K::FixedText, .place = QRect(75, 126, 74, 11),
             .style = style::Border},
            {.id = 135, .name = QStringLiteral("FT_NR"), .kind = K::FixedText, .place = QRect(153, 126, 22, 11),
             .style = style::Border | style::Center},
            {.id = 136, .name = QStringLiteral("FT_NUTZERID"), .kind = K::FixedText, .place = QRect(330, 126, 30, 11),
             .style = style::Border},
        },
    };
    return spec;
}

TAB_MANDANTDATEN_FRM::TAB_MANDANTDATEN_FRM(TABDW_STANDARD* owner) : STDDTAWINDOW(owner)
{
    // Builds the controls that the lookups below find by name, so it has to come first.
    buildForm(formSpec());
    GB_MANDANTDATEN = control<QGroupBox>(QStringLiteral("GB_MANDANTDATEN"));
    SE_MANDANTNAME = control<SLESTANDARD>(QStringLiteral("SE_MANDANTNAME"));
    CB_BW = control<CMBSTANDARD>(QStringLiteral("CB_BW"));
    RBG_NEU = control<QGroupBox>(QStringLiteral("RBG_NEU"));
    RB_MANDANT = control<QRadioButton>(QStringLiteral("RB_MANDANT"));
    RB_KEINE = control<QRadioButton>(QStringLiteral("RB_KEINE"));
    GB_NUTZER = control<QGroupBox>(QStringLiteral("GB_NUTZER"));
    SE_LOGINNAME = control<SLESTANDARD>(QStringLiteral("SE_LOGINNAME"));
    // The rows give both edits the same general spec; here they are held to the length of the
    // table fields they stand for.
    data::limitToField(SE_MANDANTNAME, fld::Mandant::stem, fld::Mandant::Benennung);
    data::limitToField(SE_LOGINNAME, fld::Nutzer::stem, fld::Nutzer::LoginName);
    CHB_B1 = control<QCheckBox>(QStringLiteral("CHB_B1"));
    CHB_B2 = control<QCheckBox>(QStringLiteral("CHB_B2"));
    CHB_B3 = control<QCheckBox>(QStringLiteral("CHB_B3"));
    CHB_B4 = control<QCheckBox>(QStringLiteral("CHB_B4"));
    CHB_B5 = control<QCheckBox>(QStringLiteral("CHB_B5"));
    CHB_B6 = control<QCheckBox>(QStringLiteral("CHB_B6"));
    // The members end in _BUTTON because TAB_MANDANTDATEN has handlers under the plain control
    // names, which would hide members of the same name.
    PB_ANDERSMANDANT_BUTTON = control<QPushButton>(QStringLiteral("PB_ANDERSMANDANT"));
    PB_NEUMANDANT_BUTTON = control<QPushButton>(QStringLiteral("PB_NEUMANDANT"));
    PB_DELETEMANDANT_BUTTON = control<QPushButton>(QStringLiteral("PB_DELETEMANDANT"));
    PB_ANDERSNUTZER_BUTTON = control<QPushButton>(QStringLiteral("PB_ANDERSNUTZER"));
    PB_NEUNUTZER_BUTTON = control<QPushButton>(QStringLiteral("PB_NEUNUTZER"));
    FT_MANDANT = control<QLabel>(QStringLiteral("FT_MANDANT"));
    PB_DELETENUTZER_BUTTON = control<QPushButton>(QStringLiteral("PB_DELETENUTZER"));
    FT_STATUSNR = control<QLabel>(QStringLiteral("FT_STATUSNR"));
    FT_BW = control<QLabel>(QStringLiteral("FT_BW"));
    FT_LOGINNAME = control<QLabel>(QStringLiteral("FT_LOGINNAME"));
    FT_ID = control<QLabel>(QStringLiteral("FT_ID"));
    PB_OPENMANDANT_BUTTON = control<QPushButton>(QStringLiteral("PB_OPENMANDANT"));
    RB_COPYNEU = control<QRadioButton>(QStringLiteral("RB_COPYNEU"));
    RB_COPYALT = control<QRadioButton>(QStringLiteral("RB_COPYALT"));
    RB_ORGINAL = control<QRadioButton>(QStringLiteral("RB_ORGINAL"));
    RBG_OPEN = control<QGroupBox>(QStringLiteral("RBG_OPEN"));
    GB_BERECHTIGUNG = control<QGroupBox>(QStringLiteral("GB_BERECHTIGUNG"));
    PB_COPYDAT_BUTTON = control<QPushButton>(QStringLiteral("PB_COPYDAT"));
    BB_NUTZER = control<STDBBROWSER>(QStringLiteral("BB_NUTZER"));
    BB_MANDANT = control<STDBBROWSER>(QStringLiteral("BB_MANDANT"));
    FT_STATUS = control<QLabel>(QStringLiteral("FT_STATUS"));
    FT_NR = control<QLabel>(QStringLiteral("FT_NR"));
    FT_NUTZERID = control<QLabel>(QStringLiteral("FT_NUTZERID"));

    // frames stay behind the controls they hold, the outer ones lowest
    for (QGroupBox* g : {GB_BERECHTIGUNG, RBG_OPEN, RBG_NEU, GB_NUTZER, GB_MANDANTDATEN})
        g->lower();
    // The page and its frames get the same colour, so the frames show as lines and titles on one
    // surface.
    fill(this, kPage);
    for (QWidget* w : std::initializer_list<QWidget*>{GB_MANDANTDATEN, RBG_NEU, GB_NUTZER, RBG_OPEN, GB_BERECHTIGUNG})
        fill(w, kPage);
    // options and boxes take the page colour without painting over the frames
    for (QWidget* w : std::initializer_list<QWidget*>{RB_MANDANT, RB_KEINE, RB_COPYNEU, RB_COPYALT, RB_ORGINAL, CHB_B1,
                                                      CHB_B2, CHB_B3, CHB_B4, CHB_B5, CHB_B6}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, kPage);
        w->setPalette(pal);
    }
    // a push button breaks no line itself
    PB_COPYDAT_BUTTON->setText(QStringLiteral("Kopiedaten\nübernehmen"));
    for (QLabel* t : {FT_STATUS, FT_NR, FT_NUTZERID})
        fill(t, kText, Qt::black);
    BB_MANDANT->BACKGROUND(kClientGrid);
    BB_NUTZER->BACKGROUND(kUserGrid);
    for (STDBBROWSER* g : {BB_MANDANT, BB_NUTZER}) {
        g->ENABLEINACTIVESELECTION(true);
        g->ENABLESELECTOR(true);
        g->ENABLECAPTIONCLICK(true);
    }
}

// The steps build on each other: the handlers are set, the grid font and the rights follow, and
// the column structures must stand before readTables, which builds the grids' servers from them.
// Without an owner the client service is given a null shell.
TAB_MANDANTDATEN::TAB_MANDANTDATEN(TABDW_STANDARD* owner)
    : TAB_MANDANTDATEN_FRM(owner), m_clients(owner ? owner->shell() : nullptr, this), m_users(this)
{
    setObjectName(QStringLiteral("TAB_MANDANTDATEN"));
    setMethod(QStringLiteral("PB_NEUMANDANT"), [this] { PB_NEUMANDANT(); });
    setMethod(QStringLiteral("PB_ANDERSMANDANT"), [this] { PB_ANDERSMANDANT(); });
    setMethod(QStringLiteral("PB_DELETEMANDANT"), [this] { PB_DELETEMANDANT(); });
    setMethod(QStringLiteral("PB_OPENMANDANT"), [this] { PB_OPENMANDANT(); });
    setMethod(QStringLiteral("PB_COPYDAT"), [this] { PB_COPYDAT(); });
    setMethod(QStringLiteral("PB_NEUNUTZER"), [this] { PB_NEUNUTZER(); });
    setMethod(QStringLiteral("PB_ANDERSNUTZER"), [this] { PB_ANDERSNUTZER(); });
    setMethod(QStringLiteral("PB_DELETENUTZER"), [this] { PB_DELETENUTZER(); });

    // With a fixed browser font the grids are set once here, and ZOOMFONT then leaves them alone.
    if (glFontBrowser) {
        const QFont f = pageFont(gnFontKonstant);
        BB_MANDANT->FONT(f);
        BB_NUTZER->FONT(f);
    }
    // With a client open whose code begins with "K", clients can be neither created nor deleted,
    // and users not changed at all. Changing and opening a client are not locked here.
    if (gcMandant.startsWith(QLatin1Char('K')))
        for (QPushButton* b : {PB_DELETEMANDANT_BUTTON, PB_NEUMANDANT_BUTTON, PB_DELETENUTZER_BUTTON, PB_NEUNUTZER_BUTTON,
                               PB_ANDERSNUTZER_BUTTON})
            b->setEnabled(false);
    // A new client takes over accounts unless the user picks "keine".
    RB_MANDANT->setChecked(true);

    // Name, type, width and decimals of the columns. Their order must match the values that
    // bindClients puts into a row. DBSatz carries the record number of the table; the grid does
    // not show it, but it is among the columns handed to the report.
    AMANDANTSTRUKTUR = {{QStringLiteral("Nr"), QStringLiteral("C"), 7, 0},
                        {QStringLiteral("Benennung"), QStringLiteral("C"), 18, 0},
                        {QStringLiteral("Basis_WE"), QStringLiteral("C"), 10, 0},
                        {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
    // Same rule for the users: the order must match the rows built in bindUsers.
    ANUTZERSTRUKTUR = {{QStringLiteral("Nr"), QStringLiteral("C"), 6, 0},
                       {QStringLiteral("Login_Name"), QStringLiteral("C"), 18, 0},
                       {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
    readTables();
    // Comes last, so the zoom finds both grids with their rows and columns in place.
    if (glFontAnpass)
        ZOOMFONT();
}

// Reads everything the page takes from the tables: the currencies, the clients and the users. It
// runs in the constructor and again from SHOW after a change of folder, so it starts by emptying
// the currency box and dropping the chosen rows.
void TAB_MANDANTDATEN::readTables()
{
    // Remembered so that SHOW can tell whether the lists still belong to the current folder.
    m_folder = gcDatenPfad;
    CB_BW->clear();
    // Without an open currency table the box stays empty, and clientDraft then falls back on the
    // client's own currency.
    if (goWaehrungDB) {
        table::DBSERVER& we = *goWaehrungDB;
        we.GOTOP();
        while (!we.EoF()) {
            // The name is what the user sees, the code is the item's data. Both are trimmed,
            // because showClientRow looks the code up in trimmed form and padding would keep it
            // from matching.
            CB_BW->addItem(rt::Trim(we.FIELDGET(fld::WKurs::Benennung).toString()),
                           rt::Trim(we.FIELDGET(fld::WKurs::WE).toString()));
            we.SKIP(1);
        }
        // The table is shared through a global, so it is left on its first record and not at its
        // end.
        we.GOTOP();
    }
    // Rows picked in other tables mean nothing here: the open client is chosen.
    m_clients.setCurrent(-1);
    m_users.setCurrent(-1);
    // The fills must come before the selection below, which looks for the open client among the
    // rows just read.
    FILL_BBMANDANT();
    FILL_BBNUTZER();
    // The client is sought by the last character of gcMandant, so that a code with a leading
    // letter finds its client too: "K3" seeks "3". If none is found, the row left by
    // FILL_BBMANDANT stays.
    if (goMandantDB) {
        goMandantDB->SETORDER(QStringLiteral("MandantID"));
        if (goMandantDB->SEEK(gcMandant.right(1)))
            SELECT_BBMANDANT(goMandantDB->RECNO());
    }
}

void TAB_MANDANTDATEN::SHOW()
{
    setPageCaption(kCaption);
    // The data folder moved while the window stayed open: the lists hold the
    // record numbers of the old folder's tables.
    if (m_folder != gcDatenPfad)
        readTables();
}

// ---- the client grid

void TAB_MANDANTDATEN::bindClients()
{
    QList<QVariantList> rows;
    // The order of the values follows AMANDANTSTRUKTUR. The record number goes in as a double
    // because its column is numeric.
    for (const auto& r : m_clients.rows())
        rows.append({r.id, r.name, r.baseCurrency, double(r.recNo)});
    // Taking a server and moving it may make the grid report a row. Without the flag CELLSELECT
    // would store that row in the service, and the place wanted below would be lost.
    m_binding = true;
    // The page is the parent, so the server goes with it if it is not replaced before.
    auto* server = new BARRAYSERVER(AMANDANTSTRUKTUR, rows, this);
    BB_MANDANT->USE(server, {QStringLiteral("NR"), QStringLiteral("BENENNUNG"), QStringLiteral("BASIS_WE")});
    // By now the grid stands on the new server, so nothing shown depends on the old one any more.
    if (m_clientRows)
        m_clientRows->deleteLater(); // not now: a show may be walking this page's children
    m_clientRows = server;
    // The service counts rows from 0, the server from 1: row 0 is record 1. With -1 no client is
    // chosen and the server stays where it is.
    if (m_clients.current() >= 0)
        server->GOTO(std::uint32_t(m_clients.current() + 1));
    m_binding = false;
    // CELLSELECT kept quiet while the flag was up, so the fields are filled here.
    showClientRow();
}

void TAB_MANDANTDATEN::FILL_BBMANDANT()
{
    m_clients.FILL_BBMANDANT();
    bindClients();
}

// The number is the record in the client table, not the row in the grid; the service finds the row
// for it.
void TAB_MANDANTDATEN::SELECT_BBMANDANT(quint32 recNo)
{
    m_clients.SELECT_BBMANDANT(recNo);
    // Moving the server lets the grid report the row, and CELLSELECT then fills the fields. If it
    // already stands there no move would be reported, so the fields are filled directly.
    if (m_clientRows && m_clients.current() >= 0 && m_clientRows->RECNO() != std::uint32_t(m_clients.current() + 1))
        m_clientRows->GOTO(std::uint32_t(m_clients.current() + 1));
    else
        showClientRow();
}

void TAB_MANDANTDATEN::showClientRow()
{
    // Without a chosen client the fields keep what they show, and the service is not asked for a
    // row it does not have.
    if (m_clients.current() < 0)
        return;
    masterdata::ClientDraft draft;
    // The service fills the draft with what can be edited and prepares rowView() with what is just
    // displayed, so the view has to be read after this call.
    m_clients.CELLSELECT(draft);
    const masterdata::ClientRowView& view = m_clients.rowView();
    SE_MANDANTNAME->setText(draft.name);
    FT_NR->setText(view.nr);
    RB_MANDANT->setText(view.mandantCaption);
    FT_STATUS->setText(view.status);
    PB_COPYDAT_BUTTON->setEnabled(view.copyDatEnabled);
    // In an exclusive group the checked button cannot be unchecked, yet a client may come with no
    // choice, which has to clear all three. The group is therefore opened for the three calls and
    // closed again; buttons without a group need neither.
    QButtonGroup* group = RB_ORGINAL->group();
    if (group)
        group->setExclusive(false);
    RB_ORGINAL->setChecked(draft.openChoice == OpenChoice::Original);
    RB_COPYALT->setChecked(draft.openChoice == OpenChoice::OldCopy);
    RB_COPYNEU->setChecked(draft.openChoice == OpenChoice::NewCopy);
    if (group)
        group->setExclusive(true);
    // findData answers -1 for a currency that is not in the box, and index -1 shows the box
    // without a selection. clientDraft knows this case and keeps the client's currency.
    const int at = CB_BW->findData(rt::Trim(draft.currency));
    CB_BW->setCurrentIndex(at);
    RB_COPYALT->setEnabled(view.copyAltEnabled);
}

// ---- the user grid

void TAB_MANDANTDATEN::bindUsers()
{
    QList<QVariantList> rows;
    // The order of the values follows ANUTZERSTRUKTUR, again with the record number last.
    for (const auto& r : m_users.rows())
        rows.append({r.nr, r.loginName, double(r.recNo)});
    // As with the clients, rows reported during the binding must not replace the user the service
    // has chosen.
    m_binding = true;
    auto* server = new BARRAYSERVER(ANUTZERSTRUKTUR, rows, this);
    BB_NUTZER->USE(server, {QStringLiteral("NR"), QStringLiteral("LOGIN_NAME")});
    BB_NUTZER->SETCOLUMN(0, 0, false);
    if (m_userRows)
        m_userRows->deleteLater(); // not now: a show may be walking this page's children
    m_userRows = server;
    // From the service's count, which starts at 0, to the server's, which starts at 1.
    if (m_users.current() >= 0)
        server->GOTO(std::uint32_t(m_users.current() + 1));
    m_binding = false;
    showUserRow();
}

void TAB_MANDANTDATEN::FILL_BBNUTZER()
{
    m_users.FILL_BBNUTZER();
    bindUsers();
}

void TAB_MANDANTDATEN::SELECT_BBNUTZER(quint32 recNo)
{
    m_users.SELECT_BBNUTZER(recNo);
    // The same two ways as for the clients: a real move fills the fields through CELLSELECT,
    // standing still needs the direct call.
    if (m_userRows && m_users.current() >= 0 && m_userRows->RECNO() != std::uint32_t(m_users.current() + 1))
        m_userRows->GOTO(std::uint32_t(m_users.current() + 1));
    else
        showUserRow();
}

// Ticks the boxes by the rights stored in the given record of the user table. Right and box go
// together by their place: index 0 is the first box and index 5 is CHB_B6. userDraft reads them
// back in the same order, so a change in rightsBoxes() affects both directions.
void TAB_MANDANTDATEN::FILL_NUTZERDAT(qint64 recNo)
{
    const auto rights = m_users.FILL_NUTZERDAT(recNo);
    const auto boxes = rightsBoxes();
    for (int i = 0; i < 6; ++i)
        boxes[i]->setChecked(rights[size_t(i)]);
}

void TAB_MANDANTDATEN::showUserRow()
{
    // Also guards the access below, as -1 is no index into the rows.
    if (m_users.current() < 0)
        return;
    const masterdata::UserRow& row = m_users.rows()[m_users.current()];
    SE_LOGINNAME->setText(row.loginName);
    FT_NUTZERID->setText(row.nr);
    FILL_NUTZERDAT(row.recNo);
}

// Carries the row picked in a grid back to the service and then to the fields. The service is set
// first, because the show methods take the row from there.
void TAB_MANDANTDATEN::CELLSELECT(BBROWSER* grid)
{
    if (m_binding)
        return;
    if (grid == BB_MANDANT && m_clientRows) {
        // From the server's count to the service's: record 3 is row 2. At the end of the rows, as
        // with an empty list, there is no current row, and the fields stay as they are.
        m_clients.setCurrent(m_clientRows->EoF() ? -1 : int(m_clientRows->RECNO()) - 1);
        showClientRow();
    } else if (grid == BB_NUTZER && m_userRows) {
        m_users.setCurrent(m_userRows->EoF() ? -1 : int(m_userRows->RECNO()) - 1);
        showUserRow();
    }
}

// ---- navigation, zoom, printing

void TAB_MANDANTDATEN::GOTOP()
{
    // The window's record navigation moves through the clients; the user grid has no part in it.
    BB_MANDANT->GOTOP();
}

void TAB_MANDANTDATEN::GOBOTTOM()
{
    BB_MANDANT->GOBOTTOM();
}

void TAB_MANDANTDATEN::SKIPNEXT()
{
    BB_MANDANT->SKIPNEXT();
}

void TAB_MANDANTDATEN::SKIPPREVIOUS()
{
    BB_MANDANT->SKIPPREVIOUS();
}

// Brings the page to the window's font size. m_zoomSize holds the size last applied, so a repeated
// call with the same size does nothing, and neither does one without a window or with a size of 0.
void TAB_MANDANTDATEN::ZOOMFONT()
{
    TABDW_STANDARD* window = owner();
    if (!window || window->NEFONT <= 0 || window->NEFONT == m_zoomSize)
        return;
    // The old size must be kept before it is overwritten, since the grids are given both.
    const double old = m_zoomSize;
    m_zoomSize = window->NEFONT;
    const QFont font = pageFont(m_zoomSize);
    if (!glFontBrowser) {
        BB_MANDANT->ZOOMFONT(font, m_zoomSize, old);
        BB_NUTZER->ZOOMFONT(font, m_zoomSize, old);
    }
    // A control that is to follow the zoom has to be in this list; the rights boxes and the frames
    // are handled below.
    for (QWidget* w : std::initializer_list<QWidget*>{
             SE_MANDANTNAME, FT_STATUS, FT_NR, CB_BW, RB_MANDANT, RB_KEINE, RB_ORGINAL, RB_COPYALT, RB_COPYNEU,
             SE_LOGINNAME, FT_NUTZERID, PB_COPYDAT_BUTTON, PB_OPENMANDANT_BUTTON, PB_ANDERSMANDANT_BUTTON,
             PB_NEUMANDANT_BUTTON, PB_DELETEMANDANT_BUTTON, PB_ANDERSNUTZER_BUTTON, PB_NEUNUTZER_BUTTON, FT_MANDANT,
             PB_DELETENUTZER_BUTTON, FT_STATUSNR, FT_BW, FT_LOGINNAME, FT_ID})
        w->setFont(font);
    for (QCheckBox* c : rightsBoxes())
        c->setFont(font);
    // The frames are bold in the form, so they need a font of their own to stay bold after the
    // zoom.
    const QFont bold = pageFont(m_zoomSize, true);
    for (QGroupBox* g : {GB_MANDANTDATEN, RBG_NEU, RBG_OPEN, GB_NUTZER, GB_BERECHTIGUNG})
        g->setFont(bold);
}

// Turns a grid structure into the column lists the report takes, with an empty text as fifth
// value: the first client column becomes "Nr", "C", 7, 0, "".
QList<QVariantList> TAB_MANDANTDATEN::reportColumns(const QList<BARRAYCOLUMN>& structure)
{
    QList<QVariantList> out;
    for (const BARRAYCOLUMN& c : structure)
        out.append({c.name, c.type, c.width, c.decimals, QString()});
    return out;
}

void TAB_MANDANTDATEN::FILEREPORT(bool lPreview)
{
    // An empty title makes the other overload use "Datenliste".
    FILEREPORT(lPreview, QString());
}

void TAB_MANDANTDATEN::FILEREPORT(bool lPreview, const QString& cTitel)
{
    DLG_AUSWAHL choice(this);
    // The user list is offered under the heading of its frame, so dialog, page and report name it
    // alike.
    choice.SETUP(QStringLiteral("Mandantdaten"), GB_NUTZER->title(), QString());
    int list = choice.SHOW();
    // An answer of 0 or less prints nothing.
    if (list <= 0)
        return;
    // Higher answers fold back onto the lists: 4 becomes 1 and means the clients, 5 becomes 2 and
    // means the users.
    if (list > 3)
        list -= 3;
    const QString title = cTitel.isEmpty() ? QStringLiteral("Datenliste") : cTitel;
    const bool clients = list == 1;
    // What is printed are the rows behind the grid, not the tables, so the report matches what the
    // page last read. Without a server the list is empty.
    const QList<QVariantList> rows = clients ? (m_clientRows ? m_clientRows->rows() : QList<QVariantList>{})
                                             : (m_userRows ? m_userRows->rows() : QList<QVariantList>{});
    RPTBARRAY report(this, lPreview, reportColumns(clients ? AMANDANTSTRUKTUR : ANUTZERSTRUKTUR), rows, title,
                     clients ? QStringLiteral("Mandantdaten") : GB_NUTZER->title(), false);
    report.run();
}

// ---- buttons

masterdata::ClientDraft TAB_MANDANTDATEN::clientDraft() const
{
    masterdata::ClientDraft d;
    d.name = SE_MANDANTNAME->text();
    // A base currency the box does not list (another client's own) shows as
    // no selection: that is no change of it.
    d.currency = CB_BW->currentIndex() >= 0 ? CB_BW->currentData().toString() : m_clients.CBASISWE();
    // RB_KEINE need not be asked: if it is chosen, RB_MANDANT is off and no accounts are taken
    // over.
    d.accountsFromClient = RB_MANDANT->isChecked();
    // The first checked button decides; with none checked the choice is None, the state
    // showClientRow can leave behind.
    d.openChoice = RB_ORGINAL->isChecked()   ? OpenChoice::Original
                   : RB_COPYALT->isChecked() ? OpenChoice::OldCopy
                   : RB_COPYNEU->isChecked() ? OpenChoice::NewCopy
                                             : OpenChoice::None;
    return d;
}

masterdata::UserDraft TAB_MANDANTDATEN::userDraft() const
{
    masterdata::UserDraft d;
    d.loginName = SE_LOGINNAME->text();
    // Same index for box and right as in FILL_NUTZERDAT, so what is shown for a user is read back
    // into the same places.
    const auto boxes = rightsBoxes();
    for (int i = 0; i < 6; ++i)
        d.rights[size_t(i)] = boxes[i]->isChecked();
    return d;
}

void TAB_MANDANTDATEN::PB_NEUMANDANT()
{
    // A local copy of the fields, so the service can work with it even when the page goes away
    // during the call.
    masterdata::ClientDraft draft = clientDraft();
    // a new client reopens the window: nothing of this page is used afterwards
    if (m_clients.PB_NEUMANDANT(draft))
        bindClients();
}

void TAB_MANDANTDATEN::PB_ANDERSMANDANT()
{
    masterdata::ClientDraft draft = clientDraft();
    m_clients.PB_ANDERSMANDANT(draft);
    // Bound whatever the service answers. After a change that was not made, the fields thus return
    // to the values the service holds.
    bindClients();
}

void TAB_MANDANTDATEN::PB_DELETEMANDANT()
{
    // If nothing was deleted the grid is left alone, together with what has been typed into the
    // fields.
    if (m_clients.PB_DELETEMANDANT())
        bindClients();
}

void TAB_MANDANTDATEN::PB_OPENMANDANT()
{
    // a switch may end this page: it is touched only when the list was read again
    if (m_clients.PB_OPENMANDANT(clientDraft()))
        bindClients();
}

void TAB_MANDANTDATEN::PB_COPYDAT()
{
    // The fields are read at the press; showClientRow enables this button just for clients whose
    // view allows it.
    if (m_clients.PB_COPYDAT(clientDraft()))
        bindClients();
}

void TAB_MANDANTDATEN::PB_NEUNUTZER()
{
    masterdata::UserDraft draft = userDraft();
    const bool changed = m_users.PB_NEUNUTZER(draft);
    // The service may alter the right to set up users in the draft, so its box is set from there
    // even when the user was not created.
    CHB_B6->setChecked(draft.rights[5]);
    // Comes after the box, because binding fills all fields again from the stored row. Without a
    // change the typed entries stay for another try.
    if (changed)
        bindUsers();
}

void TAB_MANDANTDATEN::PB_ANDERSNUTZER()
{
    masterdata::UserDraft draft = userDraft();
    const bool changed = m_users.PB_ANDERSNUTZER(draft);
    // As for a new user, the sixth right is taken back from the draft, since the service may have
    // decided otherwise than the box.
    CHB_B6->setChecked(draft.rights[5]);
    if (changed)
        bindUsers();
}

void TAB_MANDANTDATEN::PB_DELETENUTZER()
{
    // Binding shows the user the service has made current after the deletion.
    if (m_users.PB_DELETENUTZER())
        bindUsers();
}
