#pragma once
// Index key expressions: "BA+HG+UG+DTOS(Datum)", "BA + STR(Betrag,12,2)",
// "Left(KTO,1)+DTOS(Datum)", "Betrag". Compiled once against a table's
// fields, then evaluated over raw DBF records into the key bytes the index
// stores (Windows-1252 for character keys, an order-preserving double for a
// lone numeric field).
#include "platform/table/fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace table {

// Length of a numeric key: one double.
constexpr int NumericKeyLength = 8;

// The 8 bytes of a numeric key: big-endian IEEE double, sign bit flipped for
// values >= 0 and every bit inverted for negative ones, so that the bytes
// compare like the numbers. -0.0 is stored as 0.0.
QByteArray encodeNumericKey(double value);
// Inverse of encodeNumericKey; 0 when the bytes are not 8 long.
double decodeNumericKey(const QByteArray& key);

// Index order of two keys: byte by byte (unsigned), a shorter key that is a
// prefix of the other sorts first. Answers <0, 0 or >0.
int compareKeys(const QByteArray& a, const QByteArray& b);

class KeyExpression {
public:
    // Empty (with a message in *error) when the text is not a key expression
    // this layer understands or names a field that the table lacks.
    static std::optional<KeyExpression> compile(const QString& text, const QList<FieldDef>& fields,
                                                QString* error = nullptr);

    // Key of one record (`record` is the whole record, deletion flag first);
    // always keyLength() bytes.
    QByteArray evaluate(const char* record) const;
    // The same into `out`, which has room for keyLength() bytes.
    void evaluateInto(const char* record, char* out) const;

    // True when the two records agree in every field the expression reads,
    // so their keys are equal without evaluating them.
    bool sameFields(const char* a, const char* b) const;
    // Offset and width of every field the expression reads.
    const std::vector<std::pair<int, int>>& fieldRanges() const { return m_ranges; }

    int keyLength() const { return m_length; }
    bool isNumeric() const { return m_numeric; }
    const QString& text() const { return m_text; }

    struct Node; // parse tree, defined in keyexpr.cpp

private:
    QString m_text;
    std::shared_ptr<const Node> m_root; // immutable once compiled
    std::vector<std::pair<int, int>> m_ranges; // offset and width of the fields read
    int m_length = 0;
    bool m_numeric = false;
};

} // namespace table
