#include "documents/codec/TextFile.h"

#include "platform/text/Sse2.h"
#include "platform/text/StreamingLoader.h"

#include "documents/codec/CharsetDetection.h"
#include "documents/codec/LegacyEncodings.h"
#include "documents/codec/Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace {

using TextFile::Encoding;
using TextFile::LineBreak;

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// Qt's decoders accept some sequences they would encode differently, so a decoding counts only
// when encoding its text gives back the very bytes.
std::optional<QString> decodeExactly(
    QStringDecoder &&decoder, QStringEncoder &&encoder, const QByteArray &bytes)
{
    if (!decoder.isValid() || !encoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    const QByteArray again = encoder.encode(text);
    if (encoder.hasError() || again != bytes)
        return std::nullopt;
    return text;
}

bool isAscii(const QByteArray &bytes)
{
    // Sixteen bytes at a time where the processor can: a file is read through at every open.
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
#ifdef PELWICK_SSE2
    for (; end - at >= 16; at += 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at))) != 0)
            return false;
    }
#endif
    return std::all_of(at, end, [](char c) { return (uchar(c) & 0x80) == 0; });
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // Plain ASCII is UTF-8 that always comes back as it was, and it decodes fastest as Latin-1.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Qt's check stops at the first byte that is no UTF-8, where decoding would go on to the end:
    // a legacy file is told at once.
    if (!QUtf8StringView(bytes).isValidUtf8())
        return std::nullopt;
    // A byte-order mark has been taken off already; a second one is a character of the text.
    return decodeExactly(
        QStringDecoder(QStringConverter::Utf8,
            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom),
        QStringEncoder(QStringConverter::Utf8), bytes);
}

// The encodings that a file names by its byte-order mark alone.
struct MarkedEncoding
{
    Encoding encoding;
    QByteArray mark;
    QStringConverter::Encoding converter;
};

const MarkedEncoding MarkedEncodings[] = {
    // UTF-32 LE first: its mark begins with that of UTF-16 LE.
    {Encoding::Utf32LE, QByteArray("\xFF\xFE\0\0", 4), QStringConverter::Utf32LE},
    {Encoding::Utf32BE, QByteArray("\0\0\xFE\xFF", 4), QStringConverter::Utf32BE},
    {Encoding::Utf16LE, QByteArray("\xFF\xFE"), QStringConverter::Utf16LE},
    {Encoding::Utf16BE, QByteArray("\xFE\xFF"), QStringConverter::Utf16BE},
};

const MarkedEncoding *markedEncoding(Encoding encoding)
{
    for (const MarkedEncoding &marked : MarkedEncodings) {
        if (marked.encoding == encoding)
            return &marked;
    }
    return nullptr;
}

bool isWide(Encoding encoding)
{
    return encoding == Encoding::Utf32LE || encoding == Encoding::Utf32BE;
}

bool isBigEndian(Encoding encoding)
{
    return encoding == Encoding::Utf16BE || encoding == Encoding::Utf32BE;
}

// The code units of UTF-16 or UTF-32 bytes, halves of surrogate pairs that have no other half
// among them, as encodeUnits() writes them; nothing where the bytes are no whole units, a UTF-32
// unit is beyond U+10FFFF, or two UTF-32 units are the halves of one pair (which would be
// written back as one unit).
std::optional<QString> decodeUnits(QByteArrayView bytes, Encoding encoding)
{
    const bool wide = isWide(encoding);
    const bool bigEndian = isBigEndian(encoding);
    const qsizetype width = wide ? 4 : 2;
    if (bytes.size() % width != 0)
        return std::nullopt;
    QString text;
    text.reserve(bytes.size() / width);
    const auto *at = reinterpret_cast<const uchar *>(bytes.data());
    bool loneHigh = false;
    for (qsizetype i = 0; i < bytes.size(); i += width) {
        char32_t unit = 0;
        for (qsizetype byte = 0; byte < width; ++byte)
            unit |= char32_t(at[i + byte]) << (8 * (bigEndian ? width - 1 - byte : byte));
        if (!wide) {
            text += QChar(char16_t(unit));
            continue;
        }
        if (unit > 0x10FFFF || (loneHigh && QChar::isLowSurrogate(unit)))
            return std::nullopt;
        loneHigh = QChar::isHighSurrogate(unit);
        if (QChar::requiresSurrogates(unit)) {
            text += QChar(QChar::highSurrogate(unit));
            text += QChar(QChar::lowSurrogate(unit));
        } else {
            text += QChar(char16_t(unit));
        }
    }
    return text;
}

