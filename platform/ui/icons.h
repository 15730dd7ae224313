#pragma once
// A program icon drawn from one letter on a rounded square: no image files
// to ship or lose.
#include <QChar>
#include <QColor>
#include <QIcon>

namespace ui {

QIcon letterIcon(QChar letter, const QColor& background);

// Puts a proxy over the application's style that keeps its title-bar icons
// once made: every MDI frame asks for them on creation, and the style reads
// them from image files each time. Draws the same; a second call does nothing.
void shareTitleBarIcons();

} // namespace ui
