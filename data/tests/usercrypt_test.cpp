/*
 * Checks the two ways user data is stored: names, numbers and rights in a reversible keyed form,
 * passwords as a salted hash or a no-password marker. Each must survive a blank-padded table field
 * in Windows-1252, where trailing blanks are lost on reading. The helpers supply the characters
 * that can be typed and imitate that trip through the field.
 */
#include "data/usercrypt.h"

#include "platform/rt/cp1252.h"
#include "platform/rt/strings.h"
#include "framework/globals.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Collects what a user could type in Windows-1252: bytes 0x20 to 0xFF without the DEL control and
// the undefined bytes.
QString printableCp1252()
{
    QString s;
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b == 0x7F)
            continue;
        // A code point still between 0x80 and 0x9F shows that the byte has no character of its
        // own; the euro sign at 0x80, for one, becomes U+20AC.
        QChar c = rt::fromCp1252(QByteArray(1, char(b)))[0];
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            continue; // the five undefined bytes
        s += c;
    }
    return s;
}

// Stored blank-padded in a C field and read back the way readers do.
QString throughField(const QString& enciphered, int width)
{
    auto bytes = rt::toCp1252(rt::PadR(enciphered, width));
    EXPECT_TRUE(bytes.has_value());
    return rt::Trim(rt::fromCp1252(*bytes));
}

} // namespace

TEST(UserCrypt, RoundTripOfPrintableTexts)
{
    const QString chars = printableCp1252();
    // 95 characters from 0x20 to 0x7E, 27 of the 32 from 0x80 to 0x9F, and 96 from 0xA0 to 0xFF.
    ASSERT_EQ(chars.size(), 95 + 27 + 96);
    const QString key = data::defaultUserKey();
    QList<QString> texts = {"", " ", "  ", "A", "Max Mustermann", "01", "99", "111111", "000000",
                            QString::fromUtf8("Äöüß€ "), QString(20, ' '), QString(20, QChar(0xFF)), chars.left(20),
                            chars.right(20)};
    for (QChar c : chars) // every character alone and at every end
        texts << QString(c) << QString(c) + "x" << "x" + QString(c);
    // A fixed seed makes a failing text come up again in the next run.
    QRandomGenerator rng(4711);
    for (int n = 0; n < 20000; ++n) {
        QString t;
        // The bound is exclusive: lengths run from 0 to 20, the width of the field used below.
        int len = rng.bounded(21);
        for (int i = 0; i < len; ++i)
            t += chars[rng.bounded(int(chars.size()))];
        texts << t;
    }
    for (const QString& t : texts) {
        const QString enc = data::Crypt(t, key);
        ASSERT_EQ(enc.size(), t.size());
        // A blank at the end would be taken for padding and trimmed away, and the text could not
        // be restored.
        ASSERT_FALSE(enc.endsWith(' ')) << t.toStdString();
        // The same call with the same key turns the text back.
        ASSERT_EQ(data::Crypt(enc, key), t);
        ASSERT_EQ(data::decipher(throughField(enc, 20), key), t) << t.toStdString();
    }
}

TEST(UserCrypt, KeyedAndDeterministic)
{
    EXPECT_EQ(data::encipher("07", "Schalmeiart"), data::encipher("07", "Schalmeiart"));
    EXPECT_NE(data::encipher("Mustermann", "Schalmeiart"), data::encipher("Mustermann", "Anderer"));
    EXPECT_NE(data::encipher("Mustermann", "Schalmeiart"), "Mustermann");
    // The settings' key is used, the default while none is set.
    resetGlobals();
    // After the reset no key is set, so the default applies.
    EXPECT_EQ(data::encipher("01"), data::Crypt("01", "Schalmeiart"));
    gcNutzerSchluessel = "Anders";
    EXPECT_EQ(data::encipher("01"), data::Crypt("01", "Anders"));
    resetGlobals();
}

TEST(UserCrypt, NoPasswordMarker)
{
    const QString marker = data::noPasswordMarker();
    ASSERT_EQ(marker.size(), 12);
    // One character repeated twelve times.
    EXPECT_EQ(marker, QString(12, marker[0]));
    EXPECT_FALSE(printableCp1252().contains(marker[0])); // nothing typed can produce it
    const QString stored = data::storedPassword("");
    EXPECT_EQ(stored.size(), 12);
    EXPECT_TRUE(data::isNoPasswordMarker(throughField(stored, 20) + "        "));
    EXPECT_FALSE(data::isNoPasswordMarker(data::storedPassword("geheim")));
    EXPECT_FALSE(data::isNoPasswordMarker(data::encipher(QString(12, 'A'))));
    EXPECT_TRUE(data::verifyPassword("irgendwas", stored));
}

TEST(UserCrypt, StoredPasswordIsAHash)
{
    const QString stored = data::storedPassword("Geheim1");
    // Fills the field of 20 exactly, so there is no padding to trim.
    ASSERT_EQ(stored.size(), 20);
    EXPECT_FALSE(stored.endsWith(' '));
    EXPECT_TRUE(rt::toCp1252(stored).has_value());
    EXPECT_FALSE(stored.contains("GEHEIM", Qt::CaseInsensitive));
    EXPECT_NE(data::decipher(stored), "GEHEIM1");
    EXPECT_NE(data::storedPassword("Geheim1"), stored); // salted

    EXPECT_TRUE(data::verifyPassword("GEHEIM1", throughField(stored, 20)));
    EXPECT_TRUE(data::verifyPassword("geheim1", stored)); // the field types capitals
    EXPECT_FALSE(data::verifyPassword("GEHEIM2", stored));
    EXPECT_FALSE(data::verifyPassword("", stored));
    // Swaps the last character for one that surely differs: B where it is A, otherwise A.
    EXPECT_FALSE(data::verifyPassword("GEHEIM1", stored.left(19) + (stored[19] == 'A' ? "B" : "A")));
    EXPECT_FALSE(data::verifyPassword("GEHEIM1", data::encipher("GEHEIM1"))); // an old clear-text form is no match
}