// A file with a UTF-16 or UTF-32 mark whose every byte belongs to a code unit of that encoding;
// half a surrogate pair is kept as the unit it is, as it is written back. A cut-off unit sends it
// to the 8-bit path.
std::optional<QString> decodeMarked(const QByteArray &bytes, TextFile::Format &format)
{
    for (const MarkedEncoding &marked : MarkedEncodings) {
        if (!bytes.startsWith(marked.mark))
            continue;
        // As with UTF-8, a second mark is a character of the text.
        if (std::optional<QString> text
            = decodeUnits(QByteArrayView(bytes).sliced(marked.mark.size()), marked.encoding)) {
            format.encoding = marked.encoding;
            format.byteOrderMark = true;
            return text;
        }
    }
    return std::nullopt;
}

// UTF-16 or UTF-32 by hand, for a text that holds half a surrogate pair: Qt's encoders would
// put a replacement character in its place. Each half goes out as the code unit it is.
QByteArray encodeUnits(QStringView text, Encoding encoding)
{
    const bool wide = isWide(encoding);
    const bool bigEndian = isBigEndian(encoding);
    const int width = wide ? 4 : 2;
    QByteArray bytes;
    bytes.reserve(text.size() * width);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t unit = text.at(i).unicode();
        if (wide && QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && text.at(i + 1).isLowSurrogate())
            unit = QChar::surrogateToUcs4(char16_t(unit), text.at(++i).unicode());
        for (int byte = 0; byte < width; ++byte) {
            const int shift = 8 * (bigEndian ? width - 1 - byte : byte);
            bytes.append(char((unit >> shift) & 0xFF));
        }
    }
    return bytes;
}

