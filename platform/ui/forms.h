#pragma once
// Form building: a generated form class describes its dialog resource as a
// table of controls; buildForm() creates them (objectName = control name),
// places them in dialog units of the dialog font and wires every push button
// to the window's method of the button's name.
//
// A constructor never calls a virtual method. A generated form's constructor
// runs, in this order: PREINIT(owner, extra), buildForm(spec),
// POSTINIT(owner, extra). The hooks are resolved statically: a form class
// that has hooks of its own declares them, and its constructor calls them;
// the hand-written subclass then does its set-up in its own constructor.
#include "platform/ui/fieldspec.h"

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

namespace ui {

enum class ControlKind {
    FixedText,     // static text (labels, value displays)
    Edit,          // single-line edit
    MultiLineEdit,
    Combo,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ListView,      // LISTVIEW unless the row brings its own maker
    Grid,          // the default grid class (see setDefaultGridMaker) unless the row or form names one
    DatePicker,
    ProgressBar,
    Image,
    TabControl,
};

// Style flags of a control row.
namespace style {
enum : unsigned {
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    ReadOnly = 1u << 2,
    Default = 1u << 3,      // default push button
    TabStop = 1u << 4,
    Border = 1u << 5,
    Right = 1u << 6,        // text right-aligned
    Center = 1u << 7,       // text centred
    Sorted = 1u << 8,
    DropDownList = 1u << 9, // combo box without edit part
    Password = 1u << 10,
    UpperCase = 1u << 11,
    AutoHScroll = 1u << 12,
    WordWrap = 1u << 13,
    Group = 1u << 14,       // starts a new group of radio buttons
};
}

struct FontSpec {
    QString family{};    // the resource's (Windows) font name
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool isNull() const { return family.isEmpty(); }
};

// The font of a resource. It keeps the Windows name (fonts.h maps it onto
// the fonts of this system), so family() reads as the resource wrote it.
QFont resourceFont(const FontSpec& spec);

// Dialog units of a dialog font: x * average character width / 4 and
// y * character height / 8, as the Windows dialog manager computes them.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int avgCharWidth, int charHeight) : m_cx(avgCharWidth), m_cy(charHeight) {}
    int x(int du) const;
    int y(int du) const;
    QRect toPixels(const QRect& du) const;
    QSize toPixels(const QSize& du) const;
    int avgCharWidth() const { return m_cx; }
    int charHeight() const { return m_cy; }

private:
    int m_cx;
    int m_cy;
};

using ControlMaker = QWidget* (*)(QWidget* parent);
using FieldSpecMaker = std::shared_ptr<const FIELDSPEC> (*)();

template <class T>
QWidget* makeControl(QWidget* parent)
{
    return new T(parent);
}

// One control of a dialog resource.
struct ControlRow {
    int id = 0;
    QString name{};
    ControlKind kind = ControlKind::FixedText;
    QString caption{};
    QRect place{};          // x, y, width, height in dialog units
    unsigned style = 0;
    FontSpec font{};        // empty: the dialog font
    QString toolTip{};
    QString description{};  // shown as tooltip once the window switches tooltips on
    QString picture{};
    FieldSpecMaker fieldSpec = nullptr;
    ControlMaker make = nullptr; // own control class (else the form's or the library's)
};

// A dialog resource.
struct FormSpec {
    QString name{};
    QString caption{};
    QRect place{};          // dialog units; position relative to the owner
    FontSpec font{};
    QList<ControlRow> controls{}; // in id order, which is the tab order
    ControlMaker editMaker = nullptr;  // class of the form's edits
    ControlMaker comboMaker = nullptr; // class of the form's combo boxes
    ControlMaker gridMaker = nullptr;  // class of the form's grids (else the default grid class)
};

// The class a grid row creates when neither the row nor the form names one:
// the grid pack's BBROWSER until the program installs its own subclass.
void setDefaultGridMaker(ControlMaker maker);
ControlMaker defaultGridMaker();

// The window's methods by name (late binding of push buttons and page operations).
class FormHost {
public:
    virtual ~FormHost() = default;
    void setMethod(const QString& name, std::function<void()> method);
    bool hasMethod(const QString& name) const;
    // Runs the method; false when the window has none of that name. A
    // button's method that acts on the form's values runs only once every
    // date typed into the form is a date (DateField::commitAll).
    bool callMethod(const QString& name);
    // The form whose date fields are taken before a method runs.
    void setDateForm(QWidget* form) { m_dateForm = form; }

private:
    QHash<QString, std::function<void()>> m_methods;
    QPointer<QWidget> m_dateForm;
};

// Creates the controls of spec on form (sized and fonted from the spec) and
// wires push buttons to host. Answers the controls in table order.
QList<QWidget*> buildForm(QWidget* form, FormHost* host, const FormSpec& spec);

// The dialog-unit converter of a built form (its dialog font).
DialogUnits formUnits(const QWidget* form);

// Descriptions of the controls become their tooltips.
void showDescriptionsAsToolTips(QWidget* form);

// Shows a top-level window and paints it before answering: a window system
// maps and exposes windows asynchronously, and a painting before that is
// lost, leaving an empty frame while the caller works on. Waits at most
// `timeoutMs` of real time for the exposure; input stays queued.
void showPainted(QWidget* window, int timeoutMs = 1000);

// Moves the focus to the next (or previous) control of target that takes
// the focus, starting from `from`, wrapping around (the dialog's "next control").
void nextDialogControl(QWidget* target, QWidget* from, bool previous);

// What the library's dialog and data windows share: the form's methods by
// name, its controls by name and the empty hooks (a form with hooks of its
// own hides them).
template <class Window>
class FormWindow : public Window, public FormHost {
public:
    using Window::Window;

    void PREINIT(QWidget*, const QVariant&) {}
    void POSTINIT(QWidget*, const QVariant&) {}

    template <class T = QWidget>
    T* control(const QString& name) const
    {
        return this->template findChild<T*>(name);
    }
};

} // namespace ui

// The class library's dialog window: modal or modeless; a modal one answers
// a whole number through ENDDIALOG, read as RESULT (0 = cancelled).
class DIALOGWINDOW : public ui::FormWindow<QDialog> {
    Q_OBJECT
public:
    explicit DIALOGWINDOW(QWidget* owner = nullptr, bool modal = true);

    // Modal: runs the dialog (through the dialog seam) and answers RESULT.
    // Modeless: shows it and answers at once.
    int SHOW();
    void ENDDIALOG(int result = 0);
    int RESULT() const { return m_result; }
    void CAPTION(const QString& caption) { setWindowTitle(caption); }
    QString CAPTION() const { return windowTitle(); }
    bool isModalForm() const { return m_modalForm; }

protected:
    // Builds the resource's controls, caption, size and position.
    void buildForm(const ui::FormSpec& spec);

    int m_result = 0;
    bool m_ended = false;

private:
    bool m_modalForm;
};

// The class library's data window: a page surface holding controls.
class DATAWINDOW : public ui::FormWindow<QWidget> {
    Q_OBJECT
public:
    explicit DATAWINDOW(QWidget* owner = nullptr);

protected:
    void buildForm(const ui::FormSpec& spec);
};
