/*
 * Converts between Windows-1252 bytes and UTF-16 text, one byte to one code unit each way, through
 * one table that decoding indexes and encoding searches.
 */
#include "documents/codec/Windows1252.h"

#include <array>

namespace {

// The characters of the bytes 0x80 to 0x9F; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> HighControls {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

constexpr bool isHighControl(char16_t c)
{
    return c >= 0x80 && c <= 0x9F;
}

std::optional<char> byteOf(char16_t c)
{
    // U+0080 to U+009F must go through the table: U+0081 is found there and gives 0x81, but U+0080
    // gives nothing, since byte 0x80 means U+20AC.
    if (c <= 0xFF && !isHighControl(c))
        return char(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString Windows1252::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // Without uchar, a signed char 0x80 would widen to 0xFF80 and miss the table.
        const auto c = char16_t(uchar(byte));
        *out++ = QChar(isHighControl(c) ? HighControls[c - 0x80] : c);
    }
    return text;
}

std::optional<QByteArray> Windows1252::encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const std::optional<char> byte = byteOf(c.unicode());
        // One character without a byte, such as half a surrogate pair, fails the whole text.
        if (!byte)
            return std::nullopt;
        *out++ = *byte;
    }
    return bytes;
}