std::optional<QByteArray> encodeMarked(const QString &text, const TextFile::Format &format)
{
    const MarkedEncoding *marked = markedEncoding(format.encoding);
    if (!marked)
        return std::nullopt;
    const QByteArray mark = format.byteOrderMark ? marked->mark : QByteArray();
    // Half a pair, a stray byte's among them, goes out as the unit it is, and is read back so.
    if (!QStringView(text).isValidUtf16())
        return mark + encodeUnits(text, format.encoding);
    QStringEncoder encoder(marked->converter);
    QByteArray bytes = mark + encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

// The length of the valid UTF-8 sequence at `at`, or 0 where its first byte is a stray one.
int sequenceLength(const uchar *at, const uchar *end)
{
    const auto continues = [&](int offset, uchar low = 0x80, uchar high = 0xBF) {
        return end - at > offset && at[offset] >= low && at[offset] <= high;
    };
    const uchar lead = *at;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms, no encoded surrogates.
        const bool second = lead == 0xE0 ? continues(1, 0xA0)
            : lead == 0xED               ? continues(1, 0x80, 0x9F)
                                         : continues(1);
        return second && continues(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // Nothing overlong, nothing beyond U+10FFFF.
        const bool second = lead == 0xF0 ? continues(1, 0x90)
            : lead == 0xF4               ? continues(1, 0x80, 0x8F)
                                         : continues(1);
        return second && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

char32_t codePoint(const uchar *at, int length)
{
    static constexpr uchar leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = at[0] & leadBits[length];
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (at[i] & 0x3F);
    return c;
}

struct Utf8Counts
{
    qsizetype multiByte = 0;
    qsizetype stray = 0;
};

// Reads UTF-8 with every stray byte kept as its low surrogate, into `text` unless that is null,
// and counts the valid multi-byte characters and the stray bytes.
Utf8Counts readLenientUtf8(const QByteArray &bytes, QString *text)
{
    Utf8Counts counts;
    if (text)
        text->reserve(bytes.size());
    const auto *at = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *const end = at + bytes.size();
    while (at != end) {
        const int length = sequenceLength(at, end);
        if (length == 0) {
            if (text)
                *text += QChar(char16_t(TextFile::StrayBytesFrom + *at - 0x80));
            ++counts.stray;
            ++at;
            // Counting alone, it stops where the bytes left could not make up the share: each
            // valid multi-byte character takes two bytes at least.
            if (!text
                && TextFile::StrayByteShare * counts.stray > counts.multiByte + (end - at) / 2)
                return counts;
            continue;
        }
        if (length > 1)
            ++counts.multiByte;
        if (text) {
            const char32_t c = codePoint(at, length);
            if (QChar::requiresSurrogates(c)) {
                *text += QChar(QChar::highSurrogate(c));
                *text += QChar(QChar::lowSurrogate(c));
            } else {
                *text += QChar(char16_t(c));
            }
        }
        at += length;
    }
    return counts;
}

QString decodeLenientUtf8(const QByteArray &bytes)
{
    QString text;
    readLenientUtf8(bytes, &text);
    return text;
}

// UTF-8 whose few stray bytes are kept; a legacy multi-byte file (GB2312, Big5, Shift-JIS), in
// which a byte pair now and then happens to be valid UTF-8, has several stray bytes for each.
std::optional<QString> decodeMostlyUtf8(const QByteArray &bytes)
{
    if (std::optional<QString> text = decodeUtf8(bytes))
        return text;
    const Utf8Counts counts = readLenientUtf8(bytes, nullptr);
    if (counts.multiByte < TextFile::StrayByteShare * counts.stray)
        return std::nullopt;
    return decodeLenientUtf8(bytes);
}

bool startsWithMark(const QByteArray &bytes)
{
    return std::any_of(std::cbegin(MarkedEncodings), std::cend(MarkedEncodings),
        [&bytes](const MarkedEncoding &marked) { return bytes.startsWith(marked.mark); });
}

bool isAsciiText(char16_t unit)
{
    return (unit >= 0x20 && unit < 0x7F) || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

// Whether a character of a text read without a mark belongs in text: no NUL nor other control
// character but tab, line breaks and form feed, no noncharacter U+FFFE or U+FFFF.
bool isTextCharacter(char16_t unit)
{
    if (unit < 0x20)
        return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
    return !(unit >= 0x7F && unit <= 0x9F) && unit != 0xFFFE && unit != 0xFFFF;
}

// The same, and no character that no script has yet or of private use, which code units of
// other bytes are, taken two at a time, about one time in five.
bool isAssignedTextCharacter(QChar c)
{
    return isTextCharacter(c.unicode()) && c.category() != QChar::Other_NotAssigned
        && c.category() != QChar::Other_PrivateUse;
}

// The code units of UTF-16 without a mark, where it may be that: an even number of bytes, at
// least two code units, no UTF-16 or UTF-32 mark, and a zero byte (which a unit of ASCII text
// has, and bytes of most other files don't).
std::optional<QString> unmarkedUtf16Units(const QByteArray &bytes, Encoding encoding)
{
    if (bytes.size() % 2 != 0 || bytes.size() < 4 || startsWithMark(bytes) || !bytes.contains('\0'))
        return std::nullopt;
    return decodeUnits(bytes, encoding);
}

// UTF-16 without a mark of mostly ASCII text: three in four code units ASCII text characters
// (printable, tab or line break) whose other byte is zero.
std::optional<QString> decodeAsciiUtf16(const QByteArray &bytes, Encoding encoding)
{
    std::optional<QString> text = unmarkedUtf16Units(bytes, encoding);
    if (!text)
        return std::nullopt;
    const qsizetype others = std::count_if(
        text->cbegin(), text->cend(), [](QChar unit) { return !isAsciiText(unit.unicode()); });
    if (4 * others > text->size())
        return std::nullopt;
    return text;
}

// UTF-16 without a mark of any script, as every file this program writes in it is: text that
// ends with a line break and holds only assigned text characters and whole surrogate pairs.
// (The bytes of an 8-bit file have no zero byte beside a line break; those of other files, taken
// two at a time, make control characters, unassigned ones or halves of pairs.)
std::optional<QString> decodeTextUtf16(const QByteArray &bytes, Encoding encoding)
{
    std::optional<QString> text = unmarkedUtf16Units(bytes, encoding);
    if (!text)
        return std::nullopt;
    const char16_t last = text->back().unicode();
    if ((last != u'\n' && last != u'\r') || !QStringView(*text).isValidUtf16()
        || !std::all_of(text->cbegin(), text->cend(), isAssignedTextCharacter))
        return std::nullopt;
    return text;
}

// Whether ASCII bytes may be ISO-2022-JP: whether they hold the escape that begins its
// two-byte characters.
bool mayBeIso2022(QByteArrayView bytes)
{
    return bytes.contains("\x1B$");
}

// A detector takes a guess at an 8-bit code page from a byte or two ("caf\xE9" is ISO-8859-2 to
// uchardet); a text with fewer bytes beyond ASCII than this stays Windows-1252.
constexpr qsizetype EightBitEvidence = 4;

bool enoughEvidence(const QByteArray &bytes, Encoding encoding)
{
    if (LegacyEncodings::isMultiByte(encoding))
        return true;
    qsizetype high = 0;
    for (char byte : bytes) {
        if ((uchar(byte) & 0x80) != 0 && ++high == EightBitEvidence)
            return true;
    }
    return false;
}

// A legacy encoding that a detector names, where reading the file in it is lossless and gives
// text (so bytes of no text stay Windows-1252, whose every byte is a character of its own).
std::optional<QString> decodeDetected(const QByteArray &bytes, TextFile::Format &format)
{
    const QList<Encoding> named = LegacyEncodings::named(CharsetDetection::detect(bytes), bytes);
    for (Encoding encoding : named) {
        if (!enoughEvidence(bytes, encoding))
            return std::nullopt;
        std::optional<QString> text = LegacyEncodings::decodeLosslessly(bytes, encoding);
        if (text && std::all_of(text->cbegin(), text->cend(), [](QChar c) {
                return isTextCharacter(c.unicode());
            })) {
            format.encoding = encoding;
            return text;
        }
    }
    return std::nullopt;
}

QString decodeText(const QByteArray &bytes, TextFile::Format &format)
{
    if (auto text = decodeMarked(bytes, format))
        return *text;
    const auto unmarkedUtf16 = [&](auto decodeUtf16) -> std::optional<QString> {
        for (Encoding encoding : {Encoding::Utf16LE, Encoding::Utf16BE}) {
            if (std::optional<QString> text = decodeUtf16(bytes, encoding)) {
                format.encoding = encoding;
                return text;
            }
        }
        return std::nullopt;
    };
    if (auto text = unmarkedUtf16(decodeAsciiUtf16))
        return *text;
    // ISO-2022-JP is ASCII bytes, its other characters between escape sequences.
    if (mayBeIso2022(bytes) && isAscii(bytes)) {
        if (auto text = decodeDetected(bytes, format))
            return *text;
    }
    if (bytes.startsWith(Utf8Bom)) {
        if (auto text = decodeMostlyUtf8(bytes.sliced(Utf8Bom.size()))) {
            format.encoding = Encoding::Utf8;
            format.byteOrderMark = true;
            return *text;
        }
    } else {
        // UTF-16 of a script beyond ASCII is often valid UTF-8 too (Cyrillic's is all ASCII
        // bytes), but UTF-8 text holds no NUL byte, which UTF-16 text holds beside its breaks.
        if (!bytes.contains('\0')) {
            if (auto text = decodeUtf8(bytes)) {
                format.encoding = Encoding::Utf8;
                return *text;
            }
        }
        if (auto text = unmarkedUtf16(decodeTextUtf16))
            return *text;
        if (auto text = decodeMostlyUtf8(bytes)) {
            format.encoding = Encoding::Utf8;
            return *text;
        }
    }
    if (auto text = decodeDetected(bytes, format))
        return *text;
    format.encoding = Encoding::Windows1252;
    return Windows1252::decode(bytes);
}

// The text as the user chose to read it, or nothing where the bytes don't make it up.
std::optional<QString> decodeTextAs(
    const QByteArray &bytes, Encoding encoding, TextFile::Format &format)
{
    format.encoding = encoding;
    if (encoding == Encoding::Windows1252)
        return Windows1252::decode(bytes);
    if (LegacyEncodings::isLegacy(encoding))
        return LegacyEncodings::decodeLosslessly(bytes, encoding);
    if (encoding == Encoding::Utf8) {
        format.byteOrderMark = bytes.startsWith(Utf8Bom);
        const QByteArray rest = format.byteOrderMark ? bytes.sliced(Utf8Bom.size()) : bytes;
        if (std::optional<QString> text = decodeUtf8(rest))
            return text;
        return decodeLenientUtf8(rest);
    }
    const MarkedEncoding *marked = markedEncoding(encoding);
    format.byteOrderMark = bytes.startsWith(marked->mark);
    return decodeUnits(
        QByteArrayView(bytes).sliced(format.byteOrderMark ? marked->mark.size() : 0), encoding);
}

} // namespace

bool TextFile::mayHoldStrayBytes(QStringView text)
{
    const QChar *at = text.data();
    const QChar *const end = at + text.size();
    constexpr char16_t Span = 0xDCFF - StrayBytesFrom;
#ifdef PELWICK_SSE2
    const __m128i from = _mm_set1_epi16(short(StrayBytesFrom));
    const __m128i span = _mm_set1_epi16(short(Span));
    const __m128i zero = _mm_setzero_si128();
    for (; end - at >= 8; at += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        // c - from, as an unsigned number, is at most the span just for the characters in range.
        const __m128i beyond = _mm_subs_epu16(_mm_sub_epi16(chars, from), span);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, zero)) != 0)
            return true;
    }
#endif
    return std::any_of(
        at, end, [](QChar c) { return char16_t(c.unicode() - TextFile::StrayBytesFrom) <= Span; });
}

