#include "documents/LineBreakMarks.h"

#include "platform/text/BlockProperties.h"
#include "platform/text/TextBox.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

using TextFile::LineBreak;

namespace {

// A line that still follows the break it was read with carries that break's kind in its block
// format, unless it is the typed kind; a line carrying none follows a typed break. The text box
// splits lines with plain formats and keeps the marks of the lines it joins, so one format per
// kind serves every line. (The text box's display-only breaks use a property of their own.)

constexpr std::array AllBreaks {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr,
    LineBreak::ParagraphSeparator, LineBreak::FrameStart, LineBreak::FrameEnd};

QTextBlockFormat markOf(LineBreak kind)
{
    QTextBlockFormat format;
    format.setProperty(BlockProperty::BreakKind, int(kind));
    return format;
}

// What the break before a block is in the file.
enum class Before : quint8 { Nothing, CrLf, Lf, Cr, ParagraphSeparator, FrameStart, FrameEnd };

Before before(LineBreak kind)
{
    return Before(int(kind) + 1);
}

LineBreak kindOf(Before before)
{
    return LineBreak(int(before) - 1);
}

// What the break before a block of each of the document's formats is: most documents have a
// handful of formats, so this is looked up by the block's format index.
QList<Before> breaksByFormat(const QTextDocument *document, LineBreak typed)
{
    QList<Before> breaks;
    const QList<QTextFormat> formats = document->allFormats();
    breaks.reserve(formats.size());
    for (const QTextFormat &format : formats) {
        if (format.boolProperty(BlockProperty::DisplayBreak))
            breaks << Before::Nothing;
        else if (format.hasProperty(BlockProperty::BreakKind))
            breaks << before(LineBreak(format.intProperty(BlockProperty::BreakKind)));
        else
            breaks << before(typed);
    }
    return breaks;
}

// The break before each block but the first, in order: the typed kind for all of them when no
// block carries a mark, which spares most files a walk through their blocks. A lone CR break
// that would meet an LF break, with no text between them, would read back as one CR LF; it is
// written in the typed kind instead (CR LF where that is CR too), so both lines come back.
// How a lone CR break is written where an LF break follows it.
Before crInstead(LineBreak typed)
{
    return before(typed == LineBreak::Cr ? LineBreak::CrLf : typed);
}

struct BlockBreaks
{
    bool marked = false;
    QByteArray breaks;
    // CR breaks at the end with nothing but CR breaks after them, from the first to the last of
    // them, or -1.
    qsizetype bareCrsFrom = -1;
    qsizetype bareCrsTo = -1;

    // The CR breaks from `from` to `to` meet an LF break. Written as LF breaks, they would each
    // meet the one before them too.
    void keepApart(qsizetype from, qsizetype to, LineBreak typed)
    {
        const Before instead = crInstead(typed);
        for (qsizetype i = instead == Before::Lf ? from : to; i <= to; ++i) {
            if (Before(breaks.at(i)) == Before::Cr)
                breaks[i] = char(instead);
        }
    }
};

BlockBreaks blockBreaks(const QTextDocument *document, LineBreak typed)
{
    BlockBreaks result;
    const QList<Before> byFormat = breaksByFormat(document, typed);
    result.marked = std::any_of(
        byFormat.cbegin(), byFormat.cend(), [typed](Before b) { return b != before(typed); });
    if (!result.marked)
        return result;
    QByteArray &breaks = result.breaks;
    breaks.fill(char(Before::Nothing), document->blockCount() - 1);
    // The last CR breaks with nothing written after them yet, the first and the last of them.
    qsizetype firstCr = -1;
    qsizetype lastCr = -1;
    qsizetype i = 0;
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next(), ++i) {
        const Before b = byFormat.value(block.blockFormatIndex(), before(typed));
        breaks[i] = char(b);
        if (b == Before::Lf && lastCr >= 0)
            result.keepApart(firstCr, lastCr, typed);
        if (b == Before::Cr) {
            if (lastCr < 0)
                firstCr = i;
            lastCr = i;
        } else if (b != Before::Nothing) {
            lastCr = -1;
        }
        if (block.length() > 1)
            lastCr = -1;
    }
    if (lastCr >= 0) {
        result.bareCrsFrom = firstCr;
        result.bareCrsTo = lastCr;
    }
    return result;
}

} // namespace

