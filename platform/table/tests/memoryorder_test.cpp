#include "platform/table/memoryorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

using table::MemoryOrder;

// A large build sorted by radix on its first sixteen bytes, with ties past
// them: the result must be the one order, equal keys by record number.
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

// Entries given in order stay in the one buffer given until the first
// change; changes then land where they belong, and the buffer of an order
// that is gone serves the next one.
TEST(MemoryOrder, AnOrderGivenSortedTakesChangesAndLeavesItsBufferForTheNext)
{
    const int keyLen = 6, count = 10000; // a buffer worth keeping
    const int width = keyLen + 4;
    auto entry = [&](int key, std::uint32_t recno) {
        std::string e = QByteArray::number(key).rightJustified(keyLen, '0').toStdString() + "    ";
        e[keyLen] = char(recno >> 24);
        e[keyLen + 1] = char(recno >> 16);
        e[keyLen + 2] = char(recno >> 8);
        e[keyLen + 3] = char(recno);
        return e;
    };
    // Buffers that earlier tests of this process left for reuse would be
    // handed out before this one's: held aside while it runs.
    std::vector<std::vector<char>> held;
    for (int k = 0; k < 64; ++k)
        held.push_back(MemoryOrder::buffer(std::size_t(count) * width));
    std::set<std::string> want;
    std::vector<char> flat = MemoryOrder::buffer(std::size_t(count) * width);
    for (int i = 0; i < count; ++i) {
        const std::string e = entry(2 * i, std::uint32_t(i + 1));
        std::memcpy(flat.data() + std::size_t(i) * width, e.data(), std::size_t(width));
        want.insert(e);
    }
    const char* given = flat.data();
    {
        MemoryOrder order(keyLen);
        order.assign(std::move(flat));
        EXPECT_EQ(order.entry(order.first()), given);
        // In front, behind, between two entries, on an equal key; then removals.
        for (int key : {-1, 2 * count, 2501, 4000}) {
            const std::string e = entry(key < 0 ? 0 : key, std::uint32_t(count + 1 + (key & 7)));
            order.insert(QByteArray(e.data(), keyLen), std::uint32_t(count + 1 + (key & 7)));
            want.insert(e);
        }
        for (int i : {0, 1250, count - 1}) {
            EXPECT_TRUE(order.remove(QByteArray(entry(2 * i, 0).data(), keyLen), std::uint32_t(i + 1)));
            want.erase(entry(2 * i, std::uint32_t(i + 1)));
        }
        EXPECT_FALSE(order.remove(QByteArray(entry(1, 0).data(), keyLen), 1));
        std::vector<std::string> got;
        order.forEach([&](const char* e, std::uint32_t) { got.emplace_back(e, std::size_t(width)); });
        EXPECT_EQ(got, std::vector<std::string>(want.begin(), want.end()));
        EXPECT_EQ(order.size(), want.size());
    }
    // The order cut its buffer into blocks at the first change and let it
    // go: kept for the next order, not for any other allocation.
    const std::vector<char> other(std::size_t(count) * width);
    const std::vector<char> next = MemoryOrder::buffer(std::size_t(count) * width);
    EXPECT_NE(other.data(), given);
    EXPECT_EQ(next.data(), given);
    EXPECT_EQ(next.size(), std::size_t(count) * width);
}