bool TextFile::strayBytesMeet(QStringView text)
{
    if (!mayHoldStrayBytes(text))
        return false;
    QByteArray run;
    const auto makesSequence = [&run] {
        const auto *at = reinterpret_cast<const uchar *>(run.constData());
        const uchar *const end = at + run.size();
        for (; at != end; ++at) {
            if (sequenceLength(at, end) != 0)
                return true;
        }
        return false;
    };
    // A run of stray bytes meets no character beside it: those begin with no continuation byte.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isStrayByte(text, i)) {
            run += char(text[i].unicode() - StrayBytesFrom + 0x80);
            continue;
        }
        if (run.size() > 1 && makesSequence())
            return true;
        run.clear();
    }
    return false;
}

namespace {

// Encodes `text` with `encodeRun` between its stray bytes, which go out as the bytes they were.
template<typename Encode>
std::optional<QByteArray> encodeKeepingStrayBytes(QStringView text, Encode encodeRun)
{
    // Most texts have none, and are written in one go.
    if (!TextFile::mayHoldStrayBytes(text))
        return encodeRun(text);
    QByteArray bytes;
    qsizetype runStart = 0;
    const auto endRun = [&](qsizetype at) {
        std::optional<QByteArray> run = encodeRun(text.sliced(runStart, at - runStart));
        if (run)
            bytes += *run;
        return run.has_value();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!TextFile::isStrayByte(text, i))
            continue;
        if (!endRun(i))
            return std::nullopt;
        bytes += char(text[i].unicode() - TextFile::StrayBytesFrom + 0x80);
        runStart = i + 1;
    }
    if (!endRun(text.size()))
        return std::nullopt;
    return bytes;
}

