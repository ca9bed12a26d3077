/*
 * Hashes input in 32-byte stripes through four lanes, each taking 8 bytes of a stripe. Bytes short
 * of a stripe wait in the buffer for the next add(), so how the input is cut doesn't change the
 * digest. result() folds lanes, length and buffered tail together without changing them, so adding
 * may go on afterwards.
 */
#include "documents/codec/ContentDigest.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr quint64 Prime1 = 0x9e3779b185ebca87ULL;
constexpr quint64 Prime2 = 0xc2b2ae3d27d4eb4fULL;
constexpr quint64 Prime3 = 0x165667b19e3779f9ULL;
constexpr quint64 Prime4 = 0x85ebca77c2b2ae63ULL;
constexpr quint64 Prime5 = 0x27d4eb2f165667c5ULL;

quint64 mix(quint64 lane, quint64 input)
{
    return std::rotl(lane + input * Prime2, 31) * Prime1;
}

quint64 merge(quint64 digest, quint64 lane)
{
    return (digest ^ mix(0, lane)) * Prime1 + Prime4;
}

quint64 read64(const char *at)
{
    // The fixed byte order keeps the digest equal across processors, and `at` needs no alignment.
    return qFromLittleEndian<quint64>(at);
}

} // namespace

void ContentDigest::add(QByteArrayView bytes)
{
    // An empty piece may have no data at all, which no copy may be given, even for no bytes.
    if (bytes.isEmpty())
        return;
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    m_total += quint64(left);
    if (m_buffered > 0) {
        // With 20 bytes waiting and 50 given, 12 complete the stripe, the loop below takes 32 and
        // 6 stay buffered.
        const qsizetype taken = std::min(StripeSize - m_buffered, left);
        std::memcpy(m_buffer.data() + m_buffered, at, size_t(taken));
        m_buffered += taken;
        at += taken;
        left -= taken;
        if (m_buffered < StripeSize)
            return;
        m_buffered = 0;
        for (int lane = 0; lane < 4; ++lane)
            m_lanes[lane] = mix(m_lanes[lane], read64(m_buffer.data() + 8 * lane));
    }
    // The lanes in locals: the loop runs on registers.
    auto [lane0, lane1, lane2, lane3] = m_lanes;
    for (; left >= StripeSize; at += StripeSize, left -= StripeSize) {
        lane0 = mix(lane0, read64(at));
        lane1 = mix(lane1, read64(at + 8));
        lane2 = mix(lane2, read64(at + 16));
        lane3 = mix(lane3, read64(at + 24));
    }
    m_lanes = {lane0, lane1, lane2, lane3};
    std::memcpy(m_buffer.data(), at, size_t(left));
    // Less than a stripe is left here, so m_buffered stays below StripeSize between calls.
    m_buffered = left;
}

quint64 ContentDigest::result() const
{
    quint64 digest = Prime5;
    // Tests the total, not the buffer, which is empty after exactly 32 bytes; below that no lane
    // has taken input.
    if (m_total >= quint64(StripeSize)) {
        const auto [lane0, lane1, lane2, lane3] = m_lanes;
        digest = std::rotl(lane0, 1) + std::rotl(lane1, 7) + std::rotl(lane2, 12)
            + std::rotl(lane3, 18);
        for (const quint64 lane : m_lanes)
            digest = merge(digest, lane);
    }
    digest += m_total;
    const char *at = m_buffer.data();
    qsizetype left = m_buffered;
    // A tail of 31 bytes goes as three eights, one four and three single bytes.
    for (; left >= 8; at += 8, left -= 8)
        digest = std::rotl(digest ^ mix(0, read64(at)), 27) * Prime1 + Prime4;
    if (left >= 4) {
        digest ^= quint64(qFromLittleEndian<quint32>(at)) * Prime1;
        digest = std::rotl(digest, 23) * Prime2 + Prime3;
        at += 4;
        left -= 4;
    }
    // Without the quint8 cast, bytes from 0x80 would sign-extend where char is signed.
    for (; left > 0; ++at, --left)
        digest = std::rotl(digest ^ (quint64(quint8(*at)) * Prime5), 11) * Prime1;
    // Multiplying carries bits only upwards; the shifts bring high bits back down.
    digest = (digest ^ (digest >> 33)) * Prime2;
    digest = (digest ^ (digest >> 29)) * Prime3;
    return digest ^ (digest >> 32);
}

quint64 ContentDigest::of(QByteArrayView bytes)
{
    ContentDigest digest;
    digest.add(bytes);
    return digest.result();
}
