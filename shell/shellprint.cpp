/*
 * Gives a shell window one printing device and the print commands that use it.
 * installShellPrinting puts the commands in the operation registry and hangs the device on the
 * window as a named child object, where PRINTER finds it again; without a device PRINTER returns
 * null and the commands print nothing. Arguments arrive as a variant list, and small helpers turn
 * the first one into a format or a window.
 */
#include "shell/shellprint.h"

#include "platform/ui/dialogs.h"
#include "shell/stdshellwindow.h"

#include <QObject>

// While this is empty, installShellPrinting builds a QtPrintingDevice. The shell's constructor
// makes that call, so a factory must be set before the shell is created.
std::function<std::unique_ptr<print::PRINTINGDEVICE>()> printingDeviceFactory;

namespace {

// Holds the printer object as a child of the shell, so it lives and dies with it.
class ShellPrinter : public QObject {
public:
    ShellPrinter(QObject* shell, std::unique_ptr<print::PRINTINGDEVICE> device)
        : QObject(shell), device(std::move(device))
    {
        setObjectName(QStringLiteral("SHELLPRINTER"));
    }
    std::unique_ptr<print::PRINTINGDEVICE> device;
};

// A format that is no number counts as 1.
std::optional<int> formatOf(const QVariantList& args)
{
    if (args.isEmpty())
        return std::nullopt;
    const QVariant& v = args.first();
    // Just the listed numeric types pass: an int 2 gives 2, while the string "2" gives nullopt,
    // which PRINTSETFORMAT reads as 1, portrait.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toInt();
    default:
        return std::nullopt;
    }
}

// A missing argument, or one that holds no widget, gives null; the print commands then take the
// shell itself.
QWidget* windowOf(const QVariantList& args)
{
    return args.isEmpty() ? nullptr : qobject_cast<QWidget*>(args.first().value<QObject*>());
}

void registerOperations()
{
    STDSHELLWINDOW::registerOperation(QStringLiteral("FILEPRINTERSETUP"),
                                      [](STDSHELLWINDOW& s, const QVariantList&) { FILEPRINTERSETUP(s); });
    STDSHELLWINDOW::registerOperation(QStringLiteral("PRINTSETFORMAT"),
                                      [](STDSHELLWINDOW& s, const QVariantList& a) { PRINTSETFORMAT(s, formatOf(a)); });
    STDSHELLWINDOW::registerOperation(QStringLiteral("PRINTSCREEN"),
                                      [](STDSHELLWINDOW& s, const QVariantList& a) { PRINTSCREEN(s, windowOf(a)); });
    STDSHELLWINDOW::registerOperation(QStringLiteral("PRINTWINDOW"),
                                      [](STDSHELLWINDOW& s, const QVariantList& a) { PRINTWINDOW(s, windowOf(a)); });
}

ShellPrinter* holderOf(const STDSHELLWINDOW& shell)
{
    // ShellPrinter has no Q_OBJECT macro, so the search goes by object name and dynamic_cast
    // confirms the type.
    return dynamic_cast<ShellPrinter*>(
        shell.findChild<QObject*>(QStringLiteral("SHELLPRINTER"), Qt::FindDirectChildrenOnly));
}

} // namespace

void installShellPrinting(STDSHELLWINDOW& shell)
{
    registerOperations();
    // A second call for the same shell keeps the device it already has; the commands are simply
    // registered again.
    if (holderOf(shell))
        return;
    auto device = printingDeviceFactory ? printingDeviceFactory() : std::make_unique<print::QtPrintingDevice>();
    new ShellPrinter(&shell, std::move(device));
}

print::PRINTINGDEVICE* PRINTER(const STDSHELLWINDOW& shell)
{
    ShellPrinter* holder = holderOf(shell);
    return holder ? holder->device.get() : nullptr;
}

void FILEPRINTERSETUP(STDSHELLWINDOW& shell)
{
    if (print::PRINTINGDEVICE* p = PRINTER(shell))
        p->SETUP(&shell);
}

bool PRINTSETFORMAT(STDSHELLWINDOW& shell, std::optional<int> format)
{
    const int f = format.value_or(1);
    print::PRINTINGDEVICE* p = PRINTER(shell);
    if (!p)
        return false;
    // The orientation is set before the validity check and sent with apply. An invalid printer
    // ends silently with false, a failed apply also tells the user.
    p->setOrientation(f);
    if (!p->ISVALID())
        return false;
    if (p->apply())
        return true;
    ui::Dialogs::instance().info(nullptr, QString(),
                                 f == 2 ? QStringLiteral("Drucker nicht im Querformat")
                                        : QStringLiteral("Drucker nicht im Hochformat"));
    return false;
}

bool JETZTDRUCKEN(const std::optional<QString>& caption, const std::optional<QString>& message,
                  std::optional<int> format)
{
    QString text = message.value_or(QStringLiteral("Drucken der Buchungsdaten"));
    if (format.value_or(1) == 2)
        text += QStringLiteral("\r\n\r\nWählen Sie bitte im folgendem Dialog\r\ndas Querformat aus!");
    text += QStringLiteral("\r\n\r\nMöchten Sie jetzt drucken?");
    return ui::Dialogs::instance().question(nullptr, text, caption.value_or(QStringLiteral("Drucken")));
}

void PRINTSCREEN(STDSHELLWINDOW& shell, QWidget* window)
{
    if (!PRINTSETFORMAT(shell, 2))
        return;
    if (!JETZTDRUCKEN(QStringLiteral("Fensterdruck"), QStringLiteral("Drucken des aktiven Fensters")))
        return;
    // PRINTSETFORMAT has returned true, so a device exists and PRINTER does not give null here.
    PRINTER(shell)->printWindow(window ? window : &shell);
}

void PRINTWINDOW(STDSHELLWINDOW& shell, QWidget* window)
{
    print::PRINTINGDEVICE* p = PRINTER(shell);
    if (!p || !p->ISVALID())
        return;
    p->printWindow(window ? window : &shell);
}
