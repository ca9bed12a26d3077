#include "platform/desktop/FileNames.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr char16_t FirstStrayByte = 0xdc80;

QString tr(const char *text)
{
    return QCoreApplication::translate("FileNames", text);
}

bool isStrayByte(char16_t unit)
{
    return unit >= FirstStrayByte && unit <= FirstStrayByte + 0x7f;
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

// What keeps a name from the system, the worst first: a NUL cuts it short, a stray byte or a
// half pair turns into other bytes.
enum class Fault { None, HalfPair, StrayByte, Nul };

// The worst of the units of `name` that are not whole characters: a NUL, a surrogate outside a
// pair.
Fault worstFault(const QString &name)
{
    Fault worst = Fault::None;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size()
            && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const Fault fault = unit == 0  ? Fault::Nul
            : isStrayByte(unit)        ? Fault::StrayByte
            : QChar::isSurrogate(unit) ? Fault::HalfPair
                                       : Fault::None;
        worst = std::max(worst, fault);
    }
    return worst;
}

// Why a name with `fault` can't be used, for the user.
QString reason(Fault fault)
{
    switch (fault) {
    case Fault::Nul:
        return tr("Its name holds a NUL character, which no file name can hold.");
    case Fault::StrayByte:
        return tr("Its name is not valid UTF-8 text, so it could not be saved under the same "
                  "name.");
    case Fault::HalfPair:
        return tr("Its name holds half of a UTF-16 surrogate pair, which is not text, so it "
                  "could not be saved under the same name.");
    case Fault::None:
        break;
    }
    return {};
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
    return worstFault(name) == Fault::None;
}

QString FileNames::shellQuoted(const QString &name)
{
    QString quoted = QStringLiteral("'");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool pair
            = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (pair) {
            quoted += c;
            quoted += name.at(++i);
        } else if (isStrayByte(c.unicode())) {
            quoted += QStringLiteral("'$'\\%1''")
                          .arg(c.unicode() - FirstStrayByte + 0x80, 3, 8, QLatin1Char('0'));
        } else if (c.isSurrogate()) {
            quoted += QStringLiteral("'$'\\u%1''").arg(QString::number(c.unicode(), 16).toUpper());
        } else if (c.category() == QChar::Other_Control) {
            quoted += QStringLiteral("'$'\\%1''").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        } else if (c == QLatin1Char('\'')) {
            quoted += QStringLiteral("'\\''");
        } else {
            quoted += c;
        }
    }
    quoted += QLatin1Char('\'');
    // Empty quotes left by a stray byte at either end are dropped, as the shell's own listing does.
    quoted.replace(QStringLiteral("''$'"), QStringLiteral("$'"));
    if (quoted.endsWith(QStringLiteral("'''")))
        quoted.chop(2);
    return quoted;
}

QString FileNames::unusableText(const QString &name)
{
    const Fault fault = worstFault(name);
    QString text
        = tr("Can't open file: %1").arg(shellQuoted(name)) + QLatin1Char('\n') + reason(fault);
    // Only a name of stray bytes can be a real file, which another program can rename.
    if (fault == Fault::StrayByte)
        text += QLatin1Char(' ') + tr("Rename the file to edit it here.");
    return text;
}

QString FileNames::unsavableText(const QString &name)
{
    return tr("Can't save file: %1").arg(shellQuoted(name)) + QLatin1Char('\n')
        + reason(worstFault(name)) + QLatin1Char(' ') + tr("Choose another name.");
}
