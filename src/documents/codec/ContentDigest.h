#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>

// A 64-bit digest of bytes, given in pieces of any size: XXH64 with seed 0. It is the same in
// every process and on every system, so the digest a journal kept in an earlier run still tells
// whether a file's content changed, and it takes a few milliseconds for 100 MB where the
// cryptographic digests take a few hundred.
class ContentDigest
{
public:
    void add(QByteArrayView bytes);
    quint64 result() const;

    static quint64 of(QByteArrayView bytes);

private:
    static constexpr qsizetype StripeSize = 32;

    // Seed 0: Prime1 + Prime2, Prime2, 0 and -Prime1 (ContentDigest.cpp).
    std::array<quint64, 4> m_lanes {
        0x60ea27eeadc0b5d6ULL, 0xc2b2ae3d27d4eb4fULL, 0, 0x61c8864e7a143579ULL};
    quint64 m_total = 0;
    std::array<char, StripeSize> m_buffer {};
    qsizetype m_buffered = 0;
};
