#pragma once
// The date in the eight stored bytes "YYYYMMDD" of a date field, read as
// STOD reads their text but without building one: loops over many records
// read their dates this way.
#include "platform/rt/dates.h"

#include <QByteArrayView>

namespace rt {

inline QDate storedDate(QByteArrayView s)
{
    if (s.size() != 8)
        return STOD(QString::fromLatin1(s));
    int v[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return STOD(QString::fromLatin1(s));
        int& part = v[i < 4 ? 0 : i < 6 ? 1 : 2];
        part = part * 10 + (c - '0');
    }
    const QDate r(v[0], v[1], v[2]);
    return r.isValid() ? r : QDate();
}

} // namespace rt
