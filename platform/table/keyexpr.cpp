/*
 * Turns an index expression such as DTOS(day)+STR(num,5) into key bytes that can be ordered with
 * memcmp. A recursive-descent parser checks the text against the field list and builds a tree of
 * nodes, each knowing beforehand how many bytes it yields. compile() turns that tree into a
 * KeyExpression, along with the key length and the record ranges it reads. Evaluation then walks
 * the tree over a raw record and fills a fixed-width buffer. A bare numeric field bypasses the
 * tree's writing and becomes an eight-byte binary key instead.
 */
#include "platform/table/keyexpr.h"

#include "platform/rt/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace table {

// Maps a double to eight bytes whose unsigned byte order is the numeric order. 1.0 (3FF0 0000 ...)
// becomes BFF0 0000 ..., and -1.0 (BFF0 0000 ...) becomes 400F FFFF ..., so -1.0 sorts first.
QByteArray encodeNumericKey(double value)
{
    // The comparison holds for both zeros, so both leave with the same bits. Otherwise -0.0 would
    // encode as 7FFF ... and 0.0 as 8000 ..., giving two different keys for equal values.
    if (value == 0.0)
        value = 0.0; // -0.0 sorts as 0.0
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Negative numbers have every bit flipped, since a larger magnitude must sort lower. The
    // others only get the top bit set, which puts them above all negatives.
    if (bits & (quint64(1) << 63))
        bits = ~bits;
    else
        bits |= quint64(1) << 63;
    QByteArray out(NumericKeyLength, Qt::Uninitialized);
    // Most significant byte first, whatever the machine's byte order, because memcmp decides at
    // the first differing byte.
    for (int i = 0; i < 8; ++i)
        out[i] = char((bits >> (56 - 8 * i)) & 0xFF);
    return out;
}

