#include "platform/rt/money.h"
#include "platform/table/dbffile.h"

#include <gtest/gtest.h>

using namespace table;

TEST(EncodeField, AmountsAreStoredLikeTheirNumbers)
{
    const std::int64_t cents[] = {0, 5, -5, 99, -100, 123456, -123456, 999999999, -99999999, 100000000000LL};
    for (int decimals : {0, 1, 2, 3, 4}) {
        FieldDef f{"BETRAG", FieldType::Numeric, 14, decimals, 1};
        for (std::int64_t c : cents) {
            const Money m = Money::fromCents(c);
            QByteArray viaMoney(16, 'x'), viaDouble(16, 'x');
            QString e1, e2;
            const bool ok1 = encodeField(f, QVariant::fromValue(m), viaMoney.data(), &e1);
            const bool ok2 = encodeField(f, m.toDouble(), viaDouble.data(), &e2);
            EXPECT_EQ(ok1, ok2) << c << " " << decimals;
            if (ok1 && ok2)
                EXPECT_EQ(viaMoney, viaDouble) << c << " " << decimals;
        }
    }
    // Too wide for the field: refused, not cut.
    FieldDef narrow{"BETRAG", FieldType::Numeric, 6, 2, 1};
    QByteArray rec(8, ' ');
    QString error;
    EXPECT_FALSE(encodeField(narrow, QVariant::fromValue(Money::fromCents(1234567)), rec.data(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(encodeField(narrow, QVariant::fromValue(Money::fromCents(-9999)), rec.data(), &error));
    EXPECT_EQ(rec.mid(1, 6), QByteArray("-99.99"));
}
