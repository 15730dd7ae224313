/*
 * Shows the program information window from two layers. The base constructor builds the controls
 * from a static form description and looks them up by name. The derived constructor then puts in
 * the version, binds the OK button, adds the web and mail lines and centres the window. The link
 * lines are not part of the form description, because addLinkLine() creates them as plain labels
 * measured from the lower edge. The shell reaches the window through the operation OPENABOUT,
 * which builds a new dialog for each call.
 */
#include "shell/aboutdialog.h"

#include "framework/globals.h"
#include "framework/icons.h"
#include "platform/os/desktop.h"
#include "shell/stdshellwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace ui;

// The description is a function-local static, built on the first call and shared by later ones.
// The names in it are the keys for control() and setMethod(), so renaming one here means changing
// the constructors too.
const FormSpec& ABOUTDIALOG_FRM::formSpec()
{
    static const FontSpec big{QStringLiteral("MS Sans Serif"), 14, true};
    static const FontSpec bold{QStringLiteral("MS Sans Serif"), 10, true};
    static const FormSpec spec{
        .name = QStringLiteral("ABOUTDIALOG_FRM"),
        .caption = QStringLiteral("Programminfo"),
        .place = QRect(33, 43, 249, 146),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("FT_Z1"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Velkaro"), .place = QRect(51, 8, 150, 12), .style = style::Center, .font = big},
            {.id = 104, .name = QStringLiteral("FT_Z2"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Das Haushaltsbuch für zu Hause"), .place = QRect(51, 24, 150, 12),
             .style = style::Center, .font = bold},
            {.id = 101, .name = QStringLiteral("FT_Z3"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Version"), .place = QRect(51, 37, 150, 10), .style = style::Center,
             .font = bold},
            {.id = 102, .name = QStringLiteral("FT_Z4"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Freie Software für private Haushalte"), .place = QRect(51, 51, 150, 9),
             .style = style::Center, .font = bold},
            {.id = 105, .name = QStringLiteral("PB_OK"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("O&K"), .place = QRect(88, 126, 67, 12), .style = style::Default | style::TabStop},
            {.id = 106, .name = QStringLiteral("FIXEDICON1"), .kind = ControlKind::Image,
             .place = QRect(18, 12, 21, 20), .make = makeControl<QLabel>},
        },
    };
    return spec;
}

// buildForm() has to run before the control() lookups, which find the widgets it created.
ABOUTDIALOG_FRM::ABOUTDIALOG_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    FT_Z1 = control<QLabel>(QStringLiteral("FT_Z1"));
    FT_Z2 = control<QLabel>(QStringLiteral("FT_Z2"));
    FT_Z3 = control<QLabel>(QStringLiteral("FT_Z3"));
    FT_Z4 = control<QLabel>(QStringLiteral("FT_Z4"));
    auto* icon = control<QLabel>(QStringLiteral("FIXEDICON1"));
    // The label's size comes from the form, so the icon is fetched after buildForm().
    // QIcon::pixmap() may return a smaller picture than asked for, but not a larger one.
    icon->setPixmap(ICONVELKARO::icon().pixmap(icon->size()));
    // Flag and modality are set before SHOW(): Qt hides a visible widget when its window flags
    // change, and a new modality takes effect only at the next show.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    POSTINIT(owner, extra);
}

QString ABOUTDIALOG::webAddress()
{
    return QStringLiteral("https://velkaro.example.org");
}

// The bare address is the visible text; the constructor puts "mailto:" in front for the link
// target only.
QString ABOUTDIALOG::mailAddress()
{
    return QStringLiteral("info@velkaro.example.org");
}

ABOUTDIALOG::ABOUTDIALOG(QWidget* owner) : ABOUTDIALOG_FRM(owner)
{
    setMethod(QStringLiteral("PB_OK"), [this] { ENDDIALOG(0); });
    // Replaces the placeholder caption "Version" from the form, so gcVersion must be filled before
    // the dialog is created.
    FT_Z3->setText(gcVersion);
    addLinkLine(QStringLiteral("WEB"), QStringLiteral("Internet:"), webAddress(), webAddress(), 105);
    addLinkLine(QStringLiteral("MAIL"), QStringLiteral("E-Mail:"), mailAddress(),
                QStringLiteral("mailto:") + mailAddress(), 85);
    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void ABOUTDIALOG::addLinkLine(const QString& name, const QString& label, const QString& text, const QString& target,
                              int y)
{
    const int top = height() - y - 20;
    auto* l = new QLabel(label, this);
    l->setObjectName(QStringLiteral("FT_") + name);
    l->setGeometry(80, top, 100, 20);
    l->show();

    QFont f = resourceFont({QStringLiteral("Microsoft Sans Serif"), 8});
    f.setUnderline(true);
    auto* link = new QLabel(text, this);
    link->setObjectName(QStringLiteral("HL_") + name);
    link->setFont(f);
    link->setGeometry(150, top, 150, 20);
    link->setCursor(Qt::PointingHandCursor);
    QPalette pal = link->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128)); // the GUI library's colour 1
    link->setPalette(pal);
    link->setTextFormat(Qt::RichText);
    // One arg() call fills both places in a single pass, so a percent sign inside an address is
    // not taken for a placeholder. Escaping keeps quotes and ampersands from breaking the markup.
    // The inline colour repeats the palette's 0, 0, 128 because rich text draws anchors in the
    // link colour, not in WindowText.
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color:#000080;\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
    // QLabel emits linkActivated only while it does not open links itself, so the handler below
    // depends on this setting.
    link->setOpenExternalLinks(false);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [](const QString& url) { os::Desktop::instance().openUrl(url); });
    link->show();
}

void registerAboutOperation()
{
    // The dialog lives on the stack of this handler, so it relies on SHOW() returning only after
    // the window has closed.
    STDSHELLWINDOW::registerOperation(QStringLiteral("OPENABOUT"), [](STDSHELLWINDOW& shell, const QVariantList&) {
        ABOUTDIALOG dialog(&shell);
        dialog.SHOW();
    });
}
