#pragma once
// Records the unknown field names reported while it lives, instead of
// failing the test: for a test that names a missing field on purpose.
#include "platform/table/fields.h"

#include <QStringList>

class UnknownFields {
public:
    UnknownFields()
    {
        s_seen.clear();
        m_previous = table::setUnknownFieldHandler(
            [](const QString& table, const QString& field) { s_seen << table + QLatin1Char('.') + field; });
    }
    ~UnknownFields() { table::setUnknownFieldHandler(m_previous); }
    UnknownFields(const UnknownFields&) = delete;
    UnknownFields& operator=(const UnknownFields&) = delete;

    QStringList seen() const { return s_seen; }

private:
    static inline QStringList s_seen;
    table::UnknownFieldHandler m_previous = nullptr;
};
