#pragma once
// The bookings of a table by account, read in one pass of block reads in
// record order: a walk of an index "account fields + DTOS(Datum)" reads
// every booking where it lies in the file, which over all bookings costs
// several times the pass. A computation that goes through the accounts
// then takes each account's bookings from here, in the order the walk
// would have met them when that order counts.
#include "platform/rt/settings.h"
#include "platform/table/dbserver.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace analysis {

// `Eintrag` holds what the computation reads of a booking, with `datum`
// as datumsSchluessel() gives it and `satz`, the record number.
template <class Eintrag>
class BuchungenJeKonto {
public:
    // The eight stored bytes "YYYYMMDD" as one number that orders as the
    // index orders the bytes.
    static std::uint64_t datumsSchluessel(const char* p) { return qFromBigEndian<std::uint64_t>(p); }

    // The bookings of `db` the run time shows (deleted ones only while it
    // shows them), by the stored bytes of `kontoFelder` (eight bytes at most
    // together), of the accounts `nur` names or, without it, of all;
    // `eintrag`(record number, record) makes a booking's entry.
    // `zwischendurch` is called every few thousand records, so that a
    // progress dialog lets its events through during the pass.
    template <class Make>
    BuchungenJeKonto(table::DBSERVER& db, std::initializer_list<table::Field> kontoFelder,
                     const QList<QByteArray>* nur, Make eintrag, const std::function<void()>& zwischendurch = {})
    {
        std::vector<table::FieldDef> felder;
        for (const table::Field f : kontoFelder) {
            felder.push_back(db.fields()[db.FIELDPOS(f) - 1]);
            m_breite += felder.back().width;
        }
        if (m_breite > 8)
            return;
        if (nur)
            for (const QByteArray& konto : *nur)
                if (konto.size() == m_breite)
                    platz(schluessel(konto));
        const bool hideDeleted = rt::settings().deleted;
        db.readRecordsAt(1, db.LASTREC(), [&](std::uint32_t recno, const char* p) {
            if (zwischendurch && recno % 4096 == 0)
                zwischendurch();
            if (hideDeleted && p[0] == '*')
                return;
            char k[8] = {};
            int at = 0;
            for (const table::FieldDef& f : felder) {
                std::memcpy(k + at, p + f.offset, size_t(f.width));
                at += f.width;
            }
            std::uint64_t konto = 0;
            std::memcpy(&konto, k, sizeof konto);
            const int i = nur ? suche(konto) : platz(konto);
            if (i >= 0)
                m_konten[std::size_t(i)].buchungen.push_back(eintrag(recno, p));
        });
    }

    // The bookings of the account whose fields hold `konto`, in record
    // order; null without any.
    const std::vector<Eintrag>* inSatzfolge(QByteArrayView konto) const
    {
        const int i = index(konto);
        return i < 0 ? nullptr : &m_konten[std::size_t(i)].buchungen;
    }

    // The same in the index's order: by date, equal dates by record number.
    const std::vector<Eintrag>* inIndexfolge(QByteArrayView konto)
    {
        const int i = index(konto);
        if (i < 0)
            return nullptr;
        Konto& k = m_konten[std::size_t(i)];
        if (!k.geordnet) {
            const auto frueher = [](const Eintrag& a, const Eintrag& b) {
                return a.datum != b.datum ? a.datum < b.datum : a.satz < b.satz;
            };
            if (!std::is_sorted(k.buchungen.begin(), k.buchungen.end(), frueher))
                std::sort(k.buchungen.begin(), k.buchungen.end(), frueher);
            k.geordnet = true;
        }
        return &k.buchungen;
    }

private:
    struct Konto {
        std::uint64_t schluessel = 0;
        std::vector<Eintrag> buchungen;
        bool geordnet = false;
    };

    static std::uint64_t schluessel(QByteArrayView konto)
    {
        std::uint64_t k = 0;
        std::memcpy(&k, konto.data(), size_t(konto.size()));
        return k;
    }

    int index(QByteArrayView konto) const
    {
        return konto.size() != m_breite || m_breite > 8 ? -1 : suche(schluessel(konto));
    }

    // The accounts are found through an open table of a power of two
    // places: a booking's lookup in a standard hash map, a division by a
    // prime, costs more than the rest of its reading.
    int suche(std::uint64_t schluessel) const
    {
        if (m_plaetze.empty())
            return -1;
        const std::size_t maske = m_plaetze.size() - 1;
        for (std::size_t p = streuung(schluessel);; p = (p + 1) & maske) {
            const int i = m_plaetze[p];
            if (i < 0 || m_konten[std::size_t(i)].schluessel == schluessel)
                return i;
        }
    }

    // The account's index in m_konten, made when missing.
    int platz(std::uint64_t schluessel)
    {
        if (const int i = suche(schluessel); i >= 0)
            return i;
        if ((m_konten.size() + 1) * 2 > m_plaetze.size()) {
            m_plaetze.assign(std::max<std::size_t>(64, m_plaetze.size() * 2), -1);
            m_bits = std::countr_zero(m_plaetze.size());
            for (std::size_t i = 0; i < m_konten.size(); ++i)
                m_plaetze[frei(m_konten[i].schluessel)] = int(i);
        }
        m_plaetze[frei(schluessel)] = int(m_konten.size());
        m_konten.push_back({schluessel, {}, false});
        return int(m_konten.size() - 1);
    }

    std::size_t streuung(std::uint64_t schluessel) const
    {
        return std::size_t((schluessel * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
    }

    std::size_t frei(std::uint64_t schluessel) const
    {
        const std::size_t maske = m_plaetze.size() - 1;
        std::size_t p = streuung(schluessel);
        while (m_plaetze[p] >= 0)
            p = (p + 1) & maske;
        return p;
    }

    int m_breite = 0;
    int m_bits = 0;
    std::vector<Konto> m_konten;
    std::vector<int> m_plaetze;
};

} // namespace analysis
