#include "platform/table/memoryorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using table::MemoryOrder;

// Large builds sort in parts side by side and merge them: the result must be
// the one order, with equal keys by record number.
TEST(MemoryOrder, LargeShuffledBuildComesOutInOrder)
{
    for (const int count : {70001, 200000}) {
        const int keyLen = 20; // longer than the sixteen bytes compared as numbers
        MemoryOrder order(keyLen);
        const int width = order.entryWidth();
        std::vector<char> entries(std::size_t(count) * width);
        std::mt19937 rng(count);
        for (int i = 0; i < count; ++i) {
            char* e = entries.data() + std::size_t(i) * width;
            std::memset(e, 'A', size_t(keyLen));
            e[17] = char('0' + rng() % 10); // ties in the first sixteen bytes
            e[3] = char('a' + rng() % 3);
            const std::uint32_t recno = std::uint32_t(i + 1);
            e[keyLen] = char(recno >> 24);
            e[keyLen + 1] = char(recno >> 16);
            e[keyLen + 2] = char(recno >> 8);
            e[keyLen + 3] = char(recno);
        }
        order.assign(std::move(entries));
        ASSERT_EQ(order.size(), std::size_t(count));
        QByteArray previous;
        std::uint32_t previousRecno = 0;
        std::size_t seen = 0;
        bool ordered = true;
        order.forEach([&](const char* key, std::uint32_t recno) {
            const QByteArray k(key, keyLen);
            if (seen > 0 && (k < previous || (k == previous && recno <= previousRecno)))
                ordered = false;
            previous = k;
            previousRecno = recno;
            ++seen;
        });
        EXPECT_TRUE(ordered) << count;
        EXPECT_EQ(seen, std::size_t(count));
    }
}
