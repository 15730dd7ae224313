/*
 * Builds the program's tabbed window, its coin icon, the info page and the way to the manual. The
 * frame class lays out the form, fixes the size and centres the window; the derived class then
 * adds the four pages and the F1 shortcut, so the tab control exists before a page needs it. F1
 * goes through HELPREQUEST to OPENHANDBUCH, which opens the PDF beside the program or tells the
 * user why it could not.
 */
#include "calculator/tabdlg_talverona.h"

#include "calculator/seiten.h"
#include "platform/os/desktop.h"
#include "platform/os/paths.h"
#include "platform/ui/dialogs.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>

// ---- EURO_ICO ----

namespace {

QPixmap euroCoin()
{
    QPixmap pm(32, 32);
    // A new pixmap has undefined content; without this fill the corners around the coin could show
    // garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Yellow ring, silver-grey centre.
    p.setPen(QPen(QColor(128, 96, 0), 1));
    p.setBrush(QColor(255, 215, 0));
    // The half-pixel inset centres the one-pixel outline on whole pixels, so it stays sharp and
    // inside the 32 by 32 area.
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
    p.setBrush(QColor(192, 192, 192));
    p.drawEllipse(QRectF(5.5, 5.5, 21, 21));
    p.setPen(QColor(0, 0, 128));
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(15);
    big.setBold(true);
    p.setFont(big);
    // The figure and the word below it get separate boxes inside the grey centre, and pixel sizes
    // keep them independent of the screen's resolution.
    p.drawText(QRectF(6, 5, 20, 16), Qt::AlignCenter, QStringLiteral("1"));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(6);
    small.setBold(true);
    p.setFont(small);
    p.drawText(QRectF(6, 19, 20, 7), Qt::AlignCenter, QStringLiteral("EURO"));
    return pm;
}

} // namespace

EURO_ICO::EURO_ICO() : QIcon(euroCoin()) {}

void passEscapeToOwner(QWidget* page, QKeyEvent* e)
{
    Q_UNUSED(page);
    // The library's dialog would hide the page; the tab dialog decides.
    e->ignore();
}

// ---- TABDLG_TALVERONA_FRM ----

ui::FormSpec TABDLG_TALVERONA_FRM::formSpec()
{
    ui::FormSpec s;
    s.name = QStringLiteral("TABDLG_TALVERONA_FRM");
    s.caption = QStringLiteral("Talverona");
    s.place = QRect(0, 0, 429, 242);
    s.font = {QStringLiteral("MS Shell Dlg"), 8};
    s.controls = {
        {100, QStringLiteral("TABCONTROL"), ui::ControlKind::TabControl, {}, QRect(0, 0, 429, 241)},
    };
    return s;
}

TABDLG_TALVERONA_FRM::TABDLG_TALVERONA_FRM(QWidget* oOwner, const QVariant& uExtra) : DIALOGWINDOW(oOwner, true)
{
    PREINIT(oOwner, uExtra);
    const ui::FormSpec spec = formSpec();
    ui::buildForm(this, this, spec);
    // Caption bar, system menu and minimize box; no help button. The pages
    // are laid out for this size alone: the window keeps it, so no window
    // manager offers to maximize it.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // Comes after buildForm, because it freezes whatever size the window has at this point.
    setFixedSize(size());
    // The lookup by name finds the control only once buildForm has created it; the name must match
    // the one in formSpec.
    oDCTABCONTROL = control<QTabWidget>(QStringLiteral("TABCONTROL"));
    CAPTION(QStringLiteral("Talverona"));
    setWindowIcon(EURO_ICO());
    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres within the available area, which leaves out space reserved for task bars and
        // docks. Without a primary screen the position is left to the window system.
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // Runs while the tab control is still empty, since the pages are added by the derived
    // constructor afterwards.
    POSTINIT(oOwner, uExtra);
}

// ---- TABDLG_TALVERONA ----

