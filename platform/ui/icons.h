#pragma once
// A program icon drawn from one letter on a rounded square: no image files
// to ship or lose.
#include <QChar>
#include <QColor>
#include <QIcon>

namespace ui {

QIcon letterIcon(QChar letter, const QColor& background);

} // namespace ui
