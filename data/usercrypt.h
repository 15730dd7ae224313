#pragma once
// The one place for the stored forms of the user table: the login name, the
// user number and the rights through a symmetric, length-keeping cipher; the
// password as a salted slow hash (never reversible); the no-password marker.
// The login, the start-up check and the user and options pages call only this.
#include <QString>

namespace data {

// Default of the user-data key when the settings give none.
QString defaultUserKey();
// gcNutzerSchluessel, or the default while it is empty.
QString userKey();

// The run time's string cipher: the same call turns a stored text back into
// the plain text. Keeps the length; deterministic; a printable Windows-1252
// text never comes out ending in a blank, and every character that comes out
// has a Windows-1252 byte, so a value stored blank-padded and read back
// without its trailing blanks deciphers to itself.
QString Crypt(const QString& text, const QString& key);
inline QString encipher(const QString& plain, const QString& key = userKey()) { return Crypt(plain, key); }
// `stored` may still carry the field's padding; it is trimmed first.
QString decipher(const QString& stored, const QString& key = userKey());

// Twelve identical characters that no edit field can produce.
QString noPasswordMarker();
// `stored` is the PassWort field as read (padding allowed).
bool isNoPasswordMarker(const QString& stored, const QString& key = userKey());

// The PassWort field for a typed password: the enciphered no-password marker
// for an empty one, otherwise hashPassword().
QString storedPassword(const QString& typed, const QString& key = userKey());
// Salted PBKDF2-HMAC-SHA256 of the upper-cased password, 20 characters of
// [A-Za-z0-9_-]; a new salt every call.
QString hashPassword(const QString& typed);
// Whether `typed` (upper-cased like the password field does) matches the
// stored hash. A user without password (the marker) accepts anything, as the
// login does.
bool verifyPassword(const QString& typed, const QString& stored, const QString& key = userKey());

// PBKDF2 rounds: one check takes a few tens of milliseconds, because the
// options page checks on every keystroke.
constexpr int PasswordIterations = 20000;

} // namespace data
