#pragma once
// A fresh client "M1" opened in the test's own data folder, the user holding
// every right, questions answered by the recording dialogs.
#include "core/tests/ledgerfixture.h"

#include "platform/rt/numbers.h"
#include "platform/table/dbserver.h"

#include <QRegularExpression>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class StammTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_TRUE(goEADB);
        signIn(QStringLiteral("01"));
        gcBereitsVerwendet = QStringLiteral("wurde bereits verwendet");
        gcMaskeZahl = QStringLiteral("1234567890,.");
    }

    // Appends a row and answers its record number.
    static std::uint32_t add(table::DBSERVER& server, const QVariantMap& values)
    {
        addRow(server, values);
        return server.RECNO();
    }
    static void remove(table::DBSERVER& server, std::uint32_t recno)
    {
        server.GOTO(recno);
        server.DELETE();
        server.COMMIT();
    }
    // Live rows of a table in record order, each as "F1|F2|..." of the named
    // fields without trailing blanks, amounts with two decimals.
    static QStringList rows(table::DBSERVER& server, const QStringList& fieldNames)
    {
        return liveRows(server, fieldNames, 2);
    }
    // Every field of every record, deleted ones too (marked "*"), as text.
    static QList<QStringList> snapshot(table::DBSERVER& server)
    {
        QList<QStringList> out;
        const std::uint32_t last = server.LASTREC();
        for (std::uint32_t r = 1; r <= last; ++r) {
            server.GOTO(r);
            QStringList v;
            for (int i = 1; i <= server.FCOUNT(); ++i)
                v << server.FIELDGET(i).toString();
            v << (server.DELETED() ? QStringLiteral("*") : QString());
            out << v;
        }
        return out;
    }
    // "record:FIELD" of every cell that differs between two snapshots.
    static QStringList changes(table::DBSERVER& server, const QList<QStringList>& before,
                               const QList<QStringList>& after)
    {
        QStringList out;
        for (int r = 0; r < std::max(before.size(), after.size()); ++r) {
            const QStringList b = before.value(r), a = after.value(r);
            for (int i = 0; i < std::max(b.size(), a.size()); ++i)
                if (b.value(i) != a.value(i))
                    out << QStringLiteral("%1:%2").arg(r + 1).arg(i < server.FCOUNT() ? server.FIELDNAME(i + 1)
                                                                                      : QStringLiteral("DELETED"));
        }
        return out;
    }

    // Adds a booking with the given fields (kind, date and account keys).
    static std::uint32_t booking(const QVariantMap& values)
    {
        QVariantMap v = values;
        if (!v.contains(QStringLiteral("Datum")))
            v[QStringLiteral("Datum")] = QDate(2024, 3, 1);
        return add(*goEADB, v);
    }
    QStringList warnings() const
    {
        return dialogs.texts(ui::BoxKind::Warning);
    }
    QStringList questions() const
    {
        return dialogs.texts(ui::BoxKind::Question);
    }
};
