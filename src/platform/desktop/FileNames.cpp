/*
 * Turns the raw bytes of a file name into text and back into a form a shell can read. Decoding
 * tries the whole name first and walks it sequence by sequence only after an error, giving each
 * byte that starts no valid sequence a character of its own. Quoting undoes that mapping, so both
 * must use the same offset.
 */
#include "platform/desktop/FileNames.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr char16_t FirstStrayByte = 0xdc80;

bool isStrayByte(QChar c)
{
    return c.unicode() >= FirstStrayByte && c.unicode() <= FirstStrayByte + 0x7f;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when there is none.
qsizetype validSequence(QByteArrayView bytes)
{
    // Needs at least one byte. 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 would start
    // overlong forms, and leads from 0xF5 lie beyond U+10FFFF.
    const uchar lead = uchar(bytes.front());
    const qsizetype length = lead < 0x80 ? 1
        : lead < 0xc2                    ? 0
        : lead < 0xe0                    ? 2
        : lead < 0xf0                    ? 3
        : lead < 0xf5                    ? 4
                                         : 0;
    // A sequence cut off by the end of the name counts as invalid, which also keeps first(length)
    // inside the view.
    if (length == 0 || length > bytes.size())
        return 0;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes.first(length));
    return utf8.hasError() || decoded.contains(QChar::ReplacementCharacter) ? 0 : length;
}

} // namespace

QString FileNames::fromSystem(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString whole = utf8.decode(bytes);
    if (!utf8.hasError())
        return whole;
    QString name;
    QByteArrayView rest(bytes);
    while (!rest.isEmpty()) {
        const qsizetype length = validSequence(rest);
        if (length == 0) {
            // Byte 0xE9 becomes 0xDC80 + 0xE9 - 0x80 = U+DCE9. Only one byte is consumed, so a
            // valid sequence right after it is still found.
            name += QChar(char16_t(FirstStrayByte + uchar(rest.front()) - 0x80));
            rest = rest.sliced(1);
            continue;
        }
        name += QString::fromUtf8(rest.first(length));
        rest = rest.sliced(length);
    }
    return name;
}

bool FileNames::isUsable(const QString &name)
{
    return std::none_of(name.begin(), name.end(), isStrayByte);
}

QString FileNames::shellQuoted(const QString &name)
{
    QString quoted = QStringLiteral("'");
    for (const QChar c : name) {
        // Closes the quotes, writes the byte in octal and opens them again: U+DCE9 gives 0xE9, or
        // \351. Three digits keep a digit that follows in the name out of the escape.
        if (isStrayByte(c))
            quoted += QStringLiteral("'$'\\%1''")
                          .arg(c.unicode() - FirstStrayByte + 0x80, 3, 8, QLatin1Char('0'));
        else if (c == QLatin1Char('\''))
            quoted += QStringLiteral("'\\''");
        else
            quoted += c;
    }
    quoted += QLatin1Char('\'');
    // Empty quotes left by a stray byte at either end are dropped, as the shell's own listing does.
    quoted.replace(QStringLiteral("''$'"), QStringLiteral("$'"));
    // A final byte 0xE9 leaves $'\351''' here, and chopping two gives $'\351'. A final apostrophe
    // is shortened likewise, while an empty name stays ''.
    if (quoted.endsWith(QStringLiteral("'''")))
        quoted.chop(2);
    return quoted;
}

QString FileNames::unusableText(const QString &name)
{
    return QStringLiteral("Can't open file: %1\nIts name is not valid UTF-8 text, so it could not "
                          "be saved under the same name. Rename the file to edit it here.")
        .arg(shellQuoted(name));
}
