#pragma once
// Small helpers of the standard controls.
#include <QBrush>

class QKeyEvent;
class QWidget;

namespace ui {

// The background of an edit or combo box; an unset brush gives back the
// style's own background.
void setFieldBackground(QWidget* control, const QBrush& brush);
QBrush fieldBackground(const QWidget* control);

// The character code a key press sends to a Windows edit control
// (Ctrl+letter 1..26, Backspace 8, Tab 9, Enter 13, Esc 27, printable
// characters their code); -1 where the key sends no character.
int windowsCharCode(const QKeyEvent* e);

} // namespace ui
