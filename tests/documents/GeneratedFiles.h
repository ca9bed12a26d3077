#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <iterator>
#include <optional>

// QString::fromUcs4() would drop a leading U+FEFF.
inline void appendCodePoint(QString &text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(char16_t(c));
    }
}

// The Unicode encodings a byte-order mark alone names, with their marks. UTF-32 LE comes first,
// as its mark begins with that of UTF-16 LE.
struct MarkedEncoding
{
    QByteArray mark;
    QStringConverter::Encoding encoding;
};

inline const MarkedEncoding MarkedEncodings[] = {
    {QByteArray("\xFF\xFE\0\0", 4), QStringConverter::Utf32LE},
    {QByteArray("\0\0\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArray("\xFF\xFE"), QStringConverter::Utf16LE},
    {QByteArray("\xFE\xFF"), QStringConverter::Utf16BE},
};

inline QByteArray encodeMarked(const MarkedEncoding &marked, const QString &text)
{
    return marked.mark + QStringEncoder(marked.encoding).encode(text);
}

// Generated file contents for the round-trip tests: random bytes, valid UTF-8 with and without a
// byte-order mark, UTF-16 and UTF-32 of either byte order, 8-bit text, every kind of line break
// mixed, NUL and other control bytes, long lines, with and without a final line break.
class GeneratedFiles
{
public:
    explicit GeneratedFiles(quint32 seed)
        : m_random(seed)
    { }

    QByteArray next()
    {
        QByteArray bytes;
        switch (m_random.bounded(8)) {
        case 0:
            bytes = randomBytes();
            break;
        case 1:
            bytes = utf8Text();
            break;
        case 2:
            bytes = QByteArray("\xEF\xBB\xBF") + utf8Text();
            break;
        case 3:
            bytes = eightBitText();
            break;
        default:
            return markedText(MarkedEncodings[bounded(std::size(MarkedEncodings))]);
        }
        // Now and then a line longer than the text box keeps in one block.
        if (m_random.bounded(8) == 0)
            bytes.insert(bounded(int(bytes.size()) + 1), longLine().toUtf8());
        if (m_random.bounded(2))
            bytes += lineBreak();
        return bytes;
    }

    int bounded(int limit) { return limit > 0 ? int(m_random.bounded(limit)) : 0; }

private:
    QByteArray randomBytes()
    {
        QByteArray bytes;
        const int length = bounded(120);
        for (int i = 0; i < length; ++i)
            bytes += char(bounded(256));
        return bytes;
    }

    // Text in UTF-16 or UTF-32, its long line and its final break in the same encoding.
    QByteArray markedText(const MarkedEncoding &marked)
    {
        QString text = unicodeText();
        if (m_random.bounded(8) == 0)
            text.insert(bounded(int(text.size()) + 1), longLine());
        if (m_random.bounded(2))
            text += QString::fromLatin1(lineBreak());
        return encodeMarked(marked, text);
    }

    QString longLine()
    {
        QString line;
        const int length = 1000 + bounded(2500);
        while (line.size() < length)
            appendCodePoint(line, bounded(10) == 0 ? U' ' : codePoint());
        line.remove(QChar(u'\n'));
        line.remove(QChar(u'\r'));
        return line;
    }

    QByteArray lineBreak()
    {
        static const char *const breaks[] = {"\n", "\r\n", "\r", "\n\r", "\r\r\n"};
        return breaks[bounded(5)];
    }

    char32_t codePoint()
    {
        static const char32_t specials[] = {0x00, 0x01, 0x09, 0x0B, 0x0C, 0x1B, 0x7F, 0x85, 0xA0,
            0xAD, 0x2028, 0x2029, 0xFDD0, 0xFDD1, 0xFEFF, 0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF, 0x10FFFF};
        switch (bounded(6)) {
        case 0:
            return specials[bounded(std::size(specials))];
        case 1:
            return char32_t(0x80 + bounded(0x780));
        case 2: {
            const char32_t c = char32_t(0x800 + bounded(0xF800));
            return c >= 0xD800 && c <= 0xDFFF ? U'?' : c;
        }
        case 3:
            return char32_t(0x10000 + bounded(0x100000));
        default:
            return char32_t(0x20 + bounded(0x5F));
        }
    }

    QByteArray utf8Text() { return unicodeText().toUtf8(); }

    QString unicodeText()
    {
        QString text;
        const int length = bounded(60);
        for (int i = 0; i < length; ++i) {
            if (bounded(6) == 0) {
                text += QString::fromLatin1(lineBreak());
                continue;
            }
            appendCodePoint(text, codePoint());
        }
        return text;
    }

    QByteArray eightBitText()
    {
        static const char undefinedIn1252[] = {'\x81', '\x8D', '\x8F', '\x90', '\x9D'};
        QByteArray bytes;
        const int length = bounded(80);
        for (int i = 0; i < length; ++i) {
            switch (bounded(5)) {
            case 0:
                bytes += lineBreak();
                break;
            case 1:
                bytes += undefinedIn1252[bounded(5)];
                break;
            case 2:
                bytes += char(0x80 + bounded(0x80));
                break;
            default:
                bytes += char(bounded(0x80));
                break;
            }
        }
        return bytes;
    }

    QRandomGenerator m_random;
};

// The text plus one line break of its first kind (the platform's when it has none) unless it ends
// with CR or LF.
template<typename Text> Text withFinalBreak(const Text &text)
{
    if (text.endsWith('\n') || text.endsWith('\r'))
        return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n')
            return text + "\n";
        if (text.at(i) == '\r')
            return text + (text.mid(i, 2) == "\r\n" ? "\r\n" : "\r");
    }
#ifdef Q_OS_WIN
    return text + "\r\n";
#else
    return text + "\n";
#endif
}

// The code units of UTF-16 or UTF-32 bytes as the program reads them: every UTF-16 unit, a
// half of a surrogate pair too; in UTF-32 every value up to U+10FFFF, a surrogate as a unit of its
// own, unless it is the second half of a pair after the first (which would be written back as
// one value). Nothing where the bytes are no such units.
inline std::optional<QString> codeUnits(QByteArrayView bytes, int width, bool bigEndian)
{
    if (bytes.size() % width != 0)
        return std::nullopt;
    QString text;
    char32_t previous = 0;
    for (qsizetype i = 0; i < bytes.size(); i += width) {
        char32_t unit = 0;
        for (int byte = 0; byte < width; ++byte) {
            const int shift = 8 * (bigEndian ? width - 1 - byte : byte);
            unit |= char32_t(uchar(bytes[i + byte])) << shift;
        }
        if (unit > 0x10FFFF
            || (width == 4 && QChar::isHighSurrogate(previous) && QChar::isLowSurrogate(unit)))
            return std::nullopt;
        previous = unit;
        appendCodePoint(text, unit);
    }
    return text;
}

inline QByteArray unitBytes(const QString &text, int width, bool bigEndian)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t unit = text[i].unicode();
        if (width == 4 && text[i].isHighSurrogate() && i + 1 < text.size()
            && text[i + 1].isLowSurrogate()) {
            unit = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        for (int byte = 0; byte < width; ++byte) {
            const int shift = 8 * (bigEndian ? width - 1 - byte : byte);
            bytes += char((unit >> shift) & 0xFF);
        }
    }
    return bytes;
}