TABDLG_TALVERONA::TABDLG_TALVERONA(QWidget* oOwner, const QVariant& uExtra) : TABDLG_TALVERONA_FRM(oOwner, uExtra)
{
    m_sparen = createPage<DLG_TABSPAREN>(this);
    // addTab makes the tab widget the page's parent, so the member pointers do not own the pages
    // and nothing deletes them by hand. The order of these calls is the order of the tabs.
    oDCTABCONTROL->addTab(m_sparen, QStringLiteral(" Sparen "));
    m_bankrente = createPage<DLG_TABBANKRENTE>(this);
    oDCTABCONTROL->addTab(m_bankrente, QStringLiteral(" Bankrente "));
    m_kredit = createPage<DLG_TABKREDIT>(this);
    oDCTABCONTROL->addTab(m_kredit, QStringLiteral(" Kredit "));
    m_info = new DLG_TABINFO(this, 0);
    oDCTABCONTROL->addTab(m_info, QStringLiteral(" Info "));
    oDCTABCONTROL->setCurrentWidget(m_sparen);
    // F1 anywhere in the dialog.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    // With `this` as context object, the connection ends together with the dialog and the lambda
    // cannot run on a destroyed one.
    connect(help, &QShortcut::activated, this, [this] { HELPREQUEST(); });
}

TABDLG_TALVERONA::~TABDLG_TALVERONA() = default;

void TABDLG_TALVERONA::FILECLOSE()
{
    ENDDIALOG(0);
}

void TABDLG_TALVERONA::HELPREQUEST()
{
    OPENHANDBUCH();
}

TABDLG_TALVERONA& TABDLG_TALVERONA::OPENHANDBUCH()
{
    // The file name is appended directly, so programFolder has to end with a separator.
    const QString path = os::programFolder() + QStringLiteral("Talverona.pdf");
    // A missing file and a missing viewer lead to different messages; the viewer is tried only
    // when the file exists.
    if (os::fileExists(path)) {
        // The desktop's viewer; nothing stays behind per request.
        if (!os::Desktop::instance().openDocument(os::resolve(path)))
            ui::Dialogs::instance().info(this, os::noViewerText(os::resolve(path)), QStringLiteral("Achtung"));
    } else {
        ui::Dialogs::instance().info(this,
                                     QStringLiteral("Das Dokument \r\n") + path + QStringLiteral("\r\n")
                                         + QStringLiteral("wurde nicht gefunden"),
                                     QStringLiteral("Achtung"));
    }
    return *this;
}

// ---- DLG_TABINFO_FRM ----

ui::FormSpec DLG_TABINFO_FRM::formSpec()
{
    ui::FormSpec s;
    s.name = QStringLiteral("DLG_TABINFO_FRM");
    s.place = QRect(0, 0, 389, 210);
    s.font = {QStringLiteral("MS Shell Dlg"), 8};
    s.controls = {
        {101, QStringLiteral("FT_Z1"), ui::ControlKind::FixedText, QStringLiteral("Talverona"), QRect(38, 42, 150, 12),
         ui::style::Center, {QStringLiteral("MS Sans Serif"), 14, true}},
        {102, QStringLiteral("FT_Z3"), ui::ControlKind::FixedText, QStringLiteral("Version 2.8-3.1"),
         QRect(38, 59, 150, 10), ui::style::Center, {QStringLiteral("MS Sans Serif"), 10, true}},
    };
    return s;
}

DLG_TABINFO_FRM::DLG_TABINFO_FRM(QWidget* oOwner, const QVariant& uExtra) : DIALOGWINDOW(oOwner, false)
{
    PREINIT(oOwner, uExtra);
    // The labels must exist before the loop below can find and stretch them.
    ui::buildForm(this, this, formSpec());
    // The labels are a little taller than their template box, so the bold
    // face is not cut.
    for (auto* l : findChildren<QLabel*>())
        l->resize(l->width(), qMax(l->height(), l->sizeHint().height()));
    CAPTION(QString());
    setObjectName(QStringLiteral("DLG_TABINFO_FRM"));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QColor(255, 215, 0));
    setPalette(pal);
    // A child widget does not paint its window colour by itself; without this the yellow palette
    // entry would stay invisible inside the tab.
    setAutoFillBackground(true);
    POSTINIT(oOwner, uExtra);
}

void DLG_TABINFO_FRM::keyPressEvent(QKeyEvent* e)
{
    // Esc is left unaccepted and returns early, so Qt offers it to the parent widgets; other keys
    // keep the library's handling.
    if (e->key() == Qt::Key_Escape) {
        passEscapeToOwner(this, e);
        return;
    }
    DIALOGWINDOW::keyPressEvent(e);
}
