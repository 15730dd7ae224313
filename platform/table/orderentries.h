#pragma once
// What both index orders, in memory and in pages, answer the same way from
// their entries: an entry's key and record number, the search for one
// entry, the walk over all. `Order` gives keyLength(), entryWidth(),
// first(), next(), lowerBound() and entry() over its own positions.
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <functional>

namespace table {

template <class Order>
class OrderEntries {
public:
    // One entry as both orders keep it: the key cut or padded with blanks to
    // `keyLength`, then the record number big-endian.
    static QByteArray makeEntry(const QByteArray& key, std::uint32_t recno, int keyLength)
    {
        QByteArray e(keyLength + 4, '\0');
        std::memcpy(e.data(), key.constData(), std::size_t(qMin(int(key.size()), keyLength)));
        if (key.size() < keyLength)
            std::memset(e.data() + key.size(), ' ', std::size_t(keyLength - key.size()));
        char* r = e.data() + keyLength;
        r[0] = char(recno >> 24);
        r[1] = char(recno >> 16);
        r[2] = char(recno >> 8);
        r[3] = char(recno);
        return e;
    }

    // The entry itself; invalid when absent.
    auto find(const QByteArray& key, std::uint32_t recno) const
    {
        const QByteArray e = makeEntry(key, recno, self().keyLength());
        const auto p = self().lowerBound(e.constData(), self().entryWidth());
        if (p.valid() && std::memcmp(self().entry(p), e.constData(), std::size_t(self().entryWidth())) == 0)
            return p;
        return decltype(p){};
    }

    template <class Pos>
    QByteArray key(Pos p) const
    {
        return QByteArray(self().entry(p), self().keyLength());
    }
    template <class Pos>
    std::uint32_t recno(Pos p) const
    {
        return recnoOf(self().entry(p));
    }

    // Every entry in order.
    void forEach(const std::function<void(const char* key, std::uint32_t recno)>& fn) const
    {
        for (auto p = self().first(); p.valid(); p = self().next(p)) {
            const char* e = self().entry(p);
            fn(e, recnoOf(e));
        }
    }

private:
    const Order& self() const { return static_cast<const Order&>(*this); }
    std::uint32_t recnoOf(const char* e) const
    {
        const auto* r = reinterpret_cast<const unsigned char*>(e + self().keyLength());
        return (std::uint32_t(r[0]) << 24) | (std::uint32_t(r[1]) << 16) | (std::uint32_t(r[2]) << 8) | r[3];
    }
};

} // namespace table
