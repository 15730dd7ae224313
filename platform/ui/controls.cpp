/*
 * Stateless helpers that colour a field through its palette, read that colour back, and turn a Qt
 * key event into the code a Windows control would receive.
 */
#include "platform/ui/controls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

namespace ui {

void setFieldBackground(QWidget* control, const QBrush& brush)
{
    if (!control)
        return;
    QPalette pal = control->palette();
    const QPalette base = QApplication::palette(control);
    // NoBrush is the reset signal: the roles then come from the application's palette for this
    // widget class.
    const bool unset = brush.style() == Qt::NoBrush;
    pal.setBrush(QPalette::Base, unset ? base.brush(QPalette::Base) : brush);
    // Many styles draw a combo box without an edit line like a button, so Base alone would not
    // show.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && !combo->isEditable())
        pal.setBrush(QPalette::Button, unset ? base.brush(QPalette::Button) : brush);
    control->setPalette(pal);
}

QBrush fieldBackground(const QWidget* control)
{
    return control ? control->palette().brush(QPalette::Base) : QBrush();
}

int windowsCharCode(const QKeyEvent* e)
{
    const auto mods = e->modifiers();
    const int key = e->key();
    // AltGr arrives as Ctrl+Alt on Windows, so characters such as "@" must skip this branch and be
    // read from the text.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return key - Qt::Key_A + 1;
        if (key == Qt::Key_BracketLeft)
            return 27;
        if (key == Qt::Key_Backspace)
            return 127;
        return -1;
    }
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127)
        return -1;
    return t.at(0).unicode();
}

} // namespace ui
