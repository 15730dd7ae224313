/*
 * Supplies fixed code tables with their lookups, and a few helpers for paths, single-instance
 * checks, character shifting and list controls. The functions are mostly independent of each
 * other; the region list feeds the combo box, and both shift directions share one routine. Lasting
 * state is kept only in the table of voucher types and the set of held instance locks.
 */
#include "core/codetexte.h"

#include "platform/ui/listview.h"


#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <memory>

const QList<CodeText>& voucherTypes()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<CodeText> types = {
        {QStringLiteral("KB"), QStringLiteral("Kassenbon")},
        {QStringLiteral("KA"), QStringLiteral("Kontoauszug")},
        {QStringLiteral("ER"), QStringLiteral("Eingangsrechnung")},
        {QStringLiteral("AR"), QStringLiteral("Ausgangsrechnung")},
        {QStringLiteral("EQ"), QStringLiteral("Eingangquittung")},
        {QStringLiteral("AQ"), QStringLiteral("Ausgangquittung")},
        {QStringLiteral("SB"), QStringLiteral("Splittbuchung")},
        {QStringLiteral("EB"), QStringLiteral("Eigenbeleg")},
    };
    return types;
}

QString LESE_BELEGART(const QString& beleg)
{
    const QString start = beleg.left(2);
    for (const CodeText& t : voucherTypes())
        if (t.code == start)
            return t.text;
    return {};
}

QString LESE_BUCHART(const QString& ba)
{
    if (ba == QLatin1String("A"))
        return QStringLiteral("Ausgaben");
    if (ba == QLatin1String("E"))
        return QStringLiteral("Einnahmen");
    if (ba == QLatin1String("U"))
        return QStringLiteral("Umbuchungen");
    return {};
}

void MYSPLITPATH(const QString& path, QString& drive, QString& dir, QString& name, QString& ext)
{
    // The outputs are cleared before the path is copied, so none of them may be the same string as
    // `path`.
    drive.clear();
    dir.clear();
    name.clear();
    ext.clear();
    QString rest = path;
    if (rest.size() >= 2 && rest[1] == QLatin1Char(':') && rest[0].isLetter()) {
        drive = rest.left(2);
        rest = rest.mid(2);
    }
    // The folder comes off before the point is looked for; otherwise "C:\a.b\datei" would take its
    // extension from the folder name. As it is, the name is "datei" and the extension empty.
    int lastSep = qMax(rest.lastIndexOf(QLatin1Char('\\')), rest.lastIndexOf(QLatin1Char('/')));
    if (lastSep >= 0) {
        dir = rest.left(lastSep + 1).left(255);
        rest = rest.mid(lastSep + 1);
    }
    // Only the last point counts: "x.tar.gz" splits into "x.tar" and ".gz". A name that begins
    // with its only point is all extension and leaves the name empty.
    int point = rest.lastIndexOf(QLatin1Char('.'));
    if (point >= 0) {
        ext = rest.mid(point).left(7);
        rest = rest.left(point);
    }
    name = rest.left(255);
}

// The flag strings differ in length: eight characters for "D", seven for "A" and "CH". Code that
// reads a flag by position has to allow for both. Country codes are compared exactly, and any
// other code gives an empty list.
QList<CodeText> regionsOf(const QString& country)
{
    if (country == QLatin1String("D")) {
        return {
            {QStringLiteral("11000100"), QStringLiteral("Baden-Württemberg")},
            {QStringLiteral("11110100"), QStringLiteral("Bayern")},
            {QStringLiteral("00000000"), QStringLiteral("Berlin")},
            {QStringLiteral("00001000"), QStringLiteral("Brandenburg")},
            {QStringLiteral("00000000"), QStringLiteral("Bremen")},
            {QStringLiteral("00000000"), QStringLiteral("Hamburg")},
            {QStringLiteral("01000000"), QStringLiteral("Hessen")},
            {QStringLiteral("00001000"), QStringLiteral("Mecklenburg-Vorpommern")},
            {QStringLiteral("00000000"), QStringLiteral("Niedersachsen")},
            {QStringLiteral("01000100"), QStringLiteral("Nordrhein-Westfalen")},
            {QStringLiteral("01000100"), QStringLiteral("Rheinland-Pfalz")},
            {QStringLiteral("01010100"), QStringLiteral("Saarland")},
            {QStringLiteral("01001010"), QStringLiteral("Sachsen")},
            {QStringLiteral("10001000"), QStringLiteral("Sachsen-Anhalt")},
            {QStringLiteral("00000000"), QStringLiteral("Schleswig-Holstein")},
            {QStringLiteral("01001000"), QStringLiteral("Thüringen")},
        };
    }
    if (country == QLatin1String("A"))
        return {{QStringLiteral("0000000"), QStringLiteral("gemeinsame Feiertage")}};
    if (country == QLatin1String("CH")) {
        static const char* const cantons[] = {
            "Aargau", "Appenzell-Außerrhoden", "Appenzell-Innerrhoden", "Basel-Land", "Basel-Stadt",
            "Bern", "Freiburg", "Genf", "Glarus", "Graubünden", "Jura", "Luzern", "Neuenburg",
            "Nidwalden", "Obwalden", "Sankt Gallen", "Schaffhausen", "Schwyz", "Solothurn", "Tessin",
            "Thurgau", "Uri", "Waadt", "Wallis", "Zug", "Zürich"};
        QList<CodeText> list;
        // The names are narrow literals with umlauts, so the source has to stay UTF-8 encoded for
        // fromUtf8 to read them properly.
        for (const char* c : cantons)
            list.append({QStringLiteral("0000000"), QString::fromUtf8(c)});
        return list;
    }
    return {};
}

