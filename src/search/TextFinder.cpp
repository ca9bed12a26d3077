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
bool middleMatches(const char16_t *at, const char16_t *needle, qsizetype length)
{
    return length <= 2 || std::memcmp(at + 1, needle + 1, size_t(length - 2) * 2) == 0;
}

#ifdef PELWICK_FIND_SSE2
constexpr qsizetype Lanes = 8;

// Two mask bits per position of h[0..7] whose character is `first` and whose character
// `distance` places further on is `last`.
unsigned candidates(const char16_t *h, qsizetype distance, __m128i first, __m128i last)
{
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + distance));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, last));
    return unsigned(_mm_movemask_epi8(both));
}
#endif

// Upper-cases the character at in[0] (with in[1] when they are a surrogate pair) into out and
// returns how many positions it took.
qsizetype upperCaseCharacter(const char16_t *in, qsizetype available, char16_t *out)
{
    const char16_t c = in[0];
    if (c < 0x80) {
        out[0] = (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
        return 1;
    }
    if (QChar::isHighSurrogate(c) && available > 1 && QChar::isLowSurrogate(in[1])) {
        const char32_t code = QChar::surrogateToUcs4(c, in[1]);
        const char32_t upper = QChar::toUpper(code);
        // A mapping that left the supplementary planes would change the length.
        const char32_t kept = QChar::requiresSurrogates(upper) ? upper : code;
        out[0] = QChar::highSurrogate(kept);
        out[1] = QChar::lowSurrogate(kept);
        return 2;
    }
    const char32_t upper = QChar::toUpper(char32_t(c));
    out[0] = QChar::requiresSurrogates(upper) ? c : char16_t(upper);
    return 1;
}

#ifdef PELWICK_FIND_SSE2
// Upper-cases in[0..7] into out when all eight are ASCII, the common case; false otherwise.
bool upperCaseAscii(const char16_t *in, char16_t *out)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i beyondAscii = _mm_and_si128(chars, _mm_set1_epi16(short(0xff80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128())) != 0xffff)
        return false;
    const __m128i lower = _mm_and_si128(_mm_cmpgt_epi16(chars, _mm_set1_epi16(u'a' - 1)),
        _mm_cmplt_epi16(chars, _mm_set1_epi16(u'z' + 1)));
    const __m128i upper = _mm_sub_epi16(chars, _mm_and_si128(lower, _mm_set1_epi16(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), upper);
    return true;
}
#endif

} // namespace

qsizetype TextFinder::indexOf(QStringView haystack, QStringView needle, qsizetype from)
{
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

qsizetype TextFinder::lastIndexOf(QStringView haystack, QStringView needle, qsizetype from)
{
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

QString TextFinder::upperCased(QStringView text)
{
    QString result;
    upperCaseInto(text, result);
    return result;
}

void TextFinder::upperCaseInto(QStringView text, QString &result)
{
    const qsizetype size = text.size();
    const char16_t *in = text.utf16();
    result.resize(size);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    qsizetype i = 0;
    while (i < size) {
#ifdef PELWICK_FIND_SSE2
        if (i + Lanes <= size && upperCaseAscii(in + i, out + i)) {
            i += Lanes;
            continue;
        }
#endif
        i += upperCaseCharacter(in + i, size - i, out + i);
    }
}
