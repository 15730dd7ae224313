#pragma once
// Whether a value holds a number as tables and lists hand them out: a double
// or float, or a whole number of 32 or 64 bits.
#include <QVariant>

namespace rt {

inline bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace rt
