#pragma once
// The text colour of a caption, as the page forms of the household book set it.
#include <QColor>
#include <QPalette>
#include <QWidget>

inline void setTextColour(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}
