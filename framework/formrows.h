/*
 * Small builders that each fill one ControlRow, so that a control table reads as one call per
 * control. Each sets the kind, and fields it does not name keep ControlRow's defaults. Edit and
 * combo rows also carry a factory, defined in formpage.cpp, that makes the program's own widget.
 * Labels and group boxes get no tab stop of their own accord; the other kinds do.
 */
#pragma once
// Rows of the pages' control tables, with the program's own edit, combo box
// and grid classes.
#include "platform/ui/forms.h"

namespace form {

using namespace ui;

QWidget* makeEdit(QWidget* parent);
QWidget* makeCombo(QWidget* parent);

inline const FontSpec kBold{QStringLiteral("Microsoft Sans Serif"), 8, true};
inline const FontSpec kCourier{QStringLiteral("Courier New"), 10};

// Decodes UTF-8, so captions may hold characters beyond ASCII; the builders read `name` as
// Latin-1.
inline QString u(const char* s) { return QString::fromUtf8(s); }

inline ControlRow label(int id, const char* name, const QString& caption, QRect place, unsigned st = 0)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::FixedText, .caption = caption,
            .place = place, .style = st};
}
inline ControlRow button(int id, const char* name, const QString& caption, QRect place, unsigned st = 0)
{
    // `st` is added to TabStop, so a caller can add bits but not take the tab stop away.
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::PushButton, .caption = caption,
            .place = place, .style = style::TabStop | st};
}
inline ControlRow group(int id, const char* name, const QString& caption, QRect place, FontSpec font = kBold)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::GroupBox, .caption = caption,
            .place = place, .font = font};
}
inline ControlRow grid(int id, const char* name, QRect place)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::Grid, .place = place,
            .style = style::TabStop};
}
inline ControlRow edit(int id, const char* name, QRect place, const QString& picture = {}, FontSpec font = {},
                       unsigned st = 0)
{
    // Designated initialisers must stand in the order in which ControlRow declares its members.
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::Edit, .place = place,
            .style = style::TabStop | st, .font = font, .picture = picture, .make = makeEdit};
}
// DropDownList is only the default of `st`: a caller that passes other bits replaces it and must
// name it again to keep it.
inline ControlRow combo(int id, const char* name, QRect place, unsigned st = style::DropDownList)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::Combo, .place = place,
            .style = style::TabStop | st, .make = makeCombo};
}
inline ControlRow picker(int id, const char* name, QRect place, unsigned st = 0)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::DatePicker, .place = place,
            .style = style::TabStop | st};
}
inline ControlRow check(int id, const char* name, const QString& caption, QRect place, unsigned st = 0)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::CheckBox, .caption = caption,
            .place = place, .style = style::TabStop | st};
}
inline ControlRow radio(int id, const char* name, const QString& caption, QRect place, unsigned st = 0)
{
    return {.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::RadioButton, .caption = caption,
            .place = place, .style = style::TabStop | st};
}

} // namespace form
