#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The bytes of a text file and the text they hold, both ways. Reading finds the encoding, a
// byte-order mark and the kind of every line break; writing uses them again, so a file comes back
// byte for byte as it was read.
namespace TextFile {

// A UTF-32 file carries its byte-order mark; a UTF-16 file without one is told by its text.
// The legacy code pages (see LegacyEncodings) come after the others, so that the number of each
// stays what a recovery journal wrote.
enum class Encoding {
    Utf8,
    Windows1252,
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Iso8859_1,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_9,
    Iso8859_10,
    Iso8859_11,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Iso8859_16,
    Windows1250,
    Windows1251,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    Koi8R,
    Koi8U,
    Ibm866,
    ShiftJis,
    EucJp,
    Iso2022Jp,
    Gb2312,
    Gbk,
    Gb18030,
    Big5,
    Big5Hkscs,
    EucKr,
    Cp949,
};
inline constexpr Encoding LastEncoding = Encoding::Cp949;

// What ends a line. The text box makes a line break of each of these, so each break's own
// characters are remembered and written back.
enum class LineBreak {
    CrLf,
    Lf,
    Cr,
    ParagraphSeparator, // U+2029
    FrameStart, // U+FDD0, which the text box takes for the start of a frame
    FrameEnd, // U+FDD1
};

// The platform's own line break, which new documents use.
#ifdef Q_OS_WIN
inline constexpr LineBreak NativeLineBreak = LineBreak::CrLf;
#else
inline constexpr LineBreak NativeLineBreak = LineBreak::Lf;
#endif

// How a document goes into its file.
struct Format
{
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;
    // The kind of the line breaks the user types, and of the one that ends the file.
    LineBreak lineBreak = NativeLineBreak;

    friend bool operator==(const Format &, const Format &) = default;
};

// A file's text with every line break turned into one line feed, and each break's kind in order.
struct Content
{
    QString text;
    QList<LineBreak> breaks;
    Format format;
};

// A file that begins with a UTF-16 or UTF-32 byte-order mark and is whole code units is read in
// that encoding, UTF-16 text without a mark where most of its code units are ASCII characters or
// where it ends with a line break and holds only text, UTF-8 (with or without a byte-order mark)
// where it holds at least StrayByteShare valid multi-byte characters for every byte that is no
// part of one (see StrayByte), then a legacy encoding that the charset detector names where that
// reading is lossless (see LegacyEncodings), anything else as Windows-1252, which gives every
// byte a character of its own.
Content decode(const QByteArray &bytes);

// A big file's text decoded a run of lines at a time, as decode() would decode it whole, so that
// its beginning shows before the rest is decoded. Only files whose format a scan of their bytes
// tells, and that decode the same a line at a time, are read so: ASCII bytes without a NUL (nor the
// escape of ISO-2022-JP), after a UTF-8 byte-order mark or not. Their text holds no line or
// paragraph separator.
class LineRuns
{
public:
    // Nothing where the bytes are no such file.
    static std::optional<LineRuns> of(const QByteArray &bytes);

    const Format &format() const { return m_format; }
    bool mixesLineBreaks() const { return m_mixed; }
    // The characters of the whole text.
    qsizetype textLength() const { return m_length; }

    // The next lines: those that start in the next `atLeast` bytes, or all that are left, with
    // the line break after the last of them. Their breaks' kinds go to `breaks` unless it is null.
    QString next(qsizetype atLeast, QList<LineBreak> *breaks);
    bool atEnd() const { return m_from == m_bytes.size(); }

private:
    LineRuns() = default;
    void releaseDecoded();

    QByteArray m_bytes;
    qsizetype m_from = 0;
    Format m_format;
    bool m_mixed = false;
    qsizetype m_length = 0;
};

// Reads the file in `encoding` as the user chose it, a byte-order mark of that encoding taken
// off. UTF-8 and Windows-1252 read every file; nothing comes back where the bytes are no whole
// code units of UTF-16 or UTF-32, or no lossless reading in a legacy encoding.
std::optional<Content> decodeAs(const QByteArray &bytes, Encoding encoding);

// A byte that is no part of a valid UTF-8 sequence in a file read as UTF-8 is kept as the lone
// low surrogate U+DC80 to U+DCFF of its value (as Python's "surrogateescape" does) and written
// back as that byte, in UTF-8 and Windows-1252.
inline constexpr int StrayByteShare = 4;
inline constexpr char16_t StrayBytesFrom = 0xDC80;
// Whether the character at `index` of `text` stands for a stray byte: a low surrogate of that
// range that is no second half of a pair.
bool isStrayByte(QStringView text, qsizetype index);
// Whether `text` may hold a stray byte: whether a character of it is in the range they are held
// in (quick, eight characters at a time).
bool mayHoldStrayBytes(QStringView text);
// Whether stray bytes side by side in `text` (as an edit may put them) make a valid UTF-8
// sequence, so that written in UTF-8 they would read back as another character.
bool strayBytesMeet(QStringView text);

// "UTF-8", "UTF-8 with BOM", "UTF-16 LE", "Windows-1252", ...
QString encodingName(const Format &format);
// "CR LF", "LF", "CR", ...
QString lineBreakName(LineBreak kind);
// Whether `breaks` hold more than one kind of CR LF, LF and CR.
bool mixesLineBreaks(const QList<LineBreak> &breaks);
// The same of a text whose line breaks are written out.
bool mixesLineBreaks(QStringView text);

// The characters a line break of `kind` is written as.
QString breakCharacters(LineBreak kind);

// Whether a break of `kind` ends a line, as the break at the end of a file must.
bool endsLine(LineBreak kind);

// Encodes `text`, whose line breaks are written out already, as `format` says. Text that a
// legacy code page cannot hold, so that it would not read back as it is, is written as UTF-8
// instead, and `format` then says so. UTF-16 and UTF-32 write half a surrogate pair (a stray
// byte's too) as the code unit it is, and read it back so. A text that begins with U+FEFF gets a
// byte-order mark before it in UTF-8 and UTF-16, as `format` then says.
QByteArray encode(const QString &text, Format &format);

// Encodes a text as encode() does in UTF-8, which holds every text, a piece at a time, so the
// whole text is never needed at once: each piece's bytes go to `put`, the byte-order mark the
// format asks for first (and one before a text that begins with U+FEFF, which would be taken
// for the mark when read again). No piece may end inside a surrogate pair.
class Utf8Pieces
{
public:
    using Put = std::function<void(QByteArrayView)>;
    Utf8Pieces(bool byteOrderMark, Put put);

    void append(QStringView piece);
    // Whether a byte-order mark was written.
    bool byteOrderMark() const { return m_byteOrderMark; }

private:
    Put m_put;
    bool m_byteOrderMark;
    bool m_begun = false;
};

} // namespace TextFile