void FILLCB_LAND2(QComboBox* combo, const QString& country)
{
    if (!combo)
        return;
    const QList<CodeText> regions = regionsOf(country);
    if (!regions.isEmpty()) {
        combo->clear();
        for (const CodeText& r : regions)
            combo->addItem(r.text, r.code);
    }
    // Runs for an unknown country too, so the selection returns to the first of the old entries;
    // an empty box gets no selection.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

bool ISALREADYRUNNING(const QString& name)
{
    // Held locks live until the process ends, as an open mutex handle would.
    static QMutex mutex;
    // Owns the locks: a QLockFile releases its lock when destroyed, so dropping an entry would
    // free the name while the program still runs.
    static QHash<QString, std::shared_ptr<QLockFile>> held;
    QMutexLocker locker(&mutex);
    // Answers a repeated call from this process without touching the lock file. The first
    // successful call returns false and takes the name, so even a mere query has that effect.
    if (held.contains(name))
        return true;
    // The name picks the file only through its hash, so it cannot reach
    // another folder; the home folder keeps the names of two users apart.
    const QByteArray key = (QDir::homePath() + QLatin1Char('\n') + name).toUtf8();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
    auto lock = std::make_shared<QLockFile>(QDir::tempPath() + QStringLiteral("/velkaro-") + hash
                                            + QStringLiteral(".lock"));
    // Turns off expiry by age, which by default sets in after 30 seconds; a program that runs for
    // hours keeps its name.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held.insert(name, lock);
        return false;
    }
    // Only a lock held elsewhere counts as running. If the file cannot be created, for instance
    // for lack of permission, the answer is false and the name is not recorded as held.
    return lock->error() == QLockFile::LockFailedError;
}

namespace {

// Printable default key; any fixed character would do.
const QChar kDefaultKey = QLatin1Char('V');

// Shifts each UTF-16 unit by the key unit at its position, starting the key again when it runs
// out: a three-character text with key "AB" uses A, B, A. With a key character of code 66, 65
// becomes 131 and going back gives 65 again.
QString shifted(const QString& text, QString key, int direction)
{
    if (key.isEmpty())
        key = kDefaultKey;
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        const int k = key[i % key.size()].unicode();
        // The mask makes the shift reversible at the ends of the range: 5 lowered by 66 is -61,
        // stored as 65475, and raising that by 66 wraps round to 5.
        out[i] = QChar(char16_t((out[i].unicode() + direction * k) & 0xFFFF));
    }
    return out;
}

} // namespace

QString ASCADD(const QString& text, const QString& key) { return shifted(text, key, +1); }
QString ASCSUB(const QString& text, const QString& key) { return shifted(text, key, -1); }

LISTVIEW* DELETE_LVCOLUMN(LISTVIEW* oListView)
{
    if (!oListView)
        return oListView;
    // The count is read once beforehand because it shrinks during the loop. Column 1 is removed
    // each time, relying on the others moving up; a rising index would skip columns.
    const int n = oListView->COLUMNCOUNT();
    for (int i = 0; i < n; ++i)
        oListView->DELETECOLUMN(oListView->GETCOLUMN(1));
    return oListView;
}
