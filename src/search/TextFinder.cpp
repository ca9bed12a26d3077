#include "search/TextFinder.h"

#include "platform/text/Sse2.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

// Both directions compare the first and the last character of the needle at eight positions at
// a time and look at the characters in between only where both agree. This keeps the speed of a
// plain memory scan for short needles, where skip tables gain little.

namespace {

// Whether the needle's characters between its first and its last match at `at`.
bool middleMatches(const char16_t *at, const char16_t *needle, qsizetype length)
{
    return length <= 2 || std::memcmp(at + 1, needle + 1, size_t(length - 2) * 2) == 0;
}

#ifdef PELWICK_SSE2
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

#ifdef PELWICK_SSE2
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

// The character at h[at] of the upper-cased text: a surrogate pair's halves are upper-cased
// together, as upperCaseInto() does.
char16_t upperAt(const char16_t *h, qsizetype size, qsizetype at)
{
    const char16_t c = h[at];
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
    char16_t out[2] = {c, c};
    if (QChar::isLowSurrogate(c) && at > 0 && QChar::isHighSurrogate(h[at - 1])) {
        upperCaseCharacter(h + at - 1, 2, out);
        return out[1];
    }
    upperCaseCharacter(h + at, size - at, out);
    return out[0];
}

// Whether the upper-cased needle's characters between its first and its last match at `at`.
bool middleMatchesIgnoringCase(
    const char16_t *h, qsizetype size, qsizetype at, const char16_t *needle, qsizetype length)
{
    for (qsizetype i = 1; i < length - 1; ++i) {
        if (upperAt(h, size, at + i) != needle[i])
            return false;
    }
    return true;
}

// Whether the upper-cased needle matches at `at`.
bool matchesIgnoringCase(
    const char16_t *h, qsizetype size, qsizetype at, const char16_t *needle, qsizetype length)
{
    return upperAt(h, size, at) == needle[0]
        && upperAt(h, size, at + length - 1) == needle[length - 1]
        && middleMatchesIgnoringCase(h, size, at, needle, length);
}

#ifdef PELWICK_SSE2
// The characters that upper-case to one character of an upper-cased needle ('i', 'I' and the
// dotless i for 'I'), to find the candidates eight at a time; none where that character is half of
// a surrogate pair or has more than a few of them.
class Variants
{
public:
    explicit Variants(char16_t upper)
    {
        if (QChar::isSurrogate(upper))
            return;
        QList<char16_t> units {upper};
        const std::vector<std::pair<char16_t, char16_t>> &cased = casedCharacters();
        auto it = std::lower_bound(cased.begin(), cased.end(), std::pair(upper, char16_t(0)));
        for (; it != cased.end() && it->first == upper; ++it)
            units << it->second;
        // An ASCII letter: both cases at once, the one bit between them set.
        const char16_t lower = char16_t(upper | 0x20);
        m_letter = upper >= u'A' && upper <= u'Z' && units.removeAll(lower) == 1;
        if (m_letter)
            units.front() = lower;
        m_usable = units.size() <= (m_letter ? 2 : MostVariants);
        for (int i = 0; m_usable && i < MostVariants; ++i)
            m_values[i] = _mm_set1_epi16(short(units.value(i, units.front())));
    }
    bool usable() const { return m_usable; }

    // Two mask bits per position of chars whose character is one of these. Unused places hold
    // the first one again, so there is no loop.
    __m128i matches(__m128i chars) const
    {
        static_assert(MostVariants == 4);
        if (m_letter) {
            const __m128i folded = _mm_or_si128(chars, _mm_set1_epi16(0x20));
            return _mm_or_si128(
                _mm_cmpeq_epi16(folded, m_values[0]), _mm_cmpeq_epi16(chars, m_values[1]));
        }
        return _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(chars, m_values[0]), _mm_cmpeq_epi16(chars, m_values[1])),
            _mm_or_si128(_mm_cmpeq_epi16(chars, m_values[2]), _mm_cmpeq_epi16(chars, m_values[3])));
    }