bool startsWithMarkCharacter(QStringView text)
{
    return text.startsWith(QChar(0xFEFF));
}

// A text that begins with U+FEFF, written in UTF-8 or UTF-16 without a mark, would have that
// character taken for the mark when read again: the mark goes before it.
const TextFile::Format &keepingAnInitialMark(QStringView text, TextFile::Format &format)
{
    if (startsWithMarkCharacter(text))
        format.byteOrderMark = true;
    return format;
}

QByteArray utf8KeepingStrayBytes(QStringView text)
{
    return *encodeKeepingStrayBytes(
        text, [](QStringView run) { return std::optional<QByteArray>(run.toUtf8()); });
}

std::optional<LineBreak> breakAt(const QChar *at, const QChar *end)
{
    switch (at->unicode()) {
    case u'\r':
        return at + 1 != end && at[1] == u'\n' ? LineBreak::CrLf : LineBreak::Cr;
    case u'\n':
        return LineBreak::Lf;
    case 0x2029:
        return LineBreak::ParagraphSeparator;
    case 0xFDD0:
        return LineBreak::FrameStart;
    case 0xFDD1:
        return LineBreak::FrameEnd;
    default:
        return std::nullopt;
    }
}

bool mayBreakLine(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// The first character from `at` on that may break a line, or `end`: eight at a time where the
// processor can, since most characters of a text are none.
const QChar *nextBreak(const QChar *at, const QChar *end)
{
#ifdef PELWICK_SSE2
    const __m128i candidates[]
        = {_mm_set1_epi16(u'\n'), _mm_set1_epi16(u'\r'), _mm_set1_epi16(short(0x2029)),
            _mm_set1_epi16(short(0xFDD0)), _mm_set1_epi16(short(0xFDD1))};
    for (; end - at >= 8; at += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i found = _mm_setzero_si128();
        for (const __m128i &candidate : candidates)
            found = _mm_or_si128(found, _mm_cmpeq_epi16(chars, candidate));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(found)); mask != 0)
            return at + std::countr_zero(mask) / 2;
    }