// Inverse of encodeNumericKey(). A key of any other length yields 0.0, which can't be told apart
// from a real zero.
double decodeNumericKey(const QByteArray& key)
{
    if (key.size() != NumericKeyLength)
        return 0.0;
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | quint8(key[i]);
    // A set top bit marks a number that was not negative when encoded, so only that bit is
    // cleared; otherwise all bits are flipped back.
    if (bits & (quint64(1) << 63))
        bits &= ~(quint64(1) << 63);
    else
        bits = ~bits;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Bytes compare as unsigned values. When one key is a prefix of the other, the shorter sorts
// first: "AB" comes before "AB " because no blank padding is assumed.
int compareKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {

// Decides what may be combined: only Character values can be joined or cut by LEFT. Numeric and
// Date fields serve as arguments of STR and DTOS, and a Numeric field may also be the whole key.
enum class ValueType { Character, Numeric, Date, Logical };

// Value of a numeric field as stored: ASCII, blanks around, "." as point.
double parseNumber(const char* p, int width)
{
    // NUL bytes are trimmed like blanks, so a field holding nothing else leaves an empty range and
    // counts as 0.
    int b = 0, e = width;
    while (b < e && (p[b] == ' ' || p[b] == '\0'))
        ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0'))
        --e;
    // std::from_chars accepts a minus sign but no plus, so "+5" would fail without this step.
    if (b < e && p[b] == '+')
        ++b;
    double v = 0.0;
    if (b < e) {
        // Independent of the locale. Parsing stops at the first character that doesn't fit, so
        // "12x" gives 12; text without a leading number, or out of range, gives 0.
        auto r = std::from_chars(p + b, p + e, v);
        if (r.ec != std::errc())
            v = 0.0;
    }
    return v;
}

} // namespace

// One step of a compiled expression. `length` is settled while parsing, so a parent can place its
// children's output without measuring it. Nodes are held as shared pointers to const and hold no
// record data, so one tree serves any number of records.
struct KeyExpression::Node {
    enum Kind { Field, Dtos, Str, Left, Concat } kind = Field;
    ValueType type = ValueType::Character;
    int offset = 0;   // Field
    int width = 0;    // Field: field width; Str: text width; Left: count
    int decimals = 0; // Str
    int length = 0;   // bytes this node produces (character and date values)
    std::vector<std::shared_ptr<const Node>> children;

    // Writes exactly `length` bytes (a numeric field alone is handled by the
    // caller).
    void write(const char* record, char* out) const
    {
        switch (kind) {
        case Field:
            std::memcpy(out, record + offset, size_t(width));
            break;
        case Dtos:
            // Reads the child's offset directly instead of calling its write(), which relies on
            // the parser accepting nothing but a plain date field here. The stored bytes are
            // copied as they stand.
            std::memcpy(out, record + children[0]->offset, size_t(length));
            break;
        case Str:
            writeStr(record, out);
            break;
        case Left:
            // A child always writes its full length, so it may write straight to `out` only when
            // nothing is cut off. Otherwise it would run past the room reserved for this node.
            if (children[0]->length == length) {
                children[0]->write(record, out);
            } else if (children[0]->length <= MaxNodeLength) {
                char whole[MaxNodeLength];
                children[0]->write(record, whole);
                std::memcpy(out, whole, size_t(length));
            } else {
                std::vector<char> whole(size_t(children[0]->length));
                children[0]->write(record, whole.data());
                std::memcpy(out, whole.data(), size_t(length));
            }
            break;
        case Concat:
            for (const auto& c : children) {
                c->write(record, out);
                out += c->length;
            }
            break;
        }
    }

    // Produces the STR text, right-aligned when the stored digits can be reused. "  12.50" with
    // two decimals and width 8 is trimmed to five characters and written behind three blanks,
    // without going through a double.
    void writeStr(const char* record, char* out) const
    {
        const Node& f = *children[0];
        const char* p = record + f.offset;
        int b = 0, e = f.width;
        while (b < e && p[b] == ' ')
            ++b;
        while (e > b && p[e - 1] == ' ')
            --e;
        if (decimals == f.decimals && plainNumber(p + b, e - b, decimals)) {
            // The stored text is already what STR makes of it.
            const int n = e - b;
            // A number too wide for the requested width becomes all asterisks; its digits are
            // never cut.
            if (n > width) {
                std::memset(out, '*', size_t(width));
            } else {
                std::memset(out, ' ', size_t(width - n));
                std::memcpy(out + width - n, p + b, size_t(n));
            }
            return;
        }
        // The untrimmed field is passed because parseNumber() does its own trimming, NULs
        // included.
        const QByteArray text = rt::Str(parseNumber(p, f.width), width, decimals).toLatin1();
        // Cut or padded with blanks on the right, so exactly `width` bytes are written whatever
        // length the text has.
        const int n = std::min(int(text.size()), width);
        std::memcpy(out, text.constData(), size_t(n));
        std::memset(out + n, ' ', size_t(width - n));
    }

    // "-"? digits without a leading zero, then "." and exactly `decimals`
    // digits; not a negative zero, and few enough digits that a double holds
    // them exactly.
    static bool plainNumber(const char* p, int n, int decimals)
    {
        int i = 0;
        const bool negative = n > 0 && p[0] == '-';
        if (negative)
            ++i;
        const int intStart = i;
        while (i < n && p[i] >= '0' && p[i] <= '9')
            ++i;
        const int intDigits = i - intStart;
        // ".50" and "007" are turned down here, while "0.50" passes because a single zero is
        // allowed.
        if (intDigits == 0 || (intDigits > 1 && p[intStart] == '0'))
            return false;
        if (decimals > 0) {
            if (i >= n || p[i] != '.')
                return false;
            ++i;
            const int fracStart = i;
            while (i < n && p[i] >= '0' && p[i] <= '9')
                ++i;
            if (i - fracStart != decimals)
                return false;
        }
        // Leftover characters also disqualify the text: "12." with no decimals stops at the point
        // and so takes the slow way.
        if (i != n || intDigits + decimals > 15)
            return false;
        // "-0.00" is refused, since its sign must not be copied into the key as it stands.
        if (negative) {
            bool zero = true;
            for (int k = intStart; k < n; ++k)
                zero = zero && (p[k] == '0' || p[k] == '.');
            if (zero)
                return false;
        }
        return true;
    }

    // Limits only the stack buffer, not the expression: the key length is checked at the root
    // alone, so LEFT(a+b,10) over two 200-byte fields is valid and uses the heap buffer.
    static constexpr int MaxNodeLength = 256;
};

namespace {

using NodePtr = std::shared_ptr<const KeyExpression::Node>;
using Node = KeyExpression::Node;

constexpr int MaxKeyLength = 240; // what a compound index page can carry

// Recursive descent: parseSum() reads terms joined by "+", parseTerm() a field or a call, and
// parseCall() goes back to parseSum() for its argument. A null result means failure and is passed
// straight up. Text and fields are held by reference and must outlive the parser.
class Parser {
public:
    Parser(const QString& text, const QList<FieldDef>& fields) : s(text), fields(fields) {}

    NodePtr parseAll()
    {
        NodePtr n = parseSum();
        if (!n)
            return nullptr;
        // Whatever remains after a complete sum is an error, so "a b" is refused and not read as
        // "a". Positions in messages count from 1.
        skipBlanks();
        if (pos < s.size())
            return fail(QStringLiteral("unerwartetes Zeichen \"%1\" an Stelle %2").arg(s[pos]).arg(pos + 1));
        return n;
    }

    QString error;

private:
    const QString& s;
    const QList<FieldDef>& fields;
    int pos = 0;

    // Keeps the first message only, and returns null so that callers can fail in a single
    // statement.
    NodePtr fail(const QString& msg)
    {
        if (error.isEmpty())
            error = msg;
        return nullptr;
    }

    void skipBlanks()
    {
        while (pos < s.size() && (s[pos] == QLatin1Char(' ') || s[pos] == QLatin1Char('\t')))
            ++pos;
    }

    // Skips blanks even when the character isn't there; that does no harm, as every token may be
    // preceded by blanks.
    bool take(QChar c)
    {
        skipBlanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    static bool isIdentChar(QChar c, bool first)
    {
        if (c.unicode() >= 128)
            return false;
        return c.isLetter() || c == QLatin1Char('_') || (!first && c.isDigit());
    }

    QString identifier()
    {
        skipBlanks();
        int b = pos;
        while (pos < s.size() && isIdentChar(s[pos], pos == b))
            ++pos;
        return s.mid(b, pos - b);
    }

    // At most three digits and no sign, so the conversion can't overflow; each caller checks its
    // own range.
    std::optional<int> integer()
    {
        skipBlanks();
        int b = pos;
        while (pos < s.size() && s[pos].unicode() < 128 && s[pos].isDigit())
            ++pos;
        if (b == pos || pos - b > 3)
            return std::nullopt;
        return s.mid(b, pos - b).toInt();
    }

    NodePtr parseSum()
    {
        std::vector<NodePtr> parts;
        do {
            NodePtr t = parseTerm();
            if (!t)
                return nullptr;
            parts.push_back(std::move(t));
        } while (take(QLatin1Char('+')));
        // A lone term is returned unwrapped with its own type. DTOS and STR depend on this to
        // recognise a plain field, as does a numeric field used as the whole key.
        if (parts.size() == 1)
            return parts.front();
        auto n = std::make_shared<Node>();
        n->kind = Node::Concat;
        for (const auto& p : parts) {
            if (p->type != ValueType::Character)
                return fail(QStringLiteral("\"+\" verbindet nur Zeichenwerte; Felder vom Typ Datum brauchen DTOS(), "
                                           "Zahlen STR()"));
            n->length += p->length;
        }
        n->children = std::move(parts);
        return n;
    }

    NodePtr parseTerm()
    {
        skipBlanks();
        if (pos >= s.size())
            return fail(QStringLiteral("Ausdruck endet unerwartet"));
        QString name = identifier();
        // Indexing s[pos] is valid here: blanks were already skipped, the end was ruled out, and
        // an empty identifier consumes nothing.
        if (name.isEmpty())
            return fail(QStringLiteral("unerwartetes Zeichen \"%1\" an Stelle %2").arg(s[pos]).arg(pos + 1));
        if (take(QLatin1Char('(')))
            return parseCall(name);
        int i = findField(fields, name);
        if (i < 0)
            return fail(QStringLiteral("unbekanntes Feld \"%1\"").arg(name));
        const FieldDef& f = fields[i];
        auto n = std::make_shared<Node>();
        n->kind = Node::Field;
        n->offset = f.offset;
        n->width = f.width;
        n->length = f.width;
        n->decimals = f.decimals;
        switch (f.type) {
        case FieldType::Character: n->type = ValueType::Character; break;
        case FieldType::Numeric: n->type = ValueType::Numeric; break;
        case FieldType::Date: n->type = ValueType::Date; break;
        case FieldType::Logical: n->type = ValueType::Logical; break;
        }
        return n;
    }

    NodePtr parseCall(const QString& name)
    {
        const QString fn = name.toUpper();
        if (fn == QLatin1String("DTOS")) {
            NodePtr arg = parseSum();
            if (!arg)
                return nullptr;
            // Must be the field itself, because Dtos reads the record at the child's offset. The
            // Str branch makes the same demand for the same reason.
            if (arg->kind != Node::Field || arg->type != ValueType::Date)
                return fail(QStringLiteral("DTOS() erwartet ein Datumsfeld"));
            if (!take(QLatin1Char(')')))
                return fail(QStringLiteral("\")\" fehlt nach DTOS("));
            auto n = std::make_shared<Node>();
            n->kind = Node::Dtos;
            n->length = 8;
            n->children = {arg};
            return n;
        }
        if (fn == QLatin1String("STR")) {
            NodePtr arg = parseSum();
            if (!arg)
                return nullptr;
            if (arg->kind != Node::Field || arg->type != ValueType::Numeric)
                return fail(QStringLiteral("STR() erwartet ein numerisches Feld"));
            // STR(x) alone means width 10 without decimals. Decimals must stay below the width, so
            // STR(x,5,5) is rejected.
            int width = 10, decimals = 0;
            if (take(QLatin1Char(','))) {
                auto w = integer();
                if (!w || *w < 1 || *w > MaxKeyLength)
                    return fail(QStringLiteral("STR(): ungültige Breite"));
                width = *w;
                if (take(QLatin1Char(','))) {
                    auto d = integer();
                    if (!d || *d > 15 || *d >= width)
                        return fail(QStringLiteral("STR(): ungültige Zahl der Nachkommastellen"));
                    decimals = *d;
                }
            }
            if (!take(QLatin1Char(')')))
                return fail(QStringLiteral("\")\" fehlt nach STR("));
            auto n = std::make_shared<Node>();
            n->kind = Node::Str;
            n->width = width;
            n->decimals = decimals;
            n->length = width;
            n->children = {arg};
            return n;
        }
        if (fn == QLatin1String("LEFT")) {
            NodePtr arg = parseSum();
            if (!arg)
                return nullptr;
            if (arg->type != ValueType::Character)
                return fail(QStringLiteral("LEFT() erwartet einen Zeichenwert"));
            if (!take(QLatin1Char(',')))
                return fail(QStringLiteral("LEFT() erwartet eine Anzahl"));
            auto count = integer();
            if (!count)
                return fail(QStringLiteral("LEFT(): ungültige Anzahl"));
            if (!take(QLatin1Char(')')))
                return fail(QStringLiteral("\")\" fehlt nach LEFT("));
            auto n = std::make_shared<Node>();
            n->kind = Node::Left;
            // A count beyond the argument's length is clamped, so LEFT(name,50) on a 20-byte field
            // yields 20 bytes. A count of 0 is accepted here, and compile() refuses it if the
            // whole key ends up empty.
            n->length = std::min(*count, arg->length);
            n->width = *count;
            n->children = {arg};
            return n;
        }
        return fail(QStringLiteral("unbekannte Funktion \"%1\"").arg(name));
    }
};

} // namespace

// Returns nothing for an expression that can't be parsed or can't serve as a key, and then fills
// `error` if the caller passed one.
std::optional<KeyExpression> KeyExpression::compile(const QString& text, const QList<FieldDef>& fields,
                                                    QString* error)
{
    Parser p(text, fields);
    NodePtr root = p.parseAll();
    QString why = p.error;
    KeyExpression k;
    if (root) {
        switch (root->type) {
        // Only a bare field can be Numeric at the root, since every other kind of node yields
        // characters. evaluateInto() relies on this when it reads the root's offset and width.
        case ValueType::Numeric:
            k.m_numeric = true;
            k.m_length = NumericKeyLength;
            break;
        case ValueType::Character:
            k.m_length = root->length;
            if (k.m_length <= 0)
                why = QStringLiteral("leerer Schlüssel");
            else if (k.m_length > MaxKeyLength)
                why = QStringLiteral("Schlüssel länger als %1 Zeichen").arg(MaxKeyLength);
            break;
        case ValueType::Date:
            why = QStringLiteral("ein Datumsfeld als Schlüssel braucht DTOS()");
            break;
        case ValueType::Logical:
            why = QStringLiteral("ein logisches Feld ist kein Schlüssel");
            break;
        }
    }
    if (!root || !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("Ungültiger Indexausdruck \"%1\": %2").arg(text, why);
        return std::nullopt;
    }
    k.m_text = text;
    k.m_root = std::move(root);
    // Walks the tree with an explicit stack and collects the record range of each field used. A
    // field named twice is listed twice, which only repeats a comparison.
    std::vector<const Node*> todo{k.m_root.get()};
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        if (n->kind == Node::Field)
            k.m_ranges.emplace_back(n->offset, n->width);
        for (const auto& c : n->children)
            todo.push_back(c.get());
    }
    return k;
}

// Compares the raw bytes of the fields used, without building keys. False doesn't prove that the
// keys differ: with LEFT(name,3) a change in the tenth character still counts, because the whole
// field is compared.
bool KeyExpression::sameFields(const char* a, const char* b) const
{
    for (const auto& [offset, width] : m_ranges)
        if (std::memcmp(a + offset, b + offset, size_t(width)) != 0)
            return false;
    return true;
}

QByteArray KeyExpression::evaluate(const char* record) const
{
    // Left uninitialized because evaluateInto() fills all m_length bytes.
    QByteArray out(m_length, Qt::Uninitialized);
    evaluateInto(record, out.data());
    return out;
}

// `out` needs room for m_length bytes and gets no terminator. `record` must reach to the end of
// the last field used, as no bounds are checked here.
void KeyExpression::evaluateInto(const char* record, char* out) const
{
    if (m_numeric) {
        const QByteArray key = encodeNumericKey(parseNumber(record + m_root->offset, m_root->width));
        std::memcpy(out, key.constData(), NumericKeyLength);
        return;
    }
    m_root->write(record, out);
}

} // namespace table