void LineBreakMarks::SetText(
    TextBox *box, const QString &text, const QList<LineBreak> &breaks, LineBreak typed)
{
    // Lines that follow a typed kind of break need no mark, which spares most files any work.
    if (std::all_of(breaks.cbegin(), breaks.cend(), [typed](LineBreak b) { return b == typed; })) {
        box->setText(text);
        return;
    }
    std::array<QTextBlockFormat, AllBreaks.size()> marks;
    for (LineBreak kind : AllBreaks) {
        if (kind != typed)
            marks[size_t(kind)] = markOf(kind);
    }
    box->setText(text, [breaks, marks](qsizetype line) {
        return line == 0 || line > breaks.size() ? QTextBlockFormat()
                                                 : marks[size_t(breaks.at(line - 1))];
    });
}

QString LineBreakMarks::FileText(const TextBox *box, LineBreak typed)
{
    const QTextDocument *document = box->wholeDocument();
    // The document's own text in one piece, each block break a paragraph separator, not
    // toPlainText(), which would turn no-break spaces into spaces.
    QString text = document->toRawText();
    BlockBreaks blocksBreaks = blockBreaks(document, typed);
    const bool marked = blocksBreaks.marked;
    QByteArray &breaks = blocksBreaks.breaks;
    const qsizetype breakCount = document->blockCount() - 1;
    const auto breakAt = [&](qsizetype i) { return marked ? Before(breaks.at(i)) : before(typed); };

    const Before lastBreak = breakCount > 0 ? breakAt(breakCount - 1) : Before::Nothing;
    const bool endsWithBreak = document->lastBlock().length() == 1 && lastBreak != Before::Nothing
        && TextFile::endsLine(kindOf(lastBreak));
    // The final break may meet a CR break too.
    if (!endsWithBreak && typed == LineBreak::Lf && blocksBreaks.bareCrsTo >= 0)
        blocksBreaks.keepApart(blocksBreaks.bareCrsFrom, blocksBreaks.bareCrsTo, typed);

    std::array<QString, AllBreaks.size() + 1> characters;
    for (LineBreak kind : AllBreaks)
        characters[size_t(before(kind))] = TextFile::breakCharacters(kind);
    const auto charactersAt
        = [&](qsizetype i) -> const QString & { return characters[size_t(breakAt(i))]; };
    const QString &finalBreak = characters[size_t(before(typed))];

    qsizetype growth = 0;
    for (qsizetype i = 0; marked && i < breakCount; ++i)
        growth += charactersAt(i).size() - 1;
    if (!marked)
        growth = breakCount * (finalBreak.size() - 1);
    const bool everyBreakWritten = !marked || !breaks.contains(char(Before::Nothing));

    if (everyBreakWritten && growth == 0) {
        // Each break one character, in the place of its separator.
        QChar *data = text.data();
        for (qsizetype i = 0, at = -1; i < breakCount; ++i) {
            at = QStringView(text).indexOf(QChar::ParagraphSeparator, at + 1);
            data[at] = charactersAt(i).front();
        }
    } else if (everyBreakWritten) {
        // The text only grows: each block moves back by the breaks before it, the last first.
        QList<qsizetype> separators;
        separators.reserve(breakCount);
        for (qsizetype at = text.indexOf(QChar::ParagraphSeparator); at >= 0;
             at = text.indexOf(QChar::ParagraphSeparator, at + 1))
            separators << at;
        qsizetype in = text.size();
        qsizetype out = in + growth;
        text.resize(out);
        QChar *data = text.data();
        for (qsizetype i = breakCount - 1; i >= 0; --i) {
            const qsizetype start = separators.at(i) + 1;
            out -= in - start;
            std::memmove(data + out, data + start, size_t(in - start) * sizeof(QChar));
            const QString &written = charactersAt(i);
            out -= written.size();
            std::memcpy(data + out, written.constData(), size_t(written.size()) * sizeof(QChar));
            in = separators.at(i);
        }
    } else {
        // Display breaks are left out, so parts of the text move forward, others back.
        const QString blocks = std::exchange(text, QString());
        text.reserve(blocks.size() + growth);
        qsizetype from = 0;
        for (qsizetype i = 0; i < breakCount; ++i) {
            const qsizetype end = blocks.indexOf(QChar::ParagraphSeparator, from);
            text += QStringView(blocks).sliced(from, end - from);
            text += charactersAt(i);
            from = end + 1;
        }
        text += QStringView(blocks).sliced(from);
    }
    if (!endsWithBreak)
        text += finalBreak;
    return text;
}