#endif
    while (at != end && !mayBreakLine(at->unicode()))
        ++at;
    return at;
}

// Turns every line break into one line feed in place, noting each break's kind in `breaks`
// unless that is null. The text between breaks moves only once a CR LF has made it shorter.
void splitLines(QString &text, QList<LineBreak> *breaks)
{
    QChar *const begin = text.data();
    const QChar *const end = begin + text.size();
    QChar *out = begin;
    for (const QChar *in = begin; in != end;) {
        const QChar *next = nextBreak(in, end);
        if (out != in)
            std::memmove(out, in, size_t(next - in) * sizeof(QChar));
        out += next - in;
        if (next == end)
            break;
        const std::optional<LineBreak> lineBreak = breakAt(next, end);
        in = next + (lineBreak == LineBreak::CrLf ? 2 : 1);
        *out++ = QLatin1Char('\n');
        if (breaks)
            breaks->append(*lineBreak);
    }
    text.truncate(out - begin);
}

LineBreak typedBreak(const QList<LineBreak> &breaks)
{
    for (LineBreak lineBreak : breaks) {
        if (TextFile::endsLine(lineBreak))
            return lineBreak;
    }
    return TextFile::NativeLineBreak;
}

struct ByteScan
{
    bool ascii = true;
    bool nul = false;
    bool carriageReturn = false;
};

// What of `bytes` tells how they are read: whether they are ASCII, and whether they hold a NUL
// (as UTF-16 text would) or a CR; sixteen bytes at a time where the processor can.
ByteScan scanBytes(QByteArrayView bytes)
{
    ByteScan scan;
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
#ifdef PELWICK_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    int high = 0;
    int nul = 0;
    int cr = 0;
    for (; end - at >= 16 && high == 0 && nul == 0; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        high = _mm_movemask_epi8(chunk);
        nul = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero));
        cr |= _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriageReturn));
    }
    scan.ascii = high == 0;
    scan.nul = nul != 0;
    scan.carriageReturn = cr != 0;
#endif
    for (; at != end && scan.ascii && !scan.nul; ++at) {
        scan.ascii = (uchar(*at) & 0x80) == 0;
        scan.nul = *at == 0;
        scan.carriageReturn = scan.carriageReturn || *at == '\r';
    }
    return scan;
}

struct ByteBreaks
{
    std::optional<LineBreak> first;
    bool mixed = false;
    qsizetype crLfs = 0;
};

// The code unit of a byte of ASCII text or of a character, so one walk serves both.
char16_t unitOf(char c)
{
    return uchar(c);
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}

// Hands `seen` the kind of each CR LF, LF and CR from `at` to `end`, in order, while it returns
// true; `next` finds the next character from a place on that may be one of them.
template<typename Char, typename Next, typename Seen>
void walkLineEnds(const Char *at, const Char *const end, Next next, Seen seen)
{
    for (at = next(at, end); at != end; at = next(at + 1, end)) {
        LineBreak kind = LineBreak::Lf;
        if (unitOf(*at) == u'\r') {
            kind = at + 1 != end && unitOf(at[1]) == u'\n' ? LineBreak::CrLf : LineBreak::Cr;
            if (kind == LineBreak::CrLf)
                ++at;
        } else if (unitOf(*at) != u'\n') {
            continue;
        }
        if (!seen(kind))
            return;
    }
}

