#include "documents/codec/LegacyEncodings.h"

#include "documents/codec/CodePages.h"

#include <QMutex>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using LegacyEncodings::Family;
using TextFile::Encoding;

struct Legacy
{
    Encoding encoding;
    const char *name;
    Family family;
    CodePages::Name codePage;
    // The names a detector gives it (uchardet's), besides its own.
    std::initializer_list<const char *> aliases = {};
};

// Windows has no code page for ISO-8859-10, -14 and -16 nor for Big5-HKSCS; its ISO-8859-11 is
// code page 874, which adds nine characters to it. Shift-JIS is Microsoft's (CP932, also
// iconv's), where 0x5C and 0x7E are the backslash and the tilde, as files from Windows have them.
const Legacy Legacies[] = {
    {Encoding::Iso8859_1, "ISO-8859-1", Family::WesternEuropean, {"ISO-8859-1", 28591}},
    {Encoding::Iso8859_15, "ISO-8859-15", Family::WesternEuropean, {"ISO-8859-15", 28605}},
    {Encoding::Iso8859_14, "ISO-8859-14", Family::WesternEuropean, {"ISO-8859-14", 0}},
    {Encoding::Iso8859_10, "ISO-8859-10", Family::WesternEuropean, {"ISO-8859-10", 0}},
    {Encoding::Windows1250, "Windows-1250", Family::CentralEuropean, {"CP1250", 1250}},
    {Encoding::Iso8859_2, "ISO-8859-2", Family::CentralEuropean, {"ISO-8859-2", 28592}},
    {Encoding::Iso8859_16, "ISO-8859-16", Family::CentralEuropean, {"ISO-8859-16", 0}},
    {Encoding::Iso8859_3, "ISO-8859-3", Family::SouthEuropean, {"ISO-8859-3", 28593}},
    {Encoding::Windows1257, "Windows-1257", Family::Baltic, {"CP1257", 1257}},
    {Encoding::Iso8859_4, "ISO-8859-4", Family::Baltic, {"ISO-8859-4", 28594}},
    {Encoding::Iso8859_13, "ISO-8859-13", Family::Baltic, {"ISO-8859-13", 28603}},
    {Encoding::Windows1251, "Windows-1251", Family::Cyrillic, {"CP1251", 1251}},
    {Encoding::Koi8R, "KOI8-R", Family::Cyrillic, {"KOI8-R", 20866}},
    {Encoding::Koi8U, "KOI8-U", Family::Cyrillic, {"KOI8-U", 21866}},
    {Encoding::Iso8859_5, "ISO-8859-5", Family::Cyrillic, {"ISO-8859-5", 28595}},
    {Encoding::Ibm866, "IBM 866", Family::Cyrillic, {"IBM866", 866}, {"IBM866", "CP866"}},
    {Encoding::Windows1253, "Windows-1253", Family::Greek, {"CP1253", 1253}},
    {Encoding::Iso8859_7, "ISO-8859-7", Family::Greek, {"ISO-8859-7", 28597}},
    {Encoding::Windows1254, "Windows-1254", Family::Turkish, {"CP1254", 1254}},
    {Encoding::Iso8859_9, "ISO-8859-9", Family::Turkish, {"ISO-8859-9", 28599}},
    {Encoding::Windows1255, "Windows-1255", Family::Hebrew, {"CP1255", 1255}},
    {Encoding::Iso8859_8, "ISO-8859-8", Family::Hebrew, {"ISO-8859-8", 28598}},
    {Encoding::Windows1256, "Windows-1256", Family::Arabic, {"CP1256", 1256}},
    {Encoding::Iso8859_6, "ISO-8859-6", Family::Arabic, {"ISO-8859-6", 28596}},
    {Encoding::Iso8859_11, "ISO-8859-11", Family::Thai, {"ISO-8859-11", 874}, {"TIS-620"}},
    {Encoding::Windows1258, "Windows-1258", Family::Vietnamese, {"CP1258", 1258}},
    {Encoding::Gb18030, "GB18030", Family::ChineseSimplified, {"GB18030", 54936}},
    {Encoding::Gbk, "GBK", Family::ChineseSimplified, {"GBK", 936}},
    {Encoding::Gb2312, "GB2312", Family::ChineseSimplified, {"GB2312", 20936}},
    {Encoding::Big5, "Big5", Family::ChineseTraditional, {"BIG5", 950}},
    {Encoding::Big5Hkscs, "Big5-HKSCS", Family::ChineseTraditional, {"BIG5-HKSCS", 0}},
    {Encoding::ShiftJis, "Shift-JIS", Family::Japanese, {"CP932", 932}, {"SHIFT_JIS"}},
    {Encoding::EucJp, "EUC-JP", Family::Japanese, {"EUC-JP", 20932}},
    {Encoding::Iso2022Jp, "ISO-2022-JP", Family::Japanese, {"ISO-2022-JP", 50220}},
    {Encoding::EucKr, "EUC-KR", Family::Korean, {"EUC-KR", 51949}},
    {Encoding::Cp949, "CP949", Family::Korean, {"CP949", 949}, {"UHC"}},
};

