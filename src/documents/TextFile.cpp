#include "documents/TextFile.h"

#include "documents/Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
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
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (uchar(c) & 0x80) == 0; });
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // Plain ASCII is UTF-8 that always comes back as it was, and it decodes fastest as Latin-1.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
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

// A file with a UTF-16 or UTF-32 mark whose every byte belongs to a character of that encoding;
// a stray half of a surrogate pair or a cut-off character sends it to the 8-bit path.
std::optional<QString> decodeMarked(const QByteArray &bytes, TextFile::Format &format)
{
    for (const MarkedEncoding &marked : MarkedEncodings) {
        if (!bytes.startsWith(marked.mark))
            continue;
        // As with UTF-8, a second mark is a character of the text.
        std::optional<QString> text = decodeExactly(
            QStringDecoder(marked.converter,
                QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom),
            QStringEncoder(marked.converter), bytes.sliced(marked.mark.size()));
        if (text && QStringView(*text).isValidUtf16()) {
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
    const bool wide = encoding == Encoding::Utf32LE || encoding == Encoding::Utf32BE;
    const bool bigEndian = encoding == Encoding::Utf16BE || encoding == Encoding::Utf32BE;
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

std::optional<QByteArray> encodeMarked(const QString &text, Encoding encoding)
{
    const MarkedEncoding *marked = markedEncoding(encoding);
    if (!marked)
        return std::nullopt;
    if (!QStringView(text).isValidUtf16())
        return marked->mark + encodeUnits(text, encoding);
    QStringEncoder encoder(marked->converter);
    QByteArray bytes = marked->mark + encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString decodeText(const QByteArray &bytes, TextFile::Format &format)
{
    if (auto text = decodeMarked(bytes, format))
        return *text;
    if (bytes.startsWith(Utf8Bom)) {
        if (auto text = decodeUtf8(bytes.sliced(Utf8Bom.size()))) {
            format.encoding = Encoding::Utf8;
            format.byteOrderMark = true;
            return *text;
        }
    } else if (auto text = decodeUtf8(bytes)) {
        format.encoding = Encoding::Utf8;
        return *text;
    }
    format.encoding = Encoding::Windows1252;
    return Windows1252::decode(bytes);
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

// Turns every line break into one line feed in place, noting each break's kind.
void splitLines(QString &text, TextFile::Content &content)
{
    QChar *const begin = text.data();
    const QChar *const end = begin + text.size();
    QChar *out = begin;
    for (const QChar *in = begin; in != end; ++in) {
        const std::optional<LineBreak> lineBreak = breakAt(in, end);
        if (!lineBreak) {
            *out++ = *in;
            continue;
        }
        if (*lineBreak == LineBreak::CrLf)
            ++in;
        *out++ = QLatin1Char('\n');
        content.breaks.append(*lineBreak);
    }
    text.truncate(out - begin);
}

LineBreak typedBreak(const QList<LineBreak> &breaks)
{
    for (LineBreak lineBreak : breaks) {
        if (TextFile::endsLine(lineBreak))
            return lineBreak;
    }
    return LineBreak::CrLf;
}

} // namespace

TextFile::Content TextFile::decode(const QByteArray &bytes)
{
    Content content;
    content.text = decodeText(bytes, content.format);
    splitLines(content.text, content);
    content.format.lineBreak = typedBreak(content.breaks);
    return content;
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

QByteArray TextFile::encode(const QString &text, Format &format)
{
    std::optional<QByteArray> bytes;
    if (format.encoding == Encoding::Windows1252)
        bytes = Windows1252::encode(text);
    else if (markedEncoding(format.encoding))
        bytes = encodeMarked(text, format.encoding);
    if (bytes)
        return *bytes;
    if (format.encoding != Encoding::Utf8) {
        format.encoding = Encoding::Utf8;
        format.byteOrderMark = false;
    }
    return format.byteOrderMark ? Utf8Bom + text.toUtf8() : text.toUtf8();
}