// The kinds of the line breaks of ASCII bytes that hold a CR.
ByteBreaks byteBreaks(QByteArrayView bytes)
{
    ByteBreaks breaks;
    const auto nextLineEnd = [](const char *at, const char *end) {
        return std::find_if(at, end, [](char c) { return c == '\n' || c == '\r'; });
    };
    walkLineEnds(bytes.data(), bytes.data() + bytes.size(), nextLineEnd, [&](LineBreak kind) {
        breaks.crLfs += kind == LineBreak::CrLf;
        if (!breaks.first)
            breaks.first = kind;
        breaks.mixed = breaks.mixed || kind != *breaks.first;
        return true;
    });
    return breaks;
}

} // namespace

std::optional<TextFile::LineRuns> TextFile::LineRuns::of(const QByteArray &bytes)
{
    const bool byteOrderMark = bytes.startsWith(Utf8Bom);
    const QByteArrayView text = QByteArrayView(bytes).sliced(byteOrderMark ? Utf8Bom.size() : 0);
    const ByteScan scan = scanBytes(text);
    if (!scan.ascii || scan.nul || mayBeIso2022(text))
        return std::nullopt;
    LineRuns runs;
    runs.m_bytes = bytes;
    runs.m_from = bytes.size() - text.size();
    runs.m_format.byteOrderMark = byteOrderMark;
    if (scan.carriageReturn) {
        const ByteBreaks breaks = byteBreaks(text);
        runs.m_format.lineBreak = breaks.first.value_or(NativeLineBreak);
        runs.m_mixed = breaks.mixed;
        runs.m_length = text.size() - breaks.crLfs;
    } else {
        runs.m_format.lineBreak = text.contains('\n') ? LineBreak::Lf : NativeLineBreak;
        runs.m_length = text.size();
    }
    return runs;
}

QString TextFile::LineRuns::next(qsizetype atLeast, QList<LineBreak> *breaks)
{
    releaseDecoded();
    qsizetype end = m_bytes.size();
    if (atLeast < m_bytes.size() - m_from) {
        if (const qsizetype lineFeed = m_bytes.indexOf('\n', m_from + atLeast); lineFeed >= 0)
            end = lineFeed + 1;
    }
    QString text = QString::fromLatin1(QByteArrayView(m_bytes).sliced(m_from, end - m_from));
    m_from = end;
    splitLines(text, breaks);
    return text;
}

void TextFile::LineRuns::releaseDecoded()
{
    // As the loader does with a whole text: the bytes decoded are let go, half of them at a time.
    if (m_from < m_bytes.size() / 2 || !m_bytes.isDetached())
        return;
    dropFront(m_bytes, m_from);
    m_from = 0;
}

TextFile::Content TextFile::decode(const QByteArray &bytes)
{
    Content content;
    content.text = decodeText(bytes, content.format);
    splitLines(content.text, &content.breaks);
    content.format.lineBreak = typedBreak(content.breaks);
    return content;
}

std::optional<TextFile::Content> TextFile::decodeAs(const QByteArray &bytes, Encoding encoding)
{
    Content content;
    std::optional<QString> text = decodeTextAs(bytes, encoding, content.format);
    if (!text)
        return std::nullopt;
    content.text = std::move(*text);
    splitLines(content.text, &content.breaks);
    content.format.lineBreak = typedBreak(content.breaks);
    return content;
}

bool TextFile::isStrayByte(QStringView text, qsizetype index)
{
    const char16_t c = text[index].unicode();
    return c >= StrayBytesFrom && c <= 0xDCFF && (index == 0 || !text[index - 1].isHighSurrogate());
}

