#pragma once
// The shell's client area painted by the program: a vertical gradient from
// light cyan to black with the program name in large white italic letters
// and a black shadow in the middle, repainted whole on every resize.
#include <QString>
#include <optional>

class QMdiArea;
class QPainter;
class QRect;

// One band per row i = 1..H: red 0, green and blue 255 - max(i * 255 / H, 1).
void GRADIENTFILL(QPainter& painter, const QRect& client);
// The text in "Times New Roman" 40 pt bold italic: black 6 pixels right and
// down, then white, centred on one line. `dpiY` gives the 40 points in pixels.
void PEDRAWTEXT(QPainter& painter, const QRect& client, const QString& text, int dpiY);

// Installs the painting on the shell's client area; without a text the text
// is a single blank.
void SHELLWITHGRADIENT(QMdiArea* area, const std::optional<QString>& text = std::nullopt);
