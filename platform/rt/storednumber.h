#pragma once
// Val of a text field's stored Windows-1252 bytes, read without decoding
// them: no byte above 127 is part of a number, so the value is Val's of the
// decoded text. Loops over many records read quantities this way.
#include <QByteArrayView>

namespace rt {

double storedVal(QByteArrayView bytes);

} // namespace rt