QString TextFile::encodingName(const Format &format)
{
    const auto withMark = [&format](const char *name) {
        return QLatin1String(name)
            + (format.byteOrderMark ? QLatin1String(" with BOM") : QLatin1String());
    };
    switch (format.encoding) {
    case Encoding::Utf8:
        return withMark("UTF-8");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case Encoding::Utf16LE:
        return withMark("UTF-16 LE");
    case Encoding::Utf16BE:
        return withMark("UTF-16 BE");
    case Encoding::Utf32LE:
        return withMark("UTF-32 LE");
    case Encoding::Utf32BE:
        return withMark("UTF-32 BE");
    default:
        return LegacyEncodings::name(format.encoding);
    }
}

QString TextFile::lineBreakName(LineBreak kind)
{
    switch (kind) {
    case LineBreak::CrLf:
        return QStringLiteral("CR LF");
    case LineBreak::Lf:
        return QStringLiteral("LF");
    case LineBreak::Cr:
        return QStringLiteral("CR");
    case LineBreak::ParagraphSeparator:
        return QStringLiteral("U+2029");
    case LineBreak::FrameStart:
        return QStringLiteral("U+FDD0");
    case LineBreak::FrameEnd:
        return QStringLiteral("U+FDD1");
    }
    return QString();
}

bool TextFile::mixesLineBreaks(const QList<LineBreak> &breaks)
{
    std::optional<LineBreak> seen;
    for (LineBreak lineBreak : breaks) {
        if (!endsLine(lineBreak))
            continue;
        if (seen && *seen != lineBreak)
            return true;
        seen = lineBreak;
    }
    return false;
}

QString TextFile::breakCharacters(LineBreak kind)
{
    switch (kind) {
    case LineBreak::CrLf:
        return QStringLiteral("\r\n");
    case LineBreak::Lf:
        return QStringLiteral("\n");
    case LineBreak::Cr:
        return QStringLiteral("\r");
    case LineBreak::ParagraphSeparator:
        return QString(QChar(0x2029));
    case LineBreak::FrameStart:
        return QString(QChar(0xFDD0));
    case LineBreak::FrameEnd:
        return QString(QChar(0xFDD1));
    }
    return QStringLiteral("\r\n");
}

bool TextFile::endsLine(LineBreak kind)
{
    return kind == LineBreak::CrLf || kind == LineBreak::Lf || kind == LineBreak::Cr;
}

bool TextFile::mixesLineBreaks(QStringView text)
{
    // Only LF breaks, or none, is the rule for most texts; a search of Qt's finds that at once.
    if (!text.contains(u'\r'))
        return false;
    std::optional<LineBreak> seen;
    bool mixed = false;
    walkLineEnds(text.data(), text.data() + text.size(), nextBreak, [&](LineBreak kind) {
        mixed = seen && *seen != kind;
        seen = kind;
        return !mixed;
    });
    return mixed;
}

TextFile::Utf8Pieces::Utf8Pieces(bool byteOrderMark, Put put)
    : m_put(std::move(put))
    , m_byteOrderMark(byteOrderMark)
{ }

void TextFile::Utf8Pieces::append(QStringView piece)
{
    if (!m_begun && (m_byteOrderMark || !piece.isEmpty())) {
        m_begun = true;
        m_byteOrderMark = m_byteOrderMark || startsWithMarkCharacter(piece);
        if (m_byteOrderMark)
            m_put(Utf8Bom);
    }
    m_put(utf8KeepingStrayBytes(piece));
}

QByteArray TextFile::encode(const QString &text, Format &format)
{
    std::optional<QByteArray> bytes;
    if (format.encoding == Encoding::Windows1252)
        bytes = encodeKeepingStrayBytes(
            text, [](QStringView run) { return Windows1252::encode(run); });
    else if (LegacyEncodings::isLegacy(format.encoding))
        bytes = LegacyEncodings::encode(text, format.encoding);
    else if (markedEncoding(format.encoding))
        bytes = encodeMarked(text, keepingAnInitialMark(text, format));
    if (bytes)
        return *bytes;
    if (format.encoding != Encoding::Utf8) {
        format.encoding = Encoding::Utf8;
        format.byteOrderMark = false;
    }
    keepingAnInitialMark(text, format);
    const QByteArray utf8 = utf8KeepingStrayBytes(text);
    return format.byteOrderMark ? Utf8Bom + utf8 : utf8;
}
