#include "search/TextFinder.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PELWICK_FIND_SSE2 1
#endif

// Both directions compare the first and the last character of the needle at eight positions at
// a time and look at the characters in between only where both agree. This keeps the speed of a
// plain memory scan for short needles, where skip tables gain little.

namespace {

// Whether the needle's characters between its first and its last match at `at`.
bool middleMatches(const char16_t *at, const char16_t *needle, qsizetype length) {
    return length <= 2 || std::memcmp(at + 1, needle + 1, size_t(length - 2) * 2) == 0;
}

#ifdef PELWICK_FIND_SSE2
constexpr qsizetype Lanes = 8;

// Two mask bits per position of h[0..7] whose character is `first` and whose character
// `distance` places further on is `last`.
unsigned candidates(const char16_t *h, qsizetype distance, __m128i first, __m128i last) {
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + distance));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, last));
    return unsigned(_mm_movemask_epi8(both));
}
#endif

} // namespace

qsizetype TextFinder::indexOf(QStringView haystack, QStringView needle, qsizetype from) {
    const qsizetype length = needle.size();
    const qsizetype lastStart = haystack.size() - length;
    from = std::max<qsizetype>(from, 0);
    if (from > lastStart)
        return -1;
    if (length == 0)
        return from;

    const char16_t *h = haystack.utf16();
    const char16_t *n = needle.utf16();
    const char16_t first = n[0];
    const char16_t last = n[length - 1];
    qsizetype i = from;
#ifdef PELWICK_FIND_SSE2
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i + Lanes - 1 <= lastStart; i += Lanes) {
        unsigned mask = candidates(h + i, length - 1, firsts, lasts);
        while (mask != 0) {
            const qsizetype at = i + std::countr_zero(mask) / 2;
            if (middleMatches(h + at, n, length))
                return at;
            mask &= ~(3u << ((at - i) * 2));
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (h[i] == first && h[i + length - 1] == last && middleMatches(h + i, n, length))
            return i;
    }
    return -1;
}

qsizetype TextFinder::lastIndexOf(QStringView haystack, QStringView needle, qsizetype from) {
    const qsizetype length = needle.size();
    const qsizetype lastStart = haystack.size() - length;
    if (from < 0 || lastStart < 0)
        return -1;
    qsizetype i = std::min(from, lastStart);
    if (length == 0)
        return i;

    const char16_t *h = haystack.utf16();
    const char16_t *n = needle.utf16();
    const char16_t first = n[0];
    const char16_t last = n[length - 1];
#ifdef PELWICK_FIND_SSE2
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i >= Lanes - 1; i -= Lanes) {
        const qsizetype base = i - (Lanes - 1);
        unsigned mask = candidates(h + base, length - 1, firsts, lasts);
        while (mask != 0) {
            const qsizetype lane = (31 - std::countl_zero(mask)) / 2;
            if (middleMatches(h + base + lane, n, length))
                return base + lane;
            mask &= ~(3u << (lane * 2));
        }
    }
#endif
    for (; i >= 0; --i) {
        if (h[i] == first && h[i + length - 1] == last && middleMatches(h + i, n, length))
            return i;
    }
    return -1;
}

QString TextFinder::upperCased(QStringView text) {
    const qsizetype size = text.size();
    const char16_t *in = text.utf16();
    QString result(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t code = QChar::surrogateToUcs4(c, in[i + 1]);
            const char32_t upper = QChar::toUpper(code);
            // A mapping that left the supplementary planes would change the length.
            const char32_t kept = QChar::requiresSurrogates(upper) ? upper : code;
            out[i] = QChar::highSurrogate(kept);
            out[i + 1] = QChar::lowSurrogate(kept);
            ++i;
        } else {
            const char32_t upper = QChar::toUpper(char32_t(c));
            out[i] = QChar::requiresSurrogates(upper) ? c : char16_t(upper);
        }
    }
    return result;
}