const Legacy *legacy(Encoding encoding)
{
    const auto found = std::find_if(std::begin(Legacies), std::end(Legacies),
        [encoding](const Legacy &legacy) { return legacy.encoding == encoding; });
    return found == std::end(Legacies) ? nullptr : found;
}

// Which detector names stand for which encodings, the narrowest that may read the file first.
struct Named
{
    const char *charset;
    std::initializer_list<Encoding> encodings;
};

const Named Families[] = {
    {"GB18030", {Encoding::Gb2312, Encoding::Gbk, Encoding::Gb18030}},
    {"GB2312", {Encoding::Gb2312, Encoding::Gbk, Encoding::Gb18030}},
    {"GBK", {Encoding::Gbk, Encoding::Gb18030}},
    {"BIG5", {Encoding::Big5, Encoding::Big5Hkscs}},
    {"EUC-KR", {Encoding::EucKr, Encoding::Cp949}},
    {"UHC", {Encoding::EucKr, Encoding::Cp949}},
};

QString fromUtf16(const std::u16string &text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

// An 8-bit code page as tables made once from the system's converter, since converting a byte
// at a time through a table is many times quicker than iconv for a big file.
struct ByteTable
{
    static constexpr char16_t Undefined = 0xFFFF;
    std::array<char16_t, 256> characters;
    // The byte of each BMP character, or -1.
    std::vector<qint16> bytes = std::vector<qint16>(0x10000, -1);
};

const ByteTable &byteTable(const Legacy &legacy)
{
    static QMutex mutex;
    static std::map<Encoding, std::unique_ptr<const ByteTable>> tables;
    const QMutexLocker lock(&mutex);
    std::unique_ptr<const ByteTable> &found = tables[legacy.encoding];
    if (!found) {
        auto table = std::make_unique<ByteTable>();
        for (int byte = 0; byte < 256; ++byte) {
            const char bytes[] = {char(byte)};
            const std::optional<std::u16string> text
                = CodePages::toUtf16(legacy.codePage, std::string_view(bytes, 1));
            table->characters[byte]
                = text && text->size() == 1 ? (*text)[0] : char16_t(ByteTable::Undefined);
        }
        // The first byte of a character that two bytes stand for: reading the other one is then
        // no lossless reading.
        for (int byte = 255; byte >= 0; --byte) {
            if (table->characters[byte] != ByteTable::Undefined)
                table->bytes[table->characters[byte]] = qint16(byte);
        }
        found = std::move(table);
    }
    return *found;
}

std::optional<QString> decodeBytes(const ByteTable &table, QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char byte : bytes) {
        const char16_t c = table.characters[uchar(byte)];
        if (c == ByteTable::Undefined)
            return std::nullopt;
        *out++ = QChar(c);
    }
    return text;
}

std::optional<QByteArray> encodeBytes(const ByteTable &table, QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (QChar c : text) {
        const qint16 byte = table.bytes[c.unicode()];
        if (byte < 0)
            return std::nullopt;
        *out++ = char(byte);
    }
    return bytes;
}

bool isMultiByte(const Legacy &legacy)
{
    return legacy.family == Family::ChineseSimplified || legacy.family == Family::ChineseTraditional
        || legacy.family == Family::Japanese || legacy.family == Family::Korean;
}

// Converts `whole` in pieces that end after a line feed, several at a time: the system's
// converters take about 150 ms for each 10 MB. In these code pages (all but the stateful
// ISO-2022-JP) no byte of a character is a line feed, and no state reaches past one, so the
// pieces convert as the whole does.
template<typename Out, typename In, typename Convert>
std::optional<Out> convertInPieces(const Legacy &legacy, In whole, Convert convert)
{
    constexpr qsizetype PieceAtLeast = 1 << 20;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    if (legacy.encoding == Encoding::Iso2022Jp || threads == 1 || whole.size() < 2 * PieceAtLeast)
        return convert(whole);
    std::vector<In> pieces;
    const qsizetype size = std::max(PieceAtLeast, whole.size() / qsizetype(threads));
    for (qsizetype from = 0; from < whole.size();) {
        const qsizetype lineFeed
            = from + size < whole.size() ? whole.indexOf('\n', from + size) : -1;
        const qsizetype end = lineFeed < 0 ? whole.size() : lineFeed + 1;
        pieces.push_back(whole.sliced(from, end - from));
        from = end;
    }
    std::vector<std::optional<Out>> converted(pieces.size());
    std::vector<std::thread> running;
    for (size_t i = 1; i < pieces.size(); ++i)
        running.emplace_back([&, i] { converted[i] = convert(pieces[i]); });
    converted[0] = convert(pieces[0]);
    for (std::thread &thread : running)
        thread.join();
    Out out;
    for (const std::optional<Out> &piece : converted) {
        if (!piece)
            return std::nullopt;
        out += *piece;
    }
    return out;
}