private:
    static constexpr int MostVariants = 4;

    // Each character of the Basic Multilingual Plane that upper-cases to another, after that
    // other, sorted: a few hundred, found once.
    static const std::vector<std::pair<char16_t, char16_t>> &casedCharacters()
    {
        static const std::vector<std::pair<char16_t, char16_t>> cased = [] {
            std::vector<std::pair<char16_t, char16_t>> found;
            for (char32_t c = 0; c <= 0xFFFF; ++c) {
                const char16_t unit = char16_t(c);
                const char16_t upper = QChar::isSurrogate(unit) ? unit : upperAt(&unit, 1, 0);
                if (upper != unit)
                    found.emplace_back(upper, unit);
            }
            std::sort(found.begin(), found.end());
            return found;
        }();
        return cased;
    }

    __m128i m_values[MostVariants] {};
    bool m_letter = false;
    bool m_usable = false;
};

unsigned candidatesIgnoringCase(
    const char16_t *h, qsizetype distance, const Variants &first, const Variants &last)
{
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + distance));
    return unsigned(_mm_movemask_epi8(_mm_and_si128(first.matches(starts), last.matches(ends))));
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
#ifdef PELWICK_SSE2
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
#ifdef PELWICK_SSE2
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

qsizetype TextFinder::indexOfIgnoringCase(
    QStringView haystack, QStringView upperNeedle, qsizetype from)
{
    const qsizetype length = upperNeedle.size();
    const qsizetype size = haystack.size();
    const qsizetype lastStart = size - length;
    from = std::max<qsizetype>(from, 0);
    if (from > lastStart)
        return -1;
    if (length == 0)
        return from;

    const char16_t *h = haystack.utf16();
    const char16_t *n = upperNeedle.utf16();
    qsizetype i = from;
#ifdef PELWICK_SSE2
    const Variants firsts(n[0]);
    const Variants lasts(n[length - 1]);
    for (; firsts.usable() && lasts.usable() && i + Lanes - 1 <= lastStart; i += Lanes) {
        unsigned mask = candidatesIgnoringCase(h + i, length - 1, firsts, lasts);
        while (mask != 0) {
            const qsizetype at = i + std::countr_zero(mask) / 2;
            if (middleMatchesIgnoringCase(h, size, at, n, length))
                return at;
            mask &= ~(3u << ((at - i) * 2));
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (matchesIgnoringCase(h, size, i, n, length))
            return i;
    }
    return -1;
}

qsizetype TextFinder::lastIndexOfIgnoringCase(
    QStringView haystack, QStringView upperNeedle, qsizetype from)
{
    const qsizetype length = upperNeedle.size();
    const qsizetype size = haystack.size();
    const qsizetype lastStart = size - length;
    if (from < 0 || lastStart < 0)
        return -1;
    qsizetype i = std::min(from, lastStart);
    if (length == 0)
        return i;

    const char16_t *h = haystack.utf16();
    const char16_t *n = upperNeedle.utf16();
#ifdef PELWICK_SSE2
    const Variants firsts(n[0]);
    const Variants lasts(n[length - 1]);
    for (; firsts.usable() && lasts.usable() && i >= Lanes - 1; i -= Lanes) {
        const qsizetype base = i - (Lanes - 1);
        unsigned mask = candidatesIgnoringCase(h + base, length - 1, firsts, lasts);
        while (mask != 0) {
            const qsizetype lane = (31 - std::countl_zero(mask)) / 2;
            if (middleMatchesIgnoringCase(h, size, base + lane, n, length))
                return base + lane;
            mask &= ~(3u << (lane * 2));
        }
    }
#endif
    for (; i >= 0; --i) {
        if (matchesIgnoringCase(h, size, i, n, length))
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
#ifdef PELWICK_SSE2
        if (i + Lanes <= size && upperCaseAscii(in + i, out + i)) {
            i += Lanes;
            continue;
        }
#endif
        i += upperCaseCharacter(in + i, size - i, out + i);
    }
}
