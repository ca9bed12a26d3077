#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The bytes of a text file and the text they hold, both ways. Reading finds the encoding, a
// byte-order mark and the kind of every line break; writing uses them again, so a file comes back
// byte for byte as it was read.
namespace TextFile {

// UTF-16 and UTF-32 files always carry their byte-order mark: only a mark tells them apart.
enum class Encoding { Utf8, Windows1252, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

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

// How a document goes into its file.
struct Format
{
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;
    // The kind of the line breaks the user types, and of the one that ends the file.
    LineBreak lineBreak = LineBreak::CrLf;

    friend bool operator==(const Format &, const Format &) = default;
};

// A file's text with every line break turned into one line feed, and each break's kind in order.
struct Content
{
    QString text;
    QList<LineBreak> breaks;
    Format format;
};

// A file that begins with a UTF-16 or UTF-32 byte-order mark and decodes cleanly is read in
// that encoding, valid UTF-8 (with or without a byte-order mark) as UTF-8, anything else as
// Windows-1252, which gives every byte a character of its own.
Content decode(const QByteArray &bytes);

// The characters a line break of `kind` is written as.
QString breakCharacters(LineBreak kind);

// Whether a break of `kind` ends a line, as the break at the end of a file must.
bool endsLine(LineBreak kind);

// Encodes `text`, whose line breaks are written out already, as `format` says. Text that the
// 8-bit code page cannot hold is written as UTF-8 instead, and `format` then says so. UTF-16 and
// UTF-32 write half a surrogate pair as the code unit it is.
QByteArray encode(const QString &text, Format &format);

} // namespace TextFile
