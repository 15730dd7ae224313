#include "framework/slestandard.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/vkeys.h"
#include "framework/globals.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Watches one edit: stops typed characters at the width and takes back a
// longer text that came in as a whole (paste, drop, middle click).
class FieldWidthGuard : public QObject {
public:
    FieldWidthGuard(QLineEdit* edit, int width, const QString& field)
        : QObject(edit), m_edit(edit), m_width(width), m_field(field)
    {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this] { takeBackTooLong(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_edit)
            return false;
        // A paste is weighed before the edit takes it: a picture's length
        // cap or its validator would otherwise cut or drop it without a word.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste))
            return !pasteFits(QClipboard::Clipboard);
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton
            && QGuiApplication::clipboard()->supportsSelection() && !m_edit->isReadOnly())
            return !pasteFits(QClipboard::Selection);
        if (e->type() == QEvent::ContextMenu)
            return showMenu(static_cast<QContextMenuEvent*>(e)->globalPos());
        QString typed;
        if (e->type() == QEvent::KeyPress)
            typed = static_cast<QKeyEvent*>(e)->text(); // a shortcut's is no printable text
        else if (e->type() == QEvent::InputMethod)
            typed = static_cast<QInputMethodEvent*>(e)->commitString();
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        const qsizetype after = m_edit->text().size() - m_edit->selectedText().size() + typed.size();
        return after > m_width; // the field is full: the key goes nowhere
    }

private:
    int limit() const { return std::min(m_width, m_edit->maxLength()); }

    // Whether the clipboard's text fits where it would go; if not it is
    // refused with the field named.
    bool pasteFits(QClipboard::Mode mode)
    {
        const QString clip = QGuiApplication::clipboard()->text(mode);
        const qsizetype after = m_edit->text().size() - m_edit->selectedText().size() + clip.size();
        if (after <= limit())
            return true;
        ui::Dialogs::instance().warning(m_edit->window(), tooLongText(m_field, limit(), int(after)),
                                        QStringLiteral("Achtung"));
        ui::refocusAfterError(m_edit);
        return false;
    }

    // The edit's own menu, its "paste" weighed first.
    bool showMenu(const QPoint& at)
    {
        QMenu* menu = m_edit->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu names its paste by the shortcut it shows.
        const QString shortcut = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* paste : menu->actions()) {
            if (!paste->text().endsWith(shortcut))
                continue;
            paste->disconnect();
            connect(paste, &QAction::triggered, this, [this] {
                if (pasteFits(QClipboard::Clipboard))
                    m_edit->paste();
            });
        }
        menu->popup(at);
        return true;
    }

    void takeBackTooLong()
    {
        const qsizetype length = m_edit->text().size();
        if (length <= m_width)
            return;
        m_edit->undo();
        ui::Dialogs::instance().warning(m_edit->window(), tooLongText(m_field, m_width, int(length)),
                                        QStringLiteral("Achtung"));
        ui::refocusAfterError(m_edit);
    }

    QLineEdit* m_edit;
    int m_width;
    QString m_field;
};

} // namespace

QString tooLongText(const QString& field, int width, int length)
{
    return QStringLiteral("Der Text ist für das Feld \"%1\" zu lang:\r\nes fasst höchstens %2 Zeichen, der Text hat %3.\r\n"
                          "Der Text wurde nicht übernommen.")
        .arg(field)
        .arg(width)
        .arg(length);
}

void limitToFieldWidth(QLineEdit* edit, int width, const QString& field)
{
    if (!edit || width <= 0)
        return;
    for (QObject* o : edit->children())
        if (auto* old = dynamic_cast<FieldWidthGuard*>(o))
            delete old;
    // A plain length cap would cut a pasted text before anyone could refuse
    // it; the guard takes its place.
    if (!edit->validator())
        edit->setMaxLength(32767);
    new FieldWidthGuard(edit, width, field);
}

SLESTANDARD::SLESTANDARD(QWidget* owner, int id, const QPoint& pos, const QSize& size, unsigned style)
    : QLineEdit(owner), m_target(owner)
{
    if (id)
        setProperty("controlId", id);
    if (!size.isEmpty())
        setGeometry(QRect(pos, size));
    if (style & ui::style::ReadOnly)
        setReadOnly(true);
    if (style & ui::style::Password)
        setEchoMode(QLineEdit::Password);
}

SLESTANDARD* SLESTANDARD::SETKEY(int virtualKey, CodeBlock block)
{
    m_keys.append({virtualKey, std::move(block)});
    return this;
}

void SLESTANDARD::SETRIGHTMOUSEKEY(CodeBlock block)
{
    m_rightMouse = std::move(block);
}

void SLESTANDARD::FIELDSPEC(std::shared_ptr<const ::FIELDSPEC> spec)
{
    ui::applyFieldSpec(this, std::move(spec));
}

const ::FIELDSPEC* SLESTANDARD::FIELDSPEC() const
{
    return ui::fieldSpecOf(this);
}

QWidget* SLESTANDARD::navigationTarget() const
{
    return m_target ? m_target.data() : window();
}

void SLESTANDARD::postFocusMove(bool previous)
{
    // Posted: the move happens after the current key has been handled.
    QPointer<SLESTANDARD> self(this);
    QTimer::singleShot(0, this, [self, previous] {
        if (!self)
            return;
        QWidget* target = self->navigationTarget();
        QWidget* from = QApplication::focusWidget();
        if (!from || !target->isAncestorOf(from))
            from = self;
        ui::nextDialogControl(target, from, previous);
    });
}

void SLESTANDARD::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        postFocusMove(e->key() == Qt::Key_Up);
        QLineEdit::keyPressEvent(e);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Still passed on, so the dialog's default button works.
        postFocusMove(false);
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Codes below 25 (backspace, tab, the clipboard keys) always pass; Esc
    // inserts nothing and stays the dialog's.
    const int code = ui::windowsCharCode(e);
    if (code >= 25 && code != 27 && !m_maske.isEmpty() && !m_maske.contains(QChar(code))) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void SLESTANDARD::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    if (e->isAutoRepeat())
        return;
    const int vk = ui::virtualKey(e->key());
    for (const auto& pair : m_keys) {
        if (pair.first == vk) {
            if (pair.second)
                pair.second(this);
            break;
        }
    }
}

void SLESTANDARD::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    if (e->button() == Qt::RightButton && m_rightMouse)
        m_rightMouse(this);
}

void SLESTANDARD::focusInEvent(QFocusEvent* e)
{
    if (m_when)
        m_when(this);
    QLineEdit::focusInEvent(e);
    if (!isReadOnly())
        ui::setFieldBackground(this, goBrushFokus);
    // Coming back from another window (an error box) keeps what is selected.
    const bool entering = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    const ::FIELDSPEC* spec = FIELDSPEC();
    if (entering && (!spec || spec->type() != QLatin1String("N"))) {
        deselect();
        setCursorPosition(0);
    }
}

void SLESTANDARD::focusOutEvent(QFocusEvent* e)
{
    // Switching to another window or a popup is no leaving of the field.
    const bool leaving = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    if (leaving && m_valid) {
        QWidget* owner = parentWidget();
        if (!m_valid(this)) {
            if (owner) {
                owner->setProperty("VALID", false);
                owner->setProperty("CURRENTCONTROL", objectName());
            }
            QPointer<SLESTANDARD> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->setFocus(Qt::OtherFocusReason);
            });
            return;
        }
        if (owner)
            owner->setProperty("VALID", true);
    }
    QLineEdit::focusOutEvent(e);
    if (!isReadOnly())
        ui::setFieldBackground(this, goBrushNormal);
}