// What a file must look like after it was read and written unchanged: the same bytes, plus the
// final line break. A file with a UTF-16 or UTF-32 mark that is all whole code units of that
// encoding gets its break in that encoding, and so does one read as UTF-16 without a mark
// (`unmarkedUtf16BigEndian` says in which byte order, if so); in every other file CR and LF are the
// single bytes 13 and 10.
inline QByteArray expectedAfterSaving(
    const QByteArray &bytes, std::optional<bool> unmarkedUtf16BigEndian = std::nullopt)
{
    if (unmarkedUtf16BigEndian) {
        if (const std::optional<QString> text = codeUnits(bytes, 2, *unmarkedUtf16BigEndian))
            return unitBytes(withFinalBreak(*text), 2, *unmarkedUtf16BigEndian);
    }
    for (const MarkedEncoding &marked : MarkedEncodings) {
        if (!bytes.startsWith(marked.mark))
            continue;
        const bool wide = marked.mark.size() == 4;
        const int width = wide ? 4 : 2;
        const bool bigEndian = marked.mark.startsWith('\0') || marked.mark.startsWith('\xFE');
        if (const std::optional<QString> text
            = codeUnits(QByteArrayView(bytes).sliced(marked.mark.size()), width, bigEndian))
            return marked.mark + unitBytes(withFinalBreak(*text), width, bigEndian);
    }
    return withFinalBreak(bytes);
}
