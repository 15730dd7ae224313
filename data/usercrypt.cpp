#include "data/usercrypt.h"

#include "platform/rt/cp1252.h"
#include "platform/rt/strings.h"
#include "framework/globals.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QVector>

namespace data {

namespace {

// The cipher works on the characters that a table field can hold and a user
// can type (the printable Windows-1252 characters, blank included), plus two
// that nobody types: kTrail stands in for a blank at the last position, so an
// enciphered text never ends in a blank that reading back would trim, and
// kMarker builds the no-password marker. Both have a Windows-1252 byte
// (undefined positions 0x81 and 0x8D), so the field stores them unchanged.
// Each position maps a character c of the alphabet to (k - c) mod n, a
// reflection and therefore its own inverse; k comes from the key and the
// position. At the last position blank and kTrail swap and the rest reflects
// among themselves. Characters outside the alphabet pass unchanged.
// This hides the values from a casual look at the file; it is not security.
constexpr char16_t kTrail = 0x0081;
constexpr char16_t kMarker = 0x008D;

struct Alphabet {
    QVector<char16_t> all;       // every character of the cipher
    QVector<char16_t> last;      // without blank and kTrail
    QVector<int> posAll;         // by code unit (0..0xFFFF): index or -1
    QVector<int> posLast;
};

const Alphabet& alphabet()
{
    static const Alphabet a = [] {
        Alphabet a;
        a.posAll.fill(-1, 0x10000);
        a.posLast.fill(-1, 0x10000);
        for (int b = 0x20; b <= 0xFF; ++b) {
            if (b == 0x7F)
                continue;
            QString s = rt::fromCp1252(QByteArray(1, char(b)));
            char16_t u = s[0].unicode();
            bool printable = !(u >= 0x80 && u <= 0x9F); // undefined bytes come back as C1 controls
            if (printable || u == kTrail || u == kMarker) {
                a.posAll[u] = int(a.all.size());
                a.all << u;
                if (u != u' ' && u != kTrail) {
                    a.posLast[u] = int(a.last.size());
                    a.last << u;
                }
            }
        }
        return a;
    }();
    return a;
}

quint32 keyHash(const QString& key)
{
    quint32 h = 2166136261u;
    for (QChar c : key) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

quint32 positionKey(quint32 h, int pos)
{
    quint32 x = h ^ (quint32(pos + 1) * 0x9E3779B9u);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

char16_t reflect(char16_t c, const QVector<char16_t>& chars, const QVector<int>& pos, quint32 k)
{
    const int n = int(chars.size());
    const int i = pos[c];
    const int j = int((k % quint32(n) + quint32(n) - quint32(i)) % quint32(n));
    return chars[j];
}

bool sameText(const QString& a, const QString& b)
{
    // No early exit: compare every character.
    if (a.size() != b.size())
        return false;
    char16_t diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= a[i].unicode() ^ b[i].unicode();
    return diff == 0;
}

QByteArray derive(const QString& typed, const QByteArray& salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, rt::Upper(typed).toUtf8(), salt,
                                              PasswordIterations, 9);
}

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString defaultUserKey()
{
    return QStringLiteral("Schalmeiart");
}

QString userKey()
{
    return gcNutzerSchluessel.isEmpty() ? defaultUserKey() : gcNutzerSchluessel;
}

QString Crypt(const QString& text, const QString& key)
{
    const Alphabet& a = alphabet();
    const quint32 h = keyHash(key);
    QString out = text;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (a.posAll[c] < 0)
            continue;
        const quint32 k = positionKey(h, i);
        if (i < text.size() - 1) {
            out[i] = QChar(reflect(c, a.all, a.posAll, k));
        } else if (c == u' ') {
            out[i] = QChar(kTrail);
        } else if (c == kTrail) {
            out[i] = QChar(u' ');
        } else {
            out[i] = QChar(reflect(c, a.last, a.posLast, k));
        }
    }
    return out;
}

QString decipher(const QString& stored, const QString& key)
{
    return Crypt(rt::Trim(stored), key);
}

QString noPasswordMarker()
{
    return QString(12, QChar(kMarker));
}

bool isNoPasswordMarker(const QString& stored, const QString& key)
{
    return decipher(stored, key) == noPasswordMarker();
}

QString storedPassword(const QString& typed, const QString& key)
{
    if (rt::Trim(typed).isEmpty())
        return encipher(noPasswordMarker(), key);
    return hashPassword(typed);
}

QString hashPassword(const QString& typed)
{
    QByteArray salt(6, '\0');
    for (char& b : salt)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(salt.toBase64(kB64) + derive(typed, salt).toBase64(kB64));
}

bool verifyPassword(const QString& typed, const QString& stored, const QString& key)
{
    if (isNoPasswordMarker(stored, key))
        return true;
    const QString s = rt::Trim(stored);
    if (s.size() != 20)
        return false;
    const QByteArray salt = QByteArray::fromBase64(s.left(8).toLatin1(), kB64);
    if (salt.size() != 6)
        return false;
    return sameText(QString::fromLatin1(derive(typed, salt).toBase64(kB64)), s.mid(8));
}

} // namespace data