// Whether a code page converts a byte at a time: not the multi-byte ones, nor Windows-1258,
// whose converter makes one character of a letter and the tone mark after it (and the other way
// round), as Vietnamese text is typed.
bool byteAtATime(const Legacy &legacy)
{
    return !isMultiByte(legacy) && legacy.encoding != Encoding::Windows1258;
}

std::optional<QByteArray> encodeWith(const Legacy &legacy, QStringView text)
{
    if (byteAtATime(legacy))
        return encodeBytes(byteTable(legacy), text);
    return convertInPieces<QByteArray>(
        legacy, text, [&legacy](QStringView piece) -> std::optional<QByteArray> {
            const std::optional<std::string> bytes = CodePages::fromUtf16(
                legacy.codePage, std::u16string_view(piece.utf16(), size_t(piece.size())));
            if (!bytes)
                return std::nullopt;
            return QByteArray(bytes->data(), qsizetype(bytes->size()));
        });
}

std::optional<QString> decodeWith(const Legacy &legacy, QByteArrayView bytes)
{
    if (byteAtATime(legacy))
        return decodeBytes(byteTable(legacy), bytes);
    return convertInPieces<QString>(
        legacy, bytes, [&legacy](QByteArrayView piece) -> std::optional<QString> {
            const std::optional<std::u16string> text = CodePages::toUtf16(
                legacy.codePage, std::string_view(piece.data(), size_t(piece.size())));
            if (!text)
                return std::nullopt;
            return fromUtf16(*text);
        });
}

} // namespace

QList<Encoding> LegacyEncodings::available()
{
    static const QList<Encoding> encodings = [] {
        QList<Encoding> converted;
        for (const Legacy &legacy : Legacies) {
            if (CodePages::available(legacy.codePage))
                converted.append(legacy.encoding);
        }
        return converted;
    }();
    return encodings;
}

bool LegacyEncodings::isLegacy(Encoding encoding)
{
    return legacy(encoding) != nullptr;
}

bool LegacyEncodings::isMultiByte(Encoding encoding)
{
    const Legacy *found = legacy(encoding);
    return found && ::isMultiByte(*found);
}

LegacyEncodings::Family LegacyEncodings::family(Encoding encoding)
{
    if (encoding == Encoding::Windows1252)
        return Family::WesternEuropean;
    const Legacy *found = legacy(encoding);
    return found ? found->family : Family::Unicode;
}

QString LegacyEncodings::name(Encoding encoding)
{
    const Legacy *found = legacy(encoding);
    return found ? QLatin1String(found->name) : QString();
}

std::optional<QString> LegacyEncodings::decodeLosslessly(QByteArrayView bytes, Encoding encoding)
{
    const Legacy *found = legacy(encoding);
    if (!found)
        return std::nullopt;
    std::optional<QString> text = decodeWith(*found, bytes);
    if (!text)
        return std::nullopt;
    const std::optional<QByteArray> again = encodeWith(*found, *text);
    if (!again || *again != bytes)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> LegacyEncodings::encode(QStringView text, Encoding encoding)
{
    const Legacy *found = legacy(encoding);
    if (!found)
        return std::nullopt;
    std::optional<QByteArray> bytes = encodeWith(*found, text);
    // Some characters share their bytes with others (as compatibility forms do), and some
    // bytes would mean another character beside what follows them: either would read back as
    // other text.
    if (!bytes || decodeWith(*found, *bytes) != text)
        return std::nullopt;
    return bytes;
}

QList<Encoding> LegacyEncodings::named(QByteArrayView charset, QByteArrayView bytes)
{
    // uchardet names KOI8-R for KOI8-U too; where KOI8-U has its Ukrainian letters, KOI8-R has
    // box-drawing pieces, which Cyrillic prose doesn't hold.
    if (charset.compare("KOI8-R", Qt::CaseInsensitive) == 0
        && std::any_of(bytes.begin(), bytes.end(), [](char byte) {
               return QByteArrayView("\xA4\xA6\xA7\xAD\xB4\xB6\xB7\xBD").contains(byte);
           }))
        return {Encoding::Koi8U};
    for (const Named &named : Families) {
        if (charset.compare(QByteArrayView(named.charset), Qt::CaseInsensitive) == 0)
            return QList<Encoding>(named.encodings);
    }
    for (const Legacy &legacy : Legacies) {
        // Latin-1 files are read as Windows-1252, which holds it, as before any detector.
        if (legacy.encoding == Encoding::Iso8859_1)
            continue;
        const bool known = charset.compare(QByteArrayView(legacy.name), Qt::CaseInsensitive) == 0
            || charset.compare(QByteArrayView(legacy.codePage.iconv), Qt::CaseInsensitive) == 0
            || std::any_of(legacy.aliases.begin(), legacy.aliases.end(), [&](const char *alias) {
                   return charset.compare(QByteArrayView(alias), Qt::CaseInsensitive) == 0;
               });
        if (known)
            return {legacy.encoding};
    }
    return {};
}
