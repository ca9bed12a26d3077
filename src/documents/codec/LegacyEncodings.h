#pragma once

#include "documents/codec/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The code pages before Unicode that a file may be read and written in, beside UTF-8, UTF-16,
// UTF-32 and Windows-1252: their names, the family each belongs to, and their conversions, which
// the system gives (see CodePages).
namespace LegacyEncodings {

// The families as editors list them; Unicode holds UTF-8, UTF-16 and UTF-32.
enum class Family {
    Unicode,
    WesternEuropean,
    CentralEuropean,
    SouthEuropean,
    Baltic,
    Cyrillic,
    Greek,
    Turkish,
    Hebrew,
    Arabic,
    Thai,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    Korean,
};

// Every legacy encoding that this system converts, in the order of the menus: by family, then as
// each family is best known.
QList<TextFile::Encoding> available();

bool isLegacy(TextFile::Encoding encoding);
// Whether characters take more than one byte (the Chinese, Japanese and Korean encodings).
bool isMultiByte(TextFile::Encoding encoding);
Family family(TextFile::Encoding encoding);
// "Shift-JIS", "KOI8-R", "ISO-8859-2", ...
QString name(TextFile::Encoding encoding);

// The text of `bytes`, only where every byte belongs to a character and encoding the text again
// gives the very same bytes.
std::optional<QString> decodeLosslessly(QByteArrayView bytes, TextFile::Encoding encoding);
// The bytes of `text`, or nothing when it holds a character the encoding lacks (a stray byte or
// half a surrogate pair among them) or bytes that would read back as other text.
std::optional<QByteArray> encode(QStringView text, TextFile::Encoding encoding);

// The encodings a detector's name for the charset of `bytes` stands for, the narrowest first: a
// file that GB2312 reads is GB2312 rather than GB18030. Empty where the name is unknown, or is one
// that the program reads otherwise (UTF-8, ASCII, Latin-1 and Windows-1252).
QList<TextFile::Encoding> named(QByteArrayView charset, QByteArrayView bytes);

} // namespace LegacyEncodings
