/*
 * Finds bookings by kind and amount in a grid that sits on tables opened for this dialog alone.
 * The constructor opens the booking table and two name tables and links them by relations, so that
 * the names follow the current booking. A search moves m_ea and with it the grid; CELLSELECT goes
 * the other way and copies the current row into the search fields. PB_AUSWAHL leaves the record
 * number in gnFindRecNo and ends with 1. The grid and the relations have to be detached before the
 * tables go, which closeServers takes care of.
 */
#include "framework/dlg_find.h"

#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "platform/os/paths.h"
#include "platform/rt/numbers.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <cmath>

using namespace ui;

namespace {

// The fields this dialog reads. data/fields.h names them for every program
// table, but it lies a floor above the framework: the test program of the
// dialog fails should one of these leave its table's layout.
namespace ea {
constexpr table::Field BA{"BA"};
constexpr table::Field HG{"HG"};
constexpr table::Field UG{"UG"};
constexpr table::Field Datum{"Datum"};
constexpr table::Field Betrag{"Betrag"};
constexpr table::Field Bemerkung{"Bemerkung"};
constexpr table::Field KTO{"KTO"};
} // namespace ea
// The category's name in UGDB, the account's in FinUG.
constexpr table::Field Benennung{"Benennung"};

} // namespace

const FormSpec& DLG_FIND_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("DLG_FIND_FRM"),
        .caption = QStringLiteral("Buchungsdaten Betrag suchen"),
        .place = QRect(44, 54, 329, 198),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("CB_BA"), .kind = ControlKind::Combo,
             .place = QRect(11, 12, 60, 72), .style = style::DropDownList | style::TabStop},
            {.id = 101, .name = QStringLiteral("SE_FIND"), .kind = ControlKind::Edit,
             .place = QRect(78, 13, 67, 12), .style = style::TabStop | style::Border,
             .picture = QStringLiteral("XXXXXXXXXXXX")},
            {.id = 102, .name = QStringLiteral("BB_EADB"), .kind = ControlKind::Grid,
             .place = QRect(0, 30, 329, 168), .style = style::TabStop},
            {.id = 103, .name = QStringLiteral("PB_ERSTER"), .kind = ControlKind::PushButton,
             .place = QRect(149, 13, 17, 12), .style = style::TabStop,
             .toolTip = QStringLiteral("Erstes Vorkommen")},
            {.id = 104, .name = QStringLiteral("PB_AUSWAHL"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Auswahl"), .place = QRect(274, 13, 47, 12),
             .style = style::Default | style::TabStop},
            {.id = 105, .name = QStringLiteral("PB_ABBRUCH"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Abbruch"), .place = QRect(225, 13, 47, 12), .style = style::TabStop},
            {.id = 106, .name = QStringLiteral("FT_BETRAG"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Betrag"), .place = QRect(78, 1, 34, 11)},
            {.id = 107, .name = QStringLiteral("PB_LETZTER"), .kind = ControlKind::PushButton,
             .place = QRect(170, 13, 16, 12), .style = style::TabStop,
             .toolTip = QStringLiteral("Letztes Vorkommen")},
            {.id = 108, .name = QStringLiteral("FT_BA"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Buchungsart"), .place = QRect(11, 1, 47, 11)},
        },
        .editMaker = makeControl<SLESTANDARD>,
        .comboMaker = makeControl<CMBSTANDARD>,
        .gridMaker = makeControl<STDBBROWSER>,
    };
    return spec;
}

DLG_FIND_FRM::DLG_FIND_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    m_CB_BA = control<CMBSTANDARD>(QStringLiteral("CB_BA"));
    m_SE_FIND = control<SLESTANDARD>(QStringLiteral("SE_FIND"));
    m_BB_EADB = control<STDBBROWSER>(QStringLiteral("BB_EADB"));
    m_SE_FIND->setMaxLength(20);
    // The print preview's first-page and last-page pictures.
    control<QPushButton>(QStringLiteral("PB_ERSTER"))->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    control<QPushButton>(QStringLiteral("PB_LETZTER"))->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(160, 240, 128));
    setPalette(pal);
    setAutoFillBackground(true);
    m_BB_EADB->BACKGROUND(QColor(196, 255, 155));
    m_BB_EADB->CURRENTMODE(49);
    // The inactive selection gets the colours of the active one, so a found row stands out just as
    // much while the focus is in the search field.
    m_BB_EADB->ENABLEINACTIVESELECTION(true);
    m_BB_EADB->INACTIVESELECTEDBACKGROUND(QApplication::palette().brush(QPalette::Active, QPalette::Highlight));
    m_BB_EADB->INACTIVESELECTEDFOREGROUND(QApplication::palette().color(QPalette::Active, QPalette::HighlightedText));
    m_BB_EADB->ENABLESELECTOR(true);
    POSTINIT(owner, extra);
}

namespace {

// Opens one table of the client together with the index file beside it, if there is one, and hands
// the server over to the caller; null when the table cannot be opened. The client's identifier is
// the start of the file name, so the stem is only its end, such as "EADB".
std::unique_ptr<table::DBSERVER> openOwn(const QString& stem, const QString& order)
{
    const QString base = gcMandantPfad + gcMandant + stem;
    auto server = std::make_unique<table::DBSERVER>();
    if (!server->open(base, true))
        return nullptr;
    const QString cdx = base + QStringLiteral(".CDX");
    if (os::fileExists(cdx))
        server->SETINDEX(cdx);
    server->SETORDER(order);
    return server;
}

// Amounts are compared as whole cents, because doubles that mean the same amount can differ in
// their last bits: 0.1 + 0.2 and 0.3 are unequal, yet both give 30. Halves round away from zero,
// so negative amounts behave like positive ones.
qint64 cents(double x)
{
    return std::llround(x * 100.0);
}

} // namespace

DLG_FIND::DLG_FIND(QWidget* owner, const QString& kind, double amount) : DLG_FIND_FRM(owner)
{
    setMethod(QStringLiteral("PB_ERSTER"), [this] { PB_ERSTER(); });
    setMethod(QStringLiteral("PB_LETZTER"), [this] { PB_LETZTER(); });
    setMethod(QStringLiteral("PB_AUSWAHL"), [this] { PB_AUSWAHL(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
    m_BB_EADB->setOwner(this);

    m_CB_BA->clear();
    // The item text is for the user; the item data is the letter stored in the field BA, and
    // findData and fieldKind work with that letter.
    m_CB_BA->addItem(QStringLiteral("Ausgaben"), QStringLiteral("A"));
    m_CB_BA->addItem(QStringLiteral("Einnahmen"), QStringLiteral("E"));
    m_CB_BA->addItem(QStringLiteral("Umbuchung"), QStringLiteral("U"));
    if (const int i = m_CB_BA->findData(kind); i >= 0)
        m_CB_BA->setCurrentIndex(i);

    m_ea = openOwn(QStringLiteral("EADB"), QStringLiteral("BABetrag"));
    if (!m_ea)
        return; // an empty grid whose buttons do nothing but "Abbruch"
    m_BB_EADB->USE(m_ea.get(), {ea::BA, ea::Datum, ea::Betrag, ea::Bemerkung});
    // The name tables are optional: if one cannot be opened, just its column is left out and the
    // search still works.
    m_ug = openOwn(QStringLiteral("UGDB"), QStringLiteral("SaUG"));
    if (m_ug) {
        // The relation looks the names up through the order set in openOwn, so the fields listed
        // here have to match the key of that order in number and sequence.
        m_ea->SETRELATION(m_ug.get(), {ea::BA, ea::HG, ea::UG});
        m_BB_EADB->OPENCOLUMN(m_BB_EADB->ADDCOLUMN(m_ug.get(), Benennung, QStringLiteral("Sachkonto UG")));
    }
    m_fin = openOwn(QStringLiteral("FinUG"), QStringLiteral("FinHGUG"));
    if (m_fin) {
        m_ea->SETRELATION(m_fin.get(), {ea::KTO});
        m_BB_EADB->OPENCOLUMN(m_BB_EADB->ADDCOLUMN(m_fin.get(), Benennung, QStringLiteral("Finanzkonto UG")));
    }
    FINDLETZTER(kind, amount);
}

DLG_FIND::~DLG_FIND()
{
    closeServers();
}

// The grid reads from m_ea, and the relations of m_ea point to the other two servers, so both ties
// are cut before a server is closed. The null pointers left behind are what the search and button
// methods test, and they let the destructor call this again after done.
void DLG_FIND::closeServers()
{
    m_BB_EADB->UNUSE();
    if (m_ea)
        m_ea->CLEARRELATION();
    for (auto* s : {&m_ea, &m_ug, &m_fin}) {
        if (*s)
            (*s)->CLOSE();
        s->reset();
    }
}

void DLG_FIND::done(int result)
{
    // The base class finishes the dialog first; then the files are released without waiting for
    // the object to be destroyed. From here on bookings() returns null.
    DLG_FIND_FRM::done(result);
    closeServers();
}

QString DLG_FIND::searchKey(const QString& kind, double amount)
{
    // An expense is stored with a minus, while the user types it without one. Kind "A" and 12.5
    // give "A", six blanks and "-12.50"; kind "E" gives "E", seven blanks and "12.50". The padding
    // must match the index key character for character.
    const double a = kind == QLatin1String("A") ? -amount : amount;
    return kind + rt::Str(a, 12, 2);
}

double DLG_FIND::amountOf(const QString& text)
{
    QString t = text.trimmed();
    // A comma decides how points are read. With one they separate thousands and are dropped, so
    // "1.234,50" becomes 1234.50; without one a point is the decimal point, so "1.234" stays
    // 1.234.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return rt::Val(t);
}

QString DLG_FIND::fieldKind() const
{
    return m_CB_BA->currentData().toString();
}

void DLG_FIND::seek(const QString& kind, double amount)
{
    if (!m_ea)
        return;
    m_ea->SEEK(searchKey(kind, amount), true);
}

void DLG_FIND::FINDERSTER(const QString& kind, double amount)
{
    seek(kind, amount);
}

void DLG_FIND::FINDLETZTER(const QString& kind, double amount)
{
    if (!m_ea)
        return;
    // Carries the same sign as the search key, since it is compared with the stored field: an
    // expense of 12.50 is looked for as -1250 cents.
    const qint64 wanted = cents(kind == QLatin1String("A") ? -amount : amount);
    // The walk moves the very table the grid shows, so the grid's updates are held back until the
    // final row is reached. Each way out of the loop has to pass RESTOREUPDATE.
    m_BB_EADB->SUSPENDUPDATE();
    seek(kind, amount);
    // Only the amount is compared on the walk, as the order runs by kind and amount.
    while (!m_ea->EoF() && cents(m_ea->FIELDGET(ea::Betrag).toDouble()) == wanted) {
        m_ea->SKIP(1);
        // Looks one record ahead and steps back when that one is past the end or has another
        // amount. With 12.50, 12.50 and 13.00 the walk goes from the first to the second, touches
        // 13.00 and returns to the second. If the seek did not land on the amount, the loop is not
        // entered and the position stays.
        if (m_ea->EoF() || cents(m_ea->FIELDGET(ea::Betrag).toDouble()) != wanted) {
            m_ea->SKIP(-1);
            break;
        }
    }
    m_BB_EADB->RESTOREUPDATE();
}

void DLG_FIND::PB_ERSTER()
{
    if (m_ea)
        FINDERSTER(fieldKind(), amountOf(m_SE_FIND->text()));
}

void DLG_FIND::PB_LETZTER()
{
    if (m_ea)
        FINDLETZTER(fieldKind(), amountOf(m_SE_FIND->text()));
}

void DLG_FIND::PB_AUSWAHL()
{
    // With no table or no current record there is nothing to hand over, so the dialog stays open.
    if (!m_ea || m_ea->EoF())
        return;
    // Read before the dialog ends, because the record number is gone once the tables are closed.
    gnFindRecNo = int(m_ea->RECNO());
    ENDDIALOG(1);
}

void DLG_FIND::PB_ABBRUCH()
{
    ENDDIALOG(0);
}

void DLG_FIND::CELLSELECT(BBROWSER* grid)
{
    if (grid != m_BB_EADB || !m_ea || m_ea->EoF())
        return;
    // A change-over booking ("W") has no entry in the list: the kind stays.
    if (const int i = m_CB_BA->findData(m_ea->FIELDGET(ea::BA).toString().trimmed()); i >= 0)
        m_CB_BA->setCurrentIndex(i);
    // Shown without its sign, as searchKey adds the minus for "A" again: a stored expense of
    // -12.50 appears as a positive amount and is sought as -12.50.
    m_SE_FIND->setText(rt::formatNumber(std::fabs(m_ea->FIELDGET(ea::Betrag).toDouble()), 2, false));
}
